/*
 * Drives a real DPartTempMonitor window against a simulated driver with scripted temperature
 * readings, and checks what the window shows, reports and stores. Settings go into the driver's
 * partTemp fields before the window is created, because it takes them over then; queued readings
 * are used up one by one as the window reads. Results come back through the watch line and its
 * colour, the callback's reports and the same driver fields. The driver works in Celsius, while
 * the global Units::tempunit changes the text shown.
 */
#include "kestrane/core/dparttempmonitor.h"

#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "support/kestrane/recordingcallback.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>

namespace {

using Dlg = DPartTempMonitor;

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Keeps every report as a list of its own, so that a test can count reports and compare one line
// by line.
class ReportingCallBack : public RecordingCallBack {
public:
    void OnReportDataAvailable(const QStringList& lines) override {
        RecordingCallBack::OnReportDataAvailable(lines);
        reports.append(lines);
    }
    QList<QStringList> reports;
};

// The simulator with part temperatures given by the test; an empty reading
// fails. Without one queued it reads 20 degrees.
class ScriptedSim : public SimLowLevel {
public:
    explicit ScriptedSim(TrackerLLCallBack* callback) : SimLowLevel(callback, false) {}

    bool ReadPartTemperature(double& value) override {
        // Failed readings count too. Tests compare the count before and after a step, because
        // opening the window has normally read once already.
        ++reads;
        // Runs once; the hook may do what a pumped message would.
        if (duringRead) {
            // The member is emptied before the hook is called, so a reading taken from within the
            // hook does not run it again.
            const std::function<void()> hook = std::exchange(duringRead, nullptr);
            hook();
        }
        // A queued nullopt differs from an empty queue: the first makes this reading fail, the
        // second gives 20 degrees.
        const std::optional<double> next = readings.isEmpty() ? 20.0 : readings.takeFirst();
        if (!next)
            return false;
        value = *next;
        return true;
    }

    QList<std::optional<double>> readings;
    std::function<void()> duringRead;
    int reads = 0;
};

class DPartTempMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The unit is a global, so each test puts back what it found; otherwise a Fahrenheit test
        // would change the text that later tests expect.
        savedUnit = Units::tempunit;
        Units::tempunit = 0; // Celsius
    }
    void TearDown() override { Units::tempunit = savedUnit; }

    // Create takes a reading at once unless the tracker is busy, so a reading queued before this
    // call is used up here and not by the test's own Update.
    std::unique_ptr<Dlg> Open(bool resetOptions = false) {
        auto monitor = std::make_unique<Dlg>(&sim, sim.partTempMonitorTracker, resetOptions);
        monitor->Create();
        // Drops the report of the opening reading, so that reports[0] belongs to the step under
        // test.
        callback.reports.clear();
        return monitor;
    }
    static QString Line(const Dlg& monitor) { return monitor.GetWatch()->boxes[0]->lines[0]; }
    static COLORREF Ground(const Dlg& monitor) { return monitor.GetWatch()->backColour; }
    static QSlider* Slider(const Dlg& monitor) {
        return static_cast<QSlider*>(monitor.GetDlgItem(Dlg::IDC_RATE_SLIDER));
    }
    // Must run before the window is created, which fills its edits from these limits. They are
    // Celsius whatever the display unit.
    void Alarm(double low, double high) {
        sim.partTempAlarm = true;
        sim.partTempLow = low;
        sim.partTempHigh = high;
    }

    // Declared before sim, which is handed its address: members are destroyed in reverse order, so
    // the callback outlives the driver.
    ReportingCallBack callback;
    ScriptedSim sim{&callback};
    int savedUnit = 0;
};

TEST_F(DPartTempMonitorTest, OpensWithTheDriversSettingsInDisplayUnitsAndReadsAtOnce) {
    // Set before the window opens, so that its edits are filled in Fahrenheit: 15 C shows as 59,
    // 25 C as 77 and the 20 C baseline as 68.0000.
    Units::tempunit = 1; // Fahrenheit
    Alarm(15.0, 25.0);
    sim.partTempBaseline = 20.0;
    sim.partTempDisplayDeltas = true;
    sim.stopFlag = true;
    sim.abortFlag = true;
    sim.readings = {21.5};
    auto monitor = std::make_unique<Dlg>(&sim, sim.partTempMonitorTracker, false);
    monitor->Create();

    EXPECT_EQ(monitor->GetDialogId(), 3053);
    EXPECT_EQ(monitor->GetWindowText(), QStringLiteral("Part Temperature"));
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_EQ(sim.partTempMonitorTracker.GetDlg(), monitor.get());
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_LOW), QStringLiteral("59"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_HIGH), QStringLiteral("77"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_DECIMALS), QStringLiteral("4"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_BASELINE), QStringLiteral("68.0000 F "));
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_ALARM), 1);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_DELTAS), 1);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_VALUE), 0);
    for (int id : {Dlg::IDC_SET_BASELINE, Dlg::IDC_BASELINE, Dlg::IDC_SHOW_VALUE,
                   Dlg::IDC_SHOW_DELTAS, Dlg::IDC_LOW, Dlg::IDC_HIGH})
        EXPECT_TRUE(monitor->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_EQ(Slider(*monitor)->minimum(), 2);
    EXPECT_EQ(Slider(*monitor)->maximum(), 100);
    EXPECT_EQ(Slider(*monitor)->value(), 50);
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_RATE_RIGHT), QStringLiteral("1/4sec"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_RATE_LEFT), QStringLiteral("1/200sec"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_RATE), QStringLiteral("1/8.000sec"));
    EXPECT_EQ(monitor->UpdatePeriod(), 8000);
    EXPECT_FALSE(sim.stopFlag);
    EXPECT_FALSE(sim.abortFlag);
    ASSERT_EQ(monitor->GetWatch()->boxes.GetSize(), 1);
    ASSERT_EQ(monitor->GetWatch()->boxes[0]->lines.size(), 1);
    // 21.5 C is 70.7 F, 2.7 F above the baseline.
    EXPECT_EQ(Line(*monitor), QStringLiteral("DPartTemp 2.7000 F "));
    // At least the window's own minimum, wider where its labels need it.
    EXPECT_GE(monitor->minimumWidth(), 560);
    EXPECT_GE(monitor->minimumHeight(), 320);
}

TEST_F(DPartTempMonitorTest, ResetOptionsOpenWithoutAlarmInValueMode) {
    Alarm(15.0, 25.0);
    sim.partTempDisplayDeltas = true;
    auto monitor = Open(true);
    EXPECT_FALSE(monitor->alarmOn);
    EXPECT_FALSE(monitor->displayDeltas);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_ALARM), 0);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_VALUE), 1);
    for (int id : {Dlg::IDC_SET_BASELINE, Dlg::IDC_LOW, Dlg::IDC_HIGH, Dlg::IDC_SHOW_DELTAS})
        EXPECT_FALSE(monitor->GetDlgItem(id)->isEnabled()) << id;
    // The driver keeps its settings until the window stores its own.
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_TRUE(sim.partTempAlarm);
    monitor->accept(); // Enter
    EXPECT_FALSE(sim.partTempAlarm);
    EXPECT_FALSE(sim.partTempDisplayDeltas);
}

TEST_F(DPartTempMonitorTest, ThresholdsAlarmBeyondEitherLimitAndReportEveryReading) {
    // The limits themselves are still allowed: 25.0 and 15.0 stay green, while 25.01 and 14.99
    // alarm. With the alarm off even 40.0 stays green.
    const struct {
        const char* name;
        bool alarm;
        double reading;
        bool exceeded;
    } cases[] = {
        {"at high", true, 25.0, false},    {"above high", true, 25.01, true},
        {"at low", true, 15.0, false},     {"below low", true, 14.99, true},
        {"alarm off", false, 40.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Alarm(15.0, 25.0);
        sim.partTempAlarm = c.alarm;
        auto monitor = Open();
        // Created after the window has opened, so that only beeps from the Update below are
        // counted.
        const BeepRecorder beeps;
        sim.readings = {c.reading};
        ASSERT_TRUE(monitor->Update(false));
        EXPECT_EQ(Ground(*monitor), c.exceeded ? kRed : kGreen);
        EXPECT_EQ(beeps.Calls().size(), c.exceeded ? 1 : 0);
        if (c.exceeded) {
            EXPECT_EQ(beeps.Calls()[0].kind, MB_ICONHAND);
        }
        ASSERT_EQ(callback.reports.size(), 1);
        const QStringList& report = callback.reports[0];
        const QString value = QString::asprintf("%.4f", c.reading);
        // The delta line is reported even in value mode; 25.01 against the baseline of 20 gives
        // 5.0100. The limits follow only when the alarm is on, and the exceeded line comes last.
        QStringList expected = {QStringLiteral("Part Temperature"),
                                QStringLiteral("PartTemp %1 C ").arg(value),
                                QStringLiteral("Delta PartTemp %1 (baseline = 20.0000) C ")
                                    .arg(QString::asprintf("%.4f", c.reading - 20.0))};
        if (c.alarm)
            expected << QStringLiteral("Treshold Values: Hi=25.0000, Lo=15.0000 C  ");
        if (c.exceeded)
            expected << QStringLiteral("Threshold Exceeded!");
        EXPECT_EQ(report, expected);
        EXPECT_EQ(Line(*monitor), QStringLiteral("PartTemp %1 C ").arg(value));
    }
}

TEST_F(DPartTempMonitorTest, LimitsAreComparedInCelsiusWhateverTheDisplayUnit) {
    Units::tempunit = 1;
    Alarm(15.0, 25.0);
    auto monitor = Open();
    sim.readings = {25.01};
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Ground(*monitor), kRed);
    // Entry 3 is the limits line, after the title, the value and the delta. With a shorter report
    // value() gives an empty string, so the comparison fails instead of reading past the end.
    EXPECT_EQ(callback.reports[0].value(3),
              QStringLiteral("Treshold Values: Hi=77.0000, Lo=59.0000 F  "));
    EXPECT_EQ(Line(*monitor), QStringLiteral("PartTemp 77.0180 F "));
}

TEST_F(DPartTempMonitorTest, DeltaModeShowsTheDifferenceFromTheBaseline) {
    sim.partTempDisplayDeltas = true;
    sim.partTempBaseline = 20.0;
    auto monitor = Open();
    sim.readings = {21.5};
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Line(*monitor), QStringLiteral("DPartTemp 1.5000 C "));
    // The next Update takes the decimals straight from the edit, without Enter. 18.25 - 20 is
    // -1.75, which one decimal shows as -1.8.
    monitor->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("1"));
    sim.readings = {18.25};
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Line(*monitor), QStringLiteral("DPartTemp -1.8 C "));
}

TEST_F(DPartTempMonitorTest, AFailedReadingShowsDashesOnGreenAndReportsNothing) {
    Alarm(15.0, 25.0);
    auto monitor = Open();
    sim.readings = {30.0};
    ASSERT_TRUE(monitor->Update(false));
    ASSERT_EQ(Ground(*monitor), kRed);
    callback.reports.clear();
    sim.readings = {std::nullopt};
    // Update still returns true: a failed reading is a result to show, unlike an update that is
    // refused or loses its window, which returns false.
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Line(*monitor), QStringLiteral("PartTemp ----- "));
    EXPECT_EQ(Ground(*monitor), kGreen);
    EXPECT_TRUE(callback.reports.isEmpty());
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SHOW_DELTAS));
    sim.readings = {std::nullopt};
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Line(*monitor), QStringLiteral("DPartTemp ----- "));
}

TEST_F(DPartTempMonitorTest, ClearingEmptiesTheLineButStillReports) {
    auto monitor = Open();
    ASSERT_TRUE(monitor->Update(true));
    EXPECT_EQ(Line(*monitor), QString());
    EXPECT_EQ(callback.reports.size(), 1);
}

TEST_F(DPartTempMonitorTest, SliderReleaseSetsThePeriodAndTheRateLabel) {
    auto monitor = Open();
    // The period is 400000 divided by the slider position, cut to a whole number: 400000 / 3 gives
    // 133333. The label shows a thousandth of it with three decimals, so 8000 becomes 1/8.000sec.
    const struct {
        int position;
        int period;
        const char* label;
    } cases[] = {{2, 200000, "1/200.000sec"},
                 {50, 8000, "1/8.000sec"},
                 {100, 4000, "1/4.000sec"},
                 {3, 133333, "1/133.333sec"}};
    for (const auto& c : cases) {
        Slider(*monitor)->setValue(c.position);
        // setValue does not emit sliderReleased, which Qt sends when the user lets go, so the
        // signal is raised by hand.
        emit Slider(*monitor)->sliderReleased();
        EXPECT_EQ(monitor->UpdatePeriod(), c.period) << c.position;
        EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_RATE), QString::fromLatin1(c.label));
    }
}

TEST_F(DPartTempMonitorTest, TimerSkipsWhileTheTrackerIsMeasuringOrBusy) {
    auto monitor = Open();
    const struct {
        const char* name;
        bool measuring;
        bool busy;
        bool reads;
    } cases[] = {{"idle", false, false, true},
                 {"measuring", true, false, false},
                 {"busy", false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        callback.measuringAnswer = c.measuring;
        sim.busyFlag = c.busy;
        // A tick that reads clears the abort flag and a skipped one leaves it set, so the flag is
        // set anew for each case and expected to be the opposite of reads.
        sim.abortFlag = true;
        const int before = sim.reads;
        monitor->OnTimer(Dlg::kUpdateTimer);
        EXPECT_EQ(sim.reads - before, c.reads ? 1 : 0);
        EXPECT_EQ(sim.abortFlag, !c.reads);
    }
    callback.measuringAnswer = false;
    sim.busyFlag = false;
    const int before = sim.reads;
    monitor->OnTimer(1026);
    EXPECT_EQ(sim.reads, before);
}

TEST_F(DPartTempMonitorTest, OpeningWhileTheTrackerIsBusyTakesNoReading) {
    // Opening skips its reading, yet the update period is set, so a later tick can read once the
    // tracker is free.
    sim.busyFlag = true;
    auto monitor = Open();
    EXPECT_EQ(sim.reads, 0);
    EXPECT_EQ(Line(*monitor), QStringLiteral(" "));
    EXPECT_EQ(monitor->UpdatePeriod(), 8000);
}

TEST_F(DPartTempMonitorTest, CommandsStoreTheSettingsWithThresholdsInCelsius) {
    Units::tempunit = 1;
    auto monitor = Open();
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_ALARM));
    EXPECT_TRUE(sim.partTempAlarm);
    EXPECT_TRUE(monitor->GetDlgItem(Dlg::IDC_LOW)->isEnabled());
    // Typed in Fahrenheit, stored in Celsius: (50 - 32) * 5 / 9 is 10, and 86 gives 30.
    monitor->SetDlgItemText(Dlg::IDC_LOW, QStringLiteral("50"));
    monitor->SetDlgItemText(Dlg::IDC_HIGH, QStringLiteral("86"));
    monitor->accept(); // Enter
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_DOUBLE_EQ(sim.partTempLow, 10.0);
    EXPECT_DOUBLE_EQ(sim.partTempHigh, 30.0);
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SHOW_DELTAS));
    EXPECT_TRUE(sim.partTempDisplayDeltas);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_VALUE), 0);
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SHOW_VALUE));
    EXPECT_FALSE(sim.partTempDisplayDeltas);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_DELTAS), 0);
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_ALARM));
    EXPECT_FALSE(sim.partTempAlarm);
}

TEST_F(DPartTempMonitorTest, TheAlarmFollowsTheThresholdsShownBeforeTheyAreStored) {
    Alarm(15.0, 25.0);
    auto monitor = Open();
    // Update judges the reading by the text in the edit: 30 lies below the 35 typed, though above
    // the 25 that the driver still holds because nothing here stores the edit.
    monitor->SetDlgItemText(Dlg::IDC_HIGH, QStringLiteral("35"));
    sim.readings = {30.0};
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Ground(*monitor), kGreen);
    EXPECT_EQ(sim.partTempHigh, 25.0);
}

TEST_F(DPartTempMonitorTest, EnterRefusesAnUnreasonableDecimalCount) {
    auto monitor = Open();
    const MessageBoxScript boxes;
    monitor->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("2000000000"));
    monitor->accept();
    EXPECT_EQ(boxes.Boxes().size(), 1);
    // The refused count leaves the old one in force, so the update below still shows four
    // decimals.
    EXPECT_EQ(monitor->decimals, 4);
    // Updates read the edits quietly.
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(Line(*monitor), QStringLiteral("PartTemp 20.0000 C "));
}

TEST_F(DPartTempMonitorTest, SetBaselineStoresTheReading) {
    Alarm(15.0, 25.0);
    auto monitor = Open();
    sim.readings = {22.125};
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SET_BASELINE));
    EXPECT_EQ(monitor->baseline, 22.125);
    EXPECT_EQ(sim.partTempBaseline, 22.125);
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_BASELINE), QStringLiteral("22.1250 C "));
}

TEST_F(DPartTempMonitorTest, ABaselineThatCannotBeReadKeepsTheOldOne) {
    Alarm(15.0, 25.0);
    sim.partTempBaseline = 21.0;
    sim.partTempDisplayDeltas = true;
    auto monitor = Open();
    // This failure goes to the baseline button, which must then leave both the value and its label
    // alone.
    sim.readings = {std::nullopt};
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SET_BASELINE));
    EXPECT_EQ(monitor->baseline, 21.0);
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_BASELINE), QStringLiteral("21.0000 C "));
    // Deltas still count from the old baseline, and a later store keeps it.
    sim.readings = {22.0};
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Line(*monitor), QStringLiteral("DPartTemp 1.0000 C "));
    // A mode button stores the settings as well, so a baseline spoilt by the failed reading would
    // reach the driver here.
    monitor->ClickButton(Dlg::IDC_SHOW_VALUE);
    EXPECT_EQ(sim.partTempBaseline, 21.0);
}

TEST_F(DPartTempMonitorTest, AnUpdateDuringAnotherOfAnyMonitorIsRefused) {
    auto first = Open();
    ScriptedSim other(&callback);
    Dlg second(&other, other.partTempMonitorTracker, false);
    second.Create();
    // -1 stands for a hook that never ran, so a result of 0 proves that the inner update was tried
    // and refused.
    int nested = -1;
    // The guard is common to all monitors: second has a driver of its own, yet is refused while
    // first is reading. It must be released afterwards, or the last check would fail.
    sim.duringRead = [&] { nested = second.Update(false) ? 1 : 0; };
    ASSERT_TRUE(first->Update(false));
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(second.Update(false));
}

TEST_F(DPartTempMonitorTest, ClosingStoresTheSettingsAndTheWindowRectangle) {
    auto monitor = Open();
    monitor->ClickButton(Dlg::IDC_ALARM);
    monitor->SetDlgItemText(Dlg::IDC_HIGH, QStringLiteral("28.5"));
    // A size the operator can give it: above what its controls need.
    const QSize chosen(monitor->minimumWidth() + 140, 480);
    monitor->resize(chosen);
    // Lets Qt handle the pending resize before closing stores the rectangle.
    QApplication::processEvents();
    monitor->close();
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_EQ(monitor->UpdatePeriod(), 0);
    EXPECT_EQ(sim.partTempHigh, 28.5);
    EXPECT_EQ(sim.partTempMonitorTracker.GetDlg(), nullptr);
    EXPECT_FALSE(sim.CheckPartTempMonitorShutdownState());
    const QRect stored = AppSettings::GetValue(QStringLiteral("windows"),
                                               QStringLiteral("kestrane_parttempmonitordlg"))
                             .toRect();
    EXPECT_EQ(stored.size(), chosen);
}

TEST_F(DPartTempMonitorTest, ADriverThatGoesClosesItsMonitorWithoutBeingTouched) {
    auto driver = std::make_unique<ScriptedSim>(&callback);
    const QPointer<Dlg> monitor = Dlg::OpenModeless(driver.get(), false);
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_TRUE(driver->CheckPartTempMonitorShutdownState());
    // Destroying the driver closes the window but does not delete it yet, so a tick can still
    // arrive; OnTimer must then leave the driver alone.
    driver.reset();
    ASSERT_TRUE(monitor);
    EXPECT_FALSE(monitor->isVisible());
    monitor->OnTimer(Dlg::kUpdateTimer);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(monitor);
}

TEST_F(DPartTempMonitorTest, AWindowClosedDuringItsReadingIsLeftAlone) {
    const QPointer<Dlg> monitor = Dlg::OpenModeless(&sim, false);
    ASSERT_TRUE(monitor);
    callback.reports.clear();
    // The window is closed and deleted while its Update waits for the reading. Once the read
    // returns, Update may use no member of the window: it has to notice the loss, return false and
    // send no report.
    sim.duringRead = [&] {
        monitor->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    EXPECT_FALSE(monitor->Update(false));
    EXPECT_FALSE(monitor);
    EXPECT_TRUE(callback.reports.isEmpty());
}

} // namespace

// In Fahrenheit, a threshold shown and read back is another Celsius double.
// One the operator left as it was shown, or typed back to that text, keeps
// its stored value to the bit; one typed anew is taken.
TEST_F(DPartTempMonitorTest, AThresholdLeftAsShownKeepsItsStoredValue) {
    Units::tempunit = 1;
    const double low = 15.3;
    const double high = 25.3;
    Alarm(low, high);
    auto monitor = Open();
    const QString lowText = monitor->GetDlgItemText(Dlg::IDC_LOW);
    // Makes sure the case is a real one: if the shown text converted back to exactly the stored
    // double, the checks below would pass even if the window kept nothing.
    ASSERT_NE(Units::GetTempinBaseUnits(lowText.toDouble()), low);
    auto* highEdit = qobject_cast<QLineEdit*>(monitor->GetDlgItem(Dlg::IDC_HIGH));
    ASSERT_NE(highEdit, nullptr);
    const QString highText = highEdit->text();
    ASSERT_NE(Units::GetTempinBaseUnits(highText.toDouble()), high);

    // Key events replace the selected text as an operator's typing would. 86 F is 30 C; the
    // untouched low limit is compared with EXPECT_EQ, since a change in the last bit matters.
    highEdit->selectAll();
    QTest::keyClicks(highEdit, QStringLiteral("86"));
    monitor->accept(); // Enter
    EXPECT_EQ(sim.partTempLow, low);
    EXPECT_DOUBLE_EQ(sim.partTempHigh, 30.0);

    // By now the driver holds 30, so the exact 25.3 cannot come from there; the window has to
    // remember the value behind the text it first showed.
    highEdit->selectAll();
    QTest::keyClicks(highEdit, highText);
    monitor->accept();
    EXPECT_EQ(sim.partTempLow, low);
    EXPECT_EQ(sim.partTempHigh, high);
}

/*
 * Tests the DLevelMonitor window against a simulated driver: what it shows for good, inaccurate,
 * failed and out-of-range readings, when it alarms, and which settings it hands back to the
 * driver. The fixture pins the clock and the units and opens the window on a ScriptedSim; a test
 * then queues readings, calls Update or clicks a control, and compares watch lines, ground colour,
 * maxima and driver settings. Driver settings have to be in place before Open, because the window
 * takes them over as it opens. With no reading queued the simulator's own sensor answers, and the
 * pinned second decides what it reports.
 */
#include "kestrane/checks/dlevelmonitor.h"

#include "framework/clock.h"
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "support/kestrane/recordingcallback.h"
#include "ulvo/newcolorstatic.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QSlider>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

using Dlg = DLevelMonitor;

// The simulator with level readings given by the test; without one it reads
// its own simulated sensor.
class ScriptedSim : public SimLowLevel {
public:
    // The defaults describe a good reading, so a test names just the flags that differ. ok becomes
    // the return value of ReadNivel and the two range flags go out through its arguments; ok
    // together with outOfRange is a case of its own, different from a failed reading.
    struct Reading {
        double x = 0.0;
        double y = 0.0;
        bool ok = true;
        bool accurate = true;
        bool outOfRange = false;
    };
    explicit ScriptedSim(TrackerLLCallBack* callback) : SimLowLevel(callback, false) {}

    // Hands out the queued readings in order, one per call, and falls back to the base class when
    // none is left. x and y are written even if ok is false.
    bool ReadNivel(double& x, double& y, bool& inAccurateRange,
                   bool& outOfMeasurableRange) override {
        // Runs once; the hook may read the level itself.
        if (duringRead) {
            // The hook is moved out before it is called, so a ReadNivel made from inside it finds
            // duringRead empty and cannot start it a second time.
            const std::function<void()> hook = std::exchange(duringRead, nullptr);
            hook();
        }
        if (readings.isEmpty())
            return SimLowLevel::ReadNivel(x, y, inAccurateRange, outOfMeasurableRange);
        const Reading r = readings.takeFirst();
        x = r.x;
        y = r.y;
        inAccurateRange = r.accurate;
        outOfMeasurableRange = r.outOfRange;
        return r.ok;
    }
    // Counts the call without running the base version.
    void StopLevelMonitor() override { ++stopped; }

    QList<Reading> readings;
    std::function<void()> duringRead;
    int stopped = 0;
};

// The test times share one day and minute, a Friday, so the expected time stamps differ in the
// seconds alone.
QDateTime At(int second) {
    return QDateTime(QDate(2025, 3, 14), QTime(9, 26, second));
}

class DLevelMonitorTest : public ::testing::Test {
protected:
    // The units are static and outlive the fixture, so the old pair is kept for TearDown. With the
    // noise at zero the azimuth comes out as exactly 180.0000, and at second 5 the simulated
    // sensor reads 100.0 on both axes, which many tests below count on.
    void SetUp() override {
        saved = {Units::angunit, Units::levelangunit};
        Units::angunit = 0;      // degrees
        Units::levelangunit = 5; // arc seconds
        sim.hAngleNoise = 0.0;
        sim.vAngleNoise = 0.0;
        sim.distanceNoise = 0.0;
        SetSecond(5);
    }
    // Undoes the changes that would otherwise leak into other tests: the clock source and both
    // units. The monitors are local to the test bodies, so they are already gone when this runs.
    void TearDown() override {
        Clock::SetLocalTimeSource({});
        Units::angunit = saved.first;
        Units::levelangunit = saved.second;
    }
    void SetSecond(int second) {
        // The second is captured by value, so the clock stands still until the next SetSecond,
        // however long the test takes.
        Clock::SetLocalTimeSource([second] { return At(second); });
    }
    // A monitor of the two axes, open as the drivers open it.
    std::unique_ptr<Dlg> Open(bool resetOptions = false) {
        // Create is a separate step after construction, and the first Update is left to the test,
        // so the watch still has its blank lines on return.
        auto monitor = std::make_unique<Dlg>(&sim, 2, resetOptions);
        monitor->Create();
        return monitor;
    }
    // The lines have a fixed order, azimuth, X, Y, so the tests use index 1 and 2 for the level
    // axes.
    static QStringList Lines(const Dlg& monitor) { return monitor.GetWatch()->boxes[0]->lines; }
    static COLORREF Ground(const Dlg& monitor) { return monitor.GetWatch()->backColour; }
    // The cast is unchecked: id must name a control that is a NewColorStatic, as the two maximum
    // labels are.
    static QColor TextColour(const Dlg& monitor, int id) {
        return static_cast<NewColorStatic*>(monitor.GetDlgItem(id))->GetTextColor();
    }
    // The reading waits in the queue until the next ReadNivel takes it, whether an update or the
    // baseline button causes that call.
    void Read(double x, double y, bool ok = true, bool accurate = true, bool outOfRange = false) {
        sim.readings.append({x, y, ok, accurate, outOfRange});
    }

    // Must stay above sim: members are built in this order, and sim is given the address of
    // callback.
    RecordingCallBack callback;
    ScriptedSim sim{&callback};
    std::pair<int, int> saved;
};

// Both flags are raised before the window opens, so the checks at the end show that opening clears
// them and a former abort does not carry over into the polling.
TEST_F(DLevelMonitorTest, OpensWithTheDriversSettingsAndStartsPolling) {
    sim.levelMonitorAlarm = true;
    sim.levelMonitorThreshold = 5.5;
    sim.levelMonitorBaselineX = 1.5;
    sim.levelMonitorBaselineY = -2.25;
    sim.levelMonitorDisplayDeltas = true;
    sim.abortFlag = true;
    sim.stopFlag = true;
    auto monitor = Open();

    EXPECT_EQ(monitor->GetDialogId(), 3037);
    EXPECT_EQ(monitor->GetWindowText(), QStringLiteral("Current Position"));
    EXPECT_EQ(monitor->lineCount, 3);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_ALARM), 1);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_DELTAS), 1);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_VALUES), 0);
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_THRESHOLD), QStringLiteral("5.5"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_DECIMALS), QStringLiteral("4"));
    // On opening the unit is written as "Arc Sec", while a baseline taken later with the button is
    // shown with "arcsec".
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_BASELINE_X), QStringLiteral("1.5000 Arc Sec "));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_BASELINE_Y), QStringLiteral("-2.2500 Arc Sec "));
    for (int id : {Dlg::IDC_SET_BASELINE, Dlg::IDC_BASELINE_X, Dlg::IDC_BASELINE_Y,
                   Dlg::IDC_SHOW_VALUES, Dlg::IDC_SHOW_DELTAS, Dlg::IDC_THRESHOLD})
        EXPECT_TRUE(monitor->GetDlgItem(id)->isEnabled()) << id;
    ASSERT_EQ(monitor->GetWatch()->boxes.GetSize(), 1);
    // Single spaces mean that no update has run yet; a cleared watch holds empty strings instead.
    EXPECT_EQ(Lines(*monitor), QStringList({" ", " ", " "}));
    auto* slider = static_cast<QSlider*>(monitor->GetDlgItem(Dlg::IDC_RATE_SLIDER));
    EXPECT_EQ(slider->minimum(), 20);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_RATE_RIGHT), QStringLiteral("1.25/sec"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_RATE_LEFT), QStringLiteral("0.25/sec"));
    EXPECT_EQ(monitor->UpdatePeriod(), 1500);
    EXPECT_FALSE(sim.abortFlag);
    EXPECT_FALSE(sim.stopFlag);
    EXPECT_GE(monitor->minimumWidth(), 520);
    EXPECT_GE(monitor->minimumHeight(), 360);
}

TEST_F(DLevelMonitorTest, EveryLabelShowsItsWholeText) {
    auto monitor = Open();
    // findChildren walks the whole widget tree, and the filter keeps visible labels and buttons.
    // sizeHint is the width the text asks for, so a control narrower than that would cut its text
    // off.
    for (QWidget* control : monitor->findChildren<QWidget*>()) {
        if (!control->isVisible() ||
            !(qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control)))
            continue;
        EXPECT_GE(control->width(), control->sizeHint().width())
            << control->metaObject()->className() << " "
            << (qobject_cast<QLabel*>(control) ? qobject_cast<QLabel*>(control)->text()
                                               : qobject_cast<QAbstractButton*>(control)->text())
                   .toStdString();
    }
}

TEST_F(DLevelMonitorTest, AlarmOffDisablesTheAlarmControls) {
    auto monitor = Open();
    // Values mode stays checked although its button is disabled. Switching the alarm on enables
    // the controls and writes the setting to the driver in the same command.
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_VALUES), 1);
    for (int id : {Dlg::IDC_SET_BASELINE, Dlg::IDC_BASELINE_X, Dlg::IDC_BASELINE_Y,
                   Dlg::IDC_SHOW_VALUES, Dlg::IDC_SHOW_DELTAS, Dlg::IDC_THRESHOLD})
        EXPECT_FALSE(monitor->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(monitor->ClickButton(Dlg::IDC_ALARM));
    EXPECT_TRUE(monitor->alarmOn);
    EXPECT_TRUE(monitor->GetDlgItem(Dlg::IDC_THRESHOLD)->isEnabled());
    EXPECT_TRUE(sim.levelMonitorAlarm);
}

TEST_F(DLevelMonitorTest, ResetOptionsOpenInValuesModeWithoutAlarmUntilACommandStores) {
    sim.levelMonitorAlarm = true;
    sim.levelMonitorDisplayDeltas = true;
    auto monitor = Open(true);
    EXPECT_FALSE(monitor->alarmOn);
    EXPECT_FALSE(monitor->displayDeltas);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_ALARM), 0);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_VALUES), 1);
    // The driver keeps its settings...
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_TRUE(sim.levelMonitorAlarm);
    EXPECT_TRUE(sim.levelMonitorDisplayDeltas);
    // ...until a command of the window stores the window's.
    monitor->ClickButton(Dlg::IDC_ALARM);
    // The driver's alarm was true before the click too, so this line holds either way; the cleared
    // deltas flag below is what shows that the window's settings were written.
    EXPECT_TRUE(sim.levelMonitorAlarm);
    EXPECT_FALSE(sim.levelMonitorDisplayDeltas);
}

TEST_F(DLevelMonitorTest, SliderReleaseSetsTheUpdatePeriod) {
    auto monitor = Open();
    auto* slider = static_cast<QSlider*>(monitor->GetDlgItem(Dlg::IDC_RATE_SLIDER));
    // The period in milliseconds is 75000 divided by the position: 75000 / 20 = 3750, 75000 / 75 =
    // 1000. A higher position therefore means faster updates.
    for (const auto& [position, period] :
         {std::pair{20, 3750}, std::pair{50, 1500}, std::pair{100, 750}, std::pair{75, 1000}}) {
        slider->setValue(position);
        // setValue does not emit sliderReleased, so the release has to be played by hand.
        emit slider->sliderReleased();
        EXPECT_EQ(monitor->UpdatePeriod(), period) << position;
    }
}

TEST_F(DLevelMonitorTest, UpdateShowsAzimuthAndLevelOfTheSimulator) {
    auto monitor = Open();
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Lines(*monitor), QStringList({" TkrAz 180.0000 deg ", "LevelX 100.0000 arcsec ",
                                            "LevelY 100.0000 arcsec "}));
    // The unit is written once, after the X value, and holds for both.
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_MAXIMUM),
              QStringLiteral("MaxX 100.0000 arcsec MaxY 100.0000"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_MAXIMUM_TIME),
              QStringLiteral("Observed (Fri Mar 14 09:26:05 2025)"));
    EXPECT_EQ(Ground(*monitor), RGB(0, 255, 0));
    EXPECT_EQ(monitor->GetWatch()->boxes[0]->fillColour, RGB(0, 255, 0));
}

// The simulated sensor chooses its behaviour by the second of the clock, so moving the pinned time
// selects the case.
TEST_F(DLevelMonitorTest, SimulatedSensorOutsideItsRanges) {
    auto monitor = Open();
    // Second 15: shifted and outside the accurate range.
    SetSecond(15);
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Lines(*monitor)[1], QStringLiteral("LevelX 250.0000 arcsec "));
    EXPECT_EQ(Lines(*monitor)[2], QStringLiteral("LevelY -150.0000 arcsec "));
    EXPECT_EQ(Ground(*monitor), RGB(255, 255, 0));
    // Second 22: the reading fails, out of the measurable range.
    SetSecond(22);
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Lines(*monitor),
              QStringList({" TkrAz 180.0000 deg ", "LevelX OUT OF RANGE", "LevelY OUT OF RANGE"}));
    EXPECT_TRUE(monitor->GetDlgItemText(Dlg::IDC_MAXIMUM).isEmpty());
    EXPECT_EQ(Ground(*monitor), RGB(255, 255, 0));
    // A reading that fails while out of range paints the ground yellow and is not remembered. Only
    // a reading that succeeds with the out-of-range flag sets outOfRangeSeen and turns the ground
    // red.
    EXPECT_FALSE(monitor->outOfRangeSeen);
}

TEST_F(DLevelMonitorTest, FailedReadingsShowDashes) {
    auto monitor = Open();
    Read(0.0, 0.0, false);
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Lines(*monitor)[1], QStringLiteral("LevelX ----- "));
    EXPECT_EQ(Lines(*monitor)[2], QStringLiteral("LevelY ----- "));
    // A failure without the out-of-range flag does not change the ground: the dashes are the only
    // sign of it.
    EXPECT_EQ(Ground(*monitor), RGB(0, 255, 0));
    // The alarm has to come on first, because the deltas button is disabled while it is off.
    monitor->ClickButton(Dlg::IDC_ALARM);
    monitor->ClickButton(Dlg::IDC_SHOW_DELTAS);
    Read(0.0, 0.0, false);
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Lines(*monitor)[1], QStringLiteral("DLevelX ----- "));
    EXPECT_EQ(Lines(*monitor)[2], QStringLiteral("DLevelY ----- "));
}

// The simulated 100.0 on both axes gives 100 - 40 = 60 and 100 - 130 = -30. The deltas setting
// counts even with the alarm off, and the maxima are taken from the deltas, not from the raw
// readings.
TEST_F(DLevelMonitorTest, DeltasAreTakenFromTheBaseline) {
    sim.levelMonitorDisplayDeltas = true;
    sim.levelMonitorBaselineX = 40.0;
    sim.levelMonitorBaselineY = 130.0;
    auto monitor = Open();
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Lines(*monitor)[1], QStringLiteral("LevelX 60.0000 arcsec "));
    EXPECT_EQ(Lines(*monitor)[2], QStringLiteral("LevelY -30.0000 arcsec "));
    EXPECT_DOUBLE_EQ(monitor->maxX, 60.0);
    EXPECT_DOUBLE_EQ(monitor->maxY, -30.0);
}

TEST_F(DLevelMonitorTest, MaximumIsTheLargestMagnitudeWithItsSignAndTime) {
    auto monitor = Open();
    Read(2.0, 0.5);
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_DOUBLE_EQ(monitor->maxX, 2.0);
    SetSecond(30);
    Read(-2.5, 0.25);
    ASSERT_TRUE(monitor->Update(false));
    // The axes are tracked apart: in X a magnitude of 2.5 beats 2.0, in Y 0.25 does not beat 0.5.
    // They share one time stamp, which moves to second 30 although X alone has a new maximum.
    EXPECT_DOUBLE_EQ(monitor->maxX, -2.5);
    EXPECT_DOUBLE_EQ(monitor->maxY, 0.5);
    EXPECT_EQ(monitor->observed, QStringLiteral("Observed (Fri Mar 14 09:26:30 2025)"));
    // The same magnitude again is no new maximum.
    SetSecond(35);
    Read(-2.5, 0.0);
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(monitor->observed, QStringLiteral("Observed (Fri Mar 14 09:26:30 2025)"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_MAXIMUM),
              QStringLiteral("MaxX -2.5000 arcsec MaxY 0.5000"));
}

TEST_F(DLevelMonitorTest, ThresholdAlarmTurnsTheGroundYellow) {
    for (bool alarm : {true, false}) {
        SCOPED_TRACE(alarm);
        sim.levelMonitorAlarm = alarm;
        sim.levelMonitorDisplayDeltas = true;
        sim.levelMonitorThreshold = 3.0;
        sim.levelMonitorBaselineX = 1.0;
        sim.levelMonitorBaselineY = 0.0;
        // The window is opened after the driver settings change and is destroyed at the end of the
        // pass, so the second pass starts without the flag of the first.
        auto monitor = Open();
        Read(4.5, 0.0);
        // 4.5 lies 3.5 from the baseline of 1.0, which is above the threshold of 3.0.
        ASSERT_TRUE(monitor->Update(false));
        EXPECT_EQ(monitor->thresholdExceeded, alarm);
        EXPECT_EQ(Ground(*monitor), alarm ? RGB(255, 255, 0) : RGB(0, 255, 0));
        // The flag stays until the maxima are reset.
        Read(1.0, 0.0);
        // This reading equals the baseline and would not exceed the threshold by itself.
        ASSERT_TRUE(monitor->Update(false));
        EXPECT_EQ(Ground(*monitor), alarm ? RGB(255, 255, 0) : RGB(0, 255, 0));
    }
}

TEST_F(DLevelMonitorTest, ThresholdUsesTheBaselineInValuesModeAndTheYAxis) {
    sim.levelMonitorAlarm = true;
    sim.levelMonitorThreshold = 3.0;
    sim.levelMonitorBaselineX = 10.0;
    sim.levelMonitorBaselineY = 10.0;
    auto monitor = Open();
    Read(10.5, 13.5);
    // Measured from the baseline of 10.0, X is off by 0.5 and Y by 3.5, so Y alone passes the
    // threshold of 3.0. The line still shows the raw X value.
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_TRUE(monitor->thresholdExceeded);
    EXPECT_EQ(Lines(*monitor)[1], QStringLiteral("LevelX 10.5000 arcsec "));
}

TEST_F(DLevelMonitorTest, OutOfRangeTurnsRedAndAlarmsUntilTheModeChanges) {
    sim.levelMonitorAlarm = true;
    auto monitor = Open();
    const BeepRecorder beeps;
    // The reading succeeds but is flagged as out of the measurable range, which is what latches
    // outOfRangeSeen.
    Read(5.0, 5.0, true, false, true);
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_TRUE(monitor->outOfRangeSeen);
    EXPECT_EQ(Ground(*monitor), RGB(255, 0, 0));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_MAXIMUM), QStringLiteral("Max OUT OF RANGE"));
    EXPECT_EQ(TextColour(*monitor, Dlg::IDC_MAXIMUM), QColor(Qt::red));
    EXPECT_EQ(TextColour(*monitor, Dlg::IDC_MAXIMUM_TIME), QColor(Qt::red));
    ASSERT_EQ(beeps.Calls().size(), 1);
    EXPECT_EQ(beeps.Calls()[0].kind, MB_ICONHAND);
    // A good reading later stays red, with a beep at every update.
    Read(1.0, 1.0);
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Ground(*monitor), RGB(255, 0, 0));
    EXPECT_EQ(beeps.Calls().size(), 2);

    // Values mode was already selected, yet the command still resets the latch, the maximum label
    // and its colour. The next good reading is then green, and the beep count stays at 2.
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SHOW_VALUES));
    EXPECT_FALSE(monitor->outOfRangeSeen);
    EXPECT_TRUE(monitor->GetDlgItemText(Dlg::IDC_MAXIMUM).isEmpty());
    EXPECT_EQ(TextColour(*monitor, Dlg::IDC_MAXIMUM), QColor(Qt::black));
    Read(1.0, 1.0);
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Ground(*monitor), RGB(0, 255, 0));
    EXPECT_EQ(beeps.Calls().size(), 2);
}

TEST_F(DLevelMonitorTest, OutOfRangeWithTheAlarmOffIsSilent) {
    auto monitor = Open();
    const BeepRecorder beeps;
    Read(5.0, 5.0, true, true, true);
    ASSERT_TRUE(monitor->Update(false));
    // The red ground does not depend on the alarm setting; the beep does.
    EXPECT_EQ(Ground(*monitor), RGB(255, 0, 0));
    EXPECT_TRUE(beeps.Calls().isEmpty());
}

TEST_F(DLevelMonitorTest, ClearingEmptiesTheLinesAndTheMaxima) {
    auto monitor = Open();
    ASSERT_TRUE(monitor->Update(false));
    // Clearing also returns true, so the result does not tell it from a reading. The update before
    // it gives the clear something to remove.
    ASSERT_TRUE(monitor->Update(true));
    EXPECT_EQ(Lines(*monitor), QStringList({"", "", ""}));
    EXPECT_EQ(monitor->maxX, 0.0);
    EXPECT_TRUE(monitor->observed.isEmpty());
    EXPECT_TRUE(monitor->GetDlgItemText(Dlg::IDC_MAXIMUM_TIME).isEmpty());
}

TEST_F(DLevelMonitorTest, TimerSkipsWhileMeasuringOrBusyAfterStart) {
    auto monitor = Open();
    // Measuring holds the timer back by itself. Busy does so only together with started, so a
    // driver that is busy before its start is still polled.
    const struct {
        const char* name;
        bool measuring;
        bool busy;
        bool started;
        bool updates;
    } cases[] = {
        {"idle", false, false, false, true},
        {"measuring", true, false, false, false},
        {"busy after start", false, true, true, false},
        {"busy before start", false, true, false, true},
        {"started, not busy", false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the lines so that a "LevelX" found below must come from this tick. It succeeds
        // with the flags of the previous case still set, because the skipping is decided in
        // OnTimer and not in Update.
        ASSERT_TRUE(monitor->Update(true));
        callback.measuringAnswer = c.measuring;
        sim.busyFlag = c.busy;
        sim.GetTkrStatus().started = c.started;
        sim.abortFlag = true;
        monitor->OnTimer(Dlg::kUpdateTimer);
        EXPECT_EQ(Lines(*monitor)[1].startsWith(QStringLiteral("LevelX")), c.updates);
        // A tick that updates clears abortFlag, while a skipped one leaves it raised.
        EXPECT_EQ(sim.abortFlag, !c.updates);
    }
    ASSERT_TRUE(monitor->Update(true));
    sim.busyFlag = false;
    callback.measuringAnswer = false;
    // Nothing holds the timer back now, so the line stays empty because the id is not
    // kUpdateTimer.
    monitor->OnTimer(1026);
    EXPECT_TRUE(Lines(*monitor)[1].isEmpty());
}

TEST_F(DLevelMonitorTest, TheTimerTicksOnItsOwn) {
    auto monitor = Open();
    auto* slider = static_cast<QSlider*>(monitor->GetDlgItem(Dlg::IDC_RATE_SLIDER));
    // Position 100 gives a period of 750 ms, so the 3000 ms limit below leaves room for several
    // ticks.
    slider->setValue(100);
    emit slider->sliderReleased();
    QElapsedTimer waited;
    waited.start();
    // Nothing here calls OnTimer; the timer fires only while events are processed. The loop ends
    // at the first update shown or at the time limit.
    while (!Lines(*monitor)[1].startsWith(QStringLiteral("LevelX")) && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(Lines(*monitor)[1].startsWith(QStringLiteral("LevelX")));
}

TEST_F(DLevelMonitorTest, AnUpdateDuringAnotherOfAnyMonitorIsRefused) {
    auto first = Open();
    auto second = Open();
    // Starts at -1 so that a hook that never ran can be told from a refused update, which gives 0.
    int nestedResult = -1;
    // This runs in the middle of the first window's update. The second window is not updating
    // itself and is still refused, so the guard is shared between monitors; it is free again once
    // the outer update returns.
    sim.duringRead = [&] { nestedResult = second->Update(false) ? 1 : 0; };
    ASSERT_TRUE(first->Update(false));
    EXPECT_EQ(nestedResult, 0);
    EXPECT_TRUE(second->Update(false));
}

TEST_F(DLevelMonitorTest, ModeCommandsStoreTheSettingsAndResetTheMaxima) {
    sim.levelMonitorAlarm = true;
    auto monitor = Open();
    ASSERT_TRUE(monitor->Update(false));
    // The reset checked below would prove nothing if the maximum were zero already.
    ASSERT_NE(monitor->maxX, 0.0);
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SHOW_DELTAS));
    EXPECT_TRUE(monitor->displayDeltas);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_VALUES), 0);
    EXPECT_TRUE(sim.levelMonitorDisplayDeltas);
    EXPECT_EQ(monitor->maxX, 0.0);
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SHOW_VALUES));
    EXPECT_FALSE(sim.levelMonitorDisplayDeltas);
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_SHOW_DELTAS), 0);
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_ALARM));
    EXPECT_FALSE(sim.levelMonitorAlarm);
}

TEST_F(DLevelMonitorTest, SetBaselineStoresTheReadingInLevelUnits) {
    sim.levelMonitorAlarm = true;
    auto monitor = Open();
    ASSERT_TRUE(monitor->Update(false));
    // Queued after the update, which would otherwise have taken it: the button makes a reading of
    // its own. The level unit is arc seconds here, so 12.0 is stored as 12.0.
    Read(12.0, -7.5);
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SET_BASELINE));
    EXPECT_EQ(monitor->baselineX, 12.0);
    EXPECT_EQ(monitor->baselineY, -7.5);
    EXPECT_EQ(sim.levelMonitorBaselineX, 12.0);
    EXPECT_EQ(sim.levelMonitorBaselineY, -7.5);
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_BASELINE_X), QStringLiteral("12.0000 arcsec "));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_BASELINE_Y), QStringLiteral("-7.5000 arcsec "));
    // The simulated 100.0 from the first update no longer counts, since a new baseline starts the
    // maxima afresh.
    EXPECT_EQ(monitor->maxX, 0.0);
}

TEST_F(DLevelMonitorTest, ABaselineThatCannotBeTakenKeepsTheOldOne) {
    sim.levelMonitorAlarm = true;
    sim.levelMonitorBaselineX = 3.0;
    sim.levelMonitorBaselineY = 4.0;
    auto monitor = Open();
    const QString label = monitor->GetDlgItemText(Dlg::IDC_BASELINE_X);
    // Outside the accurate range, and the operator declines the data.
    MessageBoxScript boxes({IDNO});
    Read(250.0, -150.0, true, false, false);
    // The click returns true both here and for the failed reading below, although no baseline is
    // taken. The result says that the command ran, not that the baseline changed.
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SET_BASELINE));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    Read(0.0, 0.0, false, false, true);
    ASSERT_TRUE(monitor->ClickButton(Dlg::IDC_SET_BASELINE));
    EXPECT_EQ(monitor->baselineX, 3.0);
    EXPECT_EQ(monitor->baselineY, 4.0);
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_BASELINE_X), label);
    // A later command stores the baseline the window still has.
    monitor->ClickButton(Dlg::IDC_SHOW_DELTAS);
    EXPECT_EQ(sim.levelMonitorBaselineX, 3.0);
    EXPECT_EQ(sim.levelMonitorBaselineY, 4.0);
}

TEST_F(DLevelMonitorTest, EnterTakesTheEditsAndStoresWithoutClosing) {
    sim.levelMonitorAlarm = true;
    auto monitor = Open();
    monitor->SetDlgItemText(Dlg::IDC_THRESHOLD, QStringLiteral("7.25"));
    monitor->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("2"));
    // Called directly, as the Enter key would do it. It takes over the edits and stores them in
    // the driver, and the window has to stay open.
    monitor->accept();
    EXPECT_EQ(sim.levelMonitorThreshold, 7.25);
    EXPECT_EQ(monitor->decimals, 2);
    EXPECT_TRUE(monitor->isVisible());
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(Lines(*monitor)[1], QStringLiteral("LevelX 100.00 arcsec "));
}

TEST_F(DLevelMonitorTest, UpdatesReadTheEditsQuietly) {
    auto monitor = Open();
    const MessageBoxScript boxes;
    monitor->SetDlgItemText(Dlg::IDC_THRESHOLD, QStringLiteral("4.5"));
    monitor->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral(" 1 "));
    // The threshold is taken from its edit even though the alarm is off and the control disabled,
    // and the blanks around the 1 are accepted.
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(monitor->threshold, 4.5);
    EXPECT_EQ(monitor->decimals, 1);
    // Half-typed or unreasonable values leave the members alone.
    monitor->SetDlgItemText(Dlg::IDC_THRESHOLD, QStringLiteral("-"));
    monitor->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("2000000000"));
    ASSERT_TRUE(monitor->Update(false));
    EXPECT_EQ(monitor->threshold, 4.5);
    EXPECT_EQ(monitor->decimals, 1);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    // An update takes the edits into the window alone; the driver keeps its 3.0 until a command or
    // Enter stores the settings.
    EXPECT_EQ(sim.levelMonitorThreshold, 3.0);
}

TEST_F(DLevelMonitorTest, EnterRefusesAnUnreasonableDecimalCount) {
    auto monitor = Open();
    const MessageBoxScript boxes;
    monitor->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("2000000000"));
    monitor->accept();
    // The value an update passes over in silence brings up a message box on Enter, and the old
    // count of 4 stays.
    EXPECT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(monitor->decimals, 4);
}

TEST_F(DLevelMonitorTest, ClosingStopsTheMonitorAndKeepsTheWindowRectangle) {
    auto monitor = Open();
    monitor->resize(700, 480);
    QApplication::processEvents();
    monitor->close();
    EXPECT_FALSE(monitor->isVisible());
    // A period of 0 means that the timer is stopped.
    EXPECT_EQ(monitor->UpdatePeriod(), 0);
    EXPECT_EQ(sim.stopped, 1);
    const QRect stored =
        AppSettings::GetValue(QStringLiteral("windows"), QStringLiteral("kestrane_levelmonitordlg"))
            .toRect();
    EXPECT_EQ(stored.size(), QSize(700, 480));
}

TEST_F(DLevelMonitorTest, TheWatchFillsTheWindowBelowTheControlsAndFollowsItsSize) {
    auto monitor = Open();
    WatchControl* watch = monitor->GetWatch();
    EXPECT_GT(watch->marginTop, monitor->GetDlgItem(Dlg::IDC_MAXIMUM)->geometry().bottom());
    monitor->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(watch->geometry(), QRect(watch->marginLeft, watch->marginTop,
                                       900 - watch->marginLeft - watch->marginRight,
                                       700 - watch->marginTop - watch->marginBottom));
    ASSERT_TRUE(monitor->Update(false));
    // Sampling close to the far corner checks that the ground is painted out to the new size, not
    // just to the old one.
    const QImage image = watch->grab().toImage();
    EXPECT_EQ(image.pixel(image.width() - 3, image.height() - 3), qRgb(0, 255, 0));
}

} // namespace

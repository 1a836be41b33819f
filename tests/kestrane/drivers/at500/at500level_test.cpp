// The AT500's level operations on the simulated tracker's inclination
// sensor: orient-to-gravity, the level measurement, the current
// inclination, the monitor's threshold, reset and windows.
#include "at500connectedfixture.h"
#include "framework/log.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/alarms.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "kestrane/drivers/lmfcommon/lmflevel.h"
#include "kestrane/trackerdialogs/dlevelhdwmeasparams.h"
#include "support/lmf/lmftestkit.h"
#include "ulvo/transform.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QApplication>
#include <functional>

using namespace lmf;

// The tests put the simulated tracker into a chosen state, call one level operation of the driver
// and then compare four things: the answer, the reports to the host callback, the message boxes
// and the simulator's log of member calls. The log tells a skipped write from one that put back
// the same value. Failures are queued in the simulator under a member's name before the call.
// Inclinations go into the simulator in degrees, while the driver's readings, the dialog and the
// monitor window use arc seconds, hence the factor 3600 behind many expected numbers.
class At500LevelTest : public At500ConnectedTest {
public:
    // The tool-bar switch is a static of Units and outlives the fixture. Without this reset, a
    // test that turns it on would change how the following tests in the same process report their
    // messages.
    void TearDown() override {
        Units::toolBarModeOn = false;
        At500ConnectedTest::TearDown();
    }
    // Measures on the tracker's own sensor object and goes round the driver's MeasureLevel. It
    // gives a test the "already measured" state that SetLevelCompOn and MonitorLevel ask for,
    // without using the driver code under test.
    void MeasureLevelOnTracker() {
        driver->m_pTracker->InclinationSensor()->GetInclinationToGravity();
        RunFor(10000);
        Deliver();
    }
    // After this call OtgSwitch() and Monitor() must not be used, because both go through the
    // pointer that is cleared here.
    void RemoveSensor() { sim->State()->objects->inclination = nullptr; }
    bool OtgSwitch() { return sim->State()->objects->inclination->inclinedToGravity->value; }
    // Hands out the simulator's own state. A value assigned through it bypasses the tracker
    // interface and leaves no SetValue entry in the log, which the threshold test relies on.
    sim::Monitoring& Monitor() { return *sim->State()->objects->inclination->monitoring; }
    // The list is searched for a whole entry, so the member must be spelled exactly as the
    // simulator logs it; a prefix finds nothing.
    bool Wrote(const QString& member) { return sim->Log().contains(member); }
};

// ---- Orient to gravity ----------------------------------------------------------------------

TEST_F(At500LevelTest, SetLevelCompOnChecksTheSensorTheMeasurementAndTheCachedFlag) {
    // One row of the table: arrange prepares a fresh fixture, mode goes to the callback's
    // userInteractionMode, and the rest is what must be seen afterwards. The rows without an
    // operator use mode 2 and expect the same report as their counterparts in mode 0, but no box.
    struct Case {
        const char* name;
        std::function<void(At500LevelTest&)> arrange;
        bool on;
        int mode;
        bool result;
        QStringList reports;
        QStringList boxes; // caption: text
        bool switchAfter;
    };
    const auto measured = [](At500LevelTest& t) { t.MeasureLevelOnTracker(); };
    // The rows follow the order of the driver's checks: the sensor, the cached flag, the earlier
    // measurement, then the write and its read-back. That is why "never measured, off" succeeds
    // silently: the flag is already off, so the missing measurement does not matter.
    const Case cases[] = {
        {"no sensor, on",
         [](At500LevelTest& t) { t.RemoveSensor(); },
         true,
         0,
         false,
         {"Cannot Set OTG|No Inclination Sensor found."},
         {"Cannot Set OTG On: No Inclination Sensor found."},
         false},
        {"no sensor, off, without an operator",
         [](At500LevelTest& t) { t.RemoveSensor(); },
         false,
         2,
         false,
         {"Cannot Set OTG|No Inclination Sensor found."},
         {},
         false},
        {"never measured, off", [](At500LevelTest&) {}, false, 0, true, {}, {}, false},
        {"never measured, on",
         [](At500LevelTest&) {},
         true,
         0,
         false,
         {"Cannot Set OTG|Must Measure Level First"},
         {"Cannot Set OTG On: You Must Measure Level First."},
         false},
        {"never measured, on, without an operator",
         [](At500LevelTest&) {},
         true,
         2,
         false,
         {"Cannot Set OTG|Must Measure Level First"},
         {},
         false},
        {"the cached flag already on: nothing written",
         [](At500LevelTest& t) {
             t.MeasureLevelOnTracker();
             // Only the driver's flag is set; the tracker's switch stays off. A true answer with
             // the switch still off shows that the driver decides by its flag and does not ask the
             // tracker.
             t.driver->levelCompOn = true;
         },
         true,
         0,
         true,
         {},
         {},
         false},
        {"read-back agreeing", measured, true, 0, true, {"OTG Set ON"}, {}, true},
        {"read-back disagreeing",
         [](At500LevelTest& t) {
             t.MeasureLevelOnTracker();
             // The failed write leaves the switch off. The driver then reads back off where on was
             // asked for, and that difference, not the exception, produces the report and the box.
             t.sim->FailNext("LmfBoolSetting.SetValue", SimFailure::NullException);
         },
         true,
         0,
         false,
         {"OTG Set On Failed. OTG is OFF"},
         {"OTG is still OFF: Level Compensation (OTG) Set On Failed."},
         false},
        {"read-back disagreeing, without an operator",
         [](At500LevelTest& t) {
             t.MeasureLevelOnTracker();
             t.sim->FailNext("LmfBoolSetting.SetValue", SimFailure::NullException);
         },
         true,
         2,
         false,
         {"OTG Set On Failed. OTG is OFF"},
         {},
         false},
        {"switching off, read-back agreeing",
         [](At500LevelTest& t) {
             t.MeasureLevelOnTracker();
             // The switch and the driver's flag are both turned on. With the flag left off, a
             // request for off would end at the flag comparison and the write would not be
             // reached.
             t.sim->State()->objects->inclination->inclinedToGravity->value = true;
             t.driver->levelCompOn = true;
         },
         false,
         0,
         true,
         {"OTG Set OFF"},
         {},
         false},
        {"switching off, read-back failing: no success claimed",
         [](At500LevelTest& t) {
             t.MeasureLevelOnTracker();
             t.sim->State()->objects->inclination->inclinedToGravity->value = true;
             t.driver->levelCompOn = true;
             // The write meets a null exception and goes on; the read-back fails.
             t.sim->FailNext("LmfInclinationSensor.InclinedToGravity", SimFailure::NullException);
             // Two failures queued for one member are used up in order: the first meets the access
             // made for the write, the second the read-back. The switch therefore remains on, and
             // the driver must answer false without reporting "OTG Set OFF".
             t.sim->FailNext("LmfInclinationSensor.InclinedToGravity", SimFailure::LmfException,
                             E_FAIL, 200004);
         },
         false,
         0,
         false,
         {},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture state for each row, since rows remove the sensor, set flags or queue
        // failures that would otherwise carry over into the next one.
        Fresh();
        c.arrange(*this);
        callback.userInteractionMode = c.mode;
        // Cleared after arrange, so that calls made while measuring do not count among the reports
        // of SetLevelCompOn.
        callback.calls.clear();
        MessageBoxScript boxes;
        EXPECT_EQ(driver->SetLevelCompOn(c.on, false, true), c.result);
        EXPECT_EQ(Reports(), c.reports);
        QStringList shown;
        for (const auto& box : boxes.Boxes())
            shown.append(box.caption + ": " + box.text);
        EXPECT_EQ(shown, c.boxes);
        // The first two rows have removed the sensor, so there is no switch left to read and their
        // switchAfter is not looked at.
        if (sim->State()->objects->inclination) {
            EXPECT_EQ(OtgSwitch(), c.switchAfter);
        }
    }
}

TEST_F(At500LevelTest, ToolBarModeAnnouncesTheSwitchBeforeTheFlagDecides) {
    MeasureLevelOnTracker();
    Units::toolBarModeOn = true;
    driver->levelCompOn = true;
    // The log is emptied after the measurement so that the last check concerns SetLevelCompOn
    // alone.
    sim->ClearLog();
    EXPECT_TRUE(driver->SetLevelCompOn(true, false, true));
    // The flag already agrees with the request, so nothing is written, yet the host still gets the
    // text. The announcement must therefore stay ahead of the flag comparison. ArgsOf joins the
    // arguments of a call with commas.
    EXPECT_EQ(ArgsOf("UpdateVXIRCStatusErrorMsg"), QStringList{"Setting Level Comp ON,true"});
    EXPECT_FALSE(Wrote("LmfBoolSetting.SetValue"));
}

TEST_F(At500LevelTest, TheLevelCompensationStatusFollowsTheTracker) {
    sim->State()->objects->inclination->inclinedToGravity->value = true;
    EXPECT_TRUE(driver->GetLevelCompStatusAndUpdateButton());
    EXPECT_TRUE(driver->levelCompOn);
    // The first half has left the flag on, so its change to false below is a real one. Without a
    // tracker the method still answers true; the loss shows in the flag, the button and the status
    // sent to the host.
    driver->m_pTracker = nullptr;
    callback.calls.clear();
    EXPECT_TRUE(driver->GetLevelCompStatusAndUpdateButton());
    EXPECT_FALSE(driver->levelCompOn);
    EXPECT_EQ(ArgsOf("SetLevelCompButtonStatus"), QStringList{"false,true"});
    EXPECT_EQ(ArgsOf("UpdateVXIRCLevelCompStatus"), QStringList{"false"});
}

TEST_F(At500LevelTest, SetLevelCompAndReInitComparesTheFlagFirst) {
    // Switching on is refused on a tracker that was never measured, so the measurement has to come
    // before the last step. The first call asks for the value the flag already has and must
    // succeed without a write.
    MeasureLevelOnTracker();
    driver->levelCompOn = false;
    EXPECT_TRUE(driver->SetLevelCompAndReInitIfNeeded(false));
    EXPECT_FALSE(Wrote("LmfBoolSetting.SetValue"));
    EXPECT_TRUE(driver->SetLevelCompAndReInitIfNeeded(true));
    EXPECT_TRUE(OtgSwitch());
}

// ---- Level measurement ----------------------------------------------------------------------

TEST_F(At500LevelTest, MeasureLevelTurnsTheGravityAnglesIntoTheLevelRotation) {
    driver->m_SysInfo.serial = "AT500-123";
    // The two angles change places on their way into the rotation: x is the second angle negated,
    // -0.001, and y is the first, 0.002. The rotation about z stays 0.
    sim->SetInclination(0.002, 0.001);
    Transform frame;
    // A translation set beforehand shows that the measurement replaces the rotation and leaves the
    // position of the frame alone.
    frame.SetTranslation(1.0, 2.0, 3.0);
    QString name;
    // The list already holds an entry, so the last check notices both a cleared list and an added
    // line.
    QStringList lines{"kept"};
    EXPECT_TRUE(driver->MeasureLevel(frame, name, lines));
    EXPECT_EQ(name, "LMF AT500-123 Level Meas");
    const Vector rotation = frame.GetRotation();
    EXPECT_NEAR(rotation.x, -0.001, 1e-9);
    EXPECT_NEAR(rotation.y, 0.002, 1e-9);
    EXPECT_NEAR(rotation.z, 0.0, 1e-12);
    EXPECT_NEAR(frame.GetTranslation().x, 1.0, 1e-12);
    EXPECT_EQ(lines, QStringList{"kept"});
}

TEST_F(At500LevelTest, AFailedLevelMeasurementKeepsItsNameAndReportsByKind) {
    // The text for code 200004. An LMF exception and a COM error raised while measuring both end
    // in this description, but only the COM error brings a message box as well.
    const QString described = "Not initialized|The tracker has not been initialized.|Initialize "
                              "the tracker.";
    struct Case {
        const char* name;
        const char* member;
        SimFailure failure;
        QStringList reports;
        QStringList boxes;
    };
    // MeasureLevel has two steps that can fail, the measuring call and the reading of its result,
    // and they treat the same kind of failure differently. A COM error is described and boxed in
    // the first step but silent in the second. All rows answer false, so a caller cannot rely on a
    // report having been made.
    const Case cases[] = {
        {"measuring: an LMF exception",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::LmfException,
         {described},
         {}},
        {"measuring: a null LMF exception",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::NullException,
         {},
         {}},
        {"measuring: a COM error, with its box",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::ComError,
         {described},
         {"Not initialized: The tracker has not been initialized.\nInitialize the tracker."}},
        {"measuring: an exception of the library's family",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::Other,
         {"GetInclinationToGravity Failed|Exception when calling GetInclinationToGravity"},
         {}},
        {"results: a COM error is silent",
         "LmfInclinationSensor.InclinationToGravityResult",
         SimFailure::ComError,
         {},
         {}},
        {"results: an LMF exception",
         "LmfInclinationSensor.InclinationToGravityResult",
         SimFailure::LmfException,
         {"Gravity Results Failed|Exception when trying to get gravity measurement results"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no Fresh() here: a queued failure is used up by the call it hits, so clearing
        // the callback's calls is enough to separate the rows. A row whose member was not reached
        // would pass its failure on to the next.
        callback.calls.clear();
        driver->m_SysInfo.serial = "S1";
        sim->FailNext(c.member, c.failure, HRESULT(-200004), 200004);
        MessageBoxScript boxes;
        Transform frame;
        QString name;
        QStringList lines;
        EXPECT_FALSE(driver->MeasureLevel(frame, name, lines));
        // The name is filled in even though the measurement failed, so the driver must build it
        // from the serial number before or regardless of the measuring step.
        EXPECT_EQ(name, "LMF S1 Level Meas");
        EXPECT_EQ(Reports(), c.reports);
        QStringList shown;
        for (const auto& box : boxes.Boxes())
            shown.append(box.caption + ": " + box.text);
        EXPECT_EQ(shown, c.boxes);
    }
}

// ---- Current inclination ---------------------------------------------------------------------

TEST_F(At500LevelTest, ReadNivelGivesArcSecondsAndFeedsTheMagnitudeToLevelX) {
    sim->SetInclination(0.002, 0.001);
    double x = 9.0, y = 9.0;
    // Both flags start with the opposite of the expected value, so a ReadNivel that left them
    // untouched would fail.
    bool accurate = false, outside = true;
    EXPECT_TRUE(driver->ReadNivel(x, y, accurate, outside));
    // Degrees become arc seconds, with the same exchange of axes as in MeasureLevel: x is -0.001 *
    // 3600 = -3.6 and y is 0.002 * 3600 = 7.2.
    EXPECT_NEAR(x, -3.6, 1e-9);
    EXPECT_NEAR(y, 7.2, 1e-9);
    EXPECT_TRUE(accurate);
    EXPECT_FALSE(outside);
    // LevelX gets the length of the two readings and not the x value: the root of 3.6² + 7.2² =
    // 64.8 is about 8.0498.
    EXPECT_NEAR(driver->alarms->GetLevelX(), 8.0498447, 1e-6);

    sim->SetWorkingRangeExceeded(true);
    Monitor().thresholdExceeded->value = true;
    // Leaving the working range or passing the threshold is told through the two flags; the answer
    // stays true because the reading itself succeeded.
    EXPECT_TRUE(driver->ReadNivel(x, y, accurate, outside));
    EXPECT_FALSE(accurate);
    EXPECT_TRUE(outside);

    driver->m_pTracker = nullptr;
    // Known values replace the last reading, so the checks below prove that a failed read leaves x
    // and y as the caller set them.
    x = 1.0;
    y = 2.0;
    EXPECT_FALSE(driver->ReadNivel(x, y, accurate, outside));
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_FALSE(accurate);
    EXPECT_TRUE(outside);
}

TEST_F(At500LevelTest, AnLmfExceptionWhilePollingIsReportedAsAnyOtherFailure) {
    // The code is the one that MeasureLevel turns into "Not initialized". Here the poll reports
    // its general text instead, so the two paths must not be given a common description.
    sim->FailNext("LmfInclinationMonitoring.CurrentInclination", SimFailure::LmfException, E_FAIL,
                  200004);
    double x = 0, y = 0;
    bool accurate = false, outside = false;
    EXPECT_FALSE(driver->ReadNivel(x, y, accurate, outside));
    EXPECT_EQ(Reports(), QStringList{"Gravity Monitor Failed|Exception when trying to poll level"});
}

TEST_F(At500LevelTest, InclinationEventsFeedTheirMagnitudeToLevelX) {
    bool a = false, b = false;
    // A 3-4-5 triangle: the root of 9 + 16 is 5. Event values are taken as they come, without the
    // factor 3600 that ReadNivel applies.
    driver->OnInclinationChanged(3.0, 4.0, &a, &b);
    EXPECT_DOUBLE_EQ(driver->alarms->GetLevelX(), 5.0);
    EXPECT_EQ(callback.Count("UpdateVXIRCStatus"), 1);
}

// ---- Level monitor -------------------------------------------------------------------------

TEST_F(At500LevelTest, ThresholdsAreWrittenOnlyWhenAboveZero) {
    struct Case {
        const char* name;
        double second, threshold;
        double secondAfter, thresholdAfter;
    };
    // Zero and negative values mean "leave this setting alone", and the driver still answers true.
    // In the last row 0.5 / 3600 is half an arc second in degrees, and it must reach the tracker
    // unconverted.
    const Case cases[] = {
        {"nothing for zeros", 0.0, 0.0, 4500.0, 0.01},
        {"nothing for negative values", -1.0, -0.5, 4500.0, 0.01},
        {"the second limit alone", 4500.0, 0.0, 4500.0, 0.01},
        {"both", 200.0, 0.5 / 3600.0, 200.0, 0.5 / 3600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Assigned straight into the simulator, so this setup leaves no SetValue entry for the log
        // check at the end of the loop.
        Monitor().secondLimit->value = 4500.0;
        EXPECT_TRUE(driver->SetLevelMonitorThreshold(c.second, c.threshold));
        EXPECT_DOUBLE_EQ(Monitor().secondLimit->value, c.secondAfter);
        EXPECT_DOUBLE_EQ(Monitor().threshold->value, c.thresholdAfter);
        // The row for the second limit alone writes 4500 over 4500. The value cannot show that
        // write, so the log has to.
        EXPECT_EQ(Wrote("LmfDoubleSetting.SetValue"), c.second > 0 || c.threshold > 0);
    }
}

TEST_F(At500LevelTest, AFailedThresholdWriteBeepsReportsAndLeavesTheSecondLimit) {
    BeepRecorder beeps;
    sim->FailNext("LmfDoubleSetting.SetValue", SimFailure::Other);
    EXPECT_FALSE(driver->SetLevelMonitorThreshold(100.0, 0.001));
    // The first double written in the call fails, and the second limit keeps its 4500 where 100
    // was asked for. One failure ends the whole call.
    EXPECT_DOUBLE_EQ(Monitor().secondLimit->value, 4500.0);
    ASSERT_EQ(beeps.Calls().size(), 1);
    EXPECT_EQ(beeps.Calls()[0].kind, MB_ICONHAND);
    EXPECT_EQ(Reports(), QStringList{"Toggle Level Monitor Failed|Exception when trying to toggle "
                                     "level monitor. Have you measured level once?"});
}

TEST_F(At500LevelTest, TheThresholdDialogsValuesInArcSeconds) {
    // 0.001 degrees is what the dialog must show as 3.6 arc seconds.
    Monitor().threshold->value = 0.001;
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        sim->ClearLog();
        QString shown;
        // The script runs while LevelSetUp has the dialog open: it reads the field first, then
        // presses the button that closes the dialog.
        DialogScript dlg(DLevelHdwMeasParams::IDD, [&](Dialog& open) {
            shown = open.GetDlgItemText(DLevelHdwMeasParams::IDC_ERROR_THRESHOLD);
            open.ClickButton(button);
        });
        driver->LevelSetUp();
        EXPECT_EQ(dlg.Runs(), 1);
        EXPECT_EQ(shown, "3.6");
        EXPECT_DOUBLE_EQ(Monitor().threshold->value, 0.001);
        // OK writes the threshold back even when it was not edited, and Cancel does not. The value
        // is 0.001 in both cases, so only the log, emptied at the top of the loop, tells them
        // apart.
        EXPECT_EQ(Wrote("LmfDoubleSetting.SetValue"), button == IDOK);
    }
    DialogScript edited(DLevelHdwMeasParams::IDD, [](Dialog& open) {
        open.SetDlgItemText(DLevelHdwMeasParams::IDC_ERROR_THRESHOLD, "7.2");
        open.ClickButton(IDOK);
    });
    driver->LevelSetUp();
    // The entered 7.2 arc seconds divided by 3600 give 0.002 degrees.
    EXPECT_DOUBLE_EQ(Monitor().threshold->value, 0.002);

    WriteLmfLevelSetUpThreshold(*driver, driver->m_pTracker, 0.5);
    EXPECT_DOUBLE_EQ(Monitor().threshold->value, 0.5 / 3600.0);

    BeepRecorder beeps;
    // Unlike the measuring step of MeasureLevel, which stays silent on a null exception, this
    // write beeps and reports.
    sim->FailNext("LmfDoubleSetting.SetValue", SimFailure::NullException);
    WriteLmfLevelSetUpThreshold(*driver, driver->m_pTracker, 1.0);
    EXPECT_EQ(beeps.Calls().size(), 1);
    EXPECT_EQ(Reports(), QStringList{"Set Level Monitor Threshold Failed|Exception when trying to "
                                     "set level monitor threshold. Have you measured level once?"});

    // Without the sensor there is no threshold to read for the dialog, and LevelSetUp gives the
    // same report as a failed write. The calls are cleared first because the previous report is
    // still recorded.
    RemoveSensor();
    callback.calls.clear();
    driver->LevelSetUp();
    EXPECT_EQ(Reports(), QStringList{"Set Level Monitor Threshold Failed|Exception when trying to "
                                     "set level monitor threshold. Have you measured level once?"});
}

TEST_F(At500LevelTest, ResetRearmsTheMonitorOnlyWhileItIsOn) {
    EXPECT_TRUE(driver->ResetLevelMonitor());
    EXPECT_FALSE(Wrote("LmfInclinationMonitoring.Reset"));
    EXPECT_TRUE(callback.calls.isEmpty());
    // The first half ran with the monitor off: the answer was true, but neither the tracker nor
    // the host was called. With the monitor on, the same call must also clear the exceeded mark
    // set on the next line.
    Monitor().active->value = true;
    Monitor().thresholdExceeded->value = true;
    EXPECT_TRUE(driver->ResetLevelMonitor());
    EXPECT_TRUE(Wrote("LmfInclinationMonitoring.Reset"));
    EXPECT_FALSE(Monitor().thresholdExceeded->value);
}

TEST_F(At500LevelTest, EachMonitorLevelOpensAWindowAfterMeasuringFirst) {
    // The operator's yes lets MonitorLevel measure first. The tracker then counts as measured, so
    // the second call opens its window without asking again.
    MessageBoxScript boxes(QList<int>{IDYES});
    driver->MonitorLevel(false);
    RunFor(2000);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Must Measure First");
    EXPECT_TRUE(Monitor().active->value);
    EXPECT_EQ(OpenLevelMonitors(), 1);
    driver->MonitorLevel(false);
    EXPECT_EQ(OpenLevelMonitors(), 2);
    EXPECT_EQ(boxes.Boxes().size(), 1) << "measured once";

    driver.reset();
    // Qt carries out a deferred deletion when the event is processed. Sending these events here
    // removes such windows at once, before they are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenLevelMonitors(), 0) << "the windows go with the driver";
}

TEST_F(At500LevelTest, TheMonitorWindowShowsTheTrackersInclinationAtEachTick) {
    MeasureLevelOnTracker();
    sim->SetInclination(0.002, 0.001);
    driver->MonitorLevel(false);
    DLevelMonitor* monitor = nullptr;
    // The window is looked for among the visible top-level widgets; one that is merely hidden must
    // not be picked up.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<DLevelMonitor*>(widget); shown && shown->isVisible())
            monitor = shown;
    ASSERT_NE(monitor, nullptr);
    // Fetches the lines anew on each call, so the checks after the second tick do not look at a
    // copy from the first.
    const auto lines = [&] { return monitor->GetWatch()->boxes[0]->lines; };
    // The tick is called by hand, so the test does not depend on a real timer.
    monitor->OnTimer(DLevelMonitor::kUpdateTimer);
    ASSERT_EQ(lines().size(), 3);
    EXPECT_TRUE(lines()[0].startsWith(QStringLiteral(" TkrAz "))) << lines()[0].toStdString();
    EXPECT_EQ(lines()[1], QStringLiteral("LevelX -3.6000 arcsec "));
    EXPECT_EQ(lines()[2], QStringLiteral("LevelY 7.2000 arcsec "));
    EXPECT_EQ(monitor->GetWatch()->backColour, RGB(0, 255, 0));

    // The tracker tilts on: the next tick shows where it is now.
    sim->SetInclination(-0.001, -0.003);
    Deliver();
    monitor->OnTimer(DLevelMonitor::kUpdateTimer);
    // The new angles are -0.001 and -0.003, so x is 0.003 * 3600 = 10.8 and y is -0.001 * 3600 =
    // -3.6.
    EXPECT_EQ(lines()[1], QStringLiteral("LevelX 10.8000 arcsec "));
    EXPECT_EQ(lines()[2], QStringLiteral("LevelY -3.6000 arcsec "));
    // The maxima span both ticks: X comes from the second, 10.8, while Y keeps 7.2 from the first.
    EXPECT_EQ(monitor->GetDlgItemText(DLevelMonitor::IDC_MAXIMUM),
              QStringLiteral("MaxX 10.8000 arcsec MaxY 7.2000"));
}

TEST_F(At500LevelTest, MonitorLevelOpensNothingWhenTheMeasurementIsRefused) {
    // The operator declines to measure, so MonitorLevel must give up before it switches the
    // monitor on or opens a window.
    MessageBoxScript boxes(QList<int>{IDNO});
    driver->MonitorLevel(false);
    EXPECT_EQ(OpenLevelMonitors(), 0);
    EXPECT_FALSE(Monitor().active->value);
}

TEST_F(At500LevelTest, StopLevelMonitorSwitchesTheMonitorOff) {
    Monitor().active->value = true;
    driver->StopLevelMonitor();
    EXPECT_FALSE(Monitor().active->value);
}

TEST_F(At500LevelTest, TheStreamValuesAreTheLastReadout) {
    driver->OnBubbleReadoutArrived(1.5, 2.5, 45000.25, true, false);
    double l = 0, t = 0, stamp = 0;
    // The flags start opposite to the expected values. The numbers are compared exactly because
    // the stored readout is handed back without conversion.
    bool working = false, valid = true;
    driver->GetInclinationStreamValues(l, t, stamp, working, valid);
    EXPECT_EQ(l, 1.5);
    EXPECT_EQ(t, 2.5);
    EXPECT_EQ(stamp, 45000.25);
    EXPECT_TRUE(working);
    EXPECT_FALSE(valid);
}

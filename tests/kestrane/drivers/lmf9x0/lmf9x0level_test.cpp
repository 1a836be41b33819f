// The AT960/930's level operations on the simulated tracker's inclination
// sensor: the firmware they need, the asynchronous level measurement, the
// current inclination, the level monitor and the level compensation.
#include "framework/ui/dialogscript.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/alarms.h"
#include "kestrane/trackerdialogs/dlevelhdwmeasparams.h"
#include "lmf9x0fixture.h"
#include "support/lmf/lmftestkit.h"
#include "ulvo/transform.h"

#include <QApplication>
#include <QTimer>

using namespace lmf;

namespace {

// One text serves ToggleLevelMonitor, SetLevelMonitorThreshold and ResetLevelMonitor alike, so a
// refused threshold or reset also speaks of toggling. The bar separates title from message inside
// one reported string. The comparison is exact, so a change of wording in the driver has to be
// repeated here.
constexpr const char* kFirmwareReport = "Toggle Level Monitor Failed|Exception when trying to "
                                        "toggle level monitor. A firmware update is required.";

} // namespace

// The tests check a level call from several sides: the sensor object inside the simulator, the
// simulator's log of LMF calls, the host's record of reports and the boxes shown. The log and the
// record grow until they are cleared, so a test calls Forget() before the step it wants to judge.
class Lmf9x0LevelTest : public Lmf9x0Test {
public:
    // Fresh() calls SetUp() virtually and so lands here: a rebuilt driver comes back already
    // started on the simulator.
    void SetUp() override {
        Lmf9x0Test::SetUp();
        StartOnSimulator();
    }
    // One string per report with its bars kept, unlike ReportLines(), which splits at them. An
    // empty list means that the host was told nothing.
    QStringList Reports() const { return Texts(QStringLiteral("OnReportDataAvailable")); }
    // Looked up through sim on each call, because Fresh() looks up a new simulator and a reference
    // kept across it would point into the old one.
    sim::InclinationSensor& Sensor() { return *Objects().inclination; }
    bool MonitorOn() { return Sensor().monitoring->active->value; }
    bool OtgSwitch() { return Sensor().inclinedToGravity->value; }
    // Gets the level measured once, after which switching the monitor on asks no question. A
    // failing ASSERT leaves just this helper; the calling test goes on.
    void Measure() {
        Transform frame;
        QString name;
        QStringList lines;
        ASSERT_TRUE(driver->MeasureLevel(frame, name, lines));
    }
    // Clears what was recorded, not the state: the driver's flags, the sensor's settings and the
    // interaction mode stay as they were.
    void Forget() {
        callback.calls.clear();
        sim->ClearLog();
    }
};

// ---- Firmware ---------------------------------------------------------------------------------

TEST_F(Lmf9x0LevelTest, TheLevelOperationsNeedFirmwareOneOneReadAfreshEachCall) {
    using Operation = std::function<bool(RuvavLMFLowLevel&)>;
    // The operations are split by how they refuse: these three report to the host and show no box,
    // those in the second list show a box and report nothing. Toggling to off while the monitor is
    // off needs neither a measurement nor an answer, so the firmware alone decides the result.
    const QList<QPair<const char*, Operation>> reported = {
        {"ToggleLevelMonitor",
         [](RuvavLMFLowLevel& d) {
             bool measured = false;
             return d.ToggleLevelMonitor(false, measured);
         }},
        {"SetLevelMonitorThreshold",
         [](RuvavLMFLowLevel& d) { return d.SetLevelMonitorThreshold(0.0, 0.001); }},
        {"ResetLevelMonitor", [](RuvavLMFLowLevel& d) { return d.ResetLevelMonitor(); }},
    };
    const QList<QPair<const char*, Operation>> boxed = {
        {"SetLevelCompOn",
         [](RuvavLMFLowLevel& d) { return d.SetLevelCompOn(false, true, false); }},
        {"MeasureLevel",
         [](RuvavLMFLowLevel& d) {
             Transform frame;
             QString name;
             QStringList lines;
             return d.MeasureLevel(frame, name, lines);
         }},
        {"MonitorLevel",
         [](RuvavLMFLowLevel& d) {
             // MonitorLevel's success is read from the number of open windows. It is compared with
             // the number before the call, because a window opened under an earlier supported
             // version may still be there.
             const int before = OpenLevelMonitors();
             d.MonitorLevel(false);
             return OpenLevelMonitors() > before;
         }},
    };
    // Without an operator: the firmware boxes show all the same.
    callback.userInteractionMode = 2;
    // The major number decides before the minor one: 0.9 is refused although 9 exceeds 1, and 2.0
    // passes although 0 is below 1. The third part does not lift 1.0.5 to 1.1.
    const QList<QPair<const char*, bool>> versions = {
        {"1.0.5", false}, {"0.9", false}, {"1.1", true}, {"1.2.3", true}, {"2.0", true}};
    for (const auto& [version, supported] : versions) {
        // The firmware changes under a running driver, without a restart. A version remembered
        // from start-up would give the same answer on both sides of 1.1 and fail here.
        sim->SetFirmware(version, "1.1", true);
        for (const auto& [name, operation] : reported) {
            SCOPED_TRACE(QString("%1 on %2").arg(name, version).toStdString());
            Forget();
            MessageBoxScript boxes;
            EXPECT_EQ(operation(*driver), supported);
            EXPECT_EQ(Reports(), supported ? QStringList() : QStringList{kFirmwareReport});
            EXPECT_TRUE(boxes.Boxes().isEmpty());
            EXPECT_TRUE(sim->Log().contains("LmfTracker.FirmwareVersion")) << "read afresh";
        }
        for (const auto& [name, operation] : boxed) {
            SCOPED_TRACE(QString("%1 on %2").arg(name, version).toStdString());
            Forget();
            MessageBoxScript boxes;
            EXPECT_EQ(operation(*driver), supported);
            EXPECT_TRUE(Reports().isEmpty());
            const QString upgrade =
                QString("Upgrade Firmware: Your Installed Firmware, v.%1\nDoes not support "
                        "this function.")
                    .arg(version);
            EXPECT_EQ(ShownBoxes(boxes).contains(upgrade), !supported);
        }
    }
}

TEST_F(Lmf9x0LevelTest, WhileAScannerHoldsTheTrackerTheLevelOperationsRefuseSilently) {
    // This firmware would by itself bring a report or a box from the monitor, compensation and
    // measuring calls. Their silence, and a log without a version read, show that the scanner
    // check comes first.
    sim->SetFirmware("1.0.5", "1.1", true);
    for (const bool switching : {false, true}) {
        SCOPED_TRACE(switching);
        // One flag is up in each pass, scannerActive in the first and lmfRdsSwitching in the
        // second, so either alone must be enough to refuse.
        driver->scannerActive = !switching;
        RuvavLMFLowLevel::lmfRdsSwitching = switching;
        Forget();
        MessageBoxScript boxes;
        bool measured = false;
        Transform frame;
        QString name;
        QStringList lines;
        // The 9.0 is a marker: a refused ReadNivel must leave the caller's value alone, and a
        // start at zero would not tell that from writing a zero.
        double x = 9.0, y = 9.0;
        bool accurate = true, outside = false;
        EXPECT_FALSE(driver->ToggleLevelMonitor(true, measured));
        EXPECT_FALSE(driver->SetLevelMonitorThreshold(1.0, 1.0));
        EXPECT_FALSE(driver->ResetLevelMonitor());
        EXPECT_FALSE(driver->SetLevelCompOn(true, false, true));
        EXPECT_FALSE(driver->MeasureLevel(frame, name, lines));
        EXPECT_FALSE(driver->ReadNivel(x, y, accurate, outside));
        EXPECT_EQ(x, 9.0) << "untouched";
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_TRUE(callback.calls.isEmpty());
        EXPECT_FALSE(sim->Log().contains("LmfTracker.FirmwareVersion"));
    }
    // lmfRdsSwitching is static and outlives this driver. Left set, it would make the level
    // operations refuse in a later test of the same process.
    driver->scannerActive = false;
    RuvavLMFLowLevel::lmfRdsSwitching = false;
}

// ---- The level measurement ---------------------------------------------------------------------

TEST_F(Lmf9x0LevelTest, MeasureLevelWaitsForTheGravityEventAndSetsTheFrame) {
    QStringList sysInfo;
    // Fills m_SysInfo, whose serial goes into the measurement's name. The check below that the
    // serial is not empty keeps two empty serials from passing as a match.
    ASSERT_TRUE(driver->GetSysInfo(sysInfo));
    sim->SetInclination(0.002, 0.001);
    Transform frame;
    QString name;
    QStringList lines{"kept"};
    EXPECT_TRUE(driver->MeasureLevel(frame, name, lines));
    EXPECT_EQ(name, QString("LMF %1 Level Meas").arg(driver->m_SysInfo.serial));
    EXPECT_FALSE(driver->m_SysInfo.serial.isEmpty());
    // The axes cross: the first inclination, 0.002, arrives as rotation.y, and the second, 0.001,
    // arrives as rotation.x with its sign turned.
    const Vector rotation = frame.GetRotation();
    EXPECT_NEAR(rotation.x, -0.001, 1e-9);
    EXPECT_NEAR(rotation.y, 0.002, 1e-9);
    EXPECT_NEAR(rotation.z, 0.0, 1e-12);
    // A good measurement ends in state 0; a stopped one and one the tracker fails end in state 2.
    EXPECT_EQ(driver->gravityState, 0);
    EXPECT_EQ(lines, QStringList{"kept"});
}

TEST_F(Lmf9x0LevelTest, AStoppedMeasurementFailsAndTheNextOneRuns) {
    // The operator stops while the tracker measures.
    QTimer::singleShot(0, [this] { driver->Stop(0); });
    Transform frame;
    QString name;
    QStringList lines;
    // A zero timer fires when the event loop turns, so the Stop arrives inside MeasureLevel's own
    // wait and not before it.
    EXPECT_FALSE(driver->MeasureLevel(frame, name, lines));
    EXPECT_EQ(driver->gravityState, 2);
    EXPECT_TRUE(sim->Log().contains("LmfMeasurement.StopMeasurement"));
    ASSERT_TRUE(driver->stopFlag) << "the stop stays up until an operation clears it";

    // A stop left over from before does not end the next measurement.
    sim->ClearLog();
    // stopFlag is still up on entry, so MeasureLevel has to lower it before waiting; otherwise the
    // old stop would end this measurement too.
    EXPECT_TRUE(driver->MeasureLevel(frame, name, lines));
    EXPECT_EQ(driver->gravityState, 0);
    EXPECT_FALSE(sim->Log().contains("LmfMeasurement.StopMeasurement"));
}

TEST_F(Lmf9x0LevelTest, AFailedLevelMeasurementReportsByKind) {
    const QString described = "Not initialized|The tracker has not been initialized.|Initialize "
                              "the tracker.";
    // The same three parts as the report: the title is the caption, which ShownBoxes joins to the
    // text with a colon, and the advice follows on a new line.
    const QString box = "Not initialized: The tracker has not been initialized.\nInitialize the "
                        "tracker.";
    struct Case {
        const char* name;
        const char* member;
        SimFailure failure;
        QStringList reports;
        QStringList boxes;
    };
    // The two members fail at different moments: GetInclinationToGravity starts the measurement,
    // InclinationToGravityResult is read after it. The moment changes the outcome: a COM error at
    // the start gives a report and a box, at the result neither. An LMF exception is described at
    // the start but gets a fixed text at the result.
    const Case cases[] = {
        {"an LMF exception",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::LmfException,
         {described},
         {}},
        {"a null LMF exception",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::NullException,
         {},
         {}},
        {"a COM error, with its box without an operator",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::ComError,
         {described},
         {box}},
        {"a file exception",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::Other,
         {"GetInclinationToGravity Failed|Exception when calling GetInclinationToGravity"},
         {}},
        {"the result: a COM error is silent",
         "LmfInclinationSensor.InclinationToGravityResult",
         SimFailure::ComError,
         {},
         {}},
        {"the result: an LMF exception",
         "LmfInclinationSensor.InclinationToGravityResult",
         SimFailure::LmfException,
         {"Gravity Results Failed|Exception when trying to get gravity measurement results"},
         {}},
    };
    callback.userInteractionMode = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        sim->FailNext(c.member, c.failure, HRESULT(-200004), 200004);
        MessageBoxScript boxes;
        Transform frame;
        QString name;
        QStringList lines;
        EXPECT_FALSE(driver->MeasureLevel(frame, name, lines));
        EXPECT_EQ(Reports(), c.reports);
        EXPECT_EQ(ShownBoxes(boxes), c.boxes);
    }
}

TEST_F(Lmf9x0LevelTest, AGravityMeasurementTheTrackerFailsEndsAsFailed) {
    // Here the starting call succeeds and the failure comes with the completion. A failed
    // completion must therefore end the wait just as a good one does.
    sim->FailNextCompletion("GetInclinationToGravity", 200004);
    Transform frame;
    QString name;
    QStringList lines;
    EXPECT_FALSE(driver->MeasureLevel(frame, name, lines));
    EXPECT_EQ(driver->gravityState, 2);
}

TEST_F(Lmf9x0LevelTest, ReadNivelGivesArcSecondsAndFeedsTheMagnitudeToLevelX) {
    sim->SetInclination(0.002, 0.001);
    Deliver();
    double x = 0.0, y = 0.0;
    // Both flags start opposite to the expected answer, so a ReadNivel that left them unwritten
    // would fail the checks.
    bool accurate = false, outside = true;
    ASSERT_TRUE(driver->ReadNivel(x, y, accurate, outside));
    // Degrees times 3600, with the same crossing and sign as in the level frame: 0.001 gives -3.6
    // and 0.002 gives 7.2.
    EXPECT_NEAR(x, -3.6, 1e-9);
    EXPECT_NEAR(y, 7.2, 1e-9);
    EXPECT_TRUE(accurate);
    EXPECT_FALSE(outside);
    // The alarm gets the length of the two tilts, the root of 12.96 + 51.84 or about 8.05, not the
    // x value alone.
    EXPECT_NEAR(driver->alarms->GetLevelX(), std::sqrt(3.6 * 3.6 + 7.2 * 7.2), 1e-9);
}

// ---- The level monitor -----------------------------------------------------------------------

TEST_F(Lmf9x0LevelTest, ToggleLevelMonitorByTheMonitorsStateAndTheMeasurement) {
    struct Case {
        const char* name;
        bool monitorBefore;
        bool measuredBefore;
        bool on;
        int answer;
        bool gravityFails;
        bool result;
        bool monitorAfter;
        bool measuredNow;
        int questions;
    };
    // The question comes when three things meet: the monitor is to go on, it is off now, and the
    // level has not been measured. In the rows with no question the answer is a filler. A No and a
    // failed measurement both leave the monitor off and return false.
    const Case cases[] = {
        {"already on", true, false, true, IDYES, false, true, true, false, 0},
        {"already off", false, false, false, IDYES, false, true, false, false, 0},
        {"never measured: No", false, false, true, IDNO, false, false, false, false, 1},
        {"never measured: Yes, measured", false, false, true, IDYES, false, true, true, true, 1},
        {"never measured: Yes, failing", false, false, true, IDYES, true, false, false, false, 1},
        {"off, never measured", true, false, false, IDYES, false, true, false, false, 0},
        {"on, measured before", false, true, true, IDYES, false, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver remembers that the level was measured, so without a new one the rows after
        // the first successful measurement would ask nothing.
        Fresh();
        StartOnSimulator();
        if (c.measuredBefore)
            Measure();
        // Set in the simulator behind the driver's back, so the driver has to ask the tracker for
        // the monitor's state.
        Sensor().monitoring->active->value = c.monitorBefore;
        if (c.gravityFails)
            sim->FailNextCompletion("GetInclinationToGravity", 200004);
        Forget();
        // The question shows without an operator too.
        callback.userInteractionMode = 2;
        MessageBoxScript boxes(QList<int>{c.answer});
        // This output tells whether the call itself measured, not whether a measurement exists: it
        // stays false in the row that measured beforehand.
        bool measured = false;
        EXPECT_EQ(driver->ToggleLevelMonitor(c.on, measured), c.result);
        EXPECT_EQ(MonitorOn(), c.monitorAfter);
        EXPECT_EQ(measured, c.measuredNow);
        ASSERT_EQ(boxes.Boxes().size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(boxes.Boxes()[0].caption, "Must Measure First");
            EXPECT_EQ(boxes.Boxes()[0].text,
                      "Cannot monitor level until it has been measured once.\n\nMeasure Level "
                      "now? (Check level on tracker first.)");
        }
        if (c.monitorBefore == c.on) {
            EXPECT_FALSE(sim->Log().contains("LmfBoolSetting.SetValue")) << "nothing written";
        }
    }
}

TEST_F(Lmf9x0LevelTest, MonitorLevelOpensAWindowEachTimeAndStopSwitchesTheMonitorOff) {
    Measure();
    driver->MonitorLevel(false);
    driver->MonitorLevel(true);
    EXPECT_EQ(OpenLevelMonitors(), 2);
    EXPECT_TRUE(MonitorOn());
    // The monitor is one setting shared by both windows, so a single stop switches it off.
    driver->StopLevelMonitor();
    EXPECT_FALSE(MonitorOn());
    // Emptying the driver's list brings the window count to zero, so the list is what keeps the
    // windows alive.
    driver->levelMonitorWindows.clear();
    EXPECT_EQ(OpenLevelMonitors(), 0);
}

TEST_F(Lmf9x0LevelTest, ThresholdAndResetWriteTheMonitorAsTheSharedBodiesDo) {
    // The second argument is what reaches the tracker's threshold, in degrees.
    EXPECT_TRUE(driver->SetLevelMonitorThreshold(4500.0, 0.002));
    EXPECT_DOUBLE_EQ(Sensor().monitoring->threshold->Value(), 0.002);
    Sensor().monitoring->active->value = true;
    sim->ClearLog();
    EXPECT_TRUE(driver->ResetLevelMonitor());
    EXPECT_TRUE(sim->Log().contains("LmfInclinationMonitoring.Reset"));

    // The threshold dialog shows the threshold in arc seconds and writes
    // back in degrees.
    QString shown;
    // The script must be in place before LevelSetUp opens the dialog; its function then runs on
    // the open dialog and presses OK. The 0.002 degrees set above show as 7.2, since one degree is
    // 3600 arc seconds, and the typed 3.6 goes back as 0.001.
    DialogScript dlg(DLevelHdwMeasParams::IDD, [&](Dialog& open) {
        shown = open.GetDlgItemText(DLevelHdwMeasParams::IDC_ERROR_THRESHOLD);
        open.SetDlgItemText(DLevelHdwMeasParams::IDC_ERROR_THRESHOLD, "3.6");
        open.ClickButton(IDOK);
    });
    driver->LevelSetUp();
    EXPECT_EQ(shown, "7.2");
    EXPECT_DOUBLE_EQ(Sensor().monitoring->threshold->Value(), 0.001);
}

// ---- Level compensation ----------------------------------------------------------------------

TEST_F(Lmf9x0LevelTest, ACompletedSwitchLeavesTheFlagAsReadBack) {
    Measure();
    Forget();
    EXPECT_TRUE(driver->SetLevelCompOn(true, false, false));
    EXPECT_TRUE(OtgSwitch());
    EXPECT_TRUE(driver->LevelCompFlagIsOn());
    EXPECT_EQ(Reports(), QStringList{"OTG Set ON"});

    // The tracker does not follow: the flag says what it read.
    Forget();
    // The failed write leaves the switch on. The driver reads it back, finds on where off was
    // asked, and so returns false, keeps its flag on and names the real state in its report.
    sim->FailNext("LmfBoolSetting.SetValue", SimFailure::NullException);
    MessageBoxScript boxes;
    EXPECT_FALSE(driver->SetLevelCompOn(false, false, false));
    EXPECT_TRUE(driver->LevelCompFlagIsOn());
    EXPECT_EQ(Reports(), QStringList{"OTG Set Off Failed. OTG is ON"});
    EXPECT_EQ(ShownBoxes(boxes),
              QStringList{"OTG is still ON: Level Compensation (OTG) Set Off Failed."});
}

TEST_F(Lmf9x0LevelTest, AFailedReadBackClaimsNoSwitch) {
    Measure();
    // Switch and flag both start on, so that a change in either can be seen afterwards.
    Sensor().inclinedToGravity->value = true;
    driver->levelCompOn = true;
    Forget();
    // The write goes through; the read-back, while the switch settles, fails.
    QTimer::singleShot(0, [this] {
        sim->FailNext("LmfInclinationSensor.InclinedToGravity", SimFailure::ComError,
                      HRESULT(-200004), 200004);
    });
    // The timer arms the failure inside the call's wait, after the write, so it hits the read-back
    // and not an earlier read.
    EXPECT_FALSE(driver->SetLevelCompOn(false, false, false));
    EXPECT_FALSE(OtgSwitch()) << "written";
    EXPECT_EQ(Reports(), QStringList{"Not initialized|The tracker has not been initialized.|"
                                     "Initialize the tracker."})
        << "the failed read, and no claim of the switch";
    // A failed read counts as off. Here that agrees with the switch, but the status test below
    // shows the same result with the switch on.
    EXPECT_FALSE(driver->levelCompOn);
}

TEST_F(Lmf9x0LevelTest, SetLevelCompAndReInitSwitchesThroughSetLevelCompOn) {
    Measure();
    Forget();
    EXPECT_TRUE(driver->SetLevelCompAndReInitIfNeeded(true));
    EXPECT_TRUE(OtgSwitch());
    EXPECT_TRUE(driver->levelCompOn);
    EXPECT_EQ(Reports(), QStringList{"OTG Set ON"});

    // Below the firmware that switches it, the same refusal as SetLevelCompOn's.
    sim->SetFirmware("1.0.5", "1.1", true);
    MessageBoxScript boxes;
    // The refusal must show one box, not a second one from the outer call.
    EXPECT_FALSE(driver->SetLevelCompAndReInitIfNeeded(false));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Upgrade Firmware");
}

TEST_F(Lmf9x0LevelTest, TheLevelCompensationStatusIsAnsweredTrueWhateverItReads) {
    Sensor().inclinedToGravity->value = true;
    EXPECT_TRUE(driver->GetLevelCompStatusAndUpdateButton());
    EXPECT_TRUE(driver->levelCompOn);
    EXPECT_EQ(Texts("SetLevelCompButtonStatus"), QStringList{"truetrue"});

    Forget();
    sim->FailNext("LmfInclinationSensor.InclinedToGravity", SimFailure::ComError, HRESULT(-200004),
                  200004);
    // The switch is still on in the simulator; the failed read alone turns the driver's flag off,
    // while the returned value stays true.
    EXPECT_TRUE(driver->GetLevelCompStatusAndUpdateButton());
    EXPECT_FALSE(driver->levelCompOn) << "reported as off";
}

// The level of the started drivers on the shared base, on the simulated
// tracker's inclination sensor: the level measurement and the current
// inclination in each family's axes, the level monitor with its firmware,
// threshold, reset and windows, the level compensation (OTG) with its
// read-back, and the level events that reach the alarms and the host.
#include "framework/log.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/trackerdialogs/dlevelhdwmeasparams.h"
#include "lmfatsstartedfixture.h"
#include "ulvo/transform.h"

#include <QTimer>
#include <functional>

using namespace lmf;

namespace {

constexpr const char* kDescribed =
    "Not initialized|The tracker has not been initialized.|Initialize the tracker.";
constexpr const char* kDescribedBox =
    "Not initialized: The tracker has not been initialized.\nInitialize the tracker.";
constexpr const char* kFirmwareReport = "Toggle Level Monitor Failed|Exception when trying to "
                                        "toggle level monitor. A firmware update is required.";
constexpr const char* kToggleReport = "Toggle Level Monitor Failed|Exception when trying to "
                                      "toggle level monitor. Have you measured level once?";

} // namespace

class LmfAtsLevelTest : public LmfAtsStartedTest {
public:
    sim::InclinationSensor& Sensor() const { return *Objects().inclination; }
    sim::Monitoring& Monitor() const { return *Sensor().monitoring; }
    bool OtgSwitch() const { return Sensor().inclinedToGravity->value; }
    void MeasureOnTracker() {
        driver->m_pLmfTracker->InclinationSensor()->GetInclinationToGravity();
        RunFor(10000);
        Deliver();
    }
    void RemoveSensor() { Objects().inclination = nullptr; }
    QStringList Reports() const { return Lines("OnReportDataAvailable"); }
    bool Called(const char* member) const { return sim->Log().contains(QString(member)); }
};

// ---- The level measurement ------------------------------------------------------------------

TEST_P(LmfAtsLevelTest, MeasureLevelTurnsTheInclinationIntoTheFamilysRotation) {
    driver->m_sysInfo.serial = QStringLiteral("S-42");
    sim->SetInclination(0.001, -0.002);
    driver->m_bLineScanActive = driver->m_bRingScanActive = driver->m_bAreaScanActive = true;
    if (auto* atsl = dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get()))
        atsl->m_bFeatureScanActive = true;
    Transform frame;
    frame.SetTranslation(1.0, 2.0, 3.0);
    QString name;
    QStringList lines{"kept"};
    ASSERT_TRUE(driver->MeasureLevel(frame, name, lines));
    EXPECT_EQ(name, QStringLiteral("LMF S-42 Level Meas"));
    const Vector rotation = frame.GetRotation();
    // The ATS-L takes (-second, first), the ATS (-first, second).
    EXPECT_NEAR(rotation.x, IsAtsL() ? 0.002 : -0.001, 1e-9);
    EXPECT_NEAR(rotation.y, IsAtsL() ? 0.001 : -0.002, 1e-9);
    EXPECT_NEAR(rotation.z, 0.0, 1e-12);
    EXPECT_NEAR(frame.GetTranslation().x, 1.0, 1e-12);
    EXPECT_EQ(lines, QStringList{"kept"});
    EXPECT_TRUE(driver->m_bLineScanActive && driver->m_bRingScanActive) << "a line scan survives";
    EXPECT_FALSE(driver->m_bAreaScanActive);
    if (auto* atsl = dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get())) {
        EXPECT_FALSE(atsl->m_bFeatureScanActive);
    }

    driver->m_pLmfTracker = nullptr;
    name = QStringLiteral("before");
    EXPECT_FALSE(driver->MeasureLevel(frame, name, lines));
    EXPECT_EQ(name, QStringLiteral("before"));
}

TEST_P(LmfAtsLevelTest, AFailedLevelMeasurementReportsByItsRow) {
    struct Case {
        const char* name;
        const char* member;
        SimFailure failure;
        QStringList reports;
        QStringList boxes;
        quint32 pause;
    };
    const Case cases[] = {
        {"measuring: an LMF exception",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::LmfException,
         {kDescribed},
         {},
         3500},
        {"measuring: a null LMF exception",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::NullException,
         {},
         {},
         0},
        {"measuring: a COM error, with its box whatever the mode",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::ComError,
         {kDescribed},
         {kDescribedBox},
         0},
        {"measuring: any other failure",
         "LmfInclinationSensor.GetInclinationToGravity",
         SimFailure::Other,
         {"GetInclinationToGravity Failed|Exception when calling GetInclinationToGravity"},
         {},
         3500},
        {"results: a COM error is silent",
         "LmfInclinationSensor.InclinationToGravityResult",
         SimFailure::ComError,
         {},
         {},
         0},
        {"results: any other failure",
         "LmfInclinationSensor.InclinationToGravityResult",
         SimFailure::LmfException,
         {"Gravity Results Failed|Exception when trying to get gravity measurement results"},
         {},
         3500},
    };
    for (const bool toolBar : {false, true}) {
        Units::toolBarModeOn = toolBar;
        callback.userInteractionMode = toolBar ? 2 : 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (toolBar ? " in tool-bar mode" : ""));
            Settle();
            sim->FailNext(QString(c.member), c.failure, HRESULT(-200004), 200004);
            MessageBoxScript boxes;
            Transform frame;
            QString name;
            QStringList lines;
            const quint32 start = Now();
            EXPECT_FALSE(driver->MeasureLevel(frame, name, lines));
            EXPECT_NEAR(double(Now() - start), double(c.pause), 30.0);
            EXPECT_EQ(Reports(), c.reports);
            EXPECT_EQ(ShownBoxes(boxes), c.boxes);
        }
    }
}

TEST_P(LmfAtsLevelTest, LevelTiltsReachTheLevelAlarmAsOneMagnitude) {
    driver->ReportLevelTilt(3.0, 4.0);
    EXPECT_DOUBLE_EQ(driver->alarms->GetLevelX(), 5.0);
    EXPECT_EQ(callback.Count(QStringLiteral("UpdateVXIRCStatus")), 1);
}

TEST_P(LmfAtsLevelTest, ReadNivelGivesArcSecondsInTheFamilysAxesAndItsFlags) {
    sim->SetInclination(0.25, 0.5);
    Deliver();
    double x = 9.0, y = 9.0;
    bool accurate = false, outside = true;
    ASSERT_TRUE(driver->ReadNivel(x, y, accurate, outside));
    // The ATS-L gives (first, second), the ATS (-second, first).
    EXPECT_NEAR(x, IsAtsL() ? 900.0 : -1800.0, 1e-9);
    EXPECT_NEAR(y, IsAtsL() ? 1800.0 : 900.0, 1e-9);
    EXPECT_TRUE(accurate);
    EXPECT_FALSE(outside);
    EXPECT_NEAR(driver->alarms->GetLevelX(), 2012.46, 0.01);

    Monitor().thresholdExceeded->value = true;
    Monitor().workingRangeExceeded->value = true;
    ASSERT_TRUE(driver->ReadNivel(x, y, accurate, outside));
    EXPECT_FALSE(accurate);
    EXPECT_TRUE(outside);

    driver->m_bScannerActive = true;
    x = 1.0;
    y = 2.0;
    accurate = true;
    outside = true;
    EXPECT_FALSE(driver->ReadNivel(x, y, accurate, outside));
    EXPECT_EQ(x, 1.0) << "untouched";
    EXPECT_EQ(y, 2.0);
    EXPECT_TRUE(accurate);
    EXPECT_TRUE(outside);
}

TEST_P(LmfAtsLevelTest, AFailedLevelPollReportsByItsKind) {
    constexpr const char* kPollReport =
        "Gravity Monitor Failed|Exception when trying to poll level";
    struct Case {
        const char* name;
        SimFailure failure;
        QStringList reports;
        quint32 pause;
    };
    const Case cases[] = {
        {"an LMF exception: as any other failure", SimFailure::LmfException, {kPollReport}, 3500},
        {"a COM error: the tracker's description, no box", SimFailure::ComError, {kDescribed}, 0},
        {"any other failure", SimFailure::Other, {kPollReport}, 3500},
    };
    sim->SetInclination(0.25, 0.5);
    Deliver();
    callback.userInteractionMode = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        sim->FailNext(QStringLiteral("LmfInclinationMonitoring.CurrentInclination"), c.failure,
                      HRESULT(-200004), 200004);
        MessageBoxScript boxes;
        double x = 9.0, y = 9.0;
        bool accurate = false, outside = true;
        const quint32 start = Now();
        EXPECT_FALSE(driver->ReadNivel(x, y, accurate, outside));
        EXPECT_NEAR(double(Now() - start), double(c.pause), 30.0);
        EXPECT_EQ(Reports(), c.reports);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        // The flags were read before the failure, the tilts not.
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 0.0);
        EXPECT_TRUE(accurate);
        EXPECT_FALSE(outside);
    }
}

// ---- The level monitor -------------------------------------------------------------------------

TEST_P(LmfAtsLevelTest, ToggleLevelMonitorSwitchesAsEachCaseSays) {
    struct Case {
        const char* name;
        std::function<void(LmfAtsLevelTest&)> arrange;
        bool on;
        QList<int> answers; // of "Must Measure First"
        bool result;
        bool measuredNow;
        bool monitorAfter;
        bool written;
        quint32 clockTime; // the pause after switching on handles no events: none passes
    };
    const auto measured = [](LmfAtsLevelTest& t) { t.MeasureOnTracker(); };
    const auto active = [](LmfAtsLevelTest& t) { t.Monitor().active->value = true; };
    const Case cases[] = {
        {"already on", active, true, {}, true, false, true, false, 0},
        {"already off", [](LmfAtsLevelTest&) {}, false, {}, true, false, false, false, 0},
        {"measured, switched on", measured, true, {}, true, false, true, true, 0},
        {"never measured, on, answered No",
         [](LmfAtsLevelTest&) {},
         true,
         {IDNO},
         false,
         false,
         false,
         false,
         0},
        {"never measured, on, Yes and measured",
         [](LmfAtsLevelTest&) {},
         true,
         {IDYES},
         true,
         true,
         true,
         true,
         0},
        {"never measured, on, Yes and the measurement fails",
         [](LmfAtsLevelTest& t) {
             t.sim->FailNext(QStringLiteral("LmfInclinationSensor.GetInclinationToGravity"),
                             SimFailure::Other);
         },
         true,
         {IDYES},
         false,
         false,
         false,
         false,
         0},
        // Switched off although the level was never measured.
        {"off while on, never measured", active, false, {}, true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this);
        Settle();
        MessageBoxScript boxes(c.answers);
        bool measuredNow = false;
        const quint32 start = Now();
        EXPECT_EQ(driver->ToggleLevelMonitor(c.on, measuredNow), c.result);
        EXPECT_EQ(measuredNow, c.measuredNow);
        EXPECT_EQ(Monitor().active->value, c.monitorAfter);
        EXPECT_EQ(Called("LmfBoolSetting.SetValue"), c.written);
        EXPECT_EQ(int(boxes.Boxes().size()), int(c.answers.size()));
        if (c.answers.isEmpty()) {
            EXPECT_EQ(Now() - start, c.clockTime);
        } else {
            EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Must Measure First"));
        }
    }
}

TEST_P(LmfAtsLevelTest, ThePauseAfterSwitchingTheMonitorOnHandlesNoMessages) {
    MeasureOnTracker();
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    bool measuredNow = false;
    const quint32 start = Now();
    ASSERT_TRUE(driver->ToggleLevelMonitor(true, measuredNow));
    // The clock moves only while events are handled.
    EXPECT_EQ(Now() - start, 0u);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST_P(LmfAtsLevelTest, TheMonitorOperationsNeedFirmwareOneOne) {
    using Operation = std::function<bool(LmfAtsDriverBase&)>;
    const QList<QPair<const char*, Operation>> operations = {
        {"ToggleLevelMonitor",
         [](LmfAtsDriverBase& d) {
             bool measured = false;
             return d.ToggleLevelMonitor(false, measured);
         }},
        {"SetLevelMonitorThreshold",
         [](LmfAtsDriverBase& d) { return d.SetLevelMonitorThreshold(0.0, 0.0); }},
        {"ResetLevelMonitor", [](LmfAtsDriverBase& d) { return d.ResetLevelMonitor(); }},
    };
    callback.userInteractionMode = 2;
    for (const auto& [version, supported] :
         QList<QPair<const char*, bool>>{{"1.0", false}, {"1.1", true}, {"2.0", true}}) {
        sim->SetFirmware(QString(version), QStringLiteral("2.0"), true);
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(QStringLiteral("%1 on %2").arg(name, version).toStdString());
            Settle();
            MessageBoxScript boxes;
            BeepRecorder beeps;
            const quint32 start = Now();
            EXPECT_EQ(operation(*driver), supported);
            EXPECT_EQ(Reports(), supported ? QStringList() : QStringList{kFirmwareReport});
            EXPECT_EQ(Now() - start, supported ? 0u : 3500u);
            EXPECT_TRUE(boxes.Boxes().isEmpty());
            EXPECT_TRUE(beeps.Calls().isEmpty());
            EXPECT_TRUE(Called("LmfTracker.FirmwareVersion")) << "read afresh";
        }
    }
}

TEST_P(LmfAtsLevelTest, ThresholdsAreWrittenOnlyAboveZeroAndAResetOnlyWhileActive) {
    struct Case {
        double auxiliary, threshold;
        double auxiliaryAfter, thresholdAfter;
    };
    for (const Case& c : {Case{4500.0, 0.0, 4500.0, 0.01}, Case{0.0, 0.002, 1.0, 0.002}}) {
        SCOPED_TRACE(c.threshold);
        Monitor().secondLimit->value = 1.0;
        Monitor().threshold->value = 0.01;
        Settle();
        EXPECT_TRUE(driver->SetLevelMonitorThreshold(c.auxiliary, c.threshold));
        EXPECT_DOUBLE_EQ(Monitor().secondLimit->value, c.auxiliaryAfter);
        EXPECT_DOUBLE_EQ(Monitor().threshold->value, c.thresholdAfter);
        EXPECT_EQ(sim->Log().count(QStringLiteral("LmfDoubleSetting.SetValue")), 1);
    }

    // The alarms' pair: the threshold is written before the second value.
    Settle();
    EXPECT_TRUE(driver->SetLevelMonitorThreshold(4500.0, 0.002));
    EXPECT_DOUBLE_EQ(Monitor().threshold->value, 0.002);
    EXPECT_DOUBLE_EQ(Monitor().secondLimit->value, 4500.0);
    const QStringList log = sim->Log();
    ASSERT_TRUE(log.contains(QStringLiteral("LmfInclinationMonitoring.Threshold")));
    EXPECT_LT(log.indexOf(QStringLiteral("LmfInclinationMonitoring.Threshold")),
              log.indexOf(QStringLiteral("LmfInclinationMonitoring.SecondLimit")));

    Settle();
    EXPECT_TRUE(driver->ResetLevelMonitor());
    EXPECT_FALSE(Called("LmfInclinationMonitoring.Reset"));
    Monitor().active->value = true;
    EXPECT_TRUE(driver->ResetLevelMonitor());
    EXPECT_TRUE(Called("LmfInclinationMonitoring.Reset"));
}

TEST_P(LmfAtsLevelTest, AFailedMonitorWriteBeepsAndReports) {
    MeasureOnTracker();
    struct Case {
        const char* name;
        SimFailure failure;
        QStringList reports;
        QStringList boxes;
    };
    const Case cases[] = {
        {"an LMF exception", SimFailure::LmfException, {kDescribed}, {}},
        {"a null LMF exception", SimFailure::NullException, {kToggleReport}, {}},
        {"a COM error, with its box", SimFailure::ComError, {kDescribed}, {kDescribedBox}},
        {"any other failure", SimFailure::Other, {kToggleReport}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        sim->FailNext(QStringLiteral("LmfBoolSetting.SetValue"), c.failure, HRESULT(-200004),
                      200004);
        MessageBoxScript boxes;
        BeepRecorder beeps;
        bool measuredNow = false;
        EXPECT_FALSE(driver->ToggleLevelMonitor(true, measuredNow));
        ASSERT_EQ(beeps.Calls().size(), 1);
        EXPECT_EQ(beeps.Calls()[0].kind, UINT(MB_ICONHAND));
        EXPECT_EQ(Reports(), c.reports);
        EXPECT_EQ(ShownBoxes(boxes), c.boxes);
        EXPECT_FALSE(Monitor().active->value);
    }
    // The threshold's COM error shows no box.
    Settle();
    sim->FailNext(QStringLiteral("LmfDoubleSetting.SetValue"), SimFailure::ComError,
                  HRESULT(-200004), 200004);
    MessageBoxScript boxes;
    EXPECT_FALSE(driver->SetLevelMonitorThreshold(4500.0, 0.002));
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_EQ(Reports(), QStringList{kDescribed});
    EXPECT_EQ(sim->Log().count(QStringLiteral("LmfDoubleSetting.SetValue")), 1)
        << "the auxiliary value is left";

    // Neither does the reset's.
    Monitor().active->value = true;
    Settle();
    sim->FailNext(QStringLiteral("LmfInclinationMonitoring.Reset"), SimFailure::ComError,
                  HRESULT(-200004), 200004);
    BeepRecorder beeps;
    EXPECT_FALSE(driver->ResetLevelMonitor());
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_EQ(Reports(), QStringList{kDescribed});
    EXPECT_EQ(beeps.Calls().size(), 1);
}

TEST_P(LmfAtsLevelTest, EachMonitorLevelOpensAWindowOnceTheMonitorIsOn) {
    {
        MessageBoxScript boxes(QList<int>{IDNO});
        driver->MonitorLevel(false);
        EXPECT_EQ(OpenLevelMonitors(), 0);
    }
    MessageBoxScript boxes(QList<int>{IDYES});
    driver->MonitorLevel(false);
    EXPECT_EQ(OpenLevelMonitors(), 1);
    EXPECT_TRUE(Monitor().active->value);
    driver->MonitorLevel(false);
    EXPECT_EQ(OpenLevelMonitors(), 2);
    EXPECT_EQ(boxes.Boxes().size(), 1) << "measured once";

    driver->StopLevelMonitor();
    EXPECT_FALSE(Monitor().active->value);
    driver.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenLevelMonitors(), 0) << "the windows go with the driver";
}

TEST_P(LmfAtsLevelTest, LevelSetUpShowsTheThresholdInArcSecondsOrReportsNoMonitor) {
    Monitor().threshold->value = 0.002;
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        QString shown;
        DialogScript dlg(DLevelHdwMeasParams::IDD, [&](Dialog& open) {
            shown = open.GetDlgItemText(DLevelHdwMeasParams::IDC_ERROR_THRESHOLD);
            open.SetDlgItemText(DLevelHdwMeasParams::IDC_ERROR_THRESHOLD, "3.6");
            open.ClickButton(button);
        });
        driver->LevelSetUp();
        EXPECT_EQ(dlg.Runs(), 1);
        EXPECT_EQ(shown, "7.2");
        EXPECT_DOUBLE_EQ(Monitor().threshold->value, button == IDOK ? 0.001 : 0.002);
    }
    DialogScript none(DLevelHdwMeasParams::IDD, [](Dialog&) {});
    RemoveSensor();
    driver->LevelSetUp();
    EXPECT_EQ(Reports(), QStringList{"Set Level Monitor Threshold Failed|Exception when trying "
                                     "to set level monitor threshold. Have you measured level "
                                     "once?"});
    EXPECT_EQ(none.Runs(), 0) << "no monitor, no dialog";
}

// ---- Level compensation -----------------------------------------------------------------------

TEST_P(LmfAtsLevelTest, SetLevelCompOnReadsTheSwitchBackAndReportsItsState) {
    struct Case {
        const char* name;
        std::function<void(LmfAtsLevelTest&)> arrange;
        bool on;
        int mode;
        bool result;
        QStringList reports;
        QStringList boxes;
        bool switchAfter;
        quint32 pause;
    };
    const auto measured = [](LmfAtsLevelTest& t) { t.MeasureOnTracker(); };
    const auto measuredOn = [](LmfAtsLevelTest& t) {
        t.MeasureOnTracker();
        t.Sensor().inclinedToGravity->value = true;
    };
    // The write meets a null LMF exception, which goes on to the read-back.
    const auto ignoredWrite = [](LmfAtsLevelTest& t) {
        t.sim->FailNext(QStringLiteral("LmfBoolSetting.SetValue"), SimFailure::NullException);
    };
    const auto measuredIgnored = [=](LmfAtsLevelTest& t) {
        measured(t);
        ignoredWrite(t);
    };
    const auto measuredOnIgnored = [=](LmfAtsLevelTest& t) {
        measuredOn(t);
        ignoredWrite(t);
    };
    const Case cases[] = {
        {"no sensor, on",
         [](LmfAtsLevelTest& t) { t.RemoveSensor(); },
         true,
         0,
         false,
         {"Cannot Set OTG|No Inclination Sensor found."},
         {"Cannot Set OTG On: No Inclination Sensor found."},
         false,
         0},
        {"no sensor, off, without an operator",
         [](LmfAtsLevelTest& t) { t.RemoveSensor(); },
         false,
         2,
         false,
         {"Cannot Set OTG|No Inclination Sensor found."},
         {},
         false,
         0},
        {"never measured, off", [](LmfAtsLevelTest&) {}, false, 0, true, {}, {}, false, 0},
        {"never measured, on",
         [](LmfAtsLevelTest&) {},
         true,
         0,
         false,
         {"Cannot Set OTG|Must Measure Level First"},
         {"Cannot Set OTG On: You Must Measure Level First."},
         false,
         2000},
        {"never measured, on, without an operator",
         [](LmfAtsLevelTest&) {},
         true,
         2,
         false,
         {"Cannot Set OTG|Must Measure Level First"},
         {},
         false,
         2000},
        {"on, read back on", measured, true, 0, true, {"OTG Set ON"}, {}, true, 750},
        {"on while already on: switched all the same",
         measuredOn,
         true,
         0,
         true,
         {"OTG Set ON"},
         {},
         true,
         750},
        {"off, read back off", measuredOn, false, 0, true, {"OTG Set OFF"}, {}, false, 750},
        {"on, the tracker ignores the write",
         measuredIgnored,
         true,
         0,
         false,
         {"OTG Set On Failed. OTG is OFF"},
         {"OTG is still OFF: Level Compensation (OTG) Set On Failed."},
         false,
         750},
        {"on, ignored, without an operator",
         measuredIgnored,
         true,
         2,
         false,
         {"OTG Set On Failed. OTG is OFF"},
         {},
         false,
         750},
        {"off, the tracker ignores the write",
         measuredOnIgnored,
         false,
         0,
         false,
         {"OTG Set Off Failed. OTG is ON"},
         {"OTG is still ON: Level Compensation (OTG) Set Off Failed."},
         true,
         750},
        {"the first read's LMF exception ends it",
         [](LmfAtsLevelTest& t) {
             t.MeasureOnTracker();
             t.sim->FailNext(QStringLiteral("LmfBoolSetting.Value"), SimFailure::LmfException,
                             E_FAIL, 200004);
         },
         true,
         0,
         false,
         {kDescribed},
         {},
         false,
         3000},
        {"the first read's null LMF exception ends it unreported",
         [](LmfAtsLevelTest& t) {
             t.MeasureOnTracker();
             t.sim->FailNext(QStringLiteral("LmfBoolSetting.Value"), SimFailure::NullException);
         },
         true,
         0,
         false,
         {},
         {},
         false,
         0},
        {"the write's COM error, with its box",
         [](LmfAtsLevelTest& t) {
             t.MeasureOnTracker();
             t.sim->FailNext(QStringLiteral("LmfBoolSetting.SetValue"), SimFailure::ComError,
                             HRESULT(-200004), 200004);
         },
         true,
         0,
         false,
         {kDescribed},
         {kDescribedBox},
         false,
         0},
        {"the write's other failure",
         [](LmfAtsLevelTest& t) {
             t.MeasureOnTracker();
             t.sim->FailNext(QStringLiteral("LmfBoolSetting.SetValue"), SimFailure::Other);
         },
         true,
         0,
         false,
         {"Set OTG Failed|Exception when trying to set OTG"},
         {},
         false,
         3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this);
        callback.userInteractionMode = c.mode;
        Settle();
        MessageBoxScript boxes;
        BeepRecorder beeps;
        const quint32 start = Now();
        EXPECT_EQ(driver->SetLevelCompOn(c.on, false, true), c.result);
        EXPECT_EQ(Now() - start, c.pause);
        EXPECT_EQ(Reports(), c.reports);
        EXPECT_EQ(ShownBoxes(boxes), c.boxes);
        EXPECT_TRUE(beeps.Calls().isEmpty());
        if (Objects().inclination) {
            EXPECT_EQ(OtgSwitch(), c.switchAfter);
        }
    }
}

TEST_P(LmfAtsLevelTest, AFailedReadBackClaimsNoState) {
    MeasureOnTracker();
    Sensor().inclinedToGravity->value = true;
    Settle();
    // Once the write is done, the read-back meets the tracker's refusal.
    QTimer::singleShot(0, [this] {
        sim->FailNext(QStringLiteral("LmfInclinationSensor.InclinedToGravity"),
                      SimFailure::LmfException, E_FAIL, 200004);
    });
    EXPECT_FALSE(driver->SetLevelCompOn(false, false, true));
    EXPECT_FALSE(OtgSwitch());
    EXPECT_FALSE(Reports().contains(QStringLiteral("OTG Set OFF")));
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_P(LmfAtsLevelTest, ToolBarModeAnnouncesTheSwitch) {
    MeasureOnTracker();
    Units::toolBarModeOn = true;
    Settle();
    EXPECT_TRUE(driver->SetLevelCompOn(true, false, true));
    EXPECT_EQ(Lines("UpdateVXIRCStatusErrorMsg"), QStringList{"Setting Level Comp ON|true"});
    Settle();
    EXPECT_TRUE(driver->SetLevelCompOn(false, false, true));
    EXPECT_EQ(Lines("UpdateVXIRCStatusErrorMsg"), QStringList{"Setting Level Comp OFF|true"});
}

TEST_P(LmfAtsLevelTest, OnlyTheAtsAsksForFirmwareOneOneBeforeTheSwitch) {
    MeasureOnTracker();
    for (const auto& [version, atsSupports] : QList<QPair<const char*, bool>>{
             {"1.0", false}, {"", false}, {"1.1", true}, {"2.0", true}}) {
        const bool supported = IsAtsL() || atsSupports;
        // The refusal's box shows even without an operator.
        for (const int mode : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "firmware \"" << version << "\", mode " << mode);
            sim->SetFirmware(QString(version), QStringLiteral("1.0"), true);
            Sensor().inclinedToGravity->value = false;
            callback.userInteractionMode = mode;
            Settle();
            MessageBoxScript boxes;
            // Through the shared body that asks the driver's own switch.
            EXPECT_EQ(driver->SetLevelCompAndReInitIfNeeded(true), supported);
            EXPECT_EQ(OtgSwitch(), supported);
            EXPECT_EQ(ShownBoxes(boxes),
                      supported ? QStringList()
                                : QStringList{QStringLiteral("Upgrade Firmware: Your Installed "
                                                             "Firmware, v.%1\nDoes not support "
                                                             "this function.")
                                                  .arg(version)});
            EXPECT_EQ(Reports(), supported ? QStringList{"OTG Set ON"} : QStringList());
        }
    }
}

TEST_P(LmfAtsLevelTest, TheLevelCompensationButtonFollowsTheTracker) {
    Sensor().inclinedToGravity->value = true;
    EXPECT_TRUE(driver->GetLevelCompStatusAndUpdateButton());
    EXPECT_TRUE(driver->levelCompOn);
    EXPECT_EQ(Lines("SetLevelCompButtonStatus"), QStringList{"true|true"});
    EXPECT_EQ(Lines("UpdateVXIRCLevelCompStatus"), QStringList{"true"});
    driver->m_pLmfTracker = nullptr;
    callback.calls.clear();
    EXPECT_TRUE(driver->GetLevelCompStatusAndUpdateButton());
    EXPECT_FALSE(driver->levelCompOn);
    EXPECT_EQ(Lines("SetLevelCompButtonStatus"), QStringList{"false|true"});
}

TEST_P(LmfAtsLevelTest, WhileTheTrackerIsNotTheirsTheLevelOperationsRefuseSilently) {
    sim->SetFirmware(QStringLiteral("1.0"), QStringLiteral("1.0"), true);
    for (const bool switching : {false, true}) {
        SCOPED_TRACE(switching);
        driver->m_bScannerActive = !switching;
        LmfAtsDriverBase::s_bSwitchingLmfLas = switching;
        Settle();
        MessageBoxScript boxes;
        bool measured = false;
        Transform frame;
        QString name;
        QStringList lines;
        EXPECT_FALSE(driver->ToggleLevelMonitor(true, measured));
        EXPECT_FALSE(driver->SetLevelMonitorThreshold(1.0, 1.0));
        EXPECT_FALSE(driver->ResetLevelMonitor());
        EXPECT_FALSE(driver->SetLevelCompOn(true, false, true));
        EXPECT_FALSE(driver->SetLevelCompAndReInitIfNeeded(false));
        EXPECT_FALSE(driver->MeasureLevel(frame, name, lines));
        driver->MonitorLevel(false);
        EXPECT_EQ(OpenLevelMonitors(), 0);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_TRUE(callback.calls.isEmpty());
        EXPECT_TRUE(sim->Log().isEmpty());
    }
}

// ---- Level events ---------------------------------------------------------------------------

TEST_P(LmfAtsLevelTest, LevelEventsReachTheAlarmsTheButtonAndTheRemoteStatus) {
    // The inclination (A10): both tilts in arc seconds as one magnitude.
    sim->SetInclination(0.001, 0.002);
    Deliver();
    EXPECT_NEAR(driver->alarms->GetLevelX(), 8.0498447, 1e-6);
    EXPECT_EQ(callback.Count(QStringLiteral("UpdateVXIRCStatus")), 1);

    // The compensation switch: the button and the remote status.
    callback.calls.clear();
    Sensor().inclinedToGravity->Change(true);
    Deliver();
    EXPECT_TRUE(driver->levelCompOn);
    EXPECT_EQ(Lines("SetLevelCompButtonStatus"), QStringList{"true|true"});
    EXPECT_EQ(Lines("UpdateVXIRCLevelCompStatus"), QStringList{"true"});

    // The threshold exceeded: the level state 1 and the monitor re-armed.
    Monitor().active->value = true;
    callback.calls.clear();
    sim->ClearLog();
    Monitor().thresholdExceeded->Change(true);
    Deliver();
    EXPECT_EQ(driver->alarms->GetLevelMonitorStatus(), 1);
    EXPECT_TRUE(Called("LmfInclinationMonitoring.Reset"));
    EXPECT_GE(callback.Count(QStringLiteral("UpdateVXIRCStatus")), 1);

    // The level measurement's end needs nothing: the level state stays as
    // the events above left it.
    callback.calls.clear();
    sim->ClearLog();
    MeasureOnTracker();
    EXPECT_TRUE(Called("LmfInclinationSensor.GetInclinationToGravity"));
    EXPECT_TRUE(driver->levelCompOn);
    EXPECT_EQ(driver->alarms->GetLevelMonitorStatus(), 1);
    EXPECT_NEAR(driver->alarms->GetLevelX(), 8.0498447, 1e-6);
    EXPECT_EQ(callback.Count(QStringLiteral("OnReportDataAvailable")), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsLevelTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

// Measurements under a profile, the scan without a dialog and the automatic
// recovery after a beam break, over the simulator.
#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/makenotificationobject.h"
#include "kestrane/process/notificationobject.h"
#include "support/kestrane/simwrapper.h"

#include "framework/ui/messagebox.h"

namespace {

// The acquisition mode the test process is registered for.
constexpr int kTestMode = 20;

// What the test process saw of what the wrapper handed it.
struct Seen {
    int made = 0;
    int deleted = 0;
    int starts = 0;
    bool finishOk = true;
    int iteration = -1;
    double stableTime = 0.0;
    double stableDistance = 0.0;
    const MAcquisition* acquisition = nullptr;
    QString reflector;
    UBProcessor* processor = nullptr;
    double temperature = 0.0;
};

class SeeingProcess : public NotificationObject {
public:
    explicit SeeingProcess(Seen* seen) : m_seen(seen) { ++m_seen->made; }
    ~SeeingProcess() override { ++m_seen->deleted; }
    NotificationObject* MakeNewCopy() const override {
        NotificationObject* copy = new SeeingProcess(m_seen);
        *copy = *this;
        return copy;
    }
    bool Start() override {
        ++m_seen->starts;
        m_seen->iteration = GetIteration();
        m_seen->stableTime = m_stableTime;
        m_seen->stableDistance = m_stableDistance;
        m_seen->acquisition = m_acquisition;
        m_seen->reflector = m_reflector ? m_reflector->name : QString();
        m_seen->processor = m_processor;
        if (m_processor)
            m_seen->temperature = m_processor->GetWeatherMan().GetTemperature();
        return Finish(m_seen->finishOk);
    }

private:
    Seen* m_seen;
};

// The test process stands for the test mode while the guard lives.
struct RegisteredProcess {
    RegisteredProcess() {
        NotificationObjectFactory::Register(kTestMode, [this] { return new SeeingProcess(&seen); });
        acquisition.SetAcmode(kTestMode);
    }
    ~RegisteredProcess() { NotificationObjectFactory::Unregister(kTestMode); }
    Seen seen;
    MAcquisition acquisition;
};

MTemporalScan TemporalScan(int points, int stopTrigger) {
    MTemporalScan scan;
    scan.sampleRate.SetValue(50.0);
    scan.samplesPerPt.SetValue(3);
    scan.points.SetValue(points);
    scan.stopTrigger.SetValue(stopTrigger);
    scan.pauseAtBeamBreak.SetValue(1);
    return scan;
}

} // namespace

// ---- DoMeasurement ---------------------------------------------------------------

TEST(WrapperDoMeasurementTest, RunsTheModesProcessWithTheCallersObjects) {
    struct Case {
        int type;
        bool timerAfter; // the position timer runs again afterwards
    };
    for (const Case& c : {Case{15, true}, Case{14, false}}) {
        DialogWatchdog watchdog;
        RegisteredProcess registered;
        SimWrapper w(c.type);
        w.sim->Lock();
        w.sim->settings.stableTime = 2.5;
        w.sim->settings.stableSpace = 0.004;
        w.sim->weatherSource = TrackerLowLevel::weatherManual;
        w.sim->manualWeather.SetTemperature(23.5f);
        ASSERT_TRUE(w.wrapper.EnsureMessengerWindow());
        w.wrapper.GetWindowsMessenger()->SetTimer(TrackerWrapper::kPositionTimer, 100);
        UBProcessor processor(true, false, 0.0);
        TkrProcessEndState endState;
        endState.ProcessEndCode = -1;
        BeepRecorder beeps;
        ASSERT_TRUE(w.wrapper.DoMeasurement(&registered.acquisition, &processor, endState, 4));
        EXPECT_EQ(endState.ProcessEndCode, 0);
        EXPECT_EQ(registered.seen.starts, 1);
        EXPECT_EQ(registered.seen.iteration, 4);
        EXPECT_EQ(registered.seen.stableTime, 2.5);
        EXPECT_EQ(registered.seen.stableDistance, 0.004);
        EXPECT_NE(registered.seen.acquisition, nullptr);
        EXPECT_NE(registered.seen.acquisition, &registered.acquisition) << "a copy";
        EXPECT_EQ(registered.seen.reflector, QStringLiteral("1.5\" Tkr Nest"));
        EXPECT_EQ(registered.seen.processor, &processor);
        EXPECT_DOUBLE_EQ(registered.seen.temperature, 23.5) << "weather read before the dialog";
        EXPECT_EQ(registered.seen.deleted, registered.seen.made) << "prototype and clone deleted";
        EXPECT_FALSE(w.wrapper.IsMeasuring());
        EXPECT_EQ(w.wrapper.GetProcessManager()->GetProcess(), nullptr);
        ASSERT_FALSE(beeps.Calls().isEmpty());
        EXPECT_EQ(beeps.Calls().last().kind, 48u);
        EXPECT_EQ(w.wrapper.GetWindowsMessenger()->KillTimer(TrackerWrapper::kPositionTimer),
                  c.timerAfter)
            << c.type;
    }
}

TEST(WrapperDoMeasurementTest, AFailedProcessEndsWithState1AndNoBeep) {
    DialogWatchdog watchdog;
    RegisteredProcess registered;
    registered.seen.finishOk = false;
    SimWrapper w;
    w.sim->Lock();
    w.wrapper.EnsureMessengerWindow();
    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    BeepRecorder beeps;
    EXPECT_FALSE(w.wrapper.DoMeasurement(&registered.acquisition, &processor, endState, 0));
    EXPECT_EQ(endState.ProcessEndCode, 1);
    for (const BeepCall& beep : beeps.Calls())
        EXPECT_NE(beep.kind, 48u);
}

TEST(WrapperDoMeasurementTest, BeforeStartUpItFailsWithState1AndDeletesTheProcess) {
    RegisteredProcess registered;
    SimWrapper w;
    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    EXPECT_FALSE(w.wrapper.DoMeasurement(&registered.acquisition, &processor, endState, 0));
    EXPECT_EQ(endState.ProcessEndCode, 1);
    EXPECT_FALSE(w.wrapper.IsMeasuring());
    EXPECT_EQ(registered.seen.made, 1);
    EXPECT_EQ(registered.seen.deleted, 1);
    EXPECT_EQ(w.DialogsRun(), 0);
}

TEST(WrapperDoMeasurementTest, AnAcquisitionWithoutAProcessSaysSo) {
    SimWrapper w;
    w.wrapper.EnsureMessengerWindow();
    MAcquisition acquisition; // mode -1
    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    MessageBoxScript boxes;
    EXPECT_FALSE(w.wrapper.DoMeasurement(&acquisition, &processor, endState, 0));
    EXPECT_EQ(endState.ProcessEndCode, 1);
    EXPECT_FALSE(w.wrapper.IsMeasuring());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes().at(0).text,
              QStringLiteral("No appropriate Notification Object available."));
    EXPECT_EQ(w.DialogsRun(), 0);
}

TEST(WrapperDoMeasurementTest, RefusedWhileAPollRunsOrAProcessIsHeld) {
    RegisteredProcess registered;
    SimWrapper w;
    w.sim->Lock();
    w.wrapper.EnsureMessengerWindow();
    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;

    bool duringPoll = true;
    w.sim->onCommand = [&](const QString& name) {
        if (name == "PollPosition")
            duringPoll = w.wrapper.DoMeasurement(&registered.acquisition, &processor, endState, 0);
    };
    Vector dhv;
    EXPECT_TRUE(w.wrapper.PollPosition(dhv, true));
    EXPECT_FALSE(duringPoll);
    EXPECT_EQ(registered.seen.made, 0) << "nothing was started";
    w.sim->onCommand = nullptr;

    Seen heldSeen;
    SeeingProcess held(&heldSeen);
    ASSERT_TRUE(w.wrapper.GetProcessManager()->StartProcess(&w.wrapper, held));
    EXPECT_FALSE(w.wrapper.DoMeasurement(&registered.acquisition, &processor, endState, 0));
    EXPECT_EQ(endState.ProcessEndCode, 1);
    EXPECT_FALSE(w.wrapper.IsMeasuring());
    EXPECT_EQ(registered.seen.made, registered.seen.deleted);
    EXPECT_EQ(w.DialogsRun(), 0);
    w.wrapper.ClearProcMgr();
}

TEST(WrapperDoMeasurementTest, ALostDistanceAfterwardsStartsTheRecovery) {
    DialogWatchdog watchdog;
    RegisteredProcess registered;
    SimWrapper w;
    w.sim->Lock();
    w.sim->autoRecoverAfterBeamBreak = 1;
    w.sim->settings.beamBreakBehavior = 2;
    w.wrapper.EnsureMessengerWindow();
    registered.seen.finishOk = true;
    w.sim->simStatus->validDistance = false;
    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    w.wrapper.DoMeasurement(&registered.acquisition, &processor, endState, 0);
    EXPECT_TRUE(w.wrapper.IsBeamRecoveryPending());
}

// The simulator cannot go and measure: the process runs under its dialog and
// ends as failed, with the results untouched.
TEST(WrapperDoMeasurementTest, TheGoAndMeasureOnTheSimulatorRunsAndFails) {
    SimWrapper w;
    w.sim->Lock();
    w.wrapper.EnsureMessengerWindow();
    MessageBoxScript boxes;
    TkrProcessEndState endState;
    Vector xyz(1, 1, 1), dhv, backXyz(2, 2, 2), backDhv;
    double value = 0.5, backValue = 0.5;
    int count = 3, backCount = 3;
    EXPECT_FALSE(w.wrapper.RuvavGoAndMeasure(endState, xyz, dhv, value, count, backXyz, backDhv,
                                             backValue, backCount, Vector(1, 2, 3), 1.0, false, 0));
    EXPECT_EQ(endState.ProcessEndCode, 1);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_EQ(xyz.x, 1.0) << "results untouched";
    EXPECT_FALSE(w.wrapper.IsMeasuring());
    EXPECT_EQ(w.DialogsRun(), 1);
}

TEST(WrapperDoMeasurementTest, TheProfileFormOfTheDiscretePointMeasuresBothFaces) {
    SimWrapper w;
    w.sim->Lock();
    w.wrapper.EnsureMessengerWindow();
    Vector xyz, dhv, backXyz, backDhv;
    double value = -1.0, backValue = -1.0;
    int count = 3, backCount = 3;
    MSinglePt point;
    point.sampleOnController.SetValue(false);
    point.samplesPerPt.SetValue(3);
    point.frontBack.SetValue(true);
    point.ppmTolerance.SetValue(1.0e6);
    EXPECT_TRUE(w.wrapper.MeasureDiscretePt(xyz, dhv, value, count, backXyz, backDhv, backValue,
                                            backCount, &point, false, false, 0.0, true));
    EXPECT_GT(dhv.x, 0.0);
    EXPECT_GT(backDhv.x, 0.0);
    EXPECT_GE(value, 0.0);
    EXPECT_EQ(count, 3) << "the counts are not written";
    EXPECT_FALSE(w.wrapper.IsMeasuring());
    EXPECT_EQ(w.DialogsRun(), 1);
}

// ---- The scan without a dialog ----------------------------------------------------------

TEST(WrapperScanWithoutUITest, ABackgroundScanCountsAsMeasuringUntilStopped) {
    DialogWatchdog watchdog;
    RegisteredProcess registered;
    SimWrapper w;
    w.sim->Lock();
    w.sim->scanInBackground = true;
    w.wrapper.EnsureMessengerWindow();
    MTemporalScan scan = TemporalScan(25, 0);
    ASSERT_TRUE(w.wrapper.DoMeasurementNoUI(&scan));
    EXPECT_EQ(w.sim->commands.filter("MeasureTemporalScan"),
              QStringList{"MeasureTemporalScan(50,3,25,1)"});
    EXPECT_TRUE(w.wrapper.IsMeasuring());

    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    EXPECT_FALSE(w.wrapper.DoMeasurement(&registered.acquisition, &processor, endState, 0));
    EXPECT_EQ(registered.seen.starts, 0) << "refused while the scan runs";

    // The host's stop ends the scan; measurements run again.
    EXPECT_TRUE(w.wrapper.Stop(true));
    EXPECT_FALSE(w.wrapper.IsMeasuring());
    EXPECT_TRUE(w.wrapper.DoMeasurement(&registered.acquisition, &processor, endState, 0));
    EXPECT_EQ(registered.seen.starts, 1);
}

TEST(WrapperScanWithoutUITest, ASecondScanStopsTheFirstAndStopTriggersDropThePointLimit) {
    SimWrapper w;
    w.sim->Lock();
    w.sim->scanInBackground = true;
    MTemporalScan first = TemporalScan(25, 0);
    ASSERT_TRUE(w.wrapper.DoMeasurementNoUI(&first));
    MTemporalScan second = TemporalScan(25, 1);
    ASSERT_TRUE(w.wrapper.DoMeasurementNoUI(&second));
    EXPECT_EQ(w.sim->commands, (QStringList{"MeasureTemporalScan(50,3,25,1)", "Stop(1)",
                                            "MeasureTemporalScan(50,3,0,1)"}));
    EXPECT_TRUE(w.wrapper.IsMeasuring());

    // Anything but a temporal scan stops the running one and starts nothing.
    MSinglePt point;
    EXPECT_FALSE(w.wrapper.DoMeasurementNoUI(&point));
    EXPECT_FALSE(w.wrapper.IsMeasuring());
    EXPECT_EQ(w.sim->commands.last(), QStringLiteral("Stop(1)"));
}

TEST(WrapperScanWithoutUITest, AScanRunInsideTheDriversCallEndsWithIt) {
    struct Case {
        int driverStop; // how the scan is stopped while the call runs
        bool result;
    };
    // 2 is a finished process's stop (the scan ends well); 1 the operator's.
    for (const Case& c : {Case{2, true}, Case{1, false}}) {
        SimWrapper w;
        w.sim->Lock();
        QObject context;
        QTimer::singleShot(50, &context, [&] {
            EXPECT_TRUE(w.wrapper.IsMeasuring()) << "the scan counts while it runs";
            w.sim->Stop(c.driverStop);
        });
        MTemporalScan scan = TemporalScan(0, 0);
        EXPECT_EQ(w.wrapper.DoMeasurementNoUI(&scan), c.result) << c.driverStop;
        EXPECT_FALSE(w.wrapper.IsMeasuring()) << c.driverStop;
    }
}

// ---- Beam-break recovery ------------------------------------------------------------------

TEST(WrapperRecoveryTest, AutoIFMPostsAndTheWindowRunsTheRecoveryOnce) {
    struct Case {
        int behavior;
        bool atHome;
        QString command;
    };
    const Case cases[] = {
        {1, true, "Home(1.5\" Tkr Nest,0)"},
        {1, false, "IFMGoToWaitLock(3 0 0)"},
        {2, true, "ServiceActiveProcess()"},
    };
    for (const Case& c : cases) {
        DialogWatchdog watchdog;
        SimWrapper w;
        w.sim->Lock();
        w.sim->autoRecoverAfterBeamBreak = 1;
        w.sim->lastResetAtHome = c.atHome ? 1 : 0;
        w.sim->settings.beamBreakBehavior = c.behavior;
        w.wrapper.AddRemotePt(RemoteIFMReset("Post", "1.5\"", Vector(3.0, 0.0, 0.0), "", 0));
        w.wrapper.SetActiveRemote("Post");
        ASSERT_TRUE(w.wrapper.EnsureMessengerWindow());
        MessageSpy spy(*w.wrapper.GetWindowsMessenger());
        w.wrapper.AutoIFM();
        w.wrapper.AutoIFM();
        EXPECT_TRUE(w.wrapper.IsBeamRecoveryPending());
        EXPECT_TRUE(w.sim->commands.isEmpty()) << "nothing runs before the event loop";
        ASSERT_TRUE(PumpUntil([&] { return !w.wrapper.IsBeamRecoveryPending(); }));
        EXPECT_EQ(w.sim->commands, QStringList{c.command}) << c.behavior << c.atHome;
        EXPECT_EQ(spy.seen, QStringList{c.behavior == 1 ? "0x8005,0,0" : "0x8006,0,0"});
        EXPECT_EQ(w.DialogsRun(), 1);
        const QStringList homing = c.behavior == 1
                                       ? QStringList{"SendAutoHomingNotificationToVXIRC(true)",
                                                     "SendAutoHomingNotificationToVXIRC(false)"}
                                       : QStringList();
        EXPECT_EQ(w.owner.messenger.CallsOf("SendAutoHomingNotificationToVXIRC"), homing);
    }
}

TEST(WrapperRecoveryTest, UnderARunningProcessTheDriverRecoversWithoutADialog) {
    struct Case {
        bool atHome;
        bool search;
        QString command;
    };
    const Case cases[] = {
        {true, false, "HasHome(0)"},
        {false, false, "IFMGoToWaitLock(3 0 0)"},
        {true, true, "ServiceActiveProcess()"},
    };
    for (const Case& c : cases) {
        SimWrapper w;
        w.sim->Lock();
        w.sim->autoRecoverAfterBeamBreak = 1;
        w.sim->lastResetAtHome = c.atHome ? 1 : 0;
        w.wrapper.AddRemotePt(RemoteIFMReset("Post", "1.5\"", Vector(3.0, 0.0, 0.0), "", 0));
        w.wrapper.SetActiveRemote("Post");
        Seen seen;
        SeeingProcess running(&seen);
        ASSERT_TRUE(w.wrapper.GetProcessManager()->StartProcess(&w.wrapper, running));
        if (c.search)
            w.wrapper.AutoSearchAfterBeamBreak();
        else
            w.wrapper.AutoHomeAfterBeamBreak();
        EXPECT_EQ(w.sim->commands, QStringList{c.command});
        EXPECT_EQ(w.DialogsRun(), 0);
        EXPECT_FALSE(w.wrapper.IsBeamRecoveryPending());
        w.wrapper.ClearProcMgr();
    }
}

TEST(WrapperRecoveryTest, ARecoverySwitchedOffMeanwhileOnlyEnds) {
    SimWrapper w;
    w.sim->Lock();
    w.sim->autoRecoverAfterBeamBreak = 1;
    w.sim->settings.beamBreakBehavior = 1;
    w.wrapper.EnsureMessengerWindow();
    w.wrapper.AutoIFM();
    w.sim->autoRecoverAfterBeamBreak = 0;
    ASSERT_TRUE(PumpUntil([&] { return !w.wrapper.IsBeamRecoveryPending(); }));
    EXPECT_TRUE(w.sim->commands.isEmpty());
    EXPECT_EQ(w.owner.messenger.Count("SendAutoHomingNotificationToVXIRC"), 0);
}

TEST(WrapperRecoveryTest, TheBeamStateTickRecoversABeamBrokenOutsideAProcess) {
    DialogWatchdog watchdog;
    SimWrapper w;
    ASSERT_TRUE(w.wrapper.StartTracker());
    w.sim->Lock();
    w.sim->UpdateBeamState();
    ASSERT_TRUE(PumpUntil([&] { return w.owner.Count("OnBeamSetIFM") > 0; }));
    w.sim->autoRecoverAfterBeamBreak = 1;
    w.sim->settings.beamBreakBehavior = 1;
    w.sim->commands.clear();

    w.sim->BreakBeam();
    ASSERT_TRUE(PumpUntil([&] { return w.sim->commands.contains("Home(1.5\" Tkr Nest,0)"); }));
    ASSERT_TRUE(PumpUntil([&] { return !w.wrapper.IsBeamRecoveryPending(); }));
    EXPECT_GE(w.owner.Count("OnBeamBreak"), 1);
    EXPECT_EQ(w.sim->commands.filter("Home").size(), 1);
}

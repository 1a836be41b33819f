// The discrete point end to end on the simulator, the acquisition base's
// beam-event reactions, its waits and the point step's resume texts.
#include "trackerprocesssupport.h"

#include "kestrane/model/msinglept.h"
#include "kestrane/process/discreteptno.h"
#include "kestrane/process/makenotificationobject.h"
#include "kestrane/process/nowindowsmessenger.h"

#include "framework/waits.h"

#include <QElapsedTimer>

namespace {

// Exposes the flags the beam events change and records the process's own end.
class ObservedDiscretePt : public DiscretePtNO {
public:
    bool Finish(bool ok) override {
        finishes.append(ok);
        return DiscretePtNO::Finish(ok);
    }
    using AcquisitionNO::m_driving;
    using NotificationObject::m_pointComplete;
    using NotificationObject::m_preparingToMeasure;
    QList<bool> finishes;
};

// Answers as an operation that collects a projection plane first.
class PlaneProcessor : public UBProcessor {
public:
    PlaneProcessor() : UBProcessor(true, false, 0.0) {}
    bool MeasuringProjectionPlane() override { return true; }
    int ProjectionPlanePtsNeeded() override { return 4; }
};

class DiscretePtTest : public TrackerProcessTest {
protected:
    void SetUp() override {
        TrackerProcessTest::SetUp();
        Lock();
        acquisition.sampleOnController.SetValue(false);
        acquisition.samplesPerPt.SetValue(3);
    }
    void Lock() {
        sim->simStatus->validDistance = true;
        sim->simStatus->tracking = true;
        sim->simStatus->onRetro = true;
    }

    // Each pause, up to `times`, is resumed as the host does it (WM_APP + 5),
    // then `last` is pressed.
    void ResumePauses(int times, int last) {
        auto* timer = new QTimer(&timers);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, timer, times, last] {
            NotificationObject* process = held();
            if (!process || !process->GetDialog() || !process->IsPaused())
                return;
            pausedTexts << process->GetDialog()->GetDlgItemText(DProg::IDC_STATUS);
            if (pausedTexts.size() > times)
                process->GetDialog()->ClickButton(last);
            else
                process->GetMessenger()->PostMessage(NOWindowsMessenger::kContinueMessage);
        });
        timer->start();
    }

    Outcome RunPoint(UBProcessor& processor) {
        DiscretePtNO prototype;
        Reflector reflector;
        sim->GetActiveReflector(reflector);
        return Run(prototype, acquisition, reflector, &processor);
    }

    MSinglePt acquisition;
    UBProcessor processor{true, false, 0.0};
    QStringList pausedTexts;
};

TEST_F(DiscretePtTest, RegisteredForTheDiscretePointMode) {
    std::unique_ptr<NotificationObject> made(MakeNotificationObject(acquisition));
    EXPECT_NE(dynamic_cast<DiscretePtNO*>(made.get()), nullptr);
}

TEST_F(DiscretePtTest, TwoPointsOnBothFacesAsSeparateObservationsStoreFour) {
    acquisition.points.SetValue(2);
    acquisition.frontBack.SetValue(true);
    acquisition.sendFtBkPointsAs.SetValue(0);
    ResumePauses(5, IDCANCEL);
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 4);
    // Each pair turns to the back face and returns.
    EXPECT_EQ(sim->CommandNames().count(QStringLiteral("ChangeFace")), 4);
    EXPECT_EQ(pausedTexts.size(), 1);
}

TEST_F(DiscretePtTest, NoPointCountPausesAfterEachPointUntilDone) {
    acquisition.points.SetValue(0);
    ResumePauses(2, IDOK);
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateUserDone);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 3);
    EXPECT_EQ(pausedTexts, (QStringList{QStringLiteral("Resume to measure pt. 2"),
                                        QStringLiteral("Resume to measure pt. 3"),
                                        QStringLiteral("Resume to measure pt. 4")}));
    EXPECT_EQ(stops, QList<int>{TkrProcessEndState::EndStateUserDone});
}

TEST_F(DiscretePtTest, OnePointFinishesAtOnce) {
    acquisition.points.SetValue(1);
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 1);
}

TEST_F(DiscretePtTest, RefusedSinglePointFails) {
    RefusingProcessor refusing;
    acquisition.points.SetValue(1);
    const Outcome outcome = RunPoint(refusing);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
    EXPECT_EQ(refusing.refusals, 1);
}

TEST_F(DiscretePtTest, ProjectionPlaneResumeTextAndMonitorCount) {
    PlaneProcessor plane;
    acquisition.points.SetValue(1);
    ResumePauses(0, IDCANCEL);
    const Outcome outcome = RunPoint(plane);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateUserAbort);
    ASSERT_EQ(pausedTexts.size(), 1);
    EXPECT_EQ(pausedTexts.first(),
              QStringLiteral("Resume to Measure Projection Plane\n   Point 2 of 4"));
}

TEST_F(DiscretePtTest, DelayBeforeMeasureCountsWholeSeconds) {
    acquisition.points.SetValue(1);
    acquisition.delayBeforeMeas.SetValue(1.9);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_LT(clock.elapsed(), 1800);
}

TEST_F(DiscretePtTest, ValidDistanceWaitEndsAtTheTimeOut) {
    sim->simStatus->validDistance = false;
    processor.SetConfigAndMeasTimeOut(true, 0.2);
    acquisition.points.SetValue(1);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(sim->CommandNames().contains(QStringLiteral("MeasureDiscretePt")));
}

TEST_F(DiscretePtTest, WrapperDiscretePointOnBothFacesGivesTwoResults) {
    TkrProcessEndState endState;
    WeatherMan weather;
    Vector xyz, dhv, backXyz, backDhv;
    double rms = -1.0, backRms = -1.0;
    int count = 0, backCount = 0;
    ResumePauses(3, IDCANCEL);
    EXPECT_TRUE(wrapper.MeasureDiscretePt(endState, xyz, dhv, rms, count, backXyz, backDhv, backRms,
                                          backCount, weather, 3, 100.0, false, true, 0, 1.0e6,
                                          false, 3.0, false, false, 0.0, true));
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    EXPECT_GT(dhv.x, 0.0);
    EXPECT_GT(backDhv.x, 0.0);
    EXPECT_FALSE(wrapper.IsMeasuring());
}

// Beam lost: the reaction by "Pause @ BeamBreak", "Stop Trigger" and tracker type.
TEST_F(DiscretePtTest, BeamLostReactions) {
    const struct {
        bool pauseAtBreak;
        int stopTrigger;
        int type;
        bool paused;
        QList<int> stopsExpected;
        QList<bool> finishes;
        bool pointComplete;
    } cases[] = {
        {false, 0, 5, false, {}, {}, true},  {false, 1, 5, false, {}, {true}, true},
        {true, 0, 5, true, {}, {}, false},   {true, 0, 4, true, {3}, {}, false},
        {true, 0, 11, true, {3}, {}, false},
    };
    for (const auto& c : cases) {
        UseSim(c.type);
        Lock();
        stops.clear();
        acquisition.pauseAtBeamBreak.SetValue(c.pauseAtBreak);
        acquisition.stopTrigger.SetValue(c.stopTrigger);
        ObservedDiscretePt process;
        process.SetOwner(&wrapper);
        process.SetAcquisition(acquisition);
        process.OnTrackerEvent(0);
        EXPECT_EQ(process.IsPaused(), c.paused) << c.type;
        EXPECT_EQ(stops, c.stopsExpected) << c.type;
        EXPECT_EQ(process.finishes, c.finishes) << c.type;
        EXPECT_EQ(process.m_pointComplete, c.pointComplete) << c.type;
    }
}

TEST_F(DiscretePtTest, BeamLostIgnoredWhileDrivingOrPreparingButAbortsEndTheProcess) {
    acquisition.pauseAtBeamBreak.SetValue(true);
    ObservedDiscretePt process;
    process.SetOwner(&wrapper);
    process.SetAcquisition(acquisition);
    process.m_driving = true;
    process.OnTrackerEvent(0);
    EXPECT_FALSE(process.IsPaused());
    process.m_driving = false;
    process.m_preparingToMeasure = true;
    process.OnTrackerEvent(0);
    process.OnTrackerEvent(1);
    EXPECT_FALSE(process.IsPaused());
    EXPECT_TRUE(process.finishes.isEmpty());
    process.OnTrackerEvent(2);
    process.OnTrackerEvent(3);
    EXPECT_EQ(process.finishes, (QList<bool>{false, false}));
}

// Beam found while paused on a type that recovers by the acquisition's flags.
TEST_F(DiscretePtTest, BeamFoundWhilePausedByFlags) {
    const struct {
        int type;
        bool pauseAtBreak;
        bool stableRecovery;
        bool posted;
    } cases[] = {
        {1, true, false, true}, {1, false, false, false}, {9, false, false, true},
        {12, true, true, true}, {5, true, false, false},
    };
    for (const auto& c : cases) {
        UseSim(c.type);
        Lock();
        acquisition.pauseAtBeamBreak.SetValue(c.pauseAtBreak);
        acquisition.stableRecovery.SetValue(c.stableRecovery);
        acquisition.points.SetValue(0);
        ObservedDiscretePt process;
        process.SetOwner(&wrapper);
        process.SetAcquisition(acquisition);
        process.PauseProcess(false);
        process.OnTrackerEvent(1);
        Delay(0.02, 1);
        // A posted resume clears the pause (the point it measures fails without a dialog).
        EXPECT_EQ(!process.IsPaused(), c.posted) << c.type;
    }
}

} // namespace

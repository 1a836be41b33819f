// The stable point on a reflector carried from nest to nest, on the plain
// simulator, and its reactions to tracker events.
#include "pointmodetestsupport.h"

#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/process/makenotificationobject.h"
#include "kestrane/process/stableptno.h"
#include "kestrane/process/steadyptno.h"
#include "kestrane/process/temporallyspacedsingleptsno.h"
#include "support/virtualclock.h"

#include <memory>
#include <typeinfo>

namespace {

// Nests 5 cm apart in a row: the reflector rests in the first, then is
// carried to each of the others in turn.
QList<PathSim::Leg> Nests(int count, quint32 restMs = 1500) {
    QList<PathSim::Leg> legs{PathSim::Rest(restMs)};
    for (int i = 1; i <= count; ++i) {
        legs << PathSim::MoveTo(Vector(1.0, 0.05 * i, 0.0), 200) << PathSim::Rest(restMs);
    }
    return legs;
}

// Refuses the hand-overs it is told to, by their order.
class ChoosyProcessor : public UBProcessor {
public:
    explicit ChoosyProcessor(QList<int> refused)
        : UBProcessor(true, false, 0.0), m_refused(std::move(refused)) {}
    bool ProcessDiscretePt(double ppm, Vector& xyz, Vector& dhv, double& rms, Vector& frame,
                           int& rejected, bool sigmaFilter, double sigma, bool firstOfPair,
                           bool toPolar, bool unwrapped, const QString& info) override {
        if (m_refused.contains(m_handOvers++)) {
            ClearTkrDataSet();
            return false;
        }
        return UBProcessor::ProcessDiscretePt(ppm, xyz, dhv, rms, frame, rejected, sigmaFilter,
                                              sigma, firstOfPair, toPolar, unwrapped, info);
    }

private:
    QList<int> m_refused;
    int m_handOvers = 0;
};

// An operation whose three planes are complete.
class ThreePlanesDone : public UBProcessor {
public:
    ThreePlanesDone() : UBProcessor(true, false, 0.0) {}
    bool Is3PlanePoint() override { return true; }
};

class StablePtTest : public PointModeTest {
protected:
    void SetUp() override {
        PointModeTest::SetUp();
        acquisition.sampleOnController.SetValue(false);
        acquisition.samplesPerPt.SetValue(3);
        acquisition.stableTime.SetValue(0.3);
    }
    int RunStable(UBProcessor& local) {
        StablePtNO prototype;
        Reflector reflector;
        sim->GetActiveReflector(reflector);
        return Run(prototype, acquisition, reflector, &local);
    }
    // Where the reflector was at each measurement.
    QList<Vector> measuredAt;
    void RecordMeasurePlaces() {
        onCommand = [this](const QString& name) {
            if (name == QStringLiteral("MeasureDiscretePt"))
                measuredAt << sim->PathXYZ();
        };
    }

    MStablePt acquisition;
    UBProcessor processor{true, false, 0.0};
};

TEST(PointModeRegistrationTest, StableTemporallySpacedAndSteadyModesHaveTheirProcesses) {
    MStablePt stable;
    MTemporallySpacedSinglePts timed;
    MSteadyPt steady;
    std::unique_ptr<NotificationObject> a(MakeNotificationObject(stable));
    std::unique_ptr<NotificationObject> b(MakeNotificationObject(timed));
    std::unique_ptr<NotificationObject> c(MakeNotificationObject(steady));
    EXPECT_EQ(typeid(*a), typeid(StablePtNO));
    EXPECT_EQ(typeid(*b), typeid(TemporallySpacedSinglePtsNO));
    EXPECT_EQ(typeid(*c), typeid(SteadyPtNO));
}

// The trackers whose stable points switch the host's updates on and ignore
// tracker events on one face, and those that do not wait for a point's
// samples.
TEST(PointModeRegistrationTest, TraitsOfThePointSteps) {
    for (int type = 0; type < kTrackerTypeCount; ++type) {
        const TrackerTypeTraits& traits = TrackerTraits(type);
        const bool at40x = type == 9 || type == 12;
        EXPECT_EQ(traits.stablePointUpdatesHost, at40x) << type;
        EXPECT_EQ(traits.stablePointIgnoresOneFaceBeamEvents, at40x) << type;
        EXPECT_EQ(traits.pointStepSkipsCompletionWait, type == 4 || type == 11) << type;
        const bool timerOff = type == 1 || type == 4 || type == 9 || type == 11 || type == 12 ||
                              type == 14 || type == 15 || type == 16 || type == 25;
        EXPECT_EQ(traits.positionTimerOffAfterGoAndMeasure, timerOff) << type;
    }
}

TEST_F(StablePtTest, FrontBackStoresOnePointOrEachFaceWithTheTabledPrompts) {
    const struct {
        bool frontBack;
        int sendAs;
        int stored;
        int measurements;
        QString firstPrompt;
        QString lastPrompt;
    } cases[] = {
        {false, 0, 5, 5, QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 1 of 5"),
         QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 5 of 5")},
        {true, 0, 10, 10, QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 1 of 5"),
         QStringLiteral("\nMeasuring  Stable Point")},
        {true, 1, 5, 10, QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 1 of 5"),
         QStringLiteral("\nMeasuring  Stable Point")},
    };
    for (const auto& c : cases) {
        UsePathSim(5);
        VirtualClock clock;
        sim->SetPath(Vector(1.0, 0.0, 0.0), Nests(6));
        acquisition.points.SetValue(5);
        acquisition.frontBack.SetValue(c.frontBack);
        acquisition.sendFtBkPointsAs.SetValue(c.sendAs);
        UBProcessor local(true, false, 0.0);
        RecordMeasurePlaces();
        measuredAt.clear();
        wrapper.PopRMSMonitor();
        EXPECT_EQ(RunStable(local), TkrProcessEndState::EndStateOk) << c.frontBack << c.sendAs;
        wrapper.ToggleRMSMonitor();
        const QStringList monitorLabels = LabelsAt(QStringLiteral("MeasureDiscretePt"));
        ASSERT_EQ(monitorLabels.size(), c.measurements);
        EXPECT_EQ(monitorLabels.first(), QStringLiteral("Point 1 of 5"));
        EXPECT_EQ(monitorLabels.last(), QStringLiteral("Point 5 of 5"));
        EXPECT_EQ(local.GetStoredDataSet().GetSize(), c.stored) << c.frontBack << c.sendAs;
        const QStringList prompts = PromptsAt(QStringLiteral("MeasureDiscretePt"));
        ASSERT_EQ(prompts.size(), c.measurements) << c.frontBack << c.sendAs;
        EXPECT_EQ(prompts.first(), c.firstPrompt);
        EXPECT_EQ(prompts.last(), c.lastPrompt);
        if (c.frontBack) {
            EXPECT_EQ(prompts.at(prompts.size() - 2),
                      QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 5 of 5"));
        }
        // Each point in a nest of its own: the faces of one point share it.
        for (int i = 1; i < measuredAt.size(); ++i) {
            const bool sameNest = measuredAt.at(i).Distance(measuredAt.at(i - 1)) < 0.01;
            EXPECT_EQ(sameNest, c.frontBack && i % 2 == 1) << i;
        }
        // Turned to the second face and back for each point.
        EXPECT_EQ(sim->CommandNames().count(QStringLiteral("ChangeFace")), c.frontBack ? 10 : 0);
        onCommand = nullptr;
    }
}

TEST_F(StablePtTest, NoPointCountShowsDoneAndPromptsWithoutTotal) {
    VirtualClock clock;
    wrapper.PopRMSMonitor();
    sim->SetPath(Vector(1.0, 0.0, 0.0), Nests(6));
    acquisition.points.SetValue(0);
    bool doneShown = false;
    int measured = 0;
    onCommand = [&](const QString& name) {
        if (name != QStringLiteral("MeasureDiscretePt"))
            return;
        doneShown = held()->GetDialog()->GetDlgItem(IDOK)->isVisibleTo(held()->GetDialog());
        if (++measured == 3)
            QTimer::singleShot(0, &timers, [this] {
                if (held() && held()->GetDialog())
                    held()->GetDialog()->ClickButton(IDOK);
            });
    };
    EXPECT_EQ(RunStable(processor), TkrProcessEndState::EndStateUserDone);
    EXPECT_TRUE(doneShown);
    // The point measured as Done came is not kept.
    EXPECT_EQ(PromptsAt(QStringLiteral("MeasureDiscretePt")),
              (QStringList{QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 1"),
                           QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 2"),
                           QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 3")}));
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 2);
    EXPECT_EQ(LabelsAt(QStringLiteral("MeasureDiscretePt")),
              (QStringList{QStringLiteral("Point 1"), QStringLiteral("Point 2"),
                           QStringLiteral("Point 3")}));
    wrapper.ToggleRMSMonitor();
}

// After each point: a beep, the wait until the reflector has left a 1 cm
// radius, a second beep.
TEST_F(StablePtTest, MinimumMoveWaitsUntilTheReflectorLeavesTheRadius) {
    VirtualClock clock;
    sim->SetPath(Vector(1.0, 0.0, 0.0), Nests(3));
    acquisition.points.SetValue(2);
    acquisition.minMoveFromPrevPt.SetValue(0.01);
    BeepRecorder beeps;
    QStringList minMoveStatus;
    onCommand = [&](const QString& name) {
        if (name == QStringLiteral("MeasureDiscretePt"))
            measuredAt << sim->PathXYZ();
        if (name != QStringLiteral("IsPositionStable") || !held() || !held()->GetDialog())
            return;
        if (sim->commands.last() == QStringLiteral("IsPositionStable(3,0.01)"))
            minMoveStatus << held()->GetDialog()->GetDlgItemText(DProg::IDC_STATUS);
    };
    EXPECT_EQ(RunStable(processor), TkrProcessEndState::EndStateOk);
    QList<UINT> kinds;
    for (const BeepCall& call : beeps.Calls())
        kinds << call.kind;
    EXPECT_EQ(kinds, (QList<UINT>{64, 48, 64, 48}));
    ASSERT_FALSE(minMoveStatus.isEmpty());
    for (const QString& status : minMoveStatus)
        EXPECT_EQ(status, QStringLiteral("Waiting for Minimum Distance Move..."));
    // Each wait ended when the reflector had left: the second point is in
    // the next nest.
    EXPECT_GE(sim->commands.filter(QStringLiteral("IsPositionStable(3,0.01)")).size(), 2);
    ASSERT_EQ(measuredAt.size(), 2);
    EXPECT_GT(measuredAt.at(1).Distance(measuredAt.at(0)), 0.04);
}

// A refused point is measured again with the same number, from the wait for
// the reflector to move: the next nest.
TEST_F(StablePtTest, RefusedHandOverRepeatsThePointFromTheWaitForMove) {
    VirtualClock clock;
    sim->SetPath(Vector(1.0, 0.0, 0.0), Nests(4));
    acquisition.points.SetValue(2);
    ChoosyProcessor choosy({0});
    BeepRecorder beeps;
    RecordMeasurePlaces();
    EXPECT_EQ(RunStable(choosy), TkrProcessEndState::EndStateOk);
    EXPECT_EQ(PromptsAt(QStringLiteral("MeasureDiscretePt")),
              (QStringList{QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 1 of 2"),
                           QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 1 of 2"),
                           QStringLiteral("Measuring  Stable Point, 3 samples\n   Point 2 of 2")}));
    ASSERT_EQ(measuredAt.size(), 3);
    EXPECT_GT(measuredAt.at(1).Distance(measuredAt.at(0)), 0.04);
    EXPECT_GT(measuredAt.at(2).Distance(measuredAt.at(1)), 0.04);
    // No beep for the refused point.
    EXPECT_EQ(beeps.Calls().size(), 2);
    EXPECT_EQ(choosy.GetStoredDataSet().GetSize(), 2);
}

TEST_F(StablePtTest, RefusedOnePointEndsAsFailed) {
    VirtualClock clock;
    sim->SetPath(Vector(1.0, 0.0, 0.0), Nests(2));
    acquisition.points.SetValue(1);
    ChoosyProcessor choosy({0});
    EXPECT_EQ(RunStable(choosy), TkrProcessEndState::EndStateFailed);
    EXPECT_EQ(sim->CommandNames().count(QStringLiteral("MeasureDiscretePt")), 1);
}

TEST_F(StablePtTest, CompleteThreePlanePointFinishesWithoutMeasuring) {
    VirtualClock clock;
    ThreePlanesDone planes;
    EXPECT_EQ(RunStable(planes), TkrProcessEndState::EndStateOk);
    EXPECT_FALSE(sim->CommandNames().contains(QStringLiteral("MeasureDiscretePt")));
    EXPECT_FALSE(sim->CommandNames().contains(QStringLiteral("IsPositionStable")));
}

// The plain simulator's stability is a coin flip from the seeded source:
// the same seed gives the same run, which completes.
TEST_F(StablePtTest, OnThePlainSimulatorUnderAFixedSeedThreePointsComplete) {
    QList<QStringList> runs;
    for (int run = 0; run < 2; ++run) {
        PlainSim* plain = &UsePlainSim();
        VirtualClock clock;
        RandomSource::Seed(36);
        MStablePt point;
        point.points.SetValue(3);
        point.samplesPerPt.SetValue(5);
        UBProcessor local(true, false, 0.0);
        StablePtNO prototype;
        Reflector reflector;
        plain->GetActiveReflector(reflector);
        EXPECT_EQ(Run(prototype, point, reflector, &local), TkrProcessEndState::EndStateOk);
        EXPECT_EQ(local.GetStoredDataSet().GetSize(), 3);
        EXPECT_EQ(plain->CommandNames().count(QStringLiteral("MeasureDiscretePt")), 3);
        runs << plain->commands;
    }
    EXPECT_EQ(runs.at(0), runs.at(1));
}

// Exposes the reactions to tracker events without a dialog.
template <class Process> class Observed : public Process {
public:
    explicit Observed(QStringList* log) : m_log(log) {}
    bool Finish(bool ok) override {
        *m_log << QStringLiteral("Finish(%1)").arg(ok);
        return Process::Finish(ok);
    }
    bool PauseProcess(bool) override {
        *m_log << QStringLiteral("Pause");
        this->m_paused = true;
        return true;
    }
    void Prepare(bool preparing) { this->m_preparingToMeasure = preparing; }

private:
    QStringList* m_log;
};

// What one event did to a process: its end, a pause or the beam-found beep.
template <class Process>
QStringList EventReaction(TrackerWrapper& wrapper, MAcquisition& acquisition, bool preparing,
                          int event) {
    QStringList log;
    Observed<Process> process(&log);
    process.SetOwner(&wrapper);
    process.SetAcquisition(acquisition);
    process.Prepare(preparing);
    BeepRecorder beeps;
    process.OnTrackerEvent(event);
    for (const BeepCall& call : beeps.Calls())
        log << QStringLiteral("Beep(%1)").arg(call.kind);
    return log;
}

// The reaction of a process that lets the event through.
QStringList Handled(int event) {
    switch (event) {
    case 0:
        return {QStringLiteral("Pause")};
    case 1:
        return {QStringLiteral("Beep(64)")};
    case 2:
    case 3:
        return {QStringLiteral("Finish(0)")};
    default:
        return {};
    }
}

// Each event under each filter: the driver's aborts end the process at any
// time; the others are let through only outside the preparation, with
// "Measure When Beam Found" off, and on the AT401 and AT402 only with
// "Front/Back".
TEST_F(StablePtTest, EventFilterTable) {
    VirtualClock clock;
    for (const int type : {5, 9, 12, 15}) {
        UsePathSim(type);
        sim->settings.beamBreakBehavior = 0;
        for (const bool frontBack : {false, true}) {
            for (const bool whenFound : {false, true}) {
                for (const bool preparing : {false, true}) {
                    const bool ignored =
                        preparing || whenFound || (!frontBack && (type == 9 || type == 12));
                    for (int event = 0; event <= 4; ++event) {
                        MStablePt point;
                        point.frontBack.SetValue(frontBack);
                        point.measureWhenBeamFound.SetValue(whenFound);
                        const QStringList log =
                            EventReaction<StablePtNO>(wrapper, point, preparing, event);
                        const bool aborts = event == 2 || event == 3;
                        const QStringList expected =
                            aborts || !ignored ? Handled(event) : QStringList();
                        EXPECT_EQ(log, expected)
                            << type << frontBack << whenFound << preparing << event;
                    }
                }
            }
        }
    }
}

// The timed and steady points: the driver's aborts end them also while
// they prepare; the other events wait until the preparation is over.
TEST_F(StablePtTest, TimedAndSteadyPointsEndOnTheDriversAbortsAtAnyTime) {
    VirtualClock clock;
    sim->settings.beamBreakBehavior = 0;
    for (const bool preparing : {false, true}) {
        for (int event = 0; event <= 4; ++event) {
            const bool aborts = event == 2 || event == 3;
            const QStringList expected = aborts || !preparing ? Handled(event) : QStringList();
            MTemporallySpacedSinglePts timed;
            EXPECT_EQ(EventReaction<TemporallySpacedSinglePtsNO>(wrapper, timed, preparing, event),
                      expected)
                << "timed " << preparing << event;
            MSteadyPt steady;
            EXPECT_EQ(EventReaction<SteadyPtNO>(wrapper, steady, preparing, event), expected)
                << "steady " << preparing << event;
        }
    }
}

} // namespace

// Points paused during their samples and resumed in the same pass, 150 ms
// or 1,500 ms later: the discrete, stable and hidden points, on one face and
// on the second face of a two-face point. The resume measures the point;
// the samples the pause cut short fail nothing; one run of the process
// measures at a time, the driver runs one sampling loop at a time, and the
// process ends with success and the point's own count. The home's baseline
// is no point the operator pauses: a pause asked of it holds nothing.
#include "pointmodetestsupport.h"

#include "framework/ui/messagebox.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/process/discreteptno.h"
#include "kestrane/process/hiddenptno.h"
#include "kestrane/process/homeno.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "kestrane/process/stableptno.h"
#include "kestrane/process/temporallyspacedsingleptsno.h"
#include "support/virtualclock.h"

#include <algorithm>
#include <optional>

namespace {

// Counts the sampling loops inside the driver, and those running at once.
class PausedLoopSim : public PathSim {
public:
    using PathSim::PathSim;

    int loops = 0;
    int inside = 0;
    int mostInside = 0;
    // When the last loop began (clock ticks).
    quint32 loopBegan = 0;

    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        ++loops;
        loopBegan = Clock::GetTickCount();
        mostInside = std::max(mostInside, ++inside);
        const bool ok = PathSim::MeasureDiscretePt(rate, count, onController);
        --inside;
        return ok;
    }
};

// Takes every point, and counts the hidden points it is given.
class PausedPointProcessor : public UBProcessor {
public:
    PausedPointProcessor() : UBProcessor(true, false, 0.0) {}
    bool ProcessHiddenPt(const Vector&, const Vector&, const double&, const double&, const QString&,
                         bool, const Vector&, const Vector&) override {
        ++hiddenPoints;
        return true;
    }
    int hiddenPoints = 0;
};

// The commands the driver was given, a run of the same command once.
std::string CommandRuns(const PathSim& sim) {
    QStringList runs;
    for (const QString& command : sim.commands) {
        if (runs.isEmpty() || runs.last() != command)
            runs << command;
    }
    return runs.join(QLatin1Char(' ')).toStdString();
}

enum class PausedKind { Discrete, Stable, Hidden };

struct PausedRow {
    const char* name;
    PausedKind kind;
    bool frontBack;
    int sendAs; // 0 "Separate Obs", 1 "Single Avg Pt"
    // The sampling loop, by its order, during which the operator pauses:
    // the first face (or the Top), the second face (or the Bottom).
    int pausedLoop;
    // Points the processor keeps (hidden points for the hidden kind).
    int points;
};

constexpr quint32 kPausedResumeAfterMs[] = {0, 150, 1500};
const Vector kPausedFirstNest(1.0, 0.05, 0.0);
const Vector kPausedSecondNest(1.0, 0.10, 0.0);

class PausedPointsTest : public PointModeTest {
protected:
    void SetUp() override {
        PointModeTest::SetUp();
        dialogLimitMs = 15000;
    }

    // The operator's Pause [F4] once the loop has sampled for a while, then
    // Resume [F4] after `resumeAfterMs` of the clock (in the same pass for 0).
    void PauseDuringLoop(PausedLoopSim& counting, VirtualClock& clock, int loop,
                         quint32 resumeAfterMs) {
        auto* watch = new QTimer(&timers);
        QObject::connect(watch, &QTimer::timeout, [this, &counting, &clock, loop, resumeAfterMs] {
            NotificationObject* process = held();
            if (!process || !process->GetDialog())
                return;
            DProg* dialog = process->GetDialog();
            if (!pausedAt) {
                if (counting.inside != 1 || counting.loops != loop ||
                    clock.Now() - counting.loopBegan < 100)
                    return;
                dialog->ClickButton(DProg::IDC_PAUSE);
                if (onPause)
                    onPause();
                pausedAt = clock.Now();
                paused = process->IsPaused();
                if (resumeAfterMs == 0)
                    Resume(*dialog);
            } else if (!resumed && process->IsPaused() &&
                       clock.Now() - *pausedAt >= resumeAfterMs) {
                Resume(*dialog);
            }
        });
        watch->start(0);
    }
    // What the operator does as the resume begins, then Resume [F4].
    void Resume(DProg& dialog) {
        if (onResume)
            onResume();
        resumed = dialog.ClickButton(DProg::IDC_PAUSE);
    }

    std::optional<quint32> pausedAt;
    bool paused = false;
    bool resumed = false;
    // What the operator does as the pause begins, and as the resume begins.
    std::function<void()> onPause;
    std::function<void()> onResume;
};

class PausedPointRowsTest : public PausedPointsTest,
                            public ::testing::WithParamInterface<PausedRow> {};

TEST_P(PausedPointRowsTest, TheResumeMeasuresThePointOnceAndTheProcessSucceeds) {
    const PausedRow& row = GetParam();
    for (const quint32 after : kPausedResumeAfterMs) {
        SCOPED_TRACE(after);
        pausedAt.reset();
        paused = resumed = false;
        onResume = nullptr;
        PausedLoopSim& counting = UsePathSim<PausedLoopSim>(row.kind == PausedKind::Hidden ? 1 : 5);
        VirtualClock clock;
        PausedPointProcessor local;
        Reflector reflector;
        counting.GetActiveReflector(reflector);
        PauseDuringLoop(counting, clock, row.pausedLoop, after);
        int code = -1;
        switch (row.kind) {
        case PausedKind::Discrete: {
            counting.SetPath(kPausedFirstNest, {});
            MSinglePt point;
            point.sampleOnController.SetValue(false);
            point.samplesPerPt.SetValue(200);
            point.sampleRate.SetValue(100.0);
            point.points.SetValue(1);
            point.frontBack.SetValue(row.frontBack);
            point.sendFtBkPointsAs.SetValue(row.sendAs);
            DiscretePtNO prototype;
            code = Run(prototype, point, reflector, &local);
            break;
        }
        case PausedKind::Stable: {
            // Carried into the first nest as the process starts.
            counting.SetPath(kPausedFirstNest, {});
            // The point a stable run measures after a pause waits for the
            // reflector to move and rest again: the operator carries it on
            // to the second nest. Only separate faces paused on the second
            // face go on with that face where the first was measured.
            if (!(row.frontBack && row.sendAs == 0 && row.pausedLoop == 2)) {
                onResume = [&counting] {
                    counting.SetPath(kPausedFirstNest,
                                     {PathSim::Rest(300), PathSim::MoveTo(kPausedSecondNest, 200)});
                };
            }
            MStablePt point;
            point.sampleOnController.SetValue(false);
            point.samplesPerPt.SetValue(200);
            point.sampleRate.SetValue(100.0);
            point.stableTime.SetValue(0.3);
            point.points.SetValue(1);
            point.frontBack.SetValue(row.frontBack);
            point.sendFtBkPointsAs.SetValue(row.sendAs);
            StablePtNO prototype;
            code = Run(prototype, point, reflector, &local);
            break;
        }
        case PausedKind::Hidden: {
            counting.SetPath(kPausedFirstNest, {});
            // Once the Top is taken, the beam is on the Bottom 5 cm on.
            bool found = false;
            auto* bottom = new QTimer(&timers);
            QObject::connect(bottom, &QTimer::timeout, [this, &counting, &local, &found] {
                if (found || local.GetProcessDataSet().GetSize() != 1 || counting.inside != 0 ||
                    !held() || !held()->GetDialog())
                    return;
                found = true;
                counting.SetPath(kPausedSecondNest, {});
                manager()->OnTrackerEvent(1);
            });
            bottom->start(0);
            MHiddenPt point;
            point.sampleOnController.SetValue(false);
            point.samplesPerPt.SetValue(200);
            point.sampleRate.SetValue(100.0);
            point.points.SetValue(1);
            point.ppmTolerance.SetValue(1000.0);
            HiddenPtNO prototype;
            code = Run(prototype, point, reflector, &local);
            break;
        }
        }
        EXPECT_TRUE(paused);
        EXPECT_TRUE(resumed);
        EXPECT_EQ(code, TkrProcessEndState::EndStateOk) << CommandRuns(counting);
        EXPECT_EQ(counting.mostInside, 1);
        if (row.kind == PausedKind::Hidden)
            EXPECT_EQ(local.hiddenPoints, row.points);
        else
            EXPECT_EQ(local.GetStoredDataSet().GetSize(), row.points);
        // A two-face point turns to the second face and back, once each; an
        // averaged point paused on its second face turns back to its first
        // and is measured whole again.
        const bool averagedSecondFace = row.frontBack && row.sendAs == 1 && row.pausedLoop == 2;
        EXPECT_EQ(counting.CommandNames().count(QStringLiteral("ChangeFace")),
                  row.frontBack ? (averagedSecondFace ? 4 : 2) : 0);
        // The loop the pause cut short is measured again, and nothing more
        // (the averaged point's first face too).
        EXPECT_EQ(counting.loops, (row.frontBack || row.kind == PausedKind::Hidden ? 2 : 1) + 1 +
                                      (averagedSecondFace ? 1 : 0));
        // The watches look at this pass's clock and simulator only.
        qDeleteAll(timers.children());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, PausedPointRowsTest,
    ::testing::Values(PausedRow{"Discrete", PausedKind::Discrete, false, 0, 1, 1},
                      PausedRow{"DiscreteFirstOfTwoFaces", PausedKind::Discrete, true, 0, 1, 2},
                      PausedRow{"DiscreteSecondFaceSeparate", PausedKind::Discrete, true, 0, 2, 2},
                      PausedRow{"DiscreteSecondFaceAveraged", PausedKind::Discrete, true, 1, 2, 1},
                      PausedRow{"Stable", PausedKind::Stable, false, 0, 1, 1},
                      PausedRow{"StableSecondFaceSeparate", PausedKind::Stable, true, 0, 2, 2},
                      PausedRow{"StableSecondFaceAveraged", PausedKind::Stable, true, 1, 2, 1},
                      PausedRow{"HiddenTop", PausedKind::Hidden, false, 0, 1, 1},
                      PausedRow{"HiddenBottom", PausedKind::Hidden, false, 0, 2, 1}),
    [](const ::testing::TestParamInfo<PausedRow>& info) { return std::string(info.param.name); });

// A continue message reaches a point during its samples without a pause
// before it: the resume's run begins the next loop, which ends the loop in
// progress; that run leaves without failing and the resume measures the
// point, one loop at a time.
TEST_F(PausedPointsTest, AContinueDuringThePointsSamplesEndsTheirLoopAndMeasuresOnce) {
    PausedLoopSim& counting = UsePathSim<PausedLoopSim>(5);
    counting.SetPath(kPausedFirstNest, {});
    VirtualClock clock;
    PausedPointProcessor local;
    Reflector reflector;
    counting.GetActiveReflector(reflector);
    bool continued = false;
    auto* watch = new QTimer(&timers);
    QObject::connect(watch, &QTimer::timeout, [&] {
        if (continued || !held() || !held()->GetDialog() || counting.inside != 1 ||
            clock.Now() - counting.loopBegan < 100)
            return;
        continued = true;
        manager()->ResumeProcess(NOWindowsMessenger::kContinueMessage, 0, 0);
    });
    watch->start(0);
    MSinglePt point;
    point.sampleOnController.SetValue(false);
    point.samplesPerPt.SetValue(50);
    point.sampleRate.SetValue(100.0);
    point.points.SetValue(1);
    DiscretePtNO prototype;
    const int code = Run(prototype, point, reflector, &local);
    EXPECT_TRUE(continued);
    EXPECT_EQ(code, TkrProcessEndState::EndStateOk) << CommandRuns(counting);
    EXPECT_EQ(local.GetStoredDataSet().GetSize(), 1);
    EXPECT_EQ(counting.loops, 2) << CommandRuns(counting);
    EXPECT_EQ(counting.mostInside, 1);
}

// Two-face points paused on a face, with the reflector left in its nest or
// carried to the next nest 5 cm on during the pause. A point is measured at
// one place: left still, the point where it stands; carried, both faces at
// the new place, unless the first of separate faces was handed over at the
// old place, when the point fails with a report to the host.
enum class TwoFaceKind { Discrete, Stable, Timed };
const char* const kTwoFaceKindNames[] = {"Discrete", "Stable", "Timed"};

struct TwoFaceCase {
    const char* name;
    int sendAs; // 0 "Separate Obs", 1 "Single Avg Pt"
    bool carried;
    int pausedLoop; // 1 the first face, 2 the second
    int code;
    int points; // stored
    double y;   // of every stored point (metres)
    int loops;
    int changeFaces;
};

const TwoFaceCase kStillCases[] = {
    {"SeparateStillFirstFace", 0, false, 1, 0, 2, 0.05, 3, 2},
    {"AveragedStillFirstFace", 1, false, 1, 0, 1, 0.05, 3, 2},
    {"AveragedStillSecondFace", 1, false, 2, 0, 1, 0.05, 4, 4},
};
// The rows a stable point runs too: a stable point measured whole after the
// resume waits for the reflector to move.
const TwoFaceCase kTwoFaceCases[] = {
    {"SeparateStillSecondFace", 0, false, 2, 0, 2, 0.05, 3, 2},
    {"SeparateCarriedFirstFace", 0, true, 1, 0, 2, 0.10, 3, 2},
    {"SeparateCarriedSecondFace", 0, true, 2, 1, 0, 0.0, 2, 2},
    {"AveragedCarriedFirstFace", 1, true, 1, 0, 1, 0.10, 3, 2},
    {"AveragedCarriedSecondFace", 1, true, 2, 0, 1, 0.10, 4, 4},
};

constexpr quint32 kTwoFaceResumeAfterMs[] = {0, 150};

class TwoFacePausedPointTest
    : public PausedPointsTest,
      public ::testing::WithParamInterface<std::tuple<TwoFaceKind, TwoFaceCase>> {};

TEST_P(TwoFacePausedPointTest, APausedTwoFacePointIsOnePointOfOnePlace) {
    const auto& [kind, row] = GetParam();
    for (const quint32 after : kTwoFaceResumeAfterMs) {
        SCOPED_TRACE(after);
        pausedAt.reset();
        paused = resumed = false;
        owner.host.reports.clear();
        PausedLoopSim& counting = UsePathSim<PausedLoopSim>(5);
        VirtualClock clock;
        PausedPointProcessor local;
        Reflector reflector;
        counting.GetActiveReflector(reflector);
        counting.SetPath(kPausedFirstNest, {});
        onPause = [&counting, carried = row.carried] {
            if (carried)
                counting.SetPath(kPausedSecondNest, {});
        };
        PauseDuringLoop(counting, clock, row.pausedLoop, after);
        BeepRecorder beeps;
        int code = -1;
        switch (kind) {
        case TwoFaceKind::Discrete: {
            MSinglePt point;
            point.sampleOnController.SetValue(false);
            point.samplesPerPt.SetValue(50);
            point.sampleRate.SetValue(100.0);
            point.points.SetValue(1);
            point.frontBack.SetValue(true);
            point.sendFtBkPointsAs.SetValue(row.sendAs);
            DiscretePtNO prototype;
            code = Run(prototype, point, reflector, &local);
            break;
        }
        case TwoFaceKind::Stable: {
            MStablePt point;
            point.sampleOnController.SetValue(false);
            point.samplesPerPt.SetValue(50);
            point.sampleRate.SetValue(100.0);
            point.stableTime.SetValue(0.3);
            point.points.SetValue(1);
            point.frontBack.SetValue(true);
            point.sendFtBkPointsAs.SetValue(row.sendAs);
            StablePtNO prototype;
            code = Run(prototype, point, reflector, &local);
            break;
        }
        case TwoFaceKind::Timed: {
            MTemporallySpacedSinglePts point;
            point.sampleOnController.SetValue(false);
            point.samplesPerPt.SetValue(50);
            point.sampleRate.SetValue(100.0);
            point.points.SetValue(1);
            point.startTrigger.SetValue(0);
            point.delayBeforeMeas.SetValue(0.0);
            point.timeBetweenPts.SetValue(0.1);
            point.frontBack.SetValue(true);
            point.sendFtBkPointsAs.SetValue(row.sendAs);
            TemporallySpacedSinglePtsNO prototype;
            code = Run(prototype, point, reflector, &local);
            break;
        }
        }
        EXPECT_TRUE(paused);
        EXPECT_TRUE(resumed);
        EXPECT_EQ(code, row.code) << CommandRuns(counting);
        EXPECT_EQ(counting.mostInside, 1);
        const TkrDataSet& stored = local.GetStoredDataSet();
        ASSERT_EQ(stored.GetSize(), row.points) << CommandRuns(counting);
        for (qsizetype i = 0; i < stored.GetSize(); ++i)
            EXPECT_NEAR(stored.GetAt(i)->dhv.RTPtoXYZ().y, row.y, 1e-4) << i;
        EXPECT_EQ(counting.loops, row.loops) << CommandRuns(counting);
        EXPECT_EQ(counting.CommandNames().count(QStringLiteral("ChangeFace")), row.changeFaces)
            << CommandRuns(counting);
        // The stable and timed points beep once for the point they measured,
        // never for samples the pause cut short.
        const QList<BeepCall> calls = beeps.Calls();
        const qsizetype readyBeeps =
            std::count_if(calls.cbegin(), calls.cend(),
                          [](const BeepCall& call) { return !call.tone && call.kind == 64; });
        EXPECT_EQ(readyBeeps, kind == TwoFaceKind::Discrete || row.code != 0 ? 0 : 1);
        // The failed point tells the host why.
        const bool failed = row.code != TkrProcessEndState::EndStateOk;
        EXPECT_EQ(owner.host.reports.size(), failed ? 2 : 0)
            << owner.host.reports.join('|').toStdString();
        if (failed) {
            EXPECT_EQ(owner.host.reports.value(0), QStringLiteral("Point Not Measured"));
        }
        qDeleteAll(timers.children());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Still, TwoFacePausedPointTest,
    ::testing::Combine(::testing::Values(TwoFaceKind::Discrete, TwoFaceKind::Timed),
                       ::testing::ValuesIn(kStillCases)),
    [](const ::testing::TestParamInfo<std::tuple<TwoFaceKind, TwoFaceCase>>& info) {
        return std::string(kTwoFaceKindNames[int(std::get<0>(info.param))]) +
               std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(
    Points, TwoFacePausedPointTest,
    ::testing::Combine(::testing::Values(TwoFaceKind::Discrete, TwoFaceKind::Stable,
                                         TwoFaceKind::Timed),
                       ::testing::ValuesIn(kTwoFaceCases)),
    [](const ::testing::TestParamInfo<std::tuple<TwoFaceKind, TwoFaceCase>>& info) {
        return std::string(kTwoFaceKindNames[int(std::get<0>(info.param))]) +
               std::get<1>(info.param).name;
    });

// The home process has no pause: a pause and a resume the host asks for
// during the baseline's samples hold nothing, and the baseline is sampled
// once.
TEST_F(PausedPointsTest, APauseAskedOfAHomeDuringItsBaselineHoldsNothing) {
    for (const quint32 after : kPausedResumeAfterMs) {
        SCOPED_TRACE(after);
        PausedLoopSim& counting = UsePathSim<PausedLoopSim>(1);
        VirtualClock clock;
        bool asked = false;
        std::optional<quint32> askedAt;
        bool resumeAsked = false;
        auto* watch = new QTimer(&timers);
        QObject::connect(watch, &QTimer::timeout, [&] {
            if (!held() || !held()->GetDialog())
                return;
            if (!asked && counting.inside == 1 && clock.Now() - counting.loopBegan >= 100) {
                asked = true;
                askedAt = clock.Now();
                manager()->PauseProcess();
            }
            if (asked && !resumeAsked && clock.Now() - *askedAt >= after) {
                resumeAsked = true;
                manager()->ResumeProcess(NOWindowsMessenger::kContinueMessage, 0, 0);
            }
        });
        watch->start(0);
        MSinglePt baseline;
        baseline.samplesPerPt.SetValue(100);
        Reflector nest;
        counting.GetActiveReflector(nest);
        HomeNO prototype;
        const int code = Run(prototype, baseline, nest);
        EXPECT_TRUE(asked);
        EXPECT_EQ(code, TkrProcessEndState::EndStateOk);
        EXPECT_EQ(counting.loops, 1);
        EXPECT_EQ(counting.mostInside, 1);
        EXPECT_EQ(wrapper.GetClosureBaselineName(), nest.name);
        delete watch;
    }
}

} // namespace

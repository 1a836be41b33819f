// Points paused during their samples and resumed in the same pass, 150 ms
// or 1,500 ms later: the discrete, stable and hidden points, on one face and
// on the second face of a two-face point. The resume measures the point;
// the samples the pause cut short fail nothing; one run of the process
// measures at a time, the driver runs one sampling loop at a time, and the
// process ends with success and the point's own count. The home's baseline
// is no point the operator pauses: a pause asked of it holds nothing.
#include "pointmodetestsupport.h"

#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/process/discreteptno.h"
#include "kestrane/process/hiddenptno.h"
#include "kestrane/process/homeno.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "kestrane/process/stableptno.h"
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
            // to the second nest.
            if (!row.frontBack) {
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
        // A two-face point turns to the second face and back, once each.
        EXPECT_EQ(counting.CommandNames().count(QStringLiteral("ChangeFace")),
                  row.frontBack ? 2 : 0);
        // The loop the pause cut short is measured again, and nothing more.
        EXPECT_EQ(counting.loops, (row.frontBack || row.kind == PausedKind::Hidden ? 2 : 1) + 1);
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

// A discrete point the operator pauses during its samples with the progress
// dialog's own button, on the simulator through the host emulator: paused
// and resumed in one pass, and paused on the second face of a two-face
// point. The host gets the point's own count of points and one completion
// 2, and the driver runs one sampling loop at a time.
#include "framework/waits.h"
#include "hostrequesttestkit.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "loopcountingsim.h"
#include "progresspause.h"
#include "support/operatorinput.h"
#include "support/virtualclock.h"

#include <memory>

using namespace apptest;

namespace {

struct PausedPointRow {
    const char* name;
    bool frontBack;
    int sendAs; // 0 "Separate Obs", 1 "Single Avg Pt"
    // The sampling loop, by its order, the pause comes in: 1 the first
    // face, 2 the second.
    int pausedLoop;
    quint32 resumeAfterMs; // 0: in the same pass
    quint64 hostPoints;
};

constexpr int kPausedSamples = 50;

class PausedPointProgramTest : public HostRequestTest,
                               public ::testing::WithParamInterface<PausedPointRow> {
protected:
    // Samples of the loop in progress in the processor's set.
    static qsizetype SamplesIn() {
        NotificationObject* process = RunningProcess();
        return process && process->GetProcessor()
                   ? process->GetProcessor()->GetTkrDataSet().GetSize()
                   : 0;
    }
};

TEST_P(PausedPointProgramTest, ThePausedPointReachesTheHostOnceWithOneCompletion) {
    const PausedPointRow& row = GetParam();
    RunProgram({}, [&](CVantorelDlg&) {
        LoopCountingSim& sim = UseRequestSim<LoopCountingSim>();
        auto point = std::make_unique<MSinglePt>();
        point->sampleOnController.SetValue(false);
        point->samplesPerPt.SetValue(kPausedSamples);
        point->points.SetValue(1);
        point->sampleRate.SetValue(50.0);
        point->startTrigger.SetValue(0);
        point->delayBeforeMeas.SetValue(0.0);
        point->frontBack.SetValue(row.frontBack);
        point->sendFtBkPointsAs.SetValue(row.sendAs);
        ASSERT_TRUE(UseProfile(QStringLiteral("Paused Two-Face Point"), std::move(point),
                               std::make_unique<MSendPoints>()));
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(10);
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };

        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        // An averaged point's second face adds to the first face's samples.
        const qsizetype before = row.pausedLoop == 2 && row.sendAs == 1 ? kPausedSamples : 0;
        ASSERT_TRUE(PumpUntil(
            [&] {
                return sim.loops == row.pausedLoop && sim.inside == 1 && SamplesIn() >= before + 10;
            },
            60.0));
        ASSERT_TRUE(PressProgressPause());
        ASSERT_TRUE(RunningProcess()->IsPaused());
        const quint32 until = clock.Now() + row.resumeAfterMs;
        ASSERT_TRUE(PumpUntil([&] { return clock.Now() >= until; }, 60.0));
        ASSERT_TRUE(PressProgressPause());
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 2"));
        EXPECT_EQ(host->sim->Delivered(HostSim::Delivery::points), row.hostPoints);
        EXPECT_EQ(sim.mostInside, 1);
        EXPECT_EQ(sim.Names().count(QStringLiteral("ChangeFace")), row.frontBack ? 2 : 0);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Discrete, PausedPointProgramTest,
    ::testing::Values(PausedPointRow{"OneFaceInOnePass", false, 0, 1, 0, 1},
                      PausedPointRow{"SecondFaceAveraged150ms", true, 1, 2, 150, 1},
                      PausedPointRow{"SecondFaceSeparate1500ms", true, 0, 2, 1500, 2},
                      PausedPointRow{"SecondFaceAveragedInOnePass", true, 1, 2, 0, 1}),
    [](const ::testing::TestParamInfo<PausedPointRow>& info) {
        return std::string(info.param.name);
    });

} // namespace

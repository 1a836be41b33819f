// A discrete point the operator pauses during its samples with the progress
// dialog's own button, on the simulator through the host emulator: paused
// and resumed in one pass, and paused on the second face of a two-face
// point, the reflector left in its nest or carried 5 cm on during the
// pause. The host gets the point's own count of points and one completion,
// and the driver runs one sampling loop at a time: an averaged point is
// measured whole again, separate faces whose reflector left the first
// face's place fail with a report.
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
    // The reflector carried to the next nest during the pause.
    bool carried;
    quint64 hostPoints;
    const char* completion;
    int changeFaces;
    // The host's last report says the point was not measured.
    bool failureReport;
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
        if (row.carried)
            sim.currentPosition =
                (sim.currentPosition.RTPtoXYZ() + Vector(0.0, 0.05, 0.0)).XYZtoRTP();
        const quint32 until = clock.Now() + row.resumeAfterMs;
        ASSERT_TRUE(PumpUntil([&] { return clock.Now() >= until; }, 60.0));
        ASSERT_TRUE(PressProgressPause());
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        CatchUpWithProgram();
        EXPECT_EQ(CompletionOf(request), QString::fromLatin1(row.completion));
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
        EXPECT_EQ(host->sim->Delivered(HostSim::Delivery::points), row.hostPoints);
        EXPECT_EQ(sim.mostInside, 1);
        EXPECT_EQ(sim.Names().count(QStringLiteral("ChangeFace")), row.changeFaces);
        EXPECT_EQ(LastReport().value(0) == QStringLiteral("Point Not Measured"), row.failureReport)
            << LastReport().join('|').toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Discrete, PausedPointProgramTest,
    ::testing::Values(PausedPointRow{"OneFaceInOnePass", false, 0, 1, 0, false, 1,
                                     "MeasurementDone 2", 0, false},
                      PausedPointRow{"SecondFaceAveraged150ms", true, 1, 2, 150, false, 1,
                                     "MeasurementDone 2", 4, false},
                      PausedPointRow{"SecondFaceSeparate1500ms", true, 0, 2, 1500, false, 2,
                                     "MeasurementDone 2", 2, false},
                      PausedPointRow{"SecondFaceAveragedInOnePass", true, 1, 2, 0, false, 1,
                                     "MeasurementDone 2", 4, false},
                      PausedPointRow{"SecondFaceAveragedCarried150ms", true, 1, 2, 150, true, 1,
                                     "MeasurementDone 2", 4, false},
                      PausedPointRow{"SecondFaceSeparateCarried150ms", true, 0, 2, 150, true, 1,
                                     "MeasurementDone 3", 2, true}),
    [](const ::testing::TestParamInfo<PausedPointRow>& info) {
        return std::string(info.param.name);
    });

} // namespace

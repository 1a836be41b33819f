// A scan or a point the operator pauses and resumes, or whose beam breaks
// and returns, on the simulator through the host emulator and the progress
// dialog's own button: the driver runs one measuring loop at a time, the
// host's points come at the rate they came before the pause, and a point
// paused during its samples is measured once it is resumed. A beam-break
// scan that sends clouds ends with its last cloud, and the program closes.
#include "framework/waits.h"
#include "hostrequesttestkit.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/process/multiptno.h"
#include "loopcountingsim.h"
#include "progresspause.h"
#include "support/operatorinput.h"
#include "support/virtualclock.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

using namespace apptest;

namespace {

enum class ResumedScan { Spatial, Temporal, SpatialCloud };
enum class ResumeInterruption { BeamBreak, PauseAndResumeInOnePass, Apart20ms, Apart200ms };

struct ResumeCase {
    const char* name;
    ResumedScan scan;
    ResumeInterruption interruption;
};

// Paced: the simulated temporal scan runs unpaced from 100 Hz up.
constexpr double kResumeRateHz = 50.0;
// Clock time each side of the interruption over which the rate is taken.
constexpr quint32 kResumeWindowMs = 5000;

class ScanResumeTest : public HostRequestTest {
protected:
    ScanResumeTest() { MultiPtNO::ForgetLastSendTime(); }

    // A scan that runs until the host stops it, pausing at a beam break.
    static void UseScanProfile(ResumedScan scan) {
        std::unique_ptr<MAcquisition> acquisition;
        if (scan == ResumedScan::Temporal) {
            acquisition = std::make_unique<MTemporalScan>();
        } else {
            auto spatial = std::make_unique<MSpatialScan>();
            // Coarse enough that the points go out every 200 ms.
            spatial->SetIncrement(0.005);
            acquisition = std::move(spatial);
        }
        acquisition->sampleRate.SetValue(kResumeRateHz);
        acquisition->stopTrigger.SetValue(MultiPtNO::kStopOnBeamBreak);
        acquisition->pauseAtBeamBreak.SetValue(true);
        acquisition->stableRecovery.SetValue(false);
        acquisition->startTrigger.SetValue(0);
        acquisition->delayBeforeMeas.SetValue(0.0);
        std::unique_ptr<MOperation> operation;
        if (scan == ResumedScan::SpatialCloud) {
            auto cloud = std::make_unique<MSendCloudPts>();
            cloud->bufferSize.SetValue(20);
            operation = std::move(cloud);
        } else {
            operation = std::make_unique<MSendPoints>();
        }
        UseProfile(QStringLiteral("Resumed Scan"), std::move(acquisition), std::move(operation));
    }
    quint64 HostPoints(ResumedScan scan) const {
        return host->sim->Delivered(scan == ResumedScan::SpatialCloud
                                        ? HostSim::Delivery::cloudPoints
                                        : HostSim::Delivery::points);
    }
    void Stop() {
        QString error;
        EXPECT_TRUE(host->sim->Send(QStringLiteral("VXIPMPMultiMeasure stop=true"), &error))
            << error.toStdString();
    }
};

class ScanResumeTableTest : public ScanResumeTest,
                            public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ScanResumeTableTest, OneDriverLoopAtATimeAndTheRateGoesOnAsBefore) {
    const ResumeCase& row = GetParam();
    RunProgram({}, [&](CVantorelDlg&) {
        LoopCountingSim& sim = UseRequestSim<LoopCountingSim>();
        UseScanProfile(row.scan);
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(10);
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };
        const auto pumpFor = [&](quint32 ms) {
            const quint32 until = clock.Now() + ms;
            return PumpUntil([&] { return clock.Now() >= until; }, 60.0);
        };

        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil([&] { return HostPoints(row.scan) > 0; }, 60.0));
        const quint64 firstPoints = HostPoints(row.scan);
        const quint32 firstAt = clock.Now();
        ASSERT_TRUE(pumpFor(kResumeWindowMs));
        const quint64 pausedPoints = HostPoints(row.scan);
        const double before = double(pausedPoints - firstPoints) / (clock.Now() - firstAt);

        switch (row.interruption) {
        case ResumeInterruption::BeamBreak:
            sim.simStatus->validDistance = false;
            sim.OnBeamBroken();
            ASSERT_TRUE(PumpUntil([] { return RunningProcess() && RunningProcess()->IsPaused(); }));
            ASSERT_TRUE(pumpFor(100));
            sim.simStatus->validDistance = true;
            sim.OnBeamValidIFMDistance();
            // The beam's return resumes the scan, or asks the operator to.
            ASSERT_TRUE(PumpUntil([] {
                const QWidget* button = ProgressPauseButton();
                return RunningProcess() &&
                       (!RunningProcess()->IsPaused() || (button && button->isEnabled()));
            }));
            if (RunningProcess()->IsPaused()) {
                ASSERT_TRUE(PressProgressPause());
            }
            break;
        case ResumeInterruption::PauseAndResumeInOnePass:
            ASSERT_TRUE(PressProgressPause());
            ASSERT_TRUE(PressProgressPause());
            break;
        case ResumeInterruption::Apart20ms:
        case ResumeInterruption::Apart200ms:
            ASSERT_TRUE(PressProgressPause());
            ASSERT_TRUE(pumpFor(row.interruption == ResumeInterruption::Apart20ms ? 20 : 200));
            ASSERT_TRUE(PressProgressPause());
            break;
        }
        ASSERT_TRUE(PumpUntil([] { return RunningProcess() && !RunningProcess()->IsPaused(); }));
        // The rate is taken from the first points after the resume.
        const quint64 resumedFrom = HostPoints(row.scan);
        ASSERT_TRUE(PumpUntil([&] { return HostPoints(row.scan) > resumedFrom; }, 60.0));
        const quint64 resumedPoints = HostPoints(row.scan);
        const quint32 resumedAt = clock.Now();
        ASSERT_TRUE(pumpFor(kResumeWindowMs));
        const double after =
            double(HostPoints(row.scan) - resumedPoints) / (clock.Now() - resumedAt);

        Stop();
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        EXPECT_EQ(sim.mostInside, 1);
        EXPECT_GE(sim.loops, 2);
        ASSERT_GT(before, 0.0);
        EXPECT_NEAR(after / before, 1.0, 0.2)
            << "before " << before * 1000.0 << "/s, after " << after * 1000.0 << "/s";
    });
}

INSTANTIATE_TEST_SUITE_P(
    StreamingScans, ScanResumeTableTest,
    ::testing::Values(
        ResumeCase{"SpatialBeamBreak", ResumedScan::Spatial, ResumeInterruption::BeamBreak},
        ResumeCase{"SpatialOnePass", ResumedScan::Spatial,
                   ResumeInterruption::PauseAndResumeInOnePass},
        ResumeCase{"Spatial20ms", ResumedScan::Spatial, ResumeInterruption::Apart20ms},
        ResumeCase{"Spatial200ms", ResumedScan::Spatial, ResumeInterruption::Apart200ms},
        ResumeCase{"TemporalBeamBreak", ResumedScan::Temporal, ResumeInterruption::BeamBreak},
        ResumeCase{"TemporalOnePass", ResumedScan::Temporal,
                   ResumeInterruption::PauseAndResumeInOnePass},
        ResumeCase{"Temporal20ms", ResumedScan::Temporal, ResumeInterruption::Apart20ms},
        ResumeCase{"Temporal200ms", ResumedScan::Temporal, ResumeInterruption::Apart200ms},
        ResumeCase{"CloudBeamBreak", ResumedScan::SpatialCloud, ResumeInterruption::BeamBreak},
        ResumeCase{"CloudOnePass", ResumedScan::SpatialCloud,
                   ResumeInterruption::PauseAndResumeInOnePass},
        ResumeCase{"Cloud20ms", ResumedScan::SpatialCloud, ResumeInterruption::Apart20ms},
        ResumeCase{"Cloud200ms", ResumedScan::SpatialCloud, ResumeInterruption::Apart200ms}),
    [](const ::testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

// A discrete point paused during its samples is measured once resumed,
// whenever the resume comes: one point, and the request ends 2.
class PausedPointTest : public ScanResumeTest, public ::testing::WithParamInterface<int> {};

TEST_P(PausedPointTest, APointPausedDuringItsSamplesIsMeasuredOnceResumed) {
    RunProgram({}, [&](CVantorelDlg&) {
        LoopCountingSim& sim = UseRequestSim<LoopCountingSim>();
        auto point = std::make_unique<MSinglePt>();
        point->sampleOnController.SetValue(false);
        point->samplesPerPt.SetValue(50);
        point->points.SetValue(1);
        point->sampleRate.SetValue(kResumeRateHz);
        point->startTrigger.SetValue(0);
        point->delayBeforeMeas.SetValue(0.0);
        UseProfile(QStringLiteral("Paused Point"), std::move(point),
                   std::make_unique<MSendPoints>());
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(10);
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };

        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        // Pause once a few of the point's samples are in.
        ASSERT_TRUE(PumpUntil(
            [] {
                NotificationObject* process = RunningProcess();
                return process && process->GetProcessor() &&
                       process->GetProcessor()->GetTkrDataSet().GetSize() >= 10;
            },
            60.0));
        ASSERT_TRUE(PressProgressPause());
        const quint32 until = clock.Now() + quint32(GetParam());
        ASSERT_TRUE(PumpUntil([&] { return clock.Now() >= until; }, 60.0));
        ASSERT_TRUE(PressProgressPause());
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 2"));
        EXPECT_EQ(host->sim->Delivered(HostSim::Delivery::points), 1u);
        EXPECT_EQ(sim.mostInside, 1);
    });
}

INSTANTIATE_TEST_SUITE_P(ResumedAfter, PausedPointTest, ::testing::Values(150, 1500),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return QString::number(info.param).toStdString() + "ms";
                         });

// A spatial scan that stops at a beam break and sends clouds: the last
// cloud goes out, the request ends 2, and the program then closes.
TEST_F(ScanResumeTest, ACloudScanEndsAtTheBeamBreakWithItsCloudAndTheProgramCloses) {
    RunProgram({}, [&](CVantorelDlg&) {
        LoopCountingSim& sim = UseRequestSim<LoopCountingSim>();
        auto spatial = std::make_unique<MSpatialScan>();
        spatial->SetIncrement(0.0001);
        spatial->sampleRate.SetValue(kResumeRateHz);
        spatial->stopTrigger.SetValue(MultiPtNO::kStopOnBeamBreak);
        spatial->pauseAtBeamBreak.SetValue(false);
        spatial->startTrigger.SetValue(0);
        spatial->delayBeforeMeas.SetValue(0.0);
        UseProfile(QStringLiteral("Spatial Cloud Scan"), std::move(spatial),
                   std::make_unique<MSendCloudPts>());
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(10);
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };

        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil([&] { return sim.inside > 0; }, 60.0));
        const quint32 until = clock.Now() + 1000;
        ASSERT_TRUE(PumpUntil([&] { return clock.Now() >= until; }, 60.0));
        sim.simStatus->validDistance = false;
        sim.OnBeamBroken();
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 2"));
        EXPECT_GT(host->sim->Delivered(HostSim::Delivery::cloudPoints), 0u);
        EXPECT_TRUE(PumpUntil([&] { return sim.inside == 0; }));
    });
}

// A driver whose scan ignores every stop until the test lets it go.
class StubbornScanSim : public RequestSim {
public:
    using RequestSim::RequestSim;

    bool release = false;
    bool inside = false;
    // Counts the scan's looks, kept by the test: it outlives the driver.
    std::shared_ptr<int> looks = std::make_shared<int>(0);

    bool MeasureSpatialScan(double, double, int, int, bool) override {
        inside = true;
        const std::shared_ptr<int> counted = looks;
        while (!release) {
            ++*counted;
            Delay(0.01, 1);
        }
        inside = false;
        return true;
    }
};

std::unique_ptr<MSpatialScan> HeldScan() {
    auto spatial = std::make_unique<MSpatialScan>();
    spatial->sampleRate.SetValue(kResumeRateHz);
    spatial->stopTrigger.SetValue(MultiPtNO::kStopOnBeamBreak);
    spatial->startTrigger.SetValue(0);
    spatial->delayBeforeMeas.SetValue(0.0);
    return spatial;
}

// The host stops a scan whose driver does not stop: the wait for the
// process's start is bounded, the request ends 3, and the program closes.
TEST_F(ScanResumeTest, AStartHeldByADriverThatIgnoresItsStopIsGivenUpAndTheRequestEnds3) {
    RunProgram({}, [&](CVantorelDlg&) {
        StubbornScanSim& sim = UseRequestSim<StubbornScanSim>();
        UseProfile(QStringLiteral("Held Scan"), HeldScan(), std::make_unique<MSendPoints>());
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(10);
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };
        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil([&] { return sim.inside; }, 60.0));
        const quint32 stoppedAt = clock.Now();
        Stop();
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 3"));
        EXPECT_LT(clock.Now() - stoppedAt, 10000u);
        EXPECT_FALSE(Box().IsMeasuring());
        // The driver lets go at last; nothing of the process is left behind.
        sim.release = true;
        EXPECT_TRUE(PumpUntil([&] { return !sim.inside; }));
    });
}

// The same driver never lets go: the program still closes, and the start it
// gave up is never run again once the driver has gone.
TEST_F(ScanResumeTest, AStartGivenUpIsLeftWhereItWaitsWhenTheProgramCloses) {
    std::shared_ptr<int> looks;
    RunProgram({}, [&](CVantorelDlg&) {
        StubbornScanSim& sim = UseRequestSim<StubbornScanSim>();
        looks = sim.looks;
        UseProfile(QStringLiteral("Held Scan"), HeldScan(), std::make_unique<MSendPoints>());
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(10);
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };
        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil([&] { return sim.inside; }, 60.0));
        Stop();
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 3"));
        AppLog::TakeRecentLines();
    });
    ASSERT_TRUE(looks);
    EXPECT_TRUE(AppLog::TakeRecentLines()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral(
                        "Fiber: 1 suspended work that could not be ended is left where it waits")));
    // Passes of the loop after the close, each one that sleeps, resume nothing.
    const int looked = *looks;
    for (int pass = 0; pass < 10; ++pass) {
        bool fired = false;
        QTimer::singleShot(5, [&fired] { fired = true; });
        while (!fired)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_EQ(*looks, looked);
    // The wait it was left in no longer counts as running: the next program
    // on this thread finds its tracker free and runs.
    EXPECT_EQ(RunningWaits(), 0);
    bool ranAgain = false;
    RunProgram({}, [&](CVantorelDlg&) { ranAgain = true; });
    EXPECT_TRUE(ranAgain);
}

} // namespace

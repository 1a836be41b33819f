// A driver that ignores the host's stop holds the process's start beyond the
// bound the progress dialog waits for it: the start is given up, the request
// ends 3, and the request's processor goes with it. When the driver returns
// at last, with a point, with samples or with a scan point, on the
// simulator and on a tracker type whose discrete point hands its samples
// over at once, the program stays up, nothing of that start reaches the
// host, and the next request measures.
#include "framework/fiber.h"
#include "framework/log.h"
#include "framework/waits.h"
#include "hostrequesttestkit.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/process/multiptno.h"
#include "support/virtualclock.h"

#include <memory>

using namespace apptest;

namespace {

// What the deaf driver measures, and what it hands over once it lets go.
enum class LateReturn { Point, Samples, ScanPoint };

struct GivenUpRow {
    const char* name;
    LateReturn late;
    // The tracker type's discrete point hands its samples over at once.
    bool handsSamplesOverAtOnce;
};

constexpr quint32 kStopAtMs = 500;
// The driver lets go this long after the request, well past the dialog's bound.
constexpr quint32 kDriverReturnsAtMs = 8000;
constexpr int kLateSamples = 5;

const QString kGivenUpLine =
    QStringLiteral("The tracker process's start did not return within 5000 ms of its end (the "
                   "driver ignored its stop); it is given up");

// A driver whose point or scan ignores every stop while it is deaf, and then
// returns as if it had measured, handing over what the row asks for.
class DeafSim : public RequestSim {
public:
    using RequestSim::RequestSim;

    bool deaf = true;
    LateReturn late = LateReturn::Point;
    quint32 returnAt = 0;
    bool inside = false;
    int returned = 0;

    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        if (!deaf)
            return RequestSim::MeasureDiscretePt(rate, count, onController);
        HoldUntilDue();
        if (late == LateReturn::Samples)
            HandOver(kLateSamples);
        return Returned();
    }
    bool MeasureSpatialScan(double spacing, double rate, int samples, int pointLimit,
                            bool pauseAtBeamBreak) override {
        if (!deaf)
            return RequestSim::MeasureSpatialScan(spacing, rate, samples, pointLimit,
                                                  pauseAtBeamBreak);
        HoldUntilDue();
        HandOver(1);
        return Returned();
    }

private:
    void HoldUntilDue() {
        inside = true;
        while (Clock::GetTickCount() < returnAt)
            Delay(0.01, 1);
    }
    // Through the callback, as the driver hands over what it measured.
    void HandOver(int count) {
        for (int i = 0; i < count; ++i) {
            dataReady.Clear();
            dataReady.AddPt(currentPosition, 0.0);
            OnDataReady();
        }
    }
    bool Returned() {
        inside = false;
        ++returned;
        return true;
    }
};

std::unique_ptr<MAcquisition> PointOrScan(LateReturn late) {
    if (late == LateReturn::ScanPoint) {
        auto scan = std::make_unique<MSpatialScan>();
        scan->SetIncrement(0.005);
        scan->sampleRate.SetValue(50.0);
        scan->stopTrigger.SetValue(MultiPtNO::kStopOnBeamBreak);
        scan->startTrigger.SetValue(0);
        scan->delayBeforeMeas.SetValue(0.0);
        return scan;
    }
    auto point = std::make_unique<MSinglePt>();
    point->sampleOnController.SetValue(false);
    point->samplesPerPt.SetValue(kLateSamples);
    point->points.SetValue(1);
    point->sampleRate.SetValue(50.0);
    point->startTrigger.SetValue(0);
    point->delayBeforeMeas.SetValue(0.0);
    return point;
}

class GivenUpStartTest : public HostRequestTest, public ::testing::WithParamInterface<GivenUpRow> {
protected:
    int CompletionsOf(int number) const {
        int count = 0;
        for (const QJsonObject& object : host->received) {
            const QString name = object.value(QStringLiteral("class")).toString();
            if ((name == QStringLiteral("VXIPProcessCompleted") ||
                 name == QStringLiteral("VXIPMeasurementDone")) &&
                object.value(QStringLiteral("request")).toInt() == number)
                ++count;
        }
        return count;
    }
};

TEST_P(GivenUpStartTest, TheLateReturnReachesNothingAndTheNextRequestMeasures) {
    const GivenUpRow& row = GetParam();
    RunProgram({}, [&](CVantorelDlg&) {
        TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
        int type = wrapper.GetTrackerType();
        for (int t = 0; row.handsSamplesOverAtOnce && t < kTrackerTypeCount; ++t) {
            if (IsTrackerType(t) && TrackerTraits(t).resumesDiscretePoint &&
                !TrackerTraits(t).totalStation) {
                type = t;
                break;
            }
        }
        ASSERT_EQ(TrackerTraits(type).resumesDiscretePoint, row.handsSamplesOverAtOnce);
        DeafSim* made = nullptr;
        ASSERT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                made = new DeafSim(callback, false);
                return made;
            },
            type));
        wrapper.SetUpdateVXWhenNotMeasuring(false);
        this->sim = made;
        DeafSim& sim = *made;
        sim.late = row.late;
        ASSERT_TRUE(UseProfile(QStringLiteral("Deaf"), PointOrScan(row.late),
                               std::make_unique<MSendPoints>()));
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(10);
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };
        AppLog::TakeRecentLines();
        // Fibers an earlier program in this test run left where they wait.
        const int suspendedBefore = Fiber::SuspendedCount();
        const quint32 sentAt = clock.Now();
        sim.returnAt = sentAt + kDriverReturnsAtMs;
        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(
            PumpUntil([&] { return sim.inside && clock.Now() >= sentAt + kStopAtMs; }, 60.0));
        // Numbered by the test, so that no later request shares its number.
        SendRequest(QStringLiteral("VXIPMPMultiMeasure stop=true"));
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 3"));
        EXPECT_LT(clock.Now(), sim.returnAt);
        EXPECT_TRUE(sim.inside);

        // The driver lets go at last; the start it held ends without a trace.
        ASSERT_TRUE(PumpUntil(
            [&] { return sim.returned == 1 && Fiber::SuspendedCount() == suspendedBefore; }, 60.0))
            << "returned " << sim.returned << ", suspended " << Fiber::SuspendedCount() << " of "
            << suspendedBefore;
        CatchUpWithProgram();
        EXPECT_EQ(host->sim->Delivered(HostSim::Delivery::points), 0u);
        EXPECT_EQ(CompletionsOf(request), 1);
        EXPECT_EQ(AppLog::TakeRecentLines().filter(kGivenUpLine).size(), 1);

        // The next request measures, on the same driver now listening.
        sim.deaf = false;
        const int next = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        if (row.late == LateReturn::ScanPoint) {
            ASSERT_TRUE(PumpUntil(
                [&] { return host->sim->Delivered(HostSim::Delivery::points) > 0; }, 60.0));
            SendRequest(QStringLiteral("VXIPMPMultiMeasure stop=true"));
            ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(next).isEmpty(); }, 60.0));
            EXPECT_EQ(CompletionOf(next), QStringLiteral("MeasurementDone 2"));
        } else {
            ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(next).isEmpty(); }, 60.0));
            EXPECT_EQ(CompletionOf(next), QStringLiteral("MeasurementDone 2"));
            CatchUpWithProgram();
            EXPECT_EQ(host->sim->Delivered(HostSim::Delivery::points), 1u);
        }
        EXPECT_EQ(AppLog::TakeRecentLines().filter(kGivenUpLine).size(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(
    DeafDrivers, GivenUpStartTest,
    ::testing::Values(GivenUpRow{"PointOnTheSimulator", LateReturn::Point, false},
                      GivenUpRow{"SamplesOnTheSimulator", LateReturn::Samples, false},
                      GivenUpRow{"ScanPointOnTheSimulator", LateReturn::ScanPoint, false},
                      GivenUpRow{"PointHandedOverAtOnce", LateReturn::Point, true},
                      GivenUpRow{"SamplesHandedOverAtOnce", LateReturn::Samples, true},
                      GivenUpRow{"ScanPointHandedOverAtOnce", LateReturn::ScanPoint, true}),
    [](const ::testing::TestParamInfo<GivenUpRow>& info) { return std::string(info.param.name); });

} // namespace

// Line-scanner points through the AT960/930's scanner link: the simulated
// scanner service sends point chunks of one stripe each, the link's callback
// turns them into the host's frame and into the cloud or a stripe, and the
// hand-off gives them to a host that counts them. Arguments: stripes (1) or
// a plain cloud (0), and the minimum-angle filter on (1) or off (0). Reports
// scanner points per second.
#include "kestrane/drivers/lmf9x0/rdswindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "support/kestrane/recordingcallback.h"
#include "support/testenv.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "vendor/rds/rdsservice.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using Ruvav::Rds::Sim::Service;

constexpr int kPointsPerChunk = 1000;
constexpr int kChunksPerRound = 50;

// Counts the scanner points handed to it.
class CountingCallBack : public RecordingCallBack {
public:
    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool) override {
        counted += qint64(cloud.GetPointCount());
    }
    void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool) override {
        for (const VXIPScanStripe& stripe : stripes.stripes)
            counted += qint64(stripe.points.size());
    }
    void OnPosUpdate(const TkrData&, bool, bool) override {}
    qint64 counted = 0;
};

void BM_RdsScannerPoints(benchmark::State& state) {
    const auto service = Service::Start();
    CountingCallBack host;
    RuvavLMFLowLevel driver(&host);
    driver.LineScanThinningFactor = 1;
    driver.stripeMode = state.range(0) != 0;
    driver.LineScanMinAngleFilter = state.range(1) != 0;
    if (!driver.ConnectToRds()) {
        state.SkipWithError("the scanner service did not link");
        return;
    }
    service->ReportStatusPose(Ruvav::Rds::Api::PoseRecord{Ruvav::Rds::Api::kPoseScanStartB});
    QCoreApplication::sendPostedEvents();
    // A gently curved scan line, as a surface gives it, in millimetres.
    std::vector<std::array<double, 3>> line;
    for (int i = 0; i < kPointsPerChunk; ++i)
        line.push_back({0.1 * i, 2000.0 + std::sin(0.01 * i), 300.0});
    const QByteArray records = Service::PointRecords(line);
    host.counted = 0;
    for (auto _ : state) {
        for (int chunk = 0; chunk < kChunksPerRound; ++chunk)
            service->ReportPointChunk(kPointsPerChunk, records);
        QCoreApplication::sendPostedEvents();
        driver.DeliverScanCloud();
    }
    if (!driver.LineScanMinAngleFilter &&
        host.counted != qint64(state.iterations()) * kChunksPerRound * kPointsPerChunk)
        state.SkipWithError("points went missing");
    state.SetItemsProcessed(host.counted);
    driver.rdsMessenger.reset();
    Service::Stop();
}
BENCHMARK(BM_RdsScannerPoints)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"stripes", "filter"})
    ->Unit(benchmark::kMillisecond);

} // namespace

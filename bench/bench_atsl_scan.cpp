// ATS-L area-scan points through the driver: the simulated ATS-L raises
// measurement events of 100 or 1,000 scan points, a new stripe every 100
// points; the driver's area-scan arrival keeps them in its distance window,
// cuts them into stripes, colours them and buffers them, and each stripe
// change hands the buffered stripes to a host that counts their points.
// Reports points per second of the driver's part: the events' delivery, the
// point reads, the stripe buffering and the hand-off, without the simulator
// making the points. Run on a fresh driver and after a temporal scan's
// stream, as a session runs one before its area scan.
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "support/kestrane/takingcallback.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace lmf;

constexpr int kPointsPerRound = 10000;
constexpr int kPointsPerStripe = 100;

// Counts the stripe points handed to it.
class StripeCountingCallBack : public TakingCallBack {
public:
    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes, bool) override {
        for (const auto& stripe : stripes.stripes)
            counted += qint64(stripe.points.size());
    }
    void OnScannerMeasurementForVX(VXIPCloud&, bool) override {}
    qint64 counted = 0;
};

// Arguments: scan points per event; whether a temporal scan ran first.
void BM_AtslAreaScanPoints(benchmark::State& state) {
    SimTracker::ResetAll();
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    sim->SetRecording(false);
    StripeCountingCallBack host;
    RuvavLMFATSLLowLevel driver(&host);
    driver.SetRunInSimulation();
    if (!driver.StartTracker()) {
        state.SkipWithError("the simulated tracker did not start");
        return;
    }
    DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    if (state.range(1) != 0) {
        // A temporal scan's stream, its time origin armed as a run arms it.
        driver.timeBaseResetPending = true;
        sim->DeliverMeasurements(100, 10);
        DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    // As the area scan arms the driver: stripe clouds for the host.
    driver.m_bAreaScanActive = true;
    driver.m_bScanSendsCloud = true;
    driver.m_bScanSeparateClouds = false;
    driver.m_scanMinDistance = 0.5;
    driver.m_scanMaxDistance = 60.0;
    QList<SimScanPoint> points;
    for (int i = 0; i < kPointsPerRound; ++i) {
        SimScanPoint p;
        p.horizontalAngle = 0.001 * (i % kPointsPerStripe);
        p.verticalAngle = 90.0;
        p.distance = 5.0;
        p.stripe = 1 + i / kPointsPerStripe;
        p.firstSignal = 0.0005;
        p.secondSignal = 0.05;
        points.append(p);
    }
    const int perEvent = int(state.range(0));
    for (auto _ : state) {
        // The simulator making its points is not the driver's time.
        state.PauseTiming();
        driver.m_scanStripeIndex = 0;
        driver.m_scanRegionIndex = 1;
        sim->DeliverScanPoints(points, perEvent);
        state.ResumeTiming();
        DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
        driver.FlushScanBuffers();
    }
    if (host.counted != qint64(state.iterations()) * kPointsPerRound)
        state.SkipWithError("points went missing");
    state.SetItemsProcessed(host.counted);
    driver.TerminateTracker();
    SimTracker::ResetAll();
}
BENCHMARK(BM_AtslAreaScanPoints)
    ->ArgsProduct({{100, 1000}, {0, 1}})
    ->ArgNames({"perEvent", "afterTemporal"})
    ->Unit(benchmark::kMillisecond);

} // namespace

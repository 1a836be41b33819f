// AT960/930 stream results through the driver: the simulated AT960 raises
// measurement events of 1 or 100 stream results, 3D on a reflector or 6D on
// a probe; the driver turns them into records of its point set and posts
// its hand-off, and the messenger gives the set to a host that takes the
// points over. Reports points per second of the driver's part: the events'
// delivery, the result reads and the hand-off, without the simulator making
// the results.
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "support/kestrane/takingcallback.h"
#include "support/testenv.h"
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace lmf;

constexpr int kPointsPerRound = 10000;

// Arguments: results per event, and 1 for 6D results on a probe.
void BM_Lmf9x0StreamResults(benchmark::State& state) {
    SimTracker::ResetAll();
    const auto sim = SimTracker::Find(QStringLiteral("AT960Simulator"));
    sim->SetRecording(false);
    TakingCallBack host;
    RuvavLMFLowLevel driver(&host);
    driver.SetRunInSimulation();
    if (!driver.StartTracker()) {
        state.SkipWithError("the simulated tracker did not start");
        return;
    }
    if (state.range(1) != 0) {
        sim->AddProbe(QStringLiteral("T-Probe 1"), {{QStringLiteral("Tip1"), 999}}, 0);
        sim->SetSelectedTarget(QStringLiteral("T-Probe 1"));
    }
    DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    host.taken = 0;
    const int perEvent = int(state.range(0));
    for (auto _ : state) {
        // The simulator making its results is not the driver's time.
        state.PauseTiming();
        sim->DeliverMeasurements(kPointsPerRound, perEvent);
        state.ResumeTiming();
        DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    if (host.taken != qint64(state.iterations()) * kPointsPerRound)
        state.SkipWithError("points went missing");
    state.SetItemsProcessed(host.taken);
    driver.TerminateTracker();
    SimTracker::ResetAll();
}
BENCHMARK(BM_Lmf9x0StreamResults)
    ->ArgsProduct({{1, 100}, {0, 1}})
    ->ArgNames({"perEvent", "sixD"})
    ->Unit(benchmark::kMillisecond);

} // namespace

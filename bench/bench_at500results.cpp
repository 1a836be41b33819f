// AT500 stream results through the driver: the simulated AT500 raises
// measurement events of ten 3D stream results each; the driver turns them
// into records of its point set and posts its hand-off, and the messenger
// gives the set to a host that takes the points over. Reports points per
// second of the driver's part: the events' delivery, the result reads and
// the hand-off, without the simulator making the results.
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "support/kestrane/takingcallback.h"
#include "support/testenv.h"
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace lmf;

void BM_At500StreamResults(benchmark::State& state) {
    SimTracker::ResetAll();
    const auto sim = SimTracker::Find(QStringLiteral("at500simulator"));
    sim->SetRecording(false);
    TakingCallBack host;
    RuvavLMFAT500LowLevel driver(&host);
    driver.m_pTracker = CreateConnection()->Connect(QStringLiteral("at500simulator"));
    driver.AdviseLmfEventSinks(RuvavLMFBase::kModelAT500);
    const int perRound = int(state.range(0));
    for (auto _ : state) {
        // The simulator making its results is not the driver's time.
        state.PauseTiming();
        sim->DeliverMeasurements(perRound, 10);
        state.ResumeTiming();
        DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    if (host.taken != qint64(state.iterations()) * perRound)
        state.SkipWithError("points went missing");
    state.SetItemsProcessed(host.taken);
    driver.m_pTracker = nullptr;
    SimTracker::ResetAll();
}
BENCHMARK(BM_At500StreamResults)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

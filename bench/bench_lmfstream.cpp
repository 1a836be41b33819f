// LMF stream results through the connection point: the simulated tracker
// posts measurement events of ten results each, and a sink reads every
// result's position and time stamp, as a driver's measurement handler does.
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace lmf;

// Receives the connection point's events and reads results down to their single values, so that
// the round in the benchmark below costs interface queries and value reads as well as delivery.
class ReadingSink : public EventSink {
public:
    bool AnswersInterface(const IID& iid) const override {
        return iid == LmfMeasurementEvents::kIid;
    }
    // Events with another dispatch id are passed over. The results arrive as a plain LmfUnknown in
    // the second argument and must be queried for their own interface before they can be counted
    // or indexed.
    void Invoke(const IID&, int dispid, const EventArgs& args) override {
        if (dispid != LmfMeasurementEvents::MeasurementArrived)
            return;
        const auto results =
            std::get<LmfPtr<LmfUnknown>>(args.at(1)).Query<LmfMeasurementResults>();
        const int count = results->Count();
        for (int i = 0; i < count; ++i) {
            const auto result = results->Item(i).Query<LmfStreamResult3D>();
            const auto position = result->Position();
            // The sum has no meaning as a quantity; it gives each value read a use, and the
            // benchmark hands it to DoNotOptimize so that the reads cannot be dropped.
            sum += position->HorizontalAngle()->Value() + position->VerticalAngle()->Value() +
                   position->Distance()->Value() + result->TimeStamp();
            ++read;
        }
    }
    double sum = 0;
    qint64 read = 0;
};

void BM_LmfStreamResults(benchmark::State& state) {
    SimTracker::ResetAll();
    const auto sim = SimTracker::Find(QStringLiteral("AT960Simulator"));
    sim->SetRecording(false);
    const auto tracker = CreateConnection()->Connect(QStringLiteral("AT960Simulator"));
    auto sink = std::make_shared<ReadingSink>();
    quint32 cookie = 0;
    AfxConnectionAdvise(tracker->Measurement(), LmfMeasurementEvents::kIid, sink, true, cookie);
    const int perRound = int(state.range(0));
    for (auto _ : state) {
        // Posting and delivery are both timed here. With 10000 results in tens, one iteration
        // posts 1000 events, and the sink sees them when the queue is delivered.
        sim->DeliverMeasurements(perRound, 10);
        DeliverQueuedEvents();
    }
    // Three iterations of 10000 must leave read at 30000; a shortfall would otherwise pass for a
    // valid rate.
    if (sink->read != qint64(state.iterations()) * perRound)
        state.SkipWithError("results went missing");
    benchmark::DoNotOptimize(sink->sum);
    state.SetItemsProcessed(sink->read);
    SimTracker::ResetAll();
}
BENCHMARK(BM_LmfStreamResults)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Points per second through the multi-point base in each send mode and batch
// size (the driver's batches made and handed in, the processor dropping what
// it is sent), and a temporal scan end to end on the simulator through the
// wrapper, delays off.
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/model/mtriggers.h"
#include "kestrane/process/multiptno.h"
#include "ulvo/vector.h"

#include <benchmark/benchmark.h>
#include <climits>
#include <memory>

namespace {

// The values travel as benchmark arguments and are cast back in BM_ProcessData, so their order
// fixes the mode numbers in the report: Updates is 0, TouchTrigger 3.
enum SendMode { Updates, Polling, Cloud, TouchTrigger };

// Stands at the receiving end of the scan and steers it by its answers: at most one of the three
// mode questions is true, and for TouchTrigger none is, since that mode differs by its acquisition
// instead.
class DroppingProcessor : public UBProcessor {
public:
    explicit DroppingProcessor(SendMode mode) : UBProcessor(true, false, 0.0), m_mode(mode) {}
    void OnScanData(TkrDataSet& incoming) override {
        // The size has to be taken before Clear, or nothing would be counted.
        m_pointsReceived += int(incoming.GetSize());
        incoming.Clear();
    }
    bool SendingUpdates() override { return m_mode == Updates; }
    bool PollingOnly() override { return m_mode == Polling; }
    bool SendingCloudPts() override { return m_mode == Cloud; }
    int GetCloudBufferSize() override { return 1000; }

private:
    SendMode m_mode;
};

class BenchScan : public MultiPtNO {};

// Builds a wrapper on the simulator driver and sets the status flags by hand, so that a scan finds
// a started tracker locked on a reflector without a start-up sequence. The downcast holds only
// because the factory just above makes a SimLowLevel.
std::unique_ptr<TrackerWrapper> LockedSimulator() {
    auto wrapper = std::make_unique<TrackerWrapper>();
    wrapper->ReplaceDriver(
        [](TrackerLLCallBack* callback) { return new SimLowLevel(callback, false); }, 5);
    auto* sim = static_cast<SimLowLevel*>(wrapper->GetDriver());
    sim->simStatus->started = true;
    sim->simStatus->validDistance = true;
    sim->simStatus->tracking = true;
    sim->simStatus->onRetro = true;
    wrapper->EnsureMessengerWindow();
    return wrapper;
}

void BM_ProcessData(benchmark::State& state) {
    const auto mode = SendMode(state.range(0));
    const int batchSize = int(state.range(1));
    auto wrapper = LockedSimulator();
    DroppingProcessor processor(mode);
    MTemporalScan temporal;
    MTouchTrigger touch;
    // Binds a reference to one of the two acquisitions without a copy; the cast gives both arms
    // the base type. Both objects stand before the scan, so they outlive it.
    MAcquisition& acquisition = mode == TouchTrigger ? static_cast<MAcquisition&>(touch) : temporal;
    acquisition.startTrigger.SetValue(0);
    BenchScan scan;
    scan.SetOwner(wrapper.get());
    scan.SetProcessor(&processor);
    scan.SetAcquisition(acquisition);
    // Preparing comes after the owner, processor and acquisition are set, and a refusal ends the
    // run before anything is timed.
    if (!scan.PrepareToMeasure()) {
        state.SkipWithError("the scan could not prepare");
        return;
    }
    const Vector dhv(2.0, 10.0, 90.0);
    TkrDataSet batch;
    for (auto _ : state) {
        // Filling the batch is inside the timing, so the figures include the AddPt calls as well
        // as ProcessData.
        for (int i = 0; i < batchSize; ++i)
            batch.AddPt(dhv, 0.0);
        scan.ProcessData(batch, MultiPtNO::kStopOnPoints, UINT_MAX);
    }
    // Counts points and not calls: 1000 iterations with batches of 40 give 40000 items.
    state.SetItemsProcessed(state.iterations() * batchSize);
    state.counters["buffer"] = scan.GetBufferSize();
}
BENCHMARK(BM_ProcessData)
    ->ArgNames({"mode", "batch"})
    ->ArgsProduct({{Updates, Polling, Cloud, TouchTrigger}, {1, 40, 200}});

void BM_TemporalScanOnSimulator(benchmark::State& state) {
    auto wrapper = LockedSimulator();
    const int points = int(state.range(0));
    for (auto _ : state) {
        MTemporalScan acquisition;
        acquisition.startTrigger.SetValue(0);
        acquisition.sampleRate.SetValue(1000.0);
        acquisition.stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
        acquisition.points.SetValue(points);
        // A new processor for each scan keeps the count checked below to that scan's points alone.
        UBProcessor processor(true, false, 0.0);
        TkrProcessEndState endState;
        // The last send time is shared by all scans, so it is cleared lest one iteration's sending
        // affect the next.
        MultiPtNO::ForgetLastSendTime();
        wrapper->DoMeasurement(&acquisition, &processor, endState, 0);
        if (endState.ProcessEndCode != TkrProcessEndState::EndStateOk ||
            processor.GetPointsReceived() != points) {
            // SkipWithError does not leave a range-based loop by itself, hence the break.
            state.SkipWithError("the scan did not give its points");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * points);
}
// Wall time is used because CPU time would leave out whatever the scan spends waiting.
BENCHMARK(BM_TemporalScanOnSimulator)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

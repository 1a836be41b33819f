// The result processor's roads into the recording instrument: discrete
// points, updates and 6D frames ("All"), and scan batches of 1, 100 and 1000
// samples for points, clouds, updates and 6D frames. Reports points per
// second of wall time, so that a run on a loaded machine (a busy loop per
// core) shows what the load takes, and heap allocations per point made
// inside the processor's calls (a counting operator new and C allocator; the
// recording instrument only counts calls).
#include "kestrane/base/tkrdataset.h"
#include "kestrane/core/trackerwrapperlink.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mtarget.h"
#include "support/vantorel/recordingtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/recordinglinks.h"
#include "vantorel/results/tkrubprocessor.h"

#include "support/allocationcount.h"
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include <memory>
#include <new>
#include <vector>

namespace {

class SixD : public TrackerWrapperLink {
public:
    bool sixD = false;
    bool IsActiveTarget6D() override { return sixD; }
    bool ShowRMSInMonitor(double) override { return true; }
};

// The program's links with one active target and a recording instrument
// that only counts.
struct World {
    World() {
        app.store = &store;
        app.dialog = &dialog;
        app.instrument = &tracker;
        MTarget target;
        target.name = QStringLiteral("T1");
        target.probeRadius = 0.0127;
        store.AddTarget(target);
        store.targets[0]->active = true;
        tracker.recording = false;
    }
    RecordingApp app;
    RecordingDlg dialog;
    RecordingTracker tracker;
    MeasProfileWrapper store;
    SixD wrapper;
};

void Report(benchmark::State& state, long long points, long long allocations) {
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
    state.counters["allocs/point"] = points ? double(allocations) / double(points) : 0.0;
}

// One discrete point per iteration: the sample the tracker gathered, then
// the processor's road.
template <typename Operation> void DiscreteRoad(benchmark::State& state, bool sixD, int frames) {
    World world;
    Operation operation;
    operation.framesToSend.SetValue(frames);
    TkrUBProcessor processor(&world.tracker, &operation, true, false, 0.0);
    world.wrapper.sixD = sixD;
    processor.SetTrackerWrapper(&world.wrapper);
    long long points = 0;
    long long allocations = 0;
    const Vector dhv(5.0, 30.0, 85.0);
    for (auto _ : state) {
        if (sixD)
            processor.GetTkrDataSet().AddPt(dhv, 10.0, 20.0, 30.0, -1.0);
        else
            processor.GetTkrDataSet().AddPt(dhv, -1.0);
        Vector xyz;
        Vector polar;
        double rms = 0.0;
        Vector rotation;
        int rejected = 0;
        const long long before = g_allocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(processor.ProcessDiscretePt(
            1e9, xyz, polar, rms, rotation, rejected, false, 3.0, false, false, false, QString()));
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++points;
        if (points % 4096 == 0) {
            state.PauseTiming();
            processor.ClearStoredDataSet();
            state.ResumeTiming();
        }
    }
    Report(state, points, allocations);
}

// The tracker service's own averaging and storing of a point, which every
// discrete road runs first: the floor under the processor's figures.
void BM_DiscreteBaseOnly(benchmark::State& state) {
    UBProcessor processor(true, false, 0.0);
    long long points = 0;
    long long allocations = 0;
    const Vector dhv(5.0, 30.0, 85.0);
    for (auto _ : state) {
        processor.GetTkrDataSet().AddPt(dhv, -1.0);
        Vector xyz;
        Vector polar;
        double rms = 0.0;
        Vector rotation;
        int rejected = 0;
        const long long before = g_allocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(processor.ProcessDiscretePt(
            1e9, xyz, polar, rms, rotation, rejected, false, 3.0, false, false, false, QString()));
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++points;
        if (points % 4096 == 0) {
            state.PauseTiming();
            processor.ClearStoredDataSet();
            state.ResumeTiming();
        }
    }
    Report(state, points, allocations);
}

void BM_DiscretePoints(benchmark::State& state) {
    DiscreteRoad<MSendPoints>(state, false, 0);
}
void BM_DiscreteUpdates(benchmark::State& state) {
    DiscreteRoad<MSendUpdates>(state, false, 0);
}
void BM_DiscreteFramesAll(benchmark::State& state) {
    DiscreteRoad<MSendFrames>(state, true, 6);
}

// Batches made outside the timing, as the tracker service makes them, enough
// of them per timed stretch (1000 points) that the timer's own pause and
// resume, a few clock reads each, do not weigh on calls of one point; the
// processor's calls are timed and their allocations counted.
template <typename Operation> void ScanRoad(benchmark::State& state, bool sixD) {
    World world;
    Operation operation;
    operation.framesToSend.SetValue(6);
    TkrUBProcessor processor(&world.tracker, &operation, true, false, 0.0);
    const int n = int(state.range(0));
    std::vector<TkrDataSet> batches(std::size_t(std::max(1, 1000 / n)));
    long long points = 0;
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (TkrDataSet& batch : batches) {
            batch.Clear();
            for (int i = 0; i < n; ++i) {
                const Vector dhv(5.0, 30.0 + 0.001 * i, 85.0);
                if (sixD)
                    batch.AddPt(dhv, 10.0, 20.0, 30.0, 0.001 * i);
                else
                    batch.AddPt(dhv, 0.001 * i);
            }
        }
        processor.ClearStoredDataSet();
        state.ResumeTiming();
        const long long before = g_allocations.load(std::memory_order_relaxed);
        for (TkrDataSet& batch : batches)
            processor.OnScanData(batch);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        points += static_cast<long long>(n) * static_cast<long long>(batches.size());
    }
    Report(state, points, allocations);
}

void BM_ScanPoints(benchmark::State& state) {
    ScanRoad<MSendPoints>(state, false);
}
void BM_ScanClouds(benchmark::State& state) {
    ScanRoad<MSendCloudPts>(state, false);
}
void BM_ScanUpdates(benchmark::State& state) {
    ScanRoad<MSendUpdates>(state, false);
}
void BM_ScanFramesAll(benchmark::State& state) {
    ScanRoad<MSendFrames>(state, true);
}

} // namespace

BENCHMARK(BM_DiscreteBaseOnly)->UseRealTime();
BENCHMARK(BM_DiscretePoints)->UseRealTime();
BENCHMARK(BM_DiscreteUpdates)->UseRealTime();
BENCHMARK(BM_DiscreteFramesAll)->UseRealTime();
BENCHMARK(BM_ScanPoints)->Arg(1)->Arg(100)->Arg(1000)->UseRealTime();
BENCHMARK(BM_ScanClouds)->Arg(1)->Arg(100)->Arg(1000)->UseRealTime();
BENCHMARK(BM_ScanUpdates)->Arg(1)->Arg(100)->Arg(1000)->UseRealTime();
BENCHMARK(BM_ScanFramesAll)->Arg(1)->Arg(100)->Arg(1000)->UseRealTime();

// The profile store's file: saving and loading the store a first start makes
// (targets, catalogue and the simulated tracker's profile set) and a store of
// 500 profiles, on disk in the data root; the same bytes read from memory
// are the floor for a load from disk.
#include "framework/archive.h"
#include "framework/settings.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/mprofile.h"
#include "plimbar/gfitprofilewrapper.h"
#include "ulvo/ulvoserialize.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/recordinglinks.h"

#include <QBuffer>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// The links a store's default builders ask, and the store itself: the
// defaults of a first start, then copies of its profiles up to the count
// asked for (0: the defaults alone).
struct StoreWorld {
    explicit StoreWorld(int profiles) {
        app.box = &box;
        app.store = &store;
        app.dialog = &dialog;
        app.instrument = &instrument;
        app.fitProfiles = &fitProfiles;
        fitProfiles.MakeDefaultProfiles();
        store.BuildDefaultTargets();
        store.BuildDefaultAcquisitions();
        store.BuildDefaultOperations();
        store.BuildDefaultProfiles();
        store.AddMissingDefaultProfiles();
        const int defaults = store.profiles.GetSize();
        for (int i = 0; defaults > 0 && store.profiles.GetSize() < profiles; ++i) {
            MProfile copy(*store.profiles[i % defaults]);
            copy.name = QStringLiteral("Profile %1").arg(i + 1);
            store.AddProfile(copy);
        }
        path = QStringLiteral("C:\\Vexlar Data\\bench-%1.msp").arg(profiles);
    }
    RecordingApp app;
    RecordingDlg dialog;
    RecordingInstrument instrument;
    GFitProfileWrapper fitProfiles;
    TkrUserBox box;
    MeasProfileWrapper store;
    QString path;
};

void Report(benchmark::State& state, const StoreWorld& world, qint64 bytes) {
    state.SetBytesProcessed(qint64(state.iterations()) * bytes);
    state.counters["profiles"] = double(world.store.profiles.GetSize());
    state.counters["file bytes"] = double(bytes);
}

qint64 FileSize(const StoreWorld& world) {
    return QFile(DataPaths::MapPath(world.path)).size();
}

void BM_ProfileStoreSave(benchmark::State& state) {
    StoreWorld world(int(state.range(0)));
    for (auto _ : state) {
        if (UlvoSerialize::WriteUsingSerialize(world.path, world.store) != UlvoSerialize::WriteOk)
            state.SkipWithError("the store was not written");
    }
    Report(state, world, FileSize(world));
}

void BM_ProfileStoreLoadFromDisk(benchmark::State& state) {
    StoreWorld world(int(state.range(0)));
    UlvoSerialize::WriteUsingSerialize(world.path, world.store);
    for (auto _ : state) {
        MeasProfileWrapper read;
        if (UlvoSerialize::ReadUsingSerialize(world.path, &read) != UlvoSerialize::ReadOk)
            state.SkipWithError("the store was not read");
        benchmark::DoNotOptimize(read.profiles.GetSize());
    }
    Report(state, world, FileSize(world));
}

void BM_ProfileStoreLoadFromMemory(benchmark::State& state) {
    StoreWorld world(int(state.range(0)));
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    {
        CArchive ar(&written, CArchive::store);
        world.store.Serialize(ar);
        ar.Flush();
    }
    const QByteArray bytes = written.data();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        MeasProfileWrapper read;
        CArchive ar(&buffer, CArchive::load);
        read.Serialize(ar);
        benchmark::DoNotOptimize(read.profiles.GetSize());
    }
    Report(state, world, bytes.size());
}

} // namespace

BENCHMARK(BM_ProfileStoreSave)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileStoreLoadFromDisk)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileStoreLoadFromMemory)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

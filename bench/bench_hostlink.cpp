// The host link's frames: encoding and decoding a measurement request and a
// stream of small packets, apart from any socket.
#include "ulvo/hostlink/framecodec.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_requests.h"

#include <benchmark/benchmark.h>

namespace {

// Times HostFrame::Encode and FrameDecoder on byte arrays in memory. BatchOf builds a request with
// the wanted number of points, each with its own name and coordinates, which one benchmark encodes
// and another decodes from a frame encoded beforehand. The heartbeat benchmark decodes many small
// frames joined into one array.
VXIPMeasureBatchOfPoints BatchOf(int points) {
    VXIPMeasureBatchOfPoints batch;
    batch.requestNumber = 1;
    for (int i = 0; i < points; ++i)
        batch.points.push_back(
            {QStringLiteral("G"), QStringLiteral("t%1").arg(i), Vector(i, 2.0 * i, 3.0 * i)});
    return batch;
}

void EncodeBatch(benchmark::State& state) {
    const VXIPMeasureBatchOfPoints batch = BatchOf(int(state.range(0)));
    QByteArray frame;
    for (auto _ : state) {
        HostFrame::Encode(batch, frame, nullptr);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(EncodeBatch)->Arg(1)->Arg(100)->Arg(10000);

void DecodeBatch(benchmark::State& state) {
    QByteArray frame;
    HostFrame::Encode(BatchOf(int(state.range(0))), frame, nullptr);
    for (auto _ : state) {
        // The decoder is fed through Append, so each iteration starts with a new one; its
        // construction and the Append count in the time.
        FrameDecoder decoder;
        decoder.Append(frame);
        benchmark::DoNotOptimize(decoder.Next());
    }
    state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(DecodeBatch)->Arg(1)->Arg(100)->Arg(10000);

void DecodeStreamOfHeartbeats(benchmark::State& state) {
    QByteArray stream;
    for (int i = 0; i < 1000; ++i) {
        VXIPHeartbeat heartbeat;
        heartbeat.sequence = quint32(i);
        QByteArray frame;
        HostFrame::Encode(heartbeat, frame, nullptr);
        stream.append(frame);
    }
    for (auto _ : state) {
        FrameDecoder decoder;
        decoder.Append(stream);
        int packets = 0;
        // Next is called until it yields nothing, so a single Append of the joined frames feeds
        // the whole loop.
        while (decoder.Next())
            ++packets;
        benchmark::DoNotOptimize(packets);
    }
    // The 1000 is the number of heartbeats encoded above; the two must change together.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(DecodeStreamOfHeartbeats);

} // namespace

BENCHMARK_MAIN();

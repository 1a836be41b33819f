// The emScon codec: result packets cut from a received stream and decoded,
// as the drivers' link does with every packet the server sends.
#include "kestrane/drivers/emscon/escodec.h"

#include <QtEndian>
#include <benchmark/benchmark.h>
#include <bit>
#include <vector>

using namespace EsCodec;

namespace {

void PutInt(std::vector<char>& bytes, size_t at, qint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}

void PutDouble(std::vector<char>& bytes, size_t at, double value) {
    qToLittleEndian(std::bit_cast<quint64>(value), bytes.data() + at);
}

// `count` packets of the type, each `size` bytes with a few fields set.
std::vector<char> Stream(qint32 type, int size, int count) {
    std::vector<char> bytes(size_t(size) * size_t(count));
    for (int i = 0; i < count; ++i) {
        const size_t at = size_t(size) * size_t(i);
        PutInt(bytes, at, size);
        PutInt(bytes, at + 4, type);
        PutDouble(bytes, at + 20, 0.001 * i);
        PutDouble(bytes, at + 28, 1.5);
        PutDouble(bytes, at + 36, 3.25);
    }
    return bytes;
}

// Cuts the stream into frames and decodes each; the packets decoded.
qint64 DecodeStream(const std::vector<char>& stream, ReceivedPacket& packet) {
    qint64 decoded = 0;
    const qsizetype length = qsizetype(stream.size());
    for (qsizetype at = 0; at < length;) {
        const Frame frame = NextFrame(stream.data() + at, length - at);
        if (frame.kind != Frame::packet)
            break;
        decoded += DecodePacket(stream.data() + at, frame.packetSize, packet) ? 1 : 0;
        at += frame.packetSize;
    }
    return decoded;
}

void DecodeSingleResults(benchmark::State& state) {
    const std::vector<char> stream = Stream(typeSingleMeasurement, 156, 1000);
    ReceivedPacket packet;
    qint64 packets = 0;
    for (auto _ : state) {
        packets += DecodeStream(stream, packet);
        benchmark::DoNotOptimize(packet);
    }
    state.counters["packets/s"] = benchmark::Counter(double(packets), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeSingleResults);

void DecodeMultiResults(benchmark::State& state) {
    // 100 records of 36 bytes after the 48-byte head.
    std::vector<char> stream = Stream(typeMultiMeasurement, 48 + 36 * 100, 100);
    for (size_t at = 0; at < stream.size(); at += 48 + 36 * 100)
        PutInt(stream, at + 12, 100);
    ReceivedPacket packet;
    qint64 packets = 0;
    for (auto _ : state) {
        packets += DecodeStream(stream, packet);
        benchmark::DoNotOptimize(packet);
    }
    state.counters["packets/s"] = benchmark::Counter(double(packets), benchmark::Counter::kIsRate);
    state.counters["records/s"] =
        benchmark::Counter(double(packets) * 100, benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeMultiResults);

void EncodeCommands(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(GoToPosition(0.1, 1.5, 3.25, 1));
        benchmark::DoNotOptimize(SetStationaryParameters(2.0, 1));
    }
}
BENCHMARK(EncodeCommands);

} // namespace

BENCHMARK_MAIN();

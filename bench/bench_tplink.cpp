// TP-Link measurement packets as the link handles them: each received block
// copied into its own packet, checked for an error and classified, queued,
// then taken from the queue and its point records decoded.
#include "kestrane/drivers/tplink/measpacket.h"
#include "kestrane/drivers/tplink/tppacket.h"

#include <QtEndian>
#include <benchmark/benchmark.h>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 100;

// "MEAS", a '/' and a 4-byte field, the record count, then the records.
TPPacket MeasBlock() {
    TPPacket packet;
    char* b = packet.bytes.data();
    std::memcpy(b, "MEAS/", 5);
    b[9] = '/';
    qToLittleEndian(qint32(kRecords), b + TPReply::kMeasCountOffset);
    b[14] = '/';
    for (int i = 0; i < kRecords; ++i) {
        char* r = b + TPReply::kMeasFirstRecord + i * TPReply::kMeasRecordSize;
        r[0] = '0';
        qToLittleEndian(std::bit_cast<quint64>(0.001 * i), r + 1);
        qToLittleEndian(std::bit_cast<quint64>(1.5), r + 9);
        qToLittleEndian(std::bit_cast<quint64>(2.0 + 0.0001 * i), r + 17);
    }
    packet.received = TPReply::kMeasFirstRecord + kRecords * TPReply::kMeasRecordSize;
    return packet;
}

void BM_TPMeasPacketsDecodedAndQueued(benchmark::State& state) {
    const TPPacket received = MeasBlock();
    TPMeasQueue queue;
    std::vector<TPReply::MeasRecord> records;
    for (auto _ : state) {
        auto packet = std::make_unique<TPPacket>(received);
        if (TPReply::IsError(*packet) ||
            TPReply::Classify(TPReply::Name(*packet)) != TPReply::classMeasurement) {
            state.SkipWithError("not a measurement packet");
            break;
        }
        queue.Append(std::make_unique<MeasPacket>(std::move(packet)));
        TPReply::DecodeMeas(queue.First()->Packet(), records);
        benchmark::DoNotOptimize(records.data());
        queue.RemoveFirst();
    }
    if (records.size() != size_t(kRecords))
        state.SkipWithError("records lost");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TPMeasPacketsDecodedAndQueued);

} // namespace

BENCHMARK_MAIN();

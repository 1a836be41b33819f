// The emScon link's receive over a sequence of reads: the input is cut into
// arrivals (a length byte, then that many bytes; a length of 0 starts a new
// connection), and after each arrival every step the receiver takes is
// checked against the bytes that arrived: a packet is exactly the bytes at
// the head of the stream, within 8 and 65,536, a refused header puts the
// receiver out of step until the next connection, and nothing is held back
// that was whole.
#include "fuzztarget.h"
#include "kestrane/drivers/emscon/escodec.h"
#include "kestrane/drivers/emscon/esreceiver.h"

#include <QByteArray>
#include <QIODevice>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace EsCodec;

namespace {

// A sequential device that hands out what was fed to it, as a socket hands
// out what arrived.
class ArrivalStream : public QIODevice {
public:
    ArrivalStream() { open(QIODevice::ReadOnly); }
    void Feed(const char* bytes, qsizetype size) { m_pending.append(bytes, size); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return m_pending.size() + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min<qint64>(maxSize, m_pending.size());
        std::memcpy(data, m_pending.constData(), size_t(n));
        m_pending.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_pending;
};

void Check(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

FUZZ_TEST_ONE_INPUT(EsReceiverFuzz) {
    // One receiver for every input, each input on a new connection, as the
    // link keeps its receiver across connections: making its packet buffer
    // again costs more than a short input.
    static EsReceiver receiver;
    receiver.Reset();
    auto stream = std::make_unique<ArrivalStream>();
    // What arrived and was not taken yet, as the receiver must see it.
    QByteArray unread;
    ReceivedPacket decoded;
    for (std::size_t at = 0; at < size;) {
        const std::size_t declared = data[at++];
        const std::size_t length = std::min(declared, size - at);
        if (length == 0) {
            stream = std::make_unique<ArrivalStream>();
            receiver.Reset();
            unread.clear();
            continue;
        }
        stream->Feed(reinterpret_cast<const char*>(data + at), qsizetype(length));
        unread.append(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;
        for (;;) {
            const bool wasInStep = receiver.InStep();
            const bool waiting = receiver.StepWaiting(*stream);
            const EsReceiver::Step step = receiver.Next(*stream);
            Check(waiting == (step.kind != EsReceiver::Step::none));
            if (step.kind == EsReceiver::Step::none) {
                // Out of step nothing is read; in step, nothing whole is held.
                Check(!wasInStep ||
                      NextFrame(unread.constData(), unread.size()).kind == Frame::incomplete);
                Check(stream->bytesAvailable() == unread.size());
                break;
            }
            Check(wasInStep);
            const Frame frame = NextFrame(unread.constData(), unread.size());
            Check(step.packetSize == frame.packetSize);
            if (step.kind != EsReceiver::Step::packet) {
                Check(!receiver.InStep());
                Check(step.kind == EsReceiver::Step::invalidSize
                          ? frame.kind == Frame::invalidSize && step.packetSize < kHeaderSize
                          : frame.kind == Frame::overrun && step.packetSize > kMaxPacketSize);
                Check(step.bytesWaiting >= 0 && step.bytesWaiting <= unread.size());
                continue;
            }
            Check(frame.kind == Frame::packet);
            Check(step.packetSize >= kHeaderSize && step.packetSize <= kMaxPacketSize);
            Check(std::memcmp(receiver.Packet(), unread.constData(), size_t(step.packetSize)) == 0);
            unread.remove(0, step.packetSize);
            DecodePacket(receiver.Packet(), step.packetSize, decoded);
        }
    }
    return 0;
}

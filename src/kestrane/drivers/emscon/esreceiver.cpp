/*
 * Cuts the received byte stream into packets: a peeked header decides what comes next, and bytes
 * leave the stream only for a whole packet, into one buffer that each packet overwrites.
 */
#include "kestrane/drivers/emscon/esreceiver.h"

#include <QIODevice>
#include <algorithm>

using namespace EsCodec;

EsReceiver::EsReceiver() : m_buffer(kMaxPacketSize) {}

Frame EsReceiver::Peek(QIODevice& stream) const {
    char header[kHeaderSize];
    const qint64 peeked = stream.peek(header, kHeaderSize);
    if (peeked < kHeaderSize)
        return {};
    // The header's size against everything buffered behind it.
    return NextFrame(header, std::max<qint64>(peeked, stream.bytesAvailable()));
}

bool EsReceiver::StepWaiting(QIODevice& stream) const {
    return m_inStep && Peek(stream).kind != Frame::incomplete;
}

EsReceiver::Step EsReceiver::Next(QIODevice& stream) {
    if (!m_inStep)
        return {};
    const Frame frame = Peek(stream);
    // Both sides are held at 0 or more, so a declared size below the header's gives 0; a body of
    // 100 bytes with 40 buffered gives 40.
    const qint64 waiting =
        std::min<qint64>(std::max<qint64>(stream.bytesAvailable() - kHeaderSize, 0),
                         std::max<qint64>(qint64(frame.packetSize) - kHeaderSize, 0));
    switch (frame.kind) {
    case Frame::incomplete:
        return {};
    case Frame::invalidSize:
        // The refusal is handed out once; later calls give none until Reset.
        m_inStep = false;
        return {Step::invalidSize, frame.packetSize, waiting};
    case Frame::overrun:
        m_inStep = false;
        return {Step::overrun, frame.packetSize, waiting};
    case Frame::packet:
        break;
    }
    // Peeking left the header in the stream, so this read takes it too and the body starts
    // kHeaderSize bytes into the buffer.
    const qint64 read = stream.read(m_buffer.data(), frame.packetSize);
    if (read != frame.packetSize) {
        // The device gave less than it said it held: the rest of the stream
        // no longer lines up with its headers.
        m_inStep = false;
        return {};
    }
    return {Step::packet, frame.packetSize, frame.packetSize - kHeaderSize};
}

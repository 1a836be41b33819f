#pragma once
// The receive side of the emScon link, apart from the socket and the driver:
// takes the packets one at a time off the head of the received stream. A
// header whose size is shorter than the header itself or longer than any
// packet leaves the stream out of step for good: the receiver then refuses
// everything until it is reset for a new connection.
#include "kestrane/drivers/emscon/escodec.h"

#include <QtGlobal>
#include <vector>

class QIODevice;

class EsReceiver {
public:
    struct Step {
        enum Kind {
            // Nothing to hand on yet: no whole packet is there, or the
            // stream is out of step.
            none,
            // A whole packet, taken off the stream into Packet().
            packet,
            // The header declares fewer bytes than the header has.
            invalidSize,
            // The header declares more than 65,536 bytes.
            overrun,
        };
        Kind kind = none;
        // The size the header declared.
        qint32 packetSize = 0;
        // Bytes of the stream behind the header, up to the declared size.
        qint64 bytesWaiting = 0;
    };

    EsReceiver();

    // Takes the next packet off the stream when it is whole; a refused
    // header stays unread and puts the receiver out of step.
    Step Next(QIODevice& stream);
    // Whether Next would give a packet or a refusal now.
    bool StepWaiting(QIODevice& stream) const;
    // The last packet Next gave.
    const char* Packet() const { return m_buffer.data(); }
    // False once a header was refused, until Reset.
    bool InStep() const { return m_inStep; }
    // A new connection: nothing of the old stream counts.
    void Reset() { m_inStep = true; }

private:
    EsCodec::Frame Peek(QIODevice& stream) const;

    std::vector<char> m_buffer;
    bool m_inStep = true;
};

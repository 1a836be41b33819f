#pragma once
// A received measurement packet and the driver's queue of them: the receive
// thread appends, the user-interface thread looks at the first packet and
// removes it. The lock is held only for those steps, never while a packet is
// handled.
#include "framework/object.h"
#include "kestrane/drivers/tplink/tppacket.h"

#include <deque>
#include <memory>
#include <mutex>

class MeasPacket : public CObject {
    DECLARE_DYNAMIC(MeasPacket)
public:
    explicit MeasPacket(std::unique_ptr<TPPacket> packet) : m_packet(std::move(packet)) {}

    const TPPacket& Packet() const { return *m_packet; }

private:
    std::unique_ptr<TPPacket> m_packet;
};

class TPMeasQueue {
public:
    // The new packet's index.
    int Append(std::unique_ptr<MeasPacket> packet);
    // The first packet, null when the queue is empty. It stays valid until
    // the caller removes it: only the user-interface thread removes.
    MeasPacket* First() const;
    void RemoveFirst();
    // Frees every queued packet.
    void Clear();
    int Size() const;

private:
    mutable std::mutex m_lock;
    std::deque<std::unique_ptr<MeasPacket>> m_packets;
};

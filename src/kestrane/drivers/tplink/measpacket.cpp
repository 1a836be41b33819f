/*
 * Keeps received packets in arrival order behind one mutex and owns them until they are removed.
 */
#include "kestrane/drivers/tplink/measpacket.h"

IMPLEMENT_DYNAMIC(MeasPacket, CObject)

int TPMeasQueue::Append(std::unique_ptr<MeasPacket> packet) {
    std::lock_guard lock(m_lock);
    m_packets.push_back(std::move(packet));
    return int(m_packets.size()) - 1;
}

MeasPacket* TPMeasQueue::First() const {
    std::lock_guard lock(m_lock);
    return m_packets.empty() ? nullptr : m_packets.front().get();
}

void TPMeasQueue::RemoveFirst() {
    // Declared outside the inner block, so the packet is destroyed after the lock is released and
    // the appending thread does not wait for it.
    std::unique_ptr<MeasPacket> first;
    {
        std::lock_guard lock(m_lock);
        if (m_packets.empty())
            return;
        first = std::move(m_packets.front());
        m_packets.pop_front();
    }
}

void TPMeasQueue::Clear() {
    std::deque<std::unique_ptr<MeasPacket>> dropped;
    {
        std::lock_guard lock(m_lock);
        dropped.swap(m_packets);
    }
}

int TPMeasQueue::Size() const {
    std::lock_guard lock(m_lock);
    return int(m_packets.size());
}

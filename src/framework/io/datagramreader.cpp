#include "framework/io/datagramreader.h"

#include "framework/clock.h"
#include "framework/log.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QUdpSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// What one read's buffers may take together; a datagram's share is its
// bound, and one read takes at most kMostSlots datagrams.
constexpr qint64 kSlotBytes = 256 * 1024;
constexpr int kMostSlots = 64;

quint16 PortOf(const sockaddr* address) {
    if (address->sa_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
    if (address->sa_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port);
    return 0;
}

// A sender's address and port as bytes, to tell senders apart cheaply.
QByteArray SenderKey(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        QByteArray key(reinterpret_cast<const char*>(&in->sin_addr), sizeof in->sin_addr);
        key.append(reinterpret_cast<const char*>(&in->sin_port), sizeof in->sin_port);
        return key;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        QByteArray key(reinterpret_cast<const char*>(&in6->sin6_addr), sizeof in6->sin6_addr);
        key.append(reinterpret_cast<const char*>(&in6->sin6_port), sizeof in6->sin6_port);
        return key;
    }
    return {};
}

// The address part of a sender's key: all but its port.
QByteArray AddressOf(const QByteArray& senderKey) {
    return senderKey.chopped(std::min<qsizetype>(senderKey.size(), 2));
}

} // namespace

// The buffers of one read, kept from one to the next.
struct DatagramReader::ReadBuffers {
    explicit ReadBuffers(qint64 datagramBytes)
        : bytes(std::max<qint64>(datagramBytes, 1)),
          count(int(std::clamp<qint64>(kSlotBytes / bytes, 1, kMostSlots))),
          data(size_t(bytes) * size_t(count)), senders(size_t(count)), vectors(size_t(count)),
          headers(size_t(count)) {}

    // Made ready for the next read: the system writes the lengths back.
    void Prepare() {
        for (int i = 0; i < count; ++i) {
            vectors[size_t(i)] = {data.data() + size_t(i) * size_t(bytes), size_t(bytes)};
            msghdr& header = headers[size_t(i)].msg_hdr;
            header = {};
            header.msg_name = &senders[size_t(i)];
            header.msg_namelen = sizeof(sockaddr_storage);
            header.msg_iov = &vectors[size_t(i)];
            header.msg_iovlen = 1;
            headers[size_t(i)].msg_len = 0;
        }
    }

    qint64 bytes;
    int count;
    std::vector<char> data;
    std::vector<sockaddr_storage> senders;
    std::vector<iovec> vectors;
    std::vector<mmsghdr> headers;
};

DatagramReader::DatagramReader(QUdpSocket* socket, const QString& name, Bounds bounds,
                               SenderFilter filter, Urgency urgency, Handler handler)
    : QObject(socket), m_socket(socket), m_name(name), m_bounds(bounds),
      m_filter(std::move(filter)), m_urgency(std::move(urgency)), m_handler(std::move(handler)),
      m_buffers(std::make_unique<ReadBuffers>(bounds.datagramBytes)) {
    m_descriptor = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (m_descriptor < 0) {
        AppLog::Error(QStringLiteral("%1: the socket cannot be read: %2")
                          .arg(m_name, QString::fromLocal8Bit(strerror(errno))));
        m_stopped = true;
        return;
    }
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { ReadPass(); });
}

DatagramReader::~DatagramReader() {
    delete m_notifier;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void DatagramReader::Stop() {
    m_stopped = true;
    m_urgent.clear();
    m_urgentCount = 0;
    m_queue.clear();
    m_queuedBySender.clear();
    m_queuedByAddress.clear();
    if (m_notifier)
        m_notifier->setEnabled(false);
}

void DatagramReader::ReadPass() {
    QElapsedTimer pass;
    pass.start();
    const qint64 budget = qint64(m_bounds.passMs) * 1'000'000;
    // A sender is judged afresh in each pass: what the filter asks may change.
    m_judgedLength = 0;
    // A read that takes fewer than it could found the socket empty.
    while (!m_stopped && ReadSome() == m_buffers->count && pass.nsecsElapsed() < budget) {
    }
    if (Waiting() > 0)
        PostPass();
}

int DatagramReader::ReadSome() {
    ReadBuffers& buffers = *m_buffers;
    buffers.Prepare();
    int taken = -1;
    do {
        taken = ::recvmmsg(m_descriptor, buffers.headers.data(), unsigned(buffers.count),
                           MSG_DONTWAIT, nullptr);
    } while (taken < 0 && errno == EINTR);
    if (taken < 0) {
        // Empty; any other error (one a sent datagram left) is taken by this
        // read, and the socket is read again on the next pass.
        return 0;
    }
    for (int i = 0; i < taken && !m_stopped; ++i) {
        const mmsghdr& header = buffers.headers[size_t(i)];
        const sockaddr_storage& sender = buffers.senders[size_t(i)];
        if (!Admits(sender, header.msg_hdr.msg_namelen))
            continue;
        Sift(buffers.data.data() + size_t(i) * size_t(buffers.bytes),
             std::min<qint64>(header.msg_len, buffers.bytes), sender);
    }
    m_readCount += quint64(taken);
    return taken;
}

bool DatagramReader::Admits(const sockaddr_storage& sender, socklen_t length) {
    // A flood comes from one sender: its verdict holds for the rest of the
    // pass, so each further datagram of it costs one comparison.
    if (m_judgedLength == length && std::memcmp(&m_judged, &sender, size_t(length)) == 0)
        return m_judgedKept;
    m_judgedLength = 0;
    const auto* address = reinterpret_cast<const sockaddr*>(&sender);
    m_judgedKept = m_filter(QHostAddress(address), PortOf(address));
    if (length > 0 && size_t(length) <= sizeof m_judged) {
        std::memcpy(&m_judged, &sender, size_t(length));
        m_judgedLength = length;
    }
    return m_judgedKept;
}

void DatagramReader::Sift(const char* data, qsizetype size, const sockaddr_storage& sender) {
    const QByteArray view = QByteArray::fromRawData(data, size);
    const bool urgent = m_urgency && m_urgency(view);
    const auto* address = reinterpret_cast<const sockaddr*>(&sender);
    const QByteArray key = SenderKey(address);
    if (urgent && m_urgentCount >= m_bounds.urgentQueued) {
        // Urgent datagrams are alike (a stop): the newest does whatever the
        // oldest waiting would have, from later in the order, so the oldest
        // gives way. What it took along stays ahead of the rest.
        for (qsizetype i = 0; i < m_urgent.size(); ++i) {
            if (m_urgent[i].urgent) {
                m_urgent.removeAt(i);
                --m_urgentCount;
                break;
            }
        }
        NoteDrop(m_urgentCount);
    } else if (!urgent && m_queue.size() >= m_bounds.queued && !MakeRoomFor(key)) {
        NoteDrop(m_queue.size());
        return;
    }
    QNetworkDatagram datagram(QByteArray(data, size));
    datagram.setSender(QHostAddress(address), PortOf(address));
    if (!urgent) {
        ++m_queuedBySender[key];
        ++m_queuedByAddress[AddressOf(key)];
        m_queue.append({std::move(datagram), key, false});
        return;
    }
    // The sender's earlier datagrams go ahead with it, in their order.
    if (m_queuedBySender.contains(key)) {
        for (qsizetype i = 0; i < m_queue.size();) {
            if (m_queue[i].sender == key) {
                Forget(m_queue[i]);
                m_urgent.append(m_queue.takeAt(i));
            } else {
                ++i;
            }
        }
    }
    m_urgent.append({std::move(datagram), key, true});
    ++m_urgentCount;
}

bool DatagramReader::MakeRoomFor(const QByteArray& sender) {
    // Between addresses first, so that a flood from many ports of one
    // address crowds out no other address; then between the ports of the
    // newcomer's own address.
    const QByteArray address = AddressOf(sender);
    QByteArray crowding;
    int most = m_queuedByAddress.value(address) + 1;
    for (auto it = m_queuedByAddress.cbegin(); it != m_queuedByAddress.cend(); ++it) {
        if (it.key() != address && it.value() > most) {
            crowding = it.key();
            most = it.value();
        }
    }
    const bool byAddress = !crowding.isEmpty();
    if (!byAddress) {
        most = m_queuedBySender.value(sender) + 1;
        for (auto it = m_queuedBySender.cbegin(); it != m_queuedBySender.cend(); ++it) {
            if (it.key() != sender && it.value() > most && AddressOf(it.key()) == address) {
                crowding = it.key();
                most = it.value();
            }
        }
        if (crowding.isEmpty())
            return false;
    }
    for (qsizetype i = m_queue.size() - 1; i >= 0; --i) {
        const QByteArray& held = m_queue[i].sender;
        if (byAddress ? AddressOf(held) == crowding : held == crowding) {
            Forget(m_queue[i]);
            m_queue.removeAt(i);
            break;
        }
    }
    NoteDrop(m_queue.size());
    return true;
}

void DatagramReader::Forget(const Kept& kept) {
    const auto it = m_queuedBySender.find(kept.sender);
    if (it != m_queuedBySender.end() && --it.value() <= 0)
        m_queuedBySender.erase(it);
    const auto at = m_queuedByAddress.find(AddressOf(kept.sender));
    if (at != m_queuedByAddress.end() && --at.value() <= 0)
        m_queuedByAddress.erase(at);
}

void DatagramReader::NoteDrop(qsizetype waiting) {
    if (m_dropped++ == 0 &&
        (!m_dropsTold || Clock::GetTickCount() - m_dropsToldAt >= quint32(kDropsToldMs)))
        AppLog::Warning(QStringLiteral("%1: datagrams dropped: %2 wait to be handled")
                            .arg(m_name)
                            .arg(waiting));
}

void DatagramReader::NoteDropsEnded() {
    if (m_dropped == 0 || Waiting() > 0)
        return;
    // A flood that never stops catches up and falls behind again many times
    // a second: its drops are counted on and told at most once a second.
    const quint32 now = Clock::GetTickCount();
    if (m_dropsTold && now - m_dropsToldAt < quint32(kDropsToldMs))
        return;
    m_dropsTold = true;
    m_dropsToldAt = now;
    AppLog::Warning(QStringLiteral("%1: %2 datagram(s) were dropped while the handler was behind")
                        .arg(m_name)
                        .arg(m_dropped));
    m_dropped = 0;
}

void DatagramReader::PostPass() {
    if (m_passPosted || m_stopped)
        return;
    m_passPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_passPosted = false;
            Pass();
        },
        Qt::QueuedConnection);
}

void DatagramReader::HandOnLater() {
    if (Waiting() > 0)
        PostPass();
}

void DatagramReader::Pass() {
    const QPointer<DatagramReader> alive(this);
    QElapsedTimer pass;
    pass.start();
    const qint64 budget = qint64(m_bounds.passMs) * 1'000'000;
    bool held = false;
    while (!m_stopped && Waiting() > 0) {
        QNetworkDatagram datagram;
        if (!m_urgent.isEmpty()) {
            const bool urgent = m_urgent.first().urgent;
            if (!GateOpen(urgent)) {
                if (urgent) {
                    held = true;
                    break;
                }
                // Taken along by a stop that must not wait for it.
                m_urgent.removeFirst();
                NoteDrop(Waiting());
                continue;
            }
            if (urgent)
                --m_urgentCount;
            datagram = m_urgent.takeFirst().datagram;
        } else {
            if (!GateOpen(false)) {
                held = true;
                break;
            }
            Forget(m_queue.first());
            datagram = m_queue.takeFirst().datagram;
        }
        // A handler that waits in a loop of its own hears what comes behind
        // it through the next pass.
        if (Waiting() > 0)
            PostPass();
        m_handler(datagram);
        if (!alive)
            return;
        if (pass.nsecsElapsed() >= budget)
            break;
    }
    NoteDropsEnded();
    // What the gate holds is handed on once the owner says it may be.
    if (Waiting() > 0 && !held)
        PostPass();
}

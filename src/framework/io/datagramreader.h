#pragma once
// Reads a UDP socket with bounded work per event, whatever arrives and at
// whatever rate. Each time the socket has datagrams it is drained until it
// is empty, for at most a budget of real time; what is left is read on the
// event loop's next pass (the socket is announced again while it holds
// datagrams), so the timers and the other sockets of the thread get their
// turn between two passes. Reading is cheap so that a flood does not outrun
// it: what the reader leaves in the system's receive buffer fills it, and
// the system then drops a panel's datagram unread. Many datagrams are taken
// per system call into buffers kept from one read to the next, and one the
// sender filter refuses costs no more than its share of that read: the
// filter is asked once per sender and pass, not once per datagram.
//
// What is kept is handed on from a pass posted to the event loop, outside
// the socket's notification, so a handler that runs a modal loop still hears
// the datagrams behind its own. A pass hands on for at most the budget too
// (one datagram at least) and posts the next while any wait. Each sender's
// datagrams are handed on in the order it sent them. An urgent datagram (a
// stop) goes ahead of the other senders' waiting datagrams, taking its own
// sender's earlier ones along ahead of them, and has a bound of its own: a
// queue full of others never drops it, and past that bound the oldest
// urgent one waiting gives way to the newest, which does what it would
// have. A full queue makes room for an address with fewer datagrams waiting
// than another, then for a sender with fewer than another of its own
// address: that one's newest is dropped, so that a flood from one sender,
// or from many ports of one address, never crowds out another's.
//
// A gate may hold what is not urgent until the handler is ready for it (a
// handler still in progress); the owner calls HandOnLater once it is. One
// taken along by an urgent datagram is not held: when the gate is shut it is
// dropped, so that nothing keeps the urgent one waiting.
//
// The reader reads through a notifier of its own on a duplicate of the
// socket's descriptor. Nothing reads through the socket itself, which so
// announces its first datagram and stays quiet (it announces again only
// after a read through it); writing through it is unchanged.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <sys/socket.h>

class QSocketNotifier;
class QUdpSocket;

class DatagramReader : public QObject {
public:
    // True keeps the sender's datagram; false drops it as it is read.
    using SenderFilter = std::function<bool(const QHostAddress& sender, quint16 port)>;
    // True hands the datagram on ahead of the others waiting.
    using Urgency = std::function<bool(const QByteArray& data)>;
    using Handler = std::function<void(const QNetworkDatagram&)>;
    // True when a datagram may be handed on now; `urgent` tells an urgent
    // one from the others.
    using Gate = std::function<bool(bool urgent)>;

    // The least time between two lines that count drops.
    static constexpr int kDropsToldMs = 1000;

    struct Bounds {
        // Real time one pass may spend reading the socket, and one may spend
        // handing on.
        int passMs = 10;
        // Datagrams kept for the handler; one read while this many wait is
        // dropped. The first drop is logged, and their number once the
        // handler has caught up, at most once in kDropsToldMs.
        int queued = 64;
        // Urgent datagrams kept, apart from the others; past them the
        // oldest gives way to the newest.
        int urgentQueued = 8;
        // The bytes taken of one datagram: the caller tells an oversize
        // datagram by its size.
        qint64 datagramBytes = 65536;
    };

    // Reads the socket from now on; a child of it. The name says whose
    // datagrams a log line is about. Without an urgency nothing is urgent.
    DatagramReader(QUdpSocket* socket, const QString& name, Bounds bounds, SenderFilter filter,
                   Urgency urgency, Handler handler);
    ~DatagramReader() override;
    DatagramReader(const DatagramReader&) = delete;
    DatagramReader& operator=(const DatagramReader&) = delete;

    // Reads and hands on nothing more, and forgets what waits; for a handler
    // that closes the socket's owner.
    void Stop();

    // Without a gate every datagram is handed on as its turn comes.
    void SetGate(Gate gate) { m_gate = std::move(gate); }
    // The gate may have opened: what waits is handed on from the loop's next
    // pass.
    void HandOnLater();

    qsizetype Waiting() const { return m_urgent.size() + m_queue.size(); }
    // Datagrams read so far, kept or not.
    quint64 ReadCount() const { return m_readCount; }

private:
    struct ReadBuffers;

    void ReadPass();
    // One system call's worth; the number of datagrams it took.
    int ReadSome();
    // The sender filter's verdict on a datagram's sender.
    bool Admits(const sockaddr_storage& sender, socklen_t length);
    void Sift(const char* data, qsizetype size, const sockaddr_storage& sender);
    void Pass();
    void PostPass();
    bool GateOpen(bool urgent) const { return !m_gate || m_gate(urgent); }
    void NoteDrop(qsizetype waiting);
    void NoteDropsEnded();

    QUdpSocket* m_socket;
    QString m_name;
    Bounds m_bounds;
    SenderFilter m_filter;
    Urgency m_urgency;
    Handler m_handler;
    Gate m_gate;
    int m_descriptor = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<ReadBuffers> m_buffers;
    // One datagram kept, with its sender's key (address and port).
    struct Kept {
        QNetworkDatagram datagram;
        QByteArray sender;
        // Urgent itself, not taken along.
        bool urgent = false;
    };
    // Drops the newest of the address with most waiting, when that is more
    // than the newcomer's address has, or else of the sender of the
    // newcomer's address with most waiting; false when the newcomer goes
    // instead.
    bool MakeRoomFor(const QByteArray& sender);
    void Forget(const Kept& kept);

    // Ahead of the others: urgent datagrams, each after its sender's earlier
    // ones taken along.
    QList<Kept> m_urgent;
    qsizetype m_urgentCount = 0;
    QList<Kept> m_queue;
    // How many of each sender's, and of each address's, wait in the queue.
    QHash<QByteArray, int> m_queuedBySender;
    QHash<QByteArray, int> m_queuedByAddress;
    bool m_passPosted = false;
    bool m_stopped = false;
    quint64 m_readCount = 0;
    // The last sender judged in this pass, and the verdict.
    sockaddr_storage m_judged{};
    socklen_t m_judgedLength = 0;
    bool m_judgedKept = false;
    // Datagrams dropped since their number was last told, and when it was.
    qint64 m_dropped = 0;
    bool m_dropsTold = false;
    quint32 m_dropsToldAt = 0;
};

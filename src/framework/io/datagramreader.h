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
// (one datagram at least) and posts the next while any wait. Urgent
// datagrams (a stop) are handed on ahead of every other waiting, and have a
// bound of their own: a queue full of others never drops them.
//
// The reader reads through a notifier of its own on a duplicate of the
// socket's descriptor. Nothing reads through the socket itself, which so
// announces its first datagram and stays quiet (it announces again only
// after a read through it); writing through it is unchanged.
#include <QByteArray>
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

    struct Bounds {
        // Real time one pass may spend reading the socket, and one may spend
        // handing on.
        int passMs = 10;
        // Datagrams kept for the handler; one read while this many wait is
        // dropped. The first drop is logged, and their number once the
        // handler has caught up.
        int queued = 64;
        // Urgent datagrams kept, apart from the others.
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
    void NoteDrop(qsizetype waiting);
    void NoteDropsEnded();

    QUdpSocket* m_socket;
    QString m_name;
    Bounds m_bounds;
    SenderFilter m_filter;
    Urgency m_urgency;
    Handler m_handler;
    int m_descriptor = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<ReadBuffers> m_buffers;
    QList<QNetworkDatagram> m_urgent;
    QList<QNetworkDatagram> m_queue;
    bool m_passPosted = false;
    bool m_stopped = false;
    quint64 m_readCount = 0;
    // The last sender judged in this pass, and the verdict.
    sockaddr_storage m_judged{};
    socklen_t m_judgedLength = 0;
    bool m_judgedKept = false;
    // Datagrams dropped since the handler last caught up.
    qint64 m_dropped = 0;
};

#pragma once
// Reads a UDP socket with bounded work per event, whatever arrives and at
// whatever rate, and keeps the socket's contract. Qt marks a socket as
// announced at every read notification and announces it again only after a
// read: so every readyRead reads, one batch of at most the bound, and only
// readyRead reads (a read made elsewhere can take the datagram a
// notification already on its way announces, which then finds nothing to
// read and leaves the socket silent for good). While datagrams remain in the
// socket its notifier announces them again on the event loop's next pass.
//
// What is read is sifted at once (a datagram the filter refuses costs no
// more than its read) and the rest is queued and handed on from a pass
// posted to the event loop, outside the socket's signal, so a handler that
// runs a modal loop still hears the datagrams behind its own. A pass hands
// on at most a batch and posts the next while any wait; the timers and the
// other sockets of the thread get their turn between two passes.
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <functional>

class QUdpSocket;

class DatagramReader : public QObject {
public:
    // True keeps the datagram for the handler; false drops it.
    using Filter = std::function<bool(const QNetworkDatagram&)>;
    using Handler = std::function<void(const QNetworkDatagram&)>;

    struct Bounds {
        // Datagrams read per readyRead, and handed on per pass.
        int batch = 16;
        // Datagrams kept for the handler; one read while this many wait is
        // dropped. The first drop is logged, and their number once the
        // handler has caught up.
        int queued = 64;
        // The bytes taken of one datagram: the caller tells an oversize
        // datagram by its size.
        qint64 datagramBytes = 65536;
    };

    // Reads the socket from now on; a child of it. The name says whose
    // datagrams a log line is about.
    DatagramReader(QUdpSocket* socket, const QString& name, Bounds bounds, Filter filter,
                   Handler handler);

    // Reads and hands on nothing more, and forgets what waits; for a handler
    // that closes the socket's owner.
    void Stop();

    qsizetype Waiting() const { return m_queue.size(); }

private:
    void ReadBatch();
    void Pass();
    void PostPass();
    void NoteDropsEnded();

    QUdpSocket* m_socket;
    QString m_name;
    Bounds m_bounds;
    Filter m_filter;
    Handler m_handler;
    QList<QNetworkDatagram> m_queue;
    bool m_passPosted = false;
    bool m_stopped = false;
    // Datagrams dropped since the handler last caught up.
    qint64 m_dropped = 0;
};

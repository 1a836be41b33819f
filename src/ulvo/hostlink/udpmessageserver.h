#pragma once
// The server of the UDP text protocol (docs/udp-protocol.md). A plain base
// class, not a QObject, so that a dialog can derive from it beside its
// dialog class: the sockets report to a small helper object it owns.
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <list>
#include <memory>

class DatagramReader;
class QNetworkDatagram;
class QObject;
class QUdpSocket;

class UDPMessageServer {
public:
    static constexpr quint16 kDefaultServerPort = 10001;
    static constexpr quint16 kDefaultBroadcastPort = 10002;
    static constexpr int kMaxClients = 64;
    // Refused senders logged; past this many a new one is dropped unlogged,
    // so a flood of forged senders cannot grow the list.
    static constexpr int kMaxRefusedPeersLogged = 256;
    // The least time between two lines about malformed datagrams refused.
    static constexpr int kRefusalsToldMs = 1000;
    // Real time a pass of the event loop spends reading the socket, and one
    // spends handing messages on; then the host link and the timers, which
    // share this thread, have their turn, and the server goes on at the next
    // pass. The socket is read until it is empty: a flood that is read as
    // fast as it comes leaves the system's receive buffer room for a panel's
    // message.
    static constexpr int kPassBudgetMs = 10;
    // Messages from allowed peers read and not yet handled; past them a
    // message is dropped (and logged). Urgent messages (a stop) wait apart,
    // ahead of the others, up to their own bound.
    static constexpr int kDatagramsWaiting = 64;
    static constexpr int kUrgentWaiting = 8;
    // Handlers in progress at once, each on a fiber of its own: an urgent
    // message is handed on while fewer run, any other only while none runs
    // or while every one that runs takes the messages that follow
    // (HandleMessagesMeanwhile), with room left for a stop.
    static constexpr int kMostHandlers = 4;
    // The system's receive buffer asked for: room for what a flood sends
    // while the thread does other work for some tens of milliseconds. The
    // system may grant less (net.core.rmem_max); the server logs what it got.
    static constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
    // How long this computer's addresses, which a sender is compared with,
    // are taken as known before they are asked for again.
    static constexpr quint32 kLocalAddressesMs = 10'000;

    struct Client {
        QHostAddress address;
        quint16 port = 0;
    };

    UDPMessageServer();
    virtual ~UDPMessageServer();
    UDPMessageServer(const UDPMessageServer&) = delete;
    UDPMessageServer& operator=(const UDPMessageServer&) = delete;

    // Listens on the server port (0: any free port) and broadcasts to the
    // broadcast port. False, logged, when the port cannot be bound. The
    // peers allowed to send are read from the setting "udp/AllowedPeers"
    // (addresses) at each start; without it only this computer may.
    bool StartUDPMessageServer(quint16 serverPort = kDefaultServerPort,
                               quint16 broadcastPort = kDefaultBroadcastPort);
    void StopUDPMessageServer();
    bool IsUDPMessageServerRunning() const;
    quint16 GetServerPort() const;
    quint16 GetBroadcastPort() const { return m_broadcastPort; }

    // Senders of messages of these kinds do not become clients.
    void AddNonClientMessageType(const QString& kind);
    bool IsNonClientMessageType(const QString& kind) const;
    // A message of exactly these fields is handled ahead of the others
    // waiting, and a queue full of others does not drop it (a stop).
    void AddUrgentMessage(const QStringList& fields);
    bool IsUrgentMessage(const QByteArray& datagram) const;

    const QList<Client>& GetClients() const { return m_clients; }

    // Datagrams from any other sender are dropped before the handler and the
    // client list see them; the first from each sender is logged. An empty
    // list allows this computer's own addresses only.
    void SetAllowedPeers(const QList<QHostAddress>& peers);
    const QList<QHostAddress>& GetAllowedPeers() const { return m_allowedPeers; }
    bool IsAllowedPeer(const QHostAddress& sender) const;

    // True when the server runs and the message went to every client (also
    // when there are none); a message that cannot be written within the
    // bounds is refused.
    bool SendMessageToClients(const QStringList& fields);
    bool BroadcastMessage(const QStringList& fields);
    // 255.255.255.255 unless set.
    void SetBroadcastAddress(const QHostAddress& address) { m_broadcastAddress = address; }
    QHostAddress GetBroadcastAddress() const { return m_broadcastAddress; }

    // Cleared before each message is handed on; the handler sets it.
    void SetMessageHandled(bool handled = true);
    bool IsMessageHandled() const { return m_messageHandled; }

    // Handlers started and not yet returned, and the most there were at once
    // since the server started.
    int HandlersInProgress() const;
    int DeepestHandlers() const { return m_deepestHandlers; }

protected:
    // One received message, on the user-interface thread, on a fiber of its
    // own: a wait in it suspends the fiber and leaves the loop to what comes.
    // The next message that is not urgent waits until it has returned.
    virtual void HandleRemoteMessage(const QStringList& fields) = 0;

    // From the running handler: while it waits from now on (a measurement it
    // starts, which the messages that follow command), further messages are
    // handled, one at a time, until it returns or EndMessagesMeanwhile.
    void HandleMessagesMeanwhile();
    // The handlers in progress take no more messages meanwhile (what they
    // waited in was stopped): the next waits until they have returned.
    void EndMessagesMeanwhile();

private:
    // Drops, as it is read, a datagram of this server's own or from a sender
    // that is not allowed.
    bool IsWanted(const QHostAddress& sender, quint16 senderPort);
    void HandleDatagram(const QNetworkDatagram& received);
    void NoteClient(const QHostAddress& address, quint16 port);
    void NoteRefusal(const QString& line);
    bool SendDatagram(const QByteArray& datagram, const QHostAddress& address, quint16 port);
    bool IsOwnDatagram(const QHostAddress& plain, quint16 senderPort) const;
    // Loopback or one of this computer's addresses, asked for at most once
    // in kLocalAddressesMs.
    bool IsThisComputer(const QHostAddress& plain) const;
    void ReadAllowedPeers();
    void NoteReceiveBuffer();

    // One handler in progress.
    struct Handling {
        bool handled = false;
        bool meanwhile = false;
        // The server's start it was handed on in.
        quint64 run = 0;
    };
    bool MayHandOn(bool urgent) const;
    Handling* OwnHandling() const;
    void EndHandling(const Handling* handling);

    std::unique_ptr<QObject> m_notifier;
    QUdpSocket* m_socket = nullptr;     // child of the notifier
    DatagramReader* m_reader = nullptr; // child of the socket
    quint16 m_broadcastPort = kDefaultBroadcastPort;
    QHostAddress m_broadcastAddress{QHostAddress::Broadcast};
    QSet<QString> m_nonClientTypes;
    struct UrgentMessage {
        QStringList fields;
        // The UTF-8 of the fields that hold no quote: any datagram of the
        // message holds each.
        QList<QByteArray> texts;
    };
    QList<UrgentMessage> m_urgentMessages;
    // The longest datagram that can hold an urgent message.
    qsizetype m_urgentBytes = 0;
    QList<QHostAddress> m_allowedPeers;
    // Senders refused so far, each logged once.
    QSet<QHostAddress> m_refusedPeers;
    bool m_refusalsTold = false;
    quint32 m_refusalToldAt = 0;
    qint64 m_refusalsUntold = 0;
    mutable QList<QHostAddress> m_localAddresses;
    mutable quint32 m_localAddressesRead = 0;
    mutable bool m_localAddressesKnown = false;
    // In the order first heard; the time each was last heard decides which
    // leaves a full list.
    QList<Client> m_clients;
    QList<quint64> m_clientHeard;
    quint64 m_heardCount = 0;
    bool m_messageHandled = false;
    // A message is being handed on: a stop leaves the socket to the loop.
    bool m_reading = false;
    // Handlers of an earlier start may be left where they wait (their fibers
    // never resumed), their records kept for them; only this start's count.
    std::list<Handling> m_handling;
    quint64 m_run = 0;
    int m_deepestHandlers = 0;
};

#pragma once
// The server of the UDP text protocol (docs/udp-protocol.md). A plain base
// class, not a QObject, so that a dialog can derive from it beside its
// dialog class: the sockets report to a small helper object it owns.
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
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
    // Datagrams read per wake-up and handled per pass of the event loop: the
    // rest wait for the next pass, so a flood never keeps the host link and
    // the timers, which share this thread, from their turn.
    static constexpr int kDatagramsPerWakeUp = 16;
    // Messages from allowed peers read and not yet handled; past them a
    // message is dropped (and logged), as the system drops what its receive
    // buffer cannot hold.
    static constexpr int kDatagramsWaiting = 64;
    // The system's receive buffer asked for: what a flood leaves queued is
    // little, and what does not fit is dropped by the system, unread.
    static constexpr int kReceiveBufferBytes = 64 * 1024;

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
    void SetMessageHandled(bool handled = true) { m_messageHandled = handled; }
    bool IsMessageHandled() const { return m_messageHandled; }

protected:
    // One received message, on the user-interface thread.
    virtual void HandleRemoteMessage(const QStringList& fields) = 0;

private:
    // Drops, as it is read, a datagram of this server's own or from a sender
    // that is not allowed.
    bool IsWanted(const QNetworkDatagram& received);
    void HandleDatagram(const QNetworkDatagram& received);
    void NoteClient(const QHostAddress& address, quint16 port);
    bool SendDatagram(const QByteArray& datagram, const QHostAddress& address, quint16 port);
    bool IsOwnDatagram(const QHostAddress& sender, quint16 senderPort) const;
    void ReadAllowedPeers();

    std::unique_ptr<QObject> m_notifier;
    QUdpSocket* m_socket = nullptr;     // child of the notifier
    DatagramReader* m_reader = nullptr; // child of the socket
    quint16 m_broadcastPort = kDefaultBroadcastPort;
    QHostAddress m_broadcastAddress{QHostAddress::Broadcast};
    QSet<QString> m_nonClientTypes;
    QList<QHostAddress> m_allowedPeers;
    // Senders refused so far, each logged once.
    QList<QHostAddress> m_refusedPeers;
    // In the order first heard; the time each was last heard decides which
    // leaves a full list.
    QList<Client> m_clients;
    QList<quint64> m_clientHeard;
    quint64 m_heardCount = 0;
    bool m_messageHandled = false;
    // A message is being handled: a stop leaves the socket to the loop.
    bool m_reading = false;
};

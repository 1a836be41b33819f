#include "ulvo/hostlink/udpmessageserver.h"

#include "framework/io/datagramreader.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "ulvo/hostlink/udpmessagecodec.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QObject>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QUdpSocket>
#include <algorithm>

namespace {

QString Describe(const QHostAddress& address, quint16 port) {
    return QStringLiteral("%1:%2").arg(address.toString()).arg(port);
}

// A sender seen as IPv4-mapped IPv6 compares as the IPv4 address.
QHostAddress Plain(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4) : address;
}

bool IsThisComputer(const QHostAddress& plain) {
    if (plain.isLoopback())
        return true;
    const QList<QHostAddress> local = QNetworkInterface::allAddresses();
    return std::any_of(local.begin(), local.end(),
                       [&plain](const QHostAddress& a) { return Plain(a) == plain; });
}

} // namespace

UDPMessageServer::UDPMessageServer() = default;

UDPMessageServer::~UDPMessageServer() {
    StopUDPMessageServer();
}

bool UDPMessageServer::StartUDPMessageServer(quint16 serverPort, quint16 broadcastPort) {
    StopUDPMessageServer();
    ReadAllowedPeers();
    auto notifier = std::make_unique<QObject>();
    auto* socket = new QUdpSocket(notifier.get());
    // Not shared: a panel's message must reach one program, not whichever of
    // two on this computer the system picks.
    if (!socket->bind(QHostAddress::AnyIPv4, serverPort, QUdpSocket::DontShareAddress)) {
        AppLog::Warning(QStringLiteral("UDP message server: cannot listen on port %1: %2")
                            .arg(serverPort)
                            .arg(socket->errorString()));
        return false;
    }
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBufferBytes);
    DatagramReader::Bounds bounds;
    bounds.batch = kDatagramsPerWakeUp;
    bounds.queued = kDatagramsWaiting;
    // One byte more than allowed tells an oversize datagram from a full one.
    bounds.datagramBytes = kUDPMaxDatagramSize + 1;
    m_reader = new DatagramReader(
        socket, QStringLiteral("UDP message server"), bounds,
        [this, socket](const QNetworkDatagram& received) {
            return m_socket == socket && IsWanted(received);
        },
        [this, socket](const QNetworkDatagram& received) {
            // The handler may stop the server.
            const QScopedValueRollback reading(m_reading, true);
            if (m_socket == socket)
                HandleDatagram(received);
        });
    m_notifier = std::move(notifier);
    m_socket = socket;
    m_broadcastPort = broadcastPort;
    return true;
}

void UDPMessageServer::StopUDPMessageServer() {
    if (m_reader)
        m_reader->Stop();
    m_reader = nullptr;
    m_socket = nullptr;
    if (QObject* notifier = m_notifier.release()) {
        // Stopped from inside the handler: the reader is still in its pass.
        if (m_reading) {
            notifier->disconnect();
            notifier->deleteLater();
        } else {
            delete notifier;
        }
    }
    m_clients.clear();
    m_clientHeard.clear();
}

void UDPMessageServer::ReadAllowedPeers() {
    const QVariant value =
        AppSettings::GetValue(QStringLiteral("udp"), QStringLiteral("AllowedPeers"));
    QStringList entries;
    for (const QString& item : value.toStringList())
        entries += item.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    QList<QHostAddress> peers;
    for (const QString& entry : entries) {
        const QHostAddress address(entry);
        if (address.isNull())
            AppLog::Warning(
                QStringLiteral("UDP message server: \"%1\" in udp/AllowedPeers is no address")
                    .arg(entry));
        else
            peers.append(address);
    }
    SetAllowedPeers(peers);
}

void UDPMessageServer::SetAllowedPeers(const QList<QHostAddress>& peers) {
    m_allowedPeers.clear();
    for (const QHostAddress& peer : peers)
        m_allowedPeers.append(Plain(peer));
    m_refusedPeers.clear();
}

bool UDPMessageServer::IsAllowedPeer(const QHostAddress& sender) const {
    const QHostAddress plain = Plain(sender);
    if (m_allowedPeers.isEmpty())
        return IsThisComputer(plain);
    return m_allowedPeers.contains(plain);
}

bool UDPMessageServer::IsUDPMessageServerRunning() const {
    return m_socket != nullptr;
}

quint16 UDPMessageServer::GetServerPort() const {
    return m_socket ? m_socket->localPort() : 0;
}

void UDPMessageServer::AddNonClientMessageType(const QString& kind) {
    m_nonClientTypes.insert(kind);
}

bool UDPMessageServer::IsNonClientMessageType(const QString& kind) const {
    return m_nonClientTypes.contains(kind);
}

bool UDPMessageServer::SendMessageToClients(const QStringList& fields) {
    if (!m_socket)
        return false;
    QByteArray datagram;
    QString error;
    if (!EncodeUDPMessage(fields, datagram, &error)) {
        AppLog::Warning(
            QStringLiteral("UDP message not sent (%1): %2").arg(error, fields.value(0)));
        return false;
    }
    bool sent = true;
    // Copied: a failed send must not see the list change under it.
    const QList<Client> clients = m_clients;
    for (const Client& client : clients)
        sent = SendDatagram(datagram, client.address, client.port) && sent;
    return sent;
}

bool UDPMessageServer::BroadcastMessage(const QStringList& fields) {
    QByteArray datagram;
    QString error;
    if (!EncodeUDPMessage(fields, datagram, &error)) {
        AppLog::Warning(
            QStringLiteral("UDP broadcast not sent (%1): %2").arg(error, fields.value(0)));
        return false;
    }
    return SendDatagram(datagram, m_broadcastAddress, m_broadcastPort);
}

bool UDPMessageServer::SendDatagram(const QByteArray& datagram, const QHostAddress& address,
                                    quint16 port) {
    if (!m_socket)
        return false;
    if (m_socket->writeDatagram(datagram, address, port) == datagram.size())
        return true;
    AppLog::Warning(QStringLiteral("UDP message to %1 not sent: %2")
                        .arg(Describe(address, port), m_socket->errorString()));
    return false;
}

bool UDPMessageServer::IsOwnDatagram(const QHostAddress& sender, quint16 senderPort) const {
    if (senderPort != m_socket->localPort())
        return false;
    return IsThisComputer(Plain(sender));
}

bool UDPMessageServer::IsWanted(const QNetworkDatagram& received) {
    const QHostAddress sender = Plain(received.senderAddress());
    const quint16 senderPort = quint16(received.senderPort());
    if (IsOwnDatagram(sender, senderPort))
        return false;
    if (!IsAllowedPeer(sender)) {
        if (m_refusedPeers.size() < kMaxRefusedPeersLogged && !m_refusedPeers.contains(sender)) {
            m_refusedPeers.append(sender);
            AppLog::Warning(QStringLiteral("UDP datagram from %1 dropped: the sender is not "
                                           "an allowed peer (udp/AllowedPeers)")
                                .arg(Describe(sender, senderPort)));
        }
        return false;
    }
    return true;
}

void UDPMessageServer::HandleDatagram(const QNetworkDatagram& received) {
    const QHostAddress sender = Plain(received.senderAddress());
    const quint16 senderPort = quint16(received.senderPort());
    const UDPDecodeResult message = DecodeUDPMessage(received.data());
    if (!message.ok) {
        AppLog::Warning(QStringLiteral("UDP datagram from %1 refused: %2")
                            .arg(Describe(sender, senderPort), message.error));
        return;
    }
    if (!IsNonClientMessageType(message.fields.first()))
        NoteClient(sender, senderPort);
    m_messageHandled = false;
    HandleRemoteMessage(message.fields);
    if (!m_messageHandled)
        AppLog::Info(
            QStringLiteral("UDP message from %1 not handled: %2")
                .arg(Describe(sender, senderPort), AppLog::Quoted(message.fields.first())));
}

void UDPMessageServer::NoteClient(const QHostAddress& address, quint16 port) {
    const quint64 heard = ++m_heardCount;
    for (qsizetype i = 0; i < m_clients.size(); ++i) {
        if (m_clients[i].port == port && m_clients[i].address == address) {
            m_clientHeard[i] = heard;
            return;
        }
    }
    if (m_clients.size() == kMaxClients) {
        const auto oldest = std::min_element(m_clientHeard.begin(), m_clientHeard.end());
        const qsizetype index = oldest - m_clientHeard.begin();
        m_clients.removeAt(index);
        m_clientHeard.removeAt(index);
    }
    m_clients.append({address, port});
    m_clientHeard.append(heard);
}

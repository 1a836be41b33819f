/*
 * Receives text messages on a UDP port, hands each to the derived class on a fiber of its own, and
 * sends messages back to the senders it has heard or to a broadcast address. A datagram passes
 * IsWanted as it is read, may be marked urgent, waits in the reader until MayHandOn lets it
 * through, and is then decoded and started by HandleDatagram. Each running handler has a record in
 * m_handling, which decides what may start next. A stop ends or abandons the handlers; m_run keeps
 * records left from an earlier start out of the count.
 */
#include "ulvo/hostlink/udpmessageserver.h"

#include "framework/clock.h"
#include "framework/fiber.h"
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

} // namespace

UDPMessageServer::UDPMessageServer() = default;

UDPMessageServer::~UDPMessageServer() {
    // What a handler still waiting uses is gone with the derived object: it
    // is never resumed.
    Fiber::Abandon(this);
    // Must follow the Abandon: the stop lets waiting handlers run to their end, which here would
    // enter a derived object already destroyed.
    StopUDPMessageServer();
}

bool UDPMessageServer::StartUDPMessageServer(quint16 serverPort, quint16 broadcastPort) {
    // A restart begins from a stopped server, so if the bind below fails the server stays stopped,
    // with no clients.
    StopUDPMessageServer();
    // Replaces the list of peers at each start, so peers set with SetAllowedPeers before the start
    // are lost.
    ReadAllowedPeers();
    // Held locally until the bind succeeds: on failure its destruction takes the socket along and
    // the members stay empty.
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
    // Set after the bind, since Qt has no system socket to apply the option to before it.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBufferBytes);
    DatagramReader::Bounds bounds;
    bounds.passMs = kPassBudgetMs;
    bounds.queued = kDatagramsWaiting;
    bounds.urgentQueued = kUrgentWaiting;
    // One byte more than allowed tells an oversize datagram from a full one.
    bounds.datagramBytes = kUDPMaxDatagramSize + 1;
    m_reader = new DatagramReader(
        socket, QStringLiteral("UDP message server"), bounds,
        [this, socket](const QHostAddress& sender, quint16 port) {
            // The comparison drops what an earlier start's socket still delivers after a stop. It
            // also guards IsOwnDatagram, which uses m_socket without a null check.
            return m_socket == socket && IsWanted(sender, port);
        },
        [this](const QByteArray& datagram) { return IsUrgentMessage(datagram); },
        [this, socket](const QNetworkDatagram& received) {
            // The handler may stop the server.
            const QScopedValueRollback reading(m_reading, true);
            if (m_socket == socket)
                HandleDatagram(received);
        });
    m_reader->SetGate([this](bool urgent) { return MayHandOn(urgent); });
    m_notifier = std::move(notifier);
    // A new run number takes handlers abandoned in an earlier start out of HandlersInProgress, so
    // they cannot hold up this start's messages.
    ++m_run;
    m_deepestHandlers = 0;
    m_socket = socket;
    m_broadcastPort = broadcastPort;
    // The addresses may have changed since the last run, so the first lookup that needs them reads
    // them afresh.
    m_localAddressesKnown = false;
    NoteReceiveBuffer();
    return true;
}

void UDPMessageServer::NoteReceiveBuffer() {
    // The system reports twice the size it grants, the half it keeps for
    // its own accounting included.
    const qint64 granted =
        m_socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toLongLong() / 2;
    // A reported 425984 means 212992 bytes granted, less than the 4194304 asked for, and is
    // logged. The server runs on with the smaller buffer.
    if (granted < kReceiveBufferBytes)
        AppLog::Info(QStringLiteral("UDP message server: a receive buffer of %1 bytes was "
                                    "granted of the %2 asked for (net.core.rmem_max)")
                         .arg(granted)
                         .arg(kReceiveBufferBytes));
}

void UDPMessageServer::StopUDPMessageServer() {
    if (m_reader)
        m_reader->Stop();
    // Both pointers are cleared before the handlers are ended below: a handler running to its end
    // then finds no reader or socket, and its sends return false instead of using deleted objects.
    m_reader = nullptr;
    m_socket = nullptr;
    if (QObject* notifier = m_notifier.release()) {
        // Stopped from inside the handler: the reader is still in its pass.
        if (m_reading) {
            notifier->disconnect();
            // Deletion waits for the event loop, because the reader's own code is still on the
            // call stack.
            notifier->deleteLater();
        } else {
            // Takes the socket and the reader with it and frees the port at once.
            delete notifier;
        }
    }
    m_clients.clear();
    m_clientHeard.clear();
    // A handler waiting on its fiber runs on to its end in place; one that
    // cannot end so is never resumed, for what it uses may go.
    if (Fiber::EndAll(this) > 0)
        Fiber::Abandon(this);
}

void UDPMessageServer::ReadAllowedPeers() {
    const QVariant value =
        AppSettings::GetValue(QStringLiteral("udp"), QStringLiteral("AllowedPeers"));
    QStringList entries;
    // The setting may be a list or one string, and each item may hold several addresses parted by
    // commas, semicolons or spaces.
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
    // Entries that are no address have been left out. If none remains the list is empty, which
    // admits this computer only.
    SetAllowedPeers(peers);
}

// Peers are stored in the form that IsAllowedPeer gives a sender, so the two compare equal.
// Forgetting the refused senders lets one that the new list still refuses be logged again.
void UDPMessageServer::SetAllowedPeers(const QList<QHostAddress>& peers) {
    m_allowedPeers.clear();
    for (const QHostAddress& peer : peers)
        m_allowedPeers.append(Plain(peer));
    m_refusedPeers.clear();
}

bool UDPMessageServer::IsThisComputer(const QHostAddress& plain) const {
    if (plain.isLoopback())
        return true;
    // Asked for again when a sender is not found among them, at most once
    // in a while: a flood of strangers never costs a question per datagram.
    const quint32 now = Clock::GetTickCount();
    const bool known = std::any_of(m_localAddresses.begin(), m_localAddresses.end(),
                                   [&plain](const QHostAddress& a) { return a == plain; });
    // A match is trusted however old the list is; only a miss can cause a new read. An address
    // this computer has just gained may thus be unknown for up to 10 seconds. The unsigned
    // difference survives a wrap of the tick count: read at 4294967000 and asked at 704, it is
    // 1000 ms.
    if (known || (m_localAddressesKnown && now - m_localAddressesRead < kLocalAddressesMs))
        return known;
    m_localAddresses.clear();
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        m_localAddresses.append(Plain(address));
    m_localAddressesRead = now;
    m_localAddressesKnown = true;
    return m_localAddresses.contains(plain);
}

bool UDPMessageServer::IsAllowedPeer(const QHostAddress& sender) const {
    const QHostAddress plain = Plain(sender);
    if (m_allowedPeers.isEmpty())
        return IsThisComputer(plain);
    // Once peers are listed, this computer is no longer implied and must be listed too if its
    // programs are to send.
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

void UDPMessageServer::AddUrgentMessage(const QStringList& fields) {
    QByteArray shortest;
    // A message that cannot be encoded is ignored.
    if (!EncodeUDPMessage(fields, shortest))
        return;
    UrgentMessage urgent{fields, {}};
    // Each field may come quoted, with its quotes doubled; a field without a
    // quote stands in the datagram as it is.
    qsizetype longest = 0;
    for (const QString& field : fields) {
        const QByteArray text = field.toUtf8();
        // The worst case per field: every byte a doubled quote, two enclosing quotes and a
        // separator. STOP, 4 bytes, counts as 11. The bound may be too large but never too small,
        // or a real urgent message would be missed.
        longest += 2 * text.size() + 3;
        if (!text.contains('"'))
            urgent.texts.append(text);
    }
    m_urgentMessages.append(urgent);
    m_urgentBytes = std::max(m_urgentBytes, longest);
}

bool UDPMessageServer::IsUrgentMessage(const QByteArray& datagram) const {
    // Asked of every datagram an allowed sender sends, a flood's too: only a
    // datagram short enough to hold an urgent message and holding the texts
    // of its fields is decoded.
    if (datagram.size() > m_urgentBytes)
        return false;
    const auto mayHold = [&datagram](const UrgentMessage& urgent) {
        return std::all_of(urgent.texts.begin(), urgent.texts.end(),
                           [&datagram](const QByteArray& text) { return datagram.contains(text); });
    };
    if (std::none_of(m_urgentMessages.begin(), m_urgentMessages.end(), mayHold))
        return false;
    // Finding the texts is only a hint, since a longer message may contain them as well. The
    // decoded fields must match exactly, and a quoted spelling of the same fields matches too.
    const UDPDecodeResult message = DecodeUDPMessage(datagram);
    return message.ok && std::any_of(m_urgentMessages.begin(), m_urgentMessages.end(),
                                     [&message](const UrgentMessage& urgent) {
                                         return urgent.fields == message.fields;
                                     });
}

bool UDPMessageServer::SendMessageToClients(const QStringList& fields) {
    if (!m_socket)
        return false;
    QByteArray datagram;
    QString error;
    if (!EncodeUDPMessage(fields, datagram, &error)) {
        // value(0) yields an empty string for an empty list, where an index would be out of range.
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
    // Goes out whether or not there are clients. While the server is stopped, SendDatagram returns
    // false.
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

bool UDPMessageServer::IsOwnDatagram(const QHostAddress& plain, quint16 senderPort) const {
    // Messages leave through the listening socket, so a broadcast that comes back carries this
    // server's own port. The cheap port test first spares most datagrams the address lookup.
    if (senderPort != m_socket->localPort())
        return false;
    return IsThisComputer(plain);
}

bool UDPMessageServer::IsWanted(const QHostAddress& address, quint16 senderPort) {
    const QHostAddress sender = Plain(address);
    if (IsOwnDatagram(sender, senderPort))
        return false;
    if (!IsAllowedPeer(sender)) {
        // Kept by address without the port, so a sender that changes ports is still logged once.
        if (m_refusedPeers.size() < kMaxRefusedPeersLogged && !m_refusedPeers.contains(sender)) {
            m_refusedPeers.insert(sender);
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
        NoteRefusal(QStringLiteral("UDP datagram from %1 refused: %2")
                        .arg(Describe(sender, senderPort), message.error));
        return;
    }
    // A decoded message has at least one field and a non-empty first one. The sender is noted
    // before the handler runs, so an answer through SendMessageToClients reaches it too.
    if (!IsNonClientMessageType(message.fields.first()))
        NoteClient(sender, senderPort);
    m_messageHandled = false;
    // The list keeps each record at a fixed address while others come and go, which the pointer
    // held by the fiber relies on.
    Handling* handling = &m_handling.emplace_back();
    handling->run = m_run;
    m_deepestHandlers = std::max(m_deepestHandlers, HandlersInProgress());
    const QStringList fields = message.fields;
    // The fields and the sender are captured by value, because a waiting handler can outlast this
    // call. The server and the record go along as the fiber's owner and data, where OwnHandling
    // finds them.
    Fiber::Start(
        [this, handling, fields, sender, senderPort] {
            HandleRemoteMessage(fields);
            // Read from the handler's own record: m_messageHandled is shared, and a message handed
            // on while this one waited has reset it.
            if (!handling->handled)
                AppLog::Info(
                    QStringLiteral("UDP message from %1 not handled: %2")
                        .arg(Describe(sender, senderPort), AppLog::Quoted(fields.first())));
            // Must come last, as it erases the record.
            EndHandling(handling);
        },
        this, handling);
}

void UDPMessageServer::NoteRefusal(const QString& line) {
    // A flood of malformed datagrams costs at most one line a second; the
    // refusals between are counted on the next.
    const quint32 now = Clock::GetTickCount();
    // With refusals at 0, 200, 900 and 1100 ms, the first is logged, two are counted, and the line
    // at 1100 ms reports 2 more. m_refusalsTold lets the very first through whatever the tick
    // count.
    if (m_refusalsTold && now - m_refusalToldAt < quint32(kRefusalsToldMs)) {
        ++m_refusalsUntold;
        return;
    }
    m_refusalsTold = true;
    m_refusalToldAt = now;
    if (m_refusalsUntold > 0)
        AppLog::Warning(QStringLiteral("%1 (and %2 more datagram(s) refused since the last line)")
                            .arg(line)
                            .arg(m_refusalsUntold));
    else
        AppLog::Warning(line);
    m_refusalsUntold = 0;
}

void UDPMessageServer::SetMessageHandled(bool handled) {
    m_messageHandled = handled;
    // Called from a handler's fiber this marks that handler's message, even if others started
    // meanwhile. From elsewhere only the shared flag changes.
    if (Handling* own = OwnHandling())
        own->handled = handled;
}

UDPMessageServer::Handling* UDPMessageServer::OwnHandling() const {
    const Fiber* fiber = Fiber::Current();
    // The owner is compared before the cast, because the data of another owner's fiber need not be
    // a Handling.
    return fiber && fiber->Owner() == this ? static_cast<Handling*>(fiber->Data()) : nullptr;
}

int UDPMessageServer::HandlersInProgress() const {
    return int(std::count_if(m_handling.begin(), m_handling.end(),
                             [this](const Handling& handling) { return handling.run == m_run; }));
}

bool UDPMessageServer::MayHandOn(bool urgent) const {
    const int running = HandlersInProgress();
    // Of the 4 places the last is kept for urgent messages: with 3 handlers running an ordinary
    // message waits, while an urgent one still starts as the fourth.
    if (urgent)
        return running < kMostHandlers;
    if (running == 0)
        return true;
    // A new handler begins with meanwhile false, so it holds back the next ordinary message until
    // it returns or calls HandleMessagesMeanwhile itself.
    return running < kMostHandlers - 1 &&
           std::all_of(m_handling.begin(), m_handling.end(), [this](const Handling& handling) {
               return handling.meanwhile || handling.run != m_run;
           });
}

void UDPMessageServer::HandleMessagesMeanwhile() {
    Handling* own = OwnHandling();
    if (!own)
        return;
    // Set before the reader is prompted, as MayHandOn reads it. The prompt is for messages already
    // waiting, which no new datagram might otherwise set moving.
    own->meanwhile = true;
    if (m_reader)
        m_reader->HandOnLater();
}

void UDPMessageServer::EndMessagesMeanwhile() {
    for (Handling& handling : m_handling)
        handling.meanwhile = false;
}

void UDPMessageServer::EndHandling(const Handling* handling) {
    // Compared by address, since two records may hold equal values. After this, a message held
    // back by the handler may be allowed to start.
    m_handling.remove_if([handling](const Handling& held) { return &held == handling; });
    if (m_reader)
        m_reader->HandOnLater();
}

void UDPMessageServer::NoteClient(const QHostAddress& address, quint16 port) {
    // A running count instead of a clock gives each message its own value, so there are no ties
    // when the oldest is sought.
    const quint64 heard = ++m_heardCount;
    for (qsizetype i = 0; i < m_clients.size(); ++i) {
        // A client is an address and port together: two programs on one computer are two clients.
        if (m_clients[i].port == port && m_clients[i].address == address) {
            m_clientHeard[i] = heard;
            return;
        }
    }
    // When a 65th client appears, the one with the lowest count leaves. One that joined first but
    // wrote recently stays.
    if (m_clients.size() == kMaxClients) {
        const auto oldest = std::min_element(m_clientHeard.begin(), m_clientHeard.end());
        const qsizetype index = oldest - m_clientHeard.begin();
        m_clients.removeAt(index);
        m_clientHeard.removeAt(index);
    }
    m_clients.append({address, port});
    // Both lists must change together, as an index in one refers to the same client in the other.
    m_clientHeard.append(heard);
}

/*
 * Encodes little-endian packets and plays the server's side of one connection. Incoming bytes
 * collect in m_incoming until a whole command is there; the command is recorded, its reply is
 * looked up, and SendReply sends that reply or applies the fault set for the id. Late replies wait
 * in m_late until SendDue finds them due by Clock. All of it runs from Qt signals, so the thread
 * that owns the server must run its event loop. A new connection takes the place of the current
 * one.
 */
#include "support/emscon/fakeemsconserver.h"

#include "framework/clock.h"

#include <QHostAddress>
#include <QtEndian>
#include <cstring>

#include <sys/socket.h>

EsWire& EsWire::Int(qint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_bytes.append(bytes, 4);
    return *this;
}

// The bit pattern goes through an integer of the same width, so the byte order is fixed whatever
// the host's is.
EsWire& EsWire::Double(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    m_bytes.append(bytes, 8);
    return *this;
}

// Longer text is cut, and text that fills the field gets no closing zero. "AB" in 4 characters
// gives 41 00 42 00 and four zero bytes.
EsWire& EsWire::Text(const QString& text, int characters) {
    for (int i = 0; i < characters; ++i) {
        const quint16 unit = i < text.size() ? text.at(i).unicode() : 0;
        char bytes[2];
        qToLittleEndian(unit, bytes);
        m_bytes.append(bytes, 2);
    }
    return *this;
}

EsWire& EsWire::Zeros(int count) {
    m_bytes.append(QByteArray(count, '\0'));
    return *this;
}

EsWire& EsWire::Bytes(const QByteArray& bytes) {
    m_bytes.append(bytes);
    return *this;
}

// The declared size counts the header too: a 24-byte body declares 32.
QByteArray EsWire::Packet(qint32 type, const QByteArray& body) {
    return PacketDeclaring(qint32(8 + body.size()), type, body);
}

QByteArray EsWire::PacketDeclaring(qint32 declared, qint32 type, const QByteArray& body) {
    EsWire wire;
    wire.Int(declared).Int(type).Bytes(body);
    return wire.Data();
}

QByteArray EsWire::Answer(qint32 commandId, qint32 status, const QByteArray& payload) {
    EsWire body;
    body.Int(commandId).Int(status).Bytes(payload);
    return Packet(0, body.Data());
}

QByteArray EsWire::StatusChange(qint32 event) {
    EsWire body;
    body.Int(event);
    return Packet(8, body.Data());
}

QByteArray EsWire::Sized(qint32 type, int size) {
    return Packet(type, QByteArray(size - 8, '\0'));
}

FakeEmsconServer::FakeEmsconServer() {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeEmsconServer::OnNewConnection);
    // With interval 0 the timer fires on each pass of the event loop while it runs; how late a
    // reply goes is decided by Clock in SendDue.
    m_lateTimer.setInterval(0);
    connect(&m_lateTimer, &QTimer::timeout, this, &FakeEmsconServer::SendDue);
}

FakeEmsconServer::~FakeEmsconServer() {
    CloseClient();
}

bool FakeEmsconServer::Listen(const QHostAddress& address, quint16 port) {
    return m_server.listen(address, port);
}

void FakeEmsconServer::OnNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        CloseClient();
        m_client = socket;
        // Half a command left from the old connection would shift the framing of the new one.
        m_incoming.clear();
        ++connections;
        clientClosed = false;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // A replaced socket can still report its disconnect later, and that must not mark the
            // current connection closed.
            if (socket == m_client)
                clientClosed = true;
        });
        connect(socket, &QTcpSocket::readyRead, this, &FakeEmsconServer::OnReadyRead);
    }
}

void FakeEmsconServer::OnReadyRead() {
    if (!m_client)
        return;
    m_incoming.append(m_client->readAll());
    // The size, type and command id take 12 bytes. One read can bring several commands or part of
    // one, so the loop takes whole ones and leaves the rest for the next read.
    while (m_incoming.size() >= 12) {
        const qint32 size = qFromLittleEndian<qint32>(m_incoming.constData());
        if (size < 12 || m_incoming.size() < size)
            return;
        const QByteArray packet = m_incoming.left(size);
        m_incoming.remove(0, size);
        const qint32 id = qFromLittleEndian<qint32>(packet.constData() + 8);
        // Recorded before the responder runs, so a responder that calls CountOf finds its own
        // command counted.
        received.append({id, packet});
        const auto responder = m_responders.constFind(id);
        // A responder wins over a script, and it runs even when a fault then keeps its reply from
        // going out.
        const Reply reply =
            responder != m_responders.cend() ? (*responder)(packet) : m_replies.value(id, Reply{});
        QByteArray after;
        for (const QByteArray& bytes : reply.after)
            after += bytes;
        const auto fault = m_faults.constFind(id);
        SendReply(reply.answer ? EsWire::Answer(id, reply.status, reply.payload) : QByteArray(),
                  after, fault != m_faults.cend() ? &*fault : nullptr);
    }
}

void FakeEmsconServer::SendReply(const QByteArray& answer, const QByteArray& after,
                                 const Misbehaviour* fault) {
    if (!fault) {
        Send(answer + after);
        return;
    }
    QByteArray header;
    switch (fault->fault) {
    case Fault::late:
        m_late.append({Clock::GetTickCount() + fault->lateMs, answer + after});
        m_lateTimer.start();
        return;
    case Fault::silent:
        return;
    case Fault::truncated:
        // An answer without payload is 16 bytes, so only its 8-byte header goes out. What was to
        // follow the answer is dropped.
        Send(answer.left(answer.size() / 2));
        return;
    case Fault::oversized:
        header = EsWire().Int(0x7FFFFFF0).Data();
        break;
    case Fault::garbled:
        // Read as a little-endian qint32, these four bytes are -1515870811.
        header = QByteArray(4, char(0xA5));
        break;
    case Fault::closed:
        CloseClient();
        return;
    case Fault::halfOpen:
        ShutDownSending();
        return;
    }
    QByteArray bytes = answer;
    // Only the size field is overwritten; the type, command id, status and payload stay as they
    // were.
    bytes.replace(0, header.size(), header);
    Send(bytes + after);
}

void FakeEmsconServer::SendDue() {
    const quint32 now = Clock::GetTickCount();
    // The whole list is scanned because delays differ by command, so a later entry can fall due
    // first. takeAt moves the next entry to i, which is why i only advances past entries that
    // stay.
    for (qsizetype i = 0; i < m_late.size();) {
        // The signed difference survives the tick count wrapping: with due 5 and now 0xFFFFFFFE it
        // is -7, so the reply still waits.
        if (qint32(now - m_late[i].due) >= 0)
            Send(m_late.takeAt(i).bytes);
        else
            ++i;
    }
    // Left running, the timer would keep the event loop busy. CloseClient empties the list without
    // stopping it, so the next tick ends up here.
    if (m_late.isEmpty())
        m_lateTimer.stop();
}

void FakeEmsconServer::ShutDownSending() {
    if (!m_client)
        return;
    // Bytes still in Qt's buffer must go out first, as nothing can be written after the shutdown.
    m_client->flush();
    ::shutdown(int(m_client->socketDescriptor()), SHUT_WR);
}

void FakeEmsconServer::SendEventBurst(qint32 event, int count) {
    QByteArray burst;
    for (int i = 0; i < count; ++i)
        burst += EsWire::StatusChange(event);
    Send(burst);
}

void FakeEmsconServer::Send(const QByteArray& bytes) {
    if (!m_client)
        return;
    // The flush hands the bytes to the system now, without waiting for the event loop.
    m_client->write(bytes);
    m_client->flush();
}

void FakeEmsconServer::SendAndClose(const QByteArray& bytes) {
    Send(bytes);
    if (m_client)
        m_client->waitForBytesWritten(1000);
    CloseClient();
}

void FakeEmsconServer::CloseClient() {
    // A reply still due belongs to the connection that goes.
    m_late.clear();
    // This can run inside the socket's own readyRead signal, when a closed fault is met, so the
    // socket is deleted later and not here.
    if (m_client) {
        m_client->disconnectFromHost();
        m_client->deleteLater();
    }
    m_client.clear();
}

QList<qint32> FakeEmsconServer::ReceivedIds() const {
    QList<qint32> ids;
    for (const Received& r : received)
        ids.append(r.commandId);
    return ids;
}

// Commands met with a fault count too, since they are recorded before any reply.
int FakeEmsconServer::CountOf(qint32 commandId) const {
    int count = 0;
    for (const Received& r : received)
        count += r.commandId == commandId ? 1 : 0;
    return count;
}

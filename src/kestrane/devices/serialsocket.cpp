/*
 * Carries text lines over a TCP connection. Arriving bytes pass through the line assembler into a
 * queue that the owner polls or waits on, while outgoing text is written straight to the socket.
 * The waits poll the framework clock and let the socket deliver its notifications from inside
 * them, so lines can be queued while the caller blocks. One lock guards assembler and queue
 * together, and it is released before anything is logged. A request should be preceded by dropping
 * held input, or an older answer may be read as its own.
 */
#include "kestrane/devices/serialsocket.h"

#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"

#include <QTcpSocket>
#include <cstring>

namespace {

// The Winsock code of a failed connect, for the texts the operator knows.
int WinsockCode(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return 10051;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10047;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    default:
        // Other errors keep their Qt number: RemoteHostClosedError is 1, gives 10001 and is shown
        // as "OnConnect error: 10001".
        return 10000 + int(error);
    }
}

// How often a wait on a test clock reads it again.
constexpr int kInjectedSliceMs = 10;
// The longest a text waits for the connection it is sent on.
constexpr qint64 kConnectWaitMs = 5000;

} // namespace

// LF is the sole terminator here, so a CR before it stays in the line.
SerialSocket::SerialSocket() : m_assembler(QByteArray("\n")), m_socket(new QTcpSocket(this)) {
    connect(m_socket, &QTcpSocket::readyRead, this, &SerialSocket::OnReceive);
    // Once connected, later socket errors no longer count as a failed connect and show no message
    // box.
    connect(m_socket, &QTcpSocket::connected, this, [this] { m_connecting = false; });
    connect(m_socket, &QTcpSocket::errorOccurred, this, &SerialSocket::OnConnectError);
}

SerialSocket::~SerialSocket() = default;

bool SerialSocket::StartConnect(const QString& host, quint16 port) {
    m_socket->abort();
    DropPending();
    // Set before connecting starts, because OnConnectError ignores errors while it is false.
    m_connecting = true;
    m_socket->connectToHost(host, port);
    return true;
}

void SerialSocket::Close() {
    m_connecting = false;
    m_socket->abort();
    DropPending();
}

// Complete lines already queued survive; just the unended one goes.
void SerialSocket::DropPending() {
    {
        const CriticalSectionLock lock(m_lock);
        m_assembler.ClearPartial();
    }
    LogDroppedLines();
}

bool SerialSocket::SendText(const QString& text) {
    // A socket refuses bytes while it connects; the text waits for the link.
    WaitConnected();
    QByteArray bytes = text.toLatin1();
    bytes.append('\0');
    // The result of the wait is not needed: writing to an unconnected socket returns -1, which
    // becomes false here.
    if (m_socket->write(bytes) < 0)
        return false;
    m_socket->flush();
    return true;
}

bool SerialSocket::WaitConnected() {
    quint32 last = Clock::GetTickCount();
    qint64 elapsed = 0;
    while (m_socket->state() == QAbstractSocket::HostLookupState ||
           m_socket->state() == QAbstractSocket::ConnectingState) {
        // Tested before each wait, so the remaining time passed on stays above zero; Qt takes -1
        // as no limit.
        if (elapsed >= kConnectWaitMs)
            return false;
        const bool injected = Clock::TicksInjected();
        m_socket->waitForConnected(int(injected ? kInjectedSliceMs : kConnectWaitMs - elapsed));
        const quint32 now = Clock::GetTickCount();
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32.
        const quint32 step = now - last;
        last = now;
        elapsed += step;
        // Nothing on this thread moves a test clock that stands still.
        if (injected && step == 0)
            break;
    }
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void SerialSocket::OnReceive() {
    char buffer[4096];
    {
        const CriticalSectionLock lock(m_lock);
        // Reads at most 4095 bytes, leaving room for the closing zero.
        for (qint64 got = m_socket->read(buffer, sizeof buffer - 1); got > 0;
             got = m_socket->read(buffer, sizeof buffer - 1)) {
            // A zero byte ends the chunk's text.
            buffer[got] = '\0';
            // Text after a zero byte in the same read is lost: "AB\n\0CD\n" yields just "AB\n". An
            // unended tail stays in the assembler for the next read.
            for (const QByteArray& line :
                 m_assembler.Feed(QByteArrayView(buffer, qsizetype(std::strlen(buffer))))) {
                // Two LF in a row make no empty line.
                if (line.size() > 1)
                    m_receivedLines.append(QString::fromLatin1(line));
            }
        }
    }
    LogDroppedLines();
}

void SerialSocket::LogDroppedLines() {
    QList<SerialLineAssembler::DroppedLine> dropped;
    {
        const CriticalSectionLock lock(m_lock);
        // Taking the list empties it, so a dropped line is logged once.
        dropped = m_assembler.TakeDropped();
    }
    for (const SerialLineAssembler::DroppedLine& line : std::as_const(dropped))
        AppLog::Warning(QStringLiteral("Serial link over TCP: %1").arg(line.Text()));
}

void SerialSocket::DropHeldInput() {
    // What the socket holds unread goes through the lines first, so that a
    // line that outgrew its room is told as such.
    if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
        m_socket->waitForReadyRead(0);
    // Must run before the clearing below: bytes left in the socket would later be cut into lines
    // and pass for the next answer.
    OnReceive();
    {
        const CriticalSectionLock lock(m_lock);
        m_receivedLines.clear();
        m_assembler.ClearPartial();
    }
    LogDroppedLines();
}

void SerialSocket::OnConnectError() {
    if (!m_connecting)
        return;
    // Cleared before the box opens, so a further error meanwhile shows no second one.
    m_connecting = false;
    AfxMessageBox(ConnectErrorText(WinsockCode(m_socket->error())), MB_OK);
}

QString SerialSocket::ConnectErrorText(int code) {
    switch (code) {
    case 10014:
        return QStringLiteral("The lpSockAddrLen argument is incorrect.\n");
    case 10022:
        return QStringLiteral("The socket is already bound to an address.\n");
    case 10024:
        return QStringLiteral("No more file descriptors are available.\n");
    case 10038:
        return QStringLiteral("The descriptor is a file, not a socket.\n");
    case 10039:
        return QStringLiteral("A destination address is required.\n");
    case 10047:
        return QStringLiteral(
            "Addresses in the specified family cannot be used with this socket.\n");
    case 10048:
        return QStringLiteral("The specified address is already in use.\n");
    case 10049:
        return QStringLiteral("The specified address is not available from the local machine.\n");
    case 10051:
        return QStringLiteral("The network cannot be reached from this host at this time.\n");
    case 10055:
        return QStringLiteral("No buffer space is available. The socket cannot be connected.\n");
    case 10056:
        return QStringLiteral("The socket is already connected.\n");
    case 10057:
        return QStringLiteral("The socket is not connected.\n");
    case 10060:
        return QStringLiteral(
            "The attempt to connect timed out without establishing a connection. \n");
    case 10061:
        return QStringLiteral("The attempt to connect was forcefully rejected.\n");
    default:
        // A host not found ends here, as "OnConnect error: 11001".
        return QString::asprintf("OnConnect error: %d", code);
    }
}

bool SerialSocket::WaitLine(QString& line, const double& milliseconds) {
    // Fractions are cut off, so 0.5 ms becomes 0 and the loop is skipped.
    const qint64 limit = milliseconds > 0.0 ? qint64(milliseconds) : 0;
    quint32 last = Clock::GetTickCount();
    qint64 elapsed = 0;
    while (LineCount() == 0 && elapsed < limit &&
           m_socket->state() != QAbstractSocket::UnconnectedState) {
        const bool injected = Clock::TicksInjected();
        // Received bytes reach the queue through OnReceive during this wait. If they end no line,
        // the loop waits on for the time left.
        m_socket->waitForReadyRead(int(injected ? kInjectedSliceMs : limit - elapsed));
        const quint32 now = Clock::GetTickCount();
        const quint32 step = now - last;
        last = now;
        elapsed += step;
        // Nothing on this thread moves a test clock that stands still.
        if (injected && step == 0)
            break;
    }
    const CriticalSectionLock lock(m_lock);
    // Lines queued before a disconnect can still be popped; without one, `line` is left untouched.
    if (m_receivedLines.isEmpty())
        return false;
    line = m_receivedLines.takeFirst();
    return true;
}

// The unended line stays, unlike in DropHeldInput, and is queued once its LF arrives.
int SerialSocket::ClearLines() {
    const CriticalSectionLock lock(m_lock);
    const int count = int(m_receivedLines.size());
    m_receivedLines.clear();
    return count;
}

// Counts finished lines: after "AB\nCD" arrives on an empty queue the answer is 1.
int SerialSocket::LineCount() {
    const CriticalSectionLock lock(m_lock);
    return int(m_receivedLines.size());
}

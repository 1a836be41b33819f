#include "framework/io/netbios.h"

#include "framework/io/netbiosframe.h"
#include "framework/log.h"
#include "framework/settings.h"

#include <QByteArrayView>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace NetBios;

namespace {

constexpr const char* kSection = "NetBIOS";
constexpr const char* kNamesEntry = "Names";
constexpr const char* kAdaptersEntry = "Adapters";
// How long a call waits for the far end's answer to its session request,
// unless its receive time-out is longer: a listener that never answers must
// not hold the caller for ever, and a short receive time-out meant for the
// session's messages must not cut short a far end that is slow to accept.
constexpr int kCallAnswerSeconds = 10;
constexpr int kReadChunk = 65536;

enum class ReadResult { packet, closed, timedOut, failed };

// One connected session. The socket closes when the last user lets go, so a
// hang up during a blocked receive never lets the number be reused under it.
class Session {
public:
    explicit Session(int fd) : m_fd(fd) {}
    ~Session() { ::close(m_fd); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int Fd() const { return m_fd; }
    // Ends every blocked send and receive at once.
    void Shut() { ::shutdown(m_fd, SHUT_RDWR); }

    // One receive at a time reads the stream.
    std::mutex receiving;
    // Guards what follows. Bytes are taken off the socket only under it, so
    // a dropped message splits the stream at one point: every byte read
    // before the drop belongs to what came before it.
    std::mutex readerLock;
    NetBiosFrame::Reader reader;
    int receiveTimeoutMs = -1; // none
    // After a message was dropped: bytes read before the next send are no
    // reply to anything still to be asked and are dropped too.
    bool quarantined = false;
    qsizetype quarantinedBytes = 0;
    // After a message was dropped, until the bytes after it are settled
    // (Resynchronise): no packet is handed out meanwhile.
    bool resynchronising = false;
    // How many bytes of the dropped message did not come before the drop.
    qsizetype owedRest = 0;
    // While a rest is owed, a message shorter than this is none the caller
    // can take: a reading that holds one is not taken.
    qsizetype shortestMessage = 1;
    // How the connection ended, once a read saw it.
    std::optional<ReadResult> end;

private:
    int m_fd;
};

struct Adapter {
    bool reset = false;
    std::set<QByteArray> names;
    std::map<BYTE, std::shared_ptr<Session>> sessions;
};

std::mutex tableLock;
std::map<BYTE, Adapter>& Adapters() {
    static std::map<BYTE, Adapter> adapters;
    return adapters;
}

QByteArray NameOf(const BYTE (&bytes)[kNameSize]) {
    return QByteArray(reinterpret_cast<const char*>(bytes), kNameSize);
}

QByteArray Trimmed(QByteArray name) {
    while (name.endsWith(' ') || name.endsWith('\0'))
        name.chop(1);
    return name;
}

timeval Units(BYTE halfSeconds) {
    timeval tv{};
    tv.tv_sec = halfSeconds / 2;
    tv.tv_usec = (halfSeconds % 2) * 500000;
    return tv;
}

void SetTimeout(int fd, int option, const timeval& tv) {
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// Writes every byte; false when the connection fails. A send time-out
// that passes leaves errno EAGAIN.
bool WriteAll(int fd, QByteArrayView bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

int Milliseconds(BYTE halfSeconds) {
    return halfSeconds == 0 ? -1 : 500 * int(halfSeconds);
}

// Bytes after a dropped message that cannot be trusted to start one are
// dropped, with what comes until the next send.
void DropUntrusted(Session& session, const char* why) {
    AppLog::Warning(QStringLiteral("NetBIOS: %1 bytes after a dropped message %2 and were dropped")
                        .arg(session.reader.BufferedBytes())
                        .arg(QLatin1String(why)));
    session.reader.Clear();
    session.quarantined = true;
    session.quarantinedBytes = 0;
    session.owedRest = 0;
}

// How `bytes` frame: whole when they are keep-alives and session messages
// of `shortest` to `longest` bytes, at least one, ending where the bytes
// end; begun when they could become so with more bytes.
enum class Framing { whole, begun, broken };
Framing FramingOf(QByteArrayView bytes, qsizetype longest, qsizetype shortest) {
    if (bytes.isEmpty())
        return Framing::begun;
    while (!bytes.isEmpty()) {
        if (bytes.size() < NetBiosFrame::kHeaderSize)
            return Framing::begun;
        const auto header = NetBiosFrame::DecodeHeader(bytes);
        if (!header ||
            (header->type != NetBiosFrame::typeKeepAlive &&
             (header->type != NetBiosFrame::typeSessionMessage ||
              qsizetype(header->length) > longest || qsizetype(header->length) < shortest)))
            return Framing::broken;
        const qsizetype size = NetBiosFrame::kHeaderSize + qsizetype(header->length);
        if (bytes.size() < size)
            return Framing::begun;
        bytes = bytes.sliced(size);
    }
    return Framing::whole;
}

// Decides, under the reader lock, where the bytes after a dropped message
// begin a message. The rest of the dropped message, if it still comes, comes
// first and is as long as its header promised: so the bytes frame either from
// their start or from the end of that rest. A reading is taken only when it
// frames them whole (as messages sent on their own end where a read ends)
// and the other reading does not; bytes that frame neither way, or both, are
// dropped. Undecided while more bytes could settle it.
void Resynchronise(Session& session, qsizetype longest) {
    NetBiosFrame::Reader& reader = session.reader;
    if (!session.resynchronising || reader.BufferedBytes() == 0)
        return;
    const QByteArray buffered = reader.Peek();
    const qsizetype rest = session.owedRest;
    // While a rest is owed, its bytes may read as messages of their own:
    // empty ones, or ones too short to be a message of the caller's.
    const qsizetype shortest = rest > 0 ? session.shortestMessage : 0;
    const Framing fromStart = FramingOf(buffered, longest, shortest);
    const Framing afterRest =
        rest > 0 && buffered.size() >= rest
            ? FramingOf(QByteArrayView(buffered).sliced(rest), longest, shortest)
        : rest > 0 ? Framing::begun
                   : Framing::broken;
    if (fromStart == Framing::whole && afterRest == Framing::whole)
        return DropUntrusted(session, "could be read from two places");
    if (fromStart == Framing::whole) {
        session.resynchronising = false;
        session.owedRest = 0;
        return;
    }
    if (afterRest == Framing::whole) {
        AppLog::Warning(QStringLiteral("NetBIOS: the %1 bytes of a dropped message that came "
                                       "late were passed over")
                            .arg(rest));
        reader.Skip(rest);
        session.resynchronising = false;
        session.owedRest = 0;
        return;
    }
    if (fromStart == Framing::broken && afterRest == Framing::broken)
        DropUntrusted(session, "did not begin a message");
}

// Takes up to `most` bytes the socket holds now into the reader, under the
// reader lock; reads once the end of the connection, which then stays.
void TakeAvailable(Session& session, qsizetype most) {
    char chunk[kReadChunk];
    while (most > 0 && !session.end) {
        const ssize_t n = ::recv(session.Fd(), chunk, size_t(std::min<qsizetype>(most, kReadChunk)),
                                 MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            session.end = n == 0 ? ReadResult::closed : ReadResult::failed;
            return;
        }
        most -= n;
        if (session.quarantined) {
            if (session.quarantinedBytes == 0)
                AppLog::Warning(QStringLiteral("NetBIOS: bytes that came after a dropped "
                                               "message and before the next send were dropped"));
            session.quarantinedBytes += n;
            session.owedRest = std::max<qsizetype>(0, session.owedRest - n);
            continue;
        }
        session.reader.Append(QByteArrayView(chunk, n));
    }
}

// How many bytes the socket holds now.
qsizetype Available(const Session& session) {
    int available = 0;
    return ::ioctl(session.Fd(), FIONREAD, &available) == 0 ? available : 0;
}

// The next packet of the session's stream into `packet`, waiting at most
// `timeoutMs` (-1: for ever) for each lot of bytes. After a dropped message,
// a message must fit a receive buffer of `longest` bytes.
ReadResult ReadPacket(Session& session, NetBiosFrame::Packet& packet, int timeoutMs,
                      qsizetype longest) {
    for (;;) {
        {
            std::lock_guard lock(session.readerLock);
            Resynchronise(session, longest);
            if (auto next = session.resynchronising ? std::nullopt : session.reader.Next()) {
                packet = std::move(*next);
                return ReadResult::packet;
            }
            if (session.reader.Failed())
                return ReadResult::failed;
            if (session.end)
                return *session.end;
        }
        pollfd waiting{session.Fd(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return ReadResult::failed;
        if (ready == 0)
            return ReadResult::timedOut;
        // A drop may have taken the bytes in between: then this reads none.
        std::lock_guard lock(session.readerLock);
        TakeAvailable(session, kReadChunk);
    }
}

std::shared_ptr<Session> FindSession(BYTE adapter, BYTE number, BYTE& rc) {
    std::lock_guard lock(tableLock);
    auto& adapters = Adapters();
    const auto a = adapters.find(adapter);
    if (a == adapters.end() || !a->second.reset) {
        rc = rcNotReset;
        return nullptr;
    }
    const auto s = a->second.sessions.find(number);
    if (s == a->second.sessions.end()) {
        rc = rcSessionNumber;
        return nullptr;
    }
    return s->second;
}

// Takes the session out of the table and ends its connection. A reset may
// have taken it out already and a later call given its number to another
// session, which stays.
void DropSession(BYTE adapter, BYTE number, const std::shared_ptr<Session>& session) {
    {
        std::lock_guard lock(tableLock);
        auto& sessions = Adapters()[adapter].sessions;
        const auto s = sessions.find(number);
        if (s != sessions.end() && s->second == session)
            sessions.erase(s);
    }
    session->Shut();
}

BYTE Reset(NetBiosControlBlock& block) {
    if (!ConfiguredAdapters().contains(block.adapter))
        return rcInvalidAdapter;
    std::map<BYTE, std::shared_ptr<Session>> dropped;
    {
        std::lock_guard lock(tableLock);
        Adapter& adapter = Adapters()[block.adapter];
        dropped.swap(adapter.sessions);
        adapter.names.clear();
        adapter.reset = true;
    }
    for (auto& [number, session] : dropped)
        session->Shut();
    return rcSuccess;
}

BYTE AddName(NetBiosControlBlock& block) {
    const QByteArray name = NameOf(block.name);
    if (name[0] == '*' || name[0] == '\0')
        return rcIllegalName;
    std::lock_guard lock(tableLock);
    Adapter& adapter = Adapters()[block.adapter];
    if (!adapter.reset)
        return rcNotReset;
    if (!adapter.names.insert(name).second)
        return rcDuplicateName;
    block.nameNumber = BYTE(std::min<size_t>(adapter.names.size(), 254));
    return rcSuccess;
}

// A connected socket to the address, or -1.
int Connect(const Address& address) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        int rc;
        do
            rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        while (rc < 0 && errno == EINTR);
        if (rc < 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

BYTE Call(NetBiosControlBlock& block) {
    block.sessionNumber = 0;
    const QByteArray local = NameOf(block.name);
    const QByteArray remote = NameOf(block.callName);
    {
        std::lock_guard lock(tableLock);
        Adapter& adapter = Adapters()[block.adapter];
        if (!adapter.reset)
            return rcNotReset;
        if (!adapter.names.contains(local))
            return rcNameNotFound;
    }
    const auto address = Resolve(remote);
    if (!address) {
        AppLog::Warning(QStringLiteral("NetBIOS: no address for the name \"%1\"")
                            .arg(QString::fromLatin1(Trimmed(remote))));
        return rcNoAnswer;
    }
    const int fd = Connect(*address);
    if (fd < 0)
        return rcNoAnswer;
    auto session = std::make_shared<Session>(fd);
    session->receiveTimeoutMs = Milliseconds(block.receiveTimeout);
    SetTimeout(fd, SO_SNDTIMEO, Units(block.sendTimeout));
    if (!WriteAll(fd, NetBiosFrame::SessionRequest(remote, local)))
        return rcNoAnswer;
    NetBiosFrame::Packet answer;
    const int answerMs = block.receiveTimeout > 2 * kCallAnswerSeconds ? session->receiveTimeoutMs
                                                                       : 1000 * kCallAnswerSeconds;
    if (ReadPacket(*session, answer, answerMs, kReadChunk) != ReadResult::packet ||
        answer.type != NetBiosFrame::typePositiveResponse) {
        if (answer.type == NetBiosFrame::typeNegativeResponse && !answer.body.isEmpty())
            AppLog::Warning(QStringLiteral("NetBIOS: \"%1\" refused the session (0x%2)")
                                .arg(QString::fromLatin1(Trimmed(remote)))
                                .arg(quint8(answer.body[0]), 2, 16, QLatin1Char('0')));
        return rcNoAnswer;
    }

    std::lock_guard lock(tableLock);
    auto& sessions = Adapters()[block.adapter].sessions;
    for (int number = 1; number <= 254; ++number) {
        if (!sessions.contains(BYTE(number))) {
            sessions.emplace(BYTE(number), std::move(session));
            block.sessionNumber = BYTE(number);
            return rcSuccess;
        }
    }
    return rcSessionTableFull;
}

BYTE Send(NetBiosControlBlock& block) {
    BYTE rc = rcSuccess;
    const auto session = FindSession(block.adapter, block.sessionNumber, rc);
    if (!session)
        return rc;
    const auto message = NetBiosFrame::SessionMessage(
        QByteArrayView(reinterpret_cast<const char*>(block.buffer), block.length));
    {
        // What came before this message cannot be its reply; what is read
        // from here on may be.
        std::lock_guard lock(session->readerLock);
        if (session->quarantined)
            TakeAvailable(*session, Available(*session));
        session->quarantined = false;
    }
    if (WriteAll(session->Fd(), *message))
        return rcSuccess;
    const bool timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
    DropSession(block.adapter, block.sessionNumber, session);
    return timedOut ? rcTimedOut : rcSessionAborted;
}

BYTE Receive(NetBiosControlBlock& block) {
    BYTE rc = rcSuccess;
    const auto session = FindSession(block.adapter, block.sessionNumber, rc);
    if (!session)
        return rc;
    std::lock_guard receiving(session->receiving);
    for (;;) {
        NetBiosFrame::Packet packet;
        switch (ReadPacket(*session, packet, session->receiveTimeoutMs, block.length)) {
        case ReadResult::packet:
            break;
        case ReadResult::timedOut:
            return rcTimedOut;
        case ReadResult::closed:
            DropSession(block.adapter, block.sessionNumber, session);
            return rcSessionClosed;
        case ReadResult::failed:
            DropSession(block.adapter, block.sessionNumber, session);
            return rcSessionAborted;
        }
        if (packet.type == NetBiosFrame::typeKeepAlive)
            continue;
        if (packet.type != NetBiosFrame::typeSessionMessage) {
            DropSession(block.adapter, block.sessionNumber, session);
            return rcSessionAborted;
        }
        const qsizetype kept = std::min<qsizetype>(packet.body.size(), block.length);
        if (kept < packet.body.size())
            AppLog::Warning(QStringLiteral("NetBIOS: a message of %1 bytes was cut to %2")
                                .arg(packet.body.size())
                                .arg(kept));
        if (kept > 0)
            std::memcpy(block.buffer, packet.body.constData(), size_t(kept));
        block.length = WORD(kept);
        return rcSuccess;
    }
}

BYTE HangUp(NetBiosControlBlock& block) {
    BYTE rc = rcSuccess;
    const auto session = FindSession(block.adapter, block.sessionNumber, rc);
    if (!session)
        return rc;
    DropSession(block.adapter, block.sessionNumber, session);
    return rcSuccess;
}

BYTE Enumerate(NetBiosControlBlock& block) {
    const QList<BYTE> adapters = ConfiguredAdapters();
    if (!block.buffer || block.length < 1 + adapters.size())
        return rcBufferLength;
    block.buffer[0] = BYTE(adapters.size());
    std::copy(adapters.begin(), adapters.end(), block.buffer + 1);
    return rcSuccess;
}

} // namespace

BYTE NetBiosCommand(NetBiosControlBlock& block) {
    switch (block.command) {
    case commandReset:
        block.returnCode = Reset(block);
        break;
    case commandAddName:
        block.returnCode = AddName(block);
        break;
    case commandCall:
        block.returnCode = Call(block);
        break;
    case commandSend:
        block.returnCode = Send(block);
        break;
    case commandReceive:
        block.returnCode = Receive(block);
        break;
    case commandHangUp:
        block.returnCode = HangUp(block);
        break;
    case commandEnumerate:
        block.returnCode = Enumerate(block);
        break;
    default:
        block.returnCode = rcIllegalCommand;
        break;
    }
    return block.returnCode;
}

namespace NetBios {

std::optional<Address> Resolve(const QByteArray& name) {
    const QByteArray wanted = Trimmed(name);
    const QStringList entries = AppSettings::GetValue(kSection, kNamesEntry).toStringList();
    for (const QString& entry : entries) {
        const qsizetype equals = entry.lastIndexOf(QLatin1Char('='));
        if (equals < 0 || Trimmed(entry.left(equals).toLatin1()) != wanted)
            continue;
        const QString target = entry.mid(equals + 1);
        const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
        Address address;
        address.host = colon < 0 ? target : target.left(colon);
        if (colon >= 0) {
            bool ok = false;
            const uint port = target.mid(colon + 1).toUInt(&ok);
            if (!ok || port == 0 || port > 65535)
                return std::nullopt;
            address.port = quint16(port);
        }
        return address;
    }
    return std::nullopt;
}

void SetAddress(const QString& name, const QString& host, quint16 port) {
    QStringList entries = AppSettings::GetValue(kSection, kNamesEntry).toStringList();
    const QByteArray wanted = Trimmed(name.toLatin1());
    entries.removeIf([&](const QString& entry) {
        const qsizetype equals = entry.lastIndexOf(QLatin1Char('='));
        return equals >= 0 && Trimmed(entry.left(equals).toLatin1()) == wanted;
    });
    entries.append(QStringLiteral("%1=%2:%3").arg(name, host).arg(port));
    AppSettings::SetValue(kSection, kNamesEntry, entries);
}

QList<BYTE> ConfiguredAdapters() {
    const QStringList entries =
        AppSettings::GetValue(kSection, kAdaptersEntry, QStringList{QStringLiteral("0")})
            .toStringList();
    QList<BYTE> adapters;
    for (const QString& entry : entries) {
        bool ok = false;
        const uint number = entry.trimmed().toUInt(&ok);
        if (ok && number < 256 && !adapters.contains(BYTE(number)) &&
            adapters.size() < kMaxAdapters)
            adapters.append(BYTE(number));
    }
    return adapters;
}

void SetAdapters(const QList<BYTE>& adapters) {
    QStringList entries;
    for (BYTE adapter : adapters)
        entries.append(QString::number(adapter));
    AppSettings::SetValue(kSection, kAdaptersEntry, entries);
}

BYTE DropIncompleteMessage(BYTE adapter, BYTE sessionNumber, QByteArray& begun,
                           qsizetype shortestMessage) {
    begun.clear();
    BYTE rc = rcSuccess;
    const auto session = FindSession(adapter, sessionNumber, rc);
    if (!session)
        return rc;
    std::lock_guard lock(session->readerLock);
    // Bytes already on the socket came before the drop: they may complete
    // the message. Later ones are not waited for.
    TakeAvailable(*session, Available(*session));
    // A wait ended before the bytes after an earlier drop were settled.
    if (session->resynchronising) {
        if (session->reader.BufferedBytes() > 0)
            DropUntrusted(*session, "were not settled when a reply's wait ended");
        return rcSuccess;
    }
    const QByteArray incomplete = session->reader.TakeIncomplete();
    if (incomplete.isEmpty())
        return rcSuccess;
    const auto header = NetBiosFrame::DecodeHeader(incomplete);
    session->owedRest = 0;
    if (header) {
        begun = incomplete.sliced(NetBiosFrame::kHeaderSize);
        session->owedRest = qsizetype(header->length) - begun.size();
        AppLog::Warning(QStringLiteral("NetBIOS: a message cut at %1 of %2 bytes was dropped")
                            .arg(begun.size())
                            .arg(header->length));
    } else {
        AppLog::Warning(QStringLiteral("NetBIOS: a header cut at %1 of %2 bytes was dropped")
                            .arg(incomplete.size())
                            .arg(NetBiosFrame::kHeaderSize));
    }
    session->shortestMessage = std::max<qsizetype>(1, shortestMessage);
    session->quarantined = true;
    session->quarantinedBytes = 0;
    session->resynchronising = true;
    return rcSuccess;
}

} // namespace NetBios

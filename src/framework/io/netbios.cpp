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
#include <set>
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
    NetBiosFrame::Reader reader;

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

enum class ReadResult { packet, closed, timedOut, failed };

// The next packet of the session's stream into `packet`.
ReadResult ReadPacket(Session& session, NetBiosFrame::Packet& packet) {
    char chunk[kReadChunk];
    for (;;) {
        if (auto next = session.reader.Next()) {
            packet = std::move(*next);
            return ReadResult::packet;
        }
        if (session.reader.Failed())
            return ReadResult::failed;
        const ssize_t n = ::recv(session.Fd(), chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return ReadResult::closed;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? ReadResult::timedOut
                                                           : ReadResult::failed;
        session.reader.Append(QByteArrayView(chunk, n));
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
    SetTimeout(fd, SO_RCVTIMEO,
               block.receiveTimeout > 2 * kCallAnswerSeconds ? Units(block.receiveTimeout)
                                                             : timeval{kCallAnswerSeconds, 0});
    SetTimeout(fd, SO_SNDTIMEO, Units(block.sendTimeout));
    if (!WriteAll(fd, NetBiosFrame::SessionRequest(remote, local)))
        return rcNoAnswer;
    NetBiosFrame::Packet answer;
    if (ReadPacket(*session, answer) != ReadResult::packet ||
        answer.type != NetBiosFrame::typePositiveResponse) {
        if (answer.type == NetBiosFrame::typeNegativeResponse && !answer.body.isEmpty())
            AppLog::Warning(QStringLiteral("NetBIOS: \"%1\" refused the session (0x%2)")
                                .arg(QString::fromLatin1(Trimmed(remote)))
                                .arg(quint8(answer.body[0]), 2, 16, QLatin1Char('0')));
        return rcNoAnswer;
    }
    SetTimeout(fd, SO_RCVTIMEO, Units(block.receiveTimeout));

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
        switch (ReadPacket(*session, packet)) {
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

} // namespace NetBios

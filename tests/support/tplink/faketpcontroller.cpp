/*
 * Plays the controller's end of a session over a loopback TCP socket. One thread accepts a caller,
 * checks the name it calls, then reads framed commands, logs them and replies as scripted, one
 * session at a time. Meanwhile the test's thread sets the script, sends packets of its own and
 * asks through Owes whether a reply may still be coming. m_lock guards the script, the logs and
 * the reply marks; m_writeLock guards the connection's descriptors and what is written to it.
 */
#include "support/tplink/faketpcontroller.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Names travel padded with blanks to 16 bytes, so both sides of a comparison are stripped: "AB"
// and 14 blanks become "AB".
QByteArray WithoutTrailingBlanks(QByteArray name) {
    while (name.endsWith(' '))
        name.chop(1);
    return name;
}

// Header of a session service packet: type, flags with the length's 17th
// bit, 16-bit length high byte first.
QByteArray Header(quint8 type, quint32 length) {
    // A length of 70000 is 0x11170 and gives flags 1, then 0x11 and 0x70. The length must stay
    // below 131072 to fit in 17 bits.
    QByteArray header;
    header.append(char(type));
    header.append(char((length >> 16) & 1));
    header.append(char((length >> 8) & 0xFF));
    header.append(char(length & 0xFF));
    return header;
}

// TCP may hand over a packet in pieces, so this reads on until size bytes are in. It answers false
// when the connection ends or fails first; a size of 0 succeeds without reading.
bool ReadExactly(int fd, char* into, qsizetype size) {
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, into + got, size_t(size - got), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

// The 16 bytes of an encoded name: 32 letters after the length byte.
QByteArray DecodeName(const char* encoded) {
    QByteArray name;
    // Each byte is two letters counted from 'A', high half first: "CA" gives 2 and 0, so 0x20, a
    // blank.
    for (int i = 0; i < 16; ++i)
        name.append(char(((encoded[1 + 2 * i] - 'A') << 4) | (encoded[2 + 2 * i] - 'A')));
    return name;
}

// The cut at the first zero byte comes before the cut at the slash. "C_BOOT/" with the count 2
// behind it becomes "C_BOOT/" and a byte 2, then "C_BOOT".
QByteArray CommandName(const QByteArray& command) {
    QByteArray name = command.left(command.indexOf('\0'));
    const qsizetype slash = name.indexOf('/');
    return slash < 0 ? name : name.left(slash);
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port &&
           a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// Whether `candidate` is the other end of the connection `fd`: its own
// address is fd's peer and its peer is fd's own address.
bool OtherEnd(int fd, int candidate) {
    sockaddr_in own{}, peer{}, candidateOwn{}, candidatePeer{};
    socklen_t size = sizeof own;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size) != 0)
        return false;
    // Each call writes the address's length back into size, so it is set anew before the next one.
    size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return false;
    size = sizeof candidateOwn;
    // A descriptor that is no socket fails here, and an unconnected socket fails at getpeername,
    // so any descriptor number may be asked about.
    if (::getsockname(candidate, reinterpret_cast<sockaddr*>(&candidateOwn), &size) != 0)
        return false;
    size = sizeof candidatePeer;
    if (::getpeername(candidate, reinterpret_cast<sockaddr*>(&candidatePeer), &size) != 0)
        return false;
    return SameAddress(own, candidatePeer) && SameAddress(peer, candidateOwn);
}

// The descriptor of this process that holds the other end of `fd`, or -1
// when the caller is another process.
int OtherEndInThisProcess(int fd) {
    DIR* directory = ::opendir("/proc/self/fd");
    if (!directory)
        return -1;
    int found = -1;
    while (const dirent* entry = ::readdir(directory)) {
        char* end = nullptr;
        const long candidate = std::strtol(entry->d_name, &end, 10);
        // The whole entry must be a number, which leaves out "." and "..". The descriptor that
        // lists the directory is left out too.
        if (end != entry->d_name && *end == '\0' && candidate != fd &&
            candidate != ::dirfd(directory) && OtherEnd(fd, int(candidate))) {
            // This is only the number, not a duplicate: the caller may close it at any time, which
            // is why later users ask OtherEnd again first.
            found = int(candidate);
            break;
        }
    }
    ::closedir(directory);
    return found;
}

// Copies the value in the machine's own byte order: on a little-endian machine a 32-bit 1 becomes
// 01 00 00 00.
template <typename T> void AppendRaw(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

} // namespace

FakeTPController::FakeTPController() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one it was.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the fake controller cannot listen");
    m_port = ntohs(address.sin_port);
    // The thread starts last, when the socket already listens, so a caller can connect as soon as
    // the constructor returns.
    m_thread = std::thread([this] { Serve(); });
}

FakeTPController::~FakeTPController() {
    // The flag comes before the shutdowns, so that when they wake the thread from accept4 or recv,
    // Serve's loop sees it and ends.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    CloseSession();
    // The listener is closed only after the join, because the thread may still be using its
    // descriptor.
    m_thread.join();
    ::close(m_listener);
}

void FakeTPController::AcceptName(const QByteArray& name) {
    std::lock_guard lock(m_lock);
    m_acceptedNames.append(WithoutTrailingBlanks(name));
}

// A second reply for the same name replaces the first. Replies are not used up: each later command
// of that name gets the same one.
void FakeTPController::Script(const QByteArray& commandName, Reply reply) {
    std::lock_guard lock(m_lock);
    m_script.insert(commandName, std::move(reply));
}

QList<QByteArray> FakeTPController::Commands() const {
    std::lock_guard lock(m_lock);
    return m_commands;
}

int FakeTPController::CommandCount() const {
    std::lock_guard lock(m_lock);
    return int(m_commands.size());
}

void FakeTPController::ClearCommands() {
    std::lock_guard lock(m_lock);
    m_commands.clear();
}

QByteArray FakeTPController::CallingName() const {
    std::lock_guard lock(m_lock);
    return m_callingName;
}

bool FakeTPController::WriteRaw(const QByteArray& bytes) {
    // Held for the whole write, so bytes from the test's thread and the serving thread do not mix
    // within one call, and Serve cannot close the descriptor meanwhile.
    std::lock_guard lock(m_writeLock);
    const int fd = m_connection.load();
    if (fd < 0)
        return false;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed connection return an error instead of raising
        // SIGPIPE, which would end the test process.
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool FakeTPController::Send(const QByteArray& payload) {
    // Header and payload go out in one WriteRaw, so no other packet can come between them.
    return WriteRaw(Header(0x00, quint32(payload.size())) + payload);
}

bool FakeTPController::SendByteByByte(const QByteArray& payload) {
    const QByteArray message = Header(0x00, quint32(payload.size())) + payload;
    // The write lock is taken anew for each byte, so nothing else may send while this runs.
    for (const char byte : message) {
        if (!WriteRaw(QByteArray(1, byte)))
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool FakeTPController::SendKeepAlive() {
    return WriteRaw(Header(0x85, 0));
}

bool FakeTPController::ReleaseHeld() {
    QList<QPair<QByteArray, QByteArray>> held;
    {
        std::lock_guard lock(m_lock);
        // The list is taken over under the lock but sent after it is released, since Converse
        // needs m_lock to log commands. The names are marked as answered before the first byte
        // leaves, so Owes already counts them.
        held.swap(m_held);
        for (const auto& [name, bytes] : held)
            m_answered.insert(name);
    }
    bool ok = true;
    // Send stands before ok so that a failure does not keep the remaining replies from being
    // tried. With nothing held the answer is true.
    for (const auto& [name, bytes] : held)
        ok = Send(bytes) && ok;
    return ok;
}

bool FakeTPController::InFlight() const {
    // The lock keeps the controller's descriptor from being closed under the
    // question; the caller's may have closed and its number gone to another
    // socket, so it is asked only while it is still the other end.
    std::lock_guard lock(m_writeLock);
    const int fd = m_connection.load();
    if (fd < 0)
        return false;
    // A small record may wait in the caller's send queue until the one
    // before it was acknowledged; bytes on the loopback are acknowledged
    // once the controller's side has queued them.
    int unacknowledged = 0;
    if (m_callerFd >= 0 && OtherEnd(fd, m_callerFd) &&
        ::ioctl(m_callerFd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0)
        return true;
    // Bytes that reached the controller's socket but were not read yet. When the caller is another
    // process, m_callerFd is -1 and this is the only check.
    int unread = 0;
    return ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;
}

// The opposite direction of InFlight: bytes the controller sent that are unacknowledged, or that
// the caller has not read. Answers false when the caller is another process, as its socket cannot
// be asked.
bool FakeTPController::Delivering() const {
    std::lock_guard lock(m_writeLock);
    const int fd = m_connection.load();
    if (fd < 0 || m_callerFd < 0 || !OtherEnd(fd, m_callerFd))
        return false;
    int unacknowledged = 0;
    if (::ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0)
        return true;
    int unread = 0;
    return ::ioctl(m_callerFd, FIONREAD, &unread) == 0 && unread > 0;
}

// True while a command is under way or being handled, and after a full answer. That mark outlasts
// the delivery: it goes when the same command next gets another kind of reply or the session ends,
// so the caller must judge by its own state whether it still waits.
bool FakeTPController::Owes(const QByteArray& commandName) const {
    if (m_inHand.load() || InFlight())
        return true;
    bool cut = false;
    {
        std::lock_guard lock(m_lock);
        if (m_answered.contains(commandName))
            return true;
        cut = m_cut.contains(commandName);
    }
    // A reply marked as cut counts only while its bytes travel; after that nothing more is owed
    // and the caller's wait can time out.
    return cut && Delivering();
}

void FakeTPController::CloseSession() {
    std::lock_guard lock(m_writeLock);
    const int fd = m_connection.load();
    if (fd >= 0) {
        // Only shuts the connection down, which wakes the serving thread's recv. Serve closes the
        // descriptor, so its number cannot be reused while Converse still reads from it.
        m_ended = true;
        ::shutdown(fd, SHUT_RDWR);
    }
}

void FakeTPController::Serve() {
    while (!m_stopping) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Shutting down the listener makes accept4 fail with another error, and that ends the
            // thread.
            return;
        }
        Converse(fd);
        {
            // The descriptors are forgotten under the write lock before the close, so no WriteRaw
            // or InFlight can use a number that has passed to another socket.
            std::lock_guard lock(m_writeLock);
            m_connection = -1;
            m_callerFd = -1;
        }
        {
            // What the session carried has been read or is lost with it.
            std::lock_guard lock(m_lock);
            m_answered.clear();
            m_cut.clear();
        }
        ::close(fd);
    }
}

void FakeTPController::Converse(int fd) {
    char header[4];
    if (!ReadExactly(fd, header, 4) || quint8(header[0]) != 0x81)
        return;
    // The casts to quint8 keep a byte of 0x80 or more from being sign-extended into the upper
    // bits.
    const quint32 length = (quint32(header[1] & 1) << 16) | (quint32(quint8(header[2])) << 8) |
                           quint32(quint8(header[3]));
    // Two encoded names of 34 bytes each: a length byte, 32 letters and a closing zero.
    if (length != 68)
        return;
    char body[68];
    if (!ReadExactly(fd, body, 68))
        return;
    const QByteArray called = WithoutTrailingBlanks(DecodeName(body));
    bool accepted;
    {
        std::lock_guard lock(m_lock);
        // The second name, at offset 34, is the caller's. It is kept with its padding, and also
        // when the session is refused.
        m_callingName = DecodeName(body + 34);
        accepted = m_acceptedNames.contains(called);
    }
    {
        // The caller is connected: it sent the session request.
        std::lock_guard lock(m_writeLock);
        // Set before the verdict goes out, because WriteRaw sends through m_connection for a
        // refusal too.
        m_connection = fd;
        m_callerFd = OtherEndInThisProcess(fd);
    }
    if (!accepted) {
        WriteRaw(Header(0x83, 1) + char(0x82));
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_answered.clear();
        m_cut.clear();
    }
    // Cleared before the acceptance is sent, so a caller that acts on it does not see the end of
    // the session before.
    m_ended = false;
    WriteRaw(Header(0x82, 0));
    ++m_accepted;
    int received = 0;
    // The program blocks still to come after a "C_BOOT".
    qint32 programBlocks = 0;
    // Marks the command in hand from its first byte on, before the bytes
    // leave the socket, until the controller has acted on it.
    struct InHand {
        std::atomic<bool>& flag;
        ~InHand() { flag = false; }
    };
    for (;;) {
        // Peeking waits for a byte but leaves it queued, so InFlight still sees it as unread until
        // m_inHand is set.
        char first = 0;
        ssize_t peeked = 0;
        do
            peeked = ::recv(fd, &first, 1, MSG_PEEK);
        while (peeked < 0 && errno == EINTR);
        if (peeked <= 0)
            return;
        m_inHand = true;
        const InHand inHand{m_inHand};
        if (!ReadExactly(fd, header, 4))
            return;
        const quint32 size = (quint32(header[1] & 1) << 16) | (quint32(quint8(header[2])) << 8) |
                             quint32(quint8(header[3]));
        QByteArray message(qsizetype(size), '\0');
        if (!ReadExactly(fd, message.data(), message.size()))
            return;
        // Other packet types, such as keep-alives, are read to their end to stay in step with the
        // stream, but neither logged nor counted.
        if (header[0] != 0x00)
            continue;
        // Program blocks are raw bytes that could look like a command, so they are logged but not
        // looked up in the script. After a "C_BOOT" with count 2 the next two messages are blocks:
        // the first leaves 1, the second leaves 0 and ends the session.
        const bool programBlock = programBlocks > 0;
        Reply reply;
        {
            std::lock_guard lock(m_lock);
            m_commands.append(message);
            if (!programBlock)
                reply = m_script.value(CommandName(message));
            if (reply.kind == Reply::held)
                m_held.append({CommandName(message), reply.bytes});
            // The marks are set before the reply is sent and before m_inHand falls, so Owes has no
            // gap between them. Any other kind of reply takes back the mark of an earlier answer
            // to the same command.
            if (reply.kind == Reply::answer)
                m_answered.insert(CommandName(message));
            else
                m_answered.remove(CommandName(message));
            if (reply.kind == Reply::delivered)
                m_cut.insert(CommandName(message));
            else
                m_cut.remove(CommandName(message));
        }
        if (reply.kind == Reply::answer)
            Send(reply.bytes);
        else if (reply.kind == Reply::raw || reply.kind == Reply::delivered)
            WriteRaw(reply.bytes);
        else if (reply.kind == Reply::close) {
            m_ended = true;
            return;
        } else if (reply.kind == Reply::halfOpen) {
            // Cleared by hand, because the guard lives until Drain returns and the command would
            // count as in hand all that time.
            m_inHand = false;
            return Drain(fd);
        }
        // With m_closeAfter at 3 the third message still gets its reply, then the session ends.
        // Resetting it to 0, which received never equals, spares the next session.
        if (++received == m_closeAfter.load()) {
            m_closeAfter = 0;
            m_ended = true;
            return;
        }
        // "C_BOOT/", the block count, '/', the last block's length.
        if (!programBlock && CommandName(message) == "C_BOOT" && message.size() >= 11)
            std::memcpy(&programBlocks, message.constData() + 7, sizeof programBlocks);
        else if (programBlock && --programBlocks == 0)
            return;
    }
}

QByteArray FakeTPController::FrameHeader(quint8 type, quint32 length) {
    return Header(type, length);
}

// Reads and drops everything without replying, until the caller closes or CloseSession shuts the
// connection down.
void FakeTPController::Drain(int fd) {
    char bytes[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
    }
}

QByteArray FakeTPController::ErrorPacket(qint32 code) {
    QByteArray packet("ERROR/");
    AppendRaw(packet, code);
    packet.append('\0');
    return packet;
}

QByteArray FakeTPController::MeasPacket(const QList<MeasPoint>& points) {
    // Name, '/', a 4-byte field, '/', the count, '/', then 33-byte records.
    QByteArray packet("MEAS/");
    AppendRaw(packet, qint32(0));
    packet.append('/');
    AppendRaw(packet, qint32(points.size()));
    packet.append('/');
    for (const MeasPoint& p : points) {
        packet.append(p.kind);
        AppendRaw(packet, p.horizontal);
        AppendRaw(packet, p.vertical);
        AppendRaw(packet, p.range);
        // These 8 bytes fill the record: 1 + 24 + 8 = 33. With 15 bytes before the records, two
        // points make 81 bytes.
        packet.append(QByteArray(8, '\0'));
    }
    return packet;
}

QByteArray FakeTPController::StatusPacket(bool onRetro, bool validDistance, bool motorsOn,
                                          qint32 laserState, qint32 tracking) {
    QByteArray packet("T_STATUS/");
    AppendRaw(packet, tracking);
    // The name and tracking take bytes 0 to 12 and these zeros 13 to 34, so the flags below can be
    // set by offset and laserState lands at 35. The packet has 39 bytes.
    packet.append(QByteArray(22, '\0'));
    packet[14] = char(onRetro);
    packet[15] = char(validDistance);
    packet[17] = 1;
    packet[18] = 1;
    packet[20] = char(motorsOn);
    packet[21] = 0;
    AppendRaw(packet, laserState);
    return packet;
}

QByteArray FakeTPController::HardwareConfigPacket(const QList<qint32>& fields) {
    QByteArray packet("D_HWCFG");
    for (const qint32 field : fields) {
        // The slash goes before each field, so none follows the last: two fields make 7 + 10 = 17
        // bytes, and an empty list leaves the bare name.
        packet.append('/');
        AppendRaw(packet, field);
    }
    return packet;
}

QByteArray FakeTPController::PositionPacket(double horizontal, double vertical, double range) {
    // The values start at bytes 6, 15 and 24 of 32. A raw double may itself contain the byte of a
    // slash, so a reader must go by offset.
    QByteArray packet("M_GET/");
    AppendRaw(packet, horizontal);
    packet.append('/');
    AppendRaw(packet, vertical);
    packet.append('/');
    AppendRaw(packet, range);
    return packet;
}

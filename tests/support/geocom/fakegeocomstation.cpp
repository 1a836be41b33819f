#include "support/geocom/fakegeocomstation.h"

#include <QMutexLocker>
#include <QScopeGuard>
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// How long one look at the line waits for bytes, in real milliseconds.
constexpr int kPollMs = 5;
// How long in real time the clock moves slowly for bytes on their way: a
// healthy station answers long before; bytes nobody reads (a line the driver
// closed) slow it no longer.
constexpr qint64 kMostSlowMs = 5000;

bool Unread(int fd) {
    int unread = 0;
    return fd >= 0 && ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;
}

} // namespace

FakeGeoComStation::Answer FakeGeoComStation::Reply(int returnCode, const QByteArray& fields) {
    Answer answer;
    answer.returnCode = returnCode;
    answer.bytes = fields;
    return answer;
}

FakeGeoComStation::Answer FakeGeoComStation::NoReply() {
    Answer answer;
    answer.kind = Answer::Kind::None;
    return answer;
}

FakeGeoComStation::Answer FakeGeoComStation::Raw(const QByteArray& bytes) {
    Answer answer;
    answer.kind = Answer::Kind::Raw;
    answer.bytes = bytes;
    return answer;
}

FakeGeoComStation::Answer
FakeGeoComStation::RawFor(std::function<QByteArray(const QByteArray& echoedId)> make) {
    Answer answer;
    answer.kind = Answer::Kind::Raw;
    answer.make = std::move(make);
    return answer;
}

FakeGeoComStation::Answer FakeGeoComStation::Close() {
    Answer answer;
    answer.kind = Answer::Kind::Close;
    return answer;
}

FakeGeoComStation::Answer FakeGeoComStation::HalfOpen() {
    Answer answer;
    answer.kind = Answer::Kind::HalfOpen;
    return answer;
}

FakeGeoComStation::FakeGeoComStation(Link link, SharedSteppingClock* clock)
    : m_link(link), m_clock(clock) {
    m_script.insert(kStarR, {Raw("\x06")});
    m_script.insert(kOtherLine, {NoReply()});
    if (link == Link::Pty) {
        // Holding the line open keeps the pair alive while the driver closes
        // and opens it again.
        m_line = ::open(m_pty.DevicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    } else {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_listener, 4) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread([this] { Run(); });
    if (clock)
        clock->SlowWhile([this] { return InFlight(); }, kMostSlowMs);
}

FakeGeoComStation::~FakeGeoComStation() {
    if (m_clock)
        m_clock->SlowWhile({}, 0);
    m_stop = true;
    m_thread.join();
    ReplaceClient(-1);
    if (m_listener >= 0)
        ::close(m_listener);
    if (m_line >= 0)
        ::close(m_line);
}

void FakeGeoComStation::Script(int rpc, const QList<Answer>& answers) {
    const QMutexLocker lock(&m_mutex);
    m_script.insert(rpc, answers);
}

void FakeGeoComStation::SendUnasked(const QByteArray& bytes) {
    const QMutexLocker lock(&m_mutex);
    m_unasked.append(bytes);
}

QList<QByteArray> FakeGeoComStation::Requests() const {
    QList<QByteArray> lines = RequestsAsSent();
    for (QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        const qsizetype comma = line.indexOf(',', 5);
        if (line.startsWith("%R1Q,") && comma >= 0 && colon > comma)
            line.remove(comma, colon - comma);
    }
    return lines;
}

QList<QByteArray> FakeGeoComStation::RequestsAsSent() const {
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

int FakeGeoComStation::RequestCount(int rpc) const {
    int count = 0;
    for (const QByteArray& line : Requests())
        count += RpcOf(line) == rpc ? 1 : 0;
    return count;
}

void FakeGeoComStation::ClearRequests() {
    const QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

int FakeGeoComStation::RpcOf(const QByteArray& line) {
    if (line.startsWith("*R"))
        return kStarR;
    if (!line.startsWith("%R1Q,"))
        return kOtherLine;
    const qsizetype colon = line.indexOf(':');
    QByteArray header = line.mid(5, colon < 0 ? -1 : colon - 5);
    // "<rpc>,<transaction id>"
    if (const qsizetype comma = header.indexOf(','); comma >= 0)
        header.truncate(comma);
    bool ok = false;
    const int rpc = header.toInt(&ok);
    return ok ? rpc : kOtherLine;
}

int FakeGeoComStation::TransactionIdOf(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    const qsizetype comma = line.indexOf(',', 5);
    if (!line.startsWith("%R1Q,") || comma < 0 || colon < comma)
        return 0;
    return line.mid(comma + 1, colon - comma - 1).toInt();
}

int FakeGeoComStation::Output() const {
    return m_link == Link::Pty ? m_pty.Controller() : m_client.load();
}

void FakeGeoComStation::Send(const QByteArray& bytes) {
    const int out = Output();
    if (out >= 0 && !bytes.isEmpty())
        static_cast<void>(::write(out, bytes.constData(), size_t(bytes.size())));
}

bool FakeGeoComStation::InFlight() const {
    if (m_inHand.load())
        return true;
    if (m_link == Link::Pty) {
        // What the controller side has not read is a request on its way;
        // what the line side holds, an answer the driver has not taken in.
        return Unread(m_pty.Controller()) || Unread(m_line);
    }
    const std::lock_guard lock(m_clientLock);
    const int fd = m_client.load();
    int unacknowledged = 0;
    return Unread(fd) ||
           (fd >= 0 && ::ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0);
}

void FakeGeoComStation::ReplaceClient(int replacement) {
    const std::lock_guard lock(m_clientLock);
    const int old = m_client.exchange(replacement);
    if (old >= 0)
        ::close(old);
}

void FakeGeoComStation::Answer_(const QByteArray& line) {
    Answer answer;
    {
        const QMutexLocker lock(&m_mutex);
        m_requests.append(line);
        QList<Answer>& answers = m_script[RpcOf(line)];
        if (answers.isEmpty())
            answers.append(Reply(0));
        answer = answers.size() > 1 ? answers.takeFirst() : answers.first();
    }
    if (answer.kind == Answer::Kind::HalfOpen)
        m_deaf = true;
    if (m_deaf)
        return;
    // An answer held for this request goes out ahead of this one's own, in
    // the same write when that goes out at once.
    QByteArray late;
    const int rpc = RpcOf(line);
    for (qsizetype i = 0; i < m_heldForNextRequest.size();) {
        const auto& [until, held] = m_heldForNextRequest.at(i);
        if (until == 0 || until == rpc) {
            late += held;
            m_heldForNextRequest.removeAt(i);
        } else {
            ++i;
        }
    }
    // A request that an answer held in order waits for lets it go, and the
    // answers behind it: due now, ahead of this one's own.
    if (!m_held.isEmpty() && m_held.first().untilRpc == rpc) {
        const quint32 now = m_clock->Peek();
        for (Held& held : m_held) {
            if (held.untilRpc != 0 && held.untilRpc != rpc)
                break;
            held.untilRpc = 0;
            held.due = now;
        }
    }
    if (answer.kind == Answer::Kind::Close) {
        Send(late);
        if (m_link == Link::Tcp) {
            ReplaceClient(-1);
        }
        return;
    }
    const QByteArray echoed = QByteArray::number(m_echoNoIds ? 0 : TransactionIdOf(line));
    QByteArray bytes;
    if (answer.kind == Answer::Kind::Raw)
        bytes =
            answer.make ? answer.make(echoed) : QByteArray(answer.bytes).replace(kEchoedId, echoed);
    else if (answer.kind == Answer::Kind::Reply)
        bytes = "%R1P,0," + echoed + ":" + QByteArray::number(answer.returnCode) +
                (answer.bytes.isEmpty() ? QByteArray() : "," + answer.bytes) + "\r\n";
    if (answer.following)
        m_heldForNextRequest.append(
            {0, "%R1P,0," + echoed + ":0," + answer.followingFields + "\r\n"});
    if (bytes.isEmpty() || answer.untilNextRequest) {
        Send(late);
        if (!bytes.isEmpty())
            m_heldForNextRequest.append({answer.untilRpc, bytes});
        return;
    }
    // The station answers one request at a time: an answer held back holds
    // back the answers after it.
    if ((answer.delayMs > 0 || answer.inOrderUntilRpc != 0 || !m_held.isEmpty()) && m_clock) {
        Send(late);
        quint32 due = m_clock->Peek() + answer.delayMs;
        if (!m_held.isEmpty() && qint32(m_held.last().due - due) > 0)
            due = m_held.last().due;
        m_held.append({bytes, due, answer.inOrderUntilRpc});
        return;
    }
    Send(late + bytes);
}

void FakeGeoComStation::Run() {
    QByteArray pending;
    while (!m_stop) {
        QList<QByteArray> unasked;
        {
            const QMutexLocker lock(&m_mutex);
            unasked.swap(m_unasked);
        }
        for (const QByteArray& bytes : unasked)
            Send(bytes);
        // Answers due together go out in one write, as the station sends
        // one answer straight after the other.
        QByteArray due;
        while (!m_held.isEmpty() && m_held.first().untilRpc == 0 &&
               qint32(m_clock->Peek() - m_held.first().due) >= 0)
            due += m_held.takeFirst().bytes;
        Send(due);

        pollfd ready[2] = {{-1, POLLIN, 0}, {-1, POLLIN, 0}};
        if (m_link == Link::Pty) {
            ready[0].fd = m_pty.Controller();
        } else {
            ready[0].fd = m_client.load();
            ready[1].fd = m_listener;
        }
        if (::poll(ready, 2, kPollMs) <= 0)
            continue;
        if (ready[1].revents & POLLIN) {
            const int accepted = ::accept(m_listener, nullptr, nullptr);
            if (accepted >= 0) {
                // A new connection replaces the old one, as the station's
                // single port does.
                ReplaceClient(accepted);
                pending.clear();
                m_held.clear();
                m_heldForNextRequest.clear();
                m_deaf = false;
            }
            continue;
        }
        if (!(ready[0].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[512];
        // In hand from before the bytes leave the line until they are
        // answered, so that no look at the line finds nothing between.
        m_inHand = true;
        const ssize_t got = ::read(ready[0].fd, buffer, sizeof buffer);
        const auto answered = qScopeGuard([this] { m_inHand = false; });
        if (got <= 0) {
            if (m_link == Link::Tcp) {
                ReplaceClient(-1);
                pending.clear();
            }
            continue;
        }
        pending.append(buffer, got);
        pending.replace('\0', QByteArray());
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end + 1);
            pending.remove(0, end + 1);
            Answer_(line);
        }
    }
}

#pragma once
// A weather station at the far end of a pseudo-terminal: it reads the
// commands the code under test sends (each ends at CR; an LF after it is
// dropped) and answers each as its answer function says, on its own thread.
// Its answers can be held back and sent late; a cut, garbled, oversized or
// missing answer, or one with numbers that are not finite, is what the
// answer function returns. It can send unasked, answer one command with a
// stream that never ends in a reply, and vanish: its end of the line closes
// under the program.
#include "support/pseudoterminal.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>

class FakeWeatherStation {
public:
    // The bytes to send back for a command (without its CR); empty for none.
    using Answer = std::function<QByteArray(const QByteArray& command)>;

    explicit FakeWeatherStation(Answer answer) : m_answer(std::move(answer)) {
        // Holding the line's device open keeps the pair alive while the code
        // under test closes and opens it again.
        m_line = ::open(m_pty.DevicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        m_thread = std::thread([this] { Run(); });
    }
    ~FakeWeatherStation() { Vanish(); }
    FakeWeatherStation(const FakeWeatherStation&) = delete;
    FakeWeatherStation& operator=(const FakeWeatherStation&) = delete;

    QString DevicePath() const { return m_pty.DevicePath(); }
    const PseudoTerminal& Pty() const { return m_pty; }
    QList<QByteArray> Commands() const {
        const QMutexLocker lock(&m_mutex);
        return m_commands;
    }
    void SetAnswer(Answer answer) {
        const QMutexLocker lock(&m_mutex);
        m_answer = std::move(answer);
    }
    // Bytes nobody asked for, sent now.
    bool Send(const QByteArray& bytes) { return Write(bytes); }
    // Whether what the station sent has reached the program's end of the
    // line, unread there, within the milliseconds.
    bool WaitLineReadable(int ms) const {
        pollfd ready{m_line, POLLIN, 0};
        return ::poll(&ready, 1, ms) > 0 && (ready.revents & POLLIN);
    }
    // Whether a command or its answer is on its way: sent by the program and
    // not yet read here, in the station's hands, or answered and not yet read
    // at the program's end of the line.
    bool Owes() const {
        pollfd lines[2] = {{m_pty.Controller(), POLLIN, 0}, {m_line, POLLIN, 0}};
        return m_answering || (::poll(lines, 2, 0) > 0 &&
                               ((lines[0].revents & POLLIN) || (lines[1].revents & POLLIN)));
    }
    // The next `command` is answered with `bytes` of filler that hold no end
    // character of any station, sent in pieces so that the station itself
    // holds no more than one piece; later ones are answered again.
    void AnswerEndlessly(const QByteArray& command, qint64 bytes) {
        const QMutexLocker lock(&m_mutex);
        m_endlessCommand = command;
        m_endlessBytes = bytes;
        m_endlessSent = false;
    }
    // Whether the filler has all been sent (or the line went first).
    bool EndlessSent() const { return m_endlessSent; }
    // The station goes: it stops answering and its end of the line closes,
    // which hangs the line up under the program.
    void Vanish() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_line >= 0)
            ::close(m_line);
        m_line = -1;
        m_pty.Close();
    }
    // From now on answers are kept back until ReleaseHeld: they come late.
    void Hold() {
        const QMutexLocker lock(&m_mutex);
        m_holding = true;
    }
    // Sends what was held, in order, and answers at once again.
    void ReleaseHeld() {
        QByteArray held;
        {
            const QMutexLocker lock(&m_mutex);
            m_holding = false;
            held.swap(m_held);
        }
        if (!held.isEmpty())
            Write(held);
    }

private:
    struct AnsweredOnReturn {
        std::atomic<bool>& flag;
        ~AnsweredOnReturn() { flag = false; }
    };

    void Run() {
        QByteArray pending;
        while (!m_stop) {
            pollfd ready{m_pty.Controller(), POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0 || !(ready.revents & POLLIN))
                continue;
            // Taken in hand while still unread, so that Owes never misses it.
            m_answering = true;
            const AnsweredOnReturn answered{m_answering};
            char buffer[256];
            const ssize_t got = ::read(m_pty.Controller(), buffer, sizeof buffer);
            if (got <= 0)
                continue;
            pending.append(buffer, got);
            for (qsizetype end = pending.indexOf('\r'); end >= 0; end = pending.indexOf('\r')) {
                QByteArray command = pending.left(end);
                pending.remove(0, end + 1);
                while (command.startsWith('\n'))
                    command.remove(0, 1);
                QByteArray reply;
                qint64 endless = 0;
                {
                    const QMutexLocker lock(&m_mutex);
                    m_commands.append(command);
                    if (m_endlessBytes > 0 && command == m_endlessCommand)
                        std::swap(endless, m_endlessBytes);
                    reply = endless > 0 ? QByteArray() : m_answer(command);
                    if (m_holding) {
                        m_held += reply;
                        reply.clear();
                    }
                }
                if (endless > 0) {
                    const bool sent = WriteFiller(endless);
                    m_endlessSent = true;
                    if (!sent)
                        return;
                }
                if (!reply.isEmpty() && !Write(reply))
                    return;
            }
        }
    }

    // Without blocking, so that a station told to vanish stops at once even
    // when nobody reads the line. What the program sends meanwhile is read
    // and ignored: the station is busy streaming.
    bool WriteFiller(qint64 bytes) {
        const int fd = m_pty.Controller();
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        const QByteArray piece(1 << 16, 'X');
        qint64 sent = 0;
        while (sent < bytes && !m_stop) {
            pollfd room{fd, POLLOUT | POLLIN, 0};
            if (::poll(&room, 1, 20) <= 0)
                continue;
            if (room.revents & (POLLERR | POLLHUP))
                break;
            if (room.revents & POLLIN) {
                char ignored[256];
                while (::read(fd, ignored, sizeof ignored) > 0) {
                }
            }
            if (!(room.revents & POLLOUT))
                continue;
            const ssize_t n =
                ::write(fd, piece.constData(), size_t(qMin<qint64>(piece.size(), bytes - sent)));
            if (n > 0)
                sent += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
        }
        ::fcntl(fd, F_SETFL, flags);
        return sent >= bytes;
    }

    bool Write(const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n =
                ::write(m_pty.Controller(), bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    PseudoTerminal m_pty;
    int m_line = -1;
    Answer m_answer;
    mutable QMutex m_mutex;
    QList<QByteArray> m_commands;
    bool m_holding = false;
    QByteArray m_held;
    QByteArray m_endlessCommand;
    qint64 m_endlessBytes = 0;
    std::atomic<bool> m_endlessSent = false;
    std::atomic<bool> m_answering = false;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// The answers of each kind of station.
namespace FakeAnswers {

// The Perception II: "!" to anything unknown, ACK and the packet to LOOP.
inline FakeWeatherStation::Answer PerceptionII(const QByteArray& packet) {
    return [packet](const QByteArray& command) -> QByteArray {
        if (command == QByteArray("LOOP\xFF\xFF", 6))
            return "\x06" + packet;
        return "!";
    };
}

// The Thommen HM30: "OK" to remote, setunit and local; the reply to readall.
inline FakeWeatherStation::Answer Thommen(const QByteArray& readall) {
    return [readall](const QByteArray& command) -> QByteArray {
        if (command == "readall")
            return readall + "\r";
        if (command == "remote")
            return " ok\r";
        return "OK\r";
    };
}

// The AT meteo station: the echo of each command, then its reply line.
inline FakeWeatherStation::Answer AtMeteo(const QByteArray& valuesLine) {
    return [valuesLine](const QByteArray& command) -> QByteArray {
        if (command == "GETSERIALNO")
            return "GETSERIALNO\r\nSN 4711\r\n";
        if (command == "GETVALUES")
            return "GETVALUES\r\n" + valuesLine + "\r\n";
        return {};
    };
}

// A reply without the end character(s) that close it: the Perception II's
// packet without the acknowledgement that ends the read before it
// (`acknowledged`), the other stations' lines without their CR and LF.
inline QByteArray Unended(QByteArray reply, bool acknowledged) {
    if (acknowledged) {
        if (reply.startsWith('\x06'))
            reply.remove(0, 1);
        return reply;
    }
    while (reply.endsWith('\r') || reply.endsWith('\n'))
        reply.chop(1);
    return reply;
}

} // namespace FakeAnswers

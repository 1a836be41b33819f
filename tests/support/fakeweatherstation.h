#pragma once
// A weather station at the far end of a pseudo-terminal: it reads the
// commands the code under test sends (each ends at CR; an LF after it is
// dropped) and answers each as its answer function says, on its own thread.
// Its answers can be held back and sent late; a cut, garbled, oversized or
// missing answer, or one with numbers that are not finite, is what the
// answer function returns. It can send unasked, and vanish: its end of the
// line closes under the program.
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
    void Run() {
        QByteArray pending;
        while (!m_stop) {
            pollfd ready{m_pty.Controller(), POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0 || !(ready.revents & POLLIN))
                continue;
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
                {
                    const QMutexLocker lock(&m_mutex);
                    m_commands.append(command);
                    reply = m_answer(command);
                    if (m_holding) {
                        m_held += reply;
                        reply.clear();
                    }
                }
                if (!reply.isEmpty() && !Write(reply))
                    return;
            }
        }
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

} // namespace FakeAnswers

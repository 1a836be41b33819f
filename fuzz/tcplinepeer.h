#pragma once
// For the targets of the serial link over TCP: the peer on 127.0.0.1, in
// the target's own thread, and a model of the lines the link must make of
// what the peer sends.
#include "kestrane/devices/serialsocket.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace TcpLinePeer {

inline void Check(bool holds) {
    if (!holds)
        std::abort();
}

// The input as a stream of bytes; past its end every byte reads as 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_at >= m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A length byte and as many of the bytes after it as there are.
    QByteArray Run() {
        const std::size_t length = std::min<std::size_t>(Byte(), m_size - std::min(m_at, m_size));
        QByteArray run(reinterpret_cast<const char*>(m_data + m_at), qsizetype(length));
        m_at += length;
        return run;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The lines the link owes: each run of text up to an LF, with the LF, an
// empty run giving none; a zero byte ends the text of one arrival; a line
// longer than the link's longest pending text before its LF is dropped
// whole, with its LF; what follows the last LF waits, and does not outlive
// its connection or a request sent on it.
class LineModel {
public:
    void Arrive(QByteArrayView bytes) {
        const qsizetype zero = bytes.indexOf('\0');
        QByteArrayView text = zero < 0 ? bytes : bytes.first(zero);
        for (qsizetype lf = text.indexOf('\n'); lf >= 0; lf = text.indexOf('\n')) {
            Keep(text.first(lf));
            if (!m_overlong && !m_pending.isEmpty())
                lines.append(m_pending + '\n');
            DropPending();
            text = text.sliced(lf + 1);
        }
        Keep(text);
    }
    void DropPending() {
        m_pending.clear();
        m_overlong = false;
    }

    QList<QByteArray> lines;

private:
    void Keep(QByteArrayView run) {
        if (m_overlong)
            return;
        if (m_pending.size() + run.size() > SerialSocket::kLongestPending) {
            m_overlong = true;
            m_pending.clear();
            return;
        }
        m_pending += run;
    }

    QByteArray m_pending;
    // The line waiting for its LF has outgrown the room: it goes whole.
    bool m_overlong = false;
};

// The listening end, made once; each connection the link makes is taken
// as the peer.
class Peer {
public:
    Peer() { Check(m_server.listen(QHostAddress::LocalHost)); }
    quint16 Port() const { return m_server.serverPort(); }

    // Takes the connection the link started; `link` is the link's socket.
    void Accept(QTcpSocket& link) {
        Check(m_server.waitForNewConnection(5000));
        m_socket.reset(m_server.nextPendingConnection());
        Check(m_socket && link.waitForConnected(5000));
        // Both ends send each write at once: with Nagle's rule a small write
        // behind one not yet acknowledged waits for the peer's delayed
        // acknowledgement, some 40 ms of a run that takes a few, and which
        // segments the bytes travel in is no part of what the link owes.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        link.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    bool Connected() const {
        return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
    }
    // Sends the bytes; the link takes them in when it next reads.
    void Write(const QByteArray& bytes) {
        Check(m_socket->write(bytes) == bytes.size() && m_socket->flush());
    }
    // Sends the bytes and lets the link take them in.
    void Send(const QByteArray& bytes, QTcpSocket& link) {
        Write(bytes);
        Check(link.waitForReadyRead(5000));
    }
    // What the link sent, exactly this many bytes.
    QByteArray Received(qsizetype count) {
        QByteArray bytes;
        while (bytes.size() < count &&
               (m_socket->bytesAvailable() > 0 || m_socket->waitForReadyRead(5000)))
            bytes += m_socket->read(count - bytes.size());
        return bytes;
    }
    void HangUp(QTcpSocket& link) {
        m_socket->disconnectFromHost();
        if (link.state() != QAbstractSocket::UnconnectedState)
            Check(link.waitForDisconnected(5000));
        m_socket.reset();
    }
    void Drop() { m_socket.reset(); }

private:
    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_socket;
};

} // namespace TcpLinePeer

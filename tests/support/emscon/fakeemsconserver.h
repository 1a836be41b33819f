#pragma once
// A stand-in for the tracker's emScon server on 127.0.0.1: accepts one
// driver's connection, records every command it receives, answers each
// command id as the test scripted it, and sends raw bytes, packets and
// fragments when the test says so. It writes its packets with its own
// little-endian writer, never with the codec under test.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

// Packed little-endian fields, appended in order.
class EsWire {
public:
    EsWire& Int(qint32 value);
    EsWire& Double(double value);
    // `characters` UTF-16 units: the text, then zeros.
    EsWire& Text(const QString& text, int characters);
    EsWire& Zeros(int count);
    EsWire& Bytes(const QByteArray& bytes);
    const QByteArray& Data() const { return m_bytes; }
    int Size() const { return int(m_bytes.size()); }

    // A whole packet: the 8-byte header with this body after it.
    static QByteArray Packet(qint32 type, const QByteArray& body);
    // A packet whose declared size is `declared`, whatever its length.
    static QByteArray PacketDeclaring(qint32 declared, qint32 type, const QByteArray& body);
    // The answer to a command: id, status, payload.
    static QByteArray Answer(qint32 commandId, qint32 status, const QByteArray& payload = {});
    static QByteArray StatusChange(qint32 event);
    // A packet of `size` bytes of the type, zeros after the header.
    static QByteArray Sized(qint32 type, int size);

private:
    QByteArray m_bytes;
};

class FakeEmsconServer : public QObject {
    Q_OBJECT
public:
    // How the server meets one command id.
    struct Reply {
        bool answer = true;
        qint32 status = 0;
        QByteArray payload;
        // Sent right after the answer (or in its place when there is none).
        QList<QByteArray> after;
    };
    struct Received {
        qint32 commandId = 0;
        QByteArray bytes;
    };
    // How the server misbehaves when a command of the id comes, in place of
    // its reply as scripted (the answer and what follows it).
    enum class Fault {
        // The reply goes the given milliseconds of the clock late.
        late,
        // No reply at all.
        silent,
        // The first half of the answer, then nothing more.
        truncated,
        // The answer's header declares 0x7FFFFFF0 bytes.
        oversized,
        // The answer's bytes garbled: its header declares a negative size.
        garbled,
        // The connection is closed in place of the reply.
        closed,
        // The server's sending side shuts down in place of the reply: the
        // driver reads the end of the stream, the server still reads.
        halfOpen,
    };

    FakeEmsconServer();
    ~FakeEmsconServer() override;

    // Listens on a free port of 127.0.0.1, or on the address and port given.
    bool Listen(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost),
                quint16 port = 0);
    quint16 Port() const { return m_server.serverPort(); }
    bool HasClient() const { return !m_client.isNull(); }
    QTcpSocket* Client() const { return m_client.data(); }

    // Commands without a script are answered with status 0 and no payload.
    void Script(qint32 commandId, const Reply& reply) {
        m_responders.remove(commandId);
        m_replies[commandId] = reply;
    }
    // The reply made from each received packet of the command (the whole
    // packet, header included); takes the place of a script.
    void Respond(qint32 commandId, std::function<Reply(const QByteArray& packet)> responder) {
        m_responders[commandId] = std::move(responder);
    }
    void Silence(qint32 commandId) { Script(commandId, Reply{false, 0, {}, {}}); }
    // Every later command of the id meets the fault, until Behave.
    void Misbehave(qint32 commandId, Fault fault, quint32 lateMs = 0) {
        m_faults[commandId] = {fault, lateMs};
    }
    void Behave(qint32 commandId) { m_faults.remove(commandId); }

    // Writes the bytes to the connected driver at once.
    void Send(const QByteArray& bytes);
    // Writes part of a packet and closes the connection.
    void SendAndClose(const QByteArray& bytes);
    void CloseClient();
    // Shuts the sending side of the connection down; the server still reads.
    void ShutDownSending();
    // `count` status-change packets of the event in one write.
    void SendEventBurst(qint32 event, int count);

    QList<Received> received;
    // Connections accepted so far; whether the last one was closed by the driver.
    int connections = 0;
    bool clientClosed = false;
    QList<qint32> ReceivedIds() const;
    int CountOf(qint32 commandId) const;

private:
    struct Misbehaviour {
        Fault fault = Fault::silent;
        quint32 lateMs = 0;
    };
    struct Late {
        quint32 due = 0;
        QByteArray bytes;
    };

    void OnNewConnection();
    void OnReadyRead();
    void SendReply(const QByteArray& answer, const QByteArray& after, const Misbehaviour* fault);
    void SendDue();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_incoming;
    QMap<qint32, Reply> m_replies;
    QMap<qint32, std::function<Reply(const QByteArray&)>> m_responders;
    QMap<qint32, Misbehaviour> m_faults;
    // Late replies in the order they fall due, and the timer that sends them.
    QList<Late> m_late;
    QTimer m_lateTimer;
};

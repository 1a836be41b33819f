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

    FakeEmsconServer();
    ~FakeEmsconServer() override;

    // Listens on a free port of 127.0.0.1.
    bool Listen();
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

    // Writes the bytes to the connected driver at once.
    void Send(const QByteArray& bytes);
    // Writes part of a packet and closes the connection.
    void SendAndClose(const QByteArray& bytes);
    void CloseClient();

    QList<Received> received;
    // Connections accepted so far; whether the last one was closed by the driver.
    int connections = 0;
    bool clientClosed = false;
    QList<qint32> ReceivedIds() const;
    int CountOf(qint32 commandId) const;

private:
    void OnNewConnection();
    void OnReadyRead();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_incoming;
    QMap<qint32, Reply> m_replies;
    QMap<qint32, std::function<Reply(const QByteArray&)>> m_responders;
};

#pragma once
// QuickSock: the packet socket of the host link, a QTcpSocket on the event
// loop. It frames outgoing packets, decodes incoming ones one at a time
// (each delivery is its own posted event, so a handler that waits still sees
// the packets behind its own), hands awaited classes to their waiters and
// the rest to its owner.
#include "framework/object.h"
#include "ulvo/hostlink/framecodec.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CObArray;

class QuickSock : public QObject {
    Q_OBJECT
public:
    // A wait for a packet with time-out 0 waits this long.
    static constexpr double kDefaultWaitSeconds = 30.0;
    // While more than this many bytes wait in the socket unsent, a send
    // waits (handling events) for the host to take them, so a sender that
    // outruns the host slows down instead of buffering without bound.
    static constexpr qint64 kUnsentLimitBytes = 4 * 1024 * 1024;
    // A host that takes nothing for this long (clock time) while a send
    // waits is lost.
    static constexpr quint32 kDefaultStallMs = 5000;
    // Received bytes are taken from the socket only as the next packet
    // needs them, in blocks of this size, and the socket holds at most
    // kReadBufferBytes more: a peer that sends faster than this side handles
    // its packets is slowed down by TCP instead of filling this side's memory.
    static constexpr qint64 kReadBlockBytes = 64 * 1024;
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;
    // At most this many packets are kept while sending is held; past it
    // nothing more is kept.
    static constexpr int kMaxKeptPackets = 1000;

    explicit QuickSock(QObject* parent = nullptr);
    ~QuickSock() override;

    // Connects to the host; false when the connection was refused or took
    // longer than the time-out (seconds).
    bool Connect(const QString& address, int port, double timeoutSeconds);
    // Serves a connection already made (the host's side of the link); takes
    // the socket.
    void Attach(QTcpSocket* socket);
    // Closes once everything written so far has gone out, what was kept
    // while sending was held included.
    void Close();
    bool IsConnected() const;
    QTcpSocket* Socket() const { return m_socket; }

    // Non-zero when the packet's frame went to the socket; a cloud too large
    // for one frame goes in parts, in order.
    int SendPacket(CObject& packet);
    // Every packet of the array in one write; non-zero when all went.
    int SendPackets(CObArray& packets);
    void SetStallTimeout(quint32 ms) { m_stallMs = ms; }
    // While held, every send but the heartbeat's is refused. Ending the hold
    // first sends what was kept during it.
    void SetSendingHeld(bool held);
    bool IsSendingHeld() const { return m_sendingHeld; }
    // As SendPacket, except that while sending is held the packet is kept and
    // goes out, after those kept before it, when the hold ends; a link lost
    // meanwhile drops it. Non-zero when sent or kept; 0 when kMaxKeptPackets
    // are kept already.
    int SendPacketOrKeep(CObject& packet);
    bool IsKeepingFull() const { return m_keptPackets >= kMaxKeptPackets; }
    // As SendPacket, also while sending is held: for the end of a request
    // that can no longer be kept.
    int SendPacketThroughHold(CObject& packet);

    // Handles events until a packet of the class (or derived from it) arrives
    // and returns it (the caller's); null on time-out or when the link drops.
    // A time-out of 0 means kDefaultWaitSeconds. With flag 0, other packets
    // that arrive meanwhile are held back and delivered after the wait; with
    // any other flag they are delivered as usual.
    CObject* WaitForQuickSockPacket(const CRuntimeClass* runtimeClass, double timeoutSeconds,
                                    int flag);

    // Where packets, errors and the end of the link go.
    void SetPacketHandler(std::function<void(std::unique_ptr<CObject>)> handler) {
        m_packetHandler = std::move(handler);
    }
    void SetErrorHandler(std::function<void(const QString&)> handler) {
        m_errorHandler = std::move(handler);
    }
    void SetLinkLostHandler(std::function<void(const QString&)> handler) {
        m_linkLostHandler = std::move(handler);
    }

    int DroppedFrames() const { return m_decoder ? m_decoder->DroppedFrames() : 0; }

private:
    struct Waiter {
        const CRuntimeClass* runtimeClass;
        bool holdOthers;
        std::unique_ptr<CObject> packet;
        bool waiting = true;
    };

    void OnReadyRead();
    void ReadAhead();
    void DeliverNext();
    void Deliver(std::unique_ptr<CObject> packet);
    void OnDisconnected(const QString& reason);
    bool WaitForHostToCatchUp();
    void ReportError(const QString& text);
    bool WriteFrames(const QByteArray& frames);
    bool Holding() const;
    void DropKept(const QString& reason);

    QPointer<QTcpSocket> m_socket;
    std::unique_ptr<FrameDecoder> m_decoder;
    bool m_sendingHeld = false;
    // The frames kept while sending is held, and how many packets they are.
    QByteArray m_kept;
    int m_keptPackets = 0;
    bool m_linkLost = false;
    bool m_deliveryPosted = false;
    bool m_catchingUp = false;
    quint32 m_stallMs = kDefaultStallMs;
    std::vector<Waiter*> m_waiters;
    std::deque<std::unique_ptr<CObject>> m_heldBack;
    std::function<void(std::unique_ptr<CObject>)> m_packetHandler;
    std::function<void(const QString&)> m_errorHandler;
    std::function<void(const QString&)> m_linkLostHandler;
};

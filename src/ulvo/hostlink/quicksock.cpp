/*
 * Carries packets over one TCP socket at a time. Sends encode a packet completely, write its
 * frames and then, if too much is unsent, wait in WaitForHostToCatchUp; that wait handles events,
 * so handlers and further sends can run before a send returns. Received bytes go through ReadAhead
 * into the decoder, and DeliverNext takes out one packet per posted event for Deliver, which gives
 * it to a waiter, the held-back queue or the packet handler. The end of a link goes through
 * OnDisconnected, which acts once per link until Attach starts the next.
 */
#include "ulvo/hostlink/quicksock.h"

#include "framework/clock.h"
#include "framework/log.h"
#include "framework/obarray.h"
#include "framework/waits.h"
#include "ulvo/hostlink/cloudframes.h"
#include "ulvo/hostlink/packets_link.h"

#include <QTcpSocket>
#include <algorithm>
#include <utility>

QuickSock::QuickSock(QObject* parent) : QObject(parent) {}

QuickSock::~QuickSock() {
    if (m_socket) {
        // Disconnected first, because deleting a connected socket emits signals that would call
        // into this half-destroyed object.
        m_socket->disconnect(this);
        // What was sent last (a failed start's notice, sent just before the
        // program ends) goes to the system, which delivers it after the close.
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->flush();
        delete m_socket.data();
    }
}

bool QuickSock::Connect(const QString& address, int port, double timeoutSeconds) {
    auto* socket = new QTcpSocket;
    bool connecting = true;
    // Success and failure both end the wait, and the socket's state afterwards tells them apart
    // from a time-out. The lambda refers to a local variable, so the connections must be cut
    // before this method returns.
    const auto settled = [&connecting] { connecting = false; };
    QObject::connect(socket, &QTcpSocket::connected, this, settled);
    QObject::connect(socket, &QTcpSocket::errorOccurred, this, settled);
    socket->connectToHost(address, quint16(port));
    Blocking(timeoutSeconds, &connecting, nullptr).Wait();
    socket->disconnect(this);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        AppLog::Warning(QStringLiteral("Host link: could not connect to %1:%2: %3")
                            .arg(address)
                            .arg(port)
                            .arg(socket->errorString()));
        delete socket;
        return false;
    }
    Attach(socket);
    return true;
}

void QuickSock::Attach(QTcpSocket* socket) {
    if (m_socket) {
        m_socket->disconnect(this);
        // Deleted later, since Attach may be running inside a handler called from one of the old
        // socket's signals.
        m_socket->deleteLater();
    }
    DropKept(QStringLiteral("a new link replaces the one they were kept for"));
    m_socket = socket;
    m_linkLost = false;
    // A hold belongs to the silent host of the link it was set for.
    m_sendingHeld = false;
    // A fresh decoder, so that half a frame left from the old stream is not joined to the first
    // bytes of the new one.
    m_decoder = std::make_unique<FrameDecoder>([](const QString& reason) {
        AppLog::Warning(QStringLiteral("Host link: %1").arg(reason));
    });
    socket->setReadBufferSize(kReadBufferBytes);
    QObject::connect(socket, &QTcpSocket::readyRead, this, &QuickSock::OnReadyRead);
    QObject::connect(socket, &QTcpSocket::disconnected, this,
                     [this] { OnDisconnected(QStringLiteral("the connection closed")); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, this,
                     [this](QAbstractSocket::SocketError error) {
                         // A close by the peer also emits disconnected, which reports the end of
                         // the link; reporting it here too would announce it twice.
                         if (error != QAbstractSocket::RemoteHostClosedError)
                             ReportError(m_socket ? m_socket->errorString() : QString());
                     });
    // Bytes that came in before the connections above were made have already had their readyRead,
    // and no other comes until more data arrives.
    if (socket->bytesAvailable() > 0)
        OnReadyRead();
}

void QuickSock::Close() {
    if (!m_socket || m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    // What was kept for the host goes out ahead of the close: the ends of
    // its requests, the close's own among them, would otherwise be lost.
    if (!m_kept.isEmpty() && IsConnected()) {
        // The buffer is emptied before the write because WriteFrames may handle events: a packet
        // kept meanwhile then starts a new buffer and is not mixed with the bytes being sent.
        const QByteArray kept = std::exchange(m_kept, {});
        m_keptPackets = 0;
        WriteFrames(kept);
    }
    m_socket->disconnectFromHost();
}

bool QuickSock::IsConnected() const {
    return m_socket && !m_linkLost && m_socket->state() == QAbstractSocket::ConnectedState;
}

int QuickSock::SendPacket(CObject& packet) {
    if (m_sendingHeld && !packet.IsKindOf(RUNTIME_CLASS(VXIPHeartbeat)))
        return 0;
    return SendPacketThroughHold(packet);
}

int QuickSock::SendPacketThroughHold(CObject& packet) {
    if (!IsConnected())
        return 0;
    QByteArray frames;
    QString error;
    if (!HostFrame::EncodeInParts(packet, frames, &error)) {
        AppLog::Error(QStringLiteral("Host link: not sent: %1").arg(error));
        return 0;
    }
    // Zero can also mean that the frames reached the socket but the link was lost during the wait
    // that followed.
    return WriteFrames(frames) ? 1 : 0;
}

int QuickSock::SendPacketOrKeep(CObject& packet) {
    if (!IsConnected())
        return 0;
    if (!m_sendingHeld)
        return SendPacket(packet);
    if (IsKeepingFull())
        return 0;
    // Encoded now and not when the hold ends: the packet stays the caller's, who may change or
    // delete it after this call. A packet that needs several frames still counts as one towards
    // the limit.
    QByteArray frames;
    QString error;
    if (!HostFrame::EncodeInParts(packet, frames, &error)) {
        AppLog::Error(QStringLiteral("Host link: not kept: %1").arg(error));
        return 0;
    }
    m_kept.append(frames);
    ++m_keptPackets;
    return 1;
}

void QuickSock::SetSendingHeld(bool held) {
    m_sendingHeld = held;
    if (held || m_kept.isEmpty())
        return;
    if (!IsConnected()) {
        DropKept(QStringLiteral("the link is lost"));
        return;
    }
    // The kept frames enter the socket before WriteFrames can wait, so a send from a handler run
    // during that wait lands behind them.
    const QByteArray kept = std::exchange(m_kept, {});
    m_keptPackets = 0;
    WriteFrames(kept);
}

void QuickSock::DropKept(const QString& reason) {
    if (!m_keptPackets)
        return;
    AppLog::Warning(
        QStringLiteral("Host link: %1 packet(s) kept while sending was held are dropped: %2")
            .arg(m_keptPackets)
            .arg(reason));
    m_kept.clear();
    m_keptPackets = 0;
}

int QuickSock::SendPackets(CObArray& packets) {
    if (!IsConnected() || m_sendingHeld)
        return 0;
    QByteArray frames;
    for (CObject* packet : packets) {
        QByteArray frame;
        QString error;
        // All frames are built before anything is written, so one null or unencodable packet means
        // that none of the array goes out.
        if (!packet || !HostFrame::Encode(*packet, frame, &error)) {
            AppLog::Error(QStringLiteral("Host link: packets not sent: %1").arg(error));
            return 0;
        }
        frames.append(frame);
    }
    return WriteFrames(frames) ? 1 : 0;
}

bool QuickSock::WriteFrames(const QByteArray& frames) {
    if (m_socket->write(frames) != frames.size()) {
        ReportError(m_socket->errorString());
        return false;
    }
    return WaitForHostToCatchUp();
}

bool QuickSock::WaitForHostToCatchUp() {
    // A send from an event handled during the wait adds its bytes and goes
    // on; the outer wait covers them.
    if (m_catchingUp)
        return true;
    m_catchingUp = true;
    quint32 lastTaken = Clock::GetTickCount();
    qint64 lastUnsent = m_socket->bytesToWrite();
    while (IsConnected() && m_socket->bytesToWrite() > kUnsentLimitBytes) {
        // What the system takes now counts as taken, however long this
        // program's own handlers kept the wait from noticing.
        m_socket->flush();
        const qint64 unsent = m_socket->bytesToWrite();
        if (unsent < lastUnsent) {
            lastUnsent = unsent;
            lastTaken = Clock::GetTickCount();
            // Any progress restarts the stall clock, so a slow host is not given up as long as it
            // keeps taking data.
            continue;
        }
        // Sends from handlers run during the wait add to what waits.
        lastUnsent = unsent;
        // Unsigned subtraction stays right when the tick count wraps: from 4294967290 to 10 gives
        // 16.
        const quint32 idle = Clock::GetTickCount() - lastTaken;
        if (idle >= m_stallMs) {
            // Marks the link lost before the abort, so the disconnected signal that abort emits is
            // ignored and the handler gets this reason.
            OnDisconnected(QStringLiteral("the host took no data for %1 ms").arg(idle));
            if (m_socket)
                m_socket->abort();
            break;
        }
        // Sleeps only for what is left of the stall time: with 1200 of 5000 ms gone, at most 3.8
        // s. It ends early when the link drops or the host takes data.
        WaitUntil((m_stallMs - idle) / 1000.0,
                  [this, unsent] { return !IsConnected() || m_socket->bytesToWrite() < unsent; },
                  nullptr);
    }
    m_catchingUp = false;
    return IsConnected();
}

CObject* QuickSock::WaitForQuickSockPacket(const CRuntimeClass* runtimeClass, double timeoutSeconds,
                                           int flag) {
    if (!IsConnected())
        return nullptr;
    // The waiter lives on this stack frame and m_waiters holds only its address, so it must be
    // erased before returning. Deliver fills in the packet and clears waiting; OnDisconnected
    // clears waiting alone, which leaves the result null.
    Waiter waiter{runtimeClass, flag == 0, nullptr};
    m_waiters.push_back(&waiter);
    Blocking(timeoutSeconds > 0 ? timeoutSeconds : kDefaultWaitSeconds, &waiter.waiting, nullptr)
        .Wait();
    m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &waiter));
    if (!Holding() && !m_heldBack.empty()) {
        // What arrived during the wait goes out in order, after it.
        QMetaObject::invokeMethod(this, &QuickSock::DeliverNext, Qt::QueuedConnection);
        m_deliveryPosted = true;
    }
    if (!waiter.packet && !IsConnected())
        AppLog::Warning(QStringLiteral("Host link: link lost while waiting for %1")
                            .arg(runtimeClass->ClassName()));
    return waiter.packet.release();
}

bool QuickSock::Holding() const {
    return std::any_of(m_waiters.begin(), m_waiters.end(),
                       [](const Waiter* w) { return w->holdOthers; });
}

void QuickSock::ReadAhead() {
    // Stops as soon as a whole frame is ready, leaving the rest in the socket so that its limited
    // buffer can slow the sender down.
    while (m_socket && m_decoder && !m_decoder->HasFrame() && m_socket->bytesAvailable() > 0)
        m_decoder->Append(m_socket->read(kReadBlockBytes));
}

void QuickSock::OnReadyRead() {
    if (!m_socket || !m_decoder)
        return;
    ReadAhead();
    // One posted event is enough for several readyRead signals, as DeliverNext posts its own
    // successor.
    if (!m_deliveryPosted) {
        m_deliveryPosted = true;
        QMetaObject::invokeMethod(this, &QuickSock::DeliverNext, Qt::QueuedConnection);
    }
}

void QuickSock::DeliverNext() {
    m_deliveryPosted = false;
    std::unique_ptr<CObject> packet;
    // Held-back packets arrived before anything still in the decoder, so they go first once no
    // wait holds them.
    if (!Holding() && !m_heldBack.empty()) {
        packet = std::move(m_heldBack.front());
        m_heldBack.pop_front();
    } else if (m_decoder) {
        ReadAhead();
        packet = m_decoder->Next();
        if (m_decoder->Failed()) {
            // The decoder has logged why; the stream cannot go on.
            if (m_socket)
                m_socket->abort();
            // If abort has already emitted disconnected, the link is marked lost and this call
            // does nothing; it covers a socket that is gone or was closed before.
            OnDisconnected(QStringLiteral("the connection closed"));
            return;
        }
    }
    if (!packet) {
        // Only dropped frames were waiting; what is left in the socket is
        // read on the next turn.
        if (m_socket && m_socket->bytesAvailable() > 0) {
            m_deliveryPosted = true;
            QMetaObject::invokeMethod(this, &QuickSock::DeliverNext, Qt::QueuedConnection);
        }
        return;
    }
    // The next packet gets its own event before this one's handler runs, so
    // a handler that waits still sees the packets behind its own.
    m_deliveryPosted = true;
    QMetaObject::invokeMethod(this, &QuickSock::DeliverNext, Qt::QueuedConnection);
    Deliver(std::move(packet));
}

void QuickSock::Deliver(std::unique_ptr<CObject> packet) {
    // The newest wait is asked first, so a nested wait gets its packet before the outer one. A
    // waiter already served is passed over, and a second packet of its class goes on to the next
    // waiter or the handler.
    for (auto it = m_waiters.rbegin(); it != m_waiters.rend(); ++it) {
        Waiter* waiter = *it;
        if (waiter->waiting && packet->IsKindOf(waiter->runtimeClass)) {
            waiter->packet = std::move(packet);
            waiter->waiting = false;
            return;
        }
    }
    // Heartbeats are never held back: a long wait must not look like a
    // silent host.
    if (Holding() && !packet->IsKindOf(RUNTIME_CLASS(VXIPHeartbeat))) {
        m_heldBack.push_back(std::move(packet));
        return;
    }
    if (m_packetHandler)
        m_packetHandler(std::move(packet));
}

void QuickSock::OnDisconnected(const QString& reason) {
    if (m_linkLost)
        return;
    // Set first, so that IsConnected is false for everything that runs from here on. The handler
    // comes last, when kept packets are dropped and waits released, and may therefore attach a new
    // socket.
    m_linkLost = true;
    DropKept(QStringLiteral("the link is lost"));
    for (Waiter* waiter : m_waiters)
        waiter->waiting = false;
    if (m_linkLostHandler)
        m_linkLostHandler(reason);
}

void QuickSock::ReportError(const QString& text) {
    if (m_errorHandler)
        m_errorHandler(text);
    else
        AppLog::Warning(QStringLiteral("Host link: %1").arg(text));
}

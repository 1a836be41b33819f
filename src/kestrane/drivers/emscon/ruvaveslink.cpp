#include "kestrane/drivers/emscon/ruvaveslink.h"

#include "framework/clock.h"
#include "framework/messenger.h"
#include "framework/waits.h"
#include "ulvo/ulvolang.h"

#include <QTcpSocket>
#include <algorithm>

using namespace EsCodec;

RuvavESLink::RuvavESLink(TrackerLLCallBack* callback, const EsLinkProfile& profile,
                         EsStatusRecord statusRecord)
    : TrackerLowLevel(callback), m_profile(profile),
      m_messenger(std::make_unique<MessengerWindow>(QString::fromUtf8(profile.messengerName))),
      m_status(std::move(statusRecord.record)), m_flags(statusRecord.flags),
      m_ready(statusRecord.flags.ready) {
    m_state.fill(1);
    trackerTypeCode = m_profile.trackerTypeCode;
    stationaryMeasTime = m_profile.stationaryMeasTime;
    m_messenger->OnMessage(m_profile.socketNotice, [this](WPARAM, LPARAM lParam) -> LRESULT {
        if (m_socket)
            m_socket->OnReceive(int((quint64(lParam) >> 16) & 0xFFFF));
        return 0;
    });
    m_messenger->OnMessage(m_profile.dataReady, [this](WPARAM, LPARAM) -> LRESULT {
        OnDataMessage();
        return 0;
    });
}

RuvavESLink::~RuvavESLink() = default;

bool RuvavESLink::CreateMessengerWindow() {
    if (!m_messengerCreated)
        m_messengerCreated = m_messenger->IsWindow();
    return m_messengerCreated;
}

void RuvavESLink::PostSocketNotice() {
    m_messenger->PostMessage(m_profile.socketNotice, 0, 0);
}

void RuvavESLink::CloseSocket() {
    if (m_socket)
        m_socket->Close();
}

void RuvavESLink::ReleaseSocket() {
    CloseSocket();
    m_socket.reset();
    m_receiver.Reset();
}

bool RuvavESLink::TransmitPacket(const char* bytes, int length) {
    if (!m_socket || !m_socket->HasHandle())
        return false;
    QTcpSocket* socket = m_socket->Handle();
    if (socket->write(bytes, length) != length) {
        m_socket->lastError = int(socket->error());
        return false;
    }
    socket->flush();
    m_socket->lastError = 0;
    return true;
}

bool RuvavESLink::SendCommand(qint32 commandId) {
    return SendCommand(Command(commandId));
}

bool RuvavESLink::SendCommand(const CommandPacket& packet) {
    return TransmitPacket(packet.Data(), packet.size);
}

void RuvavESLink::ReceiveOnePacket(int error) {
    if (error != 0 || !m_socket || !m_socket->HasHandle())
        return;
    QTcpSocket* socket = m_socket->Handle();
    const EsReceiver::Step step = m_receiver.Next(*socket);
    m_socket->lastError = 0;
    switch (step.kind) {
    case EsReceiver::Step::none:
        // The packet is dispatched once it is whole, however many segments
        // it takes; each arrival posts another notice. A connection that
        // ended sends nothing more.
        if (m_receiver.InStep() && socket->state() != QAbstractSocket::ConnectedState)
            OnLinkLost();
        return;
    case EsReceiver::Step::invalidSize:
        OnInvalidPacket(step.packetSize);
        return;
    case EsReceiver::Step::overrun:
        OnOverrun(step);
        return;
    case EsReceiver::Step::packet:
        break;
    }
    // The next packet, or the end of the connection, is announced before
    // this packet is handled, so a handler that waits still receives what
    // comes behind its own. The socket is not touched after the dispatch:
    // a wait inside it may close the link.
    if (m_receiver.StepWaiting(*socket) || socket->state() != QAbstractSocket::ConnectedState)
        PostSocketNotice();
    PacketHeader header;
    DecodeHeader(m_receiver.Packet(), step.packetSize, header);
    // A closing driver takes only the answers to its last commands.
    if (closing && header.packetType != typeCommand)
        return;
    try {
        DispatchEsPacket(m_receiver.Packet(), step.packetSize);
    } catch (...) {
        OnDispatchException();
    }
}

void RuvavESLink::OnInvalidPacket(qint32 packetSize) {
    Stop(0);
    SetStatusText(QString::asprintf(
        qPrintable(Tr("Invalid Packet from emScon.\nreported PacketSize=%ld\nCLOSING SOCKET must "
                      "reset tracker")),
        long(packetSize)));
    Delay(0.5, 0);
    CloseFailedLink();
}

void RuvavESLink::CloseFailedLink() {
    CloseSocket();
    stopFlag = false;
}

void RuvavESLink::OnOverrun(const EsReceiver::Step& step) {
    Stop(0);
    // Nothing of the packet is read: the counts show what had arrived of it.
    SetStatusText(QString::asprintf(
        qPrintable(Tr("Packet Overrun.\nnBytesRead=%d, nMissing=%d, nPacketSize=%d, "
                      "nBytesReadTotal=%d")),
        int(step.bytesWaiting), int(step.packetSize - step.bytesWaiting), int(step.packetSize),
        int(step.bytesWaiting)));
    Delay(1.5, 0);
    RecoverAfterOverrun();
    CloseFailedLink();
}

void RuvavESLink::RecoverAfterOverrun() {
    if (m_profile.waitsForStop) {
        EsStopMeasurement();
        WaitWhileEsServerBusy(20.0);
        return;
    }
    SendCommand(cmdStopMeasurement);
}

void RuvavESLink::OnDispatchException() {
    Stop(0);
    SetStatusText(Tr("Process Data Exception!\nYou will likely need to reset the Tracker."));
    Delay(1.5, 0);
    SendCommand(cmdStopMeasurement);
}

void RuvavESLink::OnLinkLost() {
    CloseSocket();
    if (closing)
        return;
    // The tracker has to be started again before it does anything.
    m_status->started = false;
    SetStatusText(Tr("Tracker Connection Lost"));
    OnReportDataAvailable(
        {Tr("Tracker Connection Lost"), Tr("Cable or WiFi connection should be checked.")});
}

bool RuvavESLink::ParkBeforeDestruction() {
    constexpr quint32 kParkMs = 3000;
    constexpr int kSliceMs = 10;
    if (!LinkUp() || !SendCommand(cmdPark))
        return false;
    QTcpSocket* socket = m_socket->Handle();
    const quint32 start = Clock::GetTickCount();
    for (;;) {
        // What comes before the park's answer is dropped unhandled.
        for (EsReceiver::Step step = m_receiver.Next(*socket);
             step.kind == EsReceiver::Step::packet; step = m_receiver.Next(*socket)) {
            ReceivedPacket packet;
            if (!DecodePacket(m_receiver.Packet(), step.packetSize, packet))
                continue;
            const auto* answer = std::get_if<CommandAnswer>(&packet.body);
            if (answer && answer->commandId == cmdPark)
                return answer->status == 0;
        }
        if (!m_receiver.InStep() || socket->state() != QAbstractSocket::ConnectedState)
            return false;
        const quint32 before = Clock::GetTickCount();
        if (before - start >= kParkMs)
            return false;
        // An injected clock does not move while nothing is handled: the
        // thread does not block on it, and a clock that stood still while
        // nothing arrived ends the wait.
        const bool injected = Clock::TicksInjected();
        const int slice =
            injected ? 0 : int(std::min<quint32>(kParkMs - (before - start), kSliceMs));
        if (!socket->waitForReadyRead(slice) && injected && Clock::GetTickCount() == before)
            return false;
    }
}

void RuvavESLink::PostDataReady() {
    ++m_dataMessagesPosted;
    m_messenger->PostMessage(m_profile.dataReady, 0, 0);
}

void RuvavESLink::OnDataMessage() {
    if (m_dataMessagesPosted > 0)
        --m_dataMessagesPosted;
    // A closing driver hands nothing on: the tracker service may already be
    // done with it.
    if (m_deliveringData || stopFlag || closing)
        return;
    m_deliveringData = true;
    OnDataReady();
    // The server ended a counted scan: whoever started it hears of the end
    // only after the scan's last batch was handed on.
    if (scanEndPending && m_dataMessagesPosted == 0) {
        scanEndPending = false;
        OnScanEnded();
    }
    m_deliveringData = false;
}

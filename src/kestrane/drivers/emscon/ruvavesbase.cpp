#include "kestrane/drivers/emscon/ruvavesbase.h"

#include "framework/clock.h"
#include "framework/log.h"
#include "framework/messenger.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/levelmeaswrapper.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/core/trackerllcallbacktw.h"
#include "ulvo/ulvolang.h"

#include <QTcpSocket>
#include <algorithm>

using namespace EsCodec;

namespace {

// The longest a connect may block before it counts as failed.
constexpr int kConnectTimeoutMs = 10000;

} // namespace

// ---- ESSocket ---------------------------------------------------------------

RuvavESBase::ESSocket::ESSocket(RuvavESBase& owner, int& instances)
    : m_owner(owner), m_instances(instances) {
    ++m_instances;
}

RuvavESBase::ESSocket::~ESSocket() {
    Close();
    --m_instances;
}

bool RuvavESBase::ESSocket::Create() {
    if (m_instances != 1)
        return false;
    m_handle = std::make_unique<QTcpSocket>();
    lastError = 0;
    return true;
}

bool RuvavESBase::ESSocket::Connect(const QString& address, quint16 port) {
    if (!m_owner.CreateMessengerWindow()) {
        AfxMessageBox(Tr(m_owner.m_profile.windowFailureText), MB_ICONERROR);
        return false;
    }
    if (!m_handle)
        return false;
    m_handle->connectToHost(address, port);
    if (!m_handle->waitForConnected(kConnectTimeoutMs)) {
        lastError = int(m_handle->error());
        return false;
    }
    // An arrival and the end of the connection alike: the receive reads
    // what is whole and finds the connection gone once nothing more is.
    QObject::connect(m_handle.get(), &QTcpSocket::readyRead, m_owner.m_messenger.get(),
                     [owner = &m_owner] { owner->PostSocketNotice(); });
    QObject::connect(m_handle.get(), &QTcpSocket::disconnected, m_owner.m_messenger.get(),
                     [owner = &m_owner] { owner->PostSocketNotice(); });
    lastError = 0;
    return true;
}

void RuvavESBase::ESSocket::Close() {
    if (!m_handle)
        return;
    lastError = 0;
    QObject::disconnect(m_handle.get(), nullptr, nullptr, nullptr);
    m_handle->abort();
    m_handle.reset();
}

void RuvavESBase::ESSocket::OnReceive(int error) {
    m_owner.ReceiveOnePacket(error);
}

// ---- The driver's link --------------------------------------------------------

IMPLEMENT_DYNAMIC(RuvavESBase, TrackerLowLevel)

RuvavESBase::RuvavESBase(TrackerLLCallBack* callback, const EsLinkProfile& profile,
                         EsStatusRecord statusRecord,
                         std::unique_ptr<RuvavEmsconSystemInfo> systemInfo,
                         std::unique_ptr<IPStartParams> startParams)
    : TrackerLowLevel(callback), m_profile(profile),
      m_messenger(std::make_unique<MessengerWindow>(QString::fromUtf8(profile.messengerName))),
      m_status(std::move(statusRecord.record)), m_flags(statusRecord.flags),
      m_ready(statusRecord.flags.ready), m_systemInfo(std::move(systemInfo)),
      m_startParams(std::move(startParams)) {
    levelMeas = std::make_unique<LevelMeasWrapper>(this, 2);
    if (!callback) {
        m_ownCallback = std::make_unique<TrackerLLCallBackTW>(nullptr);
        this->callback = m_ownCallback.get();
    }
    m_state.fill(1);
    trackerTypeCode = m_profile.trackerTypeCode;
    stationaryMeasTime = m_profile.stationaryMeasTime;
    SetTrackerName(Tr(m_profile.trackerName));
    m_messenger->OnMessage(m_profile.socketNotice, [this](WPARAM, LPARAM lParam) -> LRESULT {
        if (m_socket)
            m_socket->OnReceive(int((quint64(lParam) >> 16) & 0xFFFF));
        return 0;
    });
    m_messenger->OnMessage(m_profile.dataReady, [this](WPARAM, LPARAM) -> LRESULT {
        OnDataMessage();
        return 0;
    });
    settings.readWeatherTimeOut = 10.0;
}

RuvavESBase::~RuvavESBase() {
    // The status window reads the driver: it goes before the closing waits.
    statusDialogTracker.CloseDialog();
    if (m_status->started) {
        closing = true;
        if (m_profile.parksHeadOnClose && parkHeadAtShutDown)
            ParkBeforeDestruction();
    }
    // Whatever the park gave, the socket goes: a driver being deleted keeps
    // nothing open.
    m_socket.reset();
    m_messenger->DestroyWindow();
}

bool RuvavESBase::CreateMessengerWindow() {
    if (!m_messengerCreated)
        m_messengerCreated = m_messenger->IsWindow();
    return m_messengerCreated;
}

void RuvavESBase::PostSocketNotice() {
    m_messenger->PostMessage(m_profile.socketNotice, 0, 0);
}

void RuvavESBase::CloseSocket() {
    if (m_socket)
        m_socket->Close();
}

void RuvavESBase::ReleaseSocket() {
    CloseSocket();
    m_socket.reset();
    m_receiver.Reset();
}

bool RuvavESBase::OpenLink(const QString& address, const QString& connecting) {
    if (!CreateMessengerWindow()) {
        // The AT401 and AT402 always show the box and tell the host nothing.
        if (IsSmallAT40x()) {
            AfxMessageBox(Tr(m_profile.windowFailureText), MB_ICONERROR);
            return false;
        }
        if (GetUserInteractionMode() != 2)
            AfxMessageBox(Tr(m_profile.windowFailureText), MB_ICONERROR);
        OnReportDataAvailable({connecting});
        return false;
    }
    // A socket held from an earlier start is closed (an invalid packet) or
    // belongs to a connection that is being replaced: it goes first, so the
    // new one is the only one of its class.
    ReleaseSocket();
    m_socket = std::make_unique<ESSocket>(*this, *m_profile.socketInstances);
    if (!m_socket->Create()) {
        SetStatusText(Tr("esSocket->Create returned false... error %d\n")
                          .replace("%d", QString::number(m_socket->lastError)));
        m_socket.reset();
        Delay(1.5, 0);
        return false;
    }
    if (!m_socket->Connect(address, m_port)) {
        SetStatusText(Tr("esSocket->Connect returned false... error %d\n")
                          .replace("%d", QString::number(m_socket->lastError)));
        Delay(1.5, 0);
        return false;
    }
    return true;
}

bool RuvavESBase::TerminateTracker() {
    if (!m_status->started)
        return false;
    closing = true;
    if (m_profile.parksHeadOnClose && parkHeadAtShutDown && !EsPark())
        return false;
    ReleaseSocket();
    return true;
}

bool RuvavESBase::TransmitPacket(const char* bytes, int length) {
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

bool RuvavESBase::SendCommand(qint32 commandId) {
    return SendCommand(Command(commandId));
}

bool RuvavESBase::SendCommand(const CommandPacket& packet) {
    return TransmitPacket(packet.Data(), packet.size);
}

// ---- Receiving ------------------------------------------------------------------

void RuvavESBase::ReceiveOnePacket(int error) {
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

void RuvavESBase::OnInvalidPacket(qint32 packetSize) {
    Stop(0);
    SetStatusText(QString::asprintf(
        qPrintable(Tr("Invalid Packet from emScon.\nreported PacketSize=%ld\nCLOSING SOCKET must "
                      "reset tracker")),
        long(packetSize)));
    Delay(0.5, 0);
    CloseFailedLink();
}

void RuvavESBase::CloseFailedLink() {
    CloseSocket();
    stopFlag = false;
}

void RuvavESBase::OnOverrun(const EsReceiver::Step& step) {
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

void RuvavESBase::RecoverAfterOverrun() {
    if (m_profile.waitsForStop) {
        EsStopMeasurement();
        WaitWhileEsServerBusy(20.0);
        return;
    }
    SendCommand(cmdStopMeasurement);
}

void RuvavESBase::OnDispatchException() {
    Stop(0);
    SetStatusText(Tr("Process Data Exception!\nYou will likely need to reset the Tracker."));
    Delay(1.5, 0);
    SendCommand(cmdStopMeasurement);
}

void RuvavESBase::OnLinkLost() {
    CloseSocket();
    if (closing)
        return;
    // The tracker has to be started again before it does anything.
    m_status->started = false;
    SetStatusText(Tr("Tracker Connection Lost"));
    OnReportDataAvailable(
        {Tr("Tracker Connection Lost"), Tr("Cable or WiFi connection should be checked.")});
}

bool RuvavESBase::ParkBeforeDestruction() {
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

bool RuvavESBase::DispatchEsPacket(const char* packet, int length) {
    PacketHeader header;
    if (!DecodeHeader(packet, length, header))
        return false;
    if (quint32(header.packetType) > quint32(m_profile.lastPacketType))
        return true;
    ReceivedPacket decoded;
    if (!DecodePacket(packet, length, decoded)) {
        AppLog::Warning(QStringLiteral("emScon packet of type %1 and %2 bytes does not hold its "
                                       "fields; dropped.")
                            .arg(header.packetType)
                            .arg(length));
        return false;
    }
    switch (header.packetType) {
    case typeCommand: {
        const auto& answer = std::get<CommandAnswer>(decoded.body);
        if (answer.status != 0) {
            EndWaitOnFailure(answer);
            OnCommandFailure(answer);
            return false;
        }
        EndWaitOnAnswer(answer);
        OnCommandAnswerPacket(answer);
        return true;
    }
    case typeError:
        OnErrorPacket(std::get<ErrorPacket>(decoded.body));
        break;
    case typeSingleMeasurement:
        OnSingleMeasurementPacket(std::get<SingleMeasurement>(decoded.body));
        break;
    case typeMultiMeasurement:
        OnMultiMeasurementPacket(std::get<MultiMeasurement>(decoded.body));
        break;
    case typeProbeSingleResult:
        OnProbeSingleResultPacket(std::get<ProbeSingleResult>(decoded.body));
        break;
    case typeProbeMultiResult:
        OnProbeMultiResultPacket(std::get<ProbeMultiResult>(decoded.body));
        break;
    case typeNivelResult:
        OnNivelResultPacket(std::get<NivelResult>(decoded.body));
        break;
    case typeReflectorPosition:
        OnReflectorPositionPacket(std::get<ReflectorPosition>(decoded.body));
        break;
    case typeSystemStatusChange: {
        const auto& change = std::get<SystemStatusChange>(decoded.body);
        if (closing)
            break;
        EndWaitOnEvent(change.event);
        OnSystemStatusChangePacket(change);
        break;
    }
    case typeSingleMeasurement2:
        OnSingleMeasurement2Packet(std::get<SingleMeasurement>(decoded.body));
        break;
    case typeMultiMeasurement2:
        OnMultiMeasurement2Packet(std::get<MultiMeasurement>(decoded.body));
        break;
    case type6DResult:
        On6DMeasurementPacket(std::get<SixDResult>(decoded.body));
        break;
    default:
        break;
    }
    return true;
}

void RuvavESBase::OnDataMessage() {
    // A closing driver hands nothing on: the tracker service may already be
    // done with it.
    if (m_deliveringData || stopFlag || closing)
        return;
    m_deliveringData = true;
    OnDataReady();
    m_deliveringData = false;
}

// ---- Operations of the tracker service ----------------------------------------------

void RuvavESBase::ResetMeasurementState() {
    TrackerLowLevel::ResetMeasurementState();
    busyFlag = false;
    m_pending.fill(false);
    m_state.fill(1);
    m_parameterPending.clear();
    levelCompPending = false;
}

bool RuvavESBase::IsTrackerBusy() {
    if (IsAT9xx() && !m_status->started)
        return false;
    return m_status->serverBusy;
}

bool RuvavESBase::Stop(int endState) {
    if (m_profile.waitsForStop) {
        if (receivedResults < expectedResults) {
            EsStopMeasurement();
            WaitWhileEsServerBusy(20.0);
        }
        abortFlag = true;
        if (endState != 2)
            stopFlag = true;
        if (!m_status->started)
            return false;
        WaitWhileEsServerBusy(5.0);
        return true;
    }
    abortFlag = true;
    if (endState != 2)
        stopFlag = true;
    if (!m_status->started)
        return false;
    if (WaitState(cmdGoToPosition) != 0)
        SendCommand(cmdStopMeasurement);
    WaitWhileEsServerWorking(5.0);
    return true;
}

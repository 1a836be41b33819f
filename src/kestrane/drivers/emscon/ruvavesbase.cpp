/*
 * Carries an emScon driver from opening its connection, through receiving packets and stopping
 * measurements, to shutdown. Each packet passes through DispatchEsPacket, which checks and decodes
 * it, ends the waits it answers and then calls the handler for its type. The paths meet in shared
 * flags: closing silences system status events, stopFlag keeps a bad value from being reported
 * after a deliberate stop, and resultRefused marks a measurement as failed. Differences between
 * tracker models are read from the profile.
 */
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

IMPLEMENT_DYNAMIC(RuvavESBase, TrackerLowLevel)

RuvavESBase::RuvavESBase(TrackerLLCallBack* callback, const EsLinkProfile& profile,
                         EsStatusRecord statusRecord,
                         std::unique_ptr<RuvavEmsconSystemInfo> systemInfo,
                         std::unique_ptr<IPStartParams> startParams)
    : RuvavESLink(callback, profile, std::move(statusRecord)), m_systemInfo(std::move(systemInfo)),
      m_startParams(std::move(startParams)) {
    levelMeas = std::make_unique<LevelMeasWrapper>(this, 2);
    // Without a host callback the driver makes and owns one, so the member is set either way. The
    // this-> is needed because the parameter hides the member.
    if (!callback) {
        m_ownCallback = std::make_unique<TrackerLLCallBackTW>(nullptr);
        this->callback = m_ownCallback.get();
    }
    SetTrackerName(Tr(m_profile.trackerName));
    settings.readWeatherTimeOut = 10.0;
}

RuvavESBase::~RuvavESBase() {
    // The status window reads the driver: it goes before the closing waits.
    statusDialogTracker.CloseDialog();
    // closing is set before the park, so system status events that arrive while the head moves are
    // dropped by DispatchEsPacket.
    if (m_status->started) {
        closing = true;
        if (m_profile.parksHeadOnClose && parkHeadAtShutDown)
            ParkBeforeDestruction();
    }
    // Whatever the park gave, the socket goes: a driver being deleted keeps
    // nothing open.
    m_socket.reset();
    // The socket posts its notices to this window, so the window goes after it.
    m_messenger->DestroyWindow();
}

// True means a connected socket is in m_socket. The messenger window comes first because the
// socket's notices are posted to it.
bool RuvavESBase::OpenLink(const QString& address, const QString& connecting) {
    if (!CreateMessengerWindow()) {
        // The AT401 and AT402 always show the box and tell the host nothing.
        if (m_profile.startFailuresAlwaysBoxed) {
            AfxMessageBox(Tr(m_profile.windowFailureText), MB_ICONERROR);
            return false;
        }
        // Interaction mode 2 suppresses the box; the host is told in either case.
        if (GetUserInteractionMode() != 2)
            AfxMessageBox(Tr(m_profile.windowFailureText), MB_ICONERROR);
        OnReportDataAvailable({connecting});
        return false;
    }
    // A socket held from an earlier start is closed (an invalid packet) or
    // belongs to a connection that is being replaced: it goes first, so the
    // new one is the only one of its class.
    ReleaseSocket();
    // The socket counts itself in the profile's counter, so the Create below fails while another
    // driver of the same class holds one.
    m_socket = std::make_unique<ESSocket>(*this, *m_profile.socketInstances);
    if (!m_socket->Create()) {
        // The number goes in after translation, so the text looked up is the same for every error
        // code.
        SetStatusText(Tr("esSocket->Create returned false... error %d\n")
                          .replace("%d", QString::number(m_socket->lastError)));
        m_socket.reset();
        Delay(1.5, 0);
        return false;
    }
    // Unlike a failed Create, a failed connect leaves the socket object in m_socket; the next
    // OpenLink or the destructor removes it.
    if (!m_socket->Connect(address, m_port)) {
        SetStatusText(Tr("esSocket->Connect returned false... error %d\n")
                          .replace("%d", QString::number(m_socket->lastError)));
        Delay(1.5, 0);
        return false;
    }
    return true;
}

// False when the tracker was not started or the park failed. A failed park returns before the
// release and leaves the connection open, whereas the destructor drops the socket whatever the
// park gave.
bool RuvavESBase::TerminateTracker() {
    if (!m_status->started)
        return false;
    closing = true;
    if (m_profile.parksHeadOnClose && parkHeadAtShutDown && !EsPark())
        return false;
    ReleaseSocket();
    return true;
}

// ---- Receiving ------------------------------------------------------------------

namespace {

// The packets that carry measured results.
bool IsResultPacket(qint32 type) {
    // DispatchEsPacket asks this when a packet holds a non-finite number. Level and reflector
    // position packets are not listed, so a bad number there is logged without failing the
    // measurement.
    switch (type) {
    case typeSingleMeasurement:
    case typeMultiMeasurement:
    case typeProbeSingleResult:
    case typeProbeMultiResult:
    case typeSingleMeasurement2:
    case typeMultiMeasurement2:
    case type6DResult:
        return true;
    default:
        return false;
    }
}

} // namespace

// True means handled or deliberately ignored; false means an unreadable header, a body that does
// not decode, or a command answered with a failure.
bool RuvavESBase::DispatchEsPacket(const char* packet, int length) {
    PacketHeader header;
    if (!DecodeHeader(packet, length, header))
        return false;
    // The unsigned comparison catches negative types too: -1 becomes 4294967295 and lies above any
    // limit. Such packets are skipped and count as handled.
    if (quint32(header.packetType) > quint32(m_profile.lastPacketType))
        return true;
    ReceivedPacket decoded;
    if (!DecodePacket(packet, length, decoded)) {
        if (decoded.notFinite) {
            AppLog::Warning(QStringLiteral("emScon packet of type %1 holds a number that is not "
                                           "finite; dropped.")
                                .arg(header.packetType));
            if (IsResultPacket(header.packetType))
                RefuseResult();
            return false;
        }
        AppLog::Warning(QStringLiteral("emScon packet of type %1 and %2 bytes does not hold its "
                                       "fields; dropped.")
                            .arg(header.packetType)
                            .arg(length));
        return false;
    }
    switch (header.packetType) {
    case typeCommand: {
        const auto& answer = std::get<CommandAnswer>(decoded.body);
        // Status 0 is success. Any other value takes the failure pair of calls instead of the
        // answer pair, and the caller sees false.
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
        // The check stands before EndWaitOnEvent, so during closing an event neither ends a wait
        // nor reaches its handler. Command answers still pass.
        if (closing)
            break;
        EndWaitOnEvent(change.event);
        OnSystemStatusChangePacket(change);
        break;
    }
    case typeSingleMeasurement2:
        // The second form of a measurement packet decodes into the same struct as the first; just
        // the handler differs.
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

// Marks the current measurement as failed and tells the operator; ResetMeasurementState clears the
// mark.
void RuvavESBase::RefuseResult() {
    // A result of a measurement stopped on purpose is dropped anyway.
    if (stopFlag)
        return;
    resultRefused = true;
    SetStatusText(Tr("Measurement failed: the tracker sent a value that is not a number"));
}

// kept counts the good records of the same packet, so 3 dropped and 7 kept are logged as 3 of 10.
// With 5 results expected and none received, a packet with 5 dropped and none kept refuses the
// measurement, while 3 dropped is just logged. Without an expected count nothing is refused here.
void RuvavESBase::LogDroppedRecords(int dropped, size_t kept) {
    if (dropped <= 0)
        return;
    AppLog::Warning(QStringLiteral("emScon result: %1 of %2 records hold a number that is not "
                                   "finite; dropped.")
                        .arg(dropped)
                        .arg(qsizetype(kept) + dropped));
    // A counted measurement whose every value was dropped measured nothing.
    if (kept == 0 && expectedResults > 0 && receivedResults == 0 && dropped >= expectedResults)
        RefuseResult();
}

// Weather and deviations have separate flags, so reporting one does not silence the other. Without
// them a long run of bad packets would log a line for each.
void RuvavESBase::NoteDroppedValues(bool weatherDropped, int deviationsDropped) {
    if (weatherDropped && !weatherDropSaid) {
        weatherDropSaid = true;
        AppLog::Warning(QStringLiteral("emScon result: its weather holds a number that is not "
                                       "finite; the last good weather stays (said once a "
                                       "measurement)."));
    }
    if (deviationsDropped > 0 && !deviationDropSaid) {
        deviationDropSaid = true;
        AppLog::Warning(QStringLiteral("emScon result: %1 of its standard deviations not finite; "
                                       "dropped (said once a measurement).")
                            .arg(deviationsDropped));
    }
}

// ---- Operations of the tracker service ----------------------------------------------

void RuvavESBase::ResetMeasurementState() {
    // The base state is reset first, then the emScon part. If resultRefused stayed set, a bad
    // value in the last measurement would count against the next.
    TrackerLowLevel::ResetMeasurementState();
    busyFlag = false;
    resultRefused = false;
    m_pending.fill(false);
    m_state.fill(1);
    m_parameterPending.clear();
    levelCompPending = false;
}

// Where the profile says so, a tracker that has not started is reported idle whatever serverBusy
// holds.
bool RuvavESBase::IsTrackerBusy() {
    if (m_profile.idleUntilStarted && !m_status->started)
        return false;
    return m_status->serverBusy;
}

// The flags are raised even when the tracker is not started and false is returned. An endState of
// 2 sets abortFlag but not stopFlag, so RefuseResult still reports a bad value.
bool RuvavESBase::Stop(int endState) {
    if (m_profile.waitsForStop) {
        // The stop is sent only while results are outstanding: with 3 of 10 received it goes out,
        // with 10 of 10 it does not. This wait runs before the flags are raised; the other path
        // raises them first.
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
    // No stop command goes out when WaitState gives 0 for the go-to-position command; the wait
    // below runs either way.
    if (WaitState(cmdGoToPosition) != 0)
        SendCommand(cmdStopMeasurement);
    // The outcome of the wait is not examined, so true does not prove that the server has become
    // idle.
    WaitWhileEsServerWorking(5.0);
    return true;
}

/*
 * Runs the instrument's end of a packet link to a host program and keeps the instrument's settings
 * file. Packets from the socket enter Dispatch, which keeps the host's heartbeat and mode itself
 * and gives other packets to a handler found by class name, run on its own fiber. The list of
 * running requests ties a handler to the request number its completion must carry. When the host's
 * heartbeat stops, completions and reports are kept for its return, and notices are not sent. The
 * link needs ConnectToVX first, then ActivateInstQuickSock, which signs on and starts the
 * heartbeat timer. Settings are saved under a file lock, merged with what another instance wrote
 * since the last read.
 */
#include "ulvo/hostlink/vxinstbase.h"

#include "framework/archive.h"
#include "framework/archivemerge.h"
#include "framework/clock.h"
#include "framework/fiber.h"
#include "framework/log.h"
#include "framework/sharedfile.h"
#include "framework/ui/dialog.h"
#include "framework/ui/messagebox.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/hostlink/dudpblastproperties.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoserialize.h"
#include "ulvo/vxipgeom.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

IMPLEMENT_DYNAMIC(VXInstBase, CObject)

namespace {

// Names a packet for the log. A request number of 0 means the packet is not a numbered request, so
// a class X gives "X #7" with number 7 and plain "X" with number 0.
QString Describe(const CObject* packet) {
    if (!packet)
        return QStringLiteral("(none)");
    const std::uint32_t number = RequestNumberOf(*packet);
    return number ? QStringLiteral("%1 #%2").arg(packet->GetRuntimeClass()->ClassName()).arg(number)
                  : packet->GetRuntimeClass()->ClassName();
}

} // namespace

// Gives a handler a body that logs the packet and ends a numbered request as failed, so the host
// still gets an answer. #name puts the handler's own name in the log line, which shows which slot
// the packet reached.
#define VEXLAR_HOST_HANDLER_BASE(name)                                                             \
    void VXInstBase::name(CObject* packet) {                                                       \
        NotHandled(#name, packet);                                                                 \
    }

VEXLAR_HOST_HANDLER_BASE(OnMPCommandString)
VEXLAR_HOST_HANDLER_BASE(OnMPConfigureAndMeasure)
VEXLAR_HOST_HANDLER_BASE(OnMultiMeasVectorInput)
VEXLAR_HOST_HANDLER_BASE(OnPointAt)
VEXLAR_HOST_HANDLER_BASE(OnUpdateRequest)
VEXLAR_HOST_HANDLER_BASE(OnSetCollectionGroupTarget)
VEXLAR_HOST_HANDLER_BASE(OnSaveLoadProfiles)
VEXLAR_HOST_HANDLER_BASE(OnInstrumentAction)
VEXLAR_HOST_HANDLER_BASE(OnVXIPWindowPos)
VEXLAR_HOST_HANDLER_BASE(OnVXIPWindowState)
VEXLAR_HOST_HANDLER_BASE(On6DStreamUpdates)
VEXLAR_HOST_HANDLER_BASE(OnRequestedObject)
VEXLAR_HOST_HANDLER_BASE(OnRequestedMultipleObjects)
VEXLAR_HOST_HANDLER_BASE(OnMPScanWithinPerimeter)
VEXLAR_HOST_HANDLER_BASE(OnVXIPRequestPoints)
VEXLAR_HOST_HANDLER_BASE(OnVXIPRequestPerimeters)
VEXLAR_HOST_HANDLER_BASE(OnVXIPCreateDynamicReference)
VEXLAR_HOST_HANDLER_BASE(OnMeasureBatchOfPoints)
VEXLAR_HOST_HANDLER_BASE(OnVXIPCloudViewControl)
VEXLAR_HOST_HANDLER_BASE(OnVXPPMachineCommand)
VEXLAR_HOST_HANDLER_BASE(OnVXIPAlignmentProjector)
VEXLAR_HOST_HANDLER_BASE(OnDynamicBeamRecovery)
VEXLAR_HOST_HANDLER_BASE(OnTriggerProbeMeasurement)
VEXLAR_HOST_HANDLER_BASE(OnADMSearchLock)
VEXLAR_HOST_HANDLER_BASE(OnADMPointCheck)
VEXLAR_HOST_HANDLER_BASE(OnGetAirTemperature)
VEXLAR_HOST_HANDLER_BASE(OnReadPartTemperature)
VEXLAR_HOST_HANDLER_BASE(OnSetWeather)
VEXLAR_HOST_HANDLER_BASE(OnGetBeamStatus)
VEXLAR_HOST_HANDLER_BASE(OnVXIPPointGroup)
VEXLAR_HOST_HANDLER_BASE(OnMeasBatchOfVectors)
VEXLAR_HOST_HANDLER_BASE(OnVXIPMeasureSpecifiedGeometry)
VEXLAR_HOST_HANDLER_BASE(OnVXIPConstructMirrorFromPlane)
VEXLAR_HOST_HANDLER_BASE(OnVXIPImage)
VEXLAR_HOST_HANDLER_BASE(OnVXIPProjector)
VEXLAR_HOST_HANDLER_BASE(OnVXIPProjectorCAL)
VEXLAR_HOST_HANDLER_BASE(OnSetUnits)
VEXLAR_HOST_HANDLER_BASE(OnVXIPContextSensitiveMeasurement)
VEXLAR_HOST_HANDLER_BASE(OnVXIPOffsetAzimuthMeasurements)
VEXLAR_HOST_HANDLER_BASE(OnVXIPAutoMeasProximity)
VEXLAR_HOST_HANDLER_BASE(OnSignOnAcknowledged)
VEXLAR_HOST_HANDLER_BASE(OnVXIPContainerList)
VEXLAR_HOST_HANDLER_BASE(OnVXIPCollectionList)
VEXLAR_HOST_HANDLER_BASE(OnVXIPSetMeasMode)
VEXLAR_HOST_HANDLER_BASE(OnVXIPCloudSendingParameters)
VEXLAR_HOST_HANDLER_BASE(OnMPResult)
VEXLAR_HOST_HANDLER_BASE(OnVXIPOpCheck)
VEXLAR_HOST_HANDLER_BASE(OnSetMeasProfile)
VEXLAR_HOST_HANDLER_BASE(OnMPSetOffsetFrame)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRHardwareConnect)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRHardwareDisconnect)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRVerifyHardwareConnectionRequest)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRSetRedLaserIntensity)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRSelfTest)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRSelfTestLinearization)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRSelfTestFlipTest)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRSelfTestLOSep)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRGetMostRecentSNRInfo)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRActivateMcmCalibration)
VEXLAR_HOST_HANDLER_BASE(OnVXIPLRGetActiveMcmCalibration)
VEXLAR_HOST_HANDLER_BASE(OnVXIPCloudInfo)
VEXLAR_HOST_HANDLER_BASE(OnVXIPMakeVectorGroupSubset)
VEXLAR_HOST_HANDLER_BASE(OnGetMeasProfileList)
VEXLAR_HOST_HANDLER_BASE(OnWRTLChannel)
VEXLAR_HOST_HANDLER_BASE(OnMPMultiMeasure)
VEXLAR_HOST_HANDLER_BASE(OnGetEstimatedScanTime)
VEXLAR_HOST_HANDLER_BASE(OnToolbarModeChanged)
VEXLAR_HOST_HANDLER_BASE(OnOVCScan)
VEXLAR_HOST_HANDLER_BASE(OnToolbarAction)
VEXLAR_HOST_HANDLER_BASE(OnVXIRCVisibility)
VEXLAR_HOST_HANDLER_BASE(OnAttributesRequest)
VEXLAR_HOST_HANDLER_BASE(OnVXIRCPacket)
#undef VEXLAR_HOST_HANDLER_BASE

// The packet classes the host sends and their handlers, in the handlers'
// slot order; docs/host-link.md lists the same.
const QHash<QString, VXInstBase::Handler>& VXInstBase::DispatchTable() {
    // Built once, on the first call. The key must match the packet's runtime class name exactly; a
    // name that is not here yields a null handler, which Dispatch checks for. Several geometry
    // classes share OnRequestedObject, so that handler has to look at the packet's class itself.
    static const QHash<QString, Handler> table{
        {QStringLiteral("VXIPMPCommandString"), &VXInstBase::OnMPCommandString},
        {QStringLiteral("VXIPMPConfigureAndMeasure"), &VXInstBase::OnMPConfigureAndMeasure},
        {QStringLiteral("VXIPMultiMeasVectorInput"), &VXInstBase::OnMultiMeasVectorInput},
        {QStringLiteral("VXIPPointAt"), &VXInstBase::OnPointAt},
        {QStringLiteral("VXIPUpdateRequest"), &VXInstBase::OnUpdateRequest},
        {QStringLiteral("VXIPSetCollectionGroupTarget"), &VXInstBase::OnSetCollectionGroupTarget},
        {QStringLiteral("VXIPSaveLoadProfiles"), &VXInstBase::OnSaveLoadProfiles},
        {QStringLiteral("VXIPInstrumentAction"), &VXInstBase::OnInstrumentAction},
        {QStringLiteral("VXIPWindowPos"), &VXInstBase::OnVXIPWindowPos},
        {QStringLiteral("VXIPWindowState"), &VXInstBase::OnVXIPWindowState},
        {QStringLiteral("VXIP6DStreamUpdates"), &VXInstBase::On6DStreamUpdates},
        {QStringLiteral("VXIPGeomFrame"), &VXInstBase::OnRequestedObject},
        {QStringLiteral("VXIPGeomPlane"), &VXInstBase::OnRequestedObject},
        {QStringLiteral("VXIPGeomLine"), &VXInstBase::OnRequestedObject},
        {QStringLiteral("VXIPGeomCylinder"), &VXInstBase::OnRequestedObject},
        {QStringLiteral("VXIPGeomSphere"), &VXInstBase::OnRequestedObject},
        {QStringLiteral("VXIPGeomCircle"), &VXInstBase::OnRequestedObject},
        {QStringLiteral("VXIPRequestMultipleObjects"), &VXInstBase::OnRequestedMultipleObjects},
        {QStringLiteral("VXIPMPScanWithinPerimeter"), &VXInstBase::OnMPScanWithinPerimeter},
        {QStringLiteral("VXIPRequestPoints"), &VXInstBase::OnVXIPRequestPoints},
        {QStringLiteral("VXIPRequestPerimeters"), &VXInstBase::OnVXIPRequestPerimeters},
        {QStringLiteral("VXIPCreateDynamicReference"), &VXInstBase::OnVXIPCreateDynamicReference},
        {QStringLiteral("VXIPMeasureBatchOfPoints"), &VXInstBase::OnMeasureBatchOfPoints},
        {QStringLiteral("VXIPCloudViewControl"), &VXInstBase::OnVXIPCloudViewControl},
        {QStringLiteral("VXPPMachineCommand"), &VXInstBase::OnVXPPMachineCommand},
        {QStringLiteral("VXIPAlignmentProjector"), &VXInstBase::OnVXIPAlignmentProjector},
        {QStringLiteral("VXIPDynamicBeamRecovery"), &VXInstBase::OnDynamicBeamRecovery},
        {QStringLiteral("VXIPTriggerProbeMeasurement"), &VXInstBase::OnTriggerProbeMeasurement},
        {QStringLiteral("VXIPADMSearchLock"), &VXInstBase::OnADMSearchLock},
        {QStringLiteral("VXIPADMPointCheck"), &VXInstBase::OnADMPointCheck},
        {QStringLiteral("VXIPGetAirTemperature"), &VXInstBase::OnGetAirTemperature},
        {QStringLiteral("VXIPReadPartTemperature"), &VXInstBase::OnReadPartTemperature},
        {QStringLiteral("VXIPSetWeather"), &VXInstBase::OnSetWeather},
        {QStringLiteral("VXIPGetBeamStatus"), &VXInstBase::OnGetBeamStatus},
        {QStringLiteral("VXIPPointGroup"), &VXInstBase::OnVXIPPointGroup},
        {QStringLiteral("VXIPMeasBatchOfVectors"), &VXInstBase::OnMeasBatchOfVectors},
        {QStringLiteral("VXIPMeasureSpecifiedGeometry"),
         &VXInstBase::OnVXIPMeasureSpecifiedGeometry},
        {QStringLiteral("VXIPConstructMirrorFromPlane"),
         &VXInstBase::OnVXIPConstructMirrorFromPlane},
        {QStringLiteral("VXIPImage"), &VXInstBase::OnVXIPImage},
        {QStringLiteral("VXIPProjector"), &VXInstBase::OnVXIPProjector},
        {QStringLiteral("VXIPProjectorCAL"), &VXInstBase::OnVXIPProjectorCAL},
        {QStringLiteral("VXIPSetUnits"), &VXInstBase::OnSetUnits},
        {QStringLiteral("VXIPContextSensitiveMeasurement"),
         &VXInstBase::OnVXIPContextSensitiveMeasurement},
        {QStringLiteral("VXIPOffsetAzimuthMeasurements"),
         &VXInstBase::OnVXIPOffsetAzimuthMeasurements},
        {QStringLiteral("VXIPAutoMeasProximity"), &VXInstBase::OnVXIPAutoMeasProximity},
        {QStringLiteral("VXIPInstBaseAndWorking"), &VXInstBase::OnVXIPInstBaseAndWorking},
        {QStringLiteral("VXIPSignOnAcknowledged"), &VXInstBase::OnSignOnAcknowledged},
        {QStringLiteral("VXIPContainerList"), &VXInstBase::OnVXIPContainerList},
        {QStringLiteral("VXIPCollectionList"), &VXInstBase::OnVXIPCollectionList},
        {QStringLiteral("VXIPSetMeasMode"), &VXInstBase::OnVXIPSetMeasMode},
        {QStringLiteral("VXIPCloudSendingParameters"), &VXInstBase::OnVXIPCloudSendingParameters},
        {QStringLiteral("VXIPMPResult"), &VXInstBase::OnMPResult},
        {QStringLiteral("VXIPOpCheck"), &VXInstBase::OnVXIPOpCheck},
        {QStringLiteral("VXIPSetMeasProfile"), &VXInstBase::OnSetMeasProfile},
        {QStringLiteral("VXIPMPSetOffsetFrame"), &VXInstBase::OnMPSetOffsetFrame},
        {QStringLiteral("VXIPLRHardwareConnect"), &VXInstBase::OnVXIPLRHardwareConnect},
        {QStringLiteral("VXIPLRHardwareDisconnect"), &VXInstBase::OnVXIPLRHardwareDisconnect},
        {QStringLiteral("VXIPLRVerifyHardwareConnectionRequest"),
         &VXInstBase::OnVXIPLRVerifyHardwareConnectionRequest},
        {QStringLiteral("VXIPLRSetRedLaserIntensity"), &VXInstBase::OnVXIPLRSetRedLaserIntensity},
        {QStringLiteral("VXIPLRSelfTest"), &VXInstBase::OnVXIPLRSelfTest},
        {QStringLiteral("VXIPLRSelfTestLinearization"), &VXInstBase::OnVXIPLRSelfTestLinearization},
        {QStringLiteral("VXIPLRSelfTestFlipTest"), &VXInstBase::OnVXIPLRSelfTestFlipTest},
        {QStringLiteral("VXIPLRSelfTestLOSep"), &VXInstBase::OnVXIPLRSelfTestLOSep},
        {QStringLiteral("VXIPLRGetMostRecentSNRInfo"), &VXInstBase::OnVXIPLRGetMostRecentSNRInfo},
        {QStringLiteral("VXIPLRActivateMcmCalibration"),
         &VXInstBase::OnVXIPLRActivateMcmCalibration},
        {QStringLiteral("VXIPLRGetActiveMcmCalibration"),
         &VXInstBase::OnVXIPLRGetActiveMcmCalibration},
        {QStringLiteral("VXIPCloudInfo"), &VXInstBase::OnVXIPCloudInfo},
        {QStringLiteral("VXIPMakeVectorGroupSubset"), &VXInstBase::OnVXIPMakeVectorGroupSubset},
        {QStringLiteral("VXIPGetMeasProfileList"), &VXInstBase::OnGetMeasProfileList},
        {QStringLiteral("VXIPWRTLChannel"), &VXInstBase::OnWRTLChannel},
        {QStringLiteral("VXIPMPMultiMeasure"), &VXInstBase::OnMPMultiMeasure},
        {QStringLiteral("VXIPGetEstimatedScanTime"), &VXInstBase::OnGetEstimatedScanTime},
        {QStringLiteral("VXIPToolbarModeChanged"), &VXInstBase::OnToolbarModeChanged},
        {QStringLiteral("VXIPOVCScan"), &VXInstBase::OnOVCScan},
        {QStringLiteral("VXIRCActionTracker"), &VXInstBase::OnToolbarAction},
        {QStringLiteral("VXIRCVisibility"), &VXInstBase::OnVXIRCVisibility},
        {QStringLiteral("VXIPAttributesRequest"), &VXInstBase::OnAttributesRequest},
        {QStringLiteral("VXIPJumpVXInstrument"), &VXInstBase::OnVXIPJumpVXInstrument},
        {QStringLiteral("VXIPCloseRequest"), &VXInstBase::OnCloseRequest},
    };
    return table;
}

// Wires the socket's callbacks and the heartbeat timer to this object but opens nothing. The timer
// is set up without being started, because heartbeats make sense only after the sign-on.
VXInstBase::VXInstBase(int major, int minor)
    : m_version(QStringLiteral("%1.%2").arg(major).arg(minor)),
      m_quickSock(std::make_unique<QuickSock>()) {
    // Ownership of a received packet passes from the socket to Dispatch, which frees it or hands
    // it on to the handler's fiber.
    m_quickSock->SetPacketHandler(
        [this](std::unique_ptr<CObject> packet) { Dispatch(std::move(packet)); });
    m_quickSock->SetErrorHandler([this](const QString& text) { netError(text); });
    m_quickSock->SetLinkLostHandler([this](const QString& reason) { OnLinkLost(reason); });
    // A host that stops reading is lost after as long as a silent one.
    m_quickSock->SetStallTimeout(kHeartbeatLossMs);
    m_heartbeatTimer.setInterval(kHeartbeatCheckMs);
    // The socket is the connection's context object, so Qt drops the connection when the socket is
    // destroyed and no tick can reach CheckHeartbeat after that.
    QObject::connect(&m_heartbeatTimer, &QTimer::timeout, m_quickSock.get(),
                     [this] { CheckHeartbeat(); });
}

// Stops the ticks before the members CheckHeartbeat uses are destroyed.
VXInstBase::~VXInstBase() {
    m_heartbeatTimer.stop();
}

// Answers a packet for which this instrument has no code. Only a numbered request gets a
// completion: a packet without a number has nothing open at the host, and completing it could take
// the number of another request that is still running.
void VXInstBase::NotHandled(const char* handler, CObject* packet) {
    AppLog::Warning(QStringLiteral("Host link: %1 is not handled by this instrument (%2)")
                        .arg(Describe(packet), QString::fromLatin1(handler)));
    if (packet && RequestNumberOf(*packet))
        ProcessCompleted(completionFailed);
}

// Sorts incoming packets. Heartbeats and interaction modes are used up here and never enter
// m_running; a request that can no longer be answered later is ended at once; what remains gets an
// entry in m_running and a fiber.
void VXInstBase::Dispatch(std::unique_ptr<CObject> packet) {
    if (auto* heartbeat = DynamicDowncast<VXIPHeartbeat>(packet.get())) {
        // The time of arrival is what counts for CheckHeartbeat; the sequence number is only
        // logged and gaps in it are not looked at.
        m_lastHeartbeatReceived = Clock::GetTickCount();
        // The first heartbeat after a loss undoes what CheckHeartbeat set up: the lost flag is
        // cleared, so IsConnectedToVX can be true again, and the hold on sending is lifted.
        // Clearing m_keepingFullLogged lets the next loss log its own warning.
        if (m_heartbeatLost) {
            m_heartbeatLost = false;
            m_keepingFullLogged = false;
            ReportDroppedReports();
            m_quickSock->SetSendingHeld(false);
            AppLog::Info(
                QStringLiteral("Host link: heartbeat recovered (%1)").arg(heartbeat->sequence));
        }
        return;
    }
    if (auto* mode = DynamicDowncast<VXIPUserInteractionMode>(packet.get())) {
        m_interactionMode[0] = mode->mode1;
        m_interactionMode[1] = mode->mode2;
        m_interactionMode[2] = mode->mode3;
        return;
    }
    // The program signs on once a run: the first acknowledgement names the
    // instrument for the whole run, and a later one changes none of it.
    auto* ack = DynamicDowncast<VXIPSignOnAcknowledged>(packet.get());
    // The packet does not stop here: a first or a later acknowledgement still goes on to
    // OnSignOnAcknowledged below.
    if (ack && !m_signOnKept) {
        m_signOnKept = true;
        m_signOnNumber = ack->number;
        m_signOnText1 = ack->text1;
        m_signOnText2 = ack->text2;
        m_collection = ack->collection;
        m_arrayIndex = ack->arrayIndex;
        m_fullName = ack->fullName;
    }

    // This must come before the entry in m_running is made: the request has already been answered
    // as failed, and an entry would let a second completion go out for it.
    if (EndedBeyondKeeping(*packet))
        return;
    const QString className = packet->GetRuntimeClass()->ClassName();
    // value() gives a null handler for a class that is not in the table.
    Handler handler = DispatchTable().value(className);
    // The prefix is only a fallback, so VXIRCVisibility and VXIRCActionTracker... classes found in
    // the table keep their own handlers, and other VXIRC classes share OnVXIRCPacket.
    if (!handler && className.startsWith(QStringLiteral("VXIRC")))
        handler = &VXInstBase::OnVXIRCPacket;
    const PacketClassInfo* info = PacketRegistry::Find(packet->GetRuntimeClass());
    // Packets without a number get an entry too, with number 0. The entry keeps count of running
    // handlers for DisconnectFromVX, as well as tracking completions.
    m_running.push_back({RequestNumberOf(*packet), false});
    // The fiber keeps this pointer for as long as it runs, so the container must leave an entry's
    // address unchanged while others are added and removed, as a linked list does. A vector here
    // would leave it dangling.
    RunningRequest* running = &m_running.back();
    if (info && info->kind == PacketKind::measurementRequest)
        m_requestPending = true;
    // Each handler runs on a fiber of its own: a dialog it waits on (its
    // progress dialog) holds that fiber only, so a box the operator opens
    // above the dialog never holds the request's end, and the next packet is
    // read while the handler waits.
    std::shared_ptr<CObject> held(std::move(packet));
    // The captured shared pointer keeps the packet alive while the handler waits, long after
    // Dispatch has returned. The last two arguments, this object and the entry, are what
    // HandlersOwnRequest reads back as the fiber's owner and data.
    Fiber::Start(
        [this, handler, held, running] {
            if (handler)
                (this->*handler)(held.get());
            else
                NotHandled("no handler", held.get());
            // Comes last because it destroys the entry: HandlersOwnRequest must not be used on
            // this fiber afterwards.
            EndRunning(running);
        },
        this, running);
}

// Takes a finished handler off the list. When the list is then empty, a close that
// DisconnectFromVX put off is carried out. A request that was completed early still holds the
// close back until its handler returns.
void VXInstBase::EndRunning(const RunningRequest* running) {
    // Entries are compared by address, not by number, since several may carry number 0 at the same
    // time.
    m_running.remove_if([running](const RunningRequest& held) { return &held == running; });
    if (m_running.empty() && m_closeAfterHandlers) {
        m_closeAfterHandlers = false;
        m_quickSock->Close();
    }
}

// Gives the entry of the handler whose fiber is running now, or null outside a handler. The owner
// is checked before the cast because another object's fiber may carry data of a different type.
VXInstBase::RunningRequest* VXInstBase::HandlersOwnRequest() const {
    const Fiber* fiber = Fiber::Current();
    return fiber && fiber->Owner() == this ? static_cast<RunningRequest*>(fiber->Data()) : nullptr;
}

// Fibers are picked by owner, which Dispatch sets to this object when it starts them.
int VXInstBase::EndRunningHandlers() {
    return Fiber::EndAll(this);
}

// Finds the request a completion belongs to, marks it completed and sends. A number is used once:
// if the handler of request 12 completes twice, the first completion carries 12 and the second
// carries 0, which the log calls unsolicited.
void VXInstBase::Complete(CObject& completion, int code, const char* what) {
    // A handler completes its own request; code outside every handler (a
    // timer, a process's end) the latest one running.
    RunningRequest* own = HandlersOwnRequest();
    // With a handler's own entry, or with nothing running, this is own (null in the second case);
    // otherwise it is the newest entry.
    const RunningRequest* latest = own || m_running.empty() ? own : &m_running.back();
    // EndMeasurementAtProcessEnd has already answered this request, so the late completion is
    // dropped rather than sent unsolicited. Outside a handler, only the newest entry is tested.
    if (latest && latest->endedByProcess) {
        AppLog::Info(QStringLiteral("Host link: %1(%2) for request %3 dropped: it ended with its "
                                    "process")
                         .arg(QString::fromLatin1(what))
                         .arg(code)
                         .arg(latest->number));
        return;
    }
    std::uint32_t number = 0;
    if (own) {
        // A handler never takes over another handler's number: once its own request is completed,
        // number stays 0.
        if (!own->completed) {
            own->completed = true;
            number = own->number;
        }
    } else {
        // Goes from the newest entry to the oldest and skips completed ones. With 4, 5 and 6
        // running and 6 already completed, the completion takes number 5. If no entry is open, the
        // number stays 0.
        for (auto it = m_running.rbegin(); it != m_running.rend(); ++it) {
            if (!it->completed) {
                it->completed = true;
                number = it->number;
                break;
            }
        }
    }
    Send(completion, number, code, what);
}

// Makes the same choice of request as Complete but marks nothing. A return of 0 means no open
// request, or one that came without a number.
std::uint32_t VXInstBase::OpenRequestNumber() const {
    if (const RunningRequest* own = HandlersOwnRequest())
        return own->completed ? 0 : own->number;
    for (auto it = m_running.rbegin(); it != m_running.rend(); ++it)
        if (!it->completed)
            return it->number;
    return 0;
}

// Ends a measurement by its number, whichever fiber the call comes from. The packet goes out even
// when no running entry has that number, since the handler may have returned already. With number
// 0 no entry is marked and it goes out unsolicited.
void VXInstBase::OnMeasurementDoneFor(std::uint32_t number, int code) {
    m_requestPending = false;
    // Marking the entry keeps Complete from using the number a second time.
    for (RunningRequest& running : m_running)
        if (number && running.number == number)
            running.completed = true;
    VXIPMeasurementDone done;
    done.code = code;
    Send(done, number, code, "OnMeasurementDone");
}

// Like OnMeasurementDoneFor, but for a handler that is still held up by a window. It acts only on
// an entry that is still open; for number 0, an unknown number or a completed request it sends
// nothing and returns false, so the caller can tell whether the host was answered here.
bool VXInstBase::EndMeasurementAtProcessEnd(std::uint32_t number, int code) {
    for (RunningRequest& running : m_running) {
        if (!number || running.number != number || running.completed)
            continue;
        running.completed = true;
        // Unlike completed alone, which would let the handler's later completion go out with
        // number 0, this flag makes Complete drop it. The handler can also ask for it through
        // RequestEndedWithItsProcess.
        running.endedByProcess = true;
        m_requestPending = false;
        AppLog::Info(QStringLiteral("Host link: request %1 ends with its process, while a window "
                                    "holds its handler")
                         .arg(number));
        VXIPMeasurementDone done;
        done.code = code;
        Send(done, number, code, "OnMeasurementDone");
        return true;
    }
    return false;
}

// For a handler to ask after a wait: true means the host has already had its answer and the
// handler should not go on as if the request were open. Outside a handler it is false.
bool VXInstBase::RequestEndedWithItsProcess() const {
    const RunningRequest* own = HandlersOwnRequest();
    return own && own->endedByProcess;
}

// Sends a completion by one of three routes. Normally it goes straight out; with the heartbeat
// lost, a numbered one is kept for the host's return, or pushed through the hold when no more can
// be kept. An unsolicited one is not kept: with the heartbeat lost it ends in the warning at the
// bottom, because IsConnectedToVX is then 0.
void VXInstBase::Send(CObject& completion, std::uint32_t number, int code, const char* what) {
    SetRequestNumber(completion, number);
    if (!number)
        AppLog::Info(QStringLiteral("Host link: %1(%2) goes out unsolicited")
                         .arg(QString::fromLatin1(what))
                         .arg(code));
    // While the host's heartbeat is away on a link still up, a request's end
    // waits for it: the host would otherwise keep the request open for good.
    if (number && m_heartbeatLost && m_quickSock->SendPacketOrKeep(completion)) {
        AppLog::Info(QStringLiteral("Host link: %1(%2) for request %3 waits for the host's "
                                    "heartbeat")
                         .arg(QString::fromLatin1(what))
                         .arg(code)
                         .arg(number));
        return;
    }
    // Reached with the heartbeat lost only when the completion was not kept. If the reason is that
    // the store is full, sending it now is the remaining way to get the request's end to the host.
    if (number && m_heartbeatLost && m_quickSock->IsKeepingFull()) {
        SendThroughHold(completion);
        return;
    }
    if (!IsConnectedToVX() || !m_quickSock->SendPacket(completion))
        AppLog::Warning(QStringLiteral("Host link: %1(%2) for request %3 could not be sent")
                            .arg(QString::fromLatin1(what))
                            .arg(code)
                            .arg(number));
}

namespace {

// The requests that end what runs: the host's close and its stops. They
// still run once nothing more can be kept, so that a host whose heartbeat
// is away can still stop the tracker and close the program.
bool ClosesOrStops(const CObject& packet) {
    if (DynamicDowncast<VXIPCloseRequest>(&packet))
        return true;
    // From here on the class alone does not decide; a field does. A VXIPSetMeasProfile with start
    // set, for example, is not exempt and ends as failed once the store is full, while the same
    // class with start unset still runs.
    if (const auto* trigger = DynamicDowncast<VXIPTriggerProbeMeasurement>(&packet))
        return trigger->kind == 0;
    if (const auto* multi = DynamicDowncast<VXIPMPMultiMeasure>(&packet))
        return multi->stop;
    if (const auto* action = DynamicDowncast<VXIPInstrumentAction>(&packet))
        return action->actionCode == 5;
    if (const auto* profile = DynamicDowncast<VXIPSetMeasProfile>(&packet))
        return !profile->start;
    return false;
}

} // namespace

// Refuses a request whose completion could not be kept, and answers it as failed straight away.
// True means the request is finished and Dispatch must not run it. Four things must hold: the
// packet has a number, the heartbeat is lost, the store is full, and the packet neither closes nor
// stops anything.
bool VXInstBase::EndedBeyondKeeping(const CObject& packet) {
    const std::uint32_t number = RequestNumberOf(packet);
    if (!number || !m_heartbeatLost || !m_quickSock->IsKeepingFull() || ClosesOrStops(packet))
        return false;
    // The completion's type follows the request's registered kind. A measurement request ends with
    // VXIPMeasurementDone; any other, including a class without a registry entry, ends with
    // VXIPProcessCompleted.
    const PacketClassInfo* info = PacketRegistry::Find(packet.GetRuntimeClass());
    if (info && info->kind == PacketKind::measurementRequest) {
        VXIPMeasurementDone done;
        done.code = completionFailed;
        // The number is set here rather than through Complete: this request has no entry in
        // m_running, and Complete would give the packet the number of some other running request.
        SetRequestNumber(done, number);
        SendThroughHold(done);
    } else {
        VXIPProcessCompleted completion;
        completion.code = completionFailed;
        SetRequestNumber(completion, number);
        SendThroughHold(completion);
    }
    return true;
}

// Sends a completion in spite of the hold. The warning is logged once per loss, since
// m_keepingFullLogged is reset only when the heartbeat returns or at a new sign-on.
void VXInstBase::SendThroughHold(CObject& completion) {
    if (!m_keepingFullLogged) {
        m_keepingFullLogged = true;
        AppLog::Warning(QStringLiteral("Host link: %1 completions wait for the host's heartbeat; "
                                       "until it returns, each completion goes out at once and "
                                       "each new request ends 3 at once")
                            .arg(QuickSock::kMaxKeptPackets));
    }
    m_quickSock->SendPacketThroughHold(completion);
}

// Ends a request that is not a measurement. Called on a handler's fiber it answers that handler's
// request; called elsewhere, the newest open one.
void VXInstBase::ProcessCompleted(int code) {
    VXIPProcessCompleted completion;
    completion.code = code;
    Complete(completion, code, "ProcessCompleted");
}

// The measurement counterpart of ProcessCompleted. m_requestPending is cleared even when Complete
// then drops the packet, because the measurement is over either way.
void VXInstBase::OnMeasurementDone(int code) {
    m_requestPending = false;
    VXIPMeasurementDone done;
    done.code = code;
    Complete(done, code, "OnMeasurementDone");
}

// Sends a packet that answers no request. Notices are not kept: with the link or the heartbeat
// away the call returns false and the notice is gone unless the caller sends it again.
bool VXInstBase::SendNotice(CObject& packet) {
    return IsConnectedToVX() && m_quickSock->SendPacket(packet);
}

// Sends data that belongs to a request in progress. Unlike a notice, it is kept through a
// heartbeat loss, so the host gets the report when it returns.
bool VXInstBase::SendRequestReport(CObject& report) {
    if (IsConnectedToVX())
        return m_quickSock->SendPacket(report);
    // A report is worth keeping only during a heartbeat loss, and only while a numbered request is
    // open or a measurement is pending; otherwise it is treated like a lost notice.
    if (!m_heartbeatLost || !(OpenRequestNumber() || m_requestPending))
        return false;
    if (m_quickSock->SendPacketOrKeep(report))
        return true;
    // Nothing more can be kept: the report is lost, which the log says once
    // per loss and counts.
    if (m_quickSock->IsKeepingFull() && m_droppedReports++ == 0)
        AppLog::Warning(QStringLiteral("Host link: %1 packets wait for the host's heartbeat; "
                                       "reports made until it returns are dropped")
                            .arg(QuickSock::kMaxKeptPackets));
    return false;
}

// Logs the number of reports dropped and starts the count again, so one loss is not added to the
// next. Called when the heartbeat returns and when the link is closed on purpose, which would
// otherwise leave the total unlogged.
void VXInstBase::ReportDroppedReports() {
    if (!m_droppedReports)
        return;
    AppLog::Warning(QStringLiteral("Host link: %1 report(s) were dropped while the host's "
                                   "heartbeat was away")
                        .arg(m_droppedReports));
    m_droppedReports = 0;
}

// As in the notices that follow, the result of SendNotice is ignored: a host that is away never
// hears of it, and the measurement goes on.
void VXInstBase::OnMeasurementInitiated(const QString& collection, const QString& group,
                                        const QString& target, const QString& profile) {
    VXIPMeasurementInitiated notice;
    notice.collection = collection;
    notice.group = group;
    notice.target = target;
    notice.profile = profile;
    SendNotice(notice);
}

void VXInstBase::SendAutoMeasFailedMsg() {
    VXIPAutoMeasFailed notice;
    SendNotice(notice);
}

void VXInstBase::SetInterfaceBusy(bool busy) {
    VXIPInterfaceBusy notice;
    notice.busy = busy;
    SendNotice(notice);
}

void VXInstBase::SignalInterfaceReady() {
    VXIPInterfaceReady notice;
    SendNotice(notice);
}

void VXInstBase::SignalInterfaceFailed() {
    VXIPInterfaceFailed notice;
    SendNotice(notice);
}

void VXInstBase::SetVXToolbarVisible(bool visible) {
    VXIPToolbarVisible notice;
    notice.visible = visible;
    SendNotice(notice);
}

void VXInstBase::OnHardwareConnected(const QString& serialNumber, const QStringList& lines) {
    VXIPHardwareConnected notice;
    notice.serialNumber = serialNumber;
    notice.lines = lines;
    SendNotice(notice);
}

void VXInstBase::OnToolbarActivationButtonPressed() {
    SetVXToolbarVisible(true);
}

void VXInstBase::OnInstrumentInterfaceInitDialogEnding() {
    AppLog::Info(QStringLiteral("Host link: %1 is set up").arg(m_instrumentName));
}

// The names are written straight into the packet by GetCollectionGroupTargetNames, which here
// gives three empty strings.
void VXInstBase::OnCGTargetNameChanged() {
    VXIPCGTargetNameChanged notice;
    GetCollectionGroupTargetNames(notice.collection, notice.group, notice.target);
    SendNotice(notice);
}

bool VXInstBase::BlastUDPProperties(QWidget* parent) {
    DUDPBlastProperties dialog(m_udpBlaster, parent);
    DlgFontCode::PreModalWithFont(&dialog);
    return dialog.DoModal() == IDOK;
}

bool VXInstBase::Blast3dUDPData(const Vector& point, double lengthScale, double time) {
    return m_udpBlaster.Blast3dUDPData(point, lengthScale, time);
}

bool VXInstBase::Blast6dUDPData(const Transform& frame, double lengthScale, double angleScale,
                                double time) {
    return m_udpBlaster.Blast6dUDPData(frame, lengthScale, angleScale, time);
}

bool VXInstBase::SendVXIRCPacket(CObject& packet) {
    return SendNotice(packet);
}

// Tells the host the interface is busy for the life of a scope. The destructor sends the opposite,
// so an early return or an exception cannot leave the host waiting. The instrument must not be
// null and must outlive the helper.
VXInstBase::InterfaceBusyHelper::InterfaceBusyHelper(VXInstBase* instrument)
    : m_instrument(instrument) {
    m_instrument->SetInterfaceBusy(true);
}

VXInstBase::InterfaceBusyHelper::~InterfaceBusyHelper() {
    m_instrument->SetInterfaceBusy(false);
}

// Asks the host and waits for its answer, which comes as a packet of the same class. False covers
// three cases: the question was not sent, no such answer came, or the host did not remove the
// measurement.
bool VXInstBase::RemoveLastMeasurementInVX(bool confirm) {
    VXIPRemoveLastMeasurement ask;
    ask.confirm = confirm;
    if (!SendNotice(ask))
        return false;
    // The unique_ptr takes ownership of the answer; reply points into it and is valid only until
    // the function returns.
    std::unique_ptr<CObject> answer(
        m_quickSock->WaitForQuickSockPacket(RUNTIME_CLASS(VXIPRemoveLastMeasurement), 0, 1));
    const auto* reply = DynamicDowncast<VXIPRemoveLastMeasurement>(answer.get());
    return reply && reply->removed;
}

// Question and answer share one packet class. A result of 0 is also what the caller gets when the
// question was not sent or no answer came. *changed is written only when an answer arrives, so the
// caller should set it beforehand; changed may be null.
int VXInstBase::LockContainer(const QString& collection, const QString& group, int* changed) {
    VXIPLockContainer ask;
    ask.collection = collection;
    ask.group = group;
    if (!SendNotice(ask))
        return 0;
    std::unique_ptr<CObject> answer(
        m_quickSock->WaitForQuickSockPacket(RUNTIME_CLASS(VXIPLockContainer), 0, 1));
    const auto* reply = DynamicDowncast<VXIPLockContainer>(answer.get());
    if (!reply)
        return 0;
    if (changed)
        *changed = reply->changed;
    return reply->result;
}

// Works as LockContainer does, with 0 for a question not sent or not answered. The packet names no
// container.
int VXInstBase::UnLockContainer() {
    VXIPUnLockContainer ask;
    if (!SendNotice(ask))
        return 0;
    std::unique_ptr<CObject> answer(
        m_quickSock->WaitForQuickSockPacket(RUNTIME_CLASS(VXIPUnLockContainer), 0, 1));
    const auto* reply = DynamicDowncast<VXIPUnLockContainer>(answer.get());
    return reply ? reply->result : 0;
}

// Only asks. True means the question went out; this object keeps its name and index until the host
// sends its own VXIPJumpVXInstrument, which OnVXIPJumpVXInstrument takes up.
bool VXInstBase::RequestVXConnectionJump(const QString& instrumentName, int index) {
    VXIPJumpVXInstrument ask;
    ask.instrumentName = instrumentName;
    ask.index = index;
    return SendNotice(ask);
}

void VXInstBase::OnVXIPJumpVXInstrument(CObject* packet) {
    const auto* jump = DynamicDowncast<VXIPJumpVXInstrument>(packet);
    if (!jump || !jump->valid) {
        AppLog::Warning(
            QStringLiteral("Host link: invalid jump to instrument %1").arg(Describe(packet)));
        return;
    }
    // The new name and index go into the next sign-on. The name is also what Serialize writes to
    // the settings file; the index is not saved.
    m_instrumentName = jump->instrumentName;
    m_instrumentIndex = jump->index;
    AppLog::Info(QStringLiteral("Host link: now instrument %1::%2")
                     .arg(m_instrumentName)
                     .arg(m_instrumentIndex));
}

void VXInstBase::GetVXInteractionMode(int& mode1, int& mode2, int& mode3) const {
    mode1 = m_interactionMode[0];
    mode2 = m_interactionMode[1];
    mode3 = m_interactionMode[2];
}

// Hook for a changed working transform; the base has nothing to do. OnVXIPInstBaseAndWorking calls
// it after the base, the transform and both factors are set, so an implementation sees the new
// values together.
void VXInstBase::OnInstToWorkingTransform() {}

void VXInstBase::OnVXIPInstBaseAndWorking(CObject* packet) {
    const auto* place = DynamicDowncast<VXIPInstBaseAndWorking>(packet);
    if (!place)
        return;
    // Must be compared before the members are overwritten. With a tolerance of 0.0 even a tiny
    // difference counts. A change in the base or in the factors alone does not call the hook.
    const bool workingChanged = !place->working.IsEqual(m_instToWorking, 0.0);
    m_base = place->base;
    m_instToWorking = place->working;
    m_unitFactor = place->unitFactor;
    m_scaleFactor = place->scaleFactor;
    if (workingChanged)
        OnInstToWorkingTransform();
}

// Hook for a lost heartbeat, called once per loss by CheckHeartbeat; the base does nothing.
void VXInstBase::OnHeartbeatStopped() {}

// The base does not close. A numbered close request is ended as failed, so that the host does not
// wait for a close that will not happen.
void VXInstBase::OnCloseRequest(CObject* packet) {
    AppLog::Warning(QStringLiteral("Host link: the host asked to close (%1); this instrument "
                                   "does not close on request")
                        .arg(Describe(packet)));
    if (packet && RequestNumberOf(*packet))
        ProcessCompleted(completionFailed);
}

// Asked for while the sign-on packet is built. The base announces 0 for both flags.
void VXInstBase::GetCapabilityFlags(int& flag1, int& flag2) {
    flag1 = 0;
    flag2 = 0;
}

void VXInstBase::GetCollectionGroupTargetNames(QString& collection, QString& group,
                                               QString& target) {
    collection.clear();
    group.clear();
    target.clear();
}

// Takes the socket's error reports, which do not by themselves mean that the link is gone; a lost
// link comes through OnLinkLost and criticalNetError.
void VXInstBase::netError(const QString& text) {
    AppLog::Warning(QStringLiteral("Host link: network error: %1").arg(text));
}

void VXInstBase::criticalNetError(const QString& text) {
    AppLog::Error(QStringLiteral("Host link: link lost: %1").arg(text));
}

// Called by the socket when the link ends. The timer stops because there is nobody left to send
// heartbeats to. m_closeRequested separates an end that DisconnectFromVX asked for, which is only
// noted, from an unexpected one, which is logged as an error.
void VXInstBase::OnLinkLost(const QString& reason) {
    m_heartbeatTimer.stop();
    if (m_closeRequested) {
        AppLog::Info(QStringLiteral("Host link: closed as requested (%1)").arg(reason));
        return;
    }
    criticalNetError(reason);
}

// Clearing m_closeRequested makes a later loss of this link count as unexpected again. Success
// means only that the socket is connected; ActivateInstQuickSock must follow before heartbeats
// run.
bool VXInstBase::ConnectToVX() {
    m_closeRequested = false;
    return m_quickSock->Connect(m_hostAddress, m_port, kConnectTimeoutSeconds);
}

// Closes the link, at once when no handler is running and otherwise after the last one has
// returned, so that running requests can still send their completions.
void VXInstBase::DisconnectFromVX() {
    // Set before the socket is closed, because OnLinkLost reads it to tell a wanted close from a
    // lost link.
    m_closeRequested = true;
    ReportDroppedReports();
    m_heartbeatTimer.stop();
    if (!m_running.empty()) {
        // EndRunning looks at this flag when the list of running requests becomes empty, and
        // closes the socket then.
        m_closeAfterHandlers = true;
        return;
    }
    m_quickSock->Close();
}

// The host counts as connected only while the socket is up and its heartbeat has not been lost.
// Code that needs the bare link, such as the sign-on, asks the socket directly.
int VXInstBase::IsConnectedToVX() const {
    return m_quickSock->IsConnected() && !m_heartbeatLost ? 1 : 0;
}

bool VXInstBase::ActivateInstQuickSock() {
    // Asks the socket and not IsConnectedToVX, which would also refuse because of a heartbeat loss
    // still noted from before; that flag is cleared only further down.
    if (!m_quickSock->IsConnected())
        return false;
    VXIPSignOn signOn;
    signOn.instrumentName = m_instrumentName;
    signOn.index = m_instrumentIndex;
    int flag1 = 0;
    int flag2 = 0;
    GetCapabilityFlags(flag1, flag2);
    signOn.capability1 = flag1;
    signOn.capability2 = flag2;
    signOn.version = m_version;
    if (!m_quickSock->SendPacket(signOn))
        return false;
    m_heartbeatLost = false;
    m_keepingFullLogged = false;
    // Both times start at now. Otherwise the first tick would measure from an old value and could
    // declare the host lost before it had any chance to send a heartbeat.
    m_lastHeartbeatReceived = m_lastHeartbeatSent = Clock::GetTickCount();
    m_heartbeatTimer.start();
    return true;
}

// Runs on each timer tick. It sends this side's heartbeat when the period has passed and decides
// whether the host's has been silent for too long.
void VXInstBase::CheckHeartbeat() {
    const quint32 now = Clock::GetTickCount();
    // The unsigned difference stays right when the tick count wraps past its 32-bit end: from
    // 0xFFFFFF00 to 0x00000100 it gives 0x200, which is 512 ms.
    if (now - m_lastHeartbeatSent >= kHeartbeatPeriodMs) {
        VXIPHeartbeat heartbeat;
        heartbeat.sequence = ++m_heartbeatSequence;
        m_quickSock->SendPacket(heartbeat);
        m_lastHeartbeatSent = now;
    }
    // A tick source that was set back (the injectable clock) would make the last heartbeat
    // look ages old: count from now instead.
    if (qint32(now - m_lastHeartbeatReceived) < 0)
        m_lastHeartbeatReceived = now;
    // The signed test above has already dealt with a clock set back: from 5000 to 4000 the
    // difference reads as -1000, and the last heartbeat is moved to 4000. Here the silence must
    // exceed kHeartbeatLossMs, and the flag keeps the branch from running again until the
    // heartbeat returns.
    if (!m_heartbeatLost && now - m_lastHeartbeatReceived > kHeartbeatLossMs) {
        // The flag and the hold come before the hook, so code in OnHeartbeatStopped already finds
        // IsConnectedToVX at 0 and its completions are kept.
        m_heartbeatLost = true;
        m_quickSock->SetSendingHeld(true);
        AppLog::Warning(QStringLiteral("Host link: no heartbeat from the host for %1 ms; "
                                       "nothing is sent until it returns")
                            .arg(now - m_lastHeartbeatReceived));
        OnHeartbeatStopped();
    }
}

QString VXInstBase::SettingsFilePath() const {
    return QDir(m_persistenceFolder).filePath(m_settingsFileName);
}

// With skipSettings the file is not touched and the result is true. Otherwise false means that a
// settings file exists but could not be read.
bool VXInstBase::DoInitInstanceStuff(bool skipSettings) {
    return skipSettings || LoadSettings(false);
}

// Tells by content whether the file has changed. A file that is missing or cannot be opened gives
// an empty array, while an empty file gives a real 20-byte SHA-1 digest, so the two can be told
// apart.
QByteArray VXInstBase::SettingsFingerprint(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(&file);
    return digest.result();
}

// Reads the settings and records what the file held, for later saves to compare with. A missing
// file is not an error: the defaults stand and the result is true. An unreadable one is moved
// aside and gives false.
bool VXInstBase::LoadSettings(bool quiet) {
    const QString path = SettingsFilePath();
    int result = UlvoSerialize::ReadOk;
    bool exists = false;
    {
        // The file and its fingerprint are taken in one step: another
        // instance's save comes before or after both.
        const SharedFileLock lock(path);
        m_settingsSeen = SettingsFingerprint(path);
        m_settingsSeenKnown = true;
        exists = QFile::exists(path);
        if (exists)
            result = UlvoSerialize::ReadUsingSerialize(path, this);
    }
    if (!exists) {
        AppLog::Info(QStringLiteral("No settings file %1; the defaults stand").arg(path));
        NoteSettingsRead();
        return true;
    }
    // By now the lock is released. KeepUnreadableSettings shows a message box, and holding the
    // lock until the operator answers would block other instances' saves.
    if (result != UlvoSerialize::ReadOk) {
        AppLog::Error(QStringLiteral("The settings file %1 could not be read").arg(path));
        KeepUnreadableSettings(path);
        // Taken again because the file has normally been renamed by now, which makes the
        // fingerprint empty. If the rename failed, this is the unreadable file's own fingerprint,
        // so the next save does not take it for another instance's work.
        m_settingsSeen = SettingsFingerprint(path);
        NoteSettingsRead();
        return false;
    }
    NoteSettingsRead();
    if (!quiet)
        AppLog::Info(QStringLiteral("Settings read from %1").arg(path));
    return true;
}

// Keeps a copy of the settings as they stand now. It is the common starting point from which
// TakeUpOtherInstancesSettings works out who changed what.
void VXInstBase::NoteSettingsRead() {
    try {
        m_settingsRead = std::make_unique<TracedRecord>(StoreTraced(*this));
    } catch (const CArchiveException& error) {
        // An older copy would be a wrong starting point for a merge, so none is kept;
        // TakeUpOtherInstancesSettings then returns false.
        m_settingsRead.reset();
        AppLog::Warning(QStringLiteral("The settings as read could not be kept: %1; a file "
                                       "another instance writes meanwhile is replaced")
                            .arg(error.Reason()));
    }
}

// Moves the starting point for merges to the present state, so that values set between loading and
// this call do not count as this instance's own changes.
void VXInstBase::KeepSettingsAsStarted() {
    NoteSettingsRead();
}

// Loads this object from settings held in memory, either a merge result or the copy made before a
// merge was tried. An archive error is logged and returned as false.
bool VXInstBase::LoadSettingsFrom(const QByteArray& bytes) {
    try {
        CArchive ar{QByteArrayView(bytes)};
        Serialize(ar);
        return true;
    } catch (const CArchiveException& error) {
        AppLog::Error(QStringLiteral("Settings could not be taken up: %1").arg(error.Reason()));
        return false;
    }
}

void VXInstBase::KeepUnreadableSettings(const QString& path) {
    // The file is written again at close: the operator's settings it may
    // still hold move aside first.
    QString keptPath;
    // Both steps must succeed for the first message: a free name is found, and the file is renamed
    // to it.
    if (UlvoSerialize::MakeUniquePath(path, keptPath) && QFile::rename(path, keptPath)) {
        MessageBox(QString::asprintf("%s\n%s\n\n%s",
                                     qUtf8Printable(Tr("The settings file could not be read.  It "
                                                       "was kept as:")),
                                     qUtf8Printable(keptPath),
                                     qUtf8Printable(Tr("The program runs on default settings."))),
                   Tr("Settings Not Read"), MB_OK | MB_ICONERROR);
        return;
    }
    MessageBox(QString::asprintf(
                   "%s\n%s",
                   qUtf8Printable(Tr("The settings file could not be read and could not be kept "
                                     "under another name:")),
                   qUtf8Printable(path)),
               Tr("Settings Not Read"), MB_OK | MB_ICONERROR);
}

bool VXInstBase::SaveSettings() {
    if (!SaveSettingsNoTTS())
        return false;
    AppLog::Info(QStringLiteral("Settings saved to %1").arg(SettingsFilePath()));
    return true;
}

// Does the save itself, without the success line that SaveSettings logs. After a false result
// m_saveFailure holds the reason.
bool VXInstBase::SaveSettingsNoTTS() {
    const QString path = SettingsFilePath();
    // Cleared first, so that a reason left from an earlier save is not taken for this one's.
    m_saveFailure.clear();
    // Another instance of the program with the same settings file may save
    // it at the same time: the check, the merge and the write are one step
    // under the file's lock, so neither save goes over the other's unseen.
    const SharedFileLock lock(path, [&path] {
        AppLog::Info(QStringLiteral("The settings file %1 is being saved by another instance; "
                                    "this one waits for that save")
                         .arg(path));
    });
    // Another instance may have written it since this one read it: what it
    // saved stays, and only what this instance's operator changed goes over it.
    if (m_settingsSeenKnown && SettingsFingerprint(path) != m_settingsSeen && QFile::exists(path)) {
        // This instance's values must be copied before the merge, since
        // TakeUpOtherInstancesSettings reads the other instance's file into this same object. If
        // the copy cannot be made, the save stops before anything is overwritten.
        std::unique_ptr<TracedRecord> mine;
        try {
            mine = std::make_unique<TracedRecord>(StoreTraced(*this));
        } catch (const CArchiveException& error) {
            m_saveFailure = error.Reason();
            AppLog::Error(
                QStringLiteral("The settings could not be written: %1").arg(m_saveFailure));
            return false;
        }
        // A merge that fails does not fail the save: this object has its own values back, and they
        // are written over the file below.
        if (!TakeUpOtherInstancesSettings(path, *mine))
            AppLog::Warning(QStringLiteral("The settings file %1 was written by another instance "
                                           "since this one read it; this instance's settings "
                                           "replace it")
                                .arg(path));
    }
    HoldAfterCheckForTest(path);
    QString reason;
    if (UlvoSerialize::WriteUsingSerialize(path, *this, &reason) != UlvoSerialize::WriteOk) {
        m_saveFailure = reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
        AppLog::Error(QStringLiteral("The settings file %1 could not be written: %2")
                          .arg(path, m_saveFailure));
        return false;
    }
    // Taken while the lock is still held. Without it the next save would see its own file as one
    // written by another instance.
    m_settingsSeen = SettingsFingerprint(path);
    m_settingsSeenKnown = true;
    // What is on disk now is what this instance holds: a later save compares
    // with it.
    NoteSettingsRead();
    return true;
}

// Does nothing unless the environment variable is set. The caller holds the file's lock
// throughout, so a second instance's save has to wait while this one is held.
void VXInstBase::HoldAfterCheckForTest(const QString& path) {
    // A test makes two instances' saves overlap: the save says it has made
    // its check, then waits for a byte on the pipe the test names.
    const QString pipe = qEnvironmentVariable("VEXLAR_TEST_HOLD_SETTINGS_SAVE");
    if (pipe.isEmpty())
        return;
    AppLog::Info(QStringLiteral("The save of %1 is held after its check").arg(path));
    QFile held(pipe);
    // If the pipe cannot be opened, the save goes on without waiting.
    if (held.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        char byte = 0;
        held.read(&byte, 1);
    }
}

// Merges three states: the settings as last read, the other instance's file, and mine. Suppose
// both started with port 4000, the other saved 5000 and this one changed only its name: the result
// has port 5000 and the new name. On success this object holds the merge; when the read or the
// merge fails, it gets its own values back and the result is false.
bool VXInstBase::TakeUpOtherInstancesSettings(const QString& path, const TracedRecord& mine) {
    // Without the settings as last read there is no telling which side changed a value, so no
    // merge is tried. This object has not been touched yet.
    if (!m_settingsRead)
        return false;
    // What the other instance saved, as this program writes it: read into
    // this object, then written to memory.
    if (UlvoSerialize::ReadUsingSerialize(path, this) != UlvoSerialize::ReadOk) {
        AppLog::Warning(QStringLiteral("The settings file %1 that another instance wrote could "
                                       "not be read")
                            .arg(path));
        // The failed read may have overwritten some members already, so this instance's values are
        // put back.
        LoadSettingsFrom(mine.bytes);
        return false;
    }
    RecordMerge merged;
    try {
        // At this point this object holds the other instance's settings from the read above, so
        // StoreTraced(*this) gives their side of the merge, in the same layout as the other two.
        merged = MergeRecords(*m_settingsRead, StoreTraced(*this), mine);
    } catch (const CArchiveException& error) {
        merged.reason = error.Reason();
    }
    // The merged bytes are loaded only when the merge itself worked. A failure of either step goes
    // to the same recovery.
    if (!merged.merged || !LoadSettingsFrom(merged.bytes)) {
        AppLog::Warning(QStringLiteral("The settings file %1 that another instance wrote could "
                                       "not be merged with this instance's settings: %2")
                            .arg(path, merged.reason));
        LoadSettingsFrom(mine.bytes);
        return false;
    }
    AppLog::Warning(QStringLiteral("The settings file %1 was written by another instance since "
                                   "this one read it; its settings stay, and those this "
                                   "instance changed go over them")
                        .arg(path));
    for (const QString& field : std::as_const(merged.bothChanged))
        AppLog::Warning(QStringLiteral("The settings file %1: this instance and another both "
                                       "changed \"%2\"; this instance's value, saved later, holds")
                            .arg(path, field));
    return true;
}

// Writes or reads the base part of the settings. The reading order must match the writing order:
// version, host address, instrument name, port. A new field needs a higher kSettingsVersion and a
// check of the version when reading, or older files would no longer load.
void VXInstBase::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The port is written as a 32-bit integer, so the file's layout does not depend on the
        // size of int.
        ar << kSettingsVersion << m_hostAddress << m_instrumentName << std::int32_t(m_port);
        return;
    }
    BYTE version = 0;
    ar >> version;
    // A file from a newer program may hold fields unknown here, so it is reported as badSchema
    // before any field after the version is read.
    if (version > kSettingsVersion)
        ar.Fail(CArchiveException::badSchema,
                QStringLiteral("the instrument's base part is at version %1, this program reads "
                               "up to %2")
                    .arg(version)
                    .arg(kSettingsVersion));
    // The values are read into locals first, so an archive error halfway leaves the three members
    // as they were.
    QString hostAddress;
    QString instrumentName;
    std::int32_t port = 0;
    ar >> hostAddress >> instrumentName >> port;
    m_hostAddress = hostAddress;
    m_instrumentName = instrumentName;
    m_port = port;
}

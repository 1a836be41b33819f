/*
 * Translates the driver's calls into requests to the scanner service and the service's callbacks
 * into changes on the driver. A request with an answer raises a waiting flag and polls it; the
 * answer's callback stores the result and lowers the flag, so callbacks have to run during Delay.
 * Poses carry the scan's start and stop flags and set the transform under which point chunks go to
 * the driver, and a timer hands the gathered cloud on. Measurement states choose the active
 * reflector or, with automatic switching, give control back to the tracker. CreateMessengerWindow
 * has to come first, since it sets the frame rotation that poses are turned by and starts the
 * timer.
 */
#include "kestrane/drivers/lmf9x0/rdswindowsmessenger.h"

#include "framework/clock.h"
#include "framework/log.h"
#include "framework/waits.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/lmf9x0/rdscodec.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "ulvo/ulvolang.h"

using namespace Ruvav::Rds::Api;

namespace {

constexpr int kConnectKind = 4;
constexpr int kConnectPort = 0;
constexpr int kConnectProtocol = 3;
constexpr int kWrtlChannelMode = 2;
constexpr int kHostReflectorBeep = 0x40;
// Measurement states of the scanner service.
constexpr int kNoBeam = 0;
// In this state UpdateActiveProbe selects a reflector instead of a probe, and PoseObservation
// marks its result as having no rotation.
constexpr int kReflectorState = 20;

// The states whose probe is found by "AP" and its serial.
bool ProbeBySerial(int state, int probeType) {
    // State 32 alone depends on the probe type: type 4 is looked up by serial, type 5 by its plain
    // name at the end of UpdateActiveProbe.
    switch (state) {
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 18:
    case 22:
    case 24:
        return true;
    case 32:
        return probeType == 3 || probeType == 4 || probeType == 6 || probeType == 7;
    default:
        return false;
    }
}

} // namespace

// The driver is held by a plain pointer and used without a null check, so it must exist for as
// long as a callback or the timer can run.
RDSWindowsMessenger::RDSWindowsMessenger(RuvavLMFLowLevel* driver)
    : MessengerWindow(QStringLiteral("RDSWinMessengerWnd")), m_pDriver(driver) {}

QString RDSWindowsMessenger::ReturnCodeText(int code) {
    // The return code is the index, so an entry put in or taken out shifts the text of each later
    // code. The texts start with a space because ReportRdsError appends them directly to its
    // context.
    static const char* const kTexts[] = {
        nullptr,
        " Received RDSRC_UNKNOWN_ERROR",
        " Received RDSRC_NOT_CONNECTED",
        " Received RDSRC_EXECUTION_FAILED",
        " Received RDSRC_INVALID_HANDLE",
        " Received RDSRC_INVALID_PARAMETER",
        " Received RDSRC_ALREADY_REGISTERED",
        " Received RDSRC_INTERNAL_ERROR",
        " Received RDSRC_INSTRUMENT_NOT_CONNECTED",
        " Received RDSRC_NOT_IMPLEMENTED",
        " Received RDSRC_NOT_INITIALIZED",
        " Received RDSRC_NOT_SUPPORTED_BY_ARM",
        " Received RDSRC_UNKNOWN_ERROR",
        " Received RDSRC_INVALID_VERSION",
        " Received RDSRC_NOT_SUPPORTED_BY_PROBE",
        " Received RDSRC_DEVICE_NOT_AVAILABLE",
        " Received OBSOLETE_RDSRC_INFINTESPECS_UPDATED",
        " Received RDSRC_NO_ANSWER_FROM_HARDWARE",
        " Received RDSRC_BAD_ANSWER_FROM_HARDWARE",
        " Received RDSRC_NO_ANSWER",
        " Received RDSRC_ACCESS_DENIED",
        " Received RDSRC_TOO_MANY_ELEMENTS",
        " Received RDSRC_REQUIREMENTS_NOT_MET",
        " Received RDSRC_OBSOLETE",
        " Received RDSRC_SERVER_NOT_AVAILABLE",
        " Received RDSRC_ALREADY_STARTED",
    };
    // This code has no entry in the table, so it is answered before the range check can turn it
    // away or pick another text.
    if (code == RDSRC_IN_PROGRESS)
        return Tr(" Received RDSRC_IN_PROGRESS");
    // The table has 26 entries, so codes 1 to 25 get a text. For 0, negative codes and 26 upwards
    // the result is empty, and a report then shows its context alone.
    if (code <= 0 || code >= int(std::size(kTexts)))
        return QString();
    return Tr(kTexts[code]);
}

void RDSWindowsMessenger::ReportRdsError(int code, const QString& context) {
    const QString text = context + ReturnCodeText(code);
    m_pDriver->SetStatusText(text);
    m_pDriver->OnReportDataAvailable({text});
}

bool RDSWindowsMessenger::Checked(int code, const char* context) {
    if (code == RDSRC_OK)
        return true;
    ReportRdsError(code, Tr(context));
    return false;
}

bool RDSWindowsMessenger::WaitForAnswer(bool& waiting, quint32 ms) {
    const quint32 start = Clock::GetTickCount();
    while (waiting) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 0x200, which is 512 ms.
        if (Clock::GetTickCount() - start >= ms) {
            // Lowered on a timeout too, so that no flag stays raised for a request nobody waits
            // for any more.
            waiting = false;
            return false;
        }
        // The answer's callback lowers the flag while this runs. The step also sets how late a
        // timeout is noticed, about 0.1 s after `ms`.
        Delay(kAnswerStep, 1);
    }
    return true;
}

// ---- Requests ------------------------------------------------------------------------------

bool RDSWindowsMessenger::CreateMessengerWindow() {
    // Without the observer the window would miss the wireless box's reports.
    if (RegisterWrtlObserver(this) != RDSRC_OK)
        return false;
    windowCreated = IsWindow();
    if (!windowCreated)
        return false;
    // A quarter turn that takes a service point (x, y, z) to the host's (y, -x, z). OnPose writes
    // the same swap out for the translation and PositionToTarget undoes it, so the three have to
    // agree.
    frameRotation = Transform(0.0, 0.0, -90.0, 0.0, 0.0, 0.0);
    Initialize(0, nullptr, 0, true);
    SetTimer(kScanTimer, ScanTimerPeriodMs());
    return true;
}

bool RDSWindowsMessenger::ConnectToTracker(const QString& address) {
    // A refusal is only returned, as in SetPowerLock; nothing goes to the status line, unlike the
    // requests that pass through Checked.
    return Connect(kConnectKind, kConnectPort, kConnectProtocol, address) == RDSRC_OK;
}

void RDSWindowsMessenger::Disconnect() {
    // Stopped first, so no cloud is handed over while the link closes. CreateMessengerWindow
    // starts the timer again; ConnectToTracker does not.
    KillTimer(kScanTimer);
    // The qualified name reaches the client's method; without it this method would call itself
    // without end.
    Client::Disconnect();
}

int RDSWindowsMessenger::GetRdsMajorVersion() {
    // Emptied first, so that an earlier version cannot pass for a new answer. OnResultChunk fills
    // it during the pause, which is waited out in full as there is no flag to watch.
    rdsVersion.clear();
    RequestResult(kVersionResultId);
    Delay(kVersionPause, 1);
    if (rdsVersion.isEmpty())
        return -1;
    // "10.0" is version 10, not 1.
    bool number = false;
    const int major = rdsVersion.section(QLatin1Char('.'), 0, 0).trimmed().toInt(&number);
    // toInt gives 0 for a text that is no number, which would read as version 0, hence the
    // separate flag.
    return number ? major : -1;
}

bool RDSWindowsMessenger::AskAndWait(int code, const char* context, bool& waiting, bool& result,
                                     quint32 ms) {
    if (!Checked(code, context))
        return false;
    // The request has already gone out, as its code is an argument here. The answer has to come
    // later, during the wait, or these two lines would overwrite it.
    waiting = true;
    result = false;
    return WaitForAnswer(waiting, ms) && result;
}

bool RDSWindowsMessenger::GetMeasurementStatus() {
    return AskAndWait(RequestMeasurementStatus(), "Get Measurement Status",
                      measurementStatusWaiting, measurementStatusResult, kAnswerWaitMs);
}

bool RDSWindowsMessenger::PositionToTarget(const Vector& xyz) {
    // Host metres become service millimetres with the axes turned back: (1, 2, 0.5) is sent as
    // (-2000, 1000, 500).
    return AskAndWait(
        Client::PositionToTarget(-xyz.y * 1000.0, xyz.x * 1000.0, xyz.z * 1000.0, QString()),
        "Position To Target", positionToTargetWaiting, positionToTargetResult, kAnswerWaitMs);
}

bool RDSWindowsMessenger::GetScanningProfiles() {
    // True means only that the request was accepted; the profiles themselves arrive in
    // OnScanningProfiles.
    return Checked(RequestScanningProfiles(), "Get Scanning Profiles");
}

bool RDSWindowsMessenger::SetScanningProfile(const QString& name) {
    return AskAndWait(Client::SetScanningProfile(name), "Set Scanning Profile", setProfileWaiting,
                      setProfileResult, kProfileWaitMs);
}

bool RDSWindowsMessenger::GetPrismPosition() {
    return Checked(RequestPrismPosition(), "Get Prism Position");
}

bool RDSWindowsMessenger::StartMeasurement() {
    return Checked(Client::StartMeasurement(), "Start Measurement");
}

bool RDSWindowsMessenger::StopMeasurement() {
    return Checked(Client::StopMeasurement(), "Stop Measurement");
}

bool RDSWindowsMessenger::SetPowerLock(bool on) {
    return Client::SetPowerLock(on) == RDSRC_OK;
}

bool RDSWindowsMessenger::SetWrtlChannel(int channel) {
    // This reports a refused request; a failure answered later is reported by
    // OnWrtlSetChannelAnswer under the same context. The stored channel does not change here but
    // with the next box report.
    return Checked(Client::SetWrtlChannel(channel, kWrtlChannelMode), "Set WRTL Channel");
}

void RDSWindowsMessenger::GetWrtlStatusAndChannel(bool& present, int& channel) const {
    // The values of the last box report, without a new request; false and -1 when no box is known.
    present = wrtlBoxPresent;
    channel = wrtlChannel;
}

void RDSWindowsMessenger::GetProbeFaceInfo(long& faces, long& faceIndex, QString& name) const {
    // The values of the last measurement state; before the first one they are one face, index 0
    // and an empty name.
    faces = probeFaceCount;
    faceIndex = probeFaceIndex;
    name = probeName;
}

UINT RDSWindowsMessenger::ScanTimerPeriodMs() const {
    // Seconds to milliseconds with the fraction cut off: 0.25 gives 250, and a period under 0.001
    // gives 0.
    return UINT(m_pDriver->cloudFlushPeriod * 1000.0);
}

void RDSWindowsMessenger::OnTimer(UINT_PTR id) {
    if (id == kScanTimer) {
        // Stopped during the delivery, so that one lasting longer than the period is not entered
        // again. Setting it anew afterwards also picks up a changed cloudFlushPeriod.
        KillTimer(kScanTimer);
        m_pDriver->DeliverScanCloud();
        SetTimer(kScanTimer, ScanTimerPeriodMs());
    }
    MessengerWindow::OnTimer(id);
}

// ---- Callbacks ---------------------------------------------------------------------------------

void RDSWindowsMessenger::OnPointSummary(const PointSummary&) {}

void RDSWindowsMessenger::OnReserved1() {}

void RDSWindowsMessenger::OnServiceStatus(int serviceState, int scannerState) {
    // A service state of -1 leaves the busy flag as it was.
    if (serviceState != -1)
        serviceBusy = serviceState == kServiceBusy;
    // Scanner states outside these three leave the flag alone. It decides whether the driver may
    // use the tracker, and DisconnectTracker waits for it to fall.
    if (scannerState == 1 || scannerState == 2)
        m_pDriver->scannerActive = true;
    else if (scannerState == kScannerDisconnected)
        m_pDriver->scannerActive = false;
}

void RDSWindowsMessenger::OnMeasurementState(int state, const MeasurementStateRecord& record) {
    probeName = record.name;
    measurementState = state;
    // Set back for each state, so that the face values of a four-faced probe do not outlive it.
    probeFaceCount = 1;
    probeFaceIndex = 0;
    const bool automatic = m_pDriver->rdsAutoSwitching;
    const auto beamValid = [this] {
        m_pDriver->m_Status.validDistance = true;
        m_pDriver->OnBeamValidIFMDistance();
    };
    // The states in which the scanner has left its probe: the tracker is
    // taken back when switching is automatic.
    bool backToTracker = false;
    switch (state) {
    case kNoBeam:
        m_pDriver->m_Status.validDistance = false;
        m_pDriver->OnBeamBroken();
        // Leaves before any probe is chosen, so the active reflector stays selected while the beam
        // is lost.
        return;
    case 20:
    case 21:
        probeFaceIndex = 1;
        backToTracker = true;
        break;
    case 22:
        probeFaceCount = 4;
        break;
    case 23:
        probeFaceCount = 4;
        backToTracker = true;
        break;
    case 24:
        probeFaceCount = 4;
        beamValid();
        break;
    case 28:
    case 29:
    case 30:
    case 31:
        probeFaceCount = 4;
        probeFaceIndex = record.faceIndex;
        backToTracker = true;
        break;
    case 32:
        probeFaceIndex = record.faceIndex;
        probeFaceCount = 4;
        beamValid();
        break;
    // States 12 to 16 and 18 end up here: they keep the single face set above and still reach
    // UpdateActiveProbe when switching is manual.
    default:
        break;
    }
    // With automatic switching the reflector library is left alone, and only the states marked
    // above hand over to the tracker.
    if (!automatic)
        UpdateActiveProbe(state, record);
    else if (backToTracker)
        m_pDriver->SwitchRdsToLmf();
}

void RDSWindowsMessenger::UpdateActiveProbe(int state, const MeasurementStateRecord& record) {
    // The service chose the probe; the tracker's side, given up meanwhile,
    // is not asked.
    ReflectorWrapper& library = *m_pDriver->reflectors;
    if (state == kReflectorState) {
        bool made = library.SetActiveReflectorInUI(m_pDriver->activeReflectorName);
        QString found;
        // The second choice, when the library does not take the driver's reflector name: one whose
        // name holds both the size token and "RRR".
        if (!made && library.FindReflectorWithStringsInName(m_pDriver->reflectorSizeToken,
                                                            QStringLiteral("RRR"), found))
            made = library.SetActiveReflectorInUI(found);
        if (made) {
            m_pDriver->TellHostActiveReflector();
            m_pDriver->m_Status.validDistance = true;
            m_pDriver->OnBeamValidIFMDistance();
            m_pDriver->BeepUser(kHostReflectorBeep);
        }
        // Done even when no reflector was found, because a probe's model and tip do not apply in
        // this state.
        m_pDriver->Remove6DTargetModel();
        m_pDriver->activeTipIndex = -1;
        return;
    }
    QString found;
    if (ProbeBySerial(state, record.probeType)) {
        // Takes what follows the first "#", cut to five characters: "T#1234567" gives "12345". A
        // name without "#" gives an empty serial.
        const QString serial = record.secondName.section(QLatin1Char('#'), 1).left(5);
        // Without a match the earlier target and reflector stay, and no valid beam is announced
        // from here.
        if (!library.FindReflectorWithStringsInName(QStringLiteral("AP"), serial, found))
            return;
        library.SetActiveReflectorInUI(found);
        m_pDriver->activeTargetName = found;
        m_pDriver->SetActiveTargetToMatchActiveReflector(true);
        m_pDriver->TellHostActiveReflector();
        m_pDriver->m_Status.validDistance = true;
        m_pDriver->OnBeamValidIFMDistance();
        return;
    }
    // Set before the search, so the target carries the service's name even when the library has no
    // such probe.
    m_pDriver->activeTargetName = record.name;
    if (!library.FindReflectorWithStringsInName(record.name, QString(), found))
        return;
    library.SetActiveReflectorInUI(found);
    m_pDriver->TellHostActiveReflector();
    // State 32 has already announced the beam in OnMeasurementState, so it is not announced a
    // second time here.
    if (!m_pDriver->m_Status.validDistance) {
        m_pDriver->m_Status.validDistance = true;
        m_pDriver->OnBeamValidIFMDistance();
    }
}

void RDSWindowsMessenger::OnToolStatus(int) {}

TkrData RDSWindowsMessenger::PoseObservation(const PoseRecord& pose) {
    // Column by column; the second and third columns point the other way in
    // the host's frame.
    Transform rotation;
    // The nine values are stored by column: row 1 of column 2 is read from index 2 * 3 + 1 = 7 and
    // negated.
    for (int column = 0; column < 3; ++column) {
        const double sign = column == 0 ? 1.0 : -1.0;
        for (int row = 0; row < 3; ++row)
            rotation.SetElement(row, column, sign * pose.rotation[std::size_t(column * 3 + row)]);
    }
    // OnPose builds poseTransform from this field right after calling here, so that order has to
    // stay.
    recordRotation = rotation;
    const Vector position(pose.x / 1000.0, pose.y / 1000.0, pose.z / 1000.0);
    TkrData observation;
    observation.dhv = position.XYZtoRTP();
    // The position gets the frame's quarter turn as 90 degrees off this angle, the orientation
    // gets it from frameRotation below; neither can change without the other.
    observation.dhv.y -= 90.0;
    const Vector orientation = (frameRotation * rotation).GetRotation();
    observation.r1 = orientation.x;
    observation.r2 = orientation.y;
    observation.r3 = orientation.z;
    observation.hasRotation = measurementState != kReflectorState;
    observation.Setxyz();
    return observation;
}

void RDSWindowsMessenger::CountPose(const PoseRecord& pose) {
    probeStatus = pose.status;
    // During a scan no position updates are sent, and the counter stands still.
    if (scanning)
        return;
    // With a decimation of 10, nine poses return here and the tenth goes on.
    if (++poseCounter < poseDecimation)
        return;
    poseCounter = 0;
    // A position of exactly zero is not sent, though it has used up its turn in the count.
    if (pose.x != 0.0 || pose.y != 0.0 || pose.z != 0.0)
        m_pDriver->SendPosUpdate(PoseObservation(pose), true, false);
}

bool RDSWindowsMessenger::PoseRefused(const PoseRecord& pose) {
    if (RdsCodec::PoseIsFinite(pose))
        return false;
    AppLog::Warning(QStringLiteral("Scanner pose with a value that is not finite dropped; the "
                                   "last good pose is kept"));
    return true;
}

void RDSWindowsMessenger::OnPose(const PoseRecord& pose) {
    // The scan's flags hold whatever the pose's values are.
    const bool refused = PoseRefused(pose);
    // Runs before the flags are read, so it sees the scan state left by the previous pose: the
    // pose that starts a scan can still go out as a position update.
    if (!refused)
        CountPose(pose);
    poseReceived = 1;
    // Stop, start and flush are applied in this order: a pose with both stop and start leaves the
    // scan on, one with flush leaves it off.
    if (pose.flags & kPoseScanStop)
        scanning = false;
    if (pose.flags & (kPoseScanStartA | kPoseScanStartB))
        scanning = true;
    if (pose.flags & kPoseScanFlush) {
        // Lowered before the flush, so that OnPointChunk turns away points that arrive during it.
        scanning = false;
        m_pDriver->FlushScanData();
    }
    // A refused pose leaves the last good transform in place, and later point chunks go on using
    // it.
    if (refused)
        return;
    probeStatus = pose.status;
    scannerPosition = PoseObservation(pose);
    poseTransform = frameRotation * recordRotation;
    // Millimetres to metres in the host's axes: (1000, 2000, 500) becomes (2, -1, 0.5).
    poseTransform.SetTranslation(pose.y / 1000.0, -pose.x / 1000.0, pose.z / 1000.0);
    if (pose.flags & kPoseSinglePoint)
        m_pDriver->DeliverRdsSingleMeasurement(scannerPosition);
}

void RDSWindowsMessenger::OnStatusPose(const PoseRecord& pose) {
    // Only the throttled update and the scan flags are taken from this pose; scannerPosition and
    // poseTransform stay those of the last OnPose.
    if (!PoseRefused(pose))
        CountPose(pose);
    poseReceived = 0;
    if (pose.flags & kPoseScanStop)
        scanning = false;
    if (pose.flags & kPoseScanStartA) {
        scanning = true;
        // Start A lifts the driver's block on scanner data here; start B and the flags in OnPose
        // leave it as it is.
        m_pDriver->BlockScannerData = false;
    }
    if (pose.flags & kPoseScanStartB)
        scanning = true;
    if (pose.flags & kPoseScanFlush) {
        scanning = false;
        m_pDriver->FlushScanData();
    }
}

void RDSWindowsMessenger::OnMeasurementStatusAnswer(int code, int state) {
    if (code != RDSRC_OK)
        ReportRdsError(code, Tr("Get Measurement Status"));
    // The result is stored before the flag falls, because the waiting request reads it as soon as
    // the flag is down. The other two answers keep the same order.
    measurementStatusResult = code == RDSRC_OK && (state == 2 || state == 3);
    measurementStatusWaiting = false;
}

void RDSWindowsMessenger::OnScanningProfiles(int, const QStringList& profiles) {
    // The list decides, not the code: an empty one leaves the profile commands as they are.
    if (!profiles.isEmpty())
        m_pDriver->ShowScannerProfileCommands(profiles);
}

void RDSWindowsMessenger::OnSetProfileAnswer(int code) {
    setProfileResult = code == RDSRC_OK;
    setProfileWaiting = false;
}

void RDSWindowsMessenger::OnPositionToTargetAnswer(int code) {
    // An unknown error counts as success too, so PositionToTarget returns true for it.
    positionToTargetResult = code == RDSRC_OK || code == RDSRC_UNKNOWN_ERROR;
    positionToTargetWaiting = false;
}

void RDSWindowsMessenger::OnPointChunk(int count, const QByteArray& records) {
    if (!scanning || count <= 0)
        return;
    // The announced count is held against the bytes that came: 100 bytes hold two records of 36,
    // so a count of 3 is dropped.
    if (!RdsCodec::PointChunkFits(count, records.size())) {
        AppLog::Warning(
            QStringLiteral("Scanner point chunk dropped: %1 points announced in %2 bytes")
                .arg(count)
                .arg(records.size()));
        return;
    }
    // The pointer is good only while `records` lives. The whole chunk gets the transform of the
    // last good pose.
    m_pDriver->AddScannerPoints(records.constData(), count, poseTransform);
}

void RDSWindowsMessenger::OnReserved2() {}

void RDSWindowsMessenger::OnScannerButton(const ScannerButtonRecord& record) {
    // A release is ignored, so that pressing and letting go acts once.
    if (!record.pressed)
        return;
    switch (record.button) {
    case 1:
        m_pDriver->OnRuvavScannerButton1Pressed();
        break;
    case 2:
        m_pDriver->OnRuvavScannerButton2Pressed();
        break;
    case 3:
        m_pDriver->OnRuvavScannerButton3Pressed();
        break;
    case 4:
        m_pDriver->OnRuvavScannerButton4Pressed();
        break;
    default:
        break;
    }
}

void RDSWindowsMessenger::OnResultChunk(int resultId, int code, const QByteArray& chunk) {
    // These are ignored without a log entry; rdsVersion then stays empty and GetRdsMajorVersion
    // returns -1.
    if (resultId != kVersionResultId || code != RDSRC_OK || chunk.size() < kResultValueOffset)
        return;
    const std::optional<QString> value = RdsCodec::DecodeResultValue(chunk);
    if (!value) {
        AppLog::Warning(QStringLiteral("Scanner service result chunk dropped: its value does not "
                                       "fit in its %1 bytes")
                            .arg(chunk.size()));
        return;
    }
    rdsVersion = *value;
}

void RDSWindowsMessenger::OnWrtlBoxes(const QList<Wrtl::Box>& boxes) {
    wrtlBoxPresent = !boxes.isEmpty();
    // With several boxes the first one gives the channel.
    wrtlChannel = boxes.isEmpty() ? -1 : boxes.first().channel;
}

void RDSWindowsMessenger::OnWrtlSetChannelAnswer(int code) {
    if (code != RDSRC_OK)
        ReportRdsError(code, Tr("Set WRTL Channel"));
}

void RDSWindowsMessenger::OnWrtlGetBoxAnswer(int code, const Wrtl::Box& box) {
    if (code != RDSRC_OK) {
        ReportRdsError(code, Tr("Get WRTL Box"));
        // A failed query counts as no box, so an earlier channel is not shown as current.
        wrtlBoxPresent = false;
        wrtlChannel = -1;
        return;
    }
    wrtlBoxPresent = true;
    wrtlChannel = box.channel;
}

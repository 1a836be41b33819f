/*
 * Runs a tracker over a NetBIOS session: it finds the controller, starts and parks the tracker,
 * sends commands and takes in the status and hardware replies. A query opens an awaited record,
 * sends its command and blocks until the matching reply handler ends that record, the time-out
 * passes or the wait is aborted. The handlers copy the decoded reply into tpStatus or tpSystemInfo
 * before they end the record, so a waiter finds the data complete. Ending or losing the session
 * fails the open records, and after a loss SendAwaited refuses requests until StartTracker has
 * connected again.
 */
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/core/levelmeaswrapper.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/tplink/cststarttracker.h"
#include "kestrane/drivers/tplink/tprecord.h"
#include "kestrane/drivers/tplink/tpwindowsmessenger.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(RuvavTPLowLevel, TrackerLowLevel, 0)

namespace {

// How long the head is given to park before the link closes.
constexpr double kParkSeconds = 3.0;
// The pause between the two configuration commands of a start.
constexpr double kConfigPauseSeconds = 0.5;
// The level readings' mode for this driver.
constexpr int kLevelMode = 2;

// Revisions arrive as hundredths, so 215 shows as 2.15; the format must contain exactly one
// floating-point conversion.
QString Revision(const char* format, qint32 hundredths) {
    return QString::asprintf(format, hundredths / 100.0);
}

} // namespace

RuvavTPLowLevel::RuvavTPLowLevel() : RuvavTPLowLevel(nullptr) {}

RuvavTPLowLevel::RuvavTPLowLevel(TrackerLLCallBack* callback)
    : TrackerLowLevel(callback), startTool(std::make_unique<CSTStartTracker>()),
      levelReadings(std::make_unique<LevelMeasWrapper>(this, kLevelMode)),
      startParams(std::make_unique<NBStartParams>()),
      messenger(std::make_unique<TPWindowsMessenger>(*this)) {
    trackerName = Tr("Ruvav TP-Link");
    // The host reads this record for the station: a reading refused before
    // any good one leaves it the standard atmosphere, never zeros.
    internalWeather.SetTemperature(kStandardTemperature);
    internalWeather.SetPressure(kStandardPressure);
    internalWeather.SetHumidity(kStandardHumidity);
}

RuvavTPLowLevel::~RuvavTPLowLevel() {
    if (weatherStation.active)
        weatherStation.serial.Disconnect();
    CloseLink();
}

// The order is the record's layout: base class, start tool, weather station, then the version
// byte. As the version comes last and is ignored on reading, it cannot steer how the parts before
// it are read.
void RuvavTPLowLevel::Serialize(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    startTool->Serialize(ar);
    weatherStation.Serialize(ar);
    if (ar.IsStoring()) {
        ar << kRecordVersion;
    } else {
        BYTE version = 0;
        ar >> version;
    }
}

// ---- Start and end -----------------------------------------------------------

void RuvavTPLowLevel::ResetMeasurementState() {
    stopFlag = false;
    dropFlag = false;
    measurementMode = modeDiscrete;
}

void RuvavTPLowLevel::TellTkrToInitAtStartUp() {
    startParams->initializeTracker = true;
}

bool RuvavTPLowLevel::SetStartParams(TkrStartParams&) {
    startParams->name = trackerName;
    return startParams->EditWithDialog(QString());
}

bool RuvavTPLowLevel::RunInSimulation() {
    return !startParams->connectToTracker;
}

// Returns true once a call succeeds, leaving the session open on that adapter. The result of
// adding the client name is not checked, as the call after it decides. Both time-outs are 0, which
// means none, so a receive on this session waits without limit.
bool RuvavTPLowLevel::ConnectController() {
    const QString remote = NetBiosSession::ControllerName(startParams->trackerLana);
    const auto tryAdapter = [&](int adapter) {
        // An adapter that cannot be reset is not there to call from.
        if (session.Reset(BYTE(adapter)) != NetBios::rcSuccess)
            return false;
        session.AddName(NetBiosSession::ClientName(adapter));
        return session.Call(NetBiosSession::ClientName(adapter), remote, 0, 0) ==
               NetBios::rcSuccess;
    };
    if (startParams->usePCLana) {
        const int adapter = startParams->PCLana;
        SetStatusText(QString::asprintf("Please wait...\n  PC Lana %d", adapter));
        const bool connected = tryAdapter(adapter);
        SetBufferProgress(1, 1);
        return connected;
    }
    for (int adapter = 0; adapter < kAdapterCount; ++adapter) {
        SetStatusText(QString::asprintf("Please wait...\n  Trying PC Lana# %d", adapter + 1));
        SetBufferProgress(adapter + 1, kAdapterCount);
        if (tryAdapter(adapter)) {
            // Remembering the adapter makes the next start try it alone: if adapters 0 and 1 fail
            // and 2 answers, PCLana becomes 2 and usePCLana 1.
            startParams->PCLana = adapter;
            startParams->usePCLana = 1;
            return true;
        }
    }
    return false;
}

bool RuvavTPLowLevel::StartTracker() {
    SetPromptText(Tr("\nStarting LT..."));
    if (startParams->initializeTracker) {
        SetStatusText(QStringLiteral("Please wait...\n  Initializing Tracker"));
        if (!InitTracker())
            return false;
    }
    SetStatusText(QStringLiteral("Please wait...\n  Connecting to Tracker"));
    // A start on a link that is up (the wrapper starts again without
    // terminating) first ends the old session and its receive thread, so the
    // new session gets a thread of its own.
    if (messenger->created)
        EndSession();
    // Only the search of later systems exists here: a known adapter is
    // tried alone, otherwise every adapter in turn.
    if (!ConnectController()) {
        AfxMessageBox(Tr("No host found on network"), MB_OK | MB_ICONERROR);
        return false;
    }
    // Cleared before the requests below, because SendAwaited refuses them while it is set.
    sessionLost = false;
    if (!messenger->created && !messenger->Create()) {
        AfxMessageBox(Tr("Critical Error.\nCould not start NB Message Window.\n\nPlease try "
                         "again."),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    if (reflectors->GetCount() > 0)
        reflectors->SetActiveReflectorByName(reflectors->GetActiveReflectorName());
    else
        ReloadMfcrReflectorsAndProbes(true);
    if (weatherSource == weatherInternal) {
        SetStatusText(QString::asprintf("Activating Thommen on comm port %d",
                                        int(weatherStation.portNumber)));
        if (!weatherStation.Activate()) {
            // A weather station that does not start is not fatal: the source changes to manual and
            // the start goes on with those values.
            weatherSource = weatherManual;
            const double t = manualWeather.GetTemperature();
            const double p = manualWeather.GetPressure();
            const double h = manualWeather.GetHumidity();
            QStringList messages;
            SetWeather(t, p, h, messages);
            SetWeatherSourceLight();
            // Only the message converts units: the pressure is divided by the mmHg in one display
            // unit, so 760 with a unit of 25.4 mmHg shows as about 29.92.
            AfxMessageBox(
                QString::asprintf("Could not activate Thommen, using manual settings:\n\n "
                                  "Temperature = %f %s\n Pressure = %f %s\n Humidity = %f pct.",
                                  Units::GetTempinDisplayUnits(t),
                                  qPrintable(Units::TempUnitName(Units::tempunit)),
                                  p / Units::MmHgPerUnit(Units::pressunit),
                                  qPrintable(Units::PressUnitName(Units::pressunit)), h),
                MB_OK | MB_ICONWARNING);
        }
    }
    // Sent with SendRecord, so neither command waits for a reply, and a failed send does not stop
    // the start.
    SendRecord(TPRecord("C_SETCONFIG").Int(1).Int(102).Double(1.0));
    Delay(kConfigPauseSeconds, 1);
    SendRecord(TPRecord("C_SETCONFIG").Int(1).Int(103).Double(1.0));
    UpdateTkrSystemInfo();
    UpdateTkrStatus();
    return true;
}

bool RuvavTPLowLevel::TerminateTracker() {
    CloseLink();
    return true;
}

// The park command goes first because it needs the session that EndSession closes. After a lost
// session tpStatus.started is already false, so the park and its 3 second wait are skipped and
// only the clean-up runs.
void RuvavTPLowLevel::CloseLink() {
    if (tpStatus.started) {
        readyToMeasure = false;
        SendRecord(TPRecord("T_PARK"));
        // The wait lets the head park before the session goes; a driver that
        // never started sent nothing to wait for.
        Delay(kParkSeconds, 0);
    }
    EndSession();
}

// The order matters: the stop flag is up before the hang-up, which ends a pending receive, and the
// receiver is stopped before the queue is cleared, so that it does not add packets to an emptied
// queue.
void RuvavTPLowLevel::EndSession() {
    messenger->stopReceiving = true;
    session.HangUp(session.GetSessionNumber());
    messenger->StopReceiving();
    // The next start brings a new receive thread up.
    messenger->created = false;
    session.Clear();
    measurementQueue.Clear();
    // No reply can come on a session that has ended.
    awaited.FailAll();
    measuring = false;
    ForgetStreams();
}

BYTE RuvavTPLowLevel::SendRecord(const TPRecord& record) {
    return session.Send(session.GetSessionNumber(), record.Data(), WORD(record.Size()));
}

// Returns null when the session is lost or the send fails, so callers must test the record before
// waiting on it. It is opened before sending; otherwise a quick reply could come in with no record
// to end. After a failed send the record is failed, as no reply will come for it.
TPAwaitedReplies::Record RuvavTPLowLevel::SendAwaited(const TPRecord& record, int kind) {
    if (sessionLost) {
        SetStatusText(Tr(kSessionLostText));
        return nullptr;
    }
    TPAwaitedReplies::Record awaiting = awaited.Open(kind);
    if (SendRecord(record) == NetBios::rcSuccess)
        return awaiting;
    awaited.Fail(awaiting);
    return nullptr;
}

// The text goes to the status line even outside a measurement. A code without text gives the
// measurement a reason such as "Controller error 57" instead of an empty one, and the reason is
// set before StopMeasuring so that it is there when the measurement ends.
void RuvavTPLowLevel::OnControllerError(qint32 code) {
    const QString text = GetControllerErrorText(code);
    SetStatusText(text);
    // An error in place of the samples ends the stream and the measurement
    // waiting for them.
    if (measuring && measurementMode == modeDiscrete) {
        measurementFailure = text.isEmpty() ? QString::asprintf("Controller error %d", code) : text;
        StopMeasuring();
    }
}

// The first report does the work and later ones return at once, until StartTracker clears
// sessionLost. The failure text is set before measuring drops, so whoever waits for the
// measurement finds the reason.
void RuvavTPLowLevel::OnSessionLost() {
    if (sessionLost)
        return;
    sessionLost = true;
    // Nothing more is done on this session: the tracker has to be started
    // again, and a request until then ends at once.
    tpStatus.started = false;
    awaited.FailAll();
    if (measuring)
        measurementFailure = Tr(kSessionLostText);
    measuring = false;
    ForgetStreams();
    SetStatusText(Tr(kSessionLostText));
}

// ---- Status and system information ----------------------------------------------

bool RuvavTPLowLevel::UpdateTkrStatus() {
    // One reply awaited at a time while a move's is: a reply cut inside its
    // message would otherwise be completed by the status reply after it.
    if (setDistancePending || Positioning() || awaited.Awaiting(TPReply::classVelocityDrive))
        return false;
    const TPAwaitedReplies::Record record = SendAwaited(TPRecord("T_STATUS"), TPReply::classStatus);
    if (!record)
        return false;
    // OnStatusReply ends the record as answered, RefuseReply as refused. A wait that does not
    // succeed goes to GiveUpWaiting, whose result is returned.
    if (BlockingTriState(settings.getStatusTimeOut, &record->state, &abortFlag).Wait())
        return true;
    return GiveUpWaiting(record, true);
}

bool RuvavTPLowLevel::UpdateTkrSystemInfo() {
    const TPAwaitedReplies::Record record =
        SendAwaited(TPRecord("D_HWCFG"), TPReply::classHardwareConfig);
    if (!record)
        return false;
    if (BlockingTriState(settings.getSystemInfoTimeOut, &record->state, &abortFlag).Wait())
        return true;
    return GiveUpWaiting(record, true);
}

bool RuvavTPLowLevel::GetSysInfo(QStringList& lines) {
    if (!UpdateTkrSystemInfo())
        return false;
    return tpSystemInfo.MakeReport(lines);
}

bool RuvavTPLowLevel::IsTrackerBusy() {
    // A poll whose waiter gave up moves nothing: it waits only to take its
    // late reply, and keeps no request of the host's out.
    return measuring || waitCommand ||
           awaited.Busy(TPReply::classVelocityDrive, TPReply::classPosition);
}

bool RuvavTPLowLevel::IsLaserWarmedUp() {
    // Both flags come from the last status reply; a lost session clears started, so the laser then
    // counts as not warmed up.
    return tpStatus.started && tpStatus.laserWarmedUp;
}

// Ends the awaited record as refused, so the waiter need not sit out its time-out for a reply that
// could not be decoded. The data from earlier replies stays as it was.
void RuvavTPLowLevel::RefuseReply(const TPPacket& packet, int kind) {
    AppLog::Warning(QStringLiteral("TP-Link: a \"%1\" reply of %2 bytes was refused")
                        .arg(QString::fromLatin1(TPReply::Name(packet)))
                        .arg(packet.received));
    awaited.End(kind, TPAwaitedReply::refused);
}

void RuvavTPLowLevel::OnStatusReply(const TPPacket& packet) {
    const std::optional<TPReply::Status> decoded = TPReply::DecodeStatus(packet);
    if (!decoded)
        return RefuseReply(packet, TPReply::classStatus);
    const TPReply::Status& reply = *decoded;
    // A valid distance counts as onRetro even when the reply's own flag is off.
    const bool onRetro = reply.validDistance || reply.onRetro;
    const bool validDistance = reply.validDistance;
    const bool changed = onRetro != tpStatus.onRetro || validDistance != tpStatus.validDistance;
    tpStatus.onRetro = onRetro;
    tpStatus.validDistance = validDistance;
    if (changed)
        UpdateBeamState();
    // A reply can only withdraw readiness here, when the motors are off or the laser state is not
    // 2; good values do not set it.
    if (!reply.motorsOn || reply.laserState != 2)
        readyToMeasure = false;
    tpStatus.started = reply.started;
    tpStatus.calibrationSet = reply.calibrationSet;
    tpStatus.motorsOn = reply.motorsOn;
    tpStatus.encodersOK = !reply.encoderError;
    tpStatus.laserWarmedUp = reply.laserState == 2;
    tpStatus.tracking = reply.trackingState == 4;
    awaited.End(TPReply::classStatus, TPAwaitedReply::answered);
}

void RuvavTPLowLevel::OnHardwareConfigReply(const TPPacket& packet) {
    const std::optional<TPReply::HardwareConfig> decoded = TPReply::DecodeHardwareConfig(packet);
    if (!decoded)
        return RefuseReply(packet, TPReply::classHardwareConfig);
    const TPReply::HardwareConfig& reply = *decoded;
    QString* info = tpSystemInfo.infoLines;
    tpSystemInfo.serial = QString::number(reply.serialNumber);
    static const char* const processors[] = {"? Processor", "486DX Processor", "686 Processor"};
    // Types outside the table fall back to entry 0: type 2 at 400 MHz reads "686 Processor
    // 400MHz", type 7 "? Processor 400MHz".
    const int processor =
        reply.processorType >= 1 && reply.processorType <= 2 ? reply.processorType : 0;
    info[0] = Tr(processors[processor]) + QString::asprintf(" %dMHz", int(reply.clockMHz));
    static const char* const controllers[] = {"? Controller", "Smart 310 Controller",
                                              "LT/LTD Controller", "LT Controller Plus"};
    const int controller =
        reply.controllerType >= 1 && reply.controllerType <= 3 ? reply.controllerType : 0;
    info[1] = Tr(controllers[controller]);
    static const char* const sensors[] = {"Sensor - None",
                                          "Smart 310 with OptoDyne Laser",
                                          "Smart 310 with Ruvav Laser",
                                          "LT(D)500 Sensor",
                                          "LT300 Sensor",
                                          nullptr,
                                          "LTD 800 Sensor"};
    // Entry 5 is null, so type 5, like one outside 0 to 6, leaves this line unchanged.
    if (reply.sensorType >= 0 && reply.sensorType <= 6 && sensors[reply.sensorType])
        info[2] = Tr(sensors[reply.sensorType]);
    info[3] = Revision("Boot Driver Rev. = %4.2f", reply.bootDriverRevision);
    info[4] = Revision("Tracker Processor Firmware Rev. = %4.2f", reply.trackerFirmwareRevision);
    info[5] =
        Revision("Laser Control Processor Firmware Rev. = %4.2f", reply.laserFirmwareRevision);
    // A serial number of 0 counts as no ADM, and its two lines are then not written.
    tpSystemInfo.admCapable = reply.admSerialNumber != 0;
    if (reply.admSerialNumber != 0) {
        info[6] = QString::asprintf("ADM Serial Number = %d", int(reply.admSerialNumber));
        info[7] = Revision("ADM Firmware Rev. = %4.2f", reply.admFirmwareRevision);
    }
    // Any other value leaves the camera flag as it was.
    if (reply.camera == 0 || reply.camera == 1)
        tpSystemInfo.overviewCamera = reply.camera == 1;
    // The level is judged by its firmware revision, not by its serial number.
    tpSystemInfo.levelEnabled = reply.nivelFirmwareRevision != 0;
    if (reply.nivelFirmwareRevision != 0) {
        info[8] = QString::asprintf("Nivel Serial Number = %d", int(reply.nivelSerialNumber));
        info[9] = Revision("Nivel Firmware Rev. = %4.2f", reply.nivelFirmwareRevision);
    }
    awaited.End(TPReply::classHardwareConfig, TPAwaitedReply::answered);
}

void RuvavTPLowLevel::OnLanCheckReply(const TPPacket&) {}

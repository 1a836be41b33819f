// The total-station driver's object: construction by model, connecting and
// configuring, power-off, system information, battery and the record.
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/core/drivedialogs.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"
#include "ulvo/ulvolang.h"

// Takes the station from construction to a configured, polled link and down again, and saves or
// restores the driver's settings. StartTracker opens the link and creates the messenger window,
// then ConnectAndConfigure confirms the device configuration before it sends any other request,
// and starts the poll timers last. Simulation is no separate class: connectToTracker in the start
// parameters decides it, and the methods branch on RunInSimulation. Teardown runs the other way,
// with the laser and the timers stopped while the link is still up. Store and LoadFields must
// agree field by field, with a version byte deciding which fields an older record has.
IMPLEMENT_SERIAL(RuvavTotalStationLowLevel, TrackerLowLevel, 1)

namespace {

// The device class and type bits a simulated station reports.
constexpr int kSimulatedDeviceClass = 910;
// 2718 is 0xA9E, which sets the bits for motorized, ATR, EGL, laser plumbed, laser pointer and
// power search. The auto collimation lamp bit, 0x100, is clear, so GetSysInfo reports a simulated
// station without one.
constexpr int kSimulatedDeviceTypeBits = 2718;
// Limits unanswered and unconfirmed requests separately, so a connect can send up to seven
// requests: three of one kind and four of the other.
constexpr int kDeviceConfigTries = 4;
constexpr int kSurfaceScanFeature = 21;
// The tracker type whose start parameters offer no TCP/IP.
constexpr int kTypeWithoutTcp = 18;

// Whether the station has surface scanning; asked once per program run.
int g_surfaceScan = -1;

// Indexes the letters by the parity number: 0 gives N, 2 gives E, and 5 or -1 gives a question
// mark instead of reading outside the array.
QChar ParityLetter(int parity) {
    static const char kLetters[] = "NOEMS";
    return parity >= 0 && parity <= 4 ? QLatin1Char(kLetters[parity]) : QLatin1Char('?');
}

} // namespace

// The translated model name is only a first value: ConnectAndConfigure replaces it with the name
// the instrument gives, if it gives one.
RuvavTotalStationLowLevel::RuvavTotalStationLowLevel(TrackerLLCallBack* callback, int trackerType)
    : TrackerLowLevel(callback) {
    Initialise(trackerType);
    trackerName = Tr(ModelName(trackerType).toLatin1().constData());
}

// Serialization creates the object through this constructor, before a tracker type is known. The
// type -1 is not kTypeWithoutTcp, so TCP/IP is offered.
RuvavTotalStationLowLevel::RuvavTotalStationLowLevel() {
    Initialise(-1);
    trackerName = Tr("");
}

QString RuvavTotalStationLowLevel::ModelName(int trackerType) {
    switch (trackerType) {
    case 17:
        return QStringLiteral("Ruvav MS60");
    case 18:
        return QStringLiteral("Ruvav TDRA6000");
    case 19:
        return QStringLiteral("Ruvav TS16");
    case 20:
        return QStringLiteral("Ruvav TS15");
    case 21:
        return QStringLiteral("Ruvav TS30");
    case 22:
        return QStringLiteral("Ruvav MS50");
    default:
        return QStringLiteral("Ruvav Total Station");
    }
}

// Shared by both constructors. It sets defaults only and opens nothing; the address and port
// settings take effect when StartTracker connects.
void RuvavTotalStationLowLevel::Initialise(int trackerType) {
    currentObservation = std::make_unique<TkrData>();
    startParams = std::make_unique<RuvavTotalStationStartParams>();
    startParams->address.SetFromString(QStringLiteral("192.168.254.3"));
    startParams->offerTCPIP = trackerType != kTypeWithoutTcp;
    link.SetPortSettings(1, 19200, 8, 0, 0);
    link.terminators = QByteArray("\n");
    link.SetOwner(this);
    jogKeys = std::make_unique<JogKeys>();
    SetAnglesOnly(false);
    UpdateVXIRCStatusFlag(false, 2);
}

RuvavTotalStationLowLevel::~RuvavTotalStationLowLevel() {
    // The status window reads the station: it goes before the last requests.
    statusDialogTracker.CloseDialog();
    // The camera window stops the station's stream while the link is up.
    cameraDialogTracker.CloseDialog();
    // A link never opened, or closed already, reaches no laser to turn off.
    if (link.connected) {
        ToggleLaser(false);
        ClearDistance();
    }
    // Timers stop before the link closes, so that no poll sends a request on a link that is going
    // down.
    if (messenger)
        messenger->StopTimers();
    // The link's reader thread posts its points to the messenger window, so the link is closed
    // before that window is destroyed.
    link.Disconnect();
    if (messenger)
        messenger->DestroyWindow();
    messenger.reset();
    currentObservation.reset();
}

// Changes only the start parameters. An open connection keeps its address until the next
// StartTracker.
bool RuvavTotalStationLowLevel::SetTrackerIP(const QString& address) {
    return startParams->address.SetFromString(address);
}

QString RuvavTotalStationLowLevel::GetTrackerIP() {
    return startParams->port == TkrStartParams::kTcpPort ? startParams->address.GetAsString()
                                                         : QString();
}

// The dialog edits the driver's own start parameters, the ones StartTracker reads, under the
// tracker's current name.
bool RuvavTotalStationLowLevel::SetStartParams(TkrStartParams&) {
    startParams->name = trackerName;
    return startParams->EditWithDialog(QString());
}

bool RuvavTotalStationLowLevel::RunInSimulation() {
    return !startParams->connectToTracker;
}

// Clearing connectToTracker makes the change last: RunInSimulation reads that flag, so later
// starts simulate too until it is set again.
bool RuvavTotalStationLowLevel::SetRunInSimulation() {
    link.noHardware = 1;
    link.networkMode = 0;
    startParams->connectToTracker = false;
    return true;
}

bool RuvavTotalStationLowLevel::StartTracker() {
    // The station on a new connection may name its replies otherwise.
    NewConnection();
    if (!startParams->connectToTracker) {
        link.noHardware = 1;
    } else if (startParams->port == TkrStartParams::kTcpPort) {
        // kTcpPort in the start parameters only selects TCP. The port actually connected to is
        // networkPort, which SetNetworkPort can change.
        const QString address = startParams->address.GetAsString();
        link.SetNetworkAddress(address, networkPort);
        if (!link.Connect()) {
            SetStatusText(Tr("Could not establish connection to address ") + address);
            Delay(1.5, 1);
            return false;
        }
    } else {
        link.networkMode = 0;
        link.portNumber = startParams->port;
        if (!link.Connect()) {
            SetStatusText(QString::asprintf(
                Tr("Could not establish connection to port %d").toLatin1().constData(),
                int(startParams->port)));
            Delay(1.5, 1);
            return false;
        }
    }
    // A window left from an earlier start is used again, since TerminateTracker only stops its
    // timers. It must exist before ConnectAndConfigure, which starts the timers without testing
    // the pointer.
    if (!messenger)
        messenger = std::make_unique<RuvavTotalStationWindowsMessenger>(this);
    status.validDistance = false;
    UpdateBeamState();
    return ConnectAndConfigure();
}

// A reply naming a nonzero id is accepted at once. Otherwise, for answers A, B, B all naming 0, A
// becomes the candidate, B replaces it with a warning, and the second B confirms. An unanswered
// request in between keeps the candidate. The members are written only on success, so a failure
// leaves them as they were.
bool RuvavTotalStationLowLevel::ReadConfirmedConfiguration() {
    int unanswered = 0;
    int unconfirmed = 0;
    // An answer naming no request, until a second one reads the same.
    QString candidate;
    while (unanswered < kDeviceConfigTries && unconfirmed < kDeviceConfigTries) {
        // Its reply tells whether the station echoes transaction ids, and
        // is the answer that later brings the link back in step.
        const QString request = GeoCom::DeviceConfiguration();
        // Transact is used instead of Request because the raw line is needed, both to read the id
        // it names and to compare it with the candidate.
        const QString line = Transact(request, GeoCom::RpcOf(request).timeout);
        QString fieldText;
        int returnCode = -1;
        int named = 0;
        int deviceClassRead = 0;
        int typeBits = 0;
        if (!GeoCom::ParseReply(line, fieldText, returnCode) || returnCode != 0 ||
            !GeoCom::ReadDeviceConfiguration(fieldText, deviceClassRead, typeBits) ||
            !GeoCom::ReplyTransactionId(line, named)) {
            if (++unanswered < kDeviceConfigTries)
                Delay(0.25, 0);
            continue;
        }
        const QString answer = line.trimmed();
        // A reply naming the request's id is its own: the station echoes.
        // One naming 0 may be a line of an earlier session; only a second
        // request answered the same confirms it, from a station that
        // answers in the order it is asked.
        const bool confirmed = named != 0 || answer == candidate;
        // This also logs when a reply with a nonzero id follows a candidate naming 0, because the
        // two lines then differ.
        if (!candidate.isEmpty() && answer != candidate)
            AppLog::Warning(
                QStringLiteral("GeoCOM: an unconfirmed device configuration answer dropped: %1")
                    .arg(AppLog::Quoted(candidate)));
        if (!confirmed) {
            candidate = answer;
            ++unconfirmed;
            continue;
        }
        replyNaming = named != 0 ? ReplyNaming::EchoesIds : ReplyNaming::AnswersInOrder;
        deviceClass = deviceClassRead;
        deviceTypeBits = typeBits;
        configurationAnswer = answer;
        return true;
    }
    return false;
}

// Needs the link opened, or simulation chosen, and the messenger created. A station that cannot be
// confirmed leads either to simulation within the same call or to a closed link and false.
bool RuvavTotalStationLowLevel::ConnectAndConfigure() {
    if (!RunInSimulation() && !ReadConfirmedConfiguration()) {
        if (AfxMessageBox(Tr("Communication problems with station.  Run Simulation?"),
                          MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            SetStatusText(QString::asprintf(
                Tr("Device config not recieved on port %d").toLatin1().constData(),
                int(startParams->port)));
            Delay(1.5, 1);
            link.Disconnect();
            return false;
        }
        SetRunInSimulation();
    }
    // Asked again on purpose: the operator may just have switched to simulation above, and then
    // the simulated class and type bits are used.
    if (RunInSimulation()) {
        deviceClass = kSimulatedDeviceClass;
        deviceTypeBits = kSimulatedDeviceTypeBits;
    } else {
        // These three reads are optional. One that fails leaves its member at the earlier value
        // and does not stop the connect.
        Reply reply = Request(GeoCom::ReflectorlessClass());
        if (reply.Ok())
            GeoCom::FieldReader(reply.fields).NextInt(reflectorlessClass);
        reply = Request(GeoCom::SerialNumber());
        if (reply.Ok())
            GeoCom::FieldReader(reply.fields).NextInt(serialNumber);
        reply = Request(GeoCom::InstrumentName());
        if (reply.Ok() && !reply.fields.isEmpty())
            trackerName = reply.fields.trimmed();
    }

    // If the state cannot be read, levelCompOn keeps its value, and the status shown follows that.
    const Reply compensator = Request(GeoCom::TiltCompensatorState());
    int compensatorOn = 0;
    if (compensator.Ok() && GeoCom::FieldReader(compensator.fields).NextInt(compensatorOn))
        levelCompOn = compensatorOn == 1;
    UpdateVXIRCLevelCompStatus(levelCompOn);

    // Comes after the name and serial number are read, because GetSysInfo copies both into the
    // system information.
    UpdateTkrSystemInfo();

    if (!RunInSimulation()) {
        const Reply coordinates = Request(GeoCom::StationCoordinates());
        GeoCom::FieldReader fields(coordinates.fields);
        double values[4] = {};
        // Once a value fails to parse, read stays false and the rest are not tried, so a short
        // reply never raises the question below.
        bool read = coordinates.Ok();
        for (double& value : values)
            read = read && fields.NextReal(value);
        // The comparison is exact and covers all four values: 0, 0, 0, 1.5 also raises the
        // question.
        if (read &&
            (values[0] != 0.0 || values[1] != 0.0 || values[2] != 0.0 || values[3] != 0.0)) {
            const QString question = QString::asprintf(
                "%s. %s?", Tr("Instrument coordinate system is NOT (0,0,0)").toLatin1().constData(),
                Tr("Reset").toLatin1().constData());
            if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
                Request(GeoCom::SetStationCoordinates(0.0, 0.0, 0.0, 0.0));
        }
    }

    ReloadMfcrReflectorsAndProbes(true);

    // Started last, so that on a first start no poll falls between the configuration requests.
    messenger->StartTimers();
    status.started = true;
    return true;
}

// The laser and distance requests need the link, so they come before the disconnect. The messenger
// object stays for the next StartTracker.
bool RuvavTotalStationLowLevel::TerminateTracker() {
    ToggleLaser(false);
    ClearDistance();
    if (messenger)
        messenger->StopTimers();
    return link.Disconnect() != 0;
}

// The link is closed only when the station accepts the request; after a refusal the connection
// stays usable. False means either that the operator declined or that the request failed.
bool RuvavTotalStationLowLevel::ShutDownTracker() {
    if (AfxMessageBox(Tr("Power Off Device?"), MB_YESNO | MB_ICONSTOP) != IDYES)
        return false;
    const Reply reply = Request(GeoCom::PowerOff());
    if (reply.Ok())
        link.Disconnect();
    return reply.Ok();
}

// Polling pauses while the link is reopened. Marking the link out of step makes a station that
// answers in order go through the device configuration again before its next request. The lock is
// restarted only if tracking was wanted.
bool RuvavTotalStationLowLevel::ResetSerialComPort() {
    ClearDistance();
    if (messenger)
        messenger->StopTimers();
    bool reconnected = false;
    if (link.Disconnect())
        reconnected = link.Connect() != 0;
    // Lines may have been lost with the old connection.
    outOfStep = true;
    if (messenger)
        messenger->StartTimers();
    if (tracking)
        StartLock();
    return reconnected;
}

TkrSystemInfo& RuvavTotalStationLowLevel::GetTkrSystemInfo() {
    return tsSystemInfo;
}

// The report lines are discarded; the call is made to refresh tsSystemInfo and systemInfo.
bool RuvavTotalStationLowLevel::UpdateTkrSystemInfo() {
    QStringList lines;
    return GetSysInfo(lines);
}

bool RuvavTotalStationLowLevel::GetSysInfo(QStringList& lines) {
    TotalStationSystemInfo& info = tsSystemInfo;
    if (RunInSimulation()) {
        info.extraText = QStringLiteral("Simulation");
    } else {
        // Port 3 at 19200 baud with parity 0, 8 data bits and stopBits 0 reads "COM: 3 [
        // 19200/N/8/1 ]" before translation. Any other stopBits value prints as 2.
        info.extraText = QString::asprintf(
            "%s: %d [ %d/%s/%d/%d ]", Tr("COM").toLatin1().constData(), link.portNumber,
            int(link.baudRate), QString(ParityLetter(link.parity)).toLatin1().constData(),
            int(link.dataBits), link.stopBits == 0 ? 1 : 2);
        // The text is replaced only when all three numbers are read, so 8, 20 and 1 become
        // "8.20.1" while a failed request keeps the earlier text.
        const auto version = [this](const QString& request, QString& text) {
            const Reply reply = Request(request);
            GeoCom::FieldReader fields(reply.fields);
            int release = 0;
            int versionNumber = 0;
            int subversion = 0;
            if (reply.Ok() && fields.NextInt(release) && fields.NextInt(versionNumber) &&
                fields.NextInt(subversion))
                text = QString::asprintf("%d.%d.%d", release, versionNumber, subversion);
        };
        version(GeoCom::GeoComRelease(), info.geoComRelease);
        version(GeoCom::FirmwareVersion(), info.firmware);
        if (serialNumber != 0)
            info.serial = QString::asprintf("%d", serialNumber);
        info.model = trackerName;
    }
    info.admCapable = true;
    info.ifmCapable = false;
    info.overviewCamera = true;
    info.motorized = (deviceTypeBits & kMotorized) != 0;
    info.laserPointer = (deviceTypeBits & kLaserPointerBit) != 0;
    info.atr = (deviceTypeBits & kAtrBit) != 0;
    info.powerSearch = (deviceTypeBits & kPowerSearchBit) != 0;
    info.egl = (deviceTypeBits & kEgl) != 0;
    info.laserPlumbed = (deviceTypeBits & kLaserPlumbed) != 0;
    info.autoCollimationLamp = (deviceTypeBits & kAutoCollimationLamp) != 0;
    if (ReadBattery())
        info.batteryCapacity = batteryCapacity;
    info.MakeReport(lines);
    // Copied last, so that systemInfo also receives the battery value and the capability flags set
    // above.
    systemInfo.CopyFrom(info);
    return true;
}

// The capacity is parsed into a local first, so a failed read keeps the last known value.
// Simulation reports 100 and does not call OnBatteryStatus.
bool RuvavTotalStationLowLevel::ReadBattery() {
    if (RunInSimulation()) {
        batteryCapacity = 100;
        return true;
    }
    const Reply reply = Request(GeoCom::Battery());
    int capacity = 0;
    if (!reply.Ok() || !GeoCom::FieldReader(reply.fields).NextInt(capacity))
        return false;
    batteryCapacity = capacity;
    OnBatteryStatus(double(batteryCapacity), -1.0);
    return true;
}

// The station is asked only while idle, so a measurement under way is not disturbed. Otherwise
// first gets the last known capacity and the result is false.
bool RuvavTotalStationLowLevel::FetchControllerData(int& first, int& second) {
    bool read = false;
    if (measuringState == stateIdle)
        read = ReadBattery();
    first = batteryCapacity;
    second = -1;
    return read;
}

// The stored value starts at -1, so the first call asks the station. Later calls, from whichever
// driver object, answer without using the link.
bool RuvavTotalStationLowLevel::HasSurfaceScan() {
    if (g_surfaceScan < 0) {
        const Reply reply = Request(GeoCom::Feature(kSurfaceScanFeature));
        int value = 0;
        g_surfaceScan = reply.Ok() && GeoCom::FieldReader(reply.fields).NextInt(value) ? value : 0;
    }
    return g_surfaceScan > 0;
}

// admSearchSeedDistance carries the horizontal window and admSearchRadius the vertical one. The
// station's values fill the dialog if they can be read, otherwise the stored settings do; either
// way the settings are sent to the station afterwards.
void RuvavTotalStationLowLevel::EditTrackerSettings() {
    double horizontal = 0.0;
    double vertical = 0.0;
    if (ReadSpiralWindow(horizontal, vertical)) {
        settings.admSearchSeedDistance = RoundToPrecision(horizontal, 1);
        settings.admSearchRadius = RoundToPrecision(vertical, 1);
    }
    settings.PopDlg(this, 1, Tr("Total Station"));
    SetSpiralWindow(settings.admSearchSeedDistance, settings.admSearchRadius);
}

// The angles are polled first so that the dialog starts from the current pointing. The result
// tells whether a valid distance exists afterwards, not whether the dialog opened.
bool RuvavTotalStationLowLevel::PopDriveADMUI() {
    PollPosition(lastGoodPosition, true);
    DriveDialogs::KeyboardDriveOptions options;
    options.showCamera = true;
    options.cameraEnabled = true;
    options.stepScale = driveDialogSetting;
    options.setRotationMode = true;
    options.closeCameraViewOnExit = true;
    // The step scale the dialog ends with stays the dialog's.
    int finalStepScale = 0;
    DriveDialogs::OpenKeyboardDrive(this, options, finalStepScale);
    UpdateTkrStatus();
    return status.validDistance;
}

bool RuvavTotalStationLowLevel::UpdateAreaScanRegionsInOVC(ScanRegions& regions) {
    scanRegions = regions;
    return true;
}

// Data goes from the argument into the driver: regions is copied, not filled.
bool RuvavTotalStationLowLevel::LoadCurrentScanRegions(ScanRegions& regions) {
    scanRegions = regions;
    return true;
}

void RuvavTotalStationLowLevel::ClearScanRegions() {
    scanRegions.ClearAllRegions();
}

bool RuvavTotalStationLowLevel::GetScanParameters(double& first, double& second, double& third,
                                                  bool& flag, double& fifth) {
    first = scanParam1;
    second = scanParam2;
    third = scanParam3;
    flag = scanFlag;
    fifth = scanParam5;
    return true;
}

void RuvavTotalStationLowLevel::SetScanParameters(double first, double second, double third,
                                                  bool flag, double fifth) {
    scanParam1 = first;
    scanParam2 = second;
    scanParam3 = third;
    scanFlag = flag;
    scanParam5 = fifth;
}

void RuvavTotalStationLowLevel::Serialize(CArchive& ar) {
    // A record that ends early or fails its checks leaves the driver as it
    // was.
    SerializeAllOrNothing(
        ar, [this](CArchive& record) { Store(record); },
        [this](CArchive& record) { LoadFields(record); });
}

// The order written here is the order LoadFields reads. The base class state is written at both
// ends, and the version byte covers only the fields between. A new field needs a higher kVersion,
// a place before the closing base call and a version test in LoadFields.
void RuvavTotalStationLowLevel::Store(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    startParams->Serialize(ar);
    ar << kVersion << std::int32_t(pointAtWithLaser) << std::int32_t(laserAfterTrackingLoss);
    ar << tracking << atr << std::int32_t(swing);
    ar << scanParam1 << scanParam2 << scanParam3 << scanFlag << scanParam5;
    ar << std::int32_t(anglesOnly) << pauseDuringTwoFace;
    TrackerLowLevel::Serialize(ar);
}

void RuvavTotalStationLowLevel::LoadFields(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    startParams->Serialize(ar);
    BYTE version = 0;
    std::int32_t pointAt = 0;
    std::int32_t laserAfter = 0;
    ar >> version >> pointAt >> laserAfter;
    pointAtWithLaser = pointAt;
    laserAfterTrackingLoss = laserAfter;
    std::int32_t skipped = 0;
    // Older records hold a value here that is no longer kept. It must still be consumed, or each
    // later field would be read from the wrong place. A version 2 record has a second one after
    // the two flags.
    if (version < 4)
        ar >> skipped;
    bool trackingRead = false;
    ar >> trackingRead >> atr;
    // Tracking is the operator's wish of one session, never of a file.
    tracking = false;
    // Flag 2 goes off with tracking and flag 1 follows atr, so the displayed status matches the
    // members just loaded.
    UpdateVXIRCStatusFlag(false, 2);
    UpdateVXIRCStatusFlag(atr, 1);
    if (version == 2)
        ar >> skipped;
    // Fields missing from an older record keep their current values. Version 3, for instance,
    // supplies swing but not the scan parameters, anglesOnly or pauseDuringTwoFace.
    if (version >= 2) {
        std::int32_t swingRead = 0;
        ar >> swingRead;
        swing = swingRead;
    }
    if (version >= 4)
        ar >> scanParam1 >> scanParam2 >> scanParam3 >> scanFlag >> scanParam5;
    if (version >= 5) {
        std::int32_t anglesOnlyRead = 0;
        ar >> anglesOnlyRead;
        SetAnglesOnly(anglesOnlyRead != 0);
    }
    if (version >= 6)
        ar >> pauseDuringTwoFace;
    // Matches the second base call in Store. Without it those bytes would be left for whatever is
    // read from the archive next.
    TrackerLowLevel::Serialize(ar);
}

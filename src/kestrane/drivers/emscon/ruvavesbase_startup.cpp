// Start-up and initialisation: connecting, the tracker-type and laser
// checks, the initialise command with its retries, the initialisation
// sequence, re-initialising and the measurement mode after start-up.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/ulvolang.h"

using namespace EsCodec;

namespace {

// The controller type of the AT400 family, and an undefined controller.
constexpr qint32 kAT400Controller = 20;
constexpr qint32 kUndefinedController = 0;

constexpr qint32 kParamMeasureWithNoTip = 52;
constexpr qint32 kParamReflectorStreaming = 10;
constexpr qint32 kParamPowerLockMode = 450;
constexpr qint32 kParamLevelCompensation = 5002;

// The progress position at which both initialisation sequences end; their steps must stay within
// it and rise towards it.
constexpr int kProgressRange = 28;
constexpr double kDefaultSearchRadius = 0.0381; // metres
// Counts the repeats in RetryInitialize. The first attempt by StartTrackerAT40x comes on top, so
// at most four initialise commands go out.
constexpr int kMaxInitializeRetries = 3;

constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;

} // namespace

// The counterpart of StationaryModeFor: 20 gives 0.5 s, 21 gives 2.0 s and 22 gives 5.0 s, and
// each time maps back to its mode. Any other mode also gives 5.0 s, so callers check the mode
// first.
double RuvavESBase::StationaryModeSeconds(int mode) {
    switch (mode) {
    case 20:
        return 0.5;
    case 21:
        return 2.0;
    default:
        return 5.0;
    }
}

void RuvavESBase::Progress(int position) {
    SetBufferProgress(position, kProgressRange);
}

void RuvavESBase::QuitProgram() {
    // This only posts the message; the code that called goes on running. The callers must
    // therefore still return false after it.
    PostQuitMessage(0);
    // Whatever waits for the tracker ends now: the program is closing.
    abortFlag = true;
}

// ---- StartTracker ---------------------------------------------------------------

bool RuvavESBase::StartTracker() {
    // The same profile switch chooses the sequence in InitTracker, so each start-up runs with its
    // matching initialisation.
    return m_profile.startUpChecksLaser ? StartTrackerAT9xx() : StartTrackerAT40x();
}

// Always returns false, so that AssertTrackerType can hand the result straight on. Interaction
// mode 2 suppresses the box and leaves only the report, unless the profile wants start failures
// boxed in every case; then no report goes out.
bool RuvavESBase::RefuseWrongTrackerType() {
    const QString text = Tr("Incorrect tracker type connected.  App will close.");
    if (m_profile.startFailuresAlwaysBoxed) {
        MessageBox(text, Tr("Wrong Type"), kErrorBox);
    } else {
        if (GetUserInteractionMode() != 2)
            MessageBox(text, Tr("Wrong Type"), kErrorBox);
        OnReportDataAvailable({Tr("Incorrect tracker type connected. Interface Closed.")});
    }
    QuitProgram();
    return false;
}

bool RuvavESBase::AssertTrackerType() {
    SetBufferText(Tr("Asserting Tracker Type"));
    // Without an answer the stored code decides.
    EsGetSystemInformation();
    // An AT400 driver accepts code 20 alone. The other drivers accept everything except 20 and 0,
    // so an undefined controller is refused by both kinds.
    const bool wrong = m_profile.needsAT400Controller ? trackerTypeCode != kAT400Controller
                                                      : trackerTypeCode == kAT400Controller ||
                                                            trackerTypeCode == kUndefinedController;
    return !wrong || RefuseWrongTrackerType();
}

// Returns true at once for a warm laser. Otherwise only processor state 2 can still lead to true,
// by waiting; every other state shows its message and ends the start.
bool RuvavESBase::CheckLaserWarmedUp() {
    if (m_status->laserWarmedUp)
        return true;
    const int state = *m_flags.laserProcessorState;
    if (state != 2) {
        QString text;
        switch (state) {
        case 0:
            text = Tr("Laser Processor: LCPCommFailed!");
            break;
        case 1:
            text = Tr("Laser Processor: LCPNotAvail!");
            break;
        case 3:
            text = Tr("Laser Processor: LaserReady");
            break;
        case 4:
            text = Tr("Laser Processor: UnableToStabilize!");
            break;
        case 5:
            text = Tr("Laser Processor: LaserOff!\nTurn Laser On and try again.");
            break;
        default:
            break;
        }
        MessageBox(text, Tr("Laser Status"), kErrorBox);
        return false;
    }
    if (MessageBox(Tr("The laser is not warmed up.\n\nWould you like to wait for it to warm up?"),
                   Tr("Laser Processor"),
                   MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND | MB_TOPMOST) != IDYES)
        return false;
    SetBufferText(Tr("Please wait...Initializing System......"));
    // Raised before the wait, which ends when the flag is lowered or the operator stops. A flag
    // that is still up afterwards means the laser did not get warm, and the result is false.
    laserWarmUpPending = true;
    WaitForProcessDoneOrUserStop(&laserWarmUpPending, Tr("Laser Warming Up"),
                                 Tr("Waiting for Laser Warm Up......"), QString(), false);
    return !laserWarmUpPending;
}

// The common first part of both start sequences. The order matters: the tracker type can be asked
// only over an open link, and nothing else is sent before the type has been accepted.
bool RuvavESBase::ConnectAndReadStatus() {
    closing = false;
    const QString address = m_startParams->address.GetAsString();
    SetPromptText(Tr("\nConnecting to emScon..."));
    const QString connecting =
        Tr("Please wait...\n  Connecting to ES/IP %s").replace("%s", address);
    SetStatusText(connecting);
    if (!OpenLink(address, connecting) || !NotStopped() || !AssertTrackerType() || !NotStopped())
        return false;
    SetBufferText(Tr("Retrieving System Status"));
    // A failed answer does not end the start here. The callers judge by the members of m_status,
    // which then still hold their earlier values.
    EsGetSystemStatus();
    return true;
}

// The laser check comes before the initialise command, so a cold laser ends the start or is waited
// for before the tracker moves.
bool RuvavESBase::StartTrackerAT9xx() {
    if (!ConnectAndReadStatus() || !CheckLaserWarmedUp())
        return false;
    if (m_startParams->initializeTracker || !m_status->started) {
        SetStatusText(Tr("Please wait...\n  Initializing Tracker"));
        SetBufferText(QString());
        // The request counts once: it is cleared before the command, so a failed attempt does not
        // leave it set for the next start. A tracker that has not started is initialised without
        // any request.
        m_startParams->initializeTracker = false;
        if (!EsInitialize())
            return false;
    }
    if (!NotStopped() || !InitTracker() || !NotStopped())
        return false;
    SetBufferText(Tr("Updating System Info..."));
    UpdateTkrSystemInfo();
    return true;
}

// Runs after a first EsInitialize and repeats it until the status says initialised. If that is
// already so, the loop is skipped and the result is true. A stop or a failing EsInitialize ends it
// with false at once; only a command that went through without initialising the tracker is tried
// again.
bool RuvavESBase::RetryInitialize() {
    int retries = 0;
    while (!m_status->initialized) {
        if (!NotStopped())
            return false;
        // A busy server is waited for before the attempt is counted, so the waiting itself uses up
        // no retry.
        if (m_status->serverBusy) {
            SetStatusText(Tr("Server is Busy...\n  Waiting to Retry"));
            if (!NotStopped())
                return false;
            WaitWhileEsServerBusy(5.0);
            SetStatusText(Tr("Retrying Initialization"));
            SetBufferText(Tr("Tracker Initializing"));
        }
        ++retries;
        // Both flags must be right before the command goes out: an abort left from earlier would
        // end the new wait, and the pending flag has to be up before the answer can lower it.
        abortFlag = false;
        PendingFlag(cmdInitialize) = true;
        SetStatusText(Tr("Please wait...\n  Initializing Tracker"));
        SetBufferText(GetUserInteractionMode() == 2 ? Tr("Tracker Initializing - SILENT MODE ON")
                                                    : Tr("Tracker Initializing"));
        if (!EsInitialize())
            return false;
        // Tested ahead of the limit, so a success on the third repeat still counts. Failures run
        // 1, 2, 3, and the third one returns false.
        if (m_status->initialized)
            break;
        if (retries >= kMaxInitializeRetries)
            return false;
    }
    return true;
}

bool RuvavESBase::StartTrackerAT40x() {
    if (!ConnectAndReadStatus() || !NotStopped())
        return false;
    GetControllerFlag();
    if (!NotStopped())
        return false;
    // The compensator's real state has to be known before it is compared with the requested one
    // below. Without an answer the last known state decides.
    if (EsGetSystemParameter(kParamLevelCompensation))
        UpdateVXIRCLevelCompStatus(levelCompOn);

    // The unchecked cast requires that every profile without startUpChecksLaser has a
    // Ruvav4xxStartParams behind m_startParams.
    auto& params = static_cast<Ruvav4xxStartParams&>(*m_startParams);
    // Becomes true only when SetLevelCompOn reports success. If the request already matches the
    // tracker's state, nothing is sent and no new initialisation is caused.
    bool levelCompChanged = false;
    if (params.inclinationOn && !levelCompOn) {
        SetBufferText(Tr("Setting Level Comp ON"));
        levelCompChanged = SetLevelCompOn(true, false, true);
    } else if (!params.inclinationOn && levelCompOn) {
        SetBufferText(Tr("Setting Level Comp OFF"));
        levelCompChanged = SetLevelCompOn(false, false, true);
    }

    // Changing the compensator calls for a new initialisation even if the tracker was already
    // initialised. With the request on and the tracker off, for example, it is switched on and the
    // command follows. The flag from SetToRunWithoutInitRequirements overrides all three reasons.
    if (!runWithoutInitRequirements &&
        (params.initializeTracker || !m_status->initialized || levelCompChanged)) {
        SetStatusText(Tr("Please wait...\n  Initializing Tracker"));
        SetBufferText(Tr("Tracker Initializing"));
        params.initializeTracker = false;
        if (!EsInitialize() || !RetryInitialize())
            return false;
    }

    if (!m_status->initialized && !runWithoutInitRequirements) {
        MessageBox(Tr("Tracker could not be initialized.  App will close."), Tr("Error"),
                   kErrorBox);
        QuitProgram();
        return false;
    }
    // Has to come before UpdateTkrSystemInfo, which returns false without asking anything while
    // the tracker does not count as started.
    m_status->started = true;
    UpdateTkrSystemInfo();
    // Decided after the system information was updated and before InitTracker, which branches on
    // the result. With firmware generation 2, version 3.8 build 300 qualifies and build 299 does
    // not. The flag is only raised here, never lowered.
    if (m_profile.alwaysNewerFirmware || (firmwareGeneration >= 2 && emsconVersionMajor >= 3 &&
                                          emsconVersionMinor >= 8 && emsconVersionBuild >= 300))
        newerFirmware = true;
    if (NotStopped() && !InitTracker())
        return false;
    if (m_status->initialized)
        UpdateVXIRCStatusErrorMsg(Tr("Tracker Initialized"), false);
    return true;
}

// ---- InitTracker -------------------------------------------------------------------

bool RuvavESBase::InitTracker() {
    return m_profile.startUpChecksLaser ? InitTrackerAT9xx() : InitTrackerAT40x();
}

// Does not end the initialisation: the operator gets the message and then the settings dialog,
// where the choices can be changed and sent again, and the sequence goes on after it closes.
void RuvavESBase::ApplyHardwareSettingsFailed() {
    AfxMessageBox(
        Tr("Could not apply Recent Hardware settings.  Be sure hardware is connected and on."),
        MB_ICONERROR);
    PopTrackerSpecificSettingsDlg();
}

// Turns the weather switch on only if the station is not yet enabled, starting from the known
// switches so that the others keep their state. The result is false if the switch is refused or if
// no environment reading comes back.
bool RuvavESBase::ActivateMeteoStation() {
    if (!m_systemInfo->weatherStationEnabled) {
        SystemSettings switches = systemSettings;
        switches.weatherMonitor = 2;
        if (!EsSetSystemSettings(switches))
            return false;
    }
    return EsGetEnvironment();
}

// Checks the values internalWeather gives at this moment. It should therefore follow a successful
// reading, such as the one ActivateMeteoStation ends with.
void RuvavESBase::CheckWeatherAlarms() {
    alarms->CheckAirTemperature(internalWeather.GetTemperature());
    alarms->CheckAirPressure(internalWeather.GetPressure());
    alarms->CheckHumidity(internalWeather.GetHumidity());
}

// The shared opening of both sequences. Units and coordinate system must be accepted or the
// initialisation ends; the answer to the statistics mode is not checked.
bool RuvavESBase::InitUnitsAndStatistics() {
    Progress(0);

    SetBufferText(Tr("Setting Units"));
    if (!EsSetUnits() || !NotStopped())
        return false;
    SetBufferText(Tr("Setting Coordinate System"));
    if (!EsSetCoordinateSystem())
        return false;
    Progress(3);
    if (!NotStopped())
        return false;
    SetBufferText(Tr("Setting Statistics Mode"));
    EsSetStatisticsMode();
    Progress(4);
    if (!NotStopped())
        return false;
    return true;
}

bool RuvavESBase::InitTrackerAT9xx() {
    SetPromptText(Tr("\nInitializing Tracker..."));
    // Both flags are cleared first, since a stop left from an earlier action would otherwise end
    // this sequence at its first check.
    abortFlag = false;
    stopFlag = false;
    SetStatusText(Tr("Please wait...\n  Initializing System Settings..."));
    // The four choices are copied before the tracker is asked for anything. The switches sent
    // further down thus come from the stored choices, even if an answer in between changes the
    // members.
    const bool hold = holdPositionOnBeamBreak;
    const bool nivel = nivelInstalled;
    const bool camera = cameraInstalled;
    const bool weather = weatherStationInstalled;
    if (!InitUnitsAndStatistics())
        return false;

    Delay(1.0, 1);
    SetBufferText(Tr("Applying peripheral settings"));
    EsSetSystemParameter(kParamMeasureWithNoTip, measureWithNoTip ? 1 : 0);
    // Sent without waiting for the answer; the pause after it leaves time for one to arrive.
    SendCommand(GetSystemParameter(kParamReflectorStreaming));
    Delay(1.5, 1);
    Progress(6);

    SetBufferText(Tr("Retrieving System Status"));
    // Steps whose result is tested end the initialisation when they fail; the others, such as the
    // tracker information, may fail without consequence. The status is read again here because the
    // laser check below relies on it.
    if (!EsGetSystemStatus())
        return false;
    Progress(9);
    if (!NotStopped() || !CheckLaserWarmedUp())
        return false;

    SetBufferText(Tr("Retrieving Tracker Info"));
    EsGetTrackerInformation();
    Progress(12);
    if (!NotStopped())
        return false;
    SetBufferText(Tr("Retrieving System Settings"));
    if (!EsGetSystemSettings() || !NotStopped())
        return false;
    Progress(15);
    if (!NotStopped())
        return false;

    SetBufferText(Tr("Setting Search Parameters"));
    // With spiral search off a radius of 0.0 is sent, as in EditTrackerSettings. A refusal costs
    // only a pause and the sequence goes on.
    if (!EsSetSearchParameters(spiralSearchEnabled ? settings.admSearchRadius : 0.0,
                               settings.admSearchTimeOut))
        Delay(1.0, 1);
    Progress(18);
    if (!NotStopped())
        return false;
    SetBufferText(Tr("Retrieving ADM Parameters"));
    if (!EsGetAdmParameters() || !NotStopped())
        return false;

    SetBufferText(Tr("Retrieving Reflectors/Probes"));
    Delay(2.0, 1);
    ReloadMfcrReflectorsAndProbes(true);
    if (!NotStopped())
        return false;
    Progress(22);
    Delay(0.1, 1);

    SetBufferText(Tr("Setting Hardware Config: weather, hold pos, camera, level, ATR..."));
    Delay(1.0, 0);
    EsGetAtrInformation();
    // A fresh record, not a copy of the known switches: the four fields set here come from the
    // copies taken at the start, and the rest keep the defaults of SystemSettings.
    SystemSettings switches;
    switches.weatherMonitor = weather ? 2 : 0;
    switches.holdPositionOnBeamBreak = hold ? 1 : 0;
    switches.nivelEnabled = nivel ? 1 : 0;
    switches.cameraEnabled = camera ? 1 : 0;
    if (!EsSetSystemSettings(switches))
        ApplyHardwareSettingsFailed();
    Progress(25);

    // Trouble with the weather station is shown to the operator but does not end the
    // initialisation. After the dialog closes, the source is set and the station activated in any
    // case.
    if (weatherSource == weatherInternal) {
        SetBufferText(Tr("Ensuring Meteo Station Connection/Operation"));
        if (!m_systemInfo->weatherStationEnabled) {
            AfxMessageBox(Tr("Could not activate Meteo Station.  Be sure it is connected and on."),
                          MB_ICONERROR);
            PopTrackerSpecificSettingsDlg();
        }
        // A local copy is passed, so that the call cannot change weatherSource through its
        // argument.
        int source = weatherInternal;
        QString message;
        if (!SetWeatherSource(source, message))
            AfxMessageBox(Tr("Could not set Meteo Station as active source.  Be sure it "
                             "is connected and on."),
                          MB_ICONERROR);
        ActivateMeteoStation();
    } else {
        SetBufferText(Tr("Setting Weather Source"));
        int source = weatherSource;
        QString message;
        SetWeatherSource(source, message);
    }

    // The answers to these last queries are not checked; they bring the status, the face and the
    // measurement state up to date after the switches have changed.
    EsGetTrackerStatus();
    SetBufferText(Tr("Getting current face"));
    EsGetFace();
    Progress(26);
    SetBufferText(Tr("Getting Measurement Status"));
    GetControllerFlag();
    Progress(kProgressRange);
    Delay(0.1, 1);
    return true;
}

// Returns true on every path: a missing station leads to messages and the dialog but does not stop
// the start. With another weather source chosen, nothing is sent.
bool RuvavESBase::InitWeatherAT40x() {
    if (m_profile.initStopsWithoutMeteoStation)
        SetBufferText(Tr("Checking Meteo Station"));
    if (weatherSource != weatherInternal)
        return true;
    const QString noStation =
        Tr("Could not activate Meteo Station.  Be sure it is connected and on.");
    const QString notSet =
        Tr("Could not set Meteo Station as active source.  Be sure it is connected and on.");
    int source = weatherInternal;
    QString message;
    if (m_profile.initStopsWithoutMeteoStation) {
        // In this variant a disabled station ends the weather step after the dialog. Alarms are
        // checked only if the dialog got the station enabled, and the weather source is not set
        // here.
        if (!m_systemInfo->weatherStationEnabled) {
            AfxMessageBox(noStation, MB_ICONERROR);
            PopTrackerSpecificSettingsDlg();
            if (m_systemInfo->weatherStationEnabled) {
                CheckWeatherAlarms();
                UpdateVXIRCStatus();
            }
            return true;
        }
        SetBufferText(Tr("Ensuring Meteo Station Connection/Operation"));
        if (!SetWeatherSource(source, message))
            AfxMessageBox(notSet, MB_ICONERROR);
        // Alarms and display are updated only after a successful reading; otherwise the operator
        // gets the dialog and the step ends.
        if (!ActivateMeteoStation()) {
            PopTrackerSpecificSettingsDlg();
            return true;
        }
        CheckWeatherAlarms();
        UpdateVXIRCStatus();
        return true;
    }
    SetBufferText(Tr("Ensuring Meteo Station Connection/Operation"));
    // This variant goes on after the dialog: it sets the source and tries to activate the station
    // even if it was reported as disabled.
    if (!m_systemInfo->weatherStationEnabled) {
        AfxMessageBox(noStation, MB_ICONERROR);
        PopTrackerSpecificSettingsDlg();
    }
    SetWeatherSource(source, message);
    if (ActivateMeteoStation()) {
        CheckWeatherAlarms();
        double temperature = 0.0;
        ReadPartTemperature(temperature);
        UpdateVXIRCStatus();
    }
    return true;
}

void RuvavESBase::ReportLevelCompStartupCondition(int levelState) {
    const QString title = Tr("Level Compensator Startup Condition");
    // The host gets each reported condition. The box appears only when it is asked for and the
    // interaction mode is not 2, so a silent run is not held up by it.
    const auto report = [&](const char* text, bool box) {
        const QString translated = Tr(text);
        OnReportDataAvailable({title, translated});
        if (box && GetUserInteractionMode() != 2)
            MessageBox(translated, title, kErrorBox);
    };
    // State 0 is reported without a box, and 1 to 3 ask for one. A state outside 0 to 3 is passed
    // over in silence.
    switch (levelState) {
    case 0:
        MessageBeep(MB_ICONHAND);
        report("Level Comp is ON, and status is ALL OK.", false);
        break;
    case 1:
        MessageBeep(MB_ICONEXCLAMATION);
        report("Level Comp is on, but Level is Out Of Accurate Range.\nLevel the sensor.", true);
        // The busy mark is cleared before the level monitoring starts; this is the only state that
        // starts it.
        m_status->serverBusy = false;
        MonitorLevel(true);
        break;
    case 2:
        MessageBeep(MB_ICONHAND);
        report("Level Comp is on, but Level is Out Of Range!\nLevel the sensor.", true);
        break;
    case 3:
        m_systemInfo->levelPresent = false;
        MessageBeep(MB_ICONHAND);
        report("Level Comp is on, but No Level is detected!", true);
        break;
    default:
        break;
    }
}

// Runs the same stages as the AT9xx sequence but without laser check and ADM parameters, and adds
// the batteries and the level compensator. The profile decides the pauses and the order of the
// hardware step.
bool RuvavESBase::InitTrackerAT40x() {
    SetPromptText(Tr("\nInitializing Tracker..."));
    abortFlag = false;
    stopFlag = false;
    SetStatusText(Tr("Please wait...\n  Initializing System Settings..."));
    const bool weather = weatherStationInstalled;
    if (!InitUnitsAndStatistics())
        return false;
    if (m_profile.initPausesAfterUnits) {
        if (!NotStopped())
            return false;
        Delay(1.5, 1);
        Progress(6);
    }

    SetBufferText(Tr("Retrieving System Status"));
    if (!EsGetSystemStatus())
        return false;
    Progress(9);
    if (!NotStopped())
        return false;
    SetBufferText(Tr("Retrieving Tracker Info"));
    EsGetTrackerInformation();
    Progress(12);
    if (!NotStopped())
        return false;

    int sensor = 0;
    int controller = 0;
    // Shown when the sensor level was read. If only the controller level is missing, its 0 from
    // above is displayed. A translation of the text has to keep both %d, controller first.
    if (FetchControllerData(sensor, controller))
        SetStatusText(QString::asprintf(qPrintable(Tr("Controller: %d  Sensor: %d Pct.")),
                                        controller, sensor));

    SetBufferText(Tr("Retrieving System Settings"));
    if (!EsGetSystemSettings() || !NotStopped())
        return false;
    powerLockOn = IsPowerLockOn();
    // Servers from 3.6 build 394 on know the power-lock mode.
    const bool knowsPowerLockMode =
        emsconVersionMajor >= 3 &&
        (emsconVersionMinor >= 7 || (emsconVersionMinor == 6 && emsconVersionBuild >= 394));
    if (m_profile.alwaysNewerFirmware || (!newerFirmware && knowsPowerLockMode))
        EsGetSystemParameter(kParamPowerLockMode);
    Progress(15);
    if (!NotStopped())
        return false;

    SetBufferText(Tr("Setting Search Parameters"));
    // Newer firmware always runs with spiral search, which needs a radius: a stored 0.0 is
    // replaced by 0.0381 m, while a positive radius stays as it is.
    if (m_profile.alwaysNewerFirmware || newerFirmware) {
        spiralSearchEnabled = true;
        if (settings.admSearchRadius <= 0.0)
            settings.admSearchRadius = kDefaultSearchRadius;
    }
    if (!EsSetSearchParameters(settings.admSearchRadius, settings.admSearchTimeOut))
        Delay(1.0, 1);
    Progress(18);
    if (!NotStopped())
        return false;

    SetBufferText(Tr("Retrieving Reflectors/Probes"));
    Delay(2.0, 1);
    ReloadMfcrReflectorsAndProbes(true);
    if (!NotStopped())
        return false;
    Progress(m_profile.initSetsHardwareFirst ? 22 : 20);
    Delay(0.1, 1);

    SystemSettings switches;
    switches.weatherMonitor = weather ? 2 : 0;
    // Hold position and level are not taken from the stored choices: both are always sent as 1 on
    // this path.
    switches.holdPositionOnBeamBreak = 1;
    switches.nivelEnabled = 1;
    // One variant sends the switches first with the camera always on. The other reads the
    // tracker's settings first and takes the camera from cameraInstalled after that. The progress
    // positions differ to match: 22 to 25 here, 20 to 22 there.
    if (m_profile.initSetsHardwareFirst) {
        SetBufferText(Tr("Setting Hardware Config: weather, hold pos, camera, level, ATR..."));
        Delay(1.0, 0);
        EsGetAtrInformation();
        switches.cameraEnabled = 1;
        if (!EsSetSystemSettings(switches))
            ApplyHardwareSettingsFailed();
        // Read back before InitWeatherAT40x, which decides by whether the weather station is
        // enabled.
        EsGetSystemSettings();
        Progress(25);
    } else {
        SetBufferText(Tr("Getting Hardware Config: weather, hold pos, camera, level, ATR..."));
        EsGetSystemSettings();
        Delay(1.0, 0);
        EsGetAtrInformation();
        switches.cameraEnabled = cameraInstalled ? 1 : 0;
        if (!EsSetSystemSettings(switches))
            ApplyHardwareSettingsFailed();
        EsGetSystemSettings();
        Progress(22);
    }

    InitWeatherAT40x();

    // Asked again after the switches were sent, so the report below rests on the present state and
    // not on the one from the start.
    if (EsGetSystemParameter(kParamLevelCompensation))
        UpdateVXIRCLevelCompStatus(levelCompOn);
    if (!levelCompOn) {
        OnReportDataAvailable(
            {Tr("Level Compensator Startup Condition"), Tr("Level Comp is OFF.")});
    } else {
        SetBufferText(Tr("Level Comp is On, Ensuring Connection/Operation"));
        // levelMonitorStatus is used only after the measurement status was answered; without an
        // answer an old level state could be reported as the present one.
        if (!GetControllerFlag()) {
            MessageBeep(MB_ICONHAND);
            const QString title = Tr("Level Compensator Startup Condition");
            const QString text =
                Tr("Level comp. is on, but could not get Measurement/Level Status.");
            OnReportDataAvailable({title, text});
            if (GetUserInteractionMode() != 2)
                MessageBox(text, title, kErrorBox);
        } else {
            ReportLevelCompStartupCondition(alarms->levelMonitorStatus);
        }
    }

    SetBufferText(Tr("Getting current face"));
    EsGetFace();
    Progress(26);
    if (m_profile.initReadsMeasurementStatus) {
        SetBufferText(Tr("Getting Measurement Status"));
        GetControllerFlag();
    }
    Progress(kProgressRange);
    Delay(0.1, 1);
    return true;
}

// ---- ReInitTracker and the measurement mode ----------------------------------------

bool RuvavESBase::ReInitTracker(bool wait) {
    // Without waiting, the result tells only whether the command could be sent, not whether the
    // tracker was initialised.
    if (!wait)
        return SendCommand(cmdInitialize);
    if (Units::toolBarModeOn) {
        OnSetVXIRCBeamStateWaiting();
        UpdateVXIRCStatusErrorMsg(Tr("Re-Initializing"), true);
    }
    // A reference to the flag for this command, raised before sending so that a quick answer is
    // not missed and the wait below sees it fall.
    bool& pending = PendingFlag(cmdInitialize);
    pending = true;
    SendCommand(cmdInitialize);
    const bool done = WaitForProcessDoneOrUserStop(
        &pending, Tr("Initialize Tracker"), Tr("Initializing Tracker......"), QString(), false);
    if (Units::toolBarModeOn) {
        EsGetTrackerStatus();
        Delay(0.5, 1);
        // The status read just before decides which beam event the toolbar gets, and this replaces
        // the waiting state shown at the start.
        if (m_status->validDistance)
            OnBeamValidIFMDistance();
        else
            OnBeamBroken();
        ResetStatusPollCount();
        UpdateBeamState();
    }
    // Depending on the profile, success means that the answer came before the operator stopped, or
    // that the status now says initialised.
    return m_profile.reInitEndsOnAnswer ? done : m_status->initialized;
}

// Mode and time change only after the tracker has accepted the mode; a refusal shows the given
// text and leaves both alone.
bool RuvavESBase::SetAndKeepMeasurementMode(int mode, const char* failureText) {
    if (!EsSetMeasurementMode(mode)) {
        BeepUser(48);
        MessageBox(Tr(failureText), Tr("Error"), MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
        return false;
    }
    measurementMode = mode;
    // The stored time is set to that of the mode: with 3.0 s stored, mode 21 makes it 2.0 s. Modes
    // 1 and 2 clear it only where the profile says so, and other modes leave it.
    if (mode >= 20 && mode <= 22)
        stationaryMeasTime = StationaryModeSeconds(mode);
    else if (m_profile.fastModesClearStationaryTime && (mode == 1 || mode == 2))
        stationaryMeasTime = 0.0;
    return true;
}

bool RuvavESBase::ApplyMeasurementMode() {
    if (m_profile.usesBaseMeasurementMode)
        return TrackerLowLevel::ApplyMeasurementMode();
    if (m_profile.alwaysNewerFirmware || newerFirmware) {
        // The outdoor mode is left as it is; setting a stationary mode here would undo the
        // operator's choice.
        if (EsGetMeasurementMode() == 23)
            return true;
        // The same limits as in the settings: 1.9 s gives mode 20, 2.0 s gives 21 and 5.0 s gives
        // 22.
        const double milliseconds = stationaryMeasTime * 1000.0;
        if (milliseconds < 2000.0)
            return SetAndKeepMeasurementMode(20, "Could not set FAST measurement mode in ES");
        if (milliseconds < 5000.0)
            return SetAndKeepMeasurementMode(21, "Could not set STANDARD measurement mode in ES");
        return SetAndKeepMeasurementMode(22, "Could not set PRECISE measurement mode in ES");
    }
    // Older firmware has one stationary mode, 0, and gets the measuring time as a separate
    // parameter. The mode goes first, and the time is sent only once the mode has been accepted.
    if (!EsSetMeasurementMode(0)) {
        MessageBox(Tr("Could not set stationary measurement mode in ES"), Tr("Error"),
                   MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
        return false;
    }
    measurementMode = 0;
    if (!EsSetStationaryParameters(stationaryMeasTime)) {
        MessageBox(Tr("Could not set stationary parameters in ES"), Tr("Error"),
                   MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
        return false;
    }
    return true;
}

// The drivers' settings record, the start parameters, the small operations
// on status, system information and power lock, and the settings the
// operator changes: the general ones, the tracker-specific ones, the
// beam-break behaviour and the AT9xx utilities.
#include "framework/archive.h"
#include "framework/waits.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace EsCodec;

namespace {

constexpr qint32 kParamPowerLockAvailable = 410;
constexpr qint32 kParamPowerLockOn = 411;
constexpr qint32 kParamControllerBattery = 5000;
constexpr qint32 kParamSensorBattery = 5001;
constexpr qint32 kParamMeasureWithNoTip = 52;
constexpr qint32 kParamPowerLockMode = 450;
constexpr qint32 kParamLevelCompensation = 5002;
constexpr qint32 kParamTiltDetection = 5003;
// The measurement mode of the outdoor choice.
constexpr int kOutdoorMode = 23;

// The double that ends the AT40x record: written as 0.0, skipped on reading.
constexpr double kReservedDouble = 0.0;

// A length that went to display units and back is the one it came from.
bool SameLength(double a, double b) {
    // The bound is relative to the larger of the two: for 0.0254 m it is about 2.5e-14 m, far
    // above rounding error and far below an edit. Two zeros compare as equal because of the <=,
    // while zero against any other length differs. Without this test an unchanged tolerance could
    // look edited after its trip through display units.
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

// The stationary mode for a measuring time in seconds; 0 for no time.
int StationaryModeFor(double seconds) {
    // Works in milliseconds with the lower bound included: 0.5 s gives 20, 2.0 s gives 2000 ms and
    // so 21, 5.0 s gives 22. The times that StationaryModeSeconds returns for these modes
    // therefore lead back to the same mode.
    const double milliseconds = seconds * 1000.0;
    // Comparisons with NaN are false, so without this test NaN would fall through to 22. It is the
    // one input that yields 0; a time of 0.0 s gives 20.
    if (std::isnan(milliseconds))
        return 0;
    if (milliseconds < 2000.0)
        return 20;
    return milliseconds < 5000.0 ? 21 : 22;
}

// The window the settings go out under; the operator may stop it.
class SettingsProgress {
public:
    SettingsProgress() : m_window(Tr("Changing Controller Settings")) {
        m_window.Start(Tr("Changing Controller Settings"));
        m_window.SetMsg(Tr("Please Wait, this can take a few seconds..."));
    }
    // Asked between the steps of a settings change: a stop takes effect at the next question and
    // does not interrupt a command that is already under way.
    bool Stopped() const { return m_window.StopNow != 0; }
    // Closes the window unless the operator already did.
    void Close() {
        if (!Stopped())
            m_window.Kill();
    }

private:
    UlvoProgress m_window;
};

} // namespace

// ---- Settings record ------------------------------------------------------------------

void RuvavESBase::Serialize(CArchive& ar) {
    // A record that ends early leaves the driver's settings as they were.
    SerializeAllOrNothing(
        ar, [this](CArchive& record) { StoreRecord(record); },
        [this](CArchive& record) { LoadRecord(record); });
}

// The order and width of these fields are the format, so LoadRecord has to read them in the same
// order. Integers go out as 32 bits whatever the member's type. A new field belongs at the end
// with a higher version, or older records would be read out of step.
void RuvavESBase::StoreRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    m_startParams->Serialize(ar);
    ar << kRecordVersion;
    ar << holdPositionOnBeamBreak << admTargetStabilityTolerance
       << std::int32_t(admRetryTimeFrameMs) << std::int32_t(admNumberOfRetries)
       << std::int32_t(laserTemperatureRange) << homeExitDirection << parkHeadAtShutDown
       << measureWithNoTip << cameraInstalled << nivelInstalled << weatherStationInstalled
       << spiralSearchEnabled;
    // Two tails share the same version numbers, and the record carries no mark for which one it
    // has. Only the profile decides, so a record has to be loaded under the same
    // recordKeepsFrontBack value it was stored with.
    if (m_profile.recordKeepsFrontBack)
        ar << useAdmForFrontBack << stationaryMeasTime;
    else
        ar << std::int32_t(controllerBatteryWarning) << std::int32_t(sensorBatteryWarning)
           << kReservedDouble;
}

// Reads what StoreRecord wrote and uses the version to leave out what an older record lacks; such
// members keep their present values. A version 3 record, for example, is read up to
// weatherStationInstalled, while spiralSearchEnabled and the whole tail stay as they are.
void RuvavESBase::LoadRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    m_startParams->Serialize(ar);
    BYTE version = 0;
    ar >> version;
    // The integers pass through 32-bit locals to match the width they were stored with, then go to
    // the members.
    std::int32_t retryTimeFrame = 0;
    std::int32_t retries = 0;
    std::int32_t temperatureRange = 0;
    ar >> holdPositionOnBeamBreak >> admTargetStabilityTolerance >> retryTimeFrame >> retries >>
        temperatureRange >> homeExitDirection;
    admRetryTimeFrameMs = retryTimeFrame;
    admNumberOfRetries = retries;
    laserTemperatureRange = temperatureRange;
    if (version >= 1)
        ar >> parkHeadAtShutDown;
    if (version >= 2)
        ar >> measureWithNoTip;
    if (version >= 3)
        ar >> cameraInstalled >> nivelInstalled >> weatherStationInstalled;
    if (version >= 4)
        ar >> spiralSearchEnabled;
    // From version 5 on the bytes mean different things in the two tails, so this branch must
    // return before the battery warnings are read.
    if (m_profile.recordKeepsFrontBack) {
        if (version >= 5)
            ar >> useAdmForFrontBack;
        if (version >= 6)
            ar >> stationaryMeasTime;
        return;
    }
    if (version >= 5) {
        std::int32_t controller = 0;
        std::int32_t sensor = 0;
        ar >> controller >> sensor;
        controllerBatteryWarning = controller;
        sensorBatteryWarning = sensor;
    }
    if (version >= 6) {
        // The value is dropped, but its eight bytes must be consumed so that the archive stands at
        // the end of the record for whatever is read next.
        double reserved = 0.0;
        ar >> reserved;
    }
}

// ---- Start parameters ----------------------------------------------------------------

void RuvavESBase::TellTkrToInitAtStartUp() {
    m_startParams->initializeTracker = true;
}

// Does nothing for a profile that cannot run this way. Once set, the flag makes StartTrackerAT40x
// skip the initialise command and accept a tracker that is not initialised.
void RuvavESBase::SetToRunWithoutInitRequirements() {
    if (m_profile.canRunWithoutInit)
        runWithoutInitRequirements = true;
}

bool RuvavESBase::RunInSimulation() {
    return !m_startParams->connectToTracker;
}

bool RuvavESBase::SetTrackerIP(const QString& address) {
    return m_startParams->address.SetFromString(address);
}

QString RuvavESBase::GetTrackerIP() {
    return m_startParams->address.GetAsString();
}

// No separate default is kept here: the answer is the current start address, the same one
// GetTrackerIP returns.
QString RuvavESBase::GetDefaultTrackerIP() {
    return m_startParams->address.GetAsString();
}

// The argument is ignored; the dialog edits the driver's own record. The unchecked cast relies on
// offersIPDiscovery being set only in profiles whose start parameters are a Ruvav4xxStartParams.
bool RuvavESBase::SetStartParams(TkrStartParams&) {
    m_startParams->name = trackerName;
    if (m_profile.offersIPDiscovery)
        static_cast<Ruvav4xxStartParams&>(*m_startParams).offerIPDiscovery = true;
    return m_startParams->EditWithDialog(QString());
}

// ---- Status and system information ------------------------------------------------------

TkrStatus& RuvavESBase::GetTkrStatus() {
    return *m_status;
}

TkrSystemInfo& RuvavESBase::GetTkrSystemInfo() {
    return *m_systemInfo;
}

bool RuvavESBase::GetDriverStateFlag() {
    // For these profiles the flag reports newerFirmware, which StartTrackerAT40x raises once it
    // has looked at the versions.
    if (m_profile.driverStateIsNewerFirmware)
        return newerFirmware;
    return TrackerLowLevel::GetDriverStateFlag();
}

// Sends nothing before the tracker has started. Where the profile wants the measurement status
// too, it is asked first, and a failure there leaves the system status unread.
bool RuvavESBase::UpdateTkrStatus() {
    if (!m_status->started)
        return false;
    if (!m_profile.statusUpdateReadsMeasurementStatus)
        return EsGetSystemStatus();
    return GetControllerFlag() && EsGetSystemStatus();
}

// Needs m_status->started, which is why StartTrackerAT40x sets that flag just before it calls
// this. The queries run in a fixed order and the first required one that fails ends the update, so
// the information may then be partly new and partly old.
bool RuvavESBase::UpdateTkrSystemInfo() {
    if (!m_status->started)
        return false;
    // Every failure after the started check goes through here, so that a short pause precedes the
    // false.
    const auto failed = [] {
        Delay(0.1, 1);
        return false;
    };
    if (m_profile.systemInfoReadsModules) {
        if (!EsGetSystemSettings())
            return failed();
        // The module versions are extras: they are asked only for modules marked as installed, and
        // a failed answer does not fail the update.
        if (m_systemInfo->moduleInstalled)
            EsGetFirstModuleVersion();
        if (nivelInstalled)
            EsGetSecondModuleVersion();
        return EsGetSystemInformation() || failed();
    }
    if (!EsGetSystemStatus() || !EsGetSystemSettings() || !EsGetTrackerStatus() ||
        !EsGetVersionText())
        return failed();
    if (m_profile.systemInfoAsksSystemInformation)
        return EsGetSystemInformation() || failed();
    return true;
}

bool RuvavESBase::ShutDownTracker() {
    // Raised before the command goes out, so it already holds when the tracker reacts;
    // ConnectAndReadStatus lowers it for the next start. Nothing here waits for the shutdown to
    // finish.
    closing = true;
    SendCommand(cmdShutDown);
    return true;
}

bool RuvavESBase::IsLaserWarmedUp() {
    return m_status->started && m_status->laserWarmedUp;
}

bool RuvavESBase::IsValid6DStatus() {
    if (m_profile.tracks6DStatus)
        return *m_flags.status6DValid;
    return TrackerLowLevel::IsValid6DStatus();
}

bool RuvavESBase::IsOKtoSet6dTargetActive() {
    if (!m_profile.checks6DByMeasurementMode)
        return TrackerLowLevel::IsOKtoSet6dTargetActive();
    // Without an answer the mode is taken to allow it.
    if (!WaitOnFlag(Command(cmdGetMeasurementMode), busyFlag, 5.0, false))
        return true;
    // Reached only after an answer came within the wait, so measurementMode is current. Modes 1
    // and 2 refuse a 6D target, the others allow it.
    return measurementMode != 1 && measurementMode != 2;
}

// ---- Power lock, measurement status and batteries ------------------------------------

bool RuvavESBase::IsPowerLockAvailable() {
    // The query has to come first: the member is looked at only after a successful answer, so a
    // value left from an earlier query is not reported. No answer counts as not available.
    // IsPowerLockOn works the same way.
    return EsGetSystemParameter(kParamPowerLockAvailable) && powerLockAvailable;
}

bool RuvavESBase::IsPowerLockOn() {
    return EsGetSystemParameter(kParamPowerLockOn) && powerLockOn;
}

bool RuvavESBase::GetControllerFlag() {
    return EsGetMeasurementStatus();
}

// Reads the two levels independently. An output argument is written only when its level was read,
// so callers should set both beforehand. The result speaks for the sensor alone: with the sensor
// read and the controller failing, this returns true, leaves controller untouched and sends the
// host nothing.
bool RuvavESBase::FetchControllerData(int& sensor, int& controller) {
    if (!m_profile.hasBatteries)
        return TrackerLowLevel::FetchControllerData(sensor, controller);
    const bool sensorRead = EsGetSystemParameter(kParamSensorBattery);
    if (sensorRead) {
        sensor = sensorBatteryLevel;
        // A level above 0 marks the battery as present. A later level of 0 does not take the mark
        // away here.
        if (sensor > 0)
            sensorBatteryPresent = true;
        alarms->CheckSensorBattery(double(sensor));
    }
    const bool controllerRead = EsGetSystemParameter(kParamControllerBattery);
    if (controllerRead) {
        controller = controllerBatteryLevel;
        alarms->CheckControllerBattery(double(controller));
    }
    // A level that was not read raises no alarm and does not reach the host.
    if (sensorRead && controllerRead)
        OnBatteryStatus(double(sensor), double(controller));
    return sensorRead;
}

bool RuvavESBase::HasLevelComp() {
    return m_profile.hasLevelCompensator;
}

// ---- The switches of command 47 ----------------------------------------------------------

SystemSettings RuvavESBase::SwitchesToSend() const {
    // Starts from a copy of the switches the driver holds, because command 47 carries them all at
    // once. A caller changes only its own fields, and the others go out with the values they had.
    SystemSettings switches = systemSettings;
    // Where streaming is governed by a parameter, this switch follows streamingPositions;
    // elsewhere it is always sent as 1.
    switches.sendReflectorPositions =
        m_profile.streamingByParameter ? (streamingPositions ? 1 : 0) : 1;
    return switches;
}

// The members change only after the tracker has accepted the switches. StoreRecord saves these
// four, so a refused choice does not reach the settings record. The weather switch counts as on
// for any nonzero value, including the 2 that the callers send.
bool RuvavESBase::SendSwitches(const SystemSettings& switches) {
    if (!EsSetSystemSettings(switches))
        return false;
    holdPositionOnBeamBreak = switches.holdPositionOnBeamBreak != 0;
    weatherStationInstalled = switches.weatherMonitor != 0;
    nivelInstalled = switches.nivelEnabled != 0;
    cameraInstalled = switches.cameraEnabled != 0;
    return true;
}

bool RuvavESBase::SetBeamBreakBehavior(int behavior) {
    // The AT401 and AT402 always hold their position.
    if (m_profile.alwaysHoldsPosition)
        settings.beamBreakBehavior = 2;
    // Only behaviour 2 leads to a command; other values return true with nothing sent. A driver
    // that already holds is not told again, except under alwaysHoldsPosition, where the switch is
    // sent on each request for 2.
    if (behavior != 2 || (!m_profile.alwaysHoldsPosition && holdPositionOnBeamBreak))
        return true;
    SystemSettings switches = SwitchesToSend();
    switches.holdPositionOnBeamBreak = 1;
    return SendSwitches(switches);
}

// ---- General settings, status window and utilities ------------------------------------

void RuvavESBase::EditTrackerSettings() {
    // The dialog writes straight into settings, so the two search values are remembered first and
    // put back if the tracker refuses them.
    const double radius = settings.admSearchRadius;
    const std::int32_t seconds = settings.admSearchTimeOut;
    settings.PopDlg(this, 1, Tr(m_profile.settingsCaption));
    // With spiral search off the tracker gets a radius of 0.0, while settings keeps the operator's
    // radius for when the search is turned on again.
    if (!EsSetSearchParameters(spiralSearchEnabled ? settings.admSearchRadius : 0.0,
                               settings.admSearchTimeOut)) {
        settings.admSearchRadius = radius;
        settings.admSearchTimeOut = seconds;
        BeepUser(48);
        return;
    }
    BeepUser(64);
}

void RuvavESBase::RunUntilAnswered(qint32 commandId, bool& flag, const char* title,
                                   const char* text) {
    // The flag goes up before the command is sent. Raised afterwards, it could overwrite the
    // clearing by a quick answer, and the wait would then go on until the operator stopped it. The
    // status is refreshed at the end whether the answer came or the operator gave up.
    flag = true;
    SendCommand(commandId);
    WaitForProcessDoneOrUserStop(&flag, Tr(title), Tr(text), QString(), false);
    UpdateTkrStatus();
}

void RuvavESBase::InitializeAndSelfTest() {
    if (!m_status->started)
        return;
    // Automatic recovery is turned off before the tracker starts moving to its park position, and
    // it is not turned back on here.
    autoRecoverAfterBeamBreak = 0;
    RunUntilAnswered(
        cmdInitialize, PendingFlag(cmdInitialize), "Init / Self Test",
        "Initializing and Performing Self Test...\nTracker will go to Park position when done.");
}

void RuvavESBase::ParkHead() {
    if (!m_status->started)
        return;
    // Every answer clears the general flag.
    RunUntilAnswered(cmdPark, busyFlag, "Park Head", "Parking Head - motors will be free...");
}

// ---- Tracker-specific settings ----------------------------------------------------------

EsTrackerSettings RuvavESBase::ReadSpecificSettings() {
    return m_profile.settingsHaveAdmParameters ? ReadSpecificSettingsAT9xx()
                                               : ReadSpecificSettingsAT40x();
}

// shown is what the dialog opened with and chosen is what the operator confirmed. The AT9xx path
// compares mostly with the driver's members, the AT40x path partly with shown, so both records are
// passed on.
void RuvavESBase::ApplySpecificSettings(const EsTrackerSettings& shown,
                                        const EsTrackerSettings& chosen) {
    if (m_profile.settingsHaveAdmParameters)
        ApplySpecificSettingsAT9xx(shown, chosen);
    else
        ApplySpecificSettingsAT40x(shown, chosen);
}

bool RuvavESBase::SettingsKnowPowerLockMode() const {
    // Version 3.6 passes from build 394 on, so 3.6 build 393 fails; 3.7 passes with any build.
    // Both the reading and the sending of the power-lock mode depend on this.
    return emsconVersionMajor >= 3 && emsconVersionMinor >= 6 &&
           (emsconVersionMinor >= 7 || emsconVersionBuild >= 394);
}

EsTrackerSettings RuvavESBase::ReadSpecificSettingsAT9xx() {
    EsTrackerSettings shown;
    shown.powerLockAvailable = IsPowerLockAvailable();
    shown.powerLock = IsPowerLockOn();
    // Held in metres, shown in the operator's unit: with millimetres, 0.00005 m becomes 0.05.
    // ApplySpecificSettingsAT9xx multiplies by the same factor, so the unit must not change
    // between the two.
    shown.admTolerance = admTargetStabilityTolerance / Units::MetersPerUnit(Units::distunit);
    shown.admRetryTimeFrameMs = admRetryTimeFrameMs;
    shown.admRetries = admNumberOfRetries;
    shown.laserTemperatureRange = laserTemperatureRange;
    shown.nivel = systemSettings.nivelEnabled != 0;
    shown.camera = systemSettings.cameraEnabled != 0;
    shown.weatherStation = WeatherSwitchOn();
    shown.beamBreak = holdPositionOnBeamBreak ? 1 : 0;
    shown.homeCounterClockwise = homeExitDirection;
    shown.parkHead = parkHeadAtShutDown;
    shown.measureWithNoTip = measureWithNoTip;
    shown.spiralSearch = spiralSearchEnabled;
    shown.useAdmForFrontBack = useAdmForFrontBack;
    // Without the tracker's answers the dialog keeps its defaults.
    if (EsGetTriggerSource())
        shown.trigger = triggerSource - 1;
    if (EsGetExternalTriggerParameters()) {
        shown.clockTransition = triggerParameters[0];
        shown.externalMode = triggerParameters[1];
        shown.startSignal = triggerParameters[2];
        shown.minimalDelayMs = triggerParameters[3];
    }
    return shown;
}

// Sends the changes group by group and asks for a stop between them. A stop undoes nothing: groups
// already sent stay in force, later ones are neither sent nor stored. Where a command can be
// refused, the member mostly changes after acceptance only, so that a refused value still counts
// as a change the next time.
void RuvavESBase::ApplySpecificSettingsAT9xx(const EsTrackerSettings& shown,
                                             const EsTrackerSettings& chosen) {
    SettingsProgress progress;

    measureWithNoTip = chosen.measureWithNoTip;
    const int noTip = chosen.measureWithNoTip ? 1 : 0;
    // Sent on each OK without comparing. noTipState ends as 1 or 0 for what the tracker accepted
    // and as -1 when it refused.
    noTipState = EsSetSystemParameter(kParamMeasureWithNoTip, noTip) ? noTip : -1;
    if (progress.Stopped())
        return;

    const bool hold = chosen.beamBreak == 1;
    // The four switches travel in one command, so a difference in one of them sends them all
    // again; with no difference the command is spared.
    if (hold != holdPositionOnBeamBreak || chosen.nivel != (systemSettings.nivelEnabled != 0) ||
        chosen.camera != (systemSettings.cameraEnabled != 0) ||
        chosen.weatherStation != WeatherSwitchOn()) {
        SystemSettings switches = SwitchesToSend();
        switches.holdPositionOnBeamBreak = hold ? 1 : 0;
        switches.nivelEnabled = chosen.nivel ? 1 : 0;
        switches.cameraEnabled = chosen.camera ? 1 : 0;
        switches.weatherMonitor = chosen.weatherStation ? 2 : 0;
        SendSwitches(switches);
    }
    // This choice needs no command. It is stored ahead of the stop test, so it is kept even if the
    // operator stops here.
    useAdmForFrontBack = chosen.useAdmForFrontBack;
    if (progress.Stopped())
        return;

    // Back to metres before comparing. The division and multiplication may leave a rounding
    // difference, hence SameLength here and exact comparison for the two integers.
    const double tolerance = chosen.admTolerance * Units::MetersPerUnit(Units::distunit);
    if (!SameLength(tolerance, admTargetStabilityTolerance) ||
        chosen.admRetryTimeFrameMs != admRetryTimeFrameMs ||
        chosen.admRetries != admNumberOfRetries) {
        // The three values go out together and are taken over together; after a refusal the driver
        // keeps the old set as a whole.
        if (EsSetAdmParameters(tolerance, chosen.admRetryTimeFrameMs, chosen.admRetries)) {
            admTargetStabilityTolerance = tolerance;
            admRetryTimeFrameMs = chosen.admRetryTimeFrameMs;
            admNumberOfRetries = chosen.admRetries;
        }
        if (progress.Stopped())
            return;
    }

    if (chosen.laserTemperatureRange != laserTemperatureRange) {
        // The automatic range goes only to a server that knows it.
        if (EsSetLaserTemperatureRange(chosen.laserTemperatureRange))
            laserTemperatureRange = chosen.laserTemperatureRange;
        if (progress.Stopped())
            return;
    }

    // These two stay in the driver and in its record; no command goes out for them here.
    homeExitDirection = chosen.homeCounterClockwise;
    parkHeadAtShutDown = chosen.parkHead;
    // Without a power lock its switch and the spiral choice are both passed over. The spiral
    // choice reaches the tracker when the search parameters are next sent, by EditTrackerSettings
    // or by the initialisation.
    if (shown.powerLockAvailable) {
        spiralSearchEnabled = chosen.spiralSearch;
        if (EsSetSystemParameter(kParamPowerLockOn, chosen.powerLock ? 1 : 0)) {
            powerLockOn = chosen.powerLock;
            OnPowerLockStatusChanged();
        }
    }

    const int source = chosen.trigger + 1;
    if (source != triggerSource) {
        Reflector active;
        // A 6D probe triggered from outside measures in the triggered mode.
        if (source == 2 && GetActiveReflector(active).is6D)
            EsSetMeasurementMode(7);
        if (SetAndReadTriggerSource(source))
            triggerSource = source;
    }

    // A reference, so the assignments below change the driver's own parameters and not a copy.
    std::array<qint32, 4>& stored = triggerParameters; // clock, mode, start, delay
    if (chosen.clockTransition != stored[0] || chosen.externalMode != stored[1] ||
        chosen.startSignal != stored[2] || chosen.minimalDelayMs != stored[3]) {
        // A mode outside 0 to 2 is dropped and the stored one stays, while the other three are
        // still taken over. Clock and start are reduced to 0 or 1, so a 5 would be sent as 1.
        if (chosen.externalMode >= 0 && chosen.externalMode <= 2)
            stored[1] = chosen.externalMode;
        stored[0] = chosen.clockTransition != 0 ? 1 : 0;
        stored[2] = chosen.startSignal != 0 ? 1 : 0;
        stored[3] = chosen.minimalDelayMs;
        // After acceptance the parameters are read back, so the driver holds what the tracker
        // reports.
        if (EsSetExternalTriggerParameters(stored[0], stored[1], stored[2], stored[3]))
            EsGetExternalTriggerParameters();
    }
    progress.Close();
}

EsTrackerSettings RuvavESBase::ReadSpecificSettingsAT40x() {
    EsTrackerSettings shown;
    shown.powerLockAvailable = IsPowerLockAvailable();
    shown.powerLock = IsPowerLockOn();
    // Without an answer the switch keeps the record's default. That does no harm on applying,
    // because the change is judged against this same shown value.
    if (EsGetSystemParameter(kParamLevelCompensation)) {
        UpdateVXIRCLevelCompStatus(levelCompOn);
        shown.levelComp = levelCompOn;
    }
    // The driver's own value stands unless the tracker is asked below. Newer firmware is asked for
    // the outdoor mode instead, and only an older one that knows the power-lock mode is asked for
    // that.
    shown.powerLockMode = powerLockMode;
    if (newerFirmware)
        shown.outdoor = EsGetMeasurementMode() == kOutdoorMode;
    else if (SettingsKnowPowerLockMode())
        shown.powerLockMode = EsGetPowerLockMode();
    // Handed to the dialog only: nothing ever sends it back.
    if (emsconVersionMajor >= 3 && emsconVersionMinor >= 8 &&
        EsGetSystemParameter(kParamTiltDetection))
        shown.tiltDetection = tiltDetection;
    shown.weatherStation = WeatherSwitchOn();
    shown.camera = systemSettings.cameraEnabled != 0;
    shown.sensorBatteryWarning = sensorBatteryWarning;
    shown.controllerBatteryWarning = controllerBatteryWarning;
    return shown;
}

void RuvavESBase::ApplySpecificSettingsAT40x(const EsTrackerSettings& shown,
                                             const EsTrackerSettings& chosen) {
    SettingsProgress progress;
    const bool levelCompChanged = chosen.levelComp != shown.levelComp;
    // The profile decides whether the level compensator is switched before or after the other
    // settings. The late variant runs at the very end, once the window has closed, so a stop on
    // the way skips it.
    if (m_profile.levelCompSetBeforeSettings && levelCompChanged)
        SetLevelCompOn(chosen.levelComp, false, true);

    if (chosen.camera != (systemSettings.cameraEnabled != 0) ||
        chosen.weatherStation != WeatherSwitchOn()) {
        SystemSettings switches = SwitchesToSend();
        // Hold position and level are always sent as 1, as InitTrackerAT40x does too; only the
        // camera and the weather station are the operator's choice here.
        switches.holdPositionOnBeamBreak = 1;
        switches.nivelEnabled = 1;
        switches.cameraEnabled = chosen.camera ? 1 : 0;
        switches.weatherMonitor = chosen.weatherStation ? 2 : 0;
        SendSwitches(switches);
    }
    if (progress.Stopped())
        return;

    if (chosen.powerLock != shown.powerLock && shown.powerLockAvailable) {
        EsSetSystemParameter(kParamPowerLockOn, chosen.powerLock ? 1 : 0);
        OnPowerLockStatusChanged();
    }
    // The firmware decides which of the two choices counts: the power-lock mode for the older one,
    // the outdoor mode for the newer one. The other field of the record is ignored.
    if (!newerFirmware) {
        if (chosen.powerLockMode != powerLockMode && SettingsKnowPowerLockMode())
            EsSetSystemParameter(kParamPowerLockMode, chosen.powerLockMode);
    } else if (chosen.outdoor != shown.outdoor) {
        // Leaving the outdoor mode returns to the stationary mode that fits the stored time. A
        // stored 3.0 s gives mode 21, and after acceptance the time becomes that mode's 2.0 s. A
        // result of 0 sends nothing.
        const int mode = chosen.outdoor ? kOutdoorMode : StationaryModeFor(stationaryMeasTime);
        if (mode != 0) {
            if (EsSetMeasurementMode(mode)) {
                // Taken over only after acceptance, so a refusal leaves both mode and time as they
                // were.
                measurementMode = mode;
                if (mode != kOutdoorMode)
                    stationaryMeasTime = StationaryModeSeconds(mode);
            } else {
                BeepUser(48);
            }
        }
    }
    sensorBatteryWarning = chosen.sensorBatteryWarning;
    controllerBatteryWarning = chosen.controllerBatteryWarning;
    progress.Close();
    if (m_profile.levelCompSetAfterSettings && levelCompChanged)
        SetLevelCompAndReInitIfNeeded(chosen.levelComp);
}

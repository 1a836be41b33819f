// The synchronous commands, the waits on the server's state, and what each
// answer, failure answer and status event ends.
#include "framework/clock.h"
#include "framework/waits.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/emscon/ruvaveslink.h"
#include "ulvo/ulvolang.h"

#include <algorithm>
#include <numbers>

using namespace EsCodec;

namespace {

// System parameters the drivers read or write.
constexpr qint32 kParamPowerLockMode = 450;
// A value of 2 means on. EsSetLevelCompensation sends 2 or 0, and EndWaitOnAnswer reads every
// value other than 2 as off.
constexpr qint32 kParamLevelCompensation = 5002;

// Status events that end a wait.
constexpr qint32 kEventMeasurementModeSet = 17;
constexpr qint32 kEventTriggerSourceSet = 29;
constexpr qint32 kEventTriggerParametersSet = 41;
// Unlike the three events above, this one ends a wait for the profiles without
// eventsEndSettingWaits.
constexpr qint32 kEventLevelCompensationSet = 852;

// 90 degrees times this gives about 1.5708 radians.
constexpr double kDegreesToRadians = std::numbers::pi / 180.0;

// Milliseconds of the clock since `start`.
quint32 Since(quint32 start) {
    // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 10 gives 16
    // ms.
    return Clock::GetTickCount() - start;
}

} // namespace

// ---- Pending state ---------------------------------------------------------------

bool& RuvavESLink::PendingFlag(qint32 commandId) {
    // Returns a reference, so that the waiting sender and the answer's handling work on the same
    // flag. The three weather commands share one slot, hence an answer to one of them also ends a
    // wait for another.
    switch (commandId) {
    case cmdSetEnvironment:
    case cmdGetEnvironment:
    case cmdSetRefractiveIndices:
        return m_pending[cmdSetEnvironment];
    case cmdGetTriggerSource:
        // The AT40x drivers read the trigger source on the trigger flag.
        return m_profile.eventsEndSettingWaits ? m_pending[cmdGetTriggerSource]
                                               : m_pending[cmdSetTriggerSource];
    default:
        // Ids 1 to 144 have a slot of their own; 0, negative ids and 145 upwards fall back to the
        // general flag, which nearly any answer lowers.
        if (commandId > 0 && commandId < kCommandSlots)
            return m_pending[size_t(commandId)];
        return busyFlag;
    }
}

// Failures are kept by the exact id, not by the shared slots of PendingFlag: a refused
// cmdGetEnvironment does not mark cmdSetEnvironment as failed.
bool* RuvavESLink::FailedSlot(qint32 commandId) {
    return commandId > 0 && commandId < kCommandSlots ? &m_failed[size_t(commandId)] : nullptr;
}

// A state is 0 while waiting, 1 after success and 2 after failure. The constructor fills the slots
// with 1, so an idle slot does not look like a running wait. The motor commands share one slot, so
// an answer to any of them settles the wait of the others.
int& RuvavESLink::WaitState(qint32 commandId) {
    switch (commandId) {
    case cmdReleaseMotors:
    case cmdGoHome:
    case cmdJogByAngles:
    case cmdPointAt:
    case cmdVelocityDrive:
    case cmdFindReflector:
    case cmdGoHomeWithExitDirection:
        return m_state[cmdReleaseMotors];
    case cmdGetTipAdapters:
    case cmdGetActiveTipAdapter:
        return m_state[cmdGetTipAdapters];
    case cmdGetProbes:
    case cmdGetActiveProbe:
    case 110:
    case 112:
    case 113:
    case 136:
        return m_state[cmdGetProbes];
    default:
        // Clamping keeps the index inside the array: -5 uses slot 0 and 200 uses slot 144.
        return m_state[size_t(std::clamp(commandId, 0, kCommandSlots - 1))];
    }
}

// The map adds a lowered flag for a parameter met for the first time. References into a std::map
// stay valid when entries are added, so a wait may hold one while other parameters arrive.
bool& RuvavESLink::ParameterPending(qint32 parameter) {
    return m_parameterPending[parameter];
}

bool RuvavESLink::WaitForAnswer(double timeout, const std::function<bool()>& answered,
                                const bool* abort) {
    // The wait also ends when the link goes, so the question is asked once more afterwards: a lost
    // link without an answer gives false, while an answer that came before the loss still counts.
    return WaitUntil(
               timeout, [&] { return answered() || !LinkUp(); }, abort) &&
           answered();
}

bool RuvavESLink::WaitOnFlag(const CommandPacket& packet, bool& flag, double timeout,
                             bool abortable, bool failOnSendFailure) {
    // Raised before the packet goes out: raising it later could wipe out an answer already handled
    // and leave the wait to its time-out.
    flag = true;
    // An abort left from an earlier action must not end this wait. A wait that cannot be aborted
    // leaves the flag alone and passes null below.
    if (abortable)
        abortFlag = false;
    // The mark of an earlier failure is cleared, or it would turn this command's success into
    // false.
    bool* failed = FailedSlot(EsCodec::CommandIdOf(packet));
    if (failed)
        *failed = false;
    // Without failOnSendFailure a failed send still enters the wait, which ends early if the link
    // is down and otherwise runs to the time-out. The early return leaves the flag up.
    if (!SendCommand(packet) && failOnSendFailure)
        return false;
    const bool ended = WaitForAnswer(
        timeout, [&flag] { return !flag; }, abortable ? &abortFlag : nullptr);
    // A failure answer lowers the flag as well, so a fallen flag alone does not mean success: the
    // failure mark decides.
    return ended && !(failed && *failed);
}

bool RuvavESLink::WaitOnState(const CommandPacket& packet, int& state, double timeout,
                              bool abortable, bool failOnSendFailure) {
    // The state tells success from failure by itself, so no failure mark is read here: a state of
    // 2 ends the wait and returns false.
    state = 0;
    if (abortable)
        abortFlag = false;
    if (!SendCommand(packet) && failOnSendFailure)
        return false;
    return WaitForAnswer(
               timeout, [&state] { return state != 0; }, abortable ? &abortFlag : nullptr) &&
           state == 1;
}

bool RuvavESLink::ServerAtLeast(int major, int minor) const {
    // The version is held as a decimal number, so (2, 3) asks for 2.3. The small margin absorbs
    // rounding of the sum. The minor part must be one digit: (2, 10) would ask for 3.0.
    return emsconVersion >= major + 0.1 * minor - 1e-9;
}

// ---- Senders, in the order of their command ids -----------------------------------

bool RuvavESLink::EsGetSystemStatus() {
    // While a stop is requested no status is asked for, and the caller sees the same false as for
    // a time-out.
    if (stopFlag)
        return false;
    return WaitOnFlag(Command(cmdGetSystemStatus), PendingFlag(cmdGetSystemStatus),
                      settings.getStatusTimeOut, false);
}

bool RuvavESLink::EsGetTrackerStatus() {
    if (m_profile.trackerStatusNeedsVersion2 && !ServerAtLeast(2, 0))
        return false;
    return WaitOnFlag(Command(cmdGetTrackerStatus), PendingFlag(cmdGetTrackerStatus),
                      settings.getStatusTimeOut, false);
}

bool RuvavESLink::EsSetLaserTemperatureRange(int range) {
    // Range 3 is held back from servers before 3.0; the other ranges are sent without a version
    // test.
    if (range == 3 && !ServerAtLeast(3, 0))
        return false;
    // A wait on the general flag ends with the next successful answer to any command but the
    // system status. A failure answer to this command does not lower it, so a refusal shows as the
    // time-out.
    return WaitOnFlag(SetLaserTemperatureRange(range), busyFlag, 20.0, false);
}

bool RuvavESLink::EsSetUnits() {
    return WaitOnFlag(SetUnits(), busyFlag, 2.0, false);
}

bool RuvavESLink::EsInitialize() {
    constexpr double kInitializeTimeout = 1000.0;
    // The answer lowers the flag for both kinds of profile but sets the state to 1 just for those
    // without eventsEndSettingWaits. A failure answer ends neither wait, which leaves the
    // time-out, an abort or a lost link.
    if (m_profile.eventsEndSettingWaits)
        return WaitOnFlag(Command(cmdInitialize), PendingFlag(cmdInitialize), kInitializeTimeout,
                          true);
    return WaitOnState(Command(cmdInitialize), WaitState(cmdInitialize), kInitializeTimeout, true);
}

bool RuvavESLink::EsReleaseMotors() {
    int& state = WaitState(cmdReleaseMotors);
    state = 0;
    abortFlag = false;
    // The motor commands share this state, so a failed send marks it 2 instead of leaving it at 0,
    // as if an answer were still due. WaitOnState would leave it at 0.
    if (!SendCommand(cmdReleaseMotors)) {
        state = 2;
        return false;
    }
    return WaitForAnswer(
               5.0, [&state] { return state != 0; }, &abortFlag) &&
           state == 1;
}

bool RuvavESLink::EsOpenCameraView(double timeout) {
    return WaitOnFlag(Command(cmdOpenCameraView), PendingFlag(cmdOpenCameraView), timeout, true);
}

bool RuvavESLink::EsPark() {
    return WaitOnFlag(Command(cmdPark), busyFlag, 3.0, true);
}

bool RuvavESLink::EsSetEnvironment(double temperature, double pressure, double humidity) {
    return WaitOnFlag(SetEnvironment(temperature, pressure, humidity),
                      PendingFlag(cmdSetEnvironment), m_profile.weatherSetTimeout, true);
}

bool RuvavESLink::EsGetEnvironment() {
    bool& flag = PendingFlag(cmdGetEnvironment);
    const bool answered =
        WaitOnFlag(Command(cmdGetEnvironment), flag, settings.readWeatherTimeOut, false);
    // Lowered after a time-out too, because setting the environment and the refractive indices
    // uses the same slot.
    flag = false;
    return answered;
}

bool RuvavESLink::EsSetRefractiveIndices(double interferometer, double adm) {
    return WaitOnFlag(SetRefractiveIndices(interferometer, adm),
                      PendingFlag(cmdSetRefractiveIndices), m_profile.weatherSetTimeout, true);
}

bool RuvavESLink::EsSetMeasurementMode(int mode) {
    // With eventsEndSettingWaits the mode counts as set when its status event arrives, not when
    // the command is answered. The other profiles take the answer itself and allow it 15 s.
    if (m_profile.eventsEndSettingWaits)
        return WaitOnFlag(SetMeasurementMode(mode), PendingFlag(cmdSetMeasurementMode), 3.0, false);
    return WaitOnState(SetMeasurementMode(mode), WaitState(cmdSetMeasurementMode), 15.0, false);
}

int RuvavESLink::EsGetMeasurementMode() {
    if (!WaitOnFlag(Command(cmdGetMeasurementMode), busyFlag, 5.0, false))
        return 0;
    // EndWaitOnAnswer has stored the mode from the answer before the general flag fell.
    return measurementMode;
}

bool RuvavESLink::EsSetCoordinateSystem() {
    return WaitOnFlag(SetCoordinateSystem(), PendingFlag(cmdSetCoordinateSystem), 3.0, false);
}

bool RuvavESLink::EsSetStationaryParameters(double seconds) {
    // The packet is empty when the builder refuses the values; then nothing is sent. The stored
    // time changes after a successful wait, so a failed call keeps the former one.
    const std::optional<CommandPacket> packet = SetStationaryParameters(seconds, 1);
    if (!packet || !WaitOnFlag(*packet, busyFlag, 5.0, false, true))
        return false;
    stationaryMeasTime = seconds;
    return true;
}

bool RuvavESLink::EsSetContinuousTimeParameters(double rate, int count) {
    const std::optional<CommandPacket> packet = SetContinuousTimeParameters(rate, count);
    return packet && WaitOnFlag(*packet, busyFlag, 3.0, false, true);
}

bool RuvavESLink::EsSetContinuousDistanceParameters(double distance, int first, int second) {
    return WaitOnFlag(SetContinuousDistanceParameters(distance, first, second), busyFlag, 3.0,
                      false);
}

bool RuvavESLink::EsSetReflector(int reflectorId) {
    return WaitOnState(SetReflector(reflectorId), WaitState(cmdSetReflector),
                       m_profile.setReflectorTimeout, true);
}

bool RuvavESLink::EsGetReflectors() {
    // EndWaitOnAnswer does not settle this state: success comes from the handler of the list,
    // while a failure answer sets it to 2 at once.
    return WaitOnState(Command(cmdGetReflectors), WaitState(cmdGetReflectors), 20.0, true);
}

bool RuvavESLink::EsSetSearchParameters(double radius, double seconds) {
    const std::optional<CommandPacket> packet = SetSearchParameters(radius, seconds);
    if (!packet || !WaitOnState(*packet, WaitState(cmdSetSearchParameters),
                                m_profile.searchParametersTimeout, true))
        return false;
    // Kept after the server accepted them, so the stored search values are not those of a refused
    // or unanswered command.
    searchRadius = radius;
    searchSeconds = seconds;
    return true;
}

bool RuvavESLink::EsSetAdmParameters(double stabilityTolerance, int retryTimeFrameMs, int retries) {
    return WaitOnFlag(SetAdmParameters(stabilityTolerance, retryTimeFrameMs, retries),
                      PendingFlag(cmdSetAdmParameters), 30.0, false);
}

bool RuvavESLink::EsGetAdmParameters() {
    return WaitOnFlag(Command(cmdGetAdmParameters), busyFlag, 10.0, false);
}

bool RuvavESLink::EsSetSystemSettings(const SystemSettings& switches) {
    // Such a profile reports success before it is connected, but the switches are not stored as
    // the server's.
    if (m_profile.setSystemSettingsTrueWithoutSocket && !m_socket)
        return true;
    // With eventsEndSettingWaits the state turns to 1 when the settings are read back, that is on
    // the answer to cmdGetSystemSettings; the set command's own answer does not end the wait. Here
    // the state goes with these profiles and the flag with the others, the reverse of
    // EsSetMeasurementMode.
    const bool answered =
        m_profile.eventsEndSettingWaits
            ? WaitOnState(SetSystemSettings(switches), WaitState(cmdSetSystemSettings), 10.0, false)
            : WaitOnFlag(SetSystemSettings(switches), PendingFlag(cmdSetSystemSettings), 5.0,
                         false);
    if (answered)
        systemSettings = switches;
    return answered;
}

bool RuvavESLink::EsGetSystemSettings() {
    return WaitOnFlag(
        Command(cmdGetSystemSettings),
        m_profile.eventsEndSettingWaits ? PendingFlag(cmdGetSystemSettings) : busyFlag, 3.0, false);
}

bool RuvavESLink::EsStartMeasurement(int expected, bool wait) {
    // The start goes out even if the server has not become ready within 3 s; the result of this
    // wait is not used.
    WaitWhileEsNotReady(3.0);
    // All counters are reset before the start is sent, so that results arriving during the wait
    // are counted for this measurement and not wiped out afterwards.
    expectedResults = expected;
    receivedResults = 0;
    resultRefused = false;
    weatherDropSaid = false;
    deviationDropSaid = false;
    scanRecords = 0;
    // A scan end still pending from before would otherwise be reported by OnDataMessage as the end
    // of the new scan.
    scanEndPending = false;
    // Up until the start is answered, whether the sender waits or not.
    PendingFlag(cmdStartMeasurement) = true;
    // Without the wait the return value says that the packet went out, not that the server
    // accepted it. The pending flag stays up until the answer or a failure lowers it.
    if (!wait) {
        measurementRunning = true;
        return SendCommand(cmdStartMeasurement);
    }
    // The start's own flag: the general one is cleared by any answer, which
    // would let a start the server never answered pass as answered.
    return WaitOnFlag(Command(cmdStartMeasurement), PendingFlag(cmdStartMeasurement),
                      kStartAnswerSeconds, true, true);
}

bool RuvavESLink::EsStopMeasurement() {
    // This wait ignores the abort flag, so an abort that led to the stop does not cut it short.
    return WaitOnFlag(Command(cmdStopMeasurement), PendingFlag(cmdStopMeasurement),
                      m_profile.stopCommandTimeout, false);
}

bool RuvavESLink::EsChangeFace() {
    return WaitOnState(Command(cmdChangeFace), WaitState(cmdChangeFace),
                       m_profile.changeFaceTimeout, false);
}

bool RuvavESLink::EsGoToPosition(double horizontal, double vertical, double distance, bool withAdm,
                                 double timeout) {
    return WaitOnState(GoToPosition(horizontal, vertical, distance, withAdm ? 1 : 0),
                       WaitState(cmdGoToPosition), timeout, true);
}

bool RuvavESLink::EsJogByAngles(double horizontalDegrees, double verticalDegrees) {
    // A jog of 90 and 45 degrees goes out as about -1.5708 and 0.7854 radians. The wait uses the
    // state shared by the motor commands.
    return WaitOnState(
        JogByAngles(-horizontalDegrees * kDegreesToRadians, verticalDegrees * kDegreesToRadians),
        WaitState(cmdJogByAngles), m_profile.jogTimeout, true);
}

bool RuvavESLink::EsPointAt(double horizontal, double vertical, double distance) {
    return WaitOnState(EsCodec::PointAt(horizontal, vertical, distance), WaitState(cmdPointAt),
                       10.0, true);
}

bool RuvavESLink::EsMoveNivelToPosition(int quadrant) {
    // Quadrants 1 to 4 sit at the server's positions 2, 1, 0 and 3.
    static constexpr std::array<qint32, 4> kPositionOfQuadrant{2, 1, 0, 3};
    // Checked before the table is indexed. Quadrant 1 reads entry 0 and goes to position 2;
    // quadrant 4 reads entry 3 and goes to position 3.
    if (quadrant < 1 || quadrant > 4)
        return false;
    // The wait is written out because its two ends differ: an abort also stops the tracker, and a
    // time-out after 10 s shows a text. A failure answer to this command does not lower the flag
    // and so ends in the time-out.
    bool& flag = PendingFlag(cmdMoveNivelToPosition);
    flag = true;
    SendCommand(MoveNivelToPosition(kPositionOfQuadrant[size_t(quadrant - 1)]));
    const quint32 start = Clock::GetTickCount();
    while (flag) {
        if (abortFlag) {
            Stop(0);
            return false;
        }
        if (Since(start) >= 10000) {
            SetStatusText(UlvoLang.Translate(QStringLiteral("GoNivelPosition time out")));
            return false;
        }
        Delay(0.1, 1);
    }
    return true;
}

bool RuvavESLink::EsFindReflector(double distance) {
    return WaitOnState(FindReflector(distance), WaitState(cmdFindReflector),
                       m_profile.findReflectorTimeout, true);
}

bool RuvavESLink::EsGetDirection() {
    return WaitOnFlag(Command(cmdGetDirection), PendingFlag(cmdGetDirection),
                      m_profile.directionTimeout, true);
}

bool RuvavESLink::EsSetStatisticsMode() {
    return WaitOnFlag(SetStatisticsMode(), PendingFlag(cmdSetStatisticsMode), 10.0, false);
}

bool RuvavESLink::EsSetCameraParameters(int first, int second, int third) {
    return WaitOnState(SetCameraParameters(first, second, third), WaitState(cmdSetCameraParameters),
                       30.0, false);
}

bool RuvavESLink::EsGetCameraParameters() {
    return WaitOnState(Command(cmdGetCameraParameters), WaitState(cmdGetCameraParameters), 30.0,
                       false);
}

bool RuvavESLink::EsGetFirstModuleVersion() {
    return WaitOnFlag(Command(cmdGetFirstModuleVersion), PendingFlag(cmdGetFirstModuleVersion),
                      settings.getStatusTimeOut, false);
}

bool RuvavESLink::EsGetSystemInformation() {
    return WaitOnFlag(Command(cmdGetSystemInformation), PendingFlag(cmdGetSystemInformation),
                      settings.getStatusTimeOut, false);
}

bool RuvavESLink::EsGetSecondModuleVersion() {
    return WaitOnFlag(Command(cmdGetSecondModuleVersion), PendingFlag(cmdGetSecondModuleVersion),
                      settings.getStatusTimeOut, false);
}

bool RuvavESLink::EsSetTriggerSource(int source) {
    // With eventsEndSettingWaits the flag falls on the status event for the trigger source;
    // otherwise the answer lowers it. A failure answer ends the wait for both.
    return WaitOnFlag(SetTriggerSource(source), PendingFlag(cmdSetTriggerSource), 5.0, false);
}

bool RuvavESLink::EsGetTriggerSource() {
    return WaitOnFlag(Command(cmdGetTriggerSource), PendingFlag(cmdGetTriggerSource), 5.0, false);
}

bool RuvavESLink::EsGetFace() {
    return WaitOnState(Command(cmdGetFace), WaitState(cmdGetFace), 10.0, true);
}

bool RuvavESLink::EsGetProbes(double timeout) {
    // The active probe and several other commands use this same state. The handler of the list
    // reports success; EndWaitOnAnswer leaves the state alone for this command.
    return WaitOnState(Command(cmdGetProbes), WaitState(cmdGetProbes), timeout, true);
}

bool RuvavESLink::EsGetTipAdapters() {
    return WaitOnState(Command(cmdGetTipAdapters), WaitState(cmdGetTipAdapters), 5.0, true);
}

bool RuvavESLink::EsGetActiveTipAdapter() {
    return WaitOnState(Command(cmdGetActiveTipAdapter), WaitState(cmdGetActiveTipAdapter), 5.0,
                       true);
}

bool RuvavESLink::EsSetExternalTriggerParameters(int clockTransition, int mode, int startSignal,
                                                 int minimalDelayMs) {
    // A failure answer ends this wait early just for profiles with eventsEndSettingWaits; the
    // others wait out the 5 s.
    return WaitOnFlag(
        SetExternalTriggerParameters(clockTransition, mode, startSignal, minimalDelayMs),
        PendingFlag(cmdSetExternalTriggerParameters), 5.0, false);
}

bool RuvavESLink::EsGetExternalTriggerParameters() {
    return WaitOnFlag(Command(cmdGetExternalTriggerParameters),
                      PendingFlag(cmdGetExternalTriggerParameters), 5.0, false);
}

bool RuvavESLink::EsGetActiveProbe() {
    return WaitOnState(Command(cmdGetActiveProbe), WaitState(cmdGetActiveProbe), 5.0, true);
}

bool RuvavESLink::EsSetSystemParameter(int parameter, int value) {
    if (m_profile.setSystemParameterTrueWithoutSocket && !m_socket)
        return true;
    // A failed send returns at once instead of waiting, and leaves the state at 0.
    return WaitOnState(SetSystemParameter(parameter, value), WaitState(cmdSetSystemParameter), 5.0,
                       true, true);
}

bool RuvavESLink::EsGetSystemParameter(int parameter) {
    // The answer names its parameter, and that parameter's flag is lowered. Reading the power-lock
    // mode therefore does not end a wait for the level compensation.
    return WaitOnFlag(GetSystemParameter(parameter), ParameterPending(parameter), 5.0, false);
}

bool RuvavESLink::EsGetLevelCompensation() {
    // False stands both for compensation off and for no answer, so a caller cannot tell them apart
    // here.
    return EsGetSystemParameter(kParamLevelCompensation) && levelCompOn;
}

int RuvavESLink::EsGetPowerLockMode() {
    return EsGetSystemParameter(kParamPowerLockMode) ? powerLockMode : -1;
}

bool RuvavESLink::EsSetLevelCompensation(bool on, double timeout) {
    // The wait watches its own flag, which the answer to the command does not lower:
    // EndWaitOnEvent does so when the server reports the change. It cannot be aborted.
    levelCompPending = true;
    SendCommand(SetSystemParameter(kParamLevelCompensation, on ? 2 : 0));
    return WaitForAnswer(
        timeout, [this] { return !levelCompPending; }, nullptr);
}

bool RuvavESLink::EsGetMeasurementStatus() {
    if (m_profile.measurementStatusNeedsVersion2 && !ServerAtLeast(2, 0))
        return false;
    // A negative time-out in the profile, such as -1, means that the general status time-out of
    // the settings is used; 0 or more is taken as it stands.
    const double timeout = m_profile.measurementStatusTimeout < 0
                               ? settings.getStatusTimeOut
                               : m_profile.measurementStatusTimeout;
    return WaitOnFlag(Command(cmdGetMeasurementStatus), PendingFlag(cmdGetMeasurementStatus),
                      timeout, false);
}

bool RuvavESLink::EsGetReflectorPosition(double timeout) {
    return WaitOnState(Command(cmdGetReflectorPosition), WaitState(cmdGetReflectorPosition),
                       timeout, true);
}

bool RuvavESLink::EsGetPartTemperature() {
    // With the link down the send fails and the call returns at once with the flag still up;
    // ReadPartTemperature lowers it.
    return WaitOnFlag(Command(cmdGetPartTemperature), PendingFlag(cmdGetPartTemperature),
                      settings.readWeatherTimeOut, false, true);
}

bool RuvavESLink::EsGetTrackerInformation() {
    return WaitOnFlag(Command(cmdGetTrackerInformation), PendingFlag(cmdGetTrackerInformation),
                      settings.getStatusTimeOut, false);
}

bool RuvavESLink::EsGoAndMeasure(double horizontal, double vertical, double distance,
                                 double timeout) {
    bool& flag = PendingFlag(cmdGoAndMeasure);
    flag = true;
    abortFlag = false;
    weatherDropSaid = false;
    deviationDropSaid = false;
    // The profile decides what has to be over before the move: the server's busy state or the
    // tracker's working state. The command goes out after 5 s at the latest, whatever the wait
    // returned.
    if (m_profile.waitsForStop)
        WaitWhileEsServerBusy(5.0);
    else
        WaitWhileEsServerWorking(5.0);
    SendCommand(GoAndMeasure(horizontal, vertical, distance));
    // The flag falls when the measured point is handled, not when the command is acknowledged, so
    // the time-out has to cover both the move and the measurement.
    return WaitForAnswer(
        timeout, [&flag] { return !flag; }, &abortFlag);
}

bool RuvavESLink::EsSetProbe(int probeId) {
    return WaitOnState(SetProbe(probeId), WaitState(cmdSetProbe), 5.0, true);
}

bool RuvavESLink::EsGetAtrInformation() {
    return WaitOnFlag(Command(cmdGetAtrInformation), PendingFlag(cmdGetAtrInformation), 10.0,
                      false);
}

bool RuvavESLink::EsGetVersionText() {
    return WaitOnFlag(Command(cmdGetVersionText), PendingFlag(cmdGetVersionText), 2.0, false);
}

// ---- Waits on the server's state ---------------------------------------------------

bool RuvavESLink::WaitSecondsUnlessAborted(double seconds) {
    const quint32 start = Clock::GetTickCount();
    // Ends early once a distance is valid, otherwise on an abort, a lost link or the time. The
    // state is looked at about every 0.3 s.
    while (!m_status->validDistance && !abortFlag && LinkUp() && Since(start) < seconds * 1000.0)
        Delay(0.3, 1);
    // Time that simply ran out gives false: the result tells whether a valid distance is there.
    return m_status->validDistance;
}

namespace {

// The loop of the three server waits: shows the text while the condition
// holds, pumping messages in 10 ms steps until it ends, the abort flag is
// set, the link is gone (the server's state cannot change then) or the time
// has passed.
template <typename Holds>
bool WaitWhile(RuvavESLink& driver, const char* text, double seconds, Holds holds) {
    // With nothing to wait for, the display is left alone and no text flashes up.
    if (!holds())
        return true;
    driver.SetBufferText(UlvoLang.Translate(QString::fromUtf8(text)));
    const quint32 start = Clock::GetTickCount();
    // The abort flag is read as it stands and not reset, so an abort already requested ends the
    // wait before its first step.
    while (holds() && !driver.abortFlag && driver.LinkUp() && Since(start) < seconds * 1000.0)
        Delay(0.01, 1);
    driver.SetBufferText(QString());
    // The condition is asked again, so one that ended during the last step still counts as
    // success, and an abort or time-out gives false while it holds.
    return !holds();
}

} // namespace

bool RuvavESLink::WaitWhileEsNotReady(double seconds) {
    // m_ready points into the status flags handed to the constructor, so it is read anew at each
    // step.
    return WaitWhile(*this, "emScon not ready.  Waiting...", seconds, [this] { return !*m_ready; });
}

bool RuvavESLink::WaitWhileEsServerWorking(double seconds) {
    return WaitWhile(*this, "emScon server working.  Waiting...", seconds,
                     [this] { return IsTrackerBusy(); });
}

bool RuvavESLink::WaitWhileEsServerBusy(double seconds) {
    return WaitWhile(*this, "emScon server busy.  Waiting...", seconds,
                     [this] { return m_status->serverBusy; });
}

// ---- What answers, failures and events end -------------------------------------------

void RuvavESLink::EndWaitOnAnswer(const CommandAnswer& answer) {
    // Lowers or sets what the sender of this command watches. The choice between flag and state
    // here must match the one in the sender, or its wait runs to the time-out although the answer
    // came.
    const qint32 id = answer.commandId;
    switch (id) {
    case cmdGetSystemStatus:
        // Leaving the general flag up keeps a status query from ending the wait of another command
        // that is still unanswered.
        PendingFlag(id) = false;
        // The only answer that leaves the general flag as it is.
        return;
    case cmdInitialize:
        m_status->started = true;
        PendingFlag(id) = false;
        // Profiles with eventsEndSettingWaits do not count as initialized on this answer alone;
        // for them just the start is noted and the flag lowered.
        if (!m_profile.eventsEndSettingWaits) {
            m_status->initialized = true;
            WaitState(id) = 1;
        }
        break;
    case cmdReleaseMotors:
    case cmdGoHome:
    case cmdJogByAngles:
    case cmdPointAt:
    case cmdVelocityDrive:
    case cmdFindReflector:
    case cmdGoHomeWithExitDirection:
    case cmdSetReflector:
    case cmdSetSearchParameters:
    case cmdChangeFace:
    case cmdGoToPosition:
    case cmdSetCameraParameters:
    case cmdGetCameraParameters:
    case cmdGetFace:
    case cmdSetSystemParameter:
    case cmdGetReflectorPosition:
    case cmdSetProbe:
        // WaitState maps the motor commands to their shared slot, so the answer to a jog sets the
        // same state as one to cmdPointAt.
        WaitState(id) = 1;
        break;
    case 113:
    case 136:
        // These two share the probe state. Setting it to 0 keeps it at waiting, so their answers
        // do not pass for the arrival of the probes.
        WaitState(id) = 0;
        break;
    case cmdSetMeasurementMode:
        // With eventsEndSettingWaits the sender waits for the status event, and this answer must
        // not end its wait early.
        if (!m_profile.eventsEndSettingWaits)
            WaitState(id) = 1;
        break;
    case cmdGetMeasurementMode:
        // An answer with another payload leaves the former mode in place.
        if (const auto* mode = std::get_if<IntAnswer>(&answer.payload))
            measurementMode = mode->value;
        break;
    case cmdSetTriggerSource:
    case cmdSetExternalTriggerParameters:
        if (!m_profile.eventsEndSettingWaits)
            PendingFlag(id) = false;
        break;
    case cmdSetSystemSettings:
        // With eventsEndSettingWaits the answer to the set command ends nothing but the general
        // wait; reading the settings back confirms them, in the next case.
        if (!m_profile.eventsEndSettingWaits)
            PendingFlag(id) = false;
        break;
    case cmdGetSystemSettings:
        if (m_profile.eventsEndSettingWaits) {
            // One answer serves two waits: the reader's flag and the state that
            // EsSetSystemSettings watches for these profiles.
            PendingFlag(id) = false;
            WaitState(cmdSetSystemSettings) = 1;
        }
        break;
    case cmdGetSystemInformation:
        // Replaces the type code that the constructor took from the profile. The flag falls even
        // when the payload does not fit, and the former code then stays.
        if (const auto* info = std::get_if<SystemInformationAnswer>(&answer.payload))
            trackerTypeCode = info->fields[6];
        PendingFlag(id) = false;
        break;
    case cmdGetSystemParameter:
        if (const auto* parameter = std::get_if<SystemParameterAnswer>(&answer.payload)) {
            switch (parameter->parameter) {
            case kParamPowerLockMode:
                // A value outside 0 to 2, such as 5, leaves the former mode, yet the wait below
                // still ends.
                if (parameter->value >= 0 && parameter->value <= 2)
                    powerLockMode = parameter->value;
                break;
            case kParamLevelCompensation:
                levelCompOn = parameter->value == 2;
                break;
            default:
                break;
            }
            // Lowered after the value is stored, so that the sender reads the new one. Without a
            // fitting payload the parameter is unknown and its wait goes on.
            ParameterPending(parameter->parameter) = false;
        }
        break;
    case cmdGetTrackerStatus:
    case cmdOpenCameraView:
    case cmdSetEnvironment:
    case cmdGetEnvironment:
    case cmdSetRefractiveIndices:
    case cmdSetCoordinateSystem:
    case cmdSetAdmParameters:
    case cmdStartMeasurement:
    case cmdStopMeasurement:
    case cmdMoveNivelToPosition:
    case cmdGetDirection:
    case cmdSetStatisticsMode:
    case cmdGetFirstModuleVersion:
    case cmdGetSecondModuleVersion:
    case cmdGetTriggerSource:
    case cmdGetExternalTriggerParameters:
    case cmdGetMeasurementStatus:
    case cmdGetPartTemperature:
    case cmdGetTrackerInformation:
    case cmdGetAtrInformation:
    case cmdGetMeteoStation:
    case cmdGetVersionText:
        PendingFlag(id) = false;
        break;
    default:
        // The list and probe answers end their waits in their handlers, the
        // go-and-measure wait ends with its point; other answers end only
        // the general wait.
        break;
    }
    // Any answer that gets here ends a wait on the general flag, whichever command it belongs to.
    // Two commands that both wait on it must therefore not overlap.
    busyFlag = false;
}

void RuvavESLink::EndWaitOnFailure(const CommandAnswer& answer) {
    const qint32 id = answer.commandId;
    // Marked for each catalogue id, even where the wait is not ended below. WaitOnFlag reads the
    // mark once its flag has fallen.
    if (bool* failed = FailedSlot(id))
        *failed = true;
    // Status 1 raises the busy state that WaitWhileEsServerBusy watches.
    if (answer.status == 1)
        m_status->serverBusy = true;
    switch (id) {
    case cmdReleaseMotors:
    case cmdGoHome:
    case cmdJogByAngles:
    case cmdPointAt:
    case cmdVelocityDrive:
    case cmdFindReflector:
    case cmdGoHomeWithExitDirection:
    case cmdSetReflector:
    case cmdGetReflectors:
    case cmdSetSearchParameters:
    case cmdChangeFace:
    case cmdGoToPosition:
    case cmdSetCameraParameters:
    case cmdGetCameraParameters:
    case cmdGetFace:
    case cmdGetTipAdapters:
    case cmdSetSystemParameter:
    case cmdGetReflectorPosition:
    case cmdGetProbes:
    case cmdGetActiveProbe:
    case 110:
    case 112:
    case 113:
    case 136:
        // 2 ends the wait like a success does, but WaitOnState returns true for 1 alone.
        WaitState(id) = 2;
        break;
    case cmdSetProbe:
        // Without this profile setting a refused probe shows as the 5 s time-out of EsSetProbe.
        if (m_profile.setProbeFailureEndsWait)
            WaitState(id) = 2;
        break;
    case cmdSetMeasurementMode:
        // Follows the choice in EsSetMeasurementMode: flag with eventsEndSettingWaits, state
        // without.
        if (m_profile.eventsEndSettingWaits)
            PendingFlag(id) = false;
        else
            WaitState(id) = 2;
        break;
    case cmdSetSystemSettings:
        // The reverse of the case above, because EsSetSystemSettings watches the state with
        // eventsEndSettingWaits and the flag without.
        if (m_profile.eventsEndSettingWaits)
            WaitState(id) = 2;
        else
            PendingFlag(id) = false;
        break;
    case cmdStartNivelMeasurement:
        if (!m_profile.eventsEndSettingWaits)
            PendingFlag(id) = false;
        break;
    case cmdSetExternalTriggerParameters:
    case cmdGetExternalTriggerParameters:
        if (m_profile.eventsEndSettingWaits)
            PendingFlag(id) = false;
        break;
    case cmdGetTrackerStatus:
    case cmdOpenCameraView:
    case cmdGetEnvironment:
    case cmdSetAdmParameters:
    case cmdStopMeasurement:
    case cmdSetTriggerSource:
    case cmdGetTriggerSource:
    case cmdGetAtrInformation:
    case cmdGetMeteoStation:
    case cmdGetPartTemperature:
        PendingFlag(id) = false;
        break;
    case cmdStartMeasurement:
        PendingFlag(id) = false;
        // Of the failures, this one alone also lowers the general flag.
        busyFlag = false;
        break;
    case cmdGoAndMeasure:
        if (!m_profile.eventsEndSettingWaits)
            PendingFlag(id) = false;
        break;
    default:
        // Every other failure leaves its wait to the time-out.
        break;
    }
}

// The counterpart of EndWaitOnAnswer for settings that the server confirms by a status event.
// Events outside these four end no wait here.
void RuvavESLink::EndWaitOnEvent(qint32 event) {
    switch (event) {
    case kEventMeasurementModeSet:
        if (m_profile.eventsEndSettingWaits)
            PendingFlag(cmdSetMeasurementMode) = false;
        break;
    case kEventTriggerSourceSet:
        if (m_profile.eventsEndSettingWaits)
            PendingFlag(cmdSetTriggerSource) = false;
        break;
    case kEventTriggerParametersSet:
        if (m_profile.eventsEndSettingWaits)
            PendingFlag(cmdSetExternalTriggerParameters) = false;
        break;
    case kEventLevelCompensationSet:
        // The test is the other way round here: the event lowers the flag for profiles without
        // eventsEndSettingWaits.
        if (!m_profile.eventsEndSettingWaits)
            levelCompPending = false;
        break;
    default:
        break;
    }
}

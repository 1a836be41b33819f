// The AT960/930's level operations on its inclination sensor: the level
// measurement, the current inclination, the level monitor and its windows,
// and the level compensation. Each needs firmware that reads the sensor.
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmflevel.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr int kLevelFirmwareMajor = 1;
constexpr int kLevelFirmwareMinor = 1;
// The gravity wait looks at stopFlag and gravityState after each pause of this length, so it
// notices a stop or a completion about 0.01 seconds later.
constexpr double kGravityPollPause = 0.01; // seconds
constexpr const char* kNoFunction =
    "Your Installed Firmware, v.%s\nDoes not support this function.";
constexpr const char* kNoOtgFunction =
    "Your Installed Firmware, v.%s\nDoes not support the OTG function.";

// Completion states of the gravity measurement.
constexpr int kPending = 0;
constexpr int kFinished = 1;
constexpr int kFailed = 2;

} // namespace

bool RuvavLMFLowLevel::LevelFirmwareSupported(QString& installed) {
    // Filled before the comparison, so callers can show the version when the answer is false. With
    // the limits above, 1.0 is refused and 1.1 passes.
    installed = lmfTracker->FirmwareVersion();
    return IsVersionAtLeast(installed, kLevelFirmwareMajor, kLevelFirmwareMinor);
}

// The text is a printf format and must hold exactly one %s, which takes the installed version.
bool RuvavLMFLowLevel::LevelFirmwareOrUpgradeBox(const char* text) {
    QString installed;
    if (LevelFirmwareSupported(installed))
        return true;
    // The box stands for the function the operator asked for: it shows
    // without an operator as well.
    MessageBox(QString::asprintf(text, qUtf8Printable(installed)), Tr("Upgrade Firmware"),
               kErrorBox);
    return false;
}

bool RuvavLMFLowLevel::LevelMonitorAllowed() {
    QString installed;
    if (LevelFirmwareSupported(installed))
        return true;
    // The monitor operations report old firmware through the failure report, where
    // LevelFirmwareOrUpgradeBox opens a message box instead.
    LmfFailure::ReportGeneralFailure(
        *this, {"Exception when trying to toggle level monitor. A firmware update is required.",
                "Toggle Level Monitor Failed"});
    return false;
}

// ---- The level measurement and the current inclination --------------------------------------

bool RuvavLMFLowLevel::MeasureLevel(Transform& frame, QString& name, QStringList&) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("MeasureLevel", [&] {
        if (!LevelFirmwareOrUpgradeBox(kNoFunction))
            return false;
        name = QString::asprintf("LMF %s Level Meas", qUtf8Printable(m_SysInfo.serial));
        // A stop left over from an earlier operation must not end this wait.
        stopFlag = false;
        // Set before the request goes out. Set afterwards, it could overwrite a completion that
        // had already arrived, and the loop below would keep waiting.
        gravityState = kPending;
        if (!RequestLmfGravityMeasurement(*this, lmfTracker))
            return false;
        // The wait has no time limit of its own. It ends when gravityState leaves kPending or when
        // stopFlag is set, so whatever completes the measurement must store kFinished or kFailed.
        do {
            Delay(kGravityPollPause, 1);
            if (stopFlag) {
                // An operator's stop also has to end the measurement on the tracker, because
                // leaving the loop would only end the wait for it.
                lmfTracker->Measurement()->StopMeasurement();
                gravityState = kFailed;
                return false;
            }
        } while (gravityState == kPending);
        if (gravityState != kFinished)
            return false;
        // The frame is read only after a finished measurement. If the read fails, gravityState
        // stays at kFinished until the next call resets it.
        if (!ReadLmfLevelFrame(*this, lmfTracker, frame, Traits().levelFrameAxes))
            return false;
        gravityState = kPending;
        return true;
    });
}

bool RuvavLMFLowLevel::ReadNivel(double& levelX, double& levelY, bool& inAccurateRange,
                                 bool& outOfMeasurableRange) {
    if (!LmfGuardPasses())
        return false;
    return AtDriverBoundary(QStringLiteral("ReadNivel"), [&] {
        return ReadLmfNivel(*this, lmfTracker, levelX, levelY, inAccurateRange,
                            outOfMeasurableRange);
    });
}

// ---- Level compensation --------------------------------------------------------------------

std::optional<bool> RuvavLMFLowLevel::ReadOtgState() {
    if (!LmfGuardPasses())
        return std::nullopt;
    // Empty means the state is unknown: the guard refused, the firmware is too old or the read
    // gave no value. A tracker that answers "off" gives false instead.
    std::optional<bool> state;
    Unguarded("ReadLmfLevelCompState", [&] {
        // Cleared before the firmware test, so an exit from there on leaves the flag off. A
        // refused guard returns earlier and leaves the flag alone.
        levelCompOn = false;
        if (!LevelFirmwareOrUpgradeBox(kNoOtgFunction))
            return false;
        state = ReadLmfOtgState(*this, lmfTracker, true);
        levelCompOn = state.value_or(false);
        return true;
    });
    return state;
}

bool RuvavLMFLowLevel::ReadLmfLevelCompState() {
    // An unknown state counts as off here. Callers that must tell the two apart use ReadOtgState.
    return ReadOtgState().value_or(false);
}

bool RuvavLMFLowLevel::GetLevelCompStatusAndUpdateButton() {
    // The assignment matters when the guard refuses: ReadOtgState then leaves the flag untouched,
    // and this line turns it off, so the button and the flag agree.
    levelCompOn = ReadLmfLevelCompState();
    SetLevelCompButtonStatus(levelCompOn, true);
    UpdateVXIRCLevelCompStatus(levelCompOn);
    return true;
}

bool RuvavLMFLowLevel::SetLevelCompOn(bool on, bool, bool) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("SetLevelCompOn", [&] {
        if (!LevelFirmwareOrUpgradeBox(kNoFunction))
            return false;
        // The read-back stores what the tracker says in the driver's flag.
        return SetLmfLevelCompOn(
            *this, lmfTracker, on, [this] { return ReadOtgState(); }, Traits().otgSwitch);
    });
}

bool RuvavLMFLowLevel::SetLevelCompAndReInitIfNeeded(bool on) {
    return SetLmfLevelCompAndReInitIfNeeded(*this, on);
}

// ---- The level monitor ------------------------------------------------------------------------

bool RuvavLMFLowLevel::ToggleLevelMonitor(bool on, bool& measured) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("ToggleLevelMonitor", [&] {
        // The qualified name picks the shared function, since the member of the same name would
        // hide it. The firmware test stands first, so on old firmware the tracker's monitor is not
        // touched.
        return LevelMonitorAllowed() && ::ToggleLevelMonitor(*this, lmfTracker, on, measured);
    });
}

bool RuvavLMFLowLevel::SetLevelMonitorThreshold(double secondLimit, double thresholdDegrees) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("SetLevelMonitorThreshold", [&] {
        return LevelMonitorAllowed() &&
               SetLmfLevelMonitorThreshold(*this, lmfTracker, secondLimit, thresholdDegrees);
    });
}

bool RuvavLMFLowLevel::ResetLevelMonitor() {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("ResetLevelMonitor", [&] {
        return LevelMonitorAllowed() && ResetLmfLevelMonitor(*this, lmfTracker);
    });
}

void RuvavLMFLowLevel::StopLevelMonitor() {
    // Stopping asks neither the guard nor the firmware, unlike the other monitor operations.
    StopLmfLevelMonitor(*this);
}

void RuvavLMFLowLevel::LevelSetUp() {
    if (!LmfGuardPasses())
        return;
    Unguarded("LevelSetUp", [this] {
        LmfLevelSetUp(*this, lmfTracker);
        return true;
    });
}

void RuvavLMFLowLevel::MonitorLevel(bool resetOptions) {
    if (!LmfGuardPasses())
        return;
    Unguarded("MonitorLevel", [&] {
        // Old firmware brings up the upgrade box and opens no monitor window. The lambda returns
        // true in both cases, as this method has no result to pass on.
        if (LevelFirmwareOrUpgradeBox(kNoFunction))
            OpenLmfLevelMonitor(*this, levelMonitorWindows, resetOptions);
        return true;
    });
}

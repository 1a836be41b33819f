// The AT9xx hands the triggering of its 6D points to a touch probe or to
// the automation interface, and takes it back.
#include "framework/ui/messagebox.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/ulvolang.h"
#include "ulvo/waitcursor.h"

#include <iterator>

using namespace EsCodec;

namespace {

// The parameter is phrased in the negative: setting it to 0 asks for measuring only with the tip.
constexpr qint32 kParamMeasureWithNoTip = 52;
constexpr int kBeamBreakAutoAdm = 2;
// 6D continuous, time-spaced: the mode the external trigger measures in.
constexpr int kTriggeredMode = 7;
constexpr int kInternalTrigger = 1;
constexpr int kExternalTrigger = 2;
// The external trigger parameters of the set-up: negative clock
// transition, event trigger, high start signal, 100 ms between points.
constexpr int kClockTransition = 0;
constexpr int kEventTrigger = 0;
constexpr int kStartSignal = 1;
constexpr int kMinimalDelayMs = 100;
constexpr UINT kErrorBox = MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;

// The failing steps of the set-up, by the error each gives.
struct SetUpStep {
    const char* text;
    const char* title;
};
// Indexed by SetUpError, so both must keep the same order. The static_assert below compares only
// the number of entries and would not notice two swapped ones.
constexpr SetUpStep kSetUpSteps[] = {
    {"Could not Set Beam Break Behavior to Auto ADM.", "Beam Break Behavior"},
    {"Could not set measurement mode in ES", "Measure Mode"},
    {"Could not Set ES Power Lock Function Active.", "Power Lock"},
    {"Could not Set ES Trigger Source to External.", "Trigger Source"},
    {"Could not Set ES probe trigger params to event trigger.", "Trigger Params"},
    {"Could not Set ES probe config to measure only with tip.", "Only With Tip"},
};
enum SetUpError {
    errorBeamBreak,
    errorMeasureMode,
    errorPowerLock,
    errorTriggerSource,
    errorTriggerParameters,
    errorOnlyWithTip
};
static_assert(std::size(kSetUpSteps) == errorOnlyWithTip + 1);

} // namespace

// Puts the step's index into error and reports it. errorPowerLock, for example, is 2 and picks the
// third entry, titled "Power Lock". Interaction mode 2 drops the box but not the report data.
void RuvavESBase::ReportTriggerSetUpError(int& error, int step) {
    error = step;
    const QString text = Tr(kSetUpSteps[step].text);
    if (GetUserInteractionMode() != 2)
        MessageBox(text, Tr(kSetUpSteps[step].title), kErrorBox);
    OnReportDataAvailable({Tr("Set External Triggering for TMAC Touch Error"), text});
}

bool RuvavESBase::SetAndReadTriggerSource(int source) {
    // Both calls must succeed; if setting fails, the source isn't read back.
    return EsSetTriggerSource(source) && EsGetTriggerSource();
}

// A failed step leaves the steps before it in place.
bool RuvavESBase::SetTrackerForUseWithAutomationInterface(int& error, bool forTouchProbe) {
    if (!m_profile.hasExternalTrigger)
        return TrackerLowLevel::SetTrackerForUseWithAutomationInterface(error, forTouchProbe);
    // Lets each required step report its error and leave with false in a single return.
    const auto fail = [this, &error](int step) {
        ReportTriggerSetUpError(error, step);
        return false;
    };
    ResetMeasurementState();
    if (!SetBeamBreakBehavior(kBeamBreakAutoAdm))
        return fail(errorBeamBreak);
    if (!EsSetMeasurementMode(kTriggeredMode))
        return fail(errorMeasureMode);
    spiralSearchEnabled = false;
    // A lock that is already on is left alone, and the step then can't fail.
    if (!powerLockOn && !TogglePowerLock(true))
        return fail(errorPowerLock);
    if (!SetAndReadTriggerSource(kExternalTrigger))
        return fail(errorTriggerSource);
    triggerParameters = {kClockTransition, kEventTrigger, kStartSignal, kMinimalDelayMs};
    if (!EsSetExternalTriggerParameters(kClockTransition, kEventTrigger, kStartSignal,
                                        kMinimalDelayMs) ||
        !EsGetExternalTriggerParameters())
        return fail(errorTriggerParameters);
    // Measuring only with the tip is wanted, not needed.
    if (EsSetSystemParameter(kParamMeasureWithNoTip, 0)) {
        noTipState = 0;
    } else {
        noTipState = -1;
        ReportTriggerSetUpError(error, errorOnlyWithTip);
    }
    ToggleSendReflectorPositions(false);
    // The trigger set-up is the same for both uses; only this flag tells the automation interface
    // from a touch probe.
    automationMode = !forTouchProbe;
    // Set last, so a required step that fails never marks the external trigger as set.
    externalTriggerSet = true;
    return true;
}

bool RuvavESBase::SetExternalTriggerForTMACTouchProbe(bool forTouchProbe) {
    if (!m_profile.hasExternalTrigger)
        return TrackerLowLevel::SetExternalTriggerForTMACTouchProbe(forTouchProbe);
    // The index is dropped on return, as each failure has already been reported. The preset -1
    // matches no step.
    int error = -1;
    return SetTrackerForUseWithAutomationInterface(error, forTouchProbe);
}

bool RuvavESBase::SetInternalTrigger() {
    if (!m_profile.hasExternalTrigger)
        return TrackerLowLevel::SetInternalTrigger();
    // One step is enough here; the measurement mode, power lock and trigger parameters from the
    // external set-up are not changed back.
    if (SetAndReadTriggerSource(kInternalTrigger))
        return true;
    const QString text = Tr("Could not Set ES Trigger Source to Internal.");
    OnReportDataAvailable({Tr("Trigger Source Error"), text});
    if (GetUserInteractionMode() != 2)
        MessageBox(text, Tr("Trigger Source"), kErrorBox);
    return false;
}

bool RuvavESBase::IsExternalTriggerSet() {
    if (!m_profile.hasExternalTrigger)
        return TrackerLowLevel::IsExternalTriggerSet();
    // Answers from the flag kept by the set-up, without asking the tracker.
    return externalTriggerSet;
}

bool RuvavESBase::GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace,
                                                             QString& faceName) {
    if (!m_profile.hasExternalTrigger)
        return TrackerLowLevel::GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, lockedFace,
                                                                           faceName);
    bool answered = false;
    {
        // The inner block ends the wait cursor's life as soon as the request returns.
        const WaitCursor waitCursor;
        answered = EsGetActiveProbe();
    }
    // Unless the command's state is 1, the three outputs keep the caller's values and the
    // request's own result is returned, so callers should preset them.
    if (WaitState(cmdGetActiveProbe) != 1)
        return answered;
    faces = probeFaceCount;
    lockedFace = probeLockedFace;
    faceName = probeFaceName;
    return true;
}

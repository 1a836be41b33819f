// The ATS-L and ATS drivers' triggered measurements: the custom and touch
// triggers started on the controller's profiles, the touch probe's trigger,
// and the points a triggered run delivers.
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"

using namespace lmf;

bool LmfAtsDriverBase::MeasureCustomTrigger(int clockSource, int activeLevel, int startStopSource,
                                            int clockTransmission, double minimalDelayMs,
                                            double internalFrequency, int packetRate,
                                            bool noBuffering) {
    // Filled by position, so the order must follow the struct's members. The first four are all
    // ints, and two of them swapped would still compile.
    const LmfCustomTriggerSettings settings{clockSource,       activeLevel,    startStopSource,
                                            clockTransmission, minimalDelayMs, internalFrequency,
                                            packetRate,        noBuffering};
    // Ends the scan state before the connection is checked, so it is cleared even when the trigger
    // is then refused.
    ClearScanFlags();
    return AtDriverBoundary(QStringLiteral("MeasureCustomTrigger"), [&] {
        return IsIdleConnected() && MeasureLmfCustomTrigger(ModeDriver(), settings, m_bNoBuffering);
    });
}

bool LmfAtsDriverBase::MeasureTouchTrigger(int pointLimit) {
    ClearScanFlags();
    return AtDriverBoundary(QStringLiteral("MeasureTouchTrigger"), [&] {
        // The short circuit keeps the trigger from being set up on a tracker that is busy or not
        // connected.
        return IsIdleConnected() && MeasureLmfTouchTrigger(ModeDriver(), pointLimit);
    });
}

bool LmfAtsDriverBase::SetExternalTriggerForTMACTouchProbe(bool) {
    return SetLmfExternalTriggerForTouchProbe(*this);
}

void LmfAtsDriverBase::OnLmfTriggeredMeasurementsArrived(
    const LmfPtr<LmfTriggeredMeasurements>& measurements) {
    // An event without data is dropped before the guard is entered.
    if (!measurements)
        return;
    Guarded("OnTriggeredMeasurementsArrived", [&] {
        // An empty run delivers no points but still counts as handled, since the lambda answers
        // true either way.
        if (measurements->Count() > 0)
            PointArrival().OnTriggeredMeasurementsArrived(measurements);
        return true;
    });
}

#include "vantorel/results/trackerrmsstatus.h"

#include "kestrane/base/units.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "vantorel/app/vantorelapplink.h"

#include <cmath>

namespace {

// The status record's RMS states.
constexpr int kRmsWithin = 1;
constexpr int kRmsOut = 2;
constexpr int kRmsWarning = 3;
// The status record's RMS when none is known.
constexpr double kUnknownRmsInches = -1.0;

} // namespace

bool SetTrackerRmsStatus(VXTrackerLink& link, double rms, double outLimit, double warningLimit) {
    VXIRCStatusTracker& status = link.GetTrackerStatus();
    // An RMS that is not known is no measure of quality: out of tolerance,
    // shown as none.
    if (!std::isfinite(rms)) {
        status.rms = kUnknownRmsInches;
        status.rmsState = kRmsOut;
        link.SendTrackerStatus();
        return true;
    }
    status.rms = rms * Units::LocalToInches;
    status.rmsState = kRmsWithin;
    if (rms > outLimit) {
        status.rmsState = kRmsOut;
        link.SendTrackerStatus();
        return true;
    }
    if (rms > warningLimit)
        status.rmsState = kRmsWarning;
    return false;
}

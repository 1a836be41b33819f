#include "vantorel/results/trackerrmsstatus.h"

#include "kestrane/base/units.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "vantorel/app/vantorelapplink.h"

namespace {

// The status record's RMS states.
constexpr int kRmsWithin = 1;
constexpr int kRmsOut = 2;
constexpr int kRmsWarning = 3;

} // namespace

bool SetTrackerRmsStatus(VXTrackerLink& link, double rms, double outLimit, double warningLimit) {
    VXIRCStatusTracker& status = link.GetTrackerStatus();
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

#pragma once

class VXTrackerLink;

// The host's toolbar shows the sampling RMS against the RMS monitor's limits.
// Sets the status record's RMS and its state; a value above the
// out-of-tolerance limit, or one not known (not finite: the record then shows
// -1), is sent to the host at once. True when it was out.
bool SetTrackerRmsStatus(VXTrackerLink& link, double rms, double outLimit, double warningLimit);

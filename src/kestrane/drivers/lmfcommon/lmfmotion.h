#pragma once
// Motion steps every LMF family takes the same way: the wait for the beam to
// lock on a reflector after a searching move, the go-to-and-wait with the
// driver's own search settings, the fast poll and the target search's range
// checks. Each works on the driver given; the abort flag is its stop flag.
#include "ulvo/vector.h"
#include "vendor/lmf/lmfobjects.h"

class TrackerLowLevel;

// Waits up to timeOutSeconds + 1 s for `validDistance`, then lets the lock
// settle. False on the driver's stop flag, at the time-out (after its
// message and a further second) or when the lock drops while settling.
bool WaitForLmfReflector(TrackerLowLevel& driver, const bool& validDistance, int timeOutSeconds);

// The driver's ADMGoToSearchLock with its settings' search radius, time-out
// and wait-for-target flag.
bool IFMGoToWaitLock(TrackerLowLevel& driver, const Vector& xyz);

// The driver's PollPosition with `sendReflectorPositions` set for the call
// and restored after it, whatever happens; the poll's own result.
bool FastPollPosition(TrackerLowLevel& driver, bool& sendReflectorPositions, Vector& dhv,
                      bool force);

// Checks radius and seed distance (metres) and the time-out (seconds) against
// the target search's limits; the first value outside is shown as a range
// error with the limits in the display unit, and false comes back.
bool CheckLmfTargetSearchRanges(TrackerLowLevel& driver,
                                const lmf::LmfPtr<lmf::LmfTargetSearch>& search, double radius,
                                double seedDistance, int timeOutSeconds);

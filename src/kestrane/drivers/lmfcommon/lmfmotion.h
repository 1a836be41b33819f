#pragma once
// Motion steps every LMF family takes the same way: the wait for the beam to
// lock on a reflector after a searching move, the go-to-and-wait with the
// driver's own search settings, the fast poll and the target search's range
// checks. Each works on the driver given.
#include "ulvo/vector.h"
#include "vendor/lmf/lmfobjects.h"

class TrackerLowLevel;

// How a family waits for the reflector: the flags it watches, the pause
// after the time-out's message, and whether a lock settles (a second of
// "Locking on Retro...", given up when the lock drops, two more without a
// running process) or the running process's answer decides at once.
struct LmfReflectorWait {
    const bool& validDistance;
    const bool& abortFlag;
    double timeOutPause = 1.0;
    bool settleOnLock = true;
};

// Waits up to timeOutSeconds + 1 s for the lock. False on the abort flag or
// at the time-out, after its message and pause.
bool WaitForLmfReflector(TrackerLowLevel& driver, const LmfReflectorWait& wait, int timeOutSeconds);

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

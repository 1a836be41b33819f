#pragma once
// Motion steps every LMF family takes the same way: the wait for the beam to
// lock on a reflector after a searching move, the go-to-and-wait with the
// driver's own search settings, the fast poll and the target search's range
// checks. Each works on the driver given.
#include "ulvo/vector.h"
#include "vendor/lmf/lmfobjects.h"

#include <QList>

class RuvavLMFStatus;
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

// ---- Moves every LMF family makes the same way ------------------------------------------------
// Each sets its completion state to running, clears the driver's stop flag,
// sends its command under the move's failure report and waits, pumping, for
// the completion event's state or the stop flag: every Stop of the driver
// ends the wait, whatever the process's end state.

// The completion state of a move whose wait a Stop ended before the tracker
// reported the move's end: the tracker still owes that report, which must
// not end the next move's wait. Only that end clears it.
inline constexpr int kLmfMoveCompletionOwed = -1;

// The completion states of one driver's moves. Every kind of move turns the
// same head: a move of any kind waits for the end a stopped one still owes.
// A target search a Stop ends is stopped on the tracker, and owes nothing.
struct LmfMoveStates {
    int& pointing; // pointing, jogging and driving to a target
    int& home;
    int& search;

    bool EndOwed() const;
    // A new connection: the ends the old one owed come no more.
    void ForgetOwedEnds() const;
};

// Begins a move on its completion state `state` (one of `moves`): clears the
// stop flag and, while the tracker still owes a stopped move's end, waits
// for it first (at most the default move time); then marks the state
// pending. False when a Stop ended that wait, and when the end did not come
// in time: the head may still be turning, so the new move is not sent and
// fails with its report (`failureTitle`).
bool BeginLmfMove(TrackerLowLevel& driver, const LmfMoveStates& moves, int& state,
                  const char* failureTitle);

// Waits up to `seconds` for the move's completion; false when it failed, the
// time ran out or a Stop came. A Stop before the end of a move that was sent
// leaves the completion owed.
bool WaitForLmfMove(TrackerLowLevel& driver, int& state, double seconds, bool sent = true);

// A searching move's wait for the lock (WaitForLmfReflector) instead of its
// completion. A Stop before the lock leaves the end of a move the tracker
// `answered` owed.
bool WaitForLmfMoveLock(TrackerLowLevel& driver, int& state, bool answered,
                        const LmfReflectorWait& wait, int timeOutSeconds);

// A lock ends the wait of a move that waits for it; an end a stopped move
// still owes stays owed.
void EndLmfMoveOnLock(int& state);

// Forgets a move's completion state, but not an end a stopped move still owes.
void ClearLmfMoveState(int& state);

// Where a family's moves differ from the others'.
struct LmfMoveStyle {
    // A reported failure of the pointing or jogging command still goes on
    // to the wait (or the simulator's swing), which decides the result.
    bool goesOnAfterFailedCommand = false;
    // A face change answered with neither face 0 nor 1 did not happen and
    // fails at once.
    bool unchangedFaceFails = false;
};

// Home; a time-out of 0 or less waits 10 s.
bool LmfGoHome(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
               const LmfMoveStates& moves, double timeOutSeconds);

// Points at the tracker angles rtp (distance, horizontal, vertical) and waits
// for the move's end. On the simulator the head then swings off and back so
// that the move shows, each move waited for in turn, and the beam and the
// distance are taken from the tracker's measurement status where the head
// came to rest. The camera view opens after a move that succeeded, when
// asked.
bool LmfPointAt(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                const LmfMoveStates& moves, RuvavLMFStatus& status, bool realTracker,
                const Vector& rtp, bool cameraView, const LmfMoveStyle& style = {});

// After pointing: the position that arrives within 300 ms (`arrived` set by
// the family's target-position handling) as a point in metres; false at
// once when the tracker's measurement status is not ready, or when none
// arrives in time.
bool LmfPositionAfterPointing(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                              const bool& arrived, Vector& reached);

// The head moved by the host's angles, the horizontal one negated (a
// relative move keeps the distance).
bool LmfJog(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
            const LmfMoveStates& moves, const Vector& delta, bool relative, bool cameraView,
            const LmfMoveStyle& style = {});

// Drives to rtp and gets locked: onto `target` when one is given, else by a
// searching move. A searching move that the tracker answers with one of
// `stillSearchingCodes` goes on when the caller waits for the target; that
// wait is `wait`'s.
bool LmfGoToSearchLock(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                       const LmfMoveStates& moves, const lmf::LmfPtr<lmf::LmfTarget>& target,
                       const Vector& rtp, int timeOutSeconds, bool waitForTarget,
                       const LmfReflectorWait& wait, const QList<qint64>& stillSearchingCodes);

// The target search around the head's direction, its values checked first;
// it is waited for 2 s beyond its own time-out.
bool LmfSearchLock(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                   const LmfMoveStates& moves, double radius, double seedDistance,
                   int timeOutSeconds);

// Changes the face; a face of 0 or 1 counts as changed and sets `frontFace`,
// after which the lock is waited for up to 10 s. After a second more the
// lock is the answer.
bool LmfChangeFace(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                   bool& frontFace, const bool& validDistance, const LmfMoveStyle& style = {});

// Reads the face into `frontFace`; face 2 is changed.
bool LmfEnsureInFrontFace(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                          bool& frontFace);

// The position: without a lock only with `anglesOnly` (distance 0 and the
// head's direction); locked, the last position received when `fastPoll`,
// else the tracker's last stationary point.
bool LmfPollPosition(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                     bool validDistance, bool fastPoll, Vector& dhv, bool anglesOnly);
// The tracker's last stationary point with the reflector's distance
// correction; false when the last result is no stationary point.
bool LmfLastMeasuredPosition(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                             Vector& dhv);

// How a family keeps its camera view's flags.
struct LmfCameraStyle {
    // Any failure to show the view, not only a COM error, leaves it closed.
    bool anyFailureClosesView = false;
    // Closing leaves the driver's view flag to the dialog's own closing.
    bool closeLeavesViewFlag = false;
};

// Shows or closes the tracker's camera view and keeps the driver's view
// flag and the family's own; without hardware nothing is asked and the
// answer is true. Failures are reported as the camera dialog's.
bool LmfShowCameraView(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                       bool show, bool& familyFlag, const LmfCameraStyle& style = {});

// The keyboard drive with the camera and "Measure All You Can See": the
// position refreshed at the seed distance first, the status after; the lock
// is the answer. `showScan` adds the dialog's "Scan".
bool LmfPopDriveADMUI(TrackerLowLevel& driver, const bool& validDistance, bool showScan = false);

/*
 * Turns the tracker's head, finds its reflector and reads back where it points, for drivers that
 * pass in their own tracker, states and style. Home, pointing, jog and search share one course:
 * BeginLmfMove sets the move's state to 0, the command goes out under a guard that reports
 * failures, and the wait ends on the state, on the driver's stop flag or on a time-out. A move
 * stopped before its end leaves kLmfMoveCompletionOwed in its state, and the next one waits for
 * that end before it sends anything. The waits for a lock watch a valid-distance flag instead,
 * held by reference because it changes while they run.
 */
#include "kestrane/drivers/lmfcommon/lmfmotion.h"

#include "framework/clock.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/drivedialogs.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfresultarrival.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfenums.h"

#include <cstdlib>

using namespace lmf;

namespace {

constexpr double kRangeErrorPause = 3.5;
constexpr double kDefaultMoveWait = 10.0;   // seconds
constexpr double kSearchWaitExtra = 2.0;    // seconds beyond the search's own time-out
constexpr double kFaceLockWait = 10.0;      // seconds
constexpr quint32 kPositionArrivalMs = 300; // after pointing
constexpr double kPositionArrivalStep = 0.002;
constexpr const char* kStoppedMoveNotEnded =
    "The tracker did not report the end of the move stopped before";
constexpr const char* kPositionToFailed = "PositionTo Failed";

// The guard of a move: COM errors reported (the error's own text without a
// tracker), LMF exceptions in full, a null exception going on as after success.
LmfGuard MoveGuard() {
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    guard.exception = LmfGuard::OnException::Full;
    guard.nullExceptionGoesOn = true;
    return guard;
}

// Adds to the plain move guard a general failure report, with these texts, for whatever is neither
// a COM error nor an LMF exception. Callers of the plain guard leave such failures to LmfGuard's
// default.
LmfGuard MoveGuard(const char* detail, const char* title) {
    LmfGuard guard = MoveGuard();
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {detail, title};
    return guard;
}

} // namespace

// One owed end of any kind holds back a move of every kind, since they all turn the same head.
bool LmfMoveStates::EndOwed() const {
    return pointing == kLmfMoveCompletionOwed || home == kLmfMoveCompletionOwed ||
           search == kLmfMoveCompletionOwed;
}

void LmfMoveStates::ForgetOwedEnds() const {
    // The members are references, so this const method still writes the driver's own states. Only
    // an owed state becomes 1; a running move at 0 keeps its value, or its wait would end early.
    for (int* state : {&pointing, &home, &search}) {
        if (*state == kLmfMoveCompletionOwed)
            *state = 1;
    }
}

bool BeginLmfMove(TrackerLowLevel& driver, const LmfMoveStates& moves, int& state,
                  const char* failureTitle) {
    // Cleared first, since a Stop left over from the previous move would end both the wait below
    // and the new move's own wait at once.
    driver.stopFlag = false;
    if (moves.EndOwed() &&
        !WaitUntil(
            kDefaultMoveWait, [&moves] { return !moves.EndOwed(); }, &driver.stopFlag)) {
        // The stopped move may still turn the head: a move sent now would
        // end while the head goes on to where the old one was going.
        if (!driver.stopFlag)
            LmfFailure::ReportGeneralFailure(driver, {kStoppedMoveNotEnded, failureTitle});
        // `state` has not been touched here, so an end still owed stays owed and the next attempt
        // waits for it again. A Stop pressed during this wait gives false without a report.
        return false;
    }
    // Set before the command goes out: a completion that arrives while the command is still being
    // sent must not be overwritten, and the result of an earlier move must not pass for this
    // one's.
    state = 0;
    return true;
}

bool WaitForLmfMove(TrackerLowLevel& driver, int& state, double seconds, bool sent) {
    // The end is owed only when three things hold: the tracker took the command, no completion has
    // come (the state is still 0), and a Stop ended the wait. A plain time-out leaves the state at
    // 0, so the next move does not wait for it.
    const bool done = BlockingTriState(seconds, &state, &driver.stopFlag).Wait();
    if (!done && sent && state == 0 && driver.stopFlag)
        state = kLmfMoveCompletionOwed;
    return done;
}

void EndLmfMoveOnLock(int& state) {
    // A lock ends the current move's wait but says nothing of a stopped one. Writing 1 over an
    // owed end would let BeginLmfMove send a move while the old one may still be turning the head.
    if (state != kLmfMoveCompletionOwed)
        state = 1;
}

void ClearLmfMoveState(int& state) {
    // The owed mark is kept here for the same reason: with 0 in its place EndOwed would no longer
    // see the stopped move.
    if (state != kLmfMoveCompletionOwed)
        state = 0;
}

namespace {

bool Sent(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, const LmfGuard& guard,
          const std::function<void()>& command) {
    // Every outcome but Failed counts as sent, so a null exception that MoveGuard lets go on is
    // followed by the wait as after success.
    return RunGuarded(driver, tracker, guard, command) != LmfGuardOutcome::Failed;
}

// Restores a flag when the scope ends, also when an LMF call throws.
class FlagRestore {
public:
    explicit FlagRestore(bool& flag) : m_flag(flag), m_kept(flag) {}
    ~FlagRestore() { m_flag = m_kept; }
    FlagRestore(const FlagRestore&) = delete;
    FlagRestore& operator=(const FlagRestore&) = delete;

private:
    // Held by reference, so the flag must outlive this object. Copying is deleted because a second
    // copy would write the kept value back at its own, different time.
    bool& m_flag;
    bool m_kept;
};

// The camera dialog's guard: COM errors reported, anything but an LMF
// exception as a general failure.
LmfGuard CameraGuard(const char* title, const char* hostMessage = nullptr) {
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to show camera dialog", title, hostMessage};
    return guard;
}

void ShowRangeError(TrackerLowLevel& driver, const char* label, const QString& values) {
    driver.SetPromptText(Tr("Range Error"));
    const QString text = Tr(label) + values;
    driver.SetStatusText(text);
    driver.UpdateVXIRCStatusErrorMsg(text, true);
    Delay(kRangeErrorPause, 1);
}

bool LengthWithin(TrackerLowLevel& driver, const LmfPtr<LmfRangedDouble>& setting, double value,
                  const char* label) {
    // Both limits are themselves allowed. The comparison is made in metres and only the message is
    // converted: with a display unit of 0.001 m, a limit of 0.05 is shown as 50.000000.
    const double min = setting->MinValue();
    const double max = setting->MaxValue();
    if (value >= min && value <= max)
        return true;
    const double toMetres = Units::UnitToMeters[Units::distunit];
    ShowRangeError(driver, label,
                   QString::asprintf("%f,%f %s", min / toMetres, max / toMetres,
                                     qUtf8Printable(Units::DistUnitNames[Units::distunit])));
    return false;
}

} // namespace

bool WaitForLmfReflector(TrackerLowLevel& driver, const LmfReflectorWait& wait,
                         int timeOutSeconds) {
    // A reference, not a copy: the lock is set from elsewhere while the waits below run, and each
    // later test must see its present value.
    const bool& locked = wait.validDistance;
    if (!locked) {
        driver.ResumeActiveProcess();
        driver.SetStatusText(QStringLiteral("Waiting for Retro..."));
    }
    // Waits one second longer than asked, so 10 gives up to 11 s. On failure the abort flag tells
    // the two causes apart: a Stop returns at once, a time-out first shows its status and pauses.
    if (!WaitUntil(
            double(timeOutSeconds) + 1.0, [&locked] { return locked; }, &wait.abortFlag)) {
        if (wait.abortFlag)
            return false;
        driver.SetStatusText(QStringLiteral("ADMGoToSearchLock Timeout Error"));
        Delay(wait.timeOutPause, 0);
        return false;
    }
    // Without settling, the answer is whether the process became stable. With settling, the lock
    // alone decides, as the steps below show.
    if (!wait.settleOnLock)
        return driver.PauseProcessAndWaitForStable();
    driver.SetStatusText(Tr("Locking on Retro..."));
    Delay(1.0, 1);
    // The lock can be lost again during the pause, so it is tested a second time before it is
    // relied on.
    if (!locked)
        return false;
    // A failure to become stable costs a further pause here but does not turn the answer to false.
    if (!driver.PauseProcessAndWaitForStable()) {
        driver.SetStatusText(Tr("Locking on Retro..."));
        Delay(2.0, 1);
    }
    return true;
}

bool IFMGoToWaitLock(TrackerLowLevel& driver, const Vector& xyz) {
    return driver.ADMGoToSearchLock(xyz, driver.settings.admSearchRadius,
                                    driver.settings.admSearchTimeOut,
                                    driver.settings.waitForTarget);
}

bool FastPollPosition(TrackerLowLevel& driver, bool& sendReflectorPositions, Vector& dhv,
                      bool force) {
    // Puts back the value found, not false, so a caller that had the flag raised already keeps it
    // raised, even if the poll throws.
    const FlagRestore restore(sendReflectorPositions);
    sendReflectorPositions = true;
    return driver.PollPosition(dhv, force);
}

bool CheckLmfTargetSearchRanges(TrackerLowLevel& driver, const LmfPtr<LmfTargetSearch>& search,
                                double radius, double seedDistance, int timeOutSeconds) {
    // The checks stop at the first value out of range, so the user sees one range error at a time,
    // and the search's settings have not been written yet.
    if (!LengthWithin(driver, search->Radius(), radius, "Search Radius Min,Max = "))
        return false;
    if (!LengthWithin(driver, search->SeedDistance(), seedDistance, "Search Seed Dist. Min,Max = "))
        return false;
    const LmfPtr<LmfRangedDouble> timeOut = search->Timeout();
    // The tracker gives these limits in milliseconds while the caller's time-out is in seconds.
    // Limits of 1000 and 60000 allow 1 to 60 s, both ends included; a time-out of 0 would then be
    // refused.
    const double min = timeOut->MinValue() / 1000.0;
    const double max = timeOut->MaxValue() / 1000.0;
    const double seconds = double(timeOutSeconds);
    if (seconds >= min && seconds <= max)
        return true;
    ShowRangeError(driver, "Search Timeout Min,Max = ", QString::asprintf("%f,%f sec", min, max));
    return false;
}

bool LmfGoHome(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
               const LmfMoveStates& moves, double timeOutSeconds) {
    if (!BeginLmfMove(driver, moves, moves.home, "GoHomePosition Failed"))
        return false;
    // Zero or a negative time-out means the default of 10 s, not an endless or an empty wait.
    const double wait = timeOutSeconds > 0.0 ? timeOutSeconds : kDefaultMoveWait;
    if (!Sent(driver, tracker,
              MoveGuard("Exception when trying to GoHomePosition", "GoHomePosition Failed"),
              [&] { tracker->GoHomePosition(); }))
        return false;
    return WaitForLmfMove(driver, moves.home, wait);
}

bool LmfPointAt(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                const LmfMoveStates& moves, RuvavLMFStatus& status, bool realTracker,
                const Vector& rtp, bool cameraView, const LmfMoveStyle& style) {
    int& positionToState = moves.pointing;
    if (!BeginLmfMove(driver, moves, positionToState, kPositionToFailed))
        return false;
    // `rtp` holds the distance in x, the horizontal angle in y and the vertical angle in z, while
    // PositionTo takes the two angles first and the distance last.
    const bool sent =
        Sent(driver, tracker, MoveGuard("Exception when trying to PositionTo", kPositionToFailed),
             [&] { tracker->PositionTo(false, false, rtp.y, rtp.z, rtp.x); });
    if (!sent && !style.goesOnAfterFailedCommand)
        return false;
    bool result = true;
    if (realTracker) {
        // When the style goes on after a refused command, `sent` is false here, so a Stop during
        // this wait does not leave the next move waiting for an end that would never come.
        result = WaitForLmfMove(driver, positionToState, kDefaultMoveWait, sent);
    } else {
        // The simulator's head swings off and back so that the move shows.
        // Each move is waited for to its end, as its completion says; a
        // command the tracker refused started no move. A Stop ends the
        // pointing: no further move is sent.
        const auto moveEnded = [&] {
            return WaitForLmfMove(driver, positionToState, kDefaultMoveWait);
        };
        const auto moveTo = [&](double h, double v, double d) {
            // Needed before each swing: the state still holds the result of the move before, and
            // the next wait would take that for its own and return at once.
            positionToState = 0;
            tracker->PositionTo(false, false, h, v, d);
        };
        const auto onReflector = [&] {
            return tracker->Measurement()->Status()->Value() == LmfMeasurementStatusValue::Ready;
        };
        driver.ResetStatusPollCount();
        const bool arrived = sent && moveEnded();
        // A head that came to rest on a reflector keeps it, as a tracker
        // does: swinging off would lose the reflector the pointing found,
        // fail what measures meanwhile and keep the tracker moving.
        if (arrived && onReflector()) {
            result = true;
        } else {
            if (!driver.stopFlag) {
                // A target at distance 4, angles 30 and 90, is swung off to distance 8, angles 25
                // and 97. How this swing ends is not looked at; the result is that of the move
                // back.
                moveTo(rtp.y - 5.0, rtp.z + 7.0, rtp.x * 2.0);
                moveEnded();
                Delay(0.2, 0);
            }
            // Tested again because the Stop may have come during the swing or the pause after it.
            // The pointing then counts as failed, as the head was not brought back to the target.
            if (!driver.stopFlag) {
                moveTo(rtp.y, rtp.z, rtp.x);
                result = moveEnded();
            } else {
                result = false;
            }
        }
        Delay(0.1, 0);
        // Where the head came to rest, the beam and the distance are the
        // tracker's to tell.
        const bool ready = onReflector();
        status.onRetro = ready;
        status.validDistance = ready;
        driver.UpdateBeamState();
    }
    if (cameraView && result)
        driver.PopCameraView();
    return result;
}

bool LmfPositionAfterPointing(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                              const bool& arrived, Vector& reached) {
    const quint32 start = Clock::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 4294967286 to 10 it
    // gives 20, not a huge or negative number.
    while (quint32(Clock::GetTickCount() - start) < kPositionArrivalMs) {
        Delay(kPositionArrivalStep, 1);
        // Tested before the status, so a position that has arrived is used even if the status
        // changed in the same step. `reached` is written only on this path; the caller must not
        // use it after false.
        if (arrived) {
            reached = driver.lastGoodPosition.RTPtoXYZ();
            return true;
        }
        // Any status other than 0 ends the wait at once instead of letting the full 300 ms run
        // out.
        if (tracker->Measurement()->Status()->Value() != 0)
            return false;
    }
    return false;
}

bool LmfJog(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, const LmfMoveStates& moves,
            const Vector& delta, bool relative, bool cameraView, const LmfMoveStyle& style) {
    int& positionToState = moves.pointing;
    if (!BeginLmfMove(driver, moves, positionToState, kPositionToFailed))
        return false;
    // The host's horizontal angle runs against the tracker's, hence the minus sign. A delta of (3,
    // 2, 1) is sent as angles -2 and 1, with distance 3 for an absolute move and 0 for a relative
    // one, which leaves delta.x unused.
    const bool sent = Sent(driver, tracker, MoveGuard(), [&] {
        if (relative)
            tracker->PositionTo(false, true, -delta.y, delta.z, 0.0);
        else
            tracker->PositionTo(false, false, -delta.y, delta.z, delta.x);
    });
    if (!sent && !style.goesOnAfterFailedCommand)
        return false;
    const bool result = WaitForLmfMove(driver, positionToState, kDefaultMoveWait, sent);
    if (cameraView && result)
        driver.PopCameraView();
    return result;
}

bool LmfGoToSearchLock(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                       const LmfMoveStates& moves, const LmfPtr<LmfTarget>& target,
                       const Vector& rtp, int timeOutSeconds, bool waitForTarget,
                       const LmfReflectorWait& wait, const QList<qint64>& stillSearchingCodes) {
    int& positionToState = moves.pointing;
    if (!BeginLmfMove(driver, moves, positionToState, kPositionToFailed))
        return false;
    const double seconds = double(timeOutSeconds);
    // With a target given, the tracker is sent to that target and the end of the move is waited
    // for; `waitForTarget`, `wait` and the error codes play no part.
    if (target) {
        if (!Sent(driver, tracker, MoveGuard(),
                  [&] { tracker->PositionToTarget(target, rtp.y, rtp.z, rtp.x); }))
            return false;
        return WaitForLmfMove(driver, positionToState, seconds);
    }
    // Becomes true only when PositionTo returns normally. A COM error let through as "still
    // searching" leaves it false, and a Stop then marks no end as owed. The codes are compared by
    // absolute value, so an error of -5 matches a listed 5; any other error is thrown on to the
    // guard, which reports it.
    bool answered = false;
    if (!Sent(driver, tracker, MoveGuard(), [&] {
            try {
                tracker->PositionTo(true, false, rtp.y, rtp.z, rtp.x);
                answered = true;
            } catch (const LmfComError& error) {
                // The search goes on on the tracker; the lock is waited for.
                if (!waitForTarget ||
                    !stillSearchingCodes.contains(std::abs(qint64(error.Error()))))
                    throw;
            }
        }))
        return false;
    // The caller who does not wait for the target gets the end of the move as the answer, which is
    // not the same as a lock.
    if (!waitForTarget)
        return WaitForLmfMove(driver, positionToState, seconds);
    return WaitForLmfMoveLock(driver, positionToState, answered, wait, timeOutSeconds);
}

bool WaitForLmfMoveLock(TrackerLowLevel& driver, int& state, bool answered,
                        const LmfReflectorWait& wait, int timeOutSeconds) {
    // The lock is the answer here, not the move's completion, so `state` may still be 0 when this
    // succeeds. After a time-out it is left as it is.
    const bool locked = WaitForLmfReflector(driver, wait, timeOutSeconds);
    // The move the tracker took goes on after a Stop, and its end is owed.
    if (!locked && answered && state == 0 && driver.stopFlag)
        state = kLmfMoveCompletionOwed;
    return locked;
}

bool LmfSearchLock(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                   const LmfMoveStates& moves, double radius, double seedDistance,
                   int timeOutSeconds) {
    int& targetSearchState = moves.search;
    if (!BeginLmfMove(driver, moves, targetSearchState, "Target Search Failed"))
        return false;
    bool& abort = driver.stopFlag;
    // Outlasts the tracker's own search time-out, so that the tracker can report the search's end
    // first: 10 s asked for gives a wait of up to 12 s.
    const double wait = double(timeOutSeconds) + kSearchWaitExtra;
    // Carries the range check's answer out of the command. Leaving the lambda early is no failure
    // to the guard, and without this flag the code would wait for a search that was never started.
    bool inRange = false;
    if (!Sent(driver, tracker,
              MoveGuard("Exception when trying to TargetSearch", "Target Search Failed"),
              [&] {
                  const LmfPtr<LmfTargetSearch> search = tracker->TargetSearch();
                  inRange = CheckLmfTargetSearchRanges(driver, search, radius, seedDistance,
                                                       timeOutSeconds);
                  if (!inRange)
                      return;
                  // All three settings are written before Start, and only after every one has
                  // passed its check. The time-out goes out in milliseconds, 10 s as 10000.
                  search->SeedDistance()->SetValue(seedDistance);
                  search->Radius()->SetValue(radius);
                  search->Timeout()->SetValue(double(timeOutSeconds) * 1000.0);
                  search->Start();
              }) ||
        !inRange)
        return false;
    // Every family's Stop stops the search on the tracker: it owes no end.
    return BlockingTriState(wait, &targetSearchState, &abort).Wait();
}

bool LmfChangeFace(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, bool& frontFace,
                   const bool& validDistance, const LmfMoveStyle& style) {
    bool& abort = driver.stopFlag;
    abort = false;
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    // Stays -1 unless the tracker answers. Only 0 (front) and 1 count as a changed face.
    qint32 face = -1;
    if (RunGuarded(driver, tracker, guard, [&] { face = tracker->Face()->Change(); }) !=
        LmfGuardOutcome::Done)
        return false;
    const bool changed = face == 0 || face == 1;
    // An answer other than 0 or 1 either fails here or, by the style, goes on with `frontFace`
    // left alone and no wait for a lock.
    if (!changed && style.unchangedFaceFails)
        return false;
    if (changed)
        frontFace = face == 0;
    // The wait's own result is not used: after the pause the flag is read afresh, so a lock that
    // came late counts and one lost meanwhile does not.
    if (changed && !validDistance)
        WaitUntil(
            kFaceLockWait, [&validDistance] { return validDistance; }, &abort);
    Delay(1.0, 1);
    return validDistance;
}

bool LmfEnsureInFrontFace(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                          bool& frontFace) {
    const qint32 face = tracker->Face()->Value();
    // Brought in line with the tracker even when no change of face is needed. The change itself
    // goes through the driver, and its answer is then the result.
    frontFace = face == 0;
    return face == 0 || driver.ChangeFace();
}

bool LmfPollPosition(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, bool validDistance,
                     bool fastPoll, Vector& dhv, bool anglesOnly) {
    // Without a valid distance only the two angles can be had, and only a caller that asks for
    // them gets an answer; the distance is then 0.
    if (!validDistance) {
        if (!anglesOnly)
            return false;
        const LmfPtr<LmfDirection> direction = tracker->Direction();
        if (!direction)
            return false;
        // Turns the horizontal angle round to the host's sense: 30 becomes 330. An angle of 0
        // becomes 360, not 0.
        dhv = Vector(0.0, 360.0 - direction->HorizontalAngle()->Value(),
                     direction->VerticalAngle()->Value());
        return true;
    }
    // Answers from the position already held, without a call to the tracker.
    if (fastPoll) {
        dhv = driver.lastGoodPosition;
        return true;
    }
    return LmfLastMeasuredPosition(driver, tracker, dhv);
}

bool LmfLastMeasuredPosition(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                             Vector& dhv) {
    const LmfPtr<LmfMeasurementResult> last = tracker->LastMeasurement();
    if (!last)
        return false;
    LmfPtr<LmfPrecisePosition> position;
    // The result is asked for as a 6D point first, then as a 3D one. Any other kind gives false,
    // and `dhv` is then left as it was, since it is written only once a position is in hand.
    if (const auto point = last.Query<LmfPointResult6D>())
        position = point->Position();
    else if (const auto point = last.Query<LmfPointResult3D>())
        position = point->Position();
    else
        return false;
    dhv = LmfObservation(position);
    CorrectLmfDistance(driver, dhv);
    return true;
}

bool LmfShowCameraView(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, bool show,
                       bool& familyFlag, const LmfCameraStyle& style) {
    if (driver.IsRunWithoutHardwareSet())
        return true;
    // Raised before the dialog is asked for, so it already reads as open during the call. If the
    // show fails, a COM error takes it back, an LMF exception does not, and any other failure does
    // so only when the style says so.
    if (show)
        driver.cameraViewOpen = true;
    const LmfGuard guard = show ? CameraGuard("Camera View Failed")
                                : CameraGuard("Close Camera View Failed", "Camera View Failed");
    const auto closesView = [&] {
        // A view that failed to show is not open.
        if (show)
            driver.cameraViewOpen = false;
    };
    if (RunGuarded(driver, tracker, guard, [&] {
            try {
                const LmfPtr<LmfCameraDialog> dialog = tracker->Dialogs()->CameraViewDialog();
                if (show)
                    dialog->Show();
                else
                    dialog->Close();
            } catch (const LmfComError&) {
                // The flag is put right here and the error thrown on, because the guard outside
                // still has to report it.
                closesView();
                throw;
            } catch (const LmfPtr<ILmfExceptionCOM>&) {
                throw;
            } catch (...) {
                if (style.anyFailureClosesView)
                    closesView();
                throw;
            }
        }) != LmfGuardOutcome::Done)
        return false;
    // `familyFlag` follows every success, while the driver's own flag can, by the style, stay
    // raised after a close.
    if (show || !style.closeLeavesViewFlag)
        driver.cameraViewOpen = show;
    familyFlag = show;
    return true;
}

bool LmfPopDriveADMUI(TrackerLowLevel& driver, const bool& validDistance, bool showScan) {
    // Set before the forced poll, which writes into the same vector, so the search's seed distance
    // stands wherever the poll gives no new position.
    driver.lastGoodPosition.x = driver.settings.admSearchSeedDistance;
    driver.PollPosition(driver.lastGoodPosition, true);
    DriveDialogs::KeyboardDriveOptions options;
    options.showCamera = true;
    options.cameraEnabled = true;
    options.stepScale = driver.driveDialogSetting;
    options.showMeasureAll = true;
    options.showScan = showScan;
    int stepScale = driver.driveDialogSetting;
    DriveDialogs::OpenKeyboardDrive(&driver, options, stepScale);
    driver.UpdateTkrStatus();
    // Read only after the dialog call has returned, so the answer is the lock as it stands then,
    // not as it was on entry.
    return validDistance;
}

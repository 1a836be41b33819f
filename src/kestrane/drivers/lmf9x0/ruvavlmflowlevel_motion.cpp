// How the AT960/930 moves the beam and finds targets: homing, pointing,
// jogging, the searches, the face, the keyboard drive, the polls and the
// small queries of the lock and the probe's faces.
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/lmf9x0/rdswindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

// The searching move's failures while the caller waits for the target anyway.
const QList<qint64> kSearchNotFinished{840707, 1840707};
// The pause after the wait for the target gave up.
constexpr double kTimeOutPause = 2.0;

} // namespace

// Bundles the states the shared move routines work on. OnLmfTrackingStateChanged ends the
// positioning and the search among them when the tracker locks.
LmfMoveStates RuvavLMFLowLevel::Moves() {
    return {positionToState, goHomeState, targetSearchState};
}

bool RuvavLMFLowLevel::LmfAnglesOfMove(const Vector& xyz, Vector& rtp) {
    return ::ConvertXYZToTrackerAngles(xyz, rtp);
}

bool RuvavLMFLowLevel::ADMGoToSearchLock(const Vector& xyz, double, int timeOut,
                                         bool waitForTarget) {
    Vector rtp;
    // The angles are computed last, once the tracker is known to be there and not in the middle of
    // a switch. A point without valid angles ends the call before any move.
    if (!lmfTracker || lmfRdsSwitching || !LmfAnglesOfMove(xyz, rtp))
        return false;
    // While the scanner holds the tracker the move goes through RDS. It takes the point itself
    // instead of the angles, and the time-out and waitForTarget have no effect.
    if (scannerActive)
        return RdsPositionToTarget(xyz);
    return Unguarded("ADMGoToSearchLock", [&] {
        // The target goes along only where firmware and assembly support it. Otherwise the move
        // gets a null target.
        const LmfPtr<LmfTarget> target = TargetMovesSupported() ? activeLmfTarget : nullptr;
        return LmfGoToSearchLock(*this, lmfTracker, Moves(), target, rtp, timeOut, waitForTarget,
                                 {m_Status.validDistance, stopFlag, kTimeOutPause, false},
                                 kSearchNotFinished);
    });
}

bool RuvavLMFLowLevel::ADMSearchLock(double radius, double seedDistance, int timeOut) {
    // Asked before everything else, so a run without hardware succeeds although there is no
    // tracker.
    if (IsRunWithoutHardwareSet())
        return true;
    // No search is started under the scanner. The answer is simply whether the distance is valid
    // at the moment.
    if (scannerActive)
        return m_Status.validDistance;
    if (!lmfTracker || lmfRdsSwitching)
        return false;
    return Unguarded("ADMSearchLock", [&] {
        return LmfSearchLock(*this, lmfTracker, Moves(), radius, seedDistance, timeOut);
    });
}

bool RuvavLMFLowLevel::IFMGoToWaitLock(const Vector& xyz) {
    return ::IFMGoToWaitLock(*this, xyz);
}

bool RuvavLMFLowLevel::PointAt(const Vector& xyz, bool cameraView) {
    Vector rtp;
    // Either link will do: a tracker that is not being switched, or an active scanner. The angles
    // are needed in both cases, so a point without them is refused for the scanner too.
    if (!((lmfTracker && !lmfRdsSwitching) || scannerActive) || !LmfAnglesOfMove(xyz, rtp))
        return false;
    if (scannerActive)
        return RdsPositionToTarget(xyz);
    return Unguarded("PointAt", [&] {
        return LmfPointAt(*this, lmfTracker, Moves(), m_Status, startParams->connectToTracker, rtp,
                          cameraView, Traits().move);
    });
}

bool RuvavLMFLowLevel::Jog(const Vector& delta, bool relative, bool cameraView, bool, bool) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("Jog", [&] {
        return LmfJog(*this, lmfTracker, Moves(), delta, relative, cameraView, Traits().move);
    });
}

// The reflector is ignored; only the time-out reaches the shared homing routine.
bool RuvavLMFLowLevel::Home(const Reflector&, double timeOut) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("Home", [&] { return LmfGoHome(*this, lmfTracker, Moves(), timeOut); });
}

bool RuvavLMFLowLevel::ChangeFace() {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("ChangeFace", [this] {
        return LmfChangeFace(*this, lmfTracker, inFace1, m_Status.validDistance, Traits().move);
    });
}

bool RuvavLMFLowLevel::EnsureInFrontFace() {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("EnsureInFrontFace",
                     [this] { return LmfEnsureInFrontFace(*this, lmfTracker, inFace1); });
}

bool RuvavLMFLowLevel::GetCurrentFace(QString& face) {
    // Answers from the driver's own flag without asking the tracker, so it also works when there
    // is no connection.
    face = inFace1 ? Tr("Face 1") : Tr("Face 2");
    return true;
}

bool RuvavLMFLowLevel::PollPosition(Vector& dhv, bool anglesOnly) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("PollPosition", [&] {
        // Only a poll for angles without a valid distance resets this state, and it does so before
        // the shared poll runs.
        if (!m_Status.validDistance && anglesOnly)
            getDirectionState = 0;
        return LmfPollPosition(*this, lmfTracker, m_Status.validDistance, fastPollMode, dhv,
                               anglesOnly);
    });
}

bool RuvavLMFLowLevel::FastPollPosition(Vector& dhv, bool anglesOnly) {
    // No guard is asked here, unlike in PollPosition.
    return Unguarded("FastPollPosition",
                     [&] { return ::FastPollPosition(*this, fastPollMode, dhv, anglesOnly); });
}

bool RuvavLMFLowLevel::GetReflectorCenterForBeamReset(Vector& centre) {
    if (scannerActive) {
        // Under the scanner, true means only that the request was accepted. This branch does not
        // write the centre.
        if (rdsMessenger && rdsMessenger->GetPrismPosition())
            return true;
        ReportRdsRequestFailure("RDS GetPrismPosition Failed");
        return false;
    }
    if (!LmfGuardPasses())
        return false;
    return Unguarded("GetReflectorCenterForBeamReset",
                     [&] { return LmfLastMeasuredPosition(*this, lmfTracker, centre); });
}

bool RuvavLMFLowLevel::IsPowerLockOn() {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("IsPowerLockOn", [this] {
        // VARIANT_TRUE is -1, so a comparison with 1 would report an enabled power lock as off.
        return lmfTracker->PowerLock()->Enabled()->Value() == VARIANT_TRUE;
    });
}

bool RuvavLMFLowLevel::GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace,
                                                                  QString& name) {
    if (scannerActive && rdsMessenger) {
        rdsMessenger->GetProbeFaceInfo(faces, lockedFace, name);
        return true;
    }
    Reflector active;
    GetActiveReflector(active);
    faces = long(active.faceOffsets->GetCount());
    // A reflector without face offsets counts as having one face. Its locked face is 1 with a
    // valid distance and 0 without, while a reflector with several faces reports its current face
    // id.
    if (faces == 0) {
        faces = 1;
        lockedFace = m_Status.validDistance ? 1 : 0;
    } else {
        lockedFace = active.currentFaceId;
    }
    name = active.name;
    return true;
}

bool RuvavLMFLowLevel::GetWRTLStatusAndChannel(bool& status, int& channel) {
    if (!scannerActive || !rdsMessenger)
        return false;
    rdsMessenger->GetWrtlStatusAndChannel(status, channel);
    // A negative channel counts as no answer. Both outputs have been handed to the messenger by
    // then, so the caller must look at the result before using them.
    return channel >= 0;
}

bool RuvavLMFLowLevel::PopDriveADMUI() {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("PopDriveADMUI", [this] {
        return LmfPopDriveADMUI(*this, m_Status.validDistance, Traits().driveDialogOffersScan);
    });
}

// The argument is ignored; the dialog edits the driver's own startParams. Discovery runs before
// the dialog opens.
bool RuvavLMFLowLevel::SetStartParams(TkrStartParams&) {
    startParams->name = trackerName;
    Unguarded("DiscoverLmfTrackers", [this] {
        DiscoverLmfTrackers();
        return true;
    });
    const bool edited = startParams->EditWithDialog(QStringLiteral("9x0"));
    // Runs after a cancelled dialog as well. Only the return value tells whether the parameters
    // were edited.
    startParams->OnEdited();
    return edited;
}

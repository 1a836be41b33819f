// The AT500's moves and where it points: homing, pointing, jogging, the
// searches, the face, the camera view, the keyboard drive and the polls.
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

// The searching move's failure while the caller waits for the target anyway.
const QList<qint64> kSearchNotFinished{840707};

} // namespace

// Moves run through the lmf functions, which share the three state members bundled here for
// positioning, homing and target search. Pointing and the search at a point first turn the XYZ
// target into tracker angles and give up before moving if that fails. PointAtAndGetPos builds on
// PointAt and the arrival flag that it resets, so the two must run in that order. The current face
// is answered from a member, while the polls and the camera view go through lmf functions that
// also receive driver members such as the valid-distance flag.
LmfMoveStates RuvavLMFAT500LowLevel::Moves() {
    return {m_nPositionToState, m_nGoHomeState, m_nTargetSearchState};
}

bool RuvavLMFAT500LowLevel::Home(const Reflector&, double timeOut) {
    return AtDriverBoundary(QStringLiteral("Home"), [&] {
        return m_pTracker && LmfGoHome(*this, m_pTracker, Moves(), timeOut);
    });
}

bool RuvavLMFAT500LowLevel::PointAt(const Vector& xyz, bool cameraView) {
    return AtDriverBoundary(QStringLiteral("PointAt"), [&] {
        if (!m_pTracker)
            return false;
        Vector rtp;
        // A point that cannot be converted ends the call here, before the arrival flag is cleared
        // or a move is started, so the state of an earlier move is kept.
        if (!ConvertXYZToTrackerAngles(xyz, rtp))
            return false;
        // The flag must be cleared before the move starts. PointAtAndGetPos hands it on
        // afterwards, and a true left from an earlier move would look like this one's arrival;
        // clearing it later could wipe out the real arrival.
        m_bPositionArrived = false;
        return LmfPointAt(*this, m_pTracker, Moves(), m_Status, m_pStartParams->connectToTracker,
                          rtp, cameraView, Traits().move);
    });
}

bool RuvavLMFAT500LowLevel::PointAtAndGetPos(const Vector& xyz, Vector& reached) {
    // A failed move ends here with reached unchanged. The camera view is off for this move because
    // the second argument is false.
    if (!PointAt(xyz, false))
        return false;
    return AtDriverBoundary(QStringLiteral("PointAtAndGetPos"), [&] {
        return LmfPositionAfterPointing(*this, m_pTracker, m_bPositionArrived, reached);
    });
}

bool RuvavLMFAT500LowLevel::Jog(const Vector& delta, bool relative, bool cameraView, bool, bool) {
    return AtDriverBoundary(QStringLiteral("Jog"), [&] {
        return m_pTracker &&
               LmfJog(*this, m_pTracker, Moves(), delta, relative, cameraView, Traits().move);
    });
}

bool RuvavLMFAT500LowLevel::ADMGoToSearchLock(const Vector& xyz, double, int timeOut,
                                              bool waitForTarget) {
    return AtDriverBoundary(QStringLiteral("ADMGoToSearchLock"), [&] {
        if (!m_pTracker)
            return false;
        Vector rtp;
        if (!ConvertXYZToTrackerAngles(xyz, rtp))
            return false;
        // Besides the angles, the search gets the active target, the valid-distance flag and
        // stopFlag. The failure list at the end goes along whatever waitForTarget is, so the lmf
        // function has to combine the two.
        return LmfGoToSearchLock(*this, m_pTracker, Moves(), m_pActiveTarget, rtp, timeOut,
                                 waitForTarget, {m_Status.validDistance, stopFlag},
                                 kSearchNotFinished);
    });
}

bool RuvavLMFAT500LowLevel::ADMSearchLock(double radius, double seedDistance, int timeOut) {
    // This test comes before the one for the tracker, so a run without hardware reports success
    // even when m_pTracker is null, and nothing is moved.
    if (IsRunWithoutHardwareSet())
        return true;
    return AtDriverBoundary(QStringLiteral("ADMSearchLock"), [&] {
        return m_pTracker &&
               LmfSearchLock(*this, m_pTracker, Moves(), radius, seedDistance, timeOut);
    });
}

bool RuvavLMFAT500LowLevel::IFMGoToWaitLock(const Vector& xyz) {
    // The :: reaches the free function of the same name. Without it the lookup would stop at this
    // member, which takes a single argument.
    return ::IFMGoToWaitLock(*this, xyz);
}

bool RuvavLMFAT500LowLevel::ChangeFace() {
    return AtDriverBoundary(QStringLiteral("ChangeFace"), [this] {
        return m_pTracker && LmfChangeFace(*this, m_pTracker, m_bFrontFace, m_Status.validDistance,
                                           Traits().move);
    });
}

bool RuvavLMFAT500LowLevel::EnsureInFrontFace() {
    return AtDriverBoundary(QStringLiteral("EnsureInFrontFace"), [this] {
        return m_pTracker && LmfEnsureInFrontFace(*this, m_pTracker, m_bFrontFace);
    });
}

bool RuvavLMFAT500LowLevel::GetCurrentFace(QString& face) {
    // The face is read from m_bFrontFace and not from the tracker, so it is right only as long as
    // that member is kept up to date. True means Face 1.
    face = m_bFrontFace ? Tr("Face 1") : Tr("Face 2");
    return true;
}

bool RuvavLMFAT500LowLevel::PopCameraView() {
    return RunCameraDialog(true);
}

bool RuvavLMFAT500LowLevel::CloseCameraView() {
    return RunCameraDialog(false);
}

// Opening and closing share this path so that both work on the same m_bCameraViewOpen. The
// boundary is given the name of the public method that was called, chosen by show.
bool RuvavLMFAT500LowLevel::RunCameraDialog(bool show) {
    return AtDriverBoundary(
        show ? QStringLiteral("PopCameraView") : QStringLiteral("CloseCameraView"), [&] {
            return m_pTracker &&
                   LmfShowCameraView(*this, m_pTracker, show, m_bCameraViewOpen, Traits().camera);
        });
}

bool RuvavLMFAT500LowLevel::PopDriveADMUI() {
    return AtDriverBoundary(QStringLiteral("PopDriveADMUI"), [this] {
        return m_pTracker &&
               LmfPopDriveADMUI(*this, m_Status.validDistance, Traits().driveDialogOffersScan);
    });
}

bool RuvavLMFAT500LowLevel::PollPosition(Vector& dhv, bool force) {
    return AtDriverBoundary(QStringLiteral("PollPosition"), [&] {
        return m_pTracker && LmfPollPosition(*this, m_pTracker, m_Status.validDistance,
                                             m_bSendReflectorPositions, dhv, force);
    });
}

bool RuvavLMFAT500LowLevel::FastPollPosition(Vector& dhv, bool force) {
    return AtDriverBoundary(QStringLiteral("FastPollPosition"), [&] {
        // Unlike PollPosition, this call neither tests the tracker pointer nor passes it on. The
        // free function works from the driver and the send-positions flag alone.
        return ::FastPollPosition(*this, m_bSendReflectorPositions, dhv, force);
    });
}

bool RuvavLMFAT500LowLevel::GetReflectorCenterForBeamReset(Vector& centre) {
    return AtDriverBoundary(QStringLiteral("GetReflectorCenterForBeamReset"), [&] {
        return m_pTracker && LmfLastMeasuredPosition(*this, m_pTracker, centre);
    });
}

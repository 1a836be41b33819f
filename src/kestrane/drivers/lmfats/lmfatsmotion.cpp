// Where the ATS-L and ATS drivers point, move and look: home, jog, pointing,
// the searches, the face, the camera view, the keyboard drive and the polls.
// The moves are the LMF families' shared ones; their waits end on every
// Stop, as the other families' do.
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"

#include <cstdlib>

using namespace lmf;

namespace {

// A searching move the tracker did not end; the lock is waited for instead.
constexpr qint64 kStillSearching[] = {840707, 1840707};
constexpr double kNotReadyPause = 0.5;     // seconds
constexpr double kRetroTimeOutPause = 2.0; // seconds

bool IsStillSearching(const LmfComError& error) {
    const qint64 number = std::abs(qint64(error.Error()));
    for (const qint64 code : kStillSearching)
        if (number == code)
            return true;
    return false;
}

} // namespace

bool LmfAtsDriverBase::Home(const Reflector&, double timeOut) {
    return AtDriverBoundary(QStringLiteral("Home"), [&] {
        return IsIdleConnected() && LmfGoHome(*this, m_pLmfTracker, Moves(), timeOut);
    });
}

bool LmfAtsDriverBase::PointAt(const Vector& xyz, bool cameraView) {
    return AtDriverBoundary(QStringLiteral("PointAt"), [&] {
        if (!IsIdleConnected())
            return false;
        Vector rtp;
        if (!ConvertXYZToTrackerAngles(xyz, rtp))
            return false;
        m_bPositionReceived = false;
        return LmfPointAt(*this, m_pLmfTracker, Moves(), m_status, m_pStartParams->connectToTracker,
                          rtp, cameraView, m_traits.move);
    });
}

bool LmfAtsDriverBase::PointAtAndGetPos(const Vector& xyz, Vector& reached) {
    if (!PointAt(xyz, false))
        return false;
    return AtDriverBoundary(QStringLiteral("PointAtAndGetPos"), [&] {
        return LmfPositionAfterPointing(*this, m_pLmfTracker, m_bPositionReceived, reached);
    });
}

bool LmfAtsDriverBase::Jog(const Vector& delta, bool relative, bool cameraView, bool, bool) {
    return AtDriverBoundary(QStringLiteral("Jog"), [&] {
        return IsIdleConnected() &&
               LmfJog(*this, m_pLmfTracker, Moves(), delta, relative, cameraView, m_traits.move);
    });
}

LmfMoveStates LmfAtsDriverBase::Moves() {
    return {m_moveState, m_homeState, m_searchState};
}

bool LmfAtsDriverBase::IsPointedOnly(std::int32_t reflectorType) const {
    // The tracker cannot lock on these kinds.
    for (const std::int32_t pointed : m_traits.pointedOnlyReflectorTypes)
        if (reflectorType == pointed)
            return true;
    return false;
}

LmfAtsDriverBase::SearchLockStart LmfAtsDriverBase::SendGoToSearchLock(const Vector& rtp) {
    // The active target goes as it is, also when there is none: the
    // tracker's refusal is reported.
    return m_pLmfTracker->PositionToTarget(m_pActiveTarget, rtp.y, rtp.z, rtp.x)
               ? SearchLockStart::OnTarget
               : SearchLockStart::Refused;
}

bool LmfAtsDriverBase::ADMGoToSearchLock(const Vector& xyz, double, int timeOut,
                                         bool waitForTarget) {
    return AtDriverBoundary(QStringLiteral("ADMGoToSearchLock"), [&] {
        if (!IsIdleConnected())
            return false;
        Reflector active;
        if (IsPointedOnly(GetActiveReflector(active).reflectorType))
            return PointAt(xyz, false);
        Vector rtp;
        if (!ConvertXYZToTrackerAngles(xyz, rtp))
            return false;
        // Every Stop ends the move's wait, whatever the process's end state;
        // the end of a stopped move the tracker still owes comes first.
        if (!BeginLmfMove(*this, Moves(), m_moveState, "PositionTo Failed"))
            return false;
        const double seconds = double(timeOut);
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        guard.exception = LmfGuard::OnException::Full;
        guard.nullExceptionGoesOn = true;
        SearchLockStart start = SearchLockStart::Refused;
        bool stillSearching = false;
        const LmfGuardOutcome outcome = RunGuarded(*this, m_pLmfTracker, guard, [&] {
            try {
                start = SendGoToSearchLock(rtp);
            } catch (const LmfComError& error) {
                if (!waitForTarget || !IsStillSearching(error))
                    throw;
                stillSearching = true;
            }
        });
        if (outcome == LmfGuardOutcome::Failed)
            return false;
        if (outcome == LmfGuardOutcome::GoOn || stillSearching ||
            start == SearchLockStart::Searching) {
            // The move was not confirmed: the completion or the lock decides.
            if (!waitForTarget)
                return WaitForLmfMove(*this, m_moveState, seconds);
            LmfReflectorWait wait{m_status.validDistance, stopFlag};
            wait.timeOutPause = kRetroTimeOutPause;
            wait.settleOnLock = false;
            return WaitForLmfMoveLock(*this, m_moveState, !stillSearching, wait, timeOut);
        }
        const bool result =
            start == SearchLockStart::OnTarget && WaitForLmfMove(*this, m_moveState, seconds);
        for (int pause = 0; pause < m_traits.notReadyPausesAfterPositioning &&
                            m_pLmfTracker->Measurement()->Status()->Value() != 0;
             ++pause)
            Delay(kNotReadyPause, 1);
        return result;
    });
}

bool LmfAtsDriverBase::ADMSearchLock(double radius, double seedDistance, int timeOut) {
    if (IsRunWithoutHardwareSet())
        return true;
    return AtDriverBoundary(QStringLiteral("ADMSearchLock"), [&] {
        return IsIdleConnected() &&
               LmfSearchLock(*this, m_pLmfTracker, Moves(), radius, seedDistance, timeOut);
    });
}

bool LmfAtsDriverBase::IFMGoToWaitLock(const Vector& xyz) {
    return ::IFMGoToWaitLock(*this, xyz);
}

bool LmfAtsDriverBase::PopCameraView() {
    return AtDriverBoundary(QStringLiteral("PopCameraView"), [this] {
        return IsIdleConnected() &&
               LmfShowCameraView(*this, m_pLmfTracker, true, m_bCameraViewOpen, m_traits.camera);
    });
}

bool LmfAtsDriverBase::CloseCameraView() {
    return AtDriverBoundary(QStringLiteral("CloseCameraView"), [this] {
        return IsIdleConnected() &&
               LmfShowCameraView(*this, m_pLmfTracker, false, m_bCameraViewOpen, m_traits.camera);
    });
}

bool LmfAtsDriverBase::PopDriveADMUI() {
    return AtDriverBoundary(QStringLiteral("PopDriveADMUI"), [this] {
        return IsIdleConnected() &&
               LmfPopDriveADMUI(*this, m_status.validDistance, m_traits.driveDialogOffersScan);
    });
}

bool LmfAtsDriverBase::ChangeFace() {
    return Guarded("ChangeFace", [this] {
        return IsIdleConnected() && LmfChangeFace(*this, m_pLmfTracker, m_bFrontFace,
                                                  m_status.validDistance, m_traits.move);
    });
}

bool LmfAtsDriverBase::IsPowerLockOn() {
    return AtDriverBoundary(QStringLiteral("IsPowerLockOn"), [this] {
        return IsIdleConnected() && IsVariantTrue(m_pLmfTracker->PowerLock()->Enabled()->Value());
    });
}

bool LmfAtsDriverBase::PollPosition(Vector& dhv, bool force) {
    return AtDriverBoundary(QStringLiteral("PollPosition"), [&] {
        if (!IsIdleConnected())
            return false;
        if (!m_status.validDistance && force)
            m_pollState = 0;
        return LmfPollPosition(*this, m_pLmfTracker, m_status.validDistance,
                               m_bSendReflectorPositions, dhv, force);
    });
}

bool LmfAtsDriverBase::FastPollPosition(Vector& dhv, bool force) {
    return AtDriverBoundary(QStringLiteral("FastPollPosition"), [&] {
        return ::FastPollPosition(*this, m_bSendReflectorPositions, dhv, force);
    });
}

bool LmfAtsDriverBase::GetReflectorCenterForBeamReset(Vector& centre) {
    return AtDriverBoundary(QStringLiteral("GetReflectorCenterForBeamReset"), [&] {
        return m_pLmfTracker && LmfLastMeasuredPosition(*this, m_pLmfTracker, centre);
    });
}

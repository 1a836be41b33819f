// The AT500's moves and where it points: homing, pointing, jogging, the
// searches, the face, the camera view, the keyboard drive and the polls.
#include "framework/clock.h"
#include "framework/waits.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

constexpr quint32 kPositionArrivalMs = 300; // after pointing
constexpr double kPositionArrivalStep = 0.002;
// The searching move's failure while the caller waits for the target anyway.
const QList<qint64> kSearchNotFinished{840707};

// The camera dialog's guard: COM errors reported, anything but an LMF
// exception as a general failure.
LmfGuard CameraGuard(const char* title, const char* hostMessage = nullptr) {
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to show camera dialog", title, hostMessage};
    return guard;
}

} // namespace

bool RuvavLMFAT500LowLevel::Home(const Reflector&, double timeOut) {
    return AtDriverBoundary(QStringLiteral("Home"), [&] {
        return m_pTracker && LmfGoHome(*this, m_pTracker, m_nGoHomeState, timeOut);
    });
}

bool RuvavLMFAT500LowLevel::PointAt(const Vector& xyz, bool cameraView) {
    return AtDriverBoundary(QStringLiteral("PointAt"), [&] {
        if (!m_pTracker)
            return false;
        Vector rtp;
        if (!ConvertXYZToTrackerAngles(xyz, rtp))
            return false;
        m_bPositionArrived = false;
        return LmfPointAt(*this, m_pTracker, m_nPositionToState, m_Status,
                          m_pStartParams->connectToTracker, rtp, cameraView);
    });
}

bool RuvavLMFAT500LowLevel::PointAtAndGetPos(const Vector& xyz, Vector& reached) {
    if (!PointAt(xyz, false))
        return false;
    return AtDriverBoundary(QStringLiteral("PointAtAndGetPos"), [&] {
        const quint32 start = Clock::GetTickCount();
        while (quint32(Clock::GetTickCount() - start) < kPositionArrivalMs) {
            Delay(kPositionArrivalStep, 1);
            if (m_bPositionArrived) {
                reached = lastGoodPosition.RTPtoXYZ();
                return true;
            }
            if (m_pTracker->Measurement()->Status()->Value() != 0)
                return false;
        }
        return false;
    });
}

bool RuvavLMFAT500LowLevel::Jog(const Vector& delta, bool relative, bool cameraView, bool, bool) {
    return AtDriverBoundary(QStringLiteral("Jog"), [&] {
        return m_pTracker &&
               LmfJog(*this, m_pTracker, m_nPositionToState, delta, relative, cameraView);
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
        return LmfGoToSearchLock(*this, m_pTracker, m_nPositionToState, m_pActiveTarget, rtp,
                                 timeOut, waitForTarget, {m_Status.validDistance, stopFlag},
                                 kSearchNotFinished);
    });
}

bool RuvavLMFAT500LowLevel::ADMSearchLock(double radius, double seedDistance, int timeOut) {
    if (IsRunWithoutHardwareSet())
        return true;
    return AtDriverBoundary(QStringLiteral("ADMSearchLock"), [&] {
        return m_pTracker && LmfSearchLock(*this, m_pTracker, m_nTargetSearchState, radius,
                                           seedDistance, timeOut);
    });
}

bool RuvavLMFAT500LowLevel::IFMGoToWaitLock(const Vector& xyz) {
    return ::IFMGoToWaitLock(*this, xyz);
}

bool RuvavLMFAT500LowLevel::ChangeFace() {
    return AtDriverBoundary(QStringLiteral("ChangeFace"), [this] {
        return m_pTracker && LmfChangeFace(*this, m_pTracker, m_bFrontFace, m_Status.validDistance);
    });
}

bool RuvavLMFAT500LowLevel::EnsureInFrontFace() {
    return AtDriverBoundary(QStringLiteral("EnsureInFrontFace"), [this] {
        return m_pTracker && LmfEnsureInFrontFace(*this, m_pTracker, m_bFrontFace);
    });
}

bool RuvavLMFAT500LowLevel::GetCurrentFace(QString& face) {
    face = m_bFrontFace ? Tr("Face 1") : Tr("Face 2");
    return true;
}

bool RuvavLMFAT500LowLevel::PopCameraView() {
    return RunCameraDialog(true);
}

bool RuvavLMFAT500LowLevel::CloseCameraView() {
    return RunCameraDialog(false);
}

bool RuvavLMFAT500LowLevel::RunCameraDialog(bool show) {
    return AtDriverBoundary(
        show ? QStringLiteral("PopCameraView") : QStringLiteral("CloseCameraView"), [&] {
            if (!m_pTracker)
                return false;
            if (IsRunWithoutHardwareSet())
                return true;
            if (show)
                cameraViewOpen = true;
            const LmfGuard guard =
                show ? CameraGuard("Camera View Failed")
                     : CameraGuard("Close Camera View Failed", "Camera View Failed");
            if (RunGuarded(*this, m_pTracker, guard, [&] {
                    try {
                        const LmfPtr<LmfCameraDialog> dialog =
                            m_pTracker->Dialogs()->CameraViewDialog();
                        if (show)
                            dialog->Show();
                        else
                            dialog->Close();
                    } catch (const LmfComError&) {
                        // A view that failed to show is not open.
                        if (show)
                            cameraViewOpen = false;
                        throw;
                    }
                }) != LmfGuardOutcome::Done)
                return false;
            cameraViewOpen = show;
            m_bCameraViewOpen = show;
            return true;
        });
}

bool RuvavLMFAT500LowLevel::PopDriveADMUI() {
    return AtDriverBoundary(QStringLiteral("PopDriveADMUI"), [this] {
        return m_pTracker && LmfPopDriveADMUI(*this, m_Status.validDistance);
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
        return ::FastPollPosition(*this, m_bSendReflectorPositions, dhv, force);
    });
}

bool RuvavLMFAT500LowLevel::GetReflectorCenterForBeamReset(Vector& centre) {
    return AtDriverBoundary(QStringLiteral("GetReflectorCenterForBeamReset"), [&] {
        return m_pTracker && LmfLastMeasuredPosition(*this, m_pTracker, centre);
    });
}

// The AT500's moves and where it points: homing, pointing, jogging, the
// searches, the face, the camera view, the keyboard drive and the polls.
#include "framework/clock.h"
#include "framework/waits.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/drivedialogs.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "ulvo/ulvolang.h"

#include <cstdlib>

using namespace lmf;

namespace {

constexpr double kDefaultMoveWait = 10.0;   // seconds
constexpr quint32 kPositionArrivalMs = 300; // after pointing
constexpr double kPositionArrivalStep = 0.002;
constexpr double kSearchWaitExtra = 2.0; // seconds beyond the search's own time-out
constexpr double kFaceLockWait = 10.0;   // seconds
// The searching move's failure while the caller waits for the target anyway.
constexpr qint64 kSearchNotFinished = 840707;

// The guard of a move: COM errors reported (the error's own text without a
// tracker), LMF exceptions in full, a null exception going on as after success.
LmfGuard MoveGuard() {
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    guard.exception = LmfGuard::OnException::Full;
    guard.nullExceptionGoesOn = true;
    return guard;
}

// The camera dialog's guard: COM errors reported, anything but an LMF
// exception as a general failure.
LmfGuard CameraGuard(const char* title, const char* hostMessage = nullptr) {
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to show camera dialog", title, hostMessage};
    return guard;
}

LmfGuard MoveGuard(const char* detail, const char* title) {
    LmfGuard guard = MoveGuard();
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {detail, title};
    return guard;
}

} // namespace

bool RuvavLMFAT500LowLevel::Home(const Reflector&, double timeOut) {
    return AtDriverBoundary(QStringLiteral("Home"), [&] {
        if (!m_pTracker)
            return false;
        m_nGoHomeState = 0;
        stopFlag = false;
        const double wait = timeOut > 0.0 ? timeOut : kDefaultMoveWait;
        if (RunGuarded(
                *this, m_pTracker,
                MoveGuard("Exception when trying to GoHomePosition", "GoHomePosition Failed"),
                [this] { m_pTracker->GoHomePosition(); }) == LmfGuardOutcome::Failed)
            return false;
        return BlockingTriState(wait, &m_nGoHomeState, &stopFlag).Wait();
    });
}

bool RuvavLMFAT500LowLevel::PointAt(const Vector& xyz, bool cameraView) {
    return AtDriverBoundary(QStringLiteral("PointAt"), [&] {
        if (!m_pTracker)
            return false;
        Vector rtp;
        if (!ConvertXYZToTrackerAngles(xyz, rtp))
            return false;
        m_nPositionToState = 0;
        stopFlag = false;
        m_bPositionArrived = false;
        if (RunGuarded(*this, m_pTracker,
                       MoveGuard("Exception when trying to PositionTo", "PositionTo Failed"), [&] {
                           m_pTracker->PositionTo(false, false, rtp.y, rtp.z, rtp.x);
                       }) == LmfGuardOutcome::Failed)
            return false;
        bool result = true;
        if (m_pStartParams->connectToTracker) {
            result = BlockingTriState(kDefaultMoveWait, &m_nPositionToState, &stopFlag).Wait();
        } else {
            // The simulator answers no move; the beam is taken as locked and
            // the head is swung off and back so that the move shows.
            ResetStatusPollCount();
            m_Status.onRetro = true;
            m_Status.validDistance = true;
            UpdateBeamState();
            double h = rtp.y - 5.0, v = rtp.z + 7.0, d = rtp.x * 2.0;
            m_pTracker->PositionTo(false, false, h, v, d);
            Delay(0.2, 0);
            h += 5.0;
            v -= 7.0;
            d *= 0.5;
            m_pTracker->PositionTo(false, false, h, v, d);
            Delay(0.1, 0);
        }
        if (cameraView && result)
            PopCameraView();
        return result;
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
        if (!m_pTracker)
            return false;
        m_nPositionToState = 0;
        stopFlag = false;
        if (RunGuarded(*this, m_pTracker, MoveGuard(), [&] {
                if (relative)
                    m_pTracker->PositionTo(false, true, -delta.y, delta.z, 0.0);
                else
                    m_pTracker->PositionTo(false, false, -delta.y, delta.z, delta.x);
            }) == LmfGuardOutcome::Failed)
            return false;
        const bool result =
            BlockingTriState(kDefaultMoveWait, &m_nPositionToState, &stopFlag).Wait();
        if (cameraView && result)
            PopCameraView();
        return result;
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
        m_nPositionToState = 0;
        stopFlag = false;
        const double wait = double(timeOut);
        if (m_pActiveTarget) {
            if (RunGuarded(*this, m_pTracker, MoveGuard(), [&] {
                    m_pTracker->PositionToTarget(m_pActiveTarget, rtp.y, rtp.z, rtp.x);
                }) == LmfGuardOutcome::Failed)
                return false;
            return BlockingTriState(wait, &m_nPositionToState, &stopFlag).Wait();
        }
        if (RunGuarded(*this, m_pTracker, MoveGuard(), [&] {
                try {
                    m_pTracker->PositionTo(true, false, rtp.y, rtp.z, rtp.x);
                } catch (const LmfComError& error) {
                    // The search goes on on the tracker; the lock is waited for.
                    if (!waitForTarget || std::abs(qint64(error.Error())) != kSearchNotFinished)
                        throw;
                }
            }) == LmfGuardOutcome::Failed)
            return false;
        if (!waitForTarget)
            return BlockingTriState(wait, &m_nPositionToState, &stopFlag).Wait();
        return WaitForLmfReflector(*this, {m_Status.validDistance, stopFlag}, timeOut);
    });
}

bool RuvavLMFAT500LowLevel::ADMSearchLock(double radius, double seedDistance, int timeOut) {
    if (IsRunWithoutHardwareSet())
        return true;
    return AtDriverBoundary(QStringLiteral("ADMSearchLock"), [&] {
        if (!m_pTracker)
            return false;
        m_nTargetSearchState = 0;
        stopFlag = false;
        const double wait = double(timeOut) + kSearchWaitExtra;
        bool inRange = false;
        if (RunGuarded(*this, m_pTracker,
                       MoveGuard("Exception when trying to TargetSearch", "Target Search Failed"),
                       [&] {
                           const LmfPtr<LmfTargetSearch> search = m_pTracker->TargetSearch();
                           inRange = CheckLmfTargetSearchRanges(*this, search, radius, seedDistance,
                                                                timeOut);
                           if (!inRange)
                               return;
                           search->SeedDistance()->SetValue(seedDistance);
                           search->Radius()->SetValue(radius);
                           search->Timeout()->SetValue(double(timeOut) * 1000.0);
                           search->Start();
                       }) == LmfGuardOutcome::Failed ||
            !inRange)
            return false;
        return BlockingTriState(wait, &m_nTargetSearchState, &stopFlag).Wait();
    });
}

bool RuvavLMFAT500LowLevel::IFMGoToWaitLock(const Vector& xyz) {
    return ::IFMGoToWaitLock(*this, xyz);
}

bool RuvavLMFAT500LowLevel::ChangeFace() {
    return AtDriverBoundary(QStringLiteral("ChangeFace"), [this] {
        if (!m_pTracker)
            return false;
        stopFlag = false;
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        qint32 face = -1;
        if (RunGuarded(*this, m_pTracker, guard, [&] { face = m_pTracker->Face()->Change(); }) !=
            LmfGuardOutcome::Done)
            return false;
        const bool changed = face == 0 || face == 1;
        if (changed)
            m_bFrontFace = face == 0;
        if (changed && !m_Status.validDistance)
            WaitUntil(
                kFaceLockWait, [this] { return m_Status.validDistance; }, &stopFlag);
        Delay(1.0, 1);
        return m_Status.validDistance;
    });
}

bool RuvavLMFAT500LowLevel::EnsureInFrontFace() {
    return AtDriverBoundary(QStringLiteral("EnsureInFrontFace"), [this] {
        if (!m_pTracker)
            return false;
        const qint32 face = m_pTracker->Face()->Value();
        m_bFrontFace = face == 0;
        return face == 0 || ChangeFace();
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
        if (!m_pTracker)
            return false;
        lastGoodPosition.x = settings.admSearchSeedDistance;
        PollPosition(lastGoodPosition, true);
        DriveDialogs::KeyboardDriveOptions options;
        options.showCamera = true;
        options.cameraEnabled = true;
        options.stepScale = driveDialogSetting;
        options.showMeasureAll = true;
        int stepScale = driveDialogSetting;
        DriveDialogs::OpenKeyboardDrive(this, options, stepScale);
        UpdateTkrStatus();
        return m_Status.validDistance;
    });
}

bool RuvavLMFAT500LowLevel::PollPosition(Vector& dhv, bool force) {
    return AtDriverBoundary(QStringLiteral("PollPosition"), [&] {
        if (!m_pTracker)
            return false;
        if (!m_Status.validDistance) {
            if (!force)
                return false;
            const LmfPtr<LmfDirection> direction = m_pTracker->Direction();
            if (!direction)
                return false;
            dhv = Vector(0.0, 360.0 - direction->HorizontalAngle()->Value(),
                         direction->VerticalAngle()->Value());
            return true;
        }
        if (m_bSendReflectorPositions) {
            dhv = lastGoodPosition;
            return true;
        }
        return LastMeasuredPosition(dhv);
    });
}

bool RuvavLMFAT500LowLevel::FastPollPosition(Vector& dhv, bool force) {
    return AtDriverBoundary(QStringLiteral("FastPollPosition"), [&] {
        return ::FastPollPosition(*this, m_bSendReflectorPositions, dhv, force);
    });
}

bool RuvavLMFAT500LowLevel::GetReflectorCenterForBeamReset(Vector& centre) {
    return AtDriverBoundary(QStringLiteral("GetReflectorCenterForBeamReset"),
                            [&] { return m_pTracker && LastMeasuredPosition(centre); });
}

bool RuvavLMFAT500LowLevel::LastMeasuredPosition(Vector& dhv) {
    const LmfPtr<LmfMeasurementResult> last = m_pTracker->LastMeasurement();
    if (!last)
        return false;
    LmfPtr<LmfPrecisePosition> position;
    if (const auto point = last.Query<LmfPointResult6D>())
        position = point->Position();
    else if (const auto point = last.Query<LmfPointResult3D>())
        position = point->Position();
    else
        return false;
    dhv = LmfObservation(position);
    CorrectLmfDistance(*this, dhv);
    return true;
}

// The ATS-L and ATS drivers' stationary measurements: the discrete point,
// the go-and-measure, the survey of every target the tracker sees and the
// point measured at a world point, with the profile choice and the
// conversions between the host's frame and the tracker's angles they share.
#include "framework/waits.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/transform.h"

using namespace lmf;

namespace {

constexpr double kMissingProfilePause = 3.5; // seconds
constexpr double kCmPerInch = 2.54;
// 100 / 2.54, so it agrees with kCmPerInch.
constexpr double kInchesPerMetre = 39.37007874015748;

// Brought into 0 to 360 by whole turns; 360 itself stays.
double Into0To360(double degrees) {
    // An angle already in range passes both loops untouched. 725 loses two turns and becomes 5,
    // while -30 gains one and becomes 330.
    while (degrees > 360.0)
        degrees -= 360.0;
    while (degrees < 0.0)
        degrees += 360.0;
    return degrees;
}

// The controller's profile for a host acquisition mode, the scans' among
// them; empty for a mode no profile serves.
QString ProfileForAcquisitionMode(int mode) {
    // Modes 14 and 17 share one profile. Only the scan modes are named here; the rest are left to
    // the lookup the LMF families share.
    switch (mode) {
    case 14:
    case 17:
        return QStringLiteral("Area Scan");
    case 15:
        return QStringLiteral("Line Scan");
    case 16:
        return QStringLiteral("Ring Scan");
    default:
        return LmfProfileForAcquisitionMode(mode);
    }
}

} // namespace

LmfModeDriver LmfAtsDriverBase::ModeDriver() {
    // Built anew for each measurement from the driver's present state. The callback captures this,
    // so the bundle must not outlive the driver.
    LmfModeDriver mode{*this, m_pLmfTracker, [this] { ReportLmfMeasurementPreconditions(); },
                       m_pointTarget, m_pointCount};
    mode.profileOtherFailuresSilent = true;
    return mode;
}

bool LmfAtsDriverBase::FindLmfMeasurementProfile(const QString& name) {
    // The leading :: is needed: without it the member's own name hides the shared function of the
    // same name.
    return ::FindLmfMeasurementProfile(*this, m_pLmfTracker, name, true, true);
}

void LmfAtsDriverBase::ShowModeError(const QString& caption, const QString& text) {
    ShowLmfModeMessage(*this, caption, text);
}

void LmfAtsDriverBase::ClearScanFlags() {
    m_bAreaScanActive = false;
    m_bLineScanActive = false;
    m_bRingScanActive = false;
    ClearFamilyScanFlags();
}

bool LmfAtsDriverBase::SetHardwareAcquisitionMode(int mode) {
    const QString profile = ProfileForAcquisitionMode(mode);
    // A mode without a profile is refused before the controller is asked for anything.
    if (profile.isEmpty())
        return false;
    return AtDriverBoundary(QStringLiteral("SetHardwareAcquisitionMode"),
                            [&] { return FindLmfMeasurementProfile(profile); });
}

// ---- The modes -----------------------------------------------------------------------------

bool LmfAtsDriverBase::MeasureDiscretePt(double rate, int count, bool) {
    // The flags fall before the connection is checked, so a refused measurement clears them too.
    ClearScanFlags();
    return AtDriverBoundary(QStringLiteral("MeasureDiscretePt"), [&] {
        // The order matters: the mode begins only on an idle connection, and the point is measured
        // only once the stationary profile has been taken.
        return IsIdleConnected() && BeginLmfMode(ModeDriver(), LmfProfileName::kStationary) &&
               MeasureLmfDiscretePoint(ModeDriver(), rate, count, m_bMeasurementPending,
                                       m_bMeasurementFailed, m_status.validDistance);
    });
}

bool LmfAtsDriverBase::RuvavGoAndMeasure(const Vector& target, double seconds, double) {
    return AtDriverBoundary(QStringLiteral("RuvavGoAndMeasure"), [&] {
        return IsIdleConnected() &&
               LmfGoAndMeasure(
                   *this, m_pLmfTracker, m_pActiveTarget, target, seconds,
                   [this](const QString& name) { return FindLmfMeasurementProfile(name); },
                   [this](const LmfPtr<LmfMeasurementResult>& result) {
                       // The result is passed straight to the arrival handler, with null in place
                       // of the handler's first argument.
                       OnMeasurementArrived(nullptr, result);
                   });
    });
}

bool LmfAtsDriverBase::MeasureAllYouCanSee() {
    ClearScanFlags();
    return AtDriverBoundary(QStringLiteral("MeasureAllYouCanSee"), [this] {
        return IsIdleConnected() &&
               MeasureLmfAllYouCanSee(*this, m_pLmfTracker, true, m_activeReflectorName);
    });
}

// ---- A point measured at a world point ------------------------------------------------------

bool LmfAtsDriverBase::RefreshMeasurementTarget() {
    // The query comes back empty when the selected target is not a surface target. The active
    // target then stays what it was.
    const auto selected = m_pLmfTracker->Targets()->Selected().Query<LmfSurfaceTarget>();
    if (!selected)
        return false;
    m_pActiveTarget = selected->MeasurementTarget();
    return true;
}

bool LmfAtsDriverBase::MeasureStationaryAtWorldPoint(const Vector& world, double seconds,
                                                     Vector* measured, double* distance) {
    return AtDriverBoundary(QStringLiteral("MeasureStationaryAtWorldPoint"), [&] {
        // The connection check must stay first, because RefreshMeasurementTarget uses the tracker
        // pointer without testing it.
        if (!IsIdleConnected() || !RefreshMeasurementTarget())
            return false;
        if (!FindLmfMeasurementProfile(LmfProfileName::kStationary)) {
            // The caller gets its failure only after this pause of 3.5 s.
            Delay(kMissingProfilePause, 1);
            return false;
        }
        // The accuracy is set in milliseconds: 2 seconds are passed on as 2000.
        SetLmfStationaryAccuracy(m_pLmfTracker, seconds * 1000.0);
        const Vector angles = WorldPointToTrackerAngles(world);
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        guard.other = LmfGuard::OnOther::Silent;
        bool done = false;
        const LmfGuardOutcome outcome = RunGuarded(*this, m_pLmfTracker, guard, [&] {
            try {
                const auto point =
                    m_pLmfTracker->Measurement()
                        ->GoAndMeasureStationary(angles.x, angles.y, angles.z, m_pActiveTarget)
                        .Query<LmfPointResult3D>();
                // Leaves done false, so a result that is not a 3D point makes the whole call fail
                // although nothing was thrown.
                if (!point)
                    return;
                const LmfPtr<LmfPrecisePosition> position = point->Position();
                const double hz = position->HorizontalAngle()->Value();
                const double v = position->VerticalAngle()->Value();
                const double d = position->Distance()->Value();
                // Either output may be null. The distance is handed out in metres as the tracker
                // gave it, whereas the measured point below is in inches.
                if (distance)
                    *distance = d;
                // The host counts the horizontal angle the other way round, so 90 from the tracker
                // becomes 270. The vector is built as distance, horizontal, vertical, and scaled
                // to inches once it is Cartesian.
                const Vector xyz = Vector(d, 360.0 - hz, v).RTPtoXYZ() * kInchesPerMetre;
                // The point is still in the tracker's frame here; the transform carries it to the
                // world frame in which the target was given.
                if (measured)
                    *measured = GetTkrToWorld() * xyz;
                done = true;
            } catch (const LmfPtr<ILmfExceptionCOM>&) {
                // The tracker's own refusal goes unreported, as any failure
                // but a COM error does here.
            }
        });
        // Both are needed: a refusal caught inside the lambda never reaches the guard, and only
        // done tells it from a success.
        return outcome == LmfGuardOutcome::Done && done;
    });
}

// ---- Conversions -------------------------------------------------------------------------

Vector LmfAtsDriverBase::HostToTrackerAngles(const Vector& rtpInches) {
    // Takes distance, horizontal, vertical and gives horizontal, vertical, distance in metres. For
    // example (100, 30, 90) becomes (330, 90, 2.54). A horizontal angle of 0 gives 360, which
    // Into0To360 lets stand.
    return Vector(Into0To360(360.0 - rtpInches.y), Into0To360(rtpInches.z),
                  rtpInches.x * kCmPerInch / 100.0);
}

Vector LmfAtsDriverBase::WorldPointToTrackerAngles(const Vector& world) {
    // The inverse transform must come before the change to polar form, since the angles only have
    // meaning as seen from the tracker.
    return HostToTrackerAngles((GetTkrToWorld().Inverse() * world).XYZtoRTP());
}

// The way back from HostToTrackerAngles, taken on to Cartesian inches: a distance of 2.54 m in z
// becomes 100. The output pointer is written without a test and must not be null.
void LmfAtsDriverBase::LmfSphericalToHostXYZ(const Vector& lmf, Vector* out) {
    *out = Vector(lmf.z * 100.0 / kCmPerInch, 360.0 - lmf.x, lmf.y).RTPtoXYZ();
}

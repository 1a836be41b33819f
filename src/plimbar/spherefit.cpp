/*
 * Fits a sphere through FitMath, with the radius either free or held at the value locked in the
 * profile. The lock is read from the profile on each call, and it steers the minimum point count,
 * the solve and the report. A solve that is not a fresh start begins from the centre and radius of
 * the last successful one.
 */
#include "plimbar/spherefit.h"

#include "plimbar/fitinput.h"

SphereFit::SphereFit() : GeomFit(std::make_unique<GFSphereProfile>()) {}

QString SphereFit::GetTitle() const {
    return PlimbarText("Sphere Fit");
}

// Zero stands for "not locked", which is also the answer when the profile is not a sphere profile.
double SphereFit::LockedRadius() const {
    const auto* profile = DYNAMIC_DOWNCAST(GFSphereProfile, &GetProfile());
    return profile && profile->GetLockRadius() ? profile->GetLockRadiusValue() : 0.0;
}

int SphereFit::MinimumPoints() const {
    // A free sphere has four unknowns, three for the centre and one for the radius; locking
    // removes the last.
    return LockedRadius() > 0.0 ? 3 : 4;
}

bool SphereFit::Solve(const GeomFitInput& input, bool freshStart, QString& error) {
    FitMath::SphereResult start;
    start.centre = ToEigen(m_center);
    start.radius = m_radius;
    // A probe outside the ball (or a reflector centre on it) sees the near
    // side, so the centre lies beyond the points; a probe in a cup sees the
    // far side.
    const bool centreBehind = GetProfile().GetOffsetMode() != GFitProfile::OffsetInside;
    FitMath::SphereResult sphere;
    Eigen::VectorXd deviations;
    const FitMath::Status status =
        FitMath::FitSphere(input.points, input.compensation, LockedRadius(), input.sideHint,
                           centreBehind, freshStart ? nullptr : &start, sphere, deviations);
    // The old centre and radius survive a failed fit, and a later solve may start from them.
    if (status != FitMath::Status::ok) {
        error = FitStatusText(status);
        return false;
    }
    m_center = ToVector(sphere.centre);
    m_radius = sphere.radius;
    return true;
}

double SphereFit::Deviation(const Vector& xyz, double compensation) const {
    // Positive lies outside the compensated surface: radius 2, compensation 0.25 and a point 2.25
    // from the centre give 0.
    return (xyz - m_center).Length() - m_radius - compensation;
}

void SphereFit::ReportResults(QStringList& notes) const {
    if (!IsFitted())
        return;
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Center")),
                               qUtf8Printable(Position(m_center)));
    QString radius =
        QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText("Radius")),
                          qUtf8Printable(Length(m_radius)), qUtf8Printable(GetDistUnitName()));
    if (LockedRadius() > 0.0)
        radius += QStringLiteral(" (%1)").arg(PlimbarText("locked"));
    notes << radius;
    notes << QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText("Diameter")),
                               qUtf8Printable(Length(2.0 * m_radius)),
                               qUtf8Printable(GetDistUnitName()));
}

bool SphereFit::GetCardinalPts(VectorArray& points, QStringList& names) const {
    return CentreAsCardinalPt(m_center, points, names);
}

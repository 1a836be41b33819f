/*
 * Adapts the FitMath circle solver to the GeomFit interface. Solve passes in the prepared points
 * and, when the solver succeeds, replaces centre, normal and radius together. Deviation,
 * OutwardNormal and the reporting methods then work from those three members alone, so they
 * describe the last circle that was solved. The same members also seed the next solve unless a
 * fresh start is asked for.
 */
#include "plimbar/circlefit.h"

#include "plimbar/fitinput.h"

CircleFit::CircleFit() : GeomFit(std::make_unique<GFCircProfile>()) {}

QString CircleFit::GetTitle() const {
    return PlimbarText("Circle Fit");
}

// The solver writes to a local result, so a failed fit leaves the previous circle in the members
// and sets only the error text. With freshStart the solver gets null in place of the previous
// circle.
bool CircleFit::Solve(const GeomFitInput& input, bool freshStart, QString& error) {
    FitMath::CircleResult start;
    start.centre = ToEigen(m_center);
    start.normal = ToEigen(m_normal);
    start.radius = m_radius;
    FitMath::CircleResult circle;
    Eigen::VectorXd deviations;
    const FitMath::Status status =
        FitMath::FitCircle(input.points, input.compensation, input.sideHint,
                           freshStart ? nullptr : &start, circle, deviations);
    if (status != FitMath::Status::ok) {
        error = FitStatusText(status);
        return false;
    }
    m_center = ToVector(circle.centre);
    m_normal = ToVector(circle.normal);
    m_radius = circle.radius;
    return true;
}

// Removing the part of d along the normal leaves the radial part, so height above the circle's
// plane does not count. With the centre at the origin, normal (0,0,1) and radius 2, the point
// (3,4,7) has the in-plane part (3,4,0) of length 5; compensation 0.5 gives 5 - 2 - 0.5 = 2.5.
double CircleFit::Deviation(const Vector& xyz, double compensation) const {
    const Vector d = xyz - m_center;
    const Vector inPlane = d - m_normal * d.Dot(m_normal);
    return inPlane.Length() - m_radius - compensation;
}

// Points away from the centre within the circle's plane, for points inside the circle as well as
// outside it.
Vector CircleFit::OutwardNormal(const Vector& xyz) const {
    const Vector d = xyz - m_center;
    return (d - m_normal * d.Dot(m_normal)).Normalized();
}

void CircleFit::ReportResults(QStringList& notes) const {
    if (!IsFitted())
        return;
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Center")),
                               qUtf8Printable(Position(m_center)));
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Normal")),
                               qUtf8Printable(Direction(m_normal)));
    notes << QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText("Radius")),
                               qUtf8Printable(Length(m_radius)), qUtf8Printable(GetDistUnitName()));
    notes << QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText("Diameter")),
                               qUtf8Printable(Length(2.0 * m_radius)),
                               qUtf8Printable(GetDistUnitName()));
    // The plane line appears only for a profile in projected mode; an empty reference is reported
    // as "none".
    if (const auto* profile = DYNAMIC_DOWNCAST(GFCircProfile, &GetProfile());
        profile && profile->GetPlaneMode() == GFCircProfile::PlaneProjected) {
        const QString plane = profile->GetPlaneReference().isEmpty() ? PlimbarText("none")
                                                                     : profile->GetPlaneReference();
        notes << QString::asprintf("%s = %s",
                                   qUtf8Printable(PlimbarText("Points Projected to Plane")),
                                   qUtf8Printable(plane));
    }
}

bool CircleFit::GetCardinalPts(VectorArray& points, QStringList& names) const {
    return CentreAsCardinalPt(m_center, points, names);
}

/*
 * Hands the input points to FitMath and keeps the resulting plane as an origin, a normal and an
 * in-plane x axis. Deviations are taken from the plane as fitted, while the frame, bounding
 * rectangle, report and centroid point go through GetOrigin and so carry the shift. Those four
 * give no result until the plane is fitted.
 */
#include "plimbar/planefit.h"

#include "plimbar/fitinput.h"

#include <algorithm>
#include <limits>

PlaneFit::PlaneFit() : GeomFit(std::make_unique<GFPlaneProfile>()) {}

QString PlaneFit::GetTitle() const {
    return PlimbarText("Plane Fit");
}

double PlaneFit::Compensation(const FitPoint& point) const {
    // A plane has no inside: any compensation puts the probe on the
    // positive side.
    return GetProfile().GetOffsetMode() == GFitProfile::OffsetNone ? 0.0 : point.planarOffset;
}

bool PlaneFit::Solve(const GeomFitInput& input, bool, QString& error) {
    FitMath::PlaneResult plane;
    Eigen::VectorXd deviations;
    const FitMath::Status status =
        FitMath::FitPlane(input.points, input.compensation, input.sideHint, plane, deviations);
    // Leaving here before the members are written keeps the plane of the previous fit when this
    // one fails.
    if (status != FitMath::Status::ok) {
        error = FitStatusText(status);
        return false;
    }
    m_origin = ToVector(plane.origin);
    m_normal = ToVector(plane.normal);
    m_xAxis = ToVector(plane.xAxis);
    return true;
}

double PlaneFit::Deviation(const Vector& xyz, double compensation) const {
    // Uses m_origin rather than GetOrigin, so a plane shift leaves the deviations alone. A point
    // 0.75 up the normal with compensation 0.75 gives 0.
    return (xyz - m_origin).Dot(m_normal) - compensation;
}

bool PlaneFit::GetFrame(Transform& frame) const {
    if (!IsFitted())
        return false;
    frame.SetIdentity();
    // Normal cross x gives the y axis of a right-handed frame: z (0,0,1) and x (1,0,0) give y
    // (0,1,0).
    frame.SetAxes(m_xAxis, m_normal.Cross(m_xAxis), m_normal);
    frame.SetTranslation(GetOrigin());
    return true;
}

bool PlaneFit::GetBoundingPoints(VectorArray& boundary, double extension) const {
    boundary.RemoveAll();
    if (!IsFitted())
        return false;
    const Vector yAxis = m_normal.Cross(m_xAxis);
    double xMin = std::numeric_limits<double>::max();
    double xMax = -xMin;
    double yMin = xMin;
    double yMax = -xMin;
    for (const FitPoint& p : Points()) {
        if (!p.used)
            continue;
        // Measuring from the unshifted origin is enough, because the shift runs along the normal
        // and changes neither in-plane coordinate.
        const Vector d = p.xyz - m_origin;
        xMin = std::min(xMin, d.Dot(m_xAxis));
        xMax = std::max(xMax, d.Dot(m_xAxis));
        yMin = std::min(yMin, d.Dot(yAxis));
        yMax = std::max(yMax, d.Dot(yAxis));
    }
    // With x from -2 to 3, an extension of 0.5 gives -2.5 to 3.5.
    xMin -= extension;
    yMin -= extension;
    xMax += extension;
    yMax += extension;
    const Vector origin = GetOrigin();
    // The corners run counterclockwise seen from the normal's side, starting at the lowest x and
    // y.
    boundary.Add(origin + m_xAxis * xMin + yAxis * yMin);
    boundary.Add(origin + m_xAxis * xMax + yAxis * yMin);
    boundary.Add(origin + m_xAxis * xMax + yAxis * yMax);
    boundary.Add(origin + m_xAxis * xMin + yAxis * yMax);
    return true;
}

void PlaneFit::ReportResults(QStringList& notes) const {
    if (!IsFitted())
        return;
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Plane Origin")),
                               qUtf8Printable(Position(GetOrigin())));
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Plane Normal")),
                               qUtf8Printable(Direction(m_normal)));
    if (m_shift != 0.0)
        notes << QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText("Plane Shift")),
                                   qUtf8Printable(Length(m_shift)),
                                   qUtf8Printable(GetDistUnitName()));
}

bool PlaneFit::GetCardinalPts(VectorArray& points, QStringList& names) const {
    points.RemoveAll();
    names.clear();
    if (!IsFitted())
        return false;
    points.Add(GetOrigin());
    names << PlimbarText("Centroid");
    return true;
}

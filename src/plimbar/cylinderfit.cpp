/*
 * Adapts the FitMath cylinder solver to the GeomFit interface. Solve replaces axis point, axis
 * direction and radius together, and the deviation and normal methods measure across that axis.
 * The solved cylinder has no ends of its own: length and cardinal points come from AxialRange,
 * which projects the points in use onto the axis at each call.
 */
#include "plimbar/cylinderfit.h"

#include "plimbar/fitinput.h"

#include <algorithm>
#include <limits>

CylinderFit::CylinderFit() : GeomFit(std::make_unique<GFCylProfile>()) {}

QString CylinderFit::GetTitle() const {
    return PlimbarText("Cylinder Fit");
}

// The solver fills a local result, so a failure keeps the previous cylinder and sets only the
// error text. That previous cylinder is the starting value unless freshStart is set.
bool CylinderFit::Solve(const GeomFitInput& input, bool freshStart, QString& error) {
    FitMath::CylinderResult start;
    start.axisPoint = ToEigen(m_axisPoint);
    start.axis = ToEigen(m_axis);
    start.radius = m_radius;
    FitMath::CylinderResult cylinder;
    Eigen::VectorXd deviations;
    const FitMath::Status status = FitMath::FitCylinder(
        input.points, input.compensation, freshStart ? nullptr : &start, cylinder, deviations);
    if (status != FitMath::Status::ok) {
        error = FitStatusText(status);
        return false;
    }
    m_axisPoint = ToVector(cylinder.axisPoint);
    m_axis = ToVector(cylinder.axis);
    m_radius = cylinder.radius;
    return true;
}

// The part of d along the axis is removed before measuring, which needs m_axis to be of unit
// length. For an axis along z through the origin and radius 4, the point (3,4,10) lies 5 from the
// axis, so without compensation it deviates by 1.
double CylinderFit::Deviation(const Vector& xyz, double compensation) const {
    const Vector d = xyz - m_axisPoint;
    return (d - m_axis * d.Dot(m_axis)).Length() - m_radius - compensation;
}

Vector CylinderFit::OutwardNormal(const Vector& xyz) const {
    const Vector d = xyz - m_axisPoint;
    return (d - m_axis * d.Dot(m_axis)).Normalized();
}

void CylinderFit::AxialRange(double& low, double& high) const {
    low = std::numeric_limits<double>::max();
    // The negated maximum is the lowest double; numeric_limits::min would be the smallest positive
    // one and would hide negative projections.
    high = -low;
    for (const FitPoint& p : Points()) {
        if (!p.used)
            continue;
        const double t = (p.xyz - m_axisPoint).Dot(m_axis);
        low = std::min(low, t);
        high = std::max(high, t);
    }
}

double CylinderFit::GetLength() const {
    if (!IsFitted())
        return 0.0;
    double low = 0.0;
    double high = 0.0;
    AxialRange(low, high);
    return high - low;
}

void CylinderFit::ReportResults(QStringList& notes) const {
    if (!IsFitted())
        return;
    const QString unit = GetDistUnitName();
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Axis Point")),
                               qUtf8Printable(Position(m_axisPoint)));
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Axis Direction")),
                               qUtf8Printable(Direction(m_axis)));
    notes << QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText("Radius")),
                               qUtf8Printable(Length(m_radius)), qUtf8Printable(unit));
    notes << QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText("Diameter")),
                               qUtf8Printable(Length(2.0 * m_radius)), qUtf8Printable(unit));
    notes << QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText("Length")),
                               qUtf8Printable(Length(GetLength())), qUtf8Printable(unit));
}

// Both lists are emptied first, so a call without a fit leaves no old points behind. "Start" is
// the low end along m_axis, so the two swap if the axis direction is reversed.
bool CylinderFit::GetCardinalPts(VectorArray& points, QStringList& names) const {
    points.RemoveAll();
    names.clear();
    if (!IsFitted())
        return false;
    double low = 0.0;
    double high = 0.0;
    AxialRange(low, high);
    points.Add(m_axisPoint + m_axis * low);
    points.Add(m_axisPoint + m_axis * high);
    names << PlimbarText("Start") << PlimbarText("End");
    return true;
}

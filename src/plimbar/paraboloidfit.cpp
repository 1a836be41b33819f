/*
 * Fits a paraboloid and describes it by vertex, axis direction and focal length. Solve can start
 * from the previous result held in these members, and replaces them only on success. Deviation and
 * OutwardNormal split a point into a part along the axis and a part across it, which reduces the
 * surface to a parabola in two dimensions.
 */
#include "plimbar/paraboloidfit.h"

#include "plimbar/fitinput.h"

#include <cmath>

ParaboloidFit::ParaboloidFit() : GeomFit(std::make_unique<GFParaboloidProfile>()) {}

QString ParaboloidFit::GetTitle() const {
    return PlimbarText("Paraboloid Fit");
}

bool ParaboloidFit::Solve(const GeomFitInput& input, bool freshStart, QString& error) {
    FitMath::ParaboloidResult start;
    start.vertex = ToEigen(m_vertex);
    start.axis = ToEigen(m_axis);
    start.focalLength = m_focalLength;
    FitMath::ParaboloidResult paraboloid;
    Eigen::VectorXd deviations;
    // A null start asks for a fit without the previous result; otherwise the vertex, axis and
    // focal length of the last solution are the starting values. Compensation goes into the fit
    // itself, unlike in LineFit.
    const FitMath::Status status = FitMath::FitParaboloid(
        input.points, input.compensation, freshStart ? nullptr : &start, paraboloid, deviations);
    if (status != FitMath::Status::ok) {
        error = FitStatusText(status);
        return false;
    }
    m_vertex = ToVector(paraboloid.vertex);
    m_axis = ToVector(paraboloid.axis);
    m_focalLength = paraboloid.focalLength;
    return true;
}

double ParaboloidFit::Deviation(const Vector& xyz, double compensation) const {
    const Vector d = xyz - m_vertex;
    // Height above the vertex along the axis; what remains of d is the distance from the axis.
    // Both are needed because the distance is taken to the curve, not to the axis.
    const double along = d.Dot(m_axis);
    const double across = (d - m_axis * along).Length();
    return FitMath::ParabolaDistance(across, along, m_focalLength) - compensation;
}

Vector ParaboloidFit::OutwardNormal(const Vector& xyz) const {
    const Vector d = xyz - m_vertex;
    const double along = d.Dot(m_axis);
    const Vector radial = (d - m_axis * along).Normalized();
    // Receives the radius of the nearest surface point. The slope is taken there, and not at the
    // measured point's own radius, because the normal belongs to the surface. With k = 1 / (4 f),
    // 2 k r becomes r / (2 f): a focal length of 2 and a foot radius of 4 give slope 1, a normal
    // at 45 degrees to the axis.
    double footR = 0.0;
    FitMath::ParabolaDistance((d - m_axis * along).Length(), along, m_focalLength, &footR);
    // The surface w = k r^2 has the outward (convex side) normal
    // (2 k r, -1) in (radial, axial) terms.
    const double slope = footR / (2.0 * m_focalLength);
    return (radial * slope - m_axis).Normalized();
}

void ParaboloidFit::ReportResults(QStringList& notes) const {
    if (!IsFitted())
        return;
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Vertex")),
                               qUtf8Printable(Position(m_vertex)));
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Axis Direction")),
                               qUtf8Printable(Direction(m_axis)));
    notes << QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText("Focal Length")),
                               qUtf8Printable(Length(m_focalLength)),
                               qUtf8Printable(GetDistUnitName()));
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Focal Pt")),
                               qUtf8Printable(Position(GetFocalPoint())));
}

// Points and names are filled in the same order, so an index in one matches the other. Both are
// empty when there is no fit.
bool ParaboloidFit::GetCardinalPts(VectorArray& points, QStringList& names) const {
    points.RemoveAll();
    names.clear();
    if (!IsFitted())
        return false;
    points.Add(m_vertex);
    points.Add(GetFocalPoint());
    names << PlimbarText("Vertex") << PlimbarText("Focal Pt");
    return true;
}

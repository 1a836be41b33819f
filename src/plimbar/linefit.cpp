/*
 * Fits a straight line to measured points and describes it by two ends, a direction and a length.
 * Solve stores an origin and a unit direction, from which deviations and normals are computed. The
 * fitted line has no ends of its own, so GetLinePoints derives them from the points in use, and
 * both the report and the cardinal points build on it.
 */
#include "plimbar/linefit.h"

#include "plimbar/fitinput.h"

#include <algorithm>
#include <limits>

LineFit::LineFit() : GeomFit(std::make_unique<GFLineProfile>()) {}

QString LineFit::GetTitle() const {
    return PlimbarText("Line Fit");
}

// The start flag is ignored, as no earlier result is handed to FitLine. On failure the previous
// origin and direction stay unchanged.
bool LineFit::Solve(const GeomFitInput& input, bool, QString& error) {
    FitMath::LineResult line;
    Eigen::VectorXd deviations;
    const FitMath::Status status = FitMath::FitLine(input.points, line, deviations);
    if (status != FitMath::Status::ok) {
        error = FitStatusText(status);
        return false;
    }
    m_origin = ToVector(line.origin);
    m_direction = ToVector(line.direction);
    return true;
}

double LineFit::Deviation(const Vector& xyz, double compensation) const {
    const Vector d = xyz - m_origin;
    // Removing the part of d along the unit direction leaves the perpendicular. With origin 0,
    // direction (1, 0, 0) and point (5, 3, 4), the rest is (0, 3, 4) and the distance 5.
    return (d - m_direction * d.Dot(m_direction)).Length() - compensation;
}

Vector LineFit::OutwardNormal(const Vector& xyz) const {
    const Vector d = xyz - m_origin;
    return (d - m_direction * d.Dot(m_direction)).Normalized();
}

bool LineFit::GetLinePoints(Vector& start, Vector& end) const {
    if (!IsFitted())
        return false;
    // Starting from reversed extremes lets the first point in use set both ends. Positions -2, 0.5
    // and 3 along the line give ends at -2 and 3 from the origin.
    double low = std::numeric_limits<double>::max();
    double high = -low;
    for (const FitPoint& p : Points()) {
        if (!p.used)
            continue;
        const double t = (p.xyz - m_origin).Dot(m_direction);
        low = std::min(low, t);
        high = std::max(high, t);
    }
    start = m_origin + m_direction * low;
    end = m_origin + m_direction * high;
    return true;
}

void LineFit::ReportResults(QStringList& notes) const {
    Vector start;
    Vector end;
    if (!GetLinePoints(start, end))
        return;
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Start")),
                               qUtf8Printable(Position(start)));
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("End")),
                               qUtf8Printable(Position(end)));
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Direction")),
                               qUtf8Printable(Direction(m_direction)));
    notes << QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText("Length")),
                               qUtf8Printable(Length(start.Distance(end))),
                               qUtf8Printable(GetDistUnitName()));
}

bool LineFit::GetCardinalPts(VectorArray& points, QStringList& names) const {
    // Cleared before the fitted test, so a false answer comes with empty lists.
    points.RemoveAll();
    names.clear();
    Vector start;
    Vector end;
    if (!GetLinePoints(start, end))
        return false;
    points.Add(start);
    points.Add(end);
    names << PlimbarText("Start") << PlimbarText("End");
    return true;
}

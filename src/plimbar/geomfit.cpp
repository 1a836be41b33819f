/*
 * Keeps a list of measured points, fits a geometry to those in use and turns the result into
 * report lines. Fit checks and gathers the points, then hands them to the derived class's Solve;
 * afterwards it asks that class for every point's deviation and lets Stats condense them. Adding,
 * clearing or switching points resets m_fitted, and the statistics, deviations and offset points
 * are withheld until Fit succeeds again. Geometry and deviations stay in inches in the points' own
 * coordinates; the working frame and display unit enter only when the report helpers make text.
 */
#include "plimbar/geomfit.h"

#include "plimbar/fitinput.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <algorithm>
#include <cmath>

QString PlimbarText(const char* english) {
    return UlvoLang.Translate(QString::fromUtf8(english));
}

QString FitStatusText(FitMath::Status status) {
    switch (status) {
    case FitMath::Status::ok:
        return QString();
    case FitMath::Status::coincident:
        return PlimbarText("The points all lie at one place.");
    case FitMath::Status::collinear:
        return PlimbarText("The points lie on one line.");
    case FitMath::Status::coplanar:
        return PlimbarText("The points lie in one plane.");
    case FitMath::Status::flat:
        return PlimbarText("The points lie in one plane: there is no curvature to fit.");
    case FitMath::Status::notConverged:
        return PlimbarText("The fit did not converge.");
    case FitMath::Status::singular:
        return PlimbarText("The points do not determine the geometry.");
    case FitMath::Status::badRadius:
        return PlimbarText("The fit gave no positive size.");
    }
    // Reached only for a value outside the enumerators. Without a default label a compiler can
    // warn when a new status has no text.
    return QString();
}

namespace {

bool IsFinite(const Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// Takes ownership of the profile, which must not be null: the accessors, GetSubTitle and
// Compensation dereference it unchecked.
GeomFit::GeomFit(std::unique_ptr<GFitProfile> profile) : m_profile(std::move(profile)) {}

GeomFit::~GeomFit() = default;

QString GeomFit::GetSubTitle() const {
    // asprintf reads %s as UTF-8, so strings go through qUtf8Printable; its buffer lives only
    // until the end of the full expression and must not be kept in a variable.
    const QString profile = QString::asprintf("%s: %s", qUtf8Printable(PlimbarText("Fit Profile")),
                                              qUtf8Printable(m_profile->GetName()));
    if (m_groupName.isEmpty())
        return profile;
    return QString::asprintf("%s, %s", qUtf8Printable(m_groupName), qUtf8Printable(profile));
}

void GeomFit::ClearData() {
    m_points.clear();
    // m_solved stays set, so a later Fit without freshStart still starts from the last geometry
    // even though its points are gone.
    m_fitted = false;
}

int GeomFit::AddData(const QString& name, const Vector& xyz, double planarOffset,
                     double radialOffset) {
    return AddData(name, xyz, xyz.Normalized(), planarOffset, radialOffset);
}

int GeomFit::AddData(const QString& name, const Vector& xyz, const Vector& direction,
                     double planarOffset, double radialOffset) {
    FitPoint point;
    point.name = name;
    point.xyz = xyz;
    point.direction = direction.Normalized();
    point.planarOffset = planarOffset;
    point.radialOffset = radialOffset;
    m_points.append(point);
    m_fitted = false;
    return GetNumPts() - 1;
}

int GeomFit::GetNumPtsUsed() const {
    return int(std::count_if(m_points.cbegin(), m_points.cend(),
                             [](const FitPoint& p) { return p.used; }));
}

bool GeomFit::SetPtUsed(int index, bool used) {
    if (index < 0 || index >= GetNumPts())
        return false;
    // Only a real change drops the fit; setting a point to the state it already has keeps the
    // results valid.
    if (m_points[index].used != used) {
        m_points[index].used = used;
        m_fitted = false;
    }
    return true;
}

void GeomFit::SetPointOnPositiveSide(const Vector& point) {
    m_hasPositiveSide = IsFinite(point);
    m_positiveSide = m_hasPositiveSide ? point : Vector();
}

void GeomFit::SetOutputParams(const QString& frameName, const Transform& workingFrame,
                              const QString& distUnitName, double distUnitFactor,
                              const QString& groupName, const QString& angleUnitName,
                              int frameDirection) {
    m_frameName = frameName;
    // Stored as the map from the points' coordinates into the frame, the way Position and
    // Direction apply it. A frame given by its axes and origin maps the other way and is inverted;
    // any value other than PointsToFrame is treated like that.
    m_toWorkingFrame = frameDirection == PointsToFrame ? workingFrame : !workingFrame;
    m_distUnitName = distUnitName;
    const bool usable = std::isfinite(distUnitFactor) && distUnitFactor > 0.0;
    m_distUnitFactor = usable ? distUnitFactor : 1.0;
    m_groupName = groupName;
    m_angleUnitName = angleUnitName;
}

void GeomFit::SetDisplayPrecision(int digits) {
    m_precision = std::clamp(digits, 0, 15);
}

// The sign follows the side the probe was on. With an offset of 0.75 outside a sphere of radius 10
// the probe centre lies at 10.75 and the compensation is +0.75; inside it lies at 9.25 with -0.75.
// Either way distance minus compensation leaves a deviation of zero. Other offset modes give no
// compensation.
double GeomFit::Compensation(const FitPoint& point) const {
    const double offset = UsesRadialOffset() ? point.radialOffset : point.planarOffset;
    switch (m_profile->GetOffsetMode()) {
    case GFitProfile::OffsetInside:
        return -offset;
    case GFitProfile::OffsetOutside:
        return offset;
    default:
        return 0.0;
    }
}

int GeomFit::Fit(bool freshStart, FitSummary& summary) {
    // Depends on m_solved, not m_fitted: editing points clears the latter, yet the last geometry
    // still serves as a start. A failed fit does not reset m_solved either.
    const bool warm = !freshStart && m_solved;
    m_fitted = false;
    m_lastError.clear();

    QList<int> used;
    for (int i = 0; i < GetNumPts(); ++i) {
        const FitPoint& p = m_points.at(i);
        if (!p.used)
            continue;
        // Only points in use can stop the fit here. Both offsets must be finite, although
        // Compensation reads just one of them.
        if (!IsFinite(p.xyz) || !std::isfinite(p.planarOffset) || !std::isfinite(p.radialOffset)) {
            m_lastError = QString::asprintf(
                "%s: %s %d (%s)", qUtf8Printable(GetTitle()),
                qUtf8Printable(PlimbarText("no finite position or offset for point")), i + 1,
                qUtf8Printable(p.name));
            Stats(summary);
            return 0;
        }
        used.append(i);
    }
    if (used.size() < MinimumPoints()) {
        m_lastError =
            QString::asprintf("%s: %s %d, %s %d.", qUtf8Printable(GetTitle()),
                              qUtf8Printable(PlimbarText("points needed")), MinimumPoints(),
                              qUtf8Printable(PlimbarText("points in use")), int(used.size()));
        Stats(summary);
        return 0;
    }

    GeomFitInput input;
    input.points.resize(3, used.size());
    input.compensation.resize(used.size());
    // Summed, not averaged, since only the direction of the hint matters. For a tracker at the
    // origin and points near (100, 0, 0) the sum points along +x, and its negative leads back
    // towards the tracker.
    Eigen::Vector3d directions = Eigen::Vector3d::Zero();
    for (int k = 0; k < used.size(); ++k) {
        const FitPoint& p = m_points.at(used.at(k));
        input.points.col(k) = ToEigen(p.xyz);
        input.compensation[k] = Compensation(p);
        directions += ToEigen(p.direction);
    }
    const Eigen::Vector3d centroid = input.points.rowwise().mean();
    // The probe's side: the given point, else where the measuring directions
    // come from, else the origin (the tracker).
    if (m_hasPositiveSide)
        input.sideHint = ToEigen(m_positiveSide) - centroid;
    else if (!directions.isZero(0.0))
        input.sideHint = -directions;
    else
        input.sideHint = -centroid;

    QString error;
    if (!Solve(input, !warm, error)) {
        m_lastError =
            QString::asprintf("%s: %s", qUtf8Printable(GetTitle()), qUtf8Printable(error));
        Stats(summary);
        return 0;
    }
    // Points left out get a deviation too, so the list of unused points can show how far off they
    // lie. This must follow Solve, because Deviation measures against the geometry just found.
    for (FitPoint& p : m_points)
        p.deviation = Deviation(p.xyz, Compensation(p));
    // Set before Stats, which would otherwise return only the point counts.
    m_fitted = true;
    m_solved = true;
    Stats(summary);
    return 1;
}

void GeomFit::Stats(FitSummary& summary) const {
    summary = FitSummary();
    summary.fitType = GetFitType();
    summary.pointsTotal = GetNumPts();
    summary.pointsUsed = GetNumPtsUsed();
    summary.fitted = m_fitted;
    if (!m_fitted)
        return;
    double squares = 0.0;
    bool first = true;
    for (const FitPoint& p : m_points) {
        if (!p.used)
            continue;
        squares += p.deviation * p.deviation;
        // The first point used seeds both extremes. Starting from zero would be wrong when all
        // deviations share a sign: for 0.002 and 0.005 the minimum is 0.002, not 0.
        summary.maxDeviation = first ? p.deviation : std::max(summary.maxDeviation, p.deviation);
        summary.minDeviation = first ? p.deviation : std::min(summary.minDeviation, p.deviation);
        first = false;
    }
    // Divides by the number of points, not by the degrees of freedom: deviations of 0.003 and
    // -0.004 give sqrt(0.000025 / 2), about 0.0035.
    summary.rms = summary.pointsUsed ? std::sqrt(squares / summary.pointsUsed) : 0.0;
}

QString GeomFit::Value(double value, int decimals) const {
    QString text = QString::number(AdjustDoubleForRounding(value), 'f', decimals);
    // No "-0.000" for a value that rounds to zero.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 2)
        text.remove(0, 1);
    return text;
}

QString GeomFit::Length(double inches) const {
    // The factor is display units per inch: at 25.4, a length of 2 inches is shown as 50.8.
    return Value(inches * m_distUnitFactor, m_precision);
}

QString GeomFit::Position(const Vector& xyz) const {
    // The frame is applied in inches, before Length scales each coordinate, so the frame's origin
    // must be in inches as well.
    const Vector p = m_toWorkingFrame * xyz;
    return QString::asprintf("%s, %s, %s", qUtf8Printable(Length(p.x)), qUtf8Printable(Length(p.y)),
                             qUtf8Printable(Length(p.z)));
}

QString GeomFit::Direction(const Vector& direction) const {
    const Vector d = m_toWorkingFrame.MultiplyRot(direction).Normalized();
    // Components of a unit vector have no unit and skip the distance factor. At least six decimals
    // are kept because rounding to four can be off by 0.00005, which is 0.005 inch over 100
    // inches.
    const int decimals = std::max(m_precision, 6);
    return QString::asprintf("%s, %s, %s", qUtf8Printable(Value(d.x, decimals)),
                             qUtf8Printable(Value(d.y, decimals)),
                             qUtf8Printable(Value(d.z, decimals)));
}

void GeomFit::ReportWorkingFrameAndUnits(QStringList& notes) const {
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Frame")),
                               qUtf8Printable(m_frameName));
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Distance Units")),
                               qUtf8Printable(m_distUnitName));
    notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Angle Units")),
                               qUtf8Printable(m_angleUnitName));
    if (!m_groupName.isEmpty())
        notes << QString::asprintf("%s = %s", qUtf8Printable(PlimbarText("Group")),
                                   qUtf8Printable(m_groupName));
}

void GeomFit::ReportStats(QStringList& notes) const {
    FitSummary summary;
    Stats(summary);
    notes << QString::asprintf("%s = %d %s %d", qUtf8Printable(PlimbarText("Points Used")),
                               summary.pointsUsed, qUtf8Printable(PlimbarText("of")),
                               summary.pointsTotal);
    if (!summary.fitted) {
        // The error is empty when no fit has been tried, or when points changed after a successful
        // one.
        notes << (m_lastError.isEmpty() ? PlimbarText("Not fitted.") : m_lastError);
        return;
    }
    const auto line = [&](const char* label, double inches) {
        notes << QString::asprintf("%s = %s %s", qUtf8Printable(PlimbarText(label)),
                                   qUtf8Printable(Length(inches)), qUtf8Printable(m_distUnitName));
    };
    line("RMS", summary.rms);
    line("Max. Deviation", summary.maxDeviation);
    line("Min. Deviation", summary.minDeviation);
    // The tolerance is listed beside the RMS for the reader; the two are not compared here.
    line("RMS Tolerance", GetTolerance());
}

// The heading is written with the first listed point, so an empty selection adds nothing. With
// five matching points and maxPts 2, two are listed and the last line counts three more; with
// maxPts 0 only that count appears.
void GeomFit::ReportPoints(QStringList& notes, int maxPts, bool used) const {
    int listed = 0;
    int left = 0;
    for (const FitPoint& p : m_points) {
        if (p.used != used)
            continue;
        if (maxPts >= 0 && listed >= maxPts) {
            ++left;
            continue;
        }
        if (listed == 0)
            notes << QString::asprintf(
                "%s (%s):", qUtf8Printable(PlimbarText(used ? "Points Used" : "Points Not Used")),
                qUtf8Printable(PlimbarText("Name, X, Y, Z, Deviation")));
        const QString deviation = m_fitted ? Length(p.deviation) : QStringLiteral("-");
        notes << QString::asprintf("%s, %s, %s", qUtf8Printable(p.name),
                                   qUtf8Printable(Position(p.xyz)), qUtf8Printable(deviation));
        ++listed;
    }
    if (left > 0)
        notes << QString::asprintf("... %d %s", left, qUtf8Printable(PlimbarText("more points")));
}

void GeomFit::ReportPtsUsed(QStringList& notes, int maxPts) const {
    ReportPoints(notes, maxPts, true);
}

void GeomFit::ReportPtsNotUsed(QStringList& notes, int maxPts) const {
    ReportPoints(notes, maxPts, false);
}

// Moves each centre back along the outward normal by its signed compensation: 10.75 - 0.75 and
// 9.25 + 0.75 both land on a radius of 10. Unused points are skipped, so positions in the result
// need not match the indices of GetPt.
bool GeomFit::GetOffsetPts(VectorArray& points) const {
    points.RemoveAll();
    if (!m_fitted)
        return false;
    for (const FitPoint& p : m_points) {
        if (p.used)
            points.Add(p.xyz - OutwardNormal(p.xyz) * Compensation(p));
    }
    return true;
}

bool GeomFit::CentreAsCardinalPt(const Vector& centre, VectorArray& points,
                                 QStringList& names) const {
    // Both outputs are emptied before the check, so a caller never keeps old entries when there is
    // no fit.
    points.RemoveAll();
    names.clear();
    if (!IsFitted())
        return false;
    points.Add(centre);
    names << PlimbarText("Center");
    return true;
}

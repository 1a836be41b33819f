#include "vendor/lmf/simscanplan.h"

#include "vendor/lmf/simscan.h"
#include "vendor/lmf/simstate.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lmf::sim {

namespace {

// A scan of more points than this is thinned evenly: the stand-in is not a
// load test of the driver.
constexpr double kMostPointsPerShape = 250000.0;

struct ShapeVertex {
    double h, v, d;
};

// Whether an edge written from horizontal angle `from` to `to` could be
// meant either way round: its angles lie more than half a turn apart as
// written, and the shorter way across the zero direction is more than a
// quarter turn too. Within a quarter turn the shorter way is the edge (a
// shape across zero); as written within half a turn, the written way is.
bool EitherWayRound(double from, double to, double turn) {
    const double written = std::abs(to - from);
    return written > turn / 2 && std::abs(std::remainder(to - from, turn)) > turn / 4;
}

// A shape's vertices, each horizontal angle moved by whole turns to lie the
// shorter way round from the one before (from `previous` for the first, when
// given), so that a shape across the zero direction stays in one piece. An
// angle already within half a turn keeps its value to the last bit: the grid
// of a shape that does not cross zero is the one its angles describe. None
// when an edge, the closing one of a `closed` shape too, could be meant
// either way round: the shape is not planned on a guess.
std::optional<QList<ShapeVertex>> Vertices(const ShapePoints& points, double turn, bool closed,
                                           std::optional<double> previous = std::nullopt) {
    QList<ShapeVertex> vertices;
    std::optional<double> written;
    for (const auto& point : points.items) {
        double h = point->Hz()->Value();
        if (written && EitherWayRound(*written, h, turn))
            return std::nullopt;
        written = h;
        if (previous && std::abs(h - *previous) > turn / 2)
            h -= turn * std::round((h - *previous) / turn);
        previous = h;
        vertices.append({h, point->V()->Value(), point->Distance()->Value()});
    }
    if (closed && points.items.size() > 2 &&
        EitherWayRound(*written, points.items.front()->Hz()->Value(), turn))
        return std::nullopt;
    return vertices;
}

// Whether (h, v) lies inside the polygon or within `tolerance` of its edge.
template <class Vertex>
bool Covers(const QList<Vertex>& polygon, double h, double v, double tolerance) {
    bool inside = false;
    for (qsizetype i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vertex& a = polygon[i];
        const Vertex& b = polygon[j];
        const double dh = b.h - a.h, dv = b.v - a.v;
        const double length2 = dh * dh + dv * dv;
        const double t =
            length2 > 0 ? std::clamp(((h - a.h) * dh + (v - a.v) * dv) / length2, 0.0, 1.0) : 0.0;
        if (std::hypot(a.h + t * dh - h, a.v + t * dv - v) <= tolerance)
            return true;
        if ((a.v > v) != (b.v > v) && h < (b.h - a.h) * (v - a.v) / (b.v - a.v) + a.h)
            inside = !inside;
    }
    return inside;
}

// The length between two vertices: the arc across at their mean distance and
// the change of distance.
double SegmentLength(const ShapeVertex& a, const ShapeVertex& b, double radiansPerUnit) {
    const double across = std::hypot(b.h - a.h, b.v - a.v) * radiansPerUnit;
    return std::hypot(across * (a.d + b.d) / 2, b.d - a.d);
}

// The angle a length subtends at a distance, in the units chosen.
double AngleOf(const SimState& state, double length, double distance) {
    const double radiansPerUnit = std::acos(-1.0) / state.Angle(180.0);
    return distance > 0 ? length / distance / radiansPerUnit : 0.0;
}

} // namespace

AreaGrid::AreaGrid(Region& region, const SimState& state, qint32 regionNumber)
    : m_region(regionNumber) {
    double hMax = 0, vMax = 0;
    qsizetype vertices = 0;
    // The region's perimeters are written on from one another, so all of
    // them lie on one side of the zero direction.
    std::optional<double> previous;
    for (const auto& perimeter : region.perimeters->items) {
        if (!perimeter->flag || perimeter->points->items.size() < 3)
            continue;
        QList<Vertex> polygon;
        const std::optional<QList<ShapeVertex>> planned =
            Vertices(*perimeter->points, state.Angle(360.0), true, previous);
        if (!planned) {
            m_refused = true;
            m_perimeters.clear();
            return;
        }
        const QList<ShapeVertex>& shape = *planned;
        previous = shape.last().h;
        for (const ShapeVertex& vertex : shape) {
            const bool first = vertices == 0;
            m_hMin = first ? vertex.h : std::min(m_hMin, vertex.h);
            hMax = first ? vertex.h : std::max(hMax, vertex.h);
            m_vMin = first ? vertex.v : std::min(m_vMin, vertex.v);
            vMax = first ? vertex.v : std::max(vMax, vertex.v);
            m_distance += vertex.d;
            ++vertices;
            polygon.append({vertex.h, vertex.v, vertex.d});
        }
        m_perimeters.append(polygon);
    }
    if (m_perimeters.isEmpty())
        return;
    m_distance /= double(vertices);
    m_lineStep = AngleOf(state, region.lineSpacing->value, m_distance);
    m_pointStep = AngleOf(state, region.pointSpacing->value, m_distance);
    if (m_lineStep <= 0 || m_pointStep <= 0)
        return;
    const double grid = ((vMax - m_vMin) / m_lineStep + 1) * ((hMax - m_hMin) / m_pointStep + 1);
    if (grid > kMostPointsPerShape) {
        const double thinning = std::sqrt(grid / kMostPointsPerShape);
        m_lineStep *= thinning;
        m_pointStep *= thinning;
    }
    m_tolerance = 1e-6 * std::min(m_lineStep, m_pointStep);
    m_lines = qsizetype(std::floor((vMax - m_vMin) / m_lineStep + 1e-9)) + 1;
    m_columns = qsizetype(std::floor((hMax - m_hMin) / m_pointStep + 1e-9)) + 1;
}

PlannedStripe AreaGrid::Line(qsizetype line, qint32 number) const {
    PlannedStripe stripe{m_region, number, {}, {}};
    const double v = m_vMin + double(line) * m_lineStep;
    for (qsizetype column = 0; column < m_columns; ++column) {
        const double h = m_hMin + double(column) * m_pointStep;
        if (std::any_of(m_perimeters.begin(), m_perimeters.end(),
                        [&](const auto& polygon) { return Covers(polygon, h, v, m_tolerance); })) {
            stripe.angles.append({h, v});
            stripe.distances.append(m_distance);
        }
    }
    return stripe;
}

std::vector<PlannedStripe> LineStripes(Line& line, const SimState& state, qint32 firstNumber,
                                       bool& refused) {
    std::vector<PlannedStripe> stripes;
    refused = false;
    const double spacing = line.pointSpacing->value;
    if (spacing <= 0)
        return stripes;
    const double radiansPerUnit = std::acos(-1.0) / state.Angle(180.0);
    for (const auto& polyline : line.polylines->items) {
        const std::optional<QList<ShapeVertex>> planned =
            Vertices(*polyline->points, state.Angle(360.0), false);
        if (!planned) {
            refused = true;
            return {};
        }
        const QList<ShapeVertex>& path = *planned;
        if (path.size() < 2)
            continue;
        double length = 0;
        for (qsizetype i = 1; i < path.size(); ++i)
            length += SegmentLength(path[i - 1], path[i], radiansPerUnit);
        const double step = std::max(spacing, length / kMostPointsPerShape);
        PlannedStripe stripe{1, firstNumber + qint32(stripes.size()), {}, {}};
        // A point at the line's start, then one every step along it.
        double walked = 0;
        qsizetype next = 0;
        for (qsizetype i = 1; i < path.size(); ++i) {
            const ShapeVertex& a = path[i - 1];
            const ShapeVertex& b = path[i];
            const double segment = SegmentLength(a, b, radiansPerUnit);
            for (; double(next) * step <= walked + segment + 1e-12; ++next) {
                const double t = segment > 0 ? (double(next) * step - walked) / segment : 0.0;
                stripe.angles.append({a.h + t * (b.h - a.h), a.v + t * (b.v - a.v)});
                stripe.distances.append(a.d + t * (b.d - a.d));
            }
            walked += segment;
        }
        stripes.push_back(std::move(stripe));
    }
    return stripes;
}

} // namespace lmf::sim

#pragma once
// Where the simulated scans put their points. An area scan fills each region's
// perimeters on a grid of the region's line and point spacing, one stripe per
// grid line; a line scan walks each polyline at the line's point spacing, one
// stripe per polyline. Angles and distances are in the units chosen.
//
// Each edge runs from one vertex to the next the shorter way round, so a shape
// across the zero direction stays in one piece. An edge whose angles lie more
// than half a turn apart as written, and more than a quarter turn apart the
// shorter way, could be meant either way round: its shape is refused (the
// scan does not start, with kShapeEdgeEitherWayRound), never planned on the
// side the writer may not have meant. Such an edge is split in two to scan it.
#include <QList>
#include <QPointF>
#include <vector>

namespace lmf {
struct SimState;
}

namespace lmf::sim {

// The error a scan whose shape has an edge meant either way round ends with.
inline constexpr qint32 kShapeEdgeEitherWayRound = 200201;

class Region;
class Line;

struct PlannedStripe {
    qint32 region = 1;
    qint32 number = 1;
    // Horizontal and vertical angle of each point, and its distance. Empty:
    // the part has no shape to follow, and the stripe's points lie around
    // the head.
    QList<QPointF> angles;
    QList<double> distances;
};

// A region's scan grid. Its lines are laid out when the scan reaches them,
// so a large region starts scanning at once.
class AreaGrid {
public:
    AreaGrid(Region& region, const SimState& state, qint32 regionNumber);
    // Grid lines; 0 when no perimeter of the region has three points, or
    // when the region is refused.
    qsizetype Lines() const { return m_lines; }
    // Whether an edge of a perimeter could be meant either way round.
    bool Refused() const { return m_refused; }
    // The points of grid line `line` as stripe `number`; no angles when the
    // line misses every perimeter.
    PlannedStripe Line(qsizetype line, qint32 number) const;

private:
    struct Vertex {
        double h, v, d;
    };
    QList<QList<Vertex>> m_perimeters;
    qint32 m_region = 1;
    double m_hMin = 0, m_vMin = 0, m_distance = 0;
    double m_lineStep = 0, m_pointStep = 0, m_tolerance = 0;
    qsizetype m_lines = 0, m_columns = 0;
    bool m_refused = false;
};
// The stripes of a line, numbered on from `firstNumber`; none when no
// polyline of it has two points, or, with `refused` set, when an edge of a
// polyline could be meant either way round.
std::vector<PlannedStripe> LineStripes(Line& line, const SimState& state, qint32 firstNumber,
                                       bool& refused);

} // namespace lmf::sim

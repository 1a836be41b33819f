#pragma once
// Where the simulated scans put their points. An area scan fills each region's
// perimeters on a grid of the region's line and point spacing, one stripe per
// grid line; a line scan walks each polyline at the line's point spacing, one
// stripe per polyline. Angles and distances are in the units chosen.
#include <QList>
#include <QPointF>
#include <vector>

namespace lmf {
struct SimState;
}

namespace lmf::sim {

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
    // Grid lines; 0 when no perimeter of the region has three points.
    qsizetype Lines() const { return m_lines; }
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
};
// The stripes of a line, numbered on from `firstNumber`; none when no
// polyline of it has two points.
std::vector<PlannedStripe> LineStripes(Line& line, const SimState& state, qint32 firstNumber);

} // namespace lmf::sim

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

// The stripes of a region; none when no perimeter of it has three points.
std::vector<PlannedStripe> AreaStripes(Region& region, const SimState& state, qint32 regionNumber);
// The stripes of a line, numbered on from `firstNumber`; none when no
// polyline of it has two points.
std::vector<PlannedStripe> LineStripes(Line& line, const SimState& state, qint32 firstNumber);

} // namespace lmf::sim

#pragma once
// What the scan regions and scan poly-lines share: the shape of a host
// selection and the reference distance of a set of points.
#include "ulvo/transform.h"
#include "ulvo/vectorarray.h"

#include <QList>

// A perimeter the host selected: its points (working frame, inches) and
// whether it closes on itself.
struct SelectedPerimeter {
    VectorArray points;
    bool closed = true;
};

namespace ScanShape {

constexpr double kInchesPerMetre = 39.37007874015748;

// Scan settings of a new region or line group, metres.
constexpr double kDefaultPointSpacing = 0.0254;
constexpr double kDefaultLineSpacing = 0.0254;
constexpr double kDefaultLineWidth = 0.0254;

// The distance in metres from the instrument (the origin of the
// instrument-to-working transform) to the centroid of the points.
// False when there are none.
bool RefDistFromCentroid(const QList<const VectorArray*>& pointSets,
                         const Transform& instrumentToWorking, double& metres);

} // namespace ScanShape

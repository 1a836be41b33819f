#pragma once
// Cleans the stripes of a laser-line scanner: a point that sticks out of its
// stripe as a sharp spike is measurement noise (a reflection, an edge) and
// is dropped.
#include "framework/object.h"
#include "ulvo/vectorarray.h"

class ScanLineFilter : public CObject {
    DECLARE_SERIAL(ScanLineFilter)
public:
    static constexpr double kDefaultMinAngle = 25.0; // degrees
    static constexpr double kDefaultMaxDistanceMetres = 0.001778;
    static constexpr double kDefaultMaxDistance = kDefaultMaxDistanceMetres / 0.0254; // inches

    ScanLineFilter() = default;
    ScanLineFilter(const ScanLineFilter&) = default;
    ScanLineFilter& operator=(const ScanLineFilter&) = default;

    // Removes from one stripe (points in scan order, inches) every inner
    // point at which its two neighbours make an angle below minAngle
    // (degrees) and that lies farther than maxDistance (inches) from the
    // line through them. Each point is judged against its original
    // neighbours, so the result does not depend on the order of removal;
    // the end points and points that coincide with a neighbour stay.
    // Returns the number of points removed.
    int MinAngleFilter(VectorArray& points, double minAngle = kDefaultMinAngle,
                       double maxDistance = kDefaultMaxDistance) const;

    // The filter keeps no settings of its own: the record is one version byte.
    void Serialize(CArchive& ar) override;
};

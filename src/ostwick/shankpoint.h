#pragma once
// The plane a 6D probe's shank rests on: the shank point is where the
// probe's axis meets the plane (or the plate's bottom surface).
#include "ostwick/planeholder.h"

class ShankPoint : public PlaneHolder {
    DECLARE_SERIAL(ShankPoint)
public:
    ShankPoint() = default;
    ShankPoint(const ShankPoint&) = default;
    ShankPoint& operator=(const ShankPoint&) = default;

    // point: the probe's measured point; axis: its axis (the probe frame's
    // z axis); radius: the shank's radius; bottom: the shank rests on the
    // bottom surface, thickness below the plane on the side away from the
    // probe. shankPoint: where the axis meets that surface. radialOffset: the
    // shank's radius across the surface along the tilt, radius / |cos tilt|.
    // False without a plane, for a zero axis, or for an axis parallel to the
    // plane. Inches throughout.
    bool MakeShankPointFromMeasuredPoint(const Vector& point, const Vector& axis, double radius,
                                         bool bottom, double thickness, Vector& shankPoint,
                                         double& radialOffset) const;

    // The record is the shared plane record alone.
    void Serialize(CArchive& ar) override;
};

#pragma once
// The plane of the holes measured by single-point circles: a ball reflector
// seated in a round hole touches its rim, so one measured centre gives the
// circle of the hole in this plane.
#include "ostwick/planeholder.h"

class SinglePointCircle : public PlaneHolder {
    DECLARE_SERIAL(SinglePointCircle)
public:
    SinglePointCircle() = default;
    SinglePointCircle(const SinglePointCircle&) = default;
    SinglePointCircle& operator=(const SinglePointCircle&) = default;

    // point: the ball's centre; ballRadius: its radius (the planar offset).
    // The circle's centre is the point's foot on the plane; its radius is
    // sqrt(ballRadius^2 - h^2) for the ball's height h above the plane, or
    // lockedRadius when lockRadius is set. circleFrame: origin at the
    // centre, z along the normal towards the ball, x along the plane
    // frame's x axis. False without a plane, when the ball does not reach
    // the plane (h >= ballRadius), or for a locked radius of 0 or less.
    // Inches throughout.
    bool MakeCircleFromPoint(const Vector& point, double ballRadius, double lockedRadius,
                             bool lockRadius, Transform& circleFrame, double& radius) const;

    // The record is the shared plane record alone.
    void Serialize(CArchive& ar) override;
};

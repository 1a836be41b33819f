#pragma once
// The plane along whose normal a shift operation moves measured points.
#include "ostwick/planeholder.h"

class ShiftPlane : public PlaneHolder {
    DECLARE_SERIAL(ShiftPlane)
public:
    // The shift (inches) in force when the plane was last fitted.
    double shiftValue = 0.0;

    ShiftPlane() = default;
    ShiftPlane(const ShiftPlane&) = default;
    ShiftPlane& operator=(const ShiftPlane&) = default;

    using PlaneHolder::SetPlane;
    // A fitted plane together with the operation's shift value.
    bool SetPlane(const Transform& planeFrame, const VectorArray& boundary, double shift);

    // The point moved by shift along the plane's normal. False without a plane.
    bool ShiftPoint(const Vector& point, double shift, Vector& shifted) const;

    // The shared plane record, then a version byte and the shift value.
    void Serialize(CArchive& ar) override;
};

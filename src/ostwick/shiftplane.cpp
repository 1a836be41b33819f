/*
 * Moves points along the normal of a held plane and stores a shift value beside that plane.
 */
#include "ostwick/shiftplane.h"

#include "framework/archive.h"
#include "ostwick/ostwickrecord.h"

IMPLEMENT_SERIAL(ShiftPlane, PlaneHolder, 0)

namespace {
constexpr BYTE kShiftVersion = 0;
} // namespace

bool ShiftPlane::SetPlane(const Transform& planeFrame, const VectorArray& boundary, double shift) {
    if (!PlaneHolder::SetPlane(planeFrame, boundary))
        return false;
    // Set only once the plane is accepted, so a refused plane leaves the earlier shift.
    shiftValue = shift;
    return true;
}

bool ShiftPlane::ShiftPoint(const Vector& point, double shift, Vector& shifted) const {
    if (!HasPlaneDefined())
        return false;
    // The shift is the caller's, not shiftValue; a negative one moves against the normal.
    shifted = point + GetNormal() * shift;
    return true;
}

void ShiftPlane::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreHolder(ar);
        ar << kShiftVersion << shiftValue;
        return;
    }
    TransactionalLoad(*this, [&](ShiftPlane& fresh) {
        fresh.LoadHolder(ar);
        OstwickRecord::ReadVersion(ar, kShiftVersion, "ShiftPlane");
        ar >> fresh.shiftValue;
    });
}

/*
 * Keeps one observation and derives its Cartesian point, transform and third axis from it. Getxyz
 * fills the cache only while xyzValid is false, so code that changes dhv after a read must call
 * Setxyz before the point is used again.
 */
#include "kestrane/base/tkrdata.h"

#include "kestrane/base/units.h"

TkrData::TkrData(const TkrData& other) : CObject() {
    *this = other;
}

void TkrData::Serialize(CArchive&) {}

TkrData& TkrData::operator=(const TkrData& other) {
    dhv = other.dhv;
    Setxyz();
    r1 = other.r1;
    r2 = other.r2;
    r3 = other.r3;
    hasRotation = other.hasRotation;
    timeStamp = other.timeStamp;
    return *this;
}

TkrData* TkrData::MakeNewCopy() const {
    return new TkrData(*this);
}

Vector TkrData::Getxyz() const {
    if (!xyzValid) {
        xyz = dhv.RTPtoXYZ() * Units::LocalToInches;
        xyzValid = true;
    }
    return xyz;
}

void TkrData::Setxyz() {
    // Without clearing the flag first, Getxyz would return the old point.
    xyzValid = false;
    Getxyz();
}

Vector TkrData::GetVXdhvInches() const {
    // Only the distance is scaled: dhv (2, 30, 90) gives 2 * LocalToInches, -30 and 90.
    return Vector(dhv.x * Units::LocalToInches, -dhv.y, dhv.z);
}

Transform TkrData::MakeTransform() const {
    Transform transform;
    transform.SetTranslation(Getxyz());
    if (hasRotation)
        transform.SetRotation(Vector(r1, r2, r3));
    return transform;
}

Vector TkrData::GetZAxis() const {
    if (!hasRotation)
        return Vector(0.0, 0.0, 1.0);
    Vector xAxis, yAxis, zAxis;
    MakeTransform().GetAxes(xAxis, yAxis, zAxis);
    return zAxis;
}

void TkrData::Debug() const {
    dhv.Debug();
    xyz.Debug();
}

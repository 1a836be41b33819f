#include "kestrane/drivers/common/orientation.h"

#include "ulvo/transform.h"

// The instrument's rotation, seen from the host's frame (a quarter turn
// clockwise about Z), then the target's own turn `local`.
Vector& TurnedOrientationToHostFrame(Vector& out, const double& a, const double& b, const double& c,
                                     const Vector& local) {
    Transform instrument;
    instrument.SetZYXRotation(Vector(a, b, c));
    Transform host;
    host.SetRotation(Vector(0.0, 0.0, -90.0));
    Transform target;
    target.SetRotation(local);
    out = ((host * instrument) * target).GetRotation();
    return out;
}

Vector& OrientationToHostFrame(Vector& out, const double& a, const double& b, const double& c) {
    return TurnedOrientationToHostFrame(out, a, b, c, Vector(0.0, 0.0, 0.0));
}

Vector& ProbeOrientationToHostFrame(Vector& out, const double& a, const double& b,
                                    const double& c) {
    return TurnedOrientationToHostFrame(out, a, b, c, Vector(90.0, 0.0, 0.0));
}

TkrData OrientedRecord(const Vector& dhv, const Vector& rotation) {
    TkrData data;
    data.dhv = dhv;
    data.r1 = rotation.x;
    data.r2 = rotation.y;
    data.r3 = rotation.z;
    data.hasRotation = true;
    return data;
}

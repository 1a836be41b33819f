#pragma once
// The rotations of a 6D target as the instruments give them (about X, Y
// and Z, degrees) turned into the host's frame. Drivers of several
// families share them.
#include "kestrane/base/tkrdata.h"
#include "ulvo/vector.h"

// A plain orientation target.
Vector& OrientationToHostFrame(Vector& out, const double& a, const double& b, const double& c);
// A probe, whose own axes stand a quarter turn about X from the target's.
Vector& ProbeOrientationToHostFrame(Vector& out, const double& a, const double& b, const double& c);
// A target whose own axes stand turned by `targetTurn` (about X, Y and Z,
// degrees) from the instrument's.
Vector& TurnedOrientationToHostFrame(Vector& out, const double& a, const double& b, const double& c,
                                     const Vector& targetTurn);
// An observation with its orientation in the host's frame.
TkrData OrientedRecord(const Vector& dhv, const Vector& rotation);

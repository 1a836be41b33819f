#pragma once
// A host-form position as the plain vector (distance, horizontal, vertical)
// the tests compare.
#include "kestrane/base/vxdhvinches.h"

inline Vector HostVector(const VXdhvInches& position) {
    return Vector(position.Distance(), position.Horizontal(), position.Vertical());
}

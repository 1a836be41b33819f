#pragma once
// The facade speaks inches to the program and metres to the wrapper; these
// convert at that boundary.
#include "kestrane/base/units.h"
#include "ulvo/vector.h"

namespace facadelengths {

inline double ToMetres(double inches) {
    return inches * Units::InchesToLocal;
}

inline double ToInches(double metres) {
    return metres * Units::LocalToInches;
}

inline Vector ToMetres(const Vector& inches) {
    return inches * Units::InchesToLocal;
}

// Distance-and-angles: only the distance is a length.
inline void DistanceToInches(Vector& dhv) {
    dhv.x = ToInches(dhv.x);
}

inline Vector DistanceToMetres(const Vector& dhv) {
    return Vector(ToMetres(dhv.x), dhv.y, dhv.z);
}

} // namespace facadelengths

#pragma once
// The search for the place where a surface meets a host vector: the tracker
// is pointed at places on and around the vector's axis and each position it
// reaches is judged by its distance from that axis. Pure: the pointing is
// the caller's function, so the search runs on any tracker and in tests.
#include "ulvo/vector.h"

#include <functional>

namespace SviSearch {

// Points the tracker at the target; true with the position reached.
using PointAt = std::function<bool(const Vector& target, Vector& reached)>;

// The distance a failed pointing counts as.
inline constexpr double kFailedDistance = 10000000.0;

// The distance of a position from the axis through base along the unit
// direction.
double DistanceFromAxis(const Vector& position, const Vector& base, const Vector& direction);
// The point of that axis nearest the position.
Vector NearestOnAxis(const Vector& position, const Vector& base, const Vector& direction);

// Searches along the axis through base with the unit direction: first at
// base and expectedMaxDeviation either side, then closer in. True with the
// best position reached; false when no pointing of the first three reached
// a position, or a pointing after them failed.
bool Search(const Vector& base, const Vector& direction, double expectedMaxDeviation,
            double threshold, const PointAt& pointAt, Vector& result);

} // namespace SviSearch

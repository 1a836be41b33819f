/*
 * Finds the feature that best fits a measured point or shank and tells whether it lies within
 * tolerance. Each check hands Nearest its own way of working out the error, then passes the winner
 * to Finish, which fills the result and may mark the element as measured. That mark lasts in the
 * element, so later checks can skip it.
 */
#include "ulvo/hostlink/packets_hostrequests.h"

#include <algorithm>
#include <cmath>
#include <limits>

void VXIPAutoMeasProximity::GetTolerances(double& first, double& second, double& third) const {
    first = tolerance1;
    second = tolerance2;
    third = tolerance3;
}

// Returns the index of the smallest error, the earlier element on a tie, or -1 with a NaN error
// when none qualifies. Shank elements need `shanks`, the others `points`.
template <typename ErrorOf>
int VXIPAutoMeasProximity::Nearest(bool points, bool shanks, bool skipMeasured, ErrorOf errorOf,
                                   double& error) const {
    int nearest = -1;
    error = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < GetElementCount(); ++i) {
        const VXIPProximityElement& element = GetElement(i);
        if ((element.shank ? !shanks : !points) || (skipMeasured && element.measured))
            continue;
        const double candidate = errorOf(element.position);
        if (nearest < 0 || candidate < error) {
            nearest = i;
            error = candidate;
        }
    }
    return nearest;
}

// An index of -1 clears name and position and is no hit. Otherwise the nearest element is reported
// even when it's out of tolerance, but only a hit can mark it.
bool VXIPAutoMeasProximity::Finish(int index, double error, double tolerance, bool markHit,
                                   ProximityCheckResult& result) {
    result.error = error;
    result.range = tolerance1;
    if (index < 0) {
        result.name.clear();
        result.position = Vector();
        return false;
    }
    VXIPProximityElement& element = elements[size_t(index)];
    result.name = element.name;
    result.position = element.position;
    // A feature may ask for a tone range of its own.
    if (element.value > 0.0)
        result.range = element.value;
    const bool hit = error <= tolerance;
    if (hit && markHit)
        element.measured = true;
    return hit;
}

bool VXIPAutoMeasProximity::CheckPoint(const Vector& position, double radius, bool markHit,
                                       bool withShank, bool skipMeasured,
                                       ProximityCheckResult& result) {
    double error = 0.0;
    // The error is the gap to a sphere around the position: with radius 10, distances of 12 and 8
    // both give 2.
    const int index = Nearest(
        true, withShank, skipMeasured,
        [&](const Vector& at) { return std::abs(position.Distance(at) - radius); }, error);
    return Finish(index, error, tolerance3, markHit, result);
}

bool VXIPAutoMeasProximity::CheckShankVector(const Vector& origin, const Vector& axis,
                                             double radius, bool markHit, bool withPoints,
                                             bool skipMeasured, ProximityCheckResult& result) {
    const double length = axis.Length();
    // Written this way round, the test also turns down a NaN length, and it keeps the division
    // below from a zero axis.
    if (!(length > 0.0))
        return Finish(-1, std::numeric_limits<double>::quiet_NaN(), tolerance2, false, result);
    const Vector direction = axis / length;
    double error = 0.0;
    const int index = Nearest(
        withPoints, true, skipMeasured,
        [&](const Vector& at) {
            const Vector offset = at - origin;
            // Taking away the part along the axis leaves the distance from its line, which runs on
            // both ways. From the origin along z, (3, 4, 10) leaves (3, 4, 0), so 5; a radius of 2
            // gives an error of 3, and points inside the radius give 0.
            const double off = (offset - direction * offset.Dot(direction)).Length();
            return std::max(0.0, off - radius);
        },
        error);
    return Finish(index, error, tolerance2, markHit, result);
}

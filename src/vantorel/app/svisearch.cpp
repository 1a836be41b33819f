/*
 * Looks for a reachable position near an axis by pointing at up to nine places in four rounds:
 * three along the axis, one beside the best of those, four around the position that gave, and a
 * last one on the axis. Each pointing is judged by how far the reached position lies from the
 * axis, and each later round aims from a position an earlier one reached. The threshold only ends
 * the search early, and result is written only when the search returns true.
 */
#include "vantorel/app/svisearch.h"

#include <array>

namespace SviSearch {

namespace {

// A position reached and its distance from the axis.
struct Probe {
    Vector position;
    double distance = kFailedDistance;
    bool reached = false;
};

} // namespace

// The dot product is not divided by the direction's squared length, so the direction must have
// length 1; with length 2 the point would land four times as far from base.
Vector NearestOnAxis(const Vector& position, const Vector& base, const Vector& direction) {
    return base + direction * (position - base).Dot(direction);
}

double DistanceFromAxis(const Vector& position, const Vector& base, const Vector& direction) {
    return position.Distance(NearestOnAxis(position, base, direction));
}

bool Search(const Vector& base, const Vector& direction, double expectedMaxDeviation,
            double threshold, const PointAt& pointAt, Vector& result) {
    const auto probe = [&](const Vector& target) {
        Probe p;
        p.reached = pointAt(target, p.position);
        // A failed pointing keeps kFailedDistance, so it loses to any position reached nearer than
        // that.
        if (p.reached)
            p.distance = DistanceFromAxis(p.position, base, direction);
        return p;
    };

    // Around the base point; ties go to the earlier.
    const std::array<Probe, 3> first = {probe(base), probe(base + direction * expectedMaxDeviation),
                                        probe(base - direction * expectedMaxDeviation)};
    Probe best = first[0];
    for (const Probe& p : first)
        if (p.distance < best.distance)
            best = p;
    if (!best.reached)
        return false;
    if (best.distance <= threshold) {
        result = best.position;
        return true;
    }

    // Onto the axis beside the best position.
    const Probe moved = probe(NearestOnAxis(best.position, base, direction));
    if (!moved.reached)
        return false;
    if (moved.distance <= threshold) {
        result = moved.position;
        return true;
    }

    // Around the new position, half and whole way to the axis and back;
    // ties go to the later.
    const Vector toAxis = NearestOnAxis(moved.position, base, direction) - moved.position;
    Probe candidate = moved;
    for (const Vector& target : {moved.position + toAxis, moved.position - toAxis,
                                 moved.position + toAxis / 2.0, moved.position - toAxis / 2.0}) {
        const Probe p = probe(target);
        if (!p.reached)
            return false;
        if (p.distance <= candidate.distance)
            candidate = p;
    }
    if (candidate.distance <= threshold) {
        result = candidate.position;
        return true;
    }
    const Probe last = probe(NearestOnAxis(candidate.position, base, direction));
    if (!last.reached)
        return false;
    // The threshold is not tested again: the nearer of the two is the result even when both lie
    // beyond it.
    result = last.distance < candidate.distance ? last.position : candidate.position;
    return true;
}

} // namespace SviSearch

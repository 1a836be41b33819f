/*
 * Finds spikes in a stripe in one pass and removes them in a second, so that no removal alters the
 * neighbours of a point still to be judged.
 */
#include "ostwick/scanlinefilter.h"

#include "framework/archive.h"
#include "ostwick/ostwickrecord.h"

#include <QList>

IMPLEMENT_SERIAL(ScanLineFilter, CObject, 0)

namespace {
constexpr BYTE kFilterVersion = 0;

double DistanceFromLine(const Vector& p, const Vector& a, const Vector& b) {
    const Vector direction = b - a;
    if (direction.IsZero())
        return p.Distance(a);
    // The cross product's length is base times height, so dividing by the base leaves the height.
    return (p - a).Cross(direction).Length() / direction.Length();
}
} // namespace

int ScanLineFilter::MinAngleFilter(VectorArray& points, double minAngle, double maxDistance) const {
    const int count = points.GetSize();
    QList<int> spikes;
    for (int i = 1; i + 1 < count; ++i) {
        const Vector& p = points[i];
        const Vector& before = points[i - 1];
        const Vector& after = points[i + 1];
        // A zero-length arm has no direction, so no angle could be taken.
        if (p == before || p == after)
            continue;
        const double angle = (before - p).AngleBetween(after - p);
        // Neighbours (0, 0) and (2, 0) with p at (1, 5) give about 22.6 degrees and distance 5: a
        // spike by default.
        if (angle < minAngle && DistanceFromLine(p, before, after) > maxDistance)
            spikes.append(i);
    }
    // Goes from the highest index down, so the indices still waiting stay valid.
    for (int k = int(spikes.size()) - 1; k >= 0; --k)
        points.RemoveAt(spikes.at(k));
    return int(spikes.size());
}

void ScanLineFilter::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kFilterVersion;
        return;
    }
    OstwickRecord::ReadVersion(ar, kFilterVersion, "ScanLineFilter");
}

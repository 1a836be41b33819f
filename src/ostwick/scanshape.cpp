/*
 * Averages the points of several sets into one centroid and measures how far it lies from the
 * instrument.
 */
#include "ostwick/scanshape.h"

namespace ScanShape {

bool RefDistFromCentroid(const QList<const VectorArray*>& pointSets,
                         const Transform& instrumentToWorking, double& metres) {
    Vector sum;
    int count = 0;
    for (const VectorArray* points : pointSets) {
        for (const Vector& p : *points) {
            sum += p;
            ++count;
        }
    }
    // This avoids dividing by zero and leaves metres untouched.
    if (count == 0)
        return false;
    const Vector centroid = sum / double(count);
    metres = centroid.Distance(instrumentToWorking.GetTranslation()) / kInchesPerMetre;
    return true;
}

} // namespace ScanShape

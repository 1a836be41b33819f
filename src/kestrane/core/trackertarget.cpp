#include "kestrane/core/trackertarget.h"

#include "ulvo/transform.h"
#include "ulvo/vectorarray.h"

#include <cmath>

namespace TrackerTarget {

QString DistanceRefusal(double inches) {
    if (!std::isfinite(inches))
        return QStringLiteral("the distance %1 is not finite").arg(inches);
    if (inches < kNearestInches)
        return QStringLiteral("the distance %1 in is closer than 1 mm").arg(inches, 0, 'g', 17);
    if (inches > kFarthestInches)
        return QStringLiteral("the distance %1 in is beyond %2 in")
            .arg(inches, 0, 'g', 17)
            .arg(kFarthestInches);
    return {};
}

QString PointRefusal(const Vector& xyz) {
    if (!std::isfinite(xyz.x) || !std::isfinite(xyz.y) || !std::isfinite(xyz.z))
        return QStringLiteral("the point (%1, %2, %3) is not finite")
            .arg(xyz.x)
            .arg(xyz.y)
            .arg(xyz.z);
    // The length of a point whose coordinates are all finite may still
    // overflow: that one is beyond the bound too.
    return DistanceRefusal(std::hypot(xyz.x, xyz.y, xyz.z));
}

QString ShapeRefusal(const VectorArray& points, const Transform& instrumentToWorking, int& index) {
    const Transform toInstrument = instrumentToWorking.Inverse();
    for (index = 0; index < points.GetSize(); ++index) {
        const Vector& point = points[index];
        const bool finite =
            std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
        const QString refusal = PointRefusal(finite ? toInstrument * point : point);
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

} // namespace TrackerTarget

/*
 * Derives a hole's circle from one ball centre and the held plane, by Pythagoras or with a given
 * radius.
 */
#include "ostwick/singlepointcircle.h"

#include "framework/archive.h"

#include <cmath>

IMPLEMENT_SERIAL(SinglePointCircle, PlaneHolder, 0)

bool SinglePointCircle::MakeCircleFromPoint(const Vector& point, double ballRadius,
                                            double lockedRadius, bool lockRadius,
                                            Transform& circleFrame, double& radius) const {
    double height = 0.0;
    if (!GetSignedDistance(point, height))
        return false;
    // A locked radius skips the reach test below; the height then affects only the circle's centre
    // and the side z points to.
    double circleRadius = lockedRadius;
    if (lockRadius) {
        if (lockedRadius <= 0.0)
            return false;
    } else {
        // A ball of radius 0.75 at height 0.45 gives 0.5625 - 0.2025 = 0.36, so a circle radius of
        // 0.6.
        const double squared = ballRadius * ballRadius - height * height;
        if (squared <= 0.0)
            return false;
        circleRadius = std::sqrt(squared);
    }
    const Vector n = GetNormal();
    const Vector z = height < 0.0 ? -n : n;
    Transform result;
    if (!result.SetRotationZThenClockX(z, frame.GetXAxis()) &&
        !result.SetRotationZThenClockX(z, frame.GetYAxis()))
        return false;
    // The height is signed, so this lands on the plane from either side.
    result.SetTranslation(point - n * height);
    circleFrame = result;
    radius = circleRadius;
    return true;
}

void SinglePointCircle::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreHolder(ar);
        return;
    }
    TransactionalLoad(*this, [&](SinglePointCircle& fresh) { fresh.LoadHolder(ar); });
}

#include "ostwick/shankpoint.h"

#include "framework/archive.h"

#include <cmath>

IMPLEMENT_SERIAL(ShankPoint, PlaneHolder, 0)

namespace {
// Below this cosine the axis runs along the plane and meets it nowhere useful.
constexpr double kMinAxisCosine = 1e-9;
} // namespace

bool ShankPoint::MakeShankPointFromMeasuredPoint(const Vector& point, const Vector& axis,
                                                 double radius, bool bottom, double thickness,
                                                 Vector& shankPoint, double& radialOffset) const {
    if (!HasPlaneDefined() || axis.IsZero())
        return false;
    const Vector n = GetNormal();
    const Vector u = axis.Normalized();
    const double cosine = u.Dot(n);
    if (std::abs(cosine) < kMinAxisCosine)
        return false;
    Vector origin = frame.GetTranslation();
    if (bottom) {
        // The bottom surface lies on the far side of the plate from the probe,
        // whichever way the plane's normal points.
        const double side = (point - origin).Dot(n) < 0.0 ? -1.0 : 1.0;
        origin = origin - n * (side * thickness);
    }
    const double t = (origin - point).Dot(n) / cosine;
    shankPoint = point + u * t;
    radialOffset = radius / std::abs(cosine);
    return true;
}

void ShankPoint::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreHolder(ar);
        return;
    }
    TransactionalLoad(*this, [&](ShankPoint& fresh) { fresh.LoadHolder(ar); });
}

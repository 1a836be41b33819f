/*
 * Finds where a straight move from a to b crosses a trigger plane, cylinder or sphere, and
 * describes and stores these shapes. A crossing is a fraction of the move: the start is left out
 * and the end counts, so a crossing at a point shared by two moves belongs to the earlier one. The
 * cylinder and the sphere share one quadratic solver, while the plane compares signed distances.
 * Each record begins with the head written by StoreHead, so LoadHead must run before the shape's
 * own fields are read.
 */
#include "ostwick/triggergeom.h"

#include "framework/archive.h"
#include "ostwick/ostwickrecord.h"

#include <cmath>

IMPLEMENT_DYNAMIC(TriggerGeom, CObject)
IMPLEMENT_SERIAL(TriggerPlane, TriggerGeom, 0)
IMPLEMENT_SERIAL(TriggerCylinder, TriggerGeom, 0)
IMPLEMENT_SERIAL(TriggerSphere, TriggerGeom, 0)

namespace {
constexpr BYTE kTriggerVersion = 0;

// Fractions 0 < t <= 1 at which |p0 + t d|^2 = r^2 changes sign: the path
// p0 + t d (relative to the surface's centre, in the directions that count)
// crosses a round surface of radius r.
QList<double> RoundCrossings(const Vector& p0, const Vector& d, double r) {
    // Expanding the equation gives a t^2 + b t + c = 0. For p0 = (-2, 0, 0), d = (4, 0, 0) and r =
    // 1, a is 16, b is -16 and c is 3; the discriminant is 64 and the crossings are 0.25 and 0.75.
    const double a = d.Dot(d);
    const double b = 2.0 * p0.Dot(d);
    const double c = p0.Dot(p0) - r * r;
    const double discriminant = b * b - 4.0 * a * c;
    QList<double> result;
    // With a at 0 the path does not move in the directions that count, and the division below
    // would fail. A discriminant of 0 means the path only touches the surface without passing
    // through it.
    if (a == 0.0 || discriminant <= 0.0)
        return result;
    const double root = std::sqrt(discriminant);
    // Since a is positive here, the smaller fraction comes first and the result is in path order.
    for (const double t : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)})
        if (t > 0.0 && t <= 1.0)
            result.append(t);
    return result;
}
} // namespace

std::unique_ptr<TriggerGeom> TriggerGeom::Create(BYTE kind) {
    switch (kind) {
    case plane:
        return std::make_unique<TriggerPlane>();
    case cylinder:
        return std::make_unique<TriggerCylinder>();
    case sphere:
        return std::make_unique<TriggerSphere>();
    // An unknown kind yields null, so the caller must test the result before using it.
    default:
        return nullptr;
    }
}

QString TriggerGeom::GetDescription() const {
    // Trimming drops the blank that an empty name would leave at the end.
    return QStringLiteral("%1 Trigger %2").arg(KindText(), name).trimmed();
}

QString TriggerGeom::GetDetails(double, const QString&) const {
    return GetDescription();
}

void TriggerGeom::StoreHead(CArchive& ar) const {
    ar << kTriggerVersion << name;
}

void TriggerGeom::LoadHead(CArchive& ar) {
    // The class name comes from the object's runtime class, so the derived shape is named although
    // this code is shared.
    OstwickRecord::ReadVersion(ar, kTriggerVersion, GetRuntimeClass()->m_lpszClassName);
    ar >> name;
}

std::unique_ptr<TriggerGeom> TriggerPlane::Clone() const {
    return std::make_unique<TriggerPlane>(*this);
}

QString TriggerPlane::KindText() const {
    return QStringLiteral("Plane");
}

QList<double> TriggerPlane::Crossings(const Vector& a, const Vector& b) const {
    const Vector n = frame.GetZAxis().Normalized();
    const Vector origin = frame.GetTranslation();
    const double da = (a - origin).Dot(n);
    const double db = (b - origin).Dot(n);
    // A move that starts on the plane reports nothing, even if it then leaves it.
    if (da == 0.0)
        return {};
    if (db == 0.0)
        return {1.0};
    if ((da > 0.0) == (db > 0.0))
        return {};
    // The distances have opposite signs here, so the divisor cannot be 0. With da = 3 and db = -1
    // the crossing lies at 3 / 4 = 0.75.
    return {da / (da - db)};
}

void TriggerPlane::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreHead(ar);
        OstwickRecord::StoreFrame(ar, frame);
        OstwickRecord::StorePoints(ar, points);
        return;
    }
    TransactionalLoad(*this, [&](TriggerPlane& fresh) {
        fresh.LoadHead(ar);
        fresh.frame = OstwickRecord::LoadFrame(ar);
        fresh.points = OstwickRecord::LoadPoints(ar);
    });
}

std::unique_ptr<TriggerGeom> TriggerCylinder::Clone() const {
    return std::make_unique<TriggerCylinder>(*this);
}

QString TriggerCylinder::KindText() const {
    return QStringLiteral("Cylinder");
}

QString TriggerCylinder::GetDetails(double unitFactor, const QString& unitName) const {
    // A radius of 0.5 with a factor of 25.4 and the unit mm reads R = 12.7000 mm.
    return QStringLiteral("%1  (R = %2 %3)")
        .arg(GetDescription())
        .arg(radius * unitFactor, 0, 'f', 4)
        .arg(unitName);
}

QList<double> TriggerCylinder::Crossings(const Vector& a, const Vector& b) const {
    const Vector u = axisDirection.Normalized();
    if (u.IsZero())
        return {};
    // Only the parts square to the axis count.
    auto across = [&](const Vector& v) { return v - u * v.Dot(u); };
    // Dropping the part along the axis makes the cylinder endless in length. The fractions still
    // hold for the whole move, because the projection is linear.
    return RoundCrossings(across(a - axisPoint), across(b - a), radius);
}

void TriggerCylinder::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreHead(ar);
        OstwickRecord::StoreVector(ar, axisPoint);
        OstwickRecord::StoreVector(ar, axisDirection);
        ar << radius;
        return;
    }
    TransactionalLoad(*this, [&](TriggerCylinder& fresh) {
        fresh.LoadHead(ar);
        fresh.axisPoint = OstwickRecord::LoadVector(ar);
        fresh.axisDirection = OstwickRecord::LoadVector(ar);
        ar >> fresh.radius;
    });
}

std::unique_ptr<TriggerGeom> TriggerSphere::Clone() const {
    return std::make_unique<TriggerSphere>(*this);
}

QString TriggerSphere::KindText() const {
    return QStringLiteral("Sphere");
}

QString TriggerSphere::GetDetails(double unitFactor, const QString& unitName) const {
    return QStringLiteral("%1  (R = %2 %3)")
        .arg(GetDescription())
        .arg(radius * unitFactor, 0, 'f', 4)
        .arg(unitName);
}

QList<double> TriggerSphere::Crossings(const Vector& a, const Vector& b) const {
    return RoundCrossings(a - centre, b - a, radius);
}

void TriggerSphere::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreHead(ar);
        OstwickRecord::StoreVector(ar, centre);
        ar << radius;
        return;
    }
    TransactionalLoad(*this, [&](TriggerSphere& fresh) {
        fresh.LoadHead(ar);
        fresh.centre = OstwickRecord::LoadVector(ar);
        ar >> fresh.radius;
    });
}

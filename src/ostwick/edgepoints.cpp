/*
 * Finds the moments when a ball touches the edge plane and projects two such contacts onto it.
 * EvaluateLinePoint is fed sample by sample and remembers the approach side between calls, while
 * SetEdgePoints keeps no state.
 */
#include "ostwick/edgepoints.h"

#include "framework/archive.h"
#include "ostwick/ostwickrecord.h"

#include <cmath>

IMPLEMENT_SERIAL(EdgePoints, CObject, 0)

namespace {
constexpr BYTE kEdgePointsVersion = 0;
} // namespace

void EdgePoints::SetPlane(const ProjectionPlane& edgePlane) {
    plane = edgePlane;
    // A side found against the old plane means nothing for the new one.
    ResetContactSearch();
}

bool EdgePoints::EvaluateLinePoint(double radius, const Vector& point) {
    double distance = 0.0;
    if (!plane.GetSignedDistance(point, distance))
        return false;
    const double reach = std::abs(radius);
    if (m_approachSide == 0) {
        if (std::abs(distance) > reach)
            m_approachSide = distance > 0.0 ? 1 : -1;
        return false;
    }
    // Multiplying by the side makes the distance positive on the approach side. With radius 0.75,
    // samples at -2.0, -1.0 and -0.7 set side -1, then compare 1.0 (no contact) and 0.7 (contact).
    // A jump to +0.3 gives -0.3, also a contact.
    if (distance * m_approachSide > reach)
        return false;
    ResetContactSearch();
    return true;
}

bool EdgePoints::SetEdgePoints(double, const Vector& contact1, const Vector& contact2,
                               Vector& edge1, Vector& edge2) const {
    // Both feet are found before either output is written, so a failure leaves edge1 and edge2
    // untouched.
    Vector foot1;
    Vector foot2;
    if (!plane.ProjectPoint(contact1, foot1) || !plane.ProjectPoint(contact2, foot2))
        return false;
    edge1 = foot1;
    edge2 = foot2;
    return true;
}

void EdgePoints::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kEdgePointsVersion;
        plane.Serialize(ar);
        return;
    }
    TransactionalLoad(*this, [&](EdgePoints& fresh) {
        OstwickRecord::ReadVersion(ar, kEdgePointsVersion, "EdgePoints");
        fresh.plane.Serialize(ar);
    });
}

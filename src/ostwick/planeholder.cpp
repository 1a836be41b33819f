/*
 * Holds one plane as a frame and answers distance, projection and equation queries on it. Both
 * SetPlane() overloads test the normal before they change a member, and m_defined turns true only
 * with a usable frame; the queries test that flag first and leave their outputs alone without a
 * plane. StoreHolder() and LoadHolder() handle the shared fields for the derived classes' records.
 */
#include "ostwick/planeholder.h"

#include "framework/archive.h"
#include "ostwick/ostwickrecord.h"

IMPLEMENT_DYNAMIC(PlaneHolder, CObject)

namespace {
constexpr BYTE kHolderVersion = 0;

bool HasNormal(const Transform& frame) {
    return !frame.GetZAxis().IsZero();
}
} // namespace

bool PlaneHolder::SetPlane(const VXIPGeomPlane& plane) {
    if (!HasNormal(plane.frame))
        return false;
    hostPlane = plane;
    frame = plane.frame;
    boundingPoints = plane.boundary;
    m_defined = true;
    return true;
}

bool PlaneHolder::SetPlane(const Transform& planeFrame, const VectorArray& boundary) {
    if (!HasNormal(planeFrame))
        return false;
    frame = planeFrame;
    boundingPoints = boundary;
    m_defined = true;
    return true;
}

void PlaneHolder::ClearPlane() {
    hostPlane = VXIPGeomPlane();
    frame = Transform();
    boundingPoints.RemoveAll();
    fitNotes.clear();
    fitted = false;
    m_defined = false;
}

Vector PlaneHolder::GetNormal() const {
    // The z axis need not have unit length; unnormalized, it would scale the distances built on
    // it.
    return m_defined ? frame.GetZAxis().Normalized() : Vector();
}

bool PlaneHolder::GetSignedDistance(const Vector& point, double& distance) const {
    if (!m_defined)
        return false;
    // With origin (0, 0, 2) and z axis (0, 0, 5) the unit normal is (0, 0, 1), so the point (1, 1,
    // 5) gives 3.
    distance = (point - frame.GetTranslation()).Dot(GetNormal());
    return true;
}

bool PlaneHolder::ProjectPoint(const Vector& point, Vector& projected) const {
    double distance = 0.0;
    if (!GetSignedDistance(point, distance))
        return false;
    // Steps back along the normal: (1, 1, 5) at distance 3 lands on (1, 1, 2).
    projected = point - GetNormal() * distance;
    return true;
}

bool PlaneHolder::GetCoefficients(double& a, double& b, double& c, double& d) const {
    if (!m_defined)
        return false;
    const Vector n = GetNormal();
    a = n.x;
    b = n.y;
    c = n.z;
    // The origin lies in the plane and must solve the equation: origin (0, 0, 2) with normal (0,
    // 0, 1) gives d = -2.
    d = -n.Dot(frame.GetTranslation());
    return true;
}

void PlaneHolder::StoreHolder(CArchive& ar) const {
    // Of hostPlane only the name is stored; a load does not bring back its own frame and boundary.
    ar << kHolderVersion << fitToPoints << std::int32_t(pointsNeeded) << regenerate
       << sendMeasuredPoints << m_defined << hostPlane.name;
    OstwickRecord::StoreFrame(ar, frame);
    OstwickRecord::StorePoints(ar, boundingPoints);
    OstwickRecord::StoreStrings(ar, fitNotes);
}

// Fills the members as it reads and can throw partway, so it is meant to run on a scratch object
// that is dropped on failure.
void PlaneHolder::LoadHolder(CArchive& ar) {
    OstwickRecord::ReadVersion(ar, kHolderVersion, "plane");
    std::int32_t points = 0;
    QString name;
    ar >> fitToPoints >> points >> regenerate >> sendMeasuredPoints >> m_defined >> name;
    pointsNeeded = points;
    hostPlane.name = name;
    frame = OstwickRecord::LoadFrame(ar);
    boundingPoints = OstwickRecord::LoadPoints(ar);
    fitNotes = OstwickRecord::LoadStrings(ar);
    // A stored plane without a normal cannot be used; the record is refused
    // rather than kept as a plane that answers nothing.
    if (m_defined && !HasNormal(frame))
        throw CArchiveException(CArchiveException::generic,
                                QStringLiteral("a defined plane without a normal"));
}

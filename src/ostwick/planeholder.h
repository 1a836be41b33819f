#pragma once
// The part every auxiliary plane of an operation shares: the options the
// result processor and the "Plane Options" dialog work with, the plane the
// host sent, the plane's frame and bounding points, and the notes of its fit.
//
// The plane is the xy plane of its frame: the origin lies in it and the
// frame's z axis is its normal. Lengths are inches.
#include "framework/object.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"
#include "ulvo/vxipgeom.h"

#include <QStringList>

class PlaneHolder : public CObject {
    DECLARE_DYNAMIC(PlaneHolder)
public:
    // The plane is measured by points in this measurement.
    bool fitToPoints = false;
    // Points to collect before the fit.
    int pointsNeeded = 3;
    // The plane has been fitted in this measurement; not stored.
    bool fitted = false;
    // Send the plane to the host after the measurement.
    bool regenerate = false;
    // Send the plane's measured points after its fit.
    bool sendMeasuredPoints = false;
    // The plane the host sent; its name is the host plane name.
    VXIPGeomPlane hostPlane;
    Transform frame;
    VectorArray boundingPoints;
    QStringList fitNotes;

    ~PlaneHolder() override = default;

    // Whether a plane has been given to this holder.
    bool HasPlaneDefined() const { return m_defined; }

    // Takes the host's plane: its frame, bounding points and name. False
    // (holder unchanged) when the frame has no normal.
    bool SetPlane(const VXIPGeomPlane& plane);
    // Takes a plane made here (a fit): frame and bounding points; the host
    // plane keeps its name. False (holder unchanged) when the frame has no
    // normal.
    bool SetPlane(const Transform& planeFrame, const VectorArray& boundary);
    // Forgets the plane, the host plane and the fit notes; the options stay.
    void ClearPlane();

    const QString& GetHostPlaneName() const { return hostPlane.name; }
    void SetHostPlaneName(const QString& name) { hostPlane.name = name; }

    // The point's foot on the plane. False without a plane.
    bool ProjectPoint(const Vector& point, Vector& projected) const;
    // a x + b y + c z + d = 0 with (a, b, c) the unit normal. False without a plane.
    bool GetCoefficients(double& a, double& b, double& c, double& d) const;
    // Signed distance of the point from the plane, positive on the side the
    // normal points to. False without a plane.
    bool GetSignedDistance(const Vector& point, double& distance) const;
    // The unit normal (the frame's z axis); zero without a plane.
    Vector GetNormal() const;

protected:
    PlaneHolder() = default;
    PlaneHolder(const PlaneHolder&) = default;
    PlaneHolder& operator=(const PlaneHolder&) = default;

    // The shared part of the record.
    void StoreHolder(CArchive& ar) const;
    void LoadHolder(CArchive& ar);

private:
    bool m_defined = false;
};

#pragma once
// Edge points: while the operator moves a ball reflector towards the edge
// plane, each sample is tested for contact; two contacts give two edge
// points on the plane.
#include "framework/object.h"
#include "ostwick/projectionplane.h"

class EdgePoints : public CObject {
    DECLARE_SERIAL(EdgePoints)
public:
    // The edge plane (a copy of the acquisition's projection plane).
    ProjectionPlane plane;

    EdgePoints() = default;
    EdgePoints(const EdgePoints&) = default;
    EdgePoints& operator=(const EdgePoints&) = default;

    // Takes a copy of the edge plane and starts a new contact search.
    void SetPlane(const ProjectionPlane& edgePlane);
    bool HasPlaneDefined() const { return plane.HasPlaneDefined(); }

    // One sample (the ball's centre, inches) of a reflector of the given
    // radius. The first sample farther than radius from the plane fixes the
    // side the ball comes from; a later sample whose distance on that side
    // is radius or less (or that has passed through the plane) is a
    // contact: true, and the next contact needs a new approach. Samples
    // before the approach is known never count, so a ball still resting on
    // the plane after a contact does not count twice. False without a plane.
    bool EvaluateLinePoint(double radius, const Vector& point);
    // Forgets the approach side.
    void ResetContactSearch() { m_approachSide = 0; }

    // The edge points of two contacts: where the ball touched the plane,
    // the foot of each contact's centre on it. The radius is the ball's;
    // the touch point lies on the plane whatever it is. False without a plane.
    bool SetEdgePoints(double radius, const Vector& contact1, const Vector& contact2, Vector& edge1,
                       Vector& edge2) const;

    // Version byte, then the edge plane's record. The contact search is not stored.
    void Serialize(CArchive& ar) override;

private:
    // +1 or -1: the side of the plane the ball approaches from; 0 unknown.
    int m_approachSide = 0;
};

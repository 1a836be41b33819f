// The plane holders of operations and acquisitions on hand-computed planes.
#include "ostwick/edgepoints.h"
#include "ostwick/projectionplane.h"
#include "ostwick/shankpoint.h"
#include "ostwick/shiftplane.h"
#include "ostwick/singlepointcircle.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// For results that differ from the hand-computed values by rounding alone; a looser bound is
// passed where a case needs one.
constexpr double kTol = 1e-12;

// Builds a frame whose Z axis is the normal. The normal may have any length but zero, as the
// tilted plane with (1, 1, 0) shows.
Transform PlaneFrame(const Vector& origin, const Vector& normal) {
    Transform frame;
    EXPECT_TRUE(frame.Set(origin, normal));
    return frame;
}

void ExpectNear(const Vector& actual, const Vector& expected, double tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Works for any holder with a default constructor and the shared SetPlane; the boundary stays
// empty, as the calculations tested with it do not need one.
template <class T> T HolderOn(const Vector& origin, const Vector& normal) {
    T holder;
    EXPECT_TRUE(holder.SetPlane(PlaneFrame(origin, normal), VectorArray()));
    return holder;
}

// A holder starts without a plane, and its operations must say so by their result and not
// calculate on an unset frame.
TEST(PlaneHolder, WithoutAPlaneEveryOperationAnswersFalse) {
    ProjectionPlane projection;
    ShiftPlane shift;
    ShankPoint shank;
    SinglePointCircle circle;
    Vector out;
    double a = 0, b = 0, c = 0, d = 0;
    Transform frame;
    EXPECT_FALSE(projection.HasPlaneDefined());
    EXPECT_FALSE(projection.ProjectPoint(Vector(1, 2, 3), out));
    EXPECT_FALSE(projection.GetCoefficients(a, b, c, d));
    EXPECT_FALSE(shift.ShiftPoint(Vector(1, 2, 3), 1.0, out));
    EXPECT_FALSE(
        shank.MakeShankPointFromMeasuredPoint(Vector(), Vector(0, 0, 1), 0.25, false, 0, out, a));
    // The circle is asked for with a locked radius of 0.5, which needs no intersection with the
    // ball, so the missing plane alone is the reason for the refusal.
    EXPECT_FALSE(circle.MakeCircleFromPoint(Vector(), 0.25, 0.5, true, frame, a));
}

// Follows one holder through its life: taken from the host, replaced by a fit, then cleared. Plane
// data changes at each stage, while the fitToPoints option survives them all.
TEST(PlaneHolder, HostPlaneGivesFrameBoundaryAndName) {
    VXIPGeomPlane host;
    host.name = QStringLiteral("PLN7");
    host.frame = PlaneFrame(Vector(0, 0, 2), Vector(0, 0, 1));
    host.boundary.Add(Vector(1, 1, 2));
    host.boundary.Add(Vector(-1, 1, 2));
    ProjectionPlane plane;
    plane.fitToPoints = true;
    ASSERT_TRUE(plane.SetPlane(host));
    EXPECT_TRUE(plane.HasPlaneDefined());
    EXPECT_EQ(plane.GetHostPlaneName(), QStringLiteral("PLN7"));
    EXPECT_EQ(plane.boundingPoints.GetSize(), 2);
    EXPECT_TRUE(plane.fitToPoints) << "options belong to the caller";

    // A fit replaces frame and boundary but keeps the host plane's name.
    VectorArray fitted;
    fitted.Add(Vector(5, 5, 3));
    ASSERT_TRUE(plane.SetPlane(PlaneFrame(Vector(0, 0, 3), Vector(0, 0, 1)), fitted));
    EXPECT_EQ(plane.GetHostPlaneName(), QStringLiteral("PLN7"));
    Vector foot;
    // The point at z = 7 lands on z = 3, which proves that the fitted frame is in use and not the
    // host's at z = 2.
    ASSERT_TRUE(plane.ProjectPoint(Vector(1, 2, 7), foot));
    ExpectNear(foot, Vector(1, 2, 3));

    // Set by hand so that ClearPlane has results of a fit to remove; without them the two checks
    // below would pass for nothing.
    plane.fitNotes.append(QStringLiteral("note"));
    plane.fitted = true;
    plane.ClearPlane();
    EXPECT_FALSE(plane.HasPlaneDefined());
    EXPECT_TRUE(plane.GetHostPlaneName().isEmpty());
    EXPECT_TRUE(plane.boundingPoints.IsEmpty());
    EXPECT_TRUE(plane.fitNotes.isEmpty());
    EXPECT_FALSE(plane.fitted);
    EXPECT_TRUE(plane.fitToPoints);
}

// Both ways of setting a plane must check the normal, and a refusal must leave the holder without
// a plane.
TEST(PlaneHolder, AFrameWithoutNormalIsRefused) {
    Transform degenerate;
    degenerate.SetAxes(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 0));
    VXIPGeomPlane host;
    host.frame = degenerate;
    ProjectionPlane plane;
    EXPECT_FALSE(plane.SetPlane(host));
    EXPECT_FALSE(plane.SetPlane(degenerate, VectorArray()));
    EXPECT_FALSE(plane.HasPlaneDefined());
}

TEST(ProjectionPlane, ProjectsOntoATiltedPlane) {
    // Through (1, 0, 0) with normal (1, 1, 0) / sqrt 2.
    const auto plane = HolderOn<ProjectionPlane>(Vector(1, 0, 0), Vector(1, 1, 0));
    Vector foot;
    // From the origin the point is (2, 1, 0) away, which is 3 / sqrt 2 along the normal. Taking
    // that off moves x and y by 1.5 each: (3, 1) becomes (1.5, -0.5).
    ASSERT_TRUE(plane.ProjectPoint(Vector(3, 1, 0), foot));
    ExpectNear(foot, Vector(1.5, -0.5, 0));
    // This point already lies in the plane, as the normal has no z part, so it must come back
    // unchanged.
    ASSERT_TRUE(plane.ProjectPoint(Vector(1, 0, 9), foot));
    ExpectNear(foot, Vector(1, 0, 9));

    double a = 0, b = 0, c = 0, d = 0;
    // The coefficients satisfy ax + by + cz + d = 0 with a unit normal, so d is minus the normal
    // times the origin: -(1 * sqrt 0.5).
    ASSERT_TRUE(plane.GetCoefficients(a, b, c, d));
    EXPECT_NEAR(a, std::sqrt(0.5), kTol);
    EXPECT_NEAR(b, std::sqrt(0.5), kTol);
    EXPECT_NEAR(c, 0.0, kTol);
    EXPECT_NEAR(d, -std::sqrt(0.5), kTol);
}

TEST(ShiftPlane, MovesAlongTheNormal) {
    auto plane = HolderOn<ShiftPlane>(Vector(0, 0, 0), Vector(0, 0, 1));
    Vector shifted;
    ASSERT_TRUE(plane.ShiftPoint(Vector(1, 1, 1), 0.5, shifted));
    ExpectNear(shifted, Vector(1, 1, 1.5));
    ASSERT_TRUE(plane.ShiftPoint(Vector(1, 1, 1), -0.25, shifted));
    ExpectNear(shifted, Vector(1, 1, 0.75));

    // The overload with a third argument stores the shift along with the plane.
    ASSERT_TRUE(plane.SetPlane(PlaneFrame(Vector(0, 0, 1), Vector(0, 0, 1)), VectorArray(), 0.125));
    EXPECT_EQ(plane.shiftValue, 0.125);
}

TEST(ShankPoint, AxisMeetsThePlane) {
    const auto plane = HolderOn<ShankPoint>(Vector(0, 0, 0), Vector(0, 0, 1));
    Vector point;
    double offset = 0.0;
    // The axis (0, 0, 2) is not of unit length and points away from the plane. Neither may matter:
    // the axis is a line in both directions, and the offset stays at the radius of 0.25.
    ASSERT_TRUE(plane.MakeShankPointFromMeasuredPoint(Vector(0, 0, 10), Vector(0, 0, 2), 0.25,
                                                      false, 0.0, point, offset));
    ExpectNear(point, Vector(0, 0, 0));
    EXPECT_NEAR(offset, 0.25, kTol);

    // Tilted 45 degrees: the axis meets the plane 10 away, the section's
    // radius along the tilt grows by 1 / cos 45.
    ASSERT_TRUE(plane.MakeShankPointFromMeasuredPoint(Vector(0, 0, 10), Vector(0, 1, 1), 0.25,
                                                      false, 0.0, point, offset));
    // Going back along (0, 1, 1) from z = 10 to 0 takes y to -10 as well.
    ExpectNear(point, Vector(0, -10, 0), 1e-9);
    EXPECT_NEAR(offset, 0.25 * std::sqrt(2.0), 1e-12);

    // An axis parallel to the plane never meets it, and a zero axis has no direction; both are
    // refused.
    EXPECT_FALSE(plane.MakeShankPointFromMeasuredPoint(Vector(0, 0, 10), Vector(1, 0, 0), 0.25,
                                                       false, 0.0, point, offset));
    EXPECT_FALSE(plane.MakeShankPointFromMeasuredPoint(Vector(0, 0, 10), Vector(), 0.25, false, 0.0,
                                                       point, offset));
}

// The side is decided by where the measured point lies. With the point at z = 10 and a thickness
// of 0.5 the bottom is at z = -0.5, and turning the normal round must not move it to +0.5.
TEST(ShankPoint, BottomSurfaceLiesAwayFromTheProbeWhicheverWayTheNormalPoints) {
    for (const Vector& normal : {Vector(0, 0, 1), Vector(0, 0, -1)}) {
        const auto plane = HolderOn<ShankPoint>(Vector(0, 0, 0), normal);
        Vector point;
        double offset = 0.0;
        ASSERT_TRUE(plane.MakeShankPointFromMeasuredPoint(Vector(2, 3, 10), Vector(0, 0, 1), 0.25,
                                                          true, 0.5, point, offset));
        ExpectNear(point, Vector(2, 3, -0.5));
    }
}

// A ball resting in a hole cuts the plane in the circle of the rim, so the radius follows from the
// ball's radius and the height of its centre.
TEST(SinglePointCircle, BallInAHoleGivesTheRim) {
    const auto plane = HolderOn<SinglePointCircle>(Vector(0, 0, 0), Vector(0, 0, 1));
    Transform frame;
    double radius = 0.0;
    ASSERT_TRUE(plane.MakeCircleFromPoint(Vector(1, 2, 0.15), 0.25, 0.0, false, frame, radius));
    // A right triangle: sqrt(0.25^2 - 0.15^2) = sqrt(0.04) = 0.2.
    EXPECT_NEAR(radius, 0.2, kTol);
    ExpectNear(frame.GetTranslation(), Vector(1, 2, 0));
    ExpectNear(frame.GetZAxis(), Vector(0, 0, 1));
    // The X axis may point anywhere in the plane, so only its right angle to the normal is
    // checked.
    EXPECT_NEAR(frame.GetXAxis().Dot(frame.GetZAxis()), 0.0, kTol);

    // Below the plane the circle's normal points down to the ball.
    ASSERT_TRUE(plane.MakeCircleFromPoint(Vector(1, 2, -0.15), 0.25, 0.0, false, frame, radius));
    ExpectNear(frame.GetTranslation(), Vector(1, 2, 0));
    ExpectNear(frame.GetZAxis(), Vector(0, 0, -1));
}

TEST(SinglePointCircle, BallAboveThePlaneHasNoCircleUnlessLocked) {
    const auto plane = HolderOn<SinglePointCircle>(Vector(0, 0, 0), Vector(0, 0, 1));
    Transform frame;
    double radius = -1.0;
    // At 0.3 the ball of radius 0.25 misses the plane, and at exactly 0.25 it only touches it,
    // which would be a circle of radius zero. Both are refused.
    EXPECT_FALSE(plane.MakeCircleFromPoint(Vector(1, 2, 0.3), 0.25, 0.0, false, frame, radius));
    EXPECT_FALSE(plane.MakeCircleFromPoint(Vector(1, 2, 0.25), 0.25, 0.0, false, frame, radius));
    // A refusal leaves the caller's radius as it was.
    EXPECT_EQ(radius, -1.0);
    // A locked radius replaces the calculation: the circle gets the given 0.5 at the foot of the
    // point, however far away the ball is.
    ASSERT_TRUE(plane.MakeCircleFromPoint(Vector(1, 2, 0.3), 0.25, 0.5, true, frame, radius));
    EXPECT_EQ(radius, 0.5);
    ExpectNear(frame.GetTranslation(), Vector(1, 2, 0));
    // This ball does cut the plane, but a locked radius of zero is still refused.
    EXPECT_FALSE(plane.MakeCircleFromPoint(Vector(1, 2, 0.1), 0.25, 0.0, true, frame, radius));
}

// The evaluator remembers earlier samples, so the same position can answer differently depending
// on what came before, and the steps must be fed in order.
TEST(EdgePoints, ContactWhenTheBallReachesThePlane) {
    EdgePoints edge;
    EXPECT_FALSE(edge.EvaluateLinePoint(0.25, Vector(2, 0, 0))) << "no plane yet";
    edge.SetPlane(HolderOn<ProjectionPlane>(Vector(0, 0, 0), Vector(1, 0, 0)));

    struct Step {
        double x;
        bool contact;
    };
    // Approach from +x; contact at 0.2; a ball still resting there does
    // not count twice; a new approach from -x crosses through the plane.
    const Step steps[] = {{2.0, false}, {1.0, false},  {0.3, false},  {0.2, true},  {0.2, false},
                          {0.1, false}, {-1.0, false}, {-0.5, false}, {0.05, true}, {3.0, false}};
    // With radius 0.25, x = 0.3 is still clear and 0.2 is contact. The move from 0.1 to -1.0
    // passes through the plane but belongs to that same contact; only after leaving can 0.05 count
    // again.
    for (const Step& step : steps)
        EXPECT_EQ(edge.EvaluateLinePoint(0.25, Vector(step.x, 1, 2)), step.contact) << step.x;
}

// A point of no size is practically never found resting on the plane, so contact is the change of
// side: 0.01 is not enough, and the step to -0.01 fires.
TEST(EdgePoints, ZeroRadiusCountsTheCrossing) {
    EdgePoints edge;
    edge.SetPlane(HolderOn<ProjectionPlane>(Vector(0, 0, 0), Vector(1, 0, 0)));
    EXPECT_FALSE(edge.EvaluateLinePoint(0.0, Vector(1, 0, 0)));
    EXPECT_FALSE(edge.EvaluateLinePoint(0.0, Vector(0.01, 0, 0)));
    EXPECT_TRUE(edge.EvaluateLinePoint(0.0, Vector(-0.01, 0, 0)));
}

// Both points are projected onto the plane, which drops their x here and keeps y and z.
TEST(EdgePoints, EdgePointsAreTheContactsOnThePlane) {
    EdgePoints edge;
    Vector e1;
    Vector e2;
    // Refused before a plane is set, as there is nothing to project onto.
    EXPECT_FALSE(edge.SetEdgePoints(0.25, Vector(), Vector(), e1, e2));
    edge.SetPlane(HolderOn<ProjectionPlane>(Vector(0, 0, 0), Vector(1, 0, 0)));
    ASSERT_TRUE(edge.SetEdgePoints(0.25, Vector(0.2, 1, 2), Vector(0.25, 3, 4), e1, e2));
    ExpectNear(e1, Vector(0, 1, 2));
    ExpectNear(e2, Vector(0, 3, 4));
}

} // namespace

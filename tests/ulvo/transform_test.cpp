/*
 * Fixes the conventions of Transform: rotation vectors in degrees, the order of products, Euler
 * angles, frames built from points and axes, and the mean and deviation of a TransformArray. Most
 * tests build a transform from simple turns and shifts, apply it to a point or read its parts
 * back, and compare with a value worked by hand. Small helpers build a pure turn or shift, compare
 * vectors by component and check that a frame is orthonormal. Where several sets of angles
 * describe one turn, the transforms are compared instead of the angles.
 */
#include "ulvo/transform.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// An absolute tolerance, used where a comparison names no other. Several checks of angles read
// back allow 1e-9, since converting through inverse trigonometric functions and degrees costs
// digits.
constexpr double kTol = 1e-12;

void ExpectVectorNear(const Vector& actual, const Vector& expected, double tolerance = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Transform Rotation(const Vector& rotationVector) {
    Transform t;
    t.SetRotation(rotationVector);
    return t;
}

Transform Translation(const Vector& translation) {
    Transform t;
    t.SetTranslation(translation);
    return t;
}

void ExpectOrthonormalRightHanded(const Transform& t) {
    Vector x, y, z;
    t.GetAxes(x, y, z);
    EXPECT_NEAR(x.Length(), 1.0, kTol);
    EXPECT_NEAR(y.Length(), 1.0, kTol);
    EXPECT_NEAR(z.Length(), 1.0, kTol);
    EXPECT_NEAR(x.Dot(y), 0.0, kTol);
    EXPECT_NEAR(x.Dot(z), 0.0, kTol);
    // Unit length and right angles alone would also admit a mirrored frame; the cross product
    // rules that out.
    ExpectVectorNear(x.Cross(y), z);
}

TEST(TransformBasics, DefaultIsIdentity) {
    Transform t;
    EXPECT_TRUE(t.IsIdentity());
    ExpectVectorNear(t * Vector(1, 2, 3), Vector(1, 2, 3));
    // The shift of 1e-6 lies above the default tolerance and below the 1e-5 passed afterwards.
    t.SetTranslation(0, 0, 1e-6);
    EXPECT_FALSE(t.IsIdentity());
    EXPECT_TRUE(t.IsIdentity(1e-5));
}

TEST(TransformBasics, RotationVectorIsAxisTimesAngleInDegrees) {
    ExpectVectorNear(Rotation({0, 0, 90}) * Vector(1, 0, 0), Vector(0, 1, 0));
    ExpectVectorNear(Rotation({90, 0, 0}) * Vector(0, 1, 0), Vector(0, 0, 1));
    ExpectVectorNear(Rotation({0, 90, 0}) * Vector(0, 0, 1), Vector(1, 0, 0));
    ExpectVectorNear(Rotation({0, 0, -90}) * Vector(1, 0, 0), Vector(0, -1, 0));

    Transform axisAngle;
    // With the angle given separately, the axis supplies only a direction and its length of 5 has
    // no effect.
    axisAngle.SetRotation(Vector(0, 0, 5), 90.0);
    EXPECT_TRUE(axisAngle.IsEqual(Rotation({0, 0, 90}), kTol));
}

// The point (1, 0, 0) is turned to (0, 1, 0) and then shifted to (10, 1, 0). With the factors
// swapped it is shifted to (11, 0, 0) first and then turned to (0, 11, 0). MultiplyRot leaves the
// shift out.
TEST(TransformBasics, ProductAppliesTheRightFactorFirst) {
    const Transform shift = Translation({10, 0, 0});
    const Transform turn = Rotation({0, 0, 90});
    Transform product;
    product.Multiply(shift, turn);
    ExpectVectorNear(product * Vector(1, 0, 0), Vector(10, 1, 0));
    ExpectVectorNear((turn * shift) * Vector(1, 0, 0), Vector(0, 11, 0));
    ExpectVectorNear(product.MultiplyRot(Vector(1, 0, 0)), Vector(0, 1, 0));
}

TEST(TransformBasics, SixNumberConstructorIsRotationThenTranslation) {
    const Transform t(0, 0, 90, 1, 2, 3);
    // The turn takes (1, 0, 0) to (0, 1, 0), and adding (1, 2, 3) gives (1, 3, 3).
    ExpectVectorNear(t * Vector(1, 0, 0), Vector(1, 3, 3));
    ExpectVectorNear(t.GetTranslation(), Vector(1, 2, 3));
    ExpectVectorNear(t.GetRotation(), Vector(0, 0, 90));
}

TEST(TransformBasics, InverseUndoesTheTransform) {
    const Transform t(10, -20, 30, 1, -2, 3);
    const Transform inverse = !t;
    EXPECT_TRUE((t * inverse).IsIdentity(1e-12));
    EXPECT_TRUE((inverse * t).IsIdentity(1e-12));
    const Vector p(0.3, 4, -7);
    ExpectVectorNear(inverse * (t * p), p);
    // Hand-computed: the inverse of a 90 degree turn about z plus (1,0,0).
    const Transform simple(0, 0, 90, 1, 0, 0);
    // Forward, (1, 0, 0) turns to (0, 1, 0) and shifts to (1, 1, 0), so the inverse must lead
    // back.
    ExpectVectorNear((!simple) * Vector(1, 1, 0), Vector(1, 0, 0));
}

// A zero axis makes the matrix singular. The operator reports no error but answers the identity,
// so a caller cannot tell this case from a true identity by the result.
TEST(TransformBasics, SingularTransformInvertsToIdentity) {
    Transform flat;
    flat.SetAxes(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 0));
    EXPECT_TRUE((!flat).IsIdentity());
}

// Scaling is a change of length unit: 100 becomes 2.54, while the angles carry no length and stay.
TEST(TransformBasics, ScaleChangesOnlyTheTranslation) {
    Transform t(0, 0, 30, 100, -50, 10);
    t.Scale(0.0254);
    ExpectVectorNear(t.GetTranslation(), Vector(2.54, -1.27, 0.254));
    ExpectVectorNear(t.GetRotation(), Vector(0, 0, 30), 1e-12);
}

// A rotation vector is unique only for angles below 180 degrees, and the cases keep to that; a
// turn of 190 would come back as 170 about the opposite axis.
TEST(TransformRotation, GetRotationReturnsWhatWasSet) {
    const Vector cases[] = {{10, 0, 0}, {0, -30, 0}, {10, 20, 30}, {0, 0, 179}, {-50, 60, -70}};
    for (const Vector& v : cases) {
        SCOPED_TRACE(v.ToString().toStdString());
        ExpectVectorNear(Rotation(v).GetRotation(), v, 1e-9);
    }
}

// The angle comes back non-negative and the axis carries the sign, so -45 about y reads as 45
// about -y. No turn at all has no axis of its own, and +z is answered.
TEST(TransformRotation, AxisAndAngleForm) {
    Vector axis;
    double angle = -1;
    Rotation({0, 0, 0}).GetRotation(axis, angle);
    EXPECT_EQ(angle, 0.0);
    ExpectVectorNear(axis, Vector(0, 0, 1));

    Rotation({0, -45, 0}).GetRotation(axis, angle);
    EXPECT_NEAR(angle, 45.0, 1e-12);
    ExpectVectorNear(axis, Vector(0, -1, 0));

    Rotation({180, 0, 0}).GetRotation(axis, angle);
    EXPECT_NEAR(angle, 180.0, 1e-9);
    // At 180 degrees an axis and its opposite describe the same turn, so either sign is accepted.
    EXPECT_NEAR(std::fabs(axis.x), 1.0, 1e-9);
}

TEST(TransformRotation, SetRotationKeepsTheTranslation) {
    Transform t = Translation({1, 2, 3});
    t.SetRotation(Vector(0, 0, 45));
    ExpectVectorNear(t.GetTranslation(), Vector(1, 2, 3));
}

TEST(TransformRotation, ZYXAndXYZEulerAnglesAgree) {
    // SetZYXRotation(a, b, c) = Rz(a) Ry(b) Rx(c), built here from single-axis turns.
    const Transform expected = Rotation({0, 0, 30}) * Rotation({0, 20, 0}) * Rotation({10, 0, 0});
    Transform zyx;
    // The vector lists the angles in the order z, y, x, whereas GetXYZEulerRotation returns them
    // as x, y, z; hence (30, 20, 10) reads back as (10, 20, 30).
    zyx.SetZYXRotation(Vector(30, 20, 10));
    EXPECT_TRUE(zyx.IsEqual(expected, 1e-12));
    ExpectVectorNear(zyx.GetXYZEulerRotation(), Vector(10, 20, 30), 1e-9);

    Transform turn;
    turn.SetZYXRotation(Vector(90, 0, 0));
    ExpectVectorNear(turn * Vector(1, 0, 0), Vector(0, 1, 0));
}

TEST(TransformRotation, EulerRoundTripIncludingGimbalLock) {
    const Vector cases[] = {{-170, 80, 170}, {45, -89, 10}, {0, 90, 30}, {0, -90, -60}, {5, 0, 0}};
    for (const Vector& xyz : cases) {
        SCOPED_TRACE(xyz.ToString().toStdString());
        Transform t;
        t.SetZYXRotation(Vector(xyz.z, xyz.y, xyz.x));
        const Vector euler = t.GetXYZEulerRotation();
        Transform rebuilt;
        rebuilt.SetZYXRotation(Vector(euler.z, euler.y, euler.x));
        // With the y angle at 90 degrees the x and z angles act about the same line and only their
        // difference is fixed, at -90 only their sum. The angles may therefore differ from the
        // input while the rotation is the same.
        EXPECT_TRUE(rebuilt.IsEqual(t, 1e-9));
    }
}

TEST(TransformRotation, QuaternionMatrixReadsBackAsEulerAngles) {
    // The rotation matrix of the unit quaternion for 90 degrees about x,
    // filled element by element as the drivers do.
    const double w = std::sqrt(0.5), x = std::sqrt(0.5), y = 0.0, z = 0.0;
    // Elements are addressed by row and column. With w and x both the root of one half, (1, 1) and
    // (2, 2) become 0, (2, 1) becomes 1 and (1, 2) becomes -1, which sends y to z.
    Transform t;
    t.SetElement(0, 0, 1 - 2 * (y * y + z * z));
    t.SetElement(0, 1, 2 * (x * y - w * z));
    t.SetElement(0, 2, 2 * (x * z + w * y));
    t.SetElement(1, 0, 2 * (x * y + w * z));
    t.SetElement(1, 1, 1 - 2 * (x * x + z * z));
    t.SetElement(1, 2, 2 * (y * z - w * x));
    t.SetElement(2, 0, 2 * (x * z - w * y));
    t.SetElement(2, 1, 2 * (y * z + w * x));
    t.SetElement(2, 2, 1 - 2 * (x * x + y * y));
    ExpectVectorNear(t.GetXYZEulerRotation(), Vector(90, 0, 0), 1e-9);
}

// The axes are the images of the unit vectors, given in the outer frame.
TEST(TransformFrames, AxesOfARotation) {
    Vector x, y, z;
    Rotation({0, 0, 90}).GetAxes(x, y, z);
    ExpectVectorNear(x, Vector(0, 1, 0));
    ExpectVectorNear(y, Vector(-1, 0, 0));
    ExpectVectorNear(z, Vector(0, 0, 1));
}

TEST(TransformFrames, FromOriginXPointAndPlanePoint) {
    Transform t;
    // The second and third points give only directions: lying 2 and 4 away from the origin, they
    // must not scale the axes.
    ASSERT_TRUE(t.SetOrigPtXAxisPtXYPlanePt(Vector(1, 1, 1), Vector(3, 1, 1), Vector(1, 5, 1)));
    EXPECT_TRUE(t.IsEqual(Translation({1, 1, 1}), kTol));

    // x along +y; a plane point on -x puts the frame's y axis there.
    ASSERT_TRUE(t.Set(Vector(0, 0, 0), Vector(0, 2, 0), Vector(-3, 0.5, 0)));
    Vector x, y, z;
    t.GetAxes(x, y, z);
    ExpectVectorNear(x, Vector(0, 1, 0));
    ExpectVectorNear(y, Vector(-1, 0, 0));
    ExpectVectorNear(z, Vector(0, 0, 1));
    ExpectVectorNear(t * Vector(2, 0, 0), Vector(0, 2, 0));
}

TEST(TransformFrames, CollinearPointsLeaveTheFrameUnchanged) {
    const Transform before(1, 2, 3, 4, 5, 6);
    Transform t = before;
    // Three refusals in turn: points on one line, an x point equal to the origin, and a z axis of
    // zero length.
    EXPECT_FALSE(t.SetOrigPtXAxisPtXYPlanePt(Vector(0, 0, 0), Vector(1, 1, 1), Vector(2, 2, 2)));
    EXPECT_FALSE(t.Set(Vector(0, 0, 0), Vector(0, 0, 0), Vector(0, 1, 0)));
    EXPECT_FALSE(t.Set(Vector(1, 1, 1), Vector()));
    // Tolerance zero, since a refused call must not have changed the frame at all.
    EXPECT_TRUE(t.IsEqual(before, 0.0));
}

// The normal may have a length other than 1. Both directions along z are included because a helper
// axis parallel to the normal would give a zero cross product. The turn about the normal is left
// open, so x and y are checked only for forming a proper frame.
TEST(TransformFrames, OriginAndZAxis) {
    const Vector normals[] = {{0, 0, 1}, {0, 0, -3}, {1, 2, 3}, {-1, 0, 0}};
    for (const Vector& n : normals) {
        SCOPED_TRACE(n.ToString().toStdString());
        Transform t;
        ASSERT_TRUE(t.Set(Vector(5, 6, 7), n));
        ExpectVectorNear(t.GetZAxis(), n.Normalized());
        ExpectVectorNear(t.GetTranslation(), Vector(5, 6, 7));
        ExpectOrthonormalRightHanded(t);
    }
}

TEST(TransformFrames, ZThenClockX) {
    Transform t;
    // The z direction has priority, and the x hint loses its part along z: (1, 0, 1) leaves (1, 0,
    // 0).
    ASSERT_TRUE(t.SetRotationZThenClockX(Vector(0, 0, 2), Vector(1, 0, 1)));
    EXPECT_TRUE(t.IsIdentity(kTol));
    // A hint parallel to z, even when opposite, leaves nothing to point x along.
    EXPECT_FALSE(t.SetRotationZThenClockX(Vector(0, 0, 1), Vector(0, 0, -4)));
}

TEST(TransformFrames, FaceOffsetProduct) {
    // A probe at (1, 0, 0) turned 90 degrees about z, with a tip offset of
    // (0.1, 0, 0) in the probe frame: the tip sits at (1, 0.1, 0).
    const Transform probe(0, 0, 90, 1, 0, 0);
    const Transform offset(0, 0, 0, 0.1, 0, 0);
    Transform tip;
    // The offset is given in the probe's frame, so it must be the right factor; as the left one it
    // would put the tip at (1.1, 0, 0).
    tip.Multiply(probe, offset);
    ExpectVectorNear(tip.GetTranslation(), Vector(1, 0.1, 0));
    ExpectVectorNear(tip.GetRotation(), Vector(0, 0, 90), 1e-12);
}

TEST(TransformArrayStatistics, AverageOfTwoTurnsIsTheMiddleTurn) {
    TransformArray array;
    Transform mean;
    EXPECT_FALSE(array.Average(mean));
    array.Add(Transform(0, 0, 0, 1, 0, 0));
    array.Add(Transform(0, 0, 20, 3, 4, 0));
    ASSERT_TRUE(array.Average(mean));
    ExpectVectorNear(mean.GetTranslation(), Vector(2, 2, 0));
    ExpectVectorNear(mean.GetRotation(), Vector(0, 0, 10), 1e-9);
    // A plain mean of matrix elements would not have unit axes, so the averaged rotation must
    // still be checked as a proper frame.
    ExpectOrthonormalRightHanded(mean);
}

TEST(TransformArrayStatistics, DeviationAsPositionAndRotationVectors) {
    TransformArray array;
    Vector position(9, 9, 9), rotation(9, 9, 9);
    array.Add(Transform(0, 0, -10, 1, 5, 0));
    // The divisor is one less than the count, so a single transform has no deviation and the
    // output stays as it was.
    EXPECT_FALSE(array.StandardDeviationMeanZero(position, rotation));
    EXPECT_EQ(position, Vector(9, 9, 9));

    array.Add(Transform(0, 0, 10, 3, 5, 0));
    ASSERT_TRUE(array.StandardDeviationMeanZero(position, rotation));
    // Translations 1 and 3 about 2; relative turns -10 and +10 about the mean.
    ExpectVectorNear(position, Vector(std::sqrt(2.0), 0, 0));
    // The turns of -10 and +10 give (100 + 100) / 1 under the root.
    ExpectVectorNear(rotation, Vector(0, 0, std::sqrt(200.0)), 1e-9);
}

} // namespace

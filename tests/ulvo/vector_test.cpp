/*
 * Checks the geometry and number helpers under the transforms: spherical conversion, vector
 * algebra, statistics of point and number arrays, a three-plane solver and angle wrapping. One
 * table of directions is run both ways, so the conversions to and from spherical form are held to
 * the same values. Functions that can refuse are called with preset outputs in several tests, to
 * show that a refusal leaves the caller's value alone. Expected results are mostly small numbers
 * that can be worked out by hand.
 */
#include "ulvo/equationsystem.h"
#include "ulvo/ulvomath.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kTol = 1e-12;
// The table uses it so that (1, 1, root 2) has length 2 and stands at 45 degrees to the z axis.
const double kRoot2 = std::sqrt(2.0);

void ExpectVectorNear(const Vector& actual, const Vector& expected, double tolerance = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One direction in both notations. The spherical triple travels in an ordinary Vector, so its y is
// the horizontal angle, which the range checks further down read.
struct SphericalCase {
    Vector xyz;
    Vector rtp; // distance, horizontal, vertical (zenith) in degrees
};

// Horizontal counter-clockwise from +X in [0, 360), vertical a zenith angle.
const SphericalCase kSphericalCases[] = {
    {{1, 0, 0}, {1, 0, 90}},
    {{0, 1, 0}, {1, 90, 90}},
    {{-1, 0, 0}, {1, 180, 90}},
    {{0, -1, 0}, {1, 270, 90}},
    {{1, 1, kRoot2}, {2, 45, 45}},
    {{-1, 1, kRoot2}, {2, 135, 45}},
    {{-1, -1, kRoot2}, {2, 225, 45}},
    {{1, -1, kRoot2}, {2, 315, 45}},
    {{1, 1, -kRoot2}, {2, 45, 135}},
    {{-1, 1, -kRoot2}, {2, 135, 135}},
    {{-1, -1, -kRoot2}, {2, 225, 135}},
    {{1, -1, -kRoot2}, {2, 315, 135}},
    {{0, 0, 5}, {5, 0, 0}},
    {{0, 0, -5}, {5, 0, 180}},
    {{0, 0, 0}, {0, 0, 0}},
};

// On the z axis the horizontal angle has no meaning and is given as 0; at the origin both angles
// are.
TEST(VectorSpherical, XYZtoRTPGivesPrincipalAngles) {
    for (const SphericalCase& c : kSphericalCases) {
        SCOPED_TRACE(c.xyz.ToString().toStdString());
        ExpectVectorNear(c.xyz.XYZtoRTP(), c.rtp, 1e-9);
    }
}

TEST(VectorSpherical, RTPtoXYZInvertsTheTable) {
    for (const SphericalCase& c : kSphericalCases) {
        SCOPED_TRACE(c.rtp.ToString().toStdString());
        ExpectVectorNear(c.rtp.RTPtoXYZ(), c.xyz, 1e-12);
    }
}

TEST(VectorSpherical, PoleWithNegativeZerosHasHorizontalZero) {
    // atan2(-0, -0) would give -180; the pole must not depend on the sign of zero.
    ExpectVectorNear(Vector(-0.0, -0.0, 2.0).XYZtoRTP(), Vector(2, 0, 0));
    ExpectVectorNear(Vector(-0.0, -0.0, -2.0).XYZtoRTP(), Vector(2, 0, 180));
}

TEST(VectorSpherical, AnglesOutsideThePrincipalRangesComeBackInside) {
    const struct {
        Vector rtp;
        Vector principal;
    } cases[] = {
        {{1, -90, 90}, {1, 270, 90}},
        {{1, 450, 90}, {1, 90, 90}},
        {{1, 0, 270}, {1, 180, 90}},
        {{3, -45, -45}, {3, 135, 45}},
        {{1, 359.9999999, 90}, {1, 359.9999999, 90}},
        {{1, -1e-15, 90}, {1, 0, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtp.ToString().toStdString());
        // Going through xyz brings the angles into range. A negative zenith flips the side: for
        // (3, -45, -45) the horizontal becomes -45 + 180 = 135 and the zenith 45.
        const Vector back = c.rtp.RTPtoXYZ().XYZtoRTP();
        ExpectVectorNear(back, c.principal, 1e-9);
        EXPECT_GE(back.y, 0.0);
        // Strict, because -1e-15 + 360 rounds to exactly 360 in a double and has to end up as 0.
        EXPECT_LT(back.y, 360.0);
    }
}

// The grid starts off zero and stays clear of the poles, where the horizontal angle would be lost
// and the round trip could not return it.
TEST(VectorSpherical, RoundTripOverAGridOfDirections) {
    for (double h = 0.5; h < 360.0; h += 17.25) {
        for (double v = 0.25; v < 180.0; v += 11.5) {
            const Vector rtp(7.5, h, v);
            ExpectVectorNear(rtp.RTPtoXYZ().XYZtoRTP(), rtp, 1e-9);
        }
    }
}

TEST(VectorAlgebra, ProductsLengthAndAngles) {
    const Vector a(1, 2, 3);
    const Vector b(-2, 0, 1);
    EXPECT_DOUBLE_EQ(a.Dot(b), 1.0);
    // By components: 2*1 - 3*0, 3*(-2) - 1*1 and 1*0 - 2*(-2).
    ExpectVectorNear(Vector::Cross(a, b), Vector(2, -7, 4));
    EXPECT_DOUBLE_EQ(Vector(3, 4, 12).Length(), 13.0);
    EXPECT_DOUBLE_EQ(a.Distance(Vector(1, 2, 8)), 5.0);

    EXPECT_NEAR(Vector(1, 0, 0).AngleBetween(Vector(0, 1, 0)), 90.0, kTol);
    EXPECT_NEAR(Vector(1, 0, 0).AngleBetween(Vector(1, 1, 0)), 45.0, kTol);
    EXPECT_NEAR(Vector(1, 0, 0).AngleBetween(Vector(-1, 0, 0)), 180.0, kTol);
    EXPECT_NEAR(Vector(1, 0, 0).AngleBetweenIgnoreSign(Vector(-1, 0, 0)), 0.0, kTol);
    // The angle itself is 135; ignoring the sign folds it to 180 - 135 = 45.
    EXPECT_NEAR(Vector(1, 0, 0).AngleBetweenIgnoreSign(Vector(-1, -1, 0)), 45.0, kTol);
    // A zero vector has no direction; the answer is 0 and not the NaN that a division by its
    // length would give.
    EXPECT_EQ(Vector().AngleBetween(Vector(1, 0, 0)), 0.0);
}

TEST(VectorAlgebra, NormalizeRefusesTheZeroVector) {
    Vector v(0, 3, 4);
    EXPECT_TRUE(v.Normalize());
    ExpectVectorNear(v, Vector(0, 0.6, 0.8));
    Vector zero;
    // Refused with the vector left at zero, while Normalized has no way to report this and just
    // returns zero.
    EXPECT_FALSE(zero.Normalize());
    EXPECT_EQ(zero, Vector());
    EXPECT_EQ(Vector().Normalized(), Vector());
}

TEST(VectorAlgebra, ScaleAndComponentIndex) {
    Vector v(1, -2, 0.5);
    v.Scale(39.37007874015748);
    ExpectVectorNear(v, Vector(39.37007874015748, -78.74015748031496, 19.68503937007874));
    EXPECT_EQ(v[1], v.y);
    // Valid indices are 0 to 2, and beyond them the operator throws.
    EXPECT_THROW((void)v[3], std::out_of_range);
}

TEST(VectorArrayStatistics, AverageAndPerAxisDeviation) {
    VectorArray points;
    Vector mean(9, 9, 9);
    EXPECT_FALSE(points.Average(mean));
    EXPECT_EQ(mean, Vector(9, 9, 9));

    points.Add({1, 2, 3});
    Vector deviation(7, 7, 7);
    // The divisor is the count less one, so one point is not enough and the output must keep its
    // preset.
    EXPECT_FALSE(points.StandardDeviationMeanZero(deviation));
    EXPECT_EQ(deviation, Vector(7, 7, 7));

    points.Add({3, 2, 1});
    points.Add({2, 2, 5});
    ASSERT_TRUE(points.Average(mean));
    ExpectVectorNear(mean, Vector(2, 2, 3));
    // x: (1 + 1 + 0) / 2, y: 0, z: (0 + 4 + 4) / 2.
    ASSERT_TRUE(points.StandardDeviationMeanZero(deviation));
    ExpectVectorNear(deviation, Vector(1, 0, 2));
}

TEST(VectorArrayStatistics, Find3FarthestPoints) {
    VectorArray points;
    points.Add({1, 1, 0});
    points.Add({0, 0, 0});
    points.Add({1.5, 0, 0});
    points.Add({2, 2, 0});
    points.Add({0, 1, 0});
    int i = -1, j = -1, k = -1;
    // The first two indices are the ends of the longest pair and the third is the point farthest
    // from the line through them. (1, 1) lies on that line and so cannot be chosen.
    ASSERT_TRUE(points.Find3FarthestPoints(i, j, k));
    // (0,0)-(2,2) is the longest pair; (1.5,0) lies 1.06 from that line, (0,1) only 0.71.
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 3);
    EXPECT_EQ(k, 2);

    VectorArray same;
    same.Add({1, 1, 1});
    same.Add({1, 1, 1});
    same.Add({1, 1, 1});
    // Coinciding points span no line, so three entries alone do not suffice.
    EXPECT_FALSE(same.Find3FarthestPoints(i, j, k));
    VectorArray two;
    two.Add({0, 0, 0});
    two.Add({1, 0, 0});
    EXPECT_FALSE(two.Find3FarthestPoints(i, j, k));
}

TEST(DoubleArrayStatistics, AverageAndDeviation) {
    DoubleArray values;
    double mean = -1;
    EXPECT_FALSE(values.Average(mean));
    values.Add(2);
    values.Add(4);
    values.Add(9);
    ASSERT_TRUE(values.Average(mean));
    EXPECT_DOUBLE_EQ(mean, 5.0);
    double deviation = 0;
    ASSERT_TRUE(values.StandardDeviationMeanZero(deviation));
    // The deviation is taken about the mean of 5 although the method's name speaks of zero: 2, 4
    // and 9 lie 3, 1 and 4 away.
    EXPECT_DOUBLE_EQ(deviation, std::sqrt((9.0 + 1.0 + 16.0) / 2.0));
}

TEST(VectorNamedArrayLookup, FindsByNameIgnoringCase) {
    VectorNamedArray targets;
    targets.Add(VectorNamed(1, 2, 3, QStringLiteral("Home")));
    targets.Add(VectorNamed(4, 5, 6, QStringLiteral("Pt1")));
    // Matching ignores case and outer blanks; a name not found gives -1, so the result must be
    // tested before it is used as an index.
    EXPECT_EQ(targets.FindByName(QStringLiteral(" pt1 ")), 1);
    EXPECT_EQ(targets.FindByName(QStringLiteral("Pt2")), -1);
}

TEST(EquationSystem, CramerSolvesThreePlanes) {
    EquationSystem3x4 system;
    // A row holds the three coefficients and then the right-hand side: x + y + z = 6 holds for (1,
    // 2, 3).
    system.SetRow(0, 1, 1, 1, 6);
    system.SetRow(1, 1, -1, 0, -1);
    system.SetRow(2, 0, 2, -1, 1);
    Vector solution;
    ASSERT_EQ(system.Cramer(solution), 1);
    ExpectVectorNear(solution, Vector(1, 2, 3));
}

TEST(EquationSystem, CramerAnswersZeroWithoutASingleSolution) {
    const Vector untouched(7, 8, 9);
    EquationSystem3x4 parallel;
    // The first two planes are z = 1 and z = 2.5, which never meet.
    parallel.SetRow(0, 0, 0, 1, 1);
    parallel.SetRow(1, 0, 0, 2, 5);
    parallel.SetRow(2, 1, 0, 0, 0);
    Vector solution = untouched;
    EXPECT_EQ(parallel.Cramer(solution), 0);
    EXPECT_EQ(solution, untouched);

    // Tiny coefficients in another unit still solve: the test is relative.
    EquationSystem3x4 small;
    // The determinant here is 1e-18, which a fixed threshold could take for zero although the
    // planes cross at right angles.
    small.SetRow(0, 1e-6, 0, 0, 1e-6);
    small.SetRow(1, 0, 1e-6, 0, 2e-6);
    small.SetRow(2, 0, 0, 1e-6, 3e-6);
    ASSERT_EQ(small.Cramer(solution), 1);
    ExpectVectorNear(solution, Vector(1, 2, 3), 1e-9);
}

// The result lies from 0 up to but not including 360. Several turns may be removed at once, as in
// -725 + 3 * 360 = 355.
TEST(AngleHelpers, UnwrapAngle360) {
    const struct {
        double in;
        double out;
    } cases[] = {{0, 0},       {359.5, 359.5}, {360, 0},    {-90, 270},
                 {720.5, 0.5}, {-360, 0},      {-1e-15, 0}, {-725, 355}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(UnwrapAngle360(c.in), c.out, 1e-9);
        EXPECT_LT(UnwrapAngle360(c.in), 360.0);
    }
}

// The result is a - b brought into the half turn either side of zero. For 725 and -5 that is 730 -
// 720 = 10, and with a turn of 400, 398 becomes -2. Exactly half a turn comes out positive
// whichever way it is taken, so 0 - 180 gives 180.
TEST(AngleHelpers, AngleDifferenceIsTheShorterWayRound) {
    const struct {
        double a, b, turn;
        double out;
    } cases[] = {{0, 359.9998, 360, 0.0002}, {359.9998, 0, 360, -0.0002}, {180, -180, 360, 0},
                 {-180, 180, 360, 0},        {10, 20, 360, -10},          {190, 0, 360, -170},
                 {180, 0, 360, 180},         {0, 180, 360, 180},          {725, -5, 360, 10},
                 {399, 1, 400, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 - %2 (turn %3)").arg(c.a).arg(c.b).arg(c.turn).toStdString());
        EXPECT_NEAR(AngleDifference(c.a, c.b, c.turn), c.out, 1e-9);
    }
}

TEST(AngleHelpers, SafeSqrtOfARoundedNegativeIsZero) {
    // Rounding can leave a tiny negative where zero is meant, and std::sqrt would turn that into
    // NaN.
    EXPECT_EQ(SafeSqrt(-1e-18), 0.0);
    EXPECT_EQ(SafeSqrt(16.0), 4.0);
}

} // namespace

// Fit accuracy: each shape fitted to points with known parameters and
// Gaussian noise of a known sigma. The parameters must come within a
// tolerance that scales with sigma / sqrt(n), and the RMS must match the
// noise component the fit measures. Plane and line are also compared with a
// closed-form solution computed here.
#include "fitdata.h"
#include "plimbar/circlefit.h"
#include "plimbar/cylinderfit.h"
#include "plimbar/linefit.h"
#include "plimbar/paraboloidfit.h"
#include "plimbar/planefit.h"
#include "plimbar/spherefit.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One noise level of the accuracy tests. sigma goes both to the point maker and to the expected
// RMS and tolerances, so the data and its limits cannot drift apart; points sets n in sigma /
// sqrt(n). Each row has its own seed, so a row repeats the same points from run to run.
struct NoiseCase {
    double sigma;
    int points;
    unsigned seed;
};

// Noise-free, light and heavy noise; the tolerances scale with sigma and
// have a floor for the noise-free case.
const NoiseCase kCases[] = {
    {0.0, 50, 1},
    {0.0005, 400, 2},
    {0.002, 1000, 3},
    {0.01, 2000, 4},
};

// Tolerance for a quantity whose standard error is about sigma / sqrt(n)
// times geometry; k covers the geometry and a comfortable number of sigmas.
double Tol(const NoiseCase& c, double k) {
    // With sigma 0.002, 1000 points and k = 5 this gives 5 * 0.002 / 31.6, about 3.2e-4. With
    // sigma 0 the product is 0 and the floor of 1e-9 takes over, which leaves room for rounding.
    return std::max(k * c.sigma / std::sqrt(double(c.points)), 1e-9);
}

// The RMS should equal the noise component measured by the fit: along the
// normal for surfaces (sigma), across the line in two axes (sigma * sqrt 2).
void ExpectRms(const FitSummary& s, double expected) {
    // The exact comparison works because the noise-free case passes a literal 0.0, or 0.0 times
    // sqrt 2. It has to branch off here, as the ratio below would divide by zero.
    if (expected == 0.0) {
        EXPECT_LT(s.rms, 1e-9);
        return;
    }
    // Relative, so one limit serves each noisy row: an expected 0.002 accepts 0.0018 to 0.0022. An
    // RMS from n points scatters by about 1 / sqrt(2n), or 3.5 % at 400 points, so 10 % leaves
    // nearly three standard errors in the smallest noisy case.
    EXPECT_NEAR(s.rms / expected, 1.0, 0.1) << "rms " << s.rms << " expected " << expected;
}

// Symmetric 3x3 eigenvalues in closed form (trigonometric solution) and
// the eigenvector of one of them, as an independent reference for the
// plane and line fits.
struct Scatter {
    Vector centroid;
    // Sums of products of deviations, not divided by the number of points. An eigenvalue is
    // therefore a sum of squared distances along its eigenvector; the missing factor does not
    // change the eigenvectors, which is what the tests use.
    double m[3][3] = {};
};

// Two passes, since the deviations need the finished centroid. It takes in each stored point
// without asking whether it is in use, so the result is comparable with a fit only while no point
// has been left out. At least one point is needed for the division.
Scatter ScatterOf(const GeomFit& fit) {
    Scatter s;
    for (int i = 0; i < fit.GetNumPts(); ++i)
        s.centroid += fit.GetPt(i).xyz;
    s.centroid = s.centroid / fit.GetNumPts();
    for (int i = 0; i < fit.GetNumPts(); ++i) {
        const Vector d = fit.GetPt(i).xyz - s.centroid;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                s.m[r][c] += d[r] * d[c];
    }
    return s;
}

// Shifts the matrix by its mean eigenvalue q and scales it by p, so that the eigenvalues become 2
// cos of three angles 120 degrees apart. The result is in ascending order, which callers rely on:
// [0] is the plane normal's, [2] the line direction's. For diag(1, 2, 3): q = 2, p = 0.577, det =
// 0, phi = 30 degrees, giving 2 + 1.155 * 0.866 = 3, 2 - 1 = 1, and 2 from the trace.
std::array<double, 3> Eigenvalues(const Scatter& s) {
    const auto& a = s.m;
    const double p1 = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    const double q = (a[0][0] + a[1][1] + a[2][2]) / 3.0;
    const double p2 = (a[0][0] - q) * (a[0][0] - q) + (a[1][1] - q) * (a[1][1] - q) +
                      (a[2][2] - q) * (a[2][2] - q) + 2.0 * p1;
    // p is zero when the three eigenvalues are equal, and the division by p below then has no
    // meaning. The points must spread unequally, as the flat patch and the long line of the tests
    // do.
    const double p = std::sqrt(p2 / 6.0);
    double b[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            b[r][c] = (a[r][c] - (r == c ? q : 0.0)) / p;
    const double det = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                       b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                       b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    // det / 2 reaches 1 or -1 when two eigenvalues coincide, as for a noise-free line with no
    // spread across it. Rounding may carry it slightly past, where acos returns NaN, hence the
    // clamp. phi lies between 0 and 60 degrees, which is what makes the first cosine the largest
    // and the one shifted by 120 degrees the smallest.
    const double phi = std::acos(std::clamp(det / 2.0, -1.0, 1.0)) / 3.0;
    const double pi = 3.14159265358979323846;
    const double largest = q + 2.0 * p * std::cos(phi);
    const double smallest = q + 2.0 * p * std::cos(phi + 2.0 * pi / 3.0);
    // The trace equals the sum of the eigenvalues, so the middle one is what is left of 3q.
    return {smallest, 3.0 * q - largest - smallest, largest};
}

// Eigenvector: the largest cross product of two rows of (A - lambda I).
Vector Eigenvector(const Scatter& s, double lambda) {
    Vector rows[3];
    for (int r = 0; r < 3; ++r)
        rows[r] = Vector(s.m[r][0] - (r == 0 ? lambda : 0.0), s.m[r][1] - (r == 1 ? lambda : 0.0),
                         s.m[r][2] - (r == 2 ? lambda : 0.0));
    Vector best;
    for (int i = 0; i < 3; ++i) {
        // Pairs rows 0-1, 1-2 and 2-0. Two of the rows can be nearly parallel, and their short
        // product would be mostly rounding error, so the longest one wins.
        const Vector c = rows[i].Cross(rows[(i + 1) % 3]);
        if (c.Length() > best.Length())
            best = c;
    }
    // The sign depends on which pair won and carries no meaning. Callers must compare it as an
    // undirected line or drop the sign with abs or a square.
    return best.Normalized();
}

// Holds no state: each test builds its own fit and points from the row in GetParam, so the six
// shapes times the four noise levels run independently.
class FitAccuracy : public ::testing::TestWithParam<NoiseCase> {};

// Checks the fit twice: against the true plane, where noise limits the agreement, and against the
// eigenvector solution of the same points, where it does not.
TEST_P(FitAccuracy, Plane) {
    const NoiseCase c = GetParam();
    PointMaker maker(c.seed, c.sigma);
    const Vector origin(10.0, -5.0, 30.0);
    const Vector normal = Vector(0.3, -0.2, 1.0).Normalized();
    Vector u;
    Vector v;
    Basis(normal, u, v);
    PlaneFit fit;
    // The expected values describe the points themselves, so the fit has to run without an offset.
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    // The patch is 40 by 20, so the two in-plane spreads differ from each other and from the
    // noise. That keeps the three eigenvalues of the reference solution apart.
    for (int i = 0; i < c.points; ++i)
        fit.AddData(QString::number(i),
                    maker.Noisy(origin + u * maker.Uniform(-20, 20) + v * maker.Uniform(-10, 10)),
                    0.0, 0.0);
    FitSummary summary;
    // ASSERT, not EXPECT: after a failed fit the getters below have no result to compare, so the
    // test must stop here.
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    EXPECT_LT(AngleBetweenLines(fit.GetNormal(), normal), Tol(c, 1.0));
    // The fit may place its origin anywhere in the plane. Only the distance along the normal is
    // determined, so that is what is compared.
    EXPECT_LT(std::abs((origin - fit.GetOrigin()).Dot(fit.GetNormal())), Tol(c, 5.0));
    ExpectRms(summary, c.sigma);

    const Scatter scatter = ScatterOf(fit);
    const std::array<double, 3> lambda = Eigenvalues(scatter);
    const Vector reference = Eigenvector(scatter, lambda[0]);
    // The limit does not grow with sigma. Both solutions minimise the same squared distances over
    // the same points, so the noise is common to them and just numerical differences remain.
    EXPECT_LT(AngleBetweenLines(fit.GetNormal(), reference), 1e-8);
    EXPECT_NEAR(std::abs((scatter.centroid - fit.GetOrigin()).Dot(reference)), 0.0, 1e-9);
    double squares = 0.0;
    for (int i = 0; i < fit.GetNumPts(); ++i) {
        const double d = (fit.GetPt(i).xyz - scatter.centroid).Dot(reference);
        squares += d * d;
    }
    const double referenceRms = std::sqrt(squares / c.points);
    // The absolute part covers the noise-free row, where the reference is about zero; the relative
    // part covers the others, for instance 1e-8 at an RMS of 0.01.
    EXPECT_NEAR(summary.rms, referenceRms, 1e-9 + 1e-6 * referenceRms);
}

TEST_P(FitAccuracy, Line) {
    const NoiseCase c = GetParam();
    PointMaker maker(c.seed, c.sigma);
    const Vector start(-3.0, 4.0, 2.0);
    const Vector direction = Vector(1.0, 0.5, -0.25).Normalized();
    LineFit fit;
    // Evenly spaced and in order, starting exactly at start: 50 points run from 0 to 39.2 in steps
    // of 0.8. The direction check below depends on this order, so the points cannot be drawn at
    // random.
    for (int i = 0; i < c.points; ++i)
        fit.AddData(QString::number(i), maker.Noisy(start + direction * (40.0 * i / c.points)), 0.0,
                    0.0);
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    EXPECT_LT(AngleBetweenLines(fit.GetDirection(), direction), Tol(c, 1.0));
    EXPECT_GT(fit.GetDirection().Dot(direction), 0.0) << "direction runs from first to last point";
    Vector a;
    Vector b;
    ASSERT_TRUE(fit.GetLinePoints(a, b));
    EXPECT_LT(DistanceToLine(start, a, b - a), Tol(c, 5.0));
    // The position of the end along the line hangs on a single point, whose noise does not average
    // out with n. The limit is therefore a multiple of sigma itself and not Tol.
    EXPECT_NEAR(a.Distance(start), 0.0, 10.0 * c.sigma + 1e-9);
    ExpectRms(summary, c.sigma * std::sqrt(2.0));

    const Scatter scatter = ScatterOf(fit);
    const std::array<double, 3> lambda = Eigenvalues(scatter);
    // The line runs along the largest spread, hence lambda[2]. Without noise the two smaller
    // eigenvalues coincide at about zero, but the largest stays single, so Eigenvector still has
    // two independent rows.
    EXPECT_LT(AngleBetweenLines(fit.GetDirection(), Eigenvector(scatter, lambda[2])), 1e-7);
}

TEST_P(FitAccuracy, Circle) {
    const NoiseCase c = GetParam();
    PointMaker maker(c.seed, c.sigma);
    const Vector centre(5.0, 6.0, -7.0);
    const Vector normal = Vector(-0.2, 0.1, 1.0).Normalized();
    const double radius = 3.0;
    Vector u;
    Vector v;
    Basis(normal, u, v);
    CircleFit fit;
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    for (int i = 0; i < c.points; ++i) {
        const double t = maker.Uniform(0.0, 6.283185307179586);
        fit.AddData(QString::number(i),
                    maker.Noisy(centre + (u * std::cos(t) + v * std::sin(t)) * radius), 0.0, 0.0);
    }
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    EXPECT_LT(fit.GetCenter().Distance(centre), Tol(c, 8.0));
    EXPECT_NEAR(fit.GetRadius(), radius, Tol(c, 6.0));
    EXPECT_LT(AngleBetweenLines(fit.GetNormal(), normal), Tol(c, 3.0));
    // One sigma, unlike the line's sigma * sqrt 2: the deviation of a circle point is expected to
    // count one noise direction, not two.
    ExpectRms(summary, c.sigma);
}

TEST_P(FitAccuracy, Sphere) {
    const NoiseCase c = GetParam();
    PointMaker maker(c.seed, c.sigma);
    const Vector centre(20.0, -10.0, 5.0);
    const double radius = 1.5;
    SphereFit fit;
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    // The near hemisphere, as a tracker sees a ball.
    for (int i = 0; i < c.points; ++i) {
        const double azimuth = maker.Uniform(0.0, 6.283185307179586);
        // Drawing the cosine uniformly spreads the points evenly over the area, because the area
        // of a sphere between two heights is proportional to their distance. A draw of 0.5 gives
        // 60 degrees, the cap with half the hemisphere's area. Drawing the angle itself would
        // crowd points at the pole.
        const double polar = std::acos(maker.Uniform(0.0, 1.0));
        const Vector d(std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth),
                       std::cos(polar));
        fit.AddData(QString::number(i), maker.Noisy(centre + d * radius), 0.0, 0.0);
    }
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    // With points on one side only, a shift of the centre along z is partly made up by a change of
    // radius. Both are known less well than on a full circle, so the factors are larger there.
    EXPECT_LT(fit.GetCenter().Distance(centre), Tol(c, 15.0));
    EXPECT_NEAR(fit.GetRadius(), radius, Tol(c, 10.0));
    ExpectRms(summary, c.sigma);
}

TEST_P(FitAccuracy, Cylinder) {
    const NoiseCase c = GetParam();
    PointMaker maker(c.seed, c.sigma);
    const Vector axisPoint(1.0, 2.0, 3.0);
    const Vector axis = Vector(0.1, 1.0, 0.2).Normalized();
    const double radius = 2.0;
    Vector u;
    Vector v;
    Basis(axis, u, v);
    CylinderFit fit;
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    // Starts low at the top of the range of h and high at the bottom, so the first draw replaces
    // both.
    double low = 5.0;
    double high = -5.0;
    for (int i = 0; i < c.points; ++i) {
        const double t = maker.Uniform(0.0, 6.283185307179586);
        const double h = maker.Uniform(-5.0, 5.0);
        low = std::min(low, h);
        high = std::max(high, h);
        fit.AddData(
            QString::number(i),
            maker.Noisy(axisPoint + axis * h + (u * std::cos(t) + v * std::sin(t)) * radius), 0.0,
            0.0);
    }
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    EXPECT_LT(AngleBetweenLines(fit.GetAxis(), axis), Tol(c, 3.0));
    // Any point on the axis is a correct answer, so the distance to the line is checked and not
    // the distance between points.
    EXPECT_LT(DistanceToLine(axisPoint, fit.GetAxisPoint(), fit.GetAxis()), Tol(c, 8.0));
    EXPECT_NEAR(fit.GetRadius(), radius, Tol(c, 6.0));
    // Compared with the extent actually drawn, since random heights stop short of the full 10. The
    // two end points carry unaveraged noise, so the limit follows sigma and not Tol.
    EXPECT_NEAR(fit.GetLength(), high - low, 1e-9 + 10.0 * c.sigma);
    ExpectRms(summary, c.sigma);
}

TEST_P(FitAccuracy, Paraboloid) {
    const NoiseCase c = GetParam();
    PointMaker maker(c.seed, c.sigma);
    const Vector vertex(-2.0, 3.0, 10.0);
    const Vector axis = Vector(0.2, -0.1, 1.0).Normalized();
    const double focal = 12.0;
    Vector u;
    Vector v;
    Basis(axis, u, v);
    ParaboloidFit fit;
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    // A dish of diameter 40 and focal length 12.
    for (int i = 0; i < c.points; ++i) {
        // The square root spreads the points evenly over the aperture: a draw of 0.25 gives r =
        // 10, the circle holding a quarter of the area of the full dish. At the rim, r = 20 gives
        // a depth of 400 / 48, about 8.3.
        const double r = 20.0 * std::sqrt(maker.Uniform(0.0, 1.0));
        const double t = maker.Uniform(0.0, 6.283185307179586);
        const Vector p =
            vertex + (u * std::cos(t) + v * std::sin(t)) * r + axis * (r * r / (4.0 * focal));
        fit.AddData(QString::number(i), maker.Noisy(p), 0.0, 0.0);
    }
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    EXPECT_GT(fit.GetAxis().Dot(axis), 0.0) << "axis opens towards the focus";
    EXPECT_LT(AngleBetweenLines(fit.GetAxis(), axis), Tol(c, 5.0));
    // The vertex trades off against the focal length along the axis.
    EXPECT_LT(fit.GetVertex().Distance(vertex), Tol(c, 100.0));
    EXPECT_NEAR(fit.GetFocalLength(), focal, Tol(c, 40.0));
    // Holds only for distances along the surface normal. Distances along the axis would grow with
    // the slope r / (2 * focal), by about 16 % in the RMS over this dish, and miss the 10 % limit.
    ExpectRms(summary, c.sigma);
}

INSTANTIATE_TEST_SUITE_P(NoiseLevels, FitAccuracy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NoiseCase>& info) {
                             // Test names may hold no decimal point and must be unique, so sigma
                             // is scaled to an integer: 0.01 gives Sigma1000e5. Two rows with the
                             // same sigma would clash.
                             return "Sigma" + std::to_string(int(info.param.sigma * 1e5)) + "e5";
                         });

// A fit that starts from its last geometry reaches the same answer as a
// fresh one, also after the points were cleared and measured again (as the
// auto-sphere process refits).
template <class Fit>
void ExpectWarmMatchesFresh(const std::function<Vector(double, double)>& shape) {
    Fit warm;
    Fit fresh;
    for (Fit* fit : {&warm, &fresh})
        fit->GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    // A different seed from the second set, so the refit gets new noise and cannot pass by
    // returning the first result.
    PointMaker first(11, 0.001);
    for (int i = 0; i < 300; ++i)
        warm.AddData(QString(), first.Noisy(shape(first.Uniform(0, 1), first.Uniform(0, 1))), 0.0,
                     0.0);
    FitSummary summary;
    ASSERT_EQ(warm.Fit(true, summary), 1) << qPrintable(warm.GetLastError());
    warm.ClearData();
    PointMaker second(12, 0.001);
    for (int i = 0; i < 300; ++i) {
        // Drawn once and handed to both fits, because the comparison needs identical points. C++
        // leaves open which of the two Uniform arguments is evaluated first, which does not matter
        // as long as the point is shared.
        const Vector p = second.Noisy(shape(second.Uniform(0, 1), second.Uniform(0, 1)));
        warm.AddData(QString(), p, 0.0, 0.0);
        fresh.AddData(QString(), p, 0.0, 0.0);
    }
    FitSummary warmSummary;
    FitSummary freshSummary;
    // The false asks for a start from the last geometry; the fresh fit has none and passes true.
    ASSERT_EQ(warm.Fit(false, warmSummary), 1) << qPrintable(warm.GetLastError());
    ASSERT_EQ(fresh.Fit(true, freshSummary), 1) << qPrintable(fresh.GetLastError());
    // Can be tighter than the 1e-8 for the points below: the RMS is flat at its minimum, so a
    // small error in the geometry changes it only to second order.
    EXPECT_NEAR(warmSummary.rms, freshSummary.rms, 1e-12);
    VectorArray a;
    VectorArray b;
    QStringList names;
    warm.GetCardinalPts(a, names);
    fresh.GetCardinalPts(b, names);
    // Must hold before the loop, which indexes both arrays by the size of the first.
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int i = 0; i < a.GetSize(); ++i)
        EXPECT_LT(a[i].Distance(b[i]), 1e-8) << i;
}

TEST(FitWarmStart, RefitFromLastGeometryMatchesFreshFit) {
    const double twoPi = 6.283185307179586;
    ExpectWarmMatchesFresh<SphereFit>([=](double u, double t) {
        // Polar angles from 0.2 to 1.4 radians: a band on one side of a ball of radius 2, not a
        // full sphere.
        const double polar = 0.2 + 1.2 * u;
        return Vector(3, 4, 5) + Vector(std::sin(polar) * std::cos(twoPi * t),
                                        std::sin(polar) * std::sin(twoPi * t), std::cos(polar)) *
                                     2.0;
    });
    // A circle has one free parameter, so the first draw is ignored. Radius 2 about (1, 0, 7).
    ExpectWarmMatchesFresh<CircleFit>([=](double, double t) {
        return Vector(1.0 + 2.0 * std::cos(twoPi * t), 2.0 * std::sin(twoPi * t), 7.0);
    });
    ExpectWarmMatchesFresh<CylinderFit>([=](double u, double t) {
        // Axis parallel to y through x = 0, z = 20, with radius 3 and length up to 10.
        return Vector(3.0 * std::cos(twoPi * t), 10.0 * u, 3.0 * std::sin(twoPi * t) + 20.0);
    });
    ExpectWarmMatchesFresh<ParaboloidFit>([=](double u, double t) {
        const double r = 10.0 * std::sqrt(u);
        // 4 * focal is 20 here, so the focal length is 5 with the vertex at height 30.
        return Vector(r * std::cos(twoPi * t), r * std::sin(twoPi * t), 30.0 + r * r / 20.0);
    });
}

} // namespace

namespace {

// Shapes whose axis is not the direction of largest spread: the fits must
// find it from any of their starts.
struct CylinderShape {
    const char* name;
    double radius;
    double height;
    double arc; // radians of the circumference measured
};

// Runs the same check on each row of kCylinderShapes; the row changes the proportions and the arc,
// while axis, noise and seed stay the same.
class CylinderShapes : public ::testing::TestWithParam<CylinderShape> {};

TEST_P(CylinderShapes, FindTheAxis) {
    const CylinderShape shape = GetParam();
    PointMaker maker(21, 0.001);
    const Vector axis = Vector(0.3, -0.4, 1.0).Normalized();
    Vector u;
    Vector v;
    Basis(axis, u, v);
    CylinderFit fit;
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    for (int i = 0; i < 500; ++i) {
        const double t = maker.Uniform(0.0, shape.arc);
        const double h = maker.Uniform(0.0, shape.height);
        fit.AddData(QString(),
                    maker.Noisy(axis * h + (u * std::cos(t) + v * std::sin(t)) * shape.radius), 0.0,
                    0.0);
    }
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    // The noise is fixed at 0.001 and the number of points at 500, so plain limits serve here in
    // place of Tol. A fit that settled on a wrong axis would miss them by far.
    EXPECT_LT(AngleBetweenLines(fit.GetAxis(), axis), 2e-3);
    EXPECT_NEAR(fit.GetRadius(), shape.radius, 5e-3);
    EXPECT_NEAR(summary.rms, 0.001, 1e-4);
}

// The variance along the axis is height squared / 12. The band has 0.33 there against 50 in each
// direction across, so its axis is the direction of least spread. The half bore has 0.75 along the
// axis against about 8 and 1.5 across. The pipe does run along its largest spread, 75, but shows
// just a quarter of the circumference.
const CylinderShape kCylinderShapes[] = {
    {"ShortWideBand", 10.0, 2.0, 6.283185307179586},
    {"QuarterOfALongPipe", 5.0, 30.0, 1.5707963267948966},
    {"HalfOfAShortBore", 4.0, 3.0, 3.141592653589793},
};

INSTANTIATE_TEST_SUITE_P(Shapes, CylinderShapes, ::testing::ValuesIn(kCylinderShapes),
                         [](const ::testing::TestParamInfo<CylinderShape>& info) {
                             return std::string(info.param.name);
                         });

TEST(ParaboloidShapes, DeepDishAndOffAxisPatch) {
    // reach 10 is a full square about the vertex, 25 deep at the corners with focal length 2.
    // reach 3 is a patch with x from 4 to 7 and y from -3 to 3, so the fit must find a vertex that
    // lies outside its points.
    for (const double reach : {10.0, 3.0}) {
        PointMaker maker(31, 0.001);
        const double focal = 2.0;
        ParaboloidFit fit;
        fit.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
        for (int i = 0; i < 800; ++i) {
            // reach 3: a patch away from the vertex, as on an offset antenna.
            const double x = reach == 3.0 ? maker.Uniform(4.0, 7.0) : maker.Uniform(-reach, reach);
            const double y = maker.Uniform(-reach, reach);
            fit.AddData(QString(), maker.Noisy(Vector(x, y, (x * x + y * y) / (4.0 * focal))), 0.0,
                        0.0);
        }
        FitSummary summary;
        ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
        EXPECT_NEAR(fit.GetFocalLength(), focal, 0.01) << reach;
        // The true vertex is the origin, so its length is the error.
        EXPECT_LT(fit.GetVertex().Length(), 0.05) << reach;
        EXPECT_NEAR(summary.rms, 0.001, 1e-4) << reach;
    }
}

} // namespace

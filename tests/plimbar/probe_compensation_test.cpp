// Probe compensation: points are centres of a ball of known radius that
// touched the surface; the fit must give the surface itself, on the side
// the offset mode and the measuring directions say.
#include "fitdata.h"
#include "plimbar/circlefit.h"
#include "plimbar/cylinderfit.h"
#include "plimbar/linefit.h"
#include "plimbar/paraboloidfit.h"
#include "plimbar/planefit.h"
#include "plimbar/spherefit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kBall = 0.75; // a 1.5 inch reflector
constexpr double kTwoPi = 6.283185307179586;

struct SphereCase {
    const char* name;
    int mode;
    double centreRadius; // radius of the sphere the ball centres lie on
    double expected;     // the fitted radius
};

class SphereWithBall : public ::testing::TestWithParam<SphereCase> {};

TEST_P(SphereWithBall, GivesTheSurface) {
    const SphereCase c = GetParam();
    const Vector centre(40.0, 10.0, -5.0);
    SphereFit fit;
    fit.GetProfile().SetOffsetMode(c.mode);
    PointMaker maker(7, 0.0);
    for (int i = 0; i < 60; ++i) {
        const double a = maker.Uniform(0.0, kTwoPi);
        const double b = maker.Uniform(0.1, 1.5);
        const Vector d(std::sin(b) * std::cos(a), std::sin(b) * std::sin(a), std::cos(b));
        fit.AddData(QString::number(i), centre + d * c.centreRadius, kBall, 0.1);
    }
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    EXPECT_LT(fit.GetCenter().Distance(centre), 1e-9);
    EXPECT_NEAR(fit.GetRadius(), c.expected, 1e-9);
    EXPECT_LT(summary.rms, 1e-9);
    // The offset points are where the ball touched.
    VectorArray touched;
    ASSERT_TRUE(fit.GetOffsetPts(touched));
    ASSERT_EQ(touched.GetSize(), 60);
    for (const Vector& p : touched)
        EXPECT_NEAR(p.Distance(centre), c.expected, 1e-9);
}

const SphereCase kSpheres[] = {
    {"BallOnToolingBall", GFitProfile::OffsetOutside, 2.0 + kBall, 2.0},
    {"BallInCup", GFitProfile::OffsetInside, 5.0 - kBall, 5.0},
    {"ReflectorCentre", GFitProfile::OffsetNone, 3.0, 3.0},
};

INSTANTIATE_TEST_SUITE_P(Modes, SphereWithBall, ::testing::ValuesIn(kSpheres),
                         [](const ::testing::TestParamInfo<SphereCase>& info) {
                             return std::string(info.param.name);
                         });

// A plane measured with a ball from the tracker's side: the ball centres lie
// one radius towards the tracker, and the fitted plane is the surface with
// its normal towards the tracker, whichever side the tracker is on.
TEST(PlaneWithBall, CompensatesTowardsTheSurfaceAwayFromTheTracker) {
    for (const double side : {1.0, -1.0}) {
        const Vector normal = Vector(0.1, 0.2, side).Normalized(); // towards the origin
        const Vector origin = -normal * 50.0;
        Vector u;
        Vector v;
        Basis(normal, u, v);
        PlaneFit fit;
        for (int i = 0; i < 25; ++i) {
            const Vector surface = origin + u * (i % 5) * 3.0 + v * (i / 5) * 2.0;
            fit.AddData(QString::number(i), surface + normal * kBall, kBall, 0.0);
        }
        FitSummary summary;
        ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
        EXPECT_GT(fit.GetNormal().Dot(normal), 1.0 - 1e-12) << "side " << side;
        EXPECT_NEAR((fit.GetOrigin() - origin).Dot(normal), 0.0, 1e-9) << "side " << side;
        EXPECT_LT(summary.rms, 1e-9);
    }
}

// A 6D probe tells its side by a point on it; the directions then do not
// matter. Probes of two sizes on one plane each count with their own radius.
TEST(PlaneWithBall, PositiveSidePointAndMixedProbeSizes) {
    const Vector normal = Vector(0.0, 0.0, 1.0);
    PlaneFit fit;
    for (int i = 0; i < 16; ++i) {
        const double radius = i % 2 ? 0.25 : 0.75;
        const Vector surface(i % 4 * 5.0, i / 4 * 5.0, 100.0);
        // The probe's axis points into the surface; the tracker is below,
        // far from the probe's side.
        fit.AddData(QString::number(i), surface + normal * radius, -normal, radius, 0.0);
    }
    fit.SetPointOnPositiveSide(Vector(7.5, 7.5, 110.0));
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    EXPECT_GT(fit.GetNormal().z, 1.0 - 1e-12);
    EXPECT_NEAR(fit.GetOrigin().z, 100.0, 1e-9);
    EXPECT_LT(summary.rms, 1e-9);

    // Without compensation the mixed radii show as a bumpy plane.
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    ASSERT_EQ(fit.Fit(true, summary), 1);
    EXPECT_GT(summary.rms, 0.2);
}

// A point that is not finite on the positive side is ignored: the
// measuring directions decide.
TEST(PlaneWithBall, UnusablePositiveSideFallsBackToDirections) {
    PlaneFit fit;
    fit.SetPointOnPositiveSide(Vector(std::nan(""), 0.0, 0.0));
    EXPECT_FALSE(fit.HasPointOnPositiveSide());
    for (int i = 0; i < 9; ++i)
        fit.AddData(QString(), Vector(i % 3, i / 3, 20.0 - kBall), kBall, 0.0);
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1);
    EXPECT_LT(fit.GetNormal().z, -1.0 + 1e-12);
    EXPECT_NEAR(fit.GetOrigin().z, 20.0, 1e-9);
}

// Circles take the radial offset: a hole probed from inside and a pin from
// outside give the same surface radius.
TEST(CircleWithBall, HoleAndPin) {
    const Vector centre(3.0, 4.0, 50.0);
    for (const int mode : {GFitProfile::OffsetInside, GFitProfile::OffsetOutside}) {
        const double sign = mode == GFitProfile::OffsetInside ? -1.0 : 1.0;
        CircleFit fit;
        fit.GetProfile().SetOffsetMode(mode);
        for (int i = 0; i < 12; ++i) {
            const double t = kTwoPi * i / 12;
            const Vector d(std::cos(t), std::sin(t), 0.0);
            fit.AddData(QString::number(i), centre + d * (2.0 + sign * 0.25), 9.0, 0.25);
        }
        FitSummary summary;
        ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
        EXPECT_NEAR(fit.GetRadius(), 2.0, 1e-9) << "mode " << mode;
        EXPECT_LT(fit.GetCenter().Distance(centre), 1e-9);
        EXPECT_LT(fit.GetNormal().z, -1.0 + 1e-12) << "normal towards the tracker";
    }
}

TEST(CylinderWithBall, Bore) {
    const Vector axis = Vector(1.0, 1.0, 0.0).Normalized();
    Vector u;
    Vector v;
    Basis(axis, u, v);
    CylinderFit fit;
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetInside);
    for (int i = 0; i < 40; ++i) {
        const double t = kTwoPi * (i % 8) / 8 + 0.1 * i;
        fit.AddData(QString::number(i),
                    axis * (i / 8) * 2.0 + (u * std::cos(t) + v * std::sin(t)) * (3.0 - 0.5), 1.0,
                    0.5);
    }
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    EXPECT_NEAR(fit.GetRadius(), 3.0, 1e-9);
    EXPECT_LT(AngleBetweenLines(fit.GetAxis(), axis), 1e-9);
    EXPECT_LT(DistanceToLine(Vector(), fit.GetAxisPoint(), fit.GetAxis()), 1e-9);
    VectorArray ends;
    QStringList names;
    ASSERT_TRUE(fit.GetCardinalPts(ends, names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Start"), QStringLiteral("End")}));
    EXPECT_NEAR(ends[0].Distance(ends[1]), 8.0, 1e-9);
}

// A dish measured from the front: the ball centres sit one radius on the
// focus side of the reflecting surface.
TEST(ParaboloidWithBall, DishFromTheFocusSide) {
    const double focal = 8.0;
    const double k = 1.0 / (4.0 * focal);
    ParaboloidFit fit;
    ASSERT_EQ(fit.GetProfile().GetOffsetMode(), GFitProfile::OffsetInside);
    for (int i = 0; i < 80; ++i) {
        const double r = 0.5 + 12.0 * (i % 10) / 10.0;
        const double t = kTwoPi * (i / 10) / 8 + 0.05 * i;
        const Vector radial(std::cos(t), std::sin(t), 0.0);
        const Vector surface = radial * r + Vector(0, 0, k * r * r) + Vector(1.0, 2.0, 3.0);
        // Inward normal (towards the focus): (-2 k r, 1) in (radial, axial).
        const Vector inward = (radial * (-2.0 * k * r) + Vector(0, 0, 1)).Normalized();
        fit.AddData(QString::number(i), surface + inward * kBall, kBall, 0.0);
    }
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1) << qPrintable(fit.GetLastError());
    EXPECT_NEAR(fit.GetFocalLength(), focal, 1e-8);
    EXPECT_LT(fit.GetVertex().Distance(Vector(1.0, 2.0, 3.0)), 1e-8);
    EXPECT_GT(fit.GetAxis().z, 1.0 - 1e-12);
    EXPECT_LT(fit.GetFocalPoint().Distance(Vector(1.0, 2.0, 3.0 + focal)), 1e-8);
    EXPECT_LT(summary.rms, 1e-9);
}

// A locked radius needs only three points, and points on one circle still
// give a centre: behind them as seen from the probe.
TEST(LockedRadius, ThreePointsAndOneCircle) {
    GFSphereProfile profile;
    profile.SetLockRadius(true);
    ASSERT_TRUE(profile.SetLockRadiusValue(0.25));
    const Vector centre(0.0, 0.0, 100.0);
    const double centreRadius = 0.25 + kBall;

    SphereFit three;
    three.SetProfile(profile);
    EXPECT_EQ(three.MinimumPoints(), 3);
    for (const Vector& d : {Vector(0, 0, -1), Vector(0.6, 0, -0.8), Vector(0, 0.6, -0.8)})
        three.AddData(QString(), centre + d * centreRadius, kBall, 0.0);
    FitSummary summary;
    ASSERT_EQ(three.Fit(true, summary), 1) << qPrintable(three.GetLastError());
    EXPECT_LT(three.GetCenter().Distance(centre), 1e-9);
    EXPECT_EQ(three.GetRadius(), 0.25);

    SphereFit ring;
    ring.SetProfile(profile);
    for (int i = 0; i < 10; ++i) {
        const double t = kTwoPi * i / 10;
        const Vector d = Vector(0.6 * std::cos(t), 0.6 * std::sin(t), -0.8);
        ring.AddData(QString(), centre + d * centreRadius, kBall, 0.0);
    }
    ASSERT_EQ(ring.Fit(true, summary), 1) << qPrintable(ring.GetLastError());
    EXPECT_LT(ring.GetCenter().Distance(centre), 1e-9);
}

// Lines take no compensation, whatever the profile says.
TEST(LineWithBall, NoCompensation) {
    LineFit fit;
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetOutside);
    for (int i = 0; i < 5; ++i)
        fit.AddData(QString(), Vector(i, 1.0, 2.0), kBall, kBall);
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1);
    Vector a;
    Vector b;
    ASSERT_TRUE(fit.GetLinePoints(a, b));
    EXPECT_LT(a.Distance(Vector(0, 1, 2)), 1e-12);
    EXPECT_LT(b.Distance(Vector(4, 1, 2)), 1e-12);
    VectorArray offsets;
    ASSERT_TRUE(fit.GetOffsetPts(offsets));
    EXPECT_LT(offsets[2].Distance(Vector(2, 1, 2)), 1e-12);
}

} // namespace

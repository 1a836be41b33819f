// Every fit at the fewest points it accepts: exact points on a known shape
// must give that shape with no deviation, as with many points.
#include "fitdata.h"
#include "plimbar/circlefit.h"
#include "plimbar/cylinderfit.h"
#include "plimbar/linefit.h"
#include "plimbar/paraboloidfit.h"
#include "plimbar/planefit.h"
#include "plimbar/spherefit.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The points are exact, so this covers rounding only. Results that come out less precisely are
// checked against 1e-7 instead.
constexpr double kTol = 1e-9;

// One shape at its smallest point count. The test calls make, adds point(0) to point(minimum - 1),
// fits, and hands the result to check; the three functions of a row must therefore agree on the
// type of fit and on the shape.
struct MinimumCase {
    const char* name;
    int minimum;
    std::function<std::unique_ptr<GeomFit>()> make;
    // The i-th of the minimum number of points on the shape.
    std::function<Vector(int i)> point;
    // Checks the fitted shape against the one the points came from.
    std::function<void(const GeomFit& fit)> check;
};

// Well away from the origin and at a slant, so no axis-aligned shortcut
// hides a fault.
const Vector kBase(12.0, -7.0, 30.0);
const Vector kAxis = Vector(0.2, 1.0, 0.3).Normalized();

// Unit vector at right angles to kAxis, at angle t round it. A factor on it is thus the distance
// from the axis, and a term in kAxis the height along it.
Vector Across(double t) {
    Vector u;
    Vector v;
    Basis(kAxis, u, v);
    return u * std::cos(t) + v * std::sin(t);
}

// Returns the base type so that fits of different classes can share one table column; the
// unique_ptr converts on return.
template <typename Fit> std::unique_ptr<GeomFit> Make() {
    auto fit = std::make_unique<Fit>();
    fit->GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    return fit;
}

const MinimumCase kCases[] = {
    {"Line", 2, [] { return std::make_unique<LineFit>(); },
     [](int i) { return kBase + kAxis * (7.5 * i); },
     [](const GeomFit& g) {
         // The cast is unchecked here and in the other rows. It holds because make in the same row
         // built this very class.
         const auto& fit = static_cast<const LineFit&>(g);
         // Compares the vectors and not the angle between lines, so a reversed direction fails: it
         // must run from point 0 to point 1.
         EXPECT_LT(fit.GetDirection().Distance(kAxis), kTol);
         Vector start;
         Vector end;
         ASSERT_TRUE(fit.GetLinePoints(start, end));
         EXPECT_LT(start.Distance(kBase), kTol);
         EXPECT_LT(end.Distance(kBase + kAxis * 7.5), kTol);
     }},
    {"Plane", 3, Make<PlaneFit>, [](int i) { return kBase + Across(kTwoPi * i / 3.0) * 4.0; },
     [](const GeomFit& g) {
         const auto& fit = static_cast<const PlaneFit&>(g);
         EXPECT_LT(AngleBetweenLines(fit.GetNormal(), kAxis), kTol);
         // The origin may lie anywhere in the plane, so its height above kBase is what counts.
         EXPECT_LT(std::abs((fit.GetOrigin() - kBase).Dot(kAxis)), kTol);
     }},
    {"Circle", 3, Make<CircleFit>, [](int i) { return kBase + Across(1.0 + 2.0 * i) * 4.0; },
     [](const GeomFit& g) {
         const auto& fit = static_cast<const CircleFit&>(g);
         // The points stand at 1, 3 and 5 radians, unevenly round the circle. Their mean is
         // therefore not the centre, and a fit that returned the centroid would fail here.
         EXPECT_LT(fit.GetCenter().Distance(kBase), kTol);
         EXPECT_NEAR(fit.GetRadius(), 4.0, kTol);
         EXPECT_LT(AngleBetweenLines(fit.GetNormal(), kAxis), kTol);
     }},
    {"Sphere", 4, Make<SphereFit>,
     [](int i) {
         // The first three ends lie in the plane x + y + z = 1 and the fourth does not, so the
         // four points determine one sphere.
         const Vector directions[] = {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1),
                                      Vector(-1, -1, 1).Normalized()};
         return kBase + directions[i] * 2.5;
     },
     [](const GeomFit& g) {
         const auto& fit = static_cast<const SphereFit&>(g);
         EXPECT_LT(fit.GetCenter().Distance(kBase), kTol);
         EXPECT_NEAR(fit.GetRadius(), 2.5, kTol);
     }},
    {"SphereLockedRadius", 3,
     [] {
         // Fixing the radius removes one unknown, which is why three points do where a free sphere
         // needs four. The lock must be set before the test asks for MinimumPoints.
         auto fit = Make<SphereFit>();
         auto& profile = static_cast<GFSphereProfile&>(fit->GetProfile());
         profile.SetLockRadius(true);
         profile.SetLockRadiusValue(2.5);
         return fit;
     },
     [](int i) { return kBase + (Across(kTwoPi * i / 3.0) * 2.0 + kAxis * 1.5); },
     [](const GeomFit& g) {
         const auto& fit = static_cast<const SphereFit&>(g);
         // The points lie 2.0 from the axis and 1.5 along it, and sqrt(4 + 2.25) = 2.5 matches the
         // locked radius. One possible centre is kBase, the other kBase + kAxis * 3.
         EXPECT_NEAR(fit.GetRadius(), 2.5, kTol);
         // Three points leave two mirror-image centres on the axis.
         EXPECT_LT(DistanceToLine(fit.GetCenter(), kBase, kAxis), kTol);
         // Confirms that the centre is one of those two, as the line check above would accept any
         // point on the axis.
         for (int i = 0; i < fit.GetNumPts(); ++i)
             EXPECT_NEAR(fit.GetPt(i).xyz.Distance(fit.GetCenter()), 2.5, kTol);
     }},
    {"Cylinder", 5, Make<CylinderFit>,
     [](int i) { return kBase + kAxis * (2.0 * i - 4.0) + Across(1.3 * i) * 3.0; },
     [](const GeomFit& g) {
         const auto& fit = static_cast<const CylinderFit&>(g);
         // Five points at heights -4 to 4 and 1.3 radians apart, so no two share a height or an
         // angle.
         EXPECT_LT(AngleBetweenLines(fit.GetAxis(), kAxis), 1e-7);
         EXPECT_LT(DistanceToLine(kBase, fit.GetAxisPoint(), fit.GetAxis()), 1e-7);
         EXPECT_NEAR(fit.GetRadius(), 3.0, 1e-7);
     }},
    {"Paraboloid", 6, Make<ParaboloidFit>,
     [](int i) {
         // A dish of focal length 12: five points round the rim and the vertex.
         const double r = i == 5 ? 0.0 : 16.0 + i;
         // 48 is 4 times the focal length. The rim radii run from 16 to 20, so the rim points lie
         // at different heights, up to 400 / 48 = 8.3, and not on one circle.
         return kBase + Across(kTwoPi * i / 5.0) * r + kAxis * (r * r / 48.0);
     },
     [](const GeomFit& g) {
         // Six points may lie on more than one paraboloid of revolution;
         // whichever the fit gives must hold all six.
         const auto& fit = static_cast<const ParaboloidFit&>(g);
         const double f = fit.GetFocalLength();
         // Stops here if f is not positive, since the height check below divides by it.
         ASSERT_GT(f, 0.0);
         EXPECT_NEAR(fit.GetAxis().Length(), 1.0, kTol);
         for (int i = 0; i < fit.GetNumPts(); ++i) {
             const Vector d = fit.GetPt(i).xyz - fit.GetVertex();
             // Splits the offset from the vertex into the height w along the axis and the distance
             // r from it. This needs the unit length checked above.
             const double w = d.Dot(fit.GetAxis());
             const double r = (d - fit.GetAxis() * w).Length();
             EXPECT_NEAR(w, r * r / (4.0 * f), 1e-7) << i;
         }
     }},
};

class FitAtMinimumPoints : public ::testing::TestWithParam<MinimumCase> {};

TEST_P(FitAtMinimumPoints, GivesTheShapeExactly) {
    const MinimumCase& c = GetParam();
    std::unique_ptr<GeomFit> fit = c.make();
    // Ties the table to the class: if the minimum of a fit changes, the test stops here before
    // adding a wrong number of points.
    ASSERT_EQ(fit->MinimumPoints(), c.minimum);
    for (int i = 0; i < c.minimum; ++i)
        fit->AddData(QString::number(i), c.point(i), 0.0, 0.0);
    FitSummary summary;
    ASSERT_EQ(fit->Fit(true, summary), 1) << qPrintable(fit->GetLastError());
    EXPECT_EQ(summary.pointsUsed, c.minimum);
    EXPECT_LT(summary.rms, kTol);
    for (int i = 0; i < c.minimum; ++i)
        EXPECT_LT(std::abs(fit->GetPt(i).deviation), 1e-7) << i;
    // Has to run before a point is left out further down, because that invalidates the fit being
    // checked.
    c.check(*fit);

    VectorArray cardinal;
    QStringList names;
    ASSERT_TRUE(fit->GetCardinalPts(cardinal, names));
    for (int i = 0; i < cardinal.GetSize(); ++i) {
        // isfinite turns away infinities as well as NaN, which a division by a vanishing spread
        // could bring in with so few points.
        EXPECT_TRUE(std::isfinite(cardinal[i].x) && std::isfinite(cardinal[i].y) &&
                    std::isfinite(cardinal[i].z))
            << qPrintable(names.value(i));
    }

    // One point fewer is refused.
    ASSERT_TRUE(fit->SetPtUsed(c.minimum - 1, false));
    // The point is still stored, just not in use, so the refusal must go by the points in use.
    EXPECT_EQ(fit->Fit(true, summary), 0);
}

INSTANTIATE_TEST_SUITE_P(Fits, FitAtMinimumPoints, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MinimumCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

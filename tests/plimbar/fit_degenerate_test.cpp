// Inputs no fit can answer: too few points, points that all coincide, lie
// on a line or in a plane, or are not numbers. Each fails with a text, says
// it is not fitted, and leaves no NaN anywhere.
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
#include <limits>
#include <memory>

namespace {

// The ways a point set can fail to determine a shape. Circle is in one plane: with enough points
// it would suit a circle fit, so it appears there just with too few, and otherwise as flat input
// for the sphere.
enum class Layout { Coincident, Collinear, Circle, PlaneGrid, NotANumber };

struct DegenerateCase {
    const char* name;
    // A factory and not a finished fit, so each test starts with a new object and no result from
    // another row.
    std::function<std::unique_ptr<GeomFit>()> make;
    Layout layout;
    int points;
};

// These six let the table name a fit by a plain function, and return the base type so that one
// test body serves them.
std::unique_ptr<GeomFit> MakePlane() {
    return std::make_unique<PlaneFit>();
}
std::unique_ptr<GeomFit> MakeLine() {
    return std::make_unique<LineFit>();
}
std::unique_ptr<GeomFit> MakeCircle() {
    return std::make_unique<CircleFit>();
}
std::unique_ptr<GeomFit> MakeSphere() {
    return std::make_unique<SphereFit>();
}
std::unique_ptr<GeomFit> MakeCylinder() {
    return std::make_unique<CylinderFit>();
}
std::unique_ptr<GeomFit> MakeParaboloid() {
    return std::make_unique<ParaboloidFit>();
}

// Points of the layout, well away from the origin and at a slant, so no
// axis-aligned shortcut hides a fault.
Vector PointOf(Layout layout, int i, int count) {
    // a and b are unit vectors but not quite perpendicular; their dot product is about 0.03. The
    // Circle layout is thus very slightly stretched, yet it stays exactly in the plane of a and b,
    // which is the property its cases depend on.
    const Vector base(12.0, -7.0, 30.0);
    const Vector a = Vector(1.0, 2.0, 0.5).Normalized();
    const Vector b = Vector(-2.0, 1.0, 0.3).Normalized();
    switch (layout) {
    case Layout::Coincident:
        return base;
    case Layout::Collinear:
        return base + a * (1.5 * i);
    case Layout::Circle: {
        const double t = 6.283185307179586 * i / count;
        return base + (a * std::cos(t) + b * std::sin(t)) * 4.0;
    }
    case Layout::PlaneGrid:
        // Rows of four: i = 5 is column 1, row 1. i / 4 is meant as integer division.
        return base + a * (i % 4) + b * (i / 4);
    case Layout::NotANumber:
        // One bad point in the middle, at i = 4 of 8, and just its x is NaN. A check of the first
        // point or of y and z alone would not notice it.
        return i == count / 2 ? Vector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0)
                              : base + a * i + b * (i * i % 7);
    }
    // Reached only by a value outside the enum; it gives each path a return value.
    return base;
}

class DegenerateInput : public ::testing::TestWithParam<DegenerateCase> {};

// Goes past the return value: a caller that ignores it must still find no result in the summary,
// the point getters or the report texts.
TEST_P(DegenerateInput, FailsWithATextAndNoNaN) {
    const DegenerateCase& c = GetParam();
    std::unique_ptr<GeomFit> fit = c.make();
    for (int i = 0; i < c.points; ++i)
        fit->AddData(QString::number(i), PointOf(c.layout, i, c.points), 0.75, 0.75);
    FitSummary summary;
    EXPECT_EQ(fit->Fit(true, summary), 0);
    EXPECT_FALSE(fit->IsFitted());
    EXPECT_FALSE(summary.fitted);
    EXPECT_FALSE(fit->GetLastError().isEmpty());
    // The text opens with the title of the fit, so a message shown on its own tells which shape
    // failed.
    EXPECT_TRUE(fit->GetLastError().startsWith(fit->GetTitle())) << qPrintable(fit->GetLastError());
    // Compared exactly, since a failed fit must report a plain zero and not a small or partly
    // computed value.
    EXPECT_EQ(summary.rms, 0.0);
    // The total counts the stored points even when the fit fails.
    EXPECT_EQ(summary.pointsTotal, c.points);
    VectorArray points;
    QStringList names;
    EXPECT_FALSE(fit->GetCardinalPts(points, names));
    EXPECT_EQ(points.GetSize(), 0);
    EXPECT_FALSE(fit->GetOffsetPts(points));
    QStringList notes;
    // The reports are asked for without a fit on purpose. A NaN that slipped through a calculation
    // would show up as text in one of these lines.
    fit->ReportStats(notes);
    fit->ReportResults(notes);
    for (const QString& line : notes)
        EXPECT_FALSE(line.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << qPrintable(line);
}

// Each TooFew row is one point below what its fit needs. The other rows have enough points, so
// their layout is what must be refused; PlaneCollinear3 does so at the exact minimum.
const DegenerateCase kDegenerate[] = {
    {"PlaneTooFew", MakePlane, Layout::PlaneGrid, 2},
    {"PlaneCollinear3", MakePlane, Layout::Collinear, 3},
    {"PlaneCollinear50", MakePlane, Layout::Collinear, 50},
    {"PlaneCoincident", MakePlane, Layout::Coincident, 6},
    {"PlaneNaN", MakePlane, Layout::NotANumber, 8},
    {"LineTooFew", MakeLine, Layout::Collinear, 1},
    {"LineCoincident", MakeLine, Layout::Coincident, 5},
    {"LineNaN", MakeLine, Layout::NotANumber, 6},
    {"CircleTooFew", MakeCircle, Layout::Circle, 2},
    {"CircleCollinear", MakeCircle, Layout::Collinear, 12},
    {"CircleCoincident", MakeCircle, Layout::Coincident, 4},
    {"SphereTooFew", MakeSphere, Layout::Circle, 3},
    {"SphereCoplanar", MakeSphere, Layout::Circle, 24},
    {"SphereCollinear", MakeSphere, Layout::Collinear, 9},
    {"SphereNaN", MakeSphere, Layout::NotANumber, 9},
    {"CylinderTooFew", MakeCylinder, Layout::Circle, 4},
    {"CylinderCoplanar", MakeCylinder, Layout::PlaneGrid, 16},
    {"CylinderCollinear", MakeCylinder, Layout::Collinear, 10},
    {"ParaboloidTooFew", MakeParaboloid, Layout::Circle, 5},
    {"ParaboloidFlat", MakeParaboloid, Layout::PlaneGrid, 20},
    {"ParaboloidCollinear", MakeParaboloid, Layout::Collinear, 20},
};

INSTANTIATE_TEST_SUITE_P(Fits, DegenerateInput, ::testing::ValuesIn(kDegenerate),
                         [](const ::testing::TestParamInfo<DegenerateCase>& info) {
                             // The name becomes part of the test name, so it must be unique in the
                             // table and free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

// The texts say what was wrong.
TEST(DegenerateInput, TextsNameTheFault) {
    PlaneFit plane;
    for (int i = 0; i < 5; ++i)
        plane.AddData(QString(), Vector(i, 2.0 * i, 3.0 * i), 0.0, 0.0);
    FitSummary summary;
    plane.Fit(true, summary);
    EXPECT_EQ(plane.GetLastError(), QStringLiteral("Plane Fit: The points lie on one line."));

    // Eight points on the unit circle at height 1, more than the four a sphere needs, so the text
    // must name the plane and not the count.
    SphereFit sphere;
    for (int i = 0; i < 8; ++i)
        sphere.AddData(QString(), Vector(std::cos(i), std::sin(i), 1.0), 0.0, 0.0);
    sphere.Fit(true, summary);
    EXPECT_EQ(sphere.GetLastError(), QStringLiteral("Sphere Fit: The points lie in one plane."));

    // A single point is also coincident and collinear. The expected text shows that the count is
    // reported ahead of the layout.
    CylinderFit cylinder;
    cylinder.AddData(QString(), Vector(1, 0, 0), 0.0, 0.0);
    cylinder.Fit(true, summary);
    EXPECT_EQ(cylinder.GetLastError(),
              QStringLiteral("Cylinder Fit: points needed 5, points in use 1."));
}

// A fit that fails after one that worked keeps nothing of the old result.
TEST(DegenerateInput, FailedRefitLeavesNoStaleResult) {
    // Starts with exactly three points, the minimum for a plane, so leaving one out is enough to
    // make the next fit fail.
    PlaneFit fit;
    fit.AddData(QStringLiteral("a"), Vector(0, 0, 1), 0.0, 0.0);
    fit.AddData(QStringLiteral("b"), Vector(1, 0, 1), 0.0, 0.0);
    fit.AddData(QStringLiteral("c"), Vector(0, 1, 1), 0.0, 0.0);
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1);
    ASSERT_TRUE(fit.SetPtUsed(2, false));
    EXPECT_FALSE(fit.IsFitted()) << "leaving a point out invalidates the fit";
    EXPECT_EQ(fit.Fit(true, summary), 0);
    VectorArray boundary;
    EXPECT_FALSE(fit.GetBoundingPoints(boundary));
    Transform frame;
    EXPECT_FALSE(fit.GetFrame(frame));
    // Index 3 is one past the last of the three points and must be refused.
    EXPECT_FALSE(fit.SetPtUsed(3, true));
}

// Leaving points out is how the operator rejects outliers; the points left
// out do not count, yet still get their deviation from the fit.
TEST(DegenerateInput, PointsLeftOutStillShowTheirDeviation) {
    PlaneFit fit;
    // A 3 by 3 grid at height 0, with i = 5 at (2, 1). The outlier added next gets index 9 and
    // sits 5 above the middle of the grid.
    for (int i = 0; i < 9; ++i)
        fit.AddData(QString::number(i), Vector(i % 3, i / 3, 0.0), 0.0, 0.0);
    fit.AddData(QStringLiteral("outlier"), Vector(1, 1, 5.0), 0.0, 0.0);
    fit.SetPtUsed(9, false);
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1);
    EXPECT_EQ(summary.pointsUsed, 9);
    EXPECT_EQ(summary.pointsTotal, 10);
    // Shows that the outlier had no say: with it in use the plane would not pass through the grid
    // and the RMS could not be zero.
    EXPECT_LT(summary.rms, 1e-12);
    // The normal may point either way, so the sign of the deviation is open and the size alone is
    // checked.
    EXPECT_NEAR(std::abs(fit.GetPt(9).deviation), 5.0, 1e-12);
}

} // namespace

// What the fits report: statistics and points in the display unit and
// precision, coordinates in the working frame, the plane's frame and
// bounding rectangle, and the cardinal points.
#include "plimbar/circlefit.h"
#include "plimbar/cylinderfit.h"
#include "plimbar/linefit.h"
#include "plimbar/paraboloidfit.h"
#include "plimbar/planefit.h"
#include "plimbar/spherefit.h"

#include <gtest/gtest.h>

namespace {

// A plane z = 2 over a 4 x 2 rectangle, one point 0.1 high and left out.
void FillPlane(PlaneFit& fit) {
    // Without an offset the plane runs through the points themselves, so z = 2 is the height the
    // tests expect.
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    fit.AddData(QStringLiteral("P1"), Vector(0, 0, 2), 0.0, 0.0);
    fit.AddData(QStringLiteral("P2"), Vector(4, 0, 2), 0.0, 0.0);
    fit.AddData(QStringLiteral("P3"), Vector(4, 2, 2), 0.0, 0.0);
    fit.AddData(QStringLiteral("P4"), Vector(0, 2, 2), 0.0, 0.0);
    // P5 sits in the middle of the four corners, so the centroid of the used points is (2, 1, 2),
    // which the origin checks rely on.
    fit.AddData(QStringLiteral("P5"), Vector(2, 1, 2), 0.0, 0.0);
    fit.AddData(QStringLiteral("High"), Vector(1, 1, 2.1), 0.0, 0.0);
    // Index 5 is High, the sixth point added. It stays in the list with its deviation but takes no
    // part in the fit; if it did, the centroid's x would move from 2 to 11/6.
    fit.SetPtUsed(5, false);
}

TEST(FitReports, StatsAndPointsInDisplayUnits) {
    PlaneFit fit;
    FillPlane(fit);
    fit.SetOutputParams(QStringLiteral("Working Frame"), Transform(), QStringLiteral("mm"), 25.4,
                        QStringLiteral("G1"), QStringLiteral("Degrees"), GeomFit::FrameToPoints);
    fit.SetDisplayPrecision(3);
    // Given in inches, like the points: the report shows 0.01 * 25.4 = 0.254 mm.
    fit.SetTolerance(0.01);
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1);

    QStringList notes;
    fit.ReportWorkingFrameAndUnits(notes);
    EXPECT_EQ(
        notes,
        (QStringList{QStringLiteral("Frame = Working Frame"), QStringLiteral("Distance Units = mm"),
                     QStringLiteral("Angle Units = Degrees"), QStringLiteral("Group = G1")}));
    notes.clear();
    fit.ReportStats(notes);
    EXPECT_EQ(notes,
              (QStringList{QStringLiteral("Points Used = 5 of 6"), QStringLiteral("RMS = 0.000 mm"),
                           QStringLiteral("Max. Deviation = 0.000 mm"),
                           QStringLiteral("Min. Deviation = 0.000 mm"),
                           QStringLiteral("RMS Tolerance = 0.254 mm")}));
    notes.clear();
    // A limit of 2 lists two of the five used points and sums up the other 3 in a closing line.
    // P2's x is 4 * 25.4 = 101.600.
    fit.ReportPtsUsed(notes, 2);
    EXPECT_EQ(notes, (QStringList{QStringLiteral("Points Used (Name, X, Y, Z, Deviation):"),
                                  QStringLiteral("P1, 0.000, 0.000, 50.800, 0.000"),
                                  QStringLiteral("P2, 101.600, 0.000, 50.800, 0.000"),
                                  QStringLiteral("... 3 more points")}));
    notes.clear();
    fit.ReportPtsNotUsed(notes, -1);
    ASSERT_EQ(notes.size(), 2);
    // The height is 2.1 * 25.4 = 53.340. The normal points down towards the origin, so a point 0.1
    // above the plane is on its negative side: -0.1 * 25.4 = -2.540.
    EXPECT_EQ(notes[1], QStringLiteral("High, 25.400, 25.400, 53.340, -2.540"))
        << "points left out still show their deviation";
    EXPECT_EQ(fit.GetSubTitle(), QStringLiteral("G1, Fit Profile: Default Plane"));
    EXPECT_EQ(fit.GetTitle(), QStringLiteral("Plane Fit"));
    EXPECT_EQ(fit.display_DistUnitFactor(), 25.4);
}

TEST(FitReports, CoordinatesInTheWorkingFrame) {
    PlaneFit fit;
    FillPlane(fit);
    // The working frame's origin sits at (10, 0, 0) in the points' coordinates.
    Transform frame;
    frame.SetTranslation(10.0, 0.0, 0.0);
    // FrameToPoints says the transform takes frame coordinates to the points' coordinates, so the
    // report has to apply its inverse: P1's x becomes 0 - 10 = -10.
    fit.SetOutputParams(QStringLiteral("Part"), frame, QStringLiteral("in"), 1.0, QString(),
                        QStringLiteral("Degrees"), GeomFit::FrameToPoints);
    fit.SetDisplayPrecision(2);
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1);
    QStringList notes;
    fit.ReportPtsUsed(notes, 1);
    EXPECT_EQ(notes[1], QStringLiteral("P1, -10.00, 0.00, 2.00, 0.00"));

    // The same transform read the other way is applied as it stands, giving 0 + 10 = 10. The
    // report follows the new parameters without another Fit call.
    fit.SetOutputParams(QStringLiteral("Part"), frame, QStringLiteral("in"), 1.0, QString(),
                        QStringLiteral("Degrees"), GeomFit::PointsToFrame);
    notes.clear();
    fit.ReportPtsUsed(notes, 1);
    EXPECT_EQ(notes[1], QStringLiteral("P1, 10.00, 0.00, 2.00, 0.00"));
    // The geometry itself stays in the points' coordinates.
    EXPECT_NEAR(fit.GetOrigin().x, 2.0, 1e-12);
    // A unit factor that is no number keeps inches.
    fit.SetOutputParams(QString(), frame, QStringLiteral("?"), 0.0, QString(), QString(), 0);
    // A factor of 0 would report each length as 0, so 1.0 takes its place.
    EXPECT_EQ(fit.display_DistUnitFactor(), 1.0);
}

TEST(FitReports, PlaneFrameBoundingPointsAndShift) {
    PlaneFit fit;
    FillPlane(fit);
    FitSummary summary;
    ASSERT_EQ(fit.Fit(true, summary), 1);
    // Tracker at the origin below the plane: the normal points down.
    EXPECT_NEAR(fit.GetNormal().z, -1.0, 1e-12);
    Transform frame;
    ASSERT_TRUE(fit.GetFrame(frame));
    EXPECT_LT(frame.GetTranslation().Distance(Vector(2.0, 1.0, 2.0)), 1e-12);
    EXPECT_LT(frame.GetZAxis().Distance(fit.GetNormal()), 1e-12);
    EXPECT_NEAR(std::abs(frame.GetXAxis().x), 1.0, 1e-12) << "x along the longer side";
    // The longer side fixes the x axis only up to its sign; the first point settles it. P1 is (-2,
    // -1, 0) from the origin, so x must be (-1, 0, 0) and the product is 2.
    EXPECT_GE((Vector(0, 0, 2) - frame.GetTranslation()).Dot(frame.GetXAxis()), 0.0)
        << "the first point lies on +x";

    VectorArray boundary;
    ASSERT_TRUE(fit.GetBoundingPoints(boundary));
    ASSERT_EQ(boundary.GetSize(), 4);
    // The rectangle of the points in use (the left-out point does not count).
    double xs[2] = {1e9, -1e9};
    double ys[2] = {1e9, -1e9};
    for (const Vector& p : boundary) {
        EXPECT_NEAR(p.z, 2.0, 1e-12);
        xs[0] = std::min(xs[0], p.x);
        xs[1] = std::max(xs[1], p.x);
        ys[0] = std::min(ys[0], p.y);
        ys[1] = std::max(ys[1], p.y);
    }
    EXPECT_NEAR(xs[0], 0.0, 1e-12);
    EXPECT_NEAR(xs[1], 4.0, 1e-12);
    EXPECT_NEAR(ys[0], 0.0, 1e-12);
    EXPECT_NEAR(ys[1], 2.0, 1e-12);
    // Corners in order round the rectangle: neighbours share a side.
    for (int i = 0; i < 4; ++i) {
        // The modulo closes the loop from corner 3 back to corner 0. A step across the diagonal
        // would change x by 4 and y by 2 and fail.
        const Vector side = boundary[(i + 1) % 4] - boundary[i];
        EXPECT_TRUE(std::abs(side.x) < 1e-12 || std::abs(side.y) < 1e-12) << i;
    }
    // The margin is added on each side, so 4 x 2 grows to 5 x 3. Corners 0 and 2 are opposite each
    // other.
    ASSERT_TRUE(fit.GetBoundingPoints(boundary, 0.5));
    EXPECT_NEAR(boundary[0].Distance(boundary[2]), std::hypot(5.0, 3.0), 1e-12);

    // The shift runs along the normal, here (0, 0, -1), so z becomes 2 - 0.25 = 1.75. Frame,
    // rectangle and centroid follow it without another Fit call.
    fit.SetPlaneShift(0.25);
    ASSERT_TRUE(fit.GetFrame(frame));
    EXPECT_NEAR(frame.GetTranslation().z, 1.75, 1e-12) << "shifted towards the probe's side";
    ASSERT_TRUE(fit.GetBoundingPoints(boundary));
    EXPECT_NEAR(boundary[0].z, 1.75, 1e-12);
    VectorArray cardinal;
    QStringList names;
    ASSERT_TRUE(fit.GetCardinalPts(cardinal, names));
    EXPECT_EQ(names, QStringList{QStringLiteral("Centroid")});
    EXPECT_LT(cardinal[0].Distance(Vector(2.0, 1.0, 1.75)), 1e-12);
    QStringList notes;
    fit.ReportResults(notes);
    EXPECT_EQ(notes.last(), QStringLiteral("Plane Shift = 0.2500 in"));
}

TEST(FitReports, CardinalPointsOfEachShape) {
    FitSummary summary;
    CircleFit circle;
    // The angles are 0 to 5 radians, unevenly spread round the circle, so a plain average of the
    // points would miss the centre.
    for (int i = 0; i < 6; ++i)
        circle.AddData(QString(), Vector(5 + 2 * std::cos(i), 2 * std::sin(i), 9), 0.0, 0.0);
    circle.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    ASSERT_EQ(circle.Fit(true, summary), 1);
    VectorArray points;
    QStringList names;
    ASSERT_TRUE(circle.GetCardinalPts(points, names));
    EXPECT_EQ(names, QStringList{QStringLiteral("Center")});
    EXPECT_LT(points[0].Distance(Vector(5, 0, 9)), 1e-9);
    QStringList notes;
    circle.ReportResults(notes);
    EXPECT_TRUE(notes.contains(QStringLiteral("Radius = 2.0000 in")));
    EXPECT_TRUE(notes.contains(QStringLiteral("Diameter = 4.0000 in")));

    auto* projected = DYNAMIC_DOWNCAST(GFCircProfile, &circle.GetProfile());
    ASSERT_NE(projected, nullptr);
    projected->SetPlaneMode(GFCircProfile::PlaneProjected);
    projected->SetPlaneReference(QStringLiteral("Top"));
    notes.clear();
    // The plane mode is read from the profile when the report is made, so the new setting shows
    // without another Fit call.
    circle.ReportResults(notes);
    EXPECT_EQ(notes.last(), QStringLiteral("Points Projected to Plane = Top"));

    LineFit line;
    // The points are added as x = 3, 1, 2. The first one decides which end is Start, and End is
    // the far extreme, not the last point added.
    line.AddData(QString(), Vector(3, 0, 0), 0.0, 0.0);
    line.AddData(QString(), Vector(1, 0, 0), 0.0, 0.0);
    line.AddData(QString(), Vector(2, 0, 0), 0.0, 0.0);
    ASSERT_EQ(line.Fit(true, summary), 1);
    ASSERT_TRUE(line.GetCardinalPts(points, names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Start"), QStringLiteral("End")}));
    EXPECT_LT(points[0].Distance(Vector(3, 0, 0)), 1e-12) << "starts at the first point's end";
    EXPECT_LT(points[1].Distance(Vector(1, 0, 0)), 1e-12);

    ParaboloidFit dish;
    for (int i = 0; i < 30; ++i) {
        const double r = 1.0 + i % 5;
        const double t = 0.7 * i;
        // A dish of focal length f has z = r * r / (4 f), so dividing by 8 means f = 2 and a focal
        // point at (0, 0, 2).
        dish.AddData(QString(), Vector(r * std::cos(t), r * std::sin(t), r * r / 8.0), 0.0, 0.0);
    }
    dish.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
    ASSERT_EQ(dish.Fit(true, summary), 1) << qPrintable(dish.GetLastError());
    ASSERT_TRUE(dish.GetCardinalPts(points, names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Vertex"), QStringLiteral("Focal Pt")}));
    EXPECT_LT(points[0].Distance(Vector(0, 0, 0)), 1e-9);
    EXPECT_LT(points[1].Distance(Vector(0, 0, 2)), 1e-9);
}

} // namespace

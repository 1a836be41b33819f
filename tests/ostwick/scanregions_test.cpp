// Scan regions and scan poly-lines built from host selections.
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Builds regions and line groups from selected points and checks their shape, flags and distances.
// Coordinates and refDistance are in inches, while patch sizes and the result of
// GetRefDistFromCentroid are in metres, so the factor 0.0254 runs through the expected values. New
// perimeters and lines stay marked as new until Refresh, and patch centres are remembered so that
// patches can be rebuilt later. Refused input must return false and leave the existing contents as
// they were.
constexpr double kTol = 1e-9;

VectorArray Points(std::initializer_list<Vector> points) {
    VectorArray array;
    for (const Vector& p : points)
        array.Add(p);
    return array;
}

// Sets a position and no rotation, so an expected distance is simply the one from this point.
Transform InstrumentAt(const Vector& position) {
    Transform t;
    t.SetTranslation(position);
    return t;
}

// Compares each component within an absolute tolerance, because the corners come from trigonometry
// and unit conversion and need not be exact.
void ExpectNear(const Vector& actual, const Vector& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

// The corners average to (15, 5, 0), the centroid behind the reference distances below.
const VectorArray kSquare =
    Points({Vector(10, 0, 0), Vector(20, 0, 0), Vector(20, 10, 0), Vector(10, 10, 0)});

TEST(ScanRegions, PerimeterFromSelectedPointsIsANewClosedRegion) {
    ScanRegions regions;
    EXPECT_FALSE(regions.HasRegionsDefined());
    // The centroid (15, 5, 0) lies 40 inches from the instrument.
    ASSERT_TRUE(regions.AddPerimeterFromSelectedPts(kSquare, InstrumentAt(Vector(15, 5, -40))));
    ASSERT_EQ(regions.GetRegionCount(), 1);
    const ScanRegion& region = regions.GetRegion(0);
    EXPECT_NEAR(region.refDistance, 40.0, kTol);
    EXPECT_EQ(region.pointSpacing, ScanShape::kDefaultPointSpacing);
    ASSERT_EQ(region.GetPerimeterCount(), 1);
    EXPECT_TRUE(region.GetPerimeter(0).perimeterFlag);
    EXPECT_TRUE(region.GetPerimeter(0).newPerimeter);
    EXPECT_EQ(region.GetPerimeter(0).points.GetSize(), 4);

    double metres = 0.0;
    ASSERT_TRUE(region.GetRefDistFromCentroid(InstrumentAt(Vector(15, 5, -40)), metres));
    // 40 inches times 0.0254 gives 1.016 metres. The region's own refDistance holds the same
    // length in inches.
    EXPECT_NEAR(metres, 1.016, kTol);
    ASSERT_TRUE(region.GetRefDistFromCentroid(Transform(), metres));
    // Seen from the origin the centroid is sqrt(15 * 15 + 5 * 5) = sqrt(250), about 15.81 inches
    // away. The result follows the instrument passed in, not the distance kept when the region was
    // made.
    EXPECT_NEAR(metres, std::sqrt(250.0) * 0.0254, kTol);

    int count = 0;
    EXPECT_TRUE(regions.HasRegionsDefined());
    EXPECT_TRUE(regions.HasPerimPtsDefined(count));
    EXPECT_EQ(count, 4);
    // An empty selection is refused before a region is added, so the count stays at 1.
    EXPECT_FALSE(regions.AddPerimeterFromSelectedPts(VectorArray(), Transform()));
    EXPECT_EQ(regions.GetRegionCount(), 1);
}

TEST(ScanRegions, EmptyPerimetersDefineNothing) {
    ScanRegions regions;
    ScanRegion& region = regions.AddRegion();
    region.AddPerimeter();
    double metres = 0.0;
    // Starts at -1 so that the 0 checked below proves the count is written even when the answer is
    // false.
    int count = -1;
    EXPECT_FALSE(region.HasPerimetersDefined());
    EXPECT_FALSE(region.HasNewPerimetersDefined());
    EXPECT_FALSE(region.GetRefDistFromCentroid(Transform(), metres));
    EXPECT_FALSE(regions.HasRegionsDefined());
    EXPECT_FALSE(regions.HasPerimPtsDefined(count));
    EXPECT_EQ(count, 0);
}

TEST(ScanRegions, SelectedPerimetersKeepTheirClosedFlag) {
    ScanRegions regions;
    // The empty selection in the middle is skipped, so the open perimeter ends up in region 1, not
    // 2. The call still succeeds because the others have points; with nothing but empty selections
    // it returns false.
    const QList<SelectedPerimeter> perimeters = {
        {kSquare, true},
        {VectorArray(), true},
        {Points({Vector(0, 0, 0), Vector(1, 0, 0)}), false}};
    ASSERT_TRUE(regions.AddPerimetersFromSelectedPerims(perimeters, Transform()));
    ASSERT_EQ(regions.GetRegionCount(), 2);
    EXPECT_TRUE(regions.GetRegion(0).GetPerimeter(0).perimeterFlag);
    EXPECT_FALSE(regions.GetRegion(1).GetPerimeter(0).perimeterFlag);
    EXPECT_FALSE(regions.AddPerimetersFromSelectedPerims({{VectorArray(), true}}, Transform()));
}

TEST(ScanRegions, ClearAndAddReplacesEverythingButKeepsRegionsOnEmptyInput) {
    ScanRegions regions;
    regions.AddPerimeterFromSelectedPts(kSquare, Transform());
    regions.AddPerimeterFromSelectedPts(kSquare, Transform());
    // The input has to be checked before the old regions are cleared. In the opposite order a
    // mistaken empty selection would wipe out both regions.
    EXPECT_FALSE(regions.ClearRegionsAndAddPerimeterFromVectorArray(VectorArray(), Transform()));
    EXPECT_EQ(regions.GetRegionCount(), 2);
    ASSERT_TRUE(regions.ClearRegionsAndAddPerimeterFromVectorArray(
        Points({Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 0)}), Transform()));
    ASSERT_EQ(regions.GetRegionCount(), 1);
    EXPECT_EQ(regions.GetRegion(0).GetPerimeter(0).points.GetSize(), 3);
}

// With one region and one perimeter, index 0 is the only valid one. An index equal to the count, a
// negative one and one far outside are all refused by exception, for removal as well as for
// reading.
TEST(ScanRegions, IndexOutsideTheListIsAnInvalidArgument) {
    ScanRegions regions;
    regions.AddRegion().AddPerimeter();
    EXPECT_THROW(regions.GetRegion(1), std::invalid_argument);
    EXPECT_THROW(regions.GetRegion(-1), std::invalid_argument);
    EXPECT_THROW(regions.RemoveRegion(3), std::invalid_argument);
    EXPECT_THROW(regions.GetRegion(0).GetPerimeter(1), std::invalid_argument);
    EXPECT_NO_THROW(regions.GetRegion(0).GetPerimeter(0));
}

TEST(ScanRegions, RefreshMarksEveryPerimeterWritten) {
    ScanRegions regions;
    regions.AddPerimeterFromSelectedPts(kSquare, Transform());
    regions.AddPerimeterFromSelectedPts(kSquare, Transform());
    EXPECT_TRUE(regions.GetRegion(1).HasNewPerimetersDefined());
    regions.Refresh();
    // Refresh clears only the new mark. The points remain, so the region still counts as having
    // perimeters.
    EXPECT_FALSE(regions.GetRegion(0).HasNewPerimetersDefined());
    EXPECT_FALSE(regions.GetRegion(1).HasNewPerimetersDefined());
    EXPECT_TRUE(regions.GetRegion(1).HasPerimetersDefined());
}

TEST(ScanRegions, CopiesAreDeep) {
    ScanRegions regions;
    regions.AddPerimeterFromSelectedPts(kSquare, Transform());
    ScanRegions copy = regions;
    // Changes both a nested point list and a plain value in the copy. If the two objects shared
    // their regions, the original would lose its four points.
    copy.GetRegion(0).GetPerimeter(0).points.RemoveAll();
    copy.GetRegion(0).pointSpacing = 0.5;
    EXPECT_EQ(regions.GetRegion(0).GetPerimeter(0).points.GetSize(), 4);
    EXPECT_EQ(regions.GetRegion(0).pointSpacing, ScanShape::kDefaultPointSpacing);
}

TEST(ScanRegions, PatchIsASquareAcrossTheLineOfSight) {
    // Looking along +y from the origin: across is -x, up is +z.
    struct Case {
        double angle;
        Vector corners[4];
    };
    // A size of 0.0254 metres is one inch, so corners lie 0.5 from the centre along each axis. At
    // 90 degrees the square covers the same area but each corner moves to the place of the next,
    // which pins the direction of turning. At 45 degrees the corners sit on the axes, sqrt(0.5) or
    // about 0.707 out.
    const Case cases[] = {
        {0.0,
         {Vector(-0.5, 100, 0.5), Vector(0.5, 100, 0.5), Vector(0.5, 100, -0.5),
          Vector(-0.5, 100, -0.5)}},
        {90.0,
         {Vector(0.5, 100, 0.5), Vector(0.5, 100, -0.5), Vector(-0.5, 100, -0.5),
          Vector(-0.5, 100, 0.5)}},
        {45.0,
         {Vector(0, 100, std::sqrt(0.5)), Vector(std::sqrt(0.5), 100, 0),
          Vector(0, 100, -std::sqrt(0.5)), Vector(-std::sqrt(0.5), 100, 0)}},
    };
    for (const Case& c : cases) {
        VectorArray corners;
        ASSERT_TRUE(ScanRegions::MakePatchCorners(Vector(0, 100, 0), Transform(), 0.0254, c.angle,
                                                  corners));
        ASSERT_EQ(corners.GetSize(), 4);
        for (int i = 0; i < 4; ++i)
            ExpectNear(corners[i], c.corners[i]);
    }
}

// Looking straight up, the line of sight is parallel to the vertical, so the usual up direction
// cannot be projected onto the patch. The test fixes the level plane and the half diagonal of
// sqrt(0.5), but not how the square is turned within that plane.
TEST(ScanRegions, PatchSeenFromBelowIsLevel) {
    VectorArray corners;
    ASSERT_TRUE(ScanRegions::MakePatchCorners(Vector(3, 4, 50), InstrumentAt(Vector(3, 4, 0)),
                                              0.0254, 0.0, corners));
    for (const Vector& corner : corners) {
        EXPECT_NEAR(corner.z, 50.0, kTol);
        EXPECT_NEAR(corner.Distance(Vector(3, 4, 50)), std::sqrt(0.5), kTol);
    }
    // With the centre at the instrument there is no line of sight to set the patch across.
    EXPECT_FALSE(ScanRegions::MakePatchCorners(Vector(3, 4, 0), InstrumentAt(Vector(3, 4, 0)),
                                               0.0254, 0.0, corners));
    // A size of zero would put the four corners on one point.
    EXPECT_FALSE(ScanRegions::MakePatchCorners(Vector(3, 4, 50), Transform(), 0.0, 0.0, corners));
}

TEST(ScanRegions, PatchesFromSelectedPointsAreSavedAndAdjusted) {
    ScanRegions regions;
    regions.AddPerimeterFromSelectedPts(kSquare, Transform());
    const VectorArray centres = Points({Vector(0, 100, 0), Vector(0, 200, 0)});
    // Adds one region per centre behind the existing perimeter region, so the patches are regions
    // 1 and 2, and keeps the centres for a later adjustment.
    ASSERT_TRUE(regions.AddPatchRegionsFromSelectedPts(centres, Transform(), 0.0254, 0.0));
    ASSERT_EQ(regions.GetRegionCount(), 3);
    EXPECT_TRUE(regions.HasSavedPatchPts());
    EXPECT_EQ(regions.GetSavedPatchPts().GetSize(), 2);
    EXPECT_FALSE(regions.GetRegion(0).patchRegion);
    EXPECT_TRUE(regions.GetRegion(1).patchRegion);
    EXPECT_NEAR(regions.GetRegion(2).refDistance, 200.0, kTol);
    // A setting changed by hand after the patch was made; it has to survive the rebuild of the
    // corners below.
    regions.GetRegion(1).pointSpacing = 0.01;

    // Twice the size: corners one inch out; the patch keeps its settings,
    // the perimeter region stays.
    ASSERT_TRUE(regions.AdjustPatchRegionsFromPatchSizeAndSavedPts(Transform(), 0.0508, 0.0,
                                                                   VectorArray()));
    ASSERT_EQ(regions.GetRegionCount(), 3);
    EXPECT_FALSE(regions.GetRegion(0).patchRegion);
    EXPECT_EQ(regions.GetRegion(0).GetPerimeter(0).points.GetSize(), 4);
    EXPECT_EQ(regions.GetRegion(1).pointSpacing, 0.01);
    // 0.0508 metres is two inches, so the first corner moves from 0.5 to 1 inch off the centre in
    // both x and z.
    ExpectNear(regions.GetRegion(1).GetPerimeter(0).points[0], Vector(-1, 100, 1));
    ExpectNear(regions.GetRegion(2).GetPerimeter(0).points[0], Vector(-1, 200, 1));

    // Centres given by the caller replace the saved ones.
    ASSERT_TRUE(regions.AdjustPatchRegionsFromPatchSizeAndSavedPts(Transform(), 0.0254, 0.0,
                                                                   Points({Vector(0, 50, 0)})));
    // One given centre takes the place of two saved ones, leaving the perimeter region and a
    // single patch.
    ASSERT_EQ(regions.GetRegionCount(), 2);
    ExpectNear(regions.GetRegion(1).GetPerimeter(0).points[0], Vector(-0.5, 50, 0.5));
    EXPECT_EQ(regions.GetSavedPatchPts().GetSize(), 1);
}

TEST(ScanRegions, BadPatchesChangeNothing) {
    ScanRegions regions;
    // The first centre is usable and the second coincides with the instrument. The batch is all or
    // nothing: one bad centre keeps the good one from being added or saved.
    const VectorArray centres = Points({Vector(0, 100, 0), Vector(0, 0, 0)});
    EXPECT_FALSE(regions.AddPatchRegionsFromSelectedPts(centres, Transform(), 0.0254, 0.0))
        << "a centre at the instrument";
    EXPECT_FALSE(
        regions.AddPatchRegionsFromSelectedPts(Points({Vector(0, 1, 0)}), Transform(), -1.0, 0.0));
    EXPECT_EQ(regions.GetRegionCount(), 0);
    EXPECT_FALSE(regions.HasSavedPatchPts());
    EXPECT_FALSE(regions.AdjustPatchRegionsFromPatchSizeAndSavedPts(Transform(), 0.0254, 0.0,
                                                                    VectorArray()));

    ASSERT_TRUE(regions.AddPatchRegionsFromSelectedPts(Points({Vector(0, 1, 0)}), Transform(),
                                                       0.0254, 0.0));
    // A bad size is refused while a patch exists, and that patch must still be there afterwards.
    // Removing old patches before checking the size would lose it.
    EXPECT_FALSE(
        regions.AdjustPatchRegionsFromPatchSizeAndSavedPts(Transform(), 0.0, 0.0, VectorArray()));
    EXPECT_EQ(regions.GetRegionCount(), 1);
    // Clearing the regions also forgets the saved centres, so a later adjustment cannot bring old
    // patches back.
    regions.ClearAllRegions();
    EXPECT_FALSE(regions.HasSavedPatchPts());
}

TEST(ScanPolyLines, LinesFromSelectedPoints) {
    ScanPolyLines lines;
    EXPECT_FALSE(lines.AddPolyLineFromSelectedPts(Points({Vector(1, 0, 0)}), Transform()));
    EXPECT_FALSE(lines.HasPolyLinesDefined());
    // The two points average to (0, 0, 10), which is 30 inches from the instrument. The lone point
    // tried before is refused, since a line needs two.
    ASSERT_TRUE(lines.AddPolyLineFromSelectedPts(Points({Vector(0, 0, 0), Vector(0, 0, 20)}),
                                                 InstrumentAt(Vector(0, 30, 10))));
    ASSERT_EQ(lines.GetPolyLinesCount(), 1);
    const PolyLines& group = lines.GetPolyLines(0);
    EXPECT_NEAR(group.refDistance, 30.0, kTol);
    EXPECT_EQ(group.lineWidth, ScanShape::kDefaultLineWidth);
    ASSERT_EQ(group.GetLineCount(), 1);
    EXPECT_TRUE(group.GetLine(0).newLine);
    EXPECT_TRUE(lines.HasPolyLinesDefined());
    EXPECT_TRUE(group.HasNewLinesDefined());
    // The group reference taken earlier is read again after this call, so Refresh has to update
    // the lines in place and not rebuild the groups.
    lines.Refresh();
    EXPECT_FALSE(group.HasNewLinesDefined());
    EXPECT_TRUE(group.HasLinesDefined());
    EXPECT_THROW(lines.GetPolyLines(1), std::invalid_argument);
    EXPECT_THROW(group.GetLine(1), std::invalid_argument);
}

TEST(ScanPolyLines, ClosedPerimetersReturnToTheirStart) {
    ScanPolyLines lines;
    const VectorArray triangle = Points({Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)});
    // Covers the same triangle closed and open, plus a single point. The closed one gets its first
    // point repeated at the end, 3 + 1 = 4 points; the open one keeps 3, and the single point is
    // dropped even though it is marked closed.
    const QList<SelectedPerimeter> perimeters = {
        {triangle, true}, {triangle, false}, {Points({Vector(5, 5, 5)}), true}};
    ASSERT_TRUE(lines.AddPolyLineFromSelectedPerims(perimeters, Transform()));
    ASSERT_EQ(lines.GetPolyLinesCount(), 2) << "a single point makes no line";
    const VectorArray& closed = lines.GetPolyLines(0).GetLine(0).points;
    ASSERT_EQ(closed.GetSize(), 4);
    EXPECT_EQ(closed[3], Vector(0, 0, 0));
    EXPECT_EQ(lines.GetPolyLines(1).GetLine(0).points.GetSize(), 3);

    EXPECT_FALSE(lines.ClearLinesAndAddLineFromVectorArray(VectorArray(), Transform()));
    EXPECT_EQ(lines.GetPolyLinesCount(), 2);
    // Replaces both groups with one. The reference to the closed line's points must not be used
    // after this, because the group it pointed into is gone.
    ASSERT_TRUE(lines.ClearLinesAndAddLineFromVectorArray(triangle, Transform()));
    EXPECT_EQ(lines.GetPolyLinesCount(), 1);
    lines.ClearAllPolyLines();
    EXPECT_FALSE(lines.HasPolyLinesDefined());
}

} // namespace

// The total station's perimeter scans: the scan lines laid in closed and
// open perimeters, the plane fit under them, and the point-by-point scan on
// a fake station.
#include "kestrane/base/perimeterscanparams.h"
#include "kestrane/drivers/totalstation/fitplane.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationscan.h"
#include "tslinkfixture.h"

#include <cmath>

using Station = FakeGeoComStation;

namespace {

constexpr double kMetresPerInch = 0.0254;

VectorArray Points(std::initializer_list<Vector> points) {
    VectorArray array;
    for (const Vector& point : points)
        array.Add(point);
    return array;
}

// Lengths of the record in inches, as the scan works in them.
PerimeterScanParams ParamsInInches(double lineSpacing, double lineLength, double pointSpacing) {
    // The record is stored in metres while the perimeter points in these tests are already in
    // inches, so only the lengths are converted here: a line spacing of 1.0 goes in as 0.0254.
    PerimeterScanParams params;
    params.lineSpacing = lineSpacing * kMetresPerInch;
    params.lineLength = lineLength * kMetresPerInch;
    params.pointSpacing = pointSpacing * kMetresPerInch;
    params.gridRotation = 0.0;
    return params;
}

Vector Middle(const ScanLine& line) {
    return (line.start + line.end) * 0.5;
}

} // namespace

class PerimeterScanGeometryTest : public ::testing::Test {
protected:
    // The driver is given the address of the callback, so the callback is declared first: members
    // are destroyed in reverse order, which keeps it alive as long as the driver.
    RecordingCallBack callback;
    RuvavTotalStationLowLevel driver{&callback, 17};
    MessageBoxScript boxes{QList<int>{}};
};

TEST_F(PerimeterScanGeometryTest, ATriangleFacingTheStationIsFilledWithParallelLines) {
    for (bool serpentine : {false, true}) {
        PerimeterScanParams params = ParamsInInches(1.0, 0.5, 0.1);
        params.serpentine = serpentine;
        RuvavTotalStationScan scan(&driver, params);
        scan.isArea = 1;
        scan.perimeter = Points({{100.0, 0.0, 0.0}, {100.0, 10.0, 0.0}, {100.0, 0.0, 10.0}});
        ASSERT_TRUE(scan.PrepareScanLines());
        // Both legs of the triangle are 10 inches long. At a spacing of 1 inch a sweep along a leg
        // has nine positions strictly inside, which is the lowest line count accepted.
        ASSERT_GE(scan.lines.size(), 9u);
        // Middles also shift along the lines as the triangle narrows, so their distance is taken
        // along this normal alone: the lines must stand 1 inch apart on it, and the sign shows
        // that the sweep keeps one direction.
        const Vector w = scan.lines[0]->sweepNormal;
        const Vector first = (scan.lines[0]->end - scan.lines[0]->start).Normalized();
        for (std::size_t i = 0; i < scan.lines.size(); ++i) {
            const ScanLine& line = *scan.lines[i];
            const Vector along = (line.end - line.start).Normalized();
            // Parallel to each other, in the triangle's plane.
            EXPECT_NEAR(std::abs(along.Dot(first)), 1.0, 1e-9);
            EXPECT_NEAR(line.start.x, 100.0, 1e-9);
            EXPECT_NEAR(line.end.x, 100.0, 1e-9);
            const bool reversed = serpentine && i % 2 == 1;
            EXPECT_EQ(line.reversed, reversed ? 1 : 0);
            EXPECT_GT(along.Dot(first) * (reversed ? -1.0 : 1.0), 0.0) << i;
            if (i > 0) {
                // A spacing apart, in order from one side to the other.
                EXPECT_NEAR((Middle(line) - Middle(*scan.lines[i - 1])).Dot(w), 1.0, 1e-9) << i;
            }
        }
    }
}

TEST_F(PerimeterScanGeometryTest, TwoPointsOfAClosedPerimeterMakeOneLine) {
    RuvavTotalStationScan scan(&driver, ParamsInInches(1.0, 0.5, 0.1));
    scan.isArea = 1;
    scan.perimeter = Points({{100.0, 0.0, 0.0}, {100.0, 3.0, 1.0}});
    ASSERT_TRUE(scan.PrepareScanLines());
    ASSERT_EQ(scan.lines.size(), 1u);
    EXPECT_EQ(scan.lines[0]->start, Vector(100.0, 0.0, 0.0));
    EXPECT_EQ(scan.lines[0]->end, Vector(100.0, 3.0, 1.0));
}

TEST_F(PerimeterScanGeometryTest, AnOpenPerimeterIsCrossedAtEverySpacing) {
    RuvavTotalStationScan scan(&driver, ParamsInInches(0.25, 0.5, 0.1));
    scan.perimeter = Points({{100.0, 0.0, 0.0}, {100.0, 1.0, 0.0}});
    ASSERT_TRUE(scan.PrepareScanLines());
    // The corridor is 1 inch long and both of its ends get a line: 0, 0.25, 0.5, 0.75 and 1.0, so
    // five lines and not four.
    ASSERT_EQ(scan.lines.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_TRUE(Middle(*scan.lines[k]).IsEqual(Vector(100.0, 0.25 * k, 0.0), 1e-9)) << k;
        // Across the corridor and the line of sight, shortened by the sine of
        // the angle between them.
        EXPECT_NEAR(scan.lines[k]->start.Distance(scan.lines[k]->end), 0.5, 1e-4);
        EXPECT_NEAR((scan.lines[k]->end - scan.lines[k]->start).y, 0.0, 1e-9);
    }
}

TEST_F(PerimeterScanGeometryTest, AStraightCorridorHasNoFanAndABendHasOne) {
    const struct {
        VectorArray points;
        bool fan;
    } cases[] = {
        {Points({{100.0, 0.0, 0.0}, {100.0, 1.0, 0.0}, {100.0, 2.0, 0.0}}), false},
        {Points({{100.0, 0.0, 0.0}, {100.0, 1.0, 0.0}, {100.0, 1.0, 1.0}}), true},
    };
    for (const auto& c : cases) {
        RuvavTotalStationScan scan(&driver, ParamsInInches(0.5, 2.0, 0.1));
        scan.perimeter = c.points;
        ASSERT_TRUE(scan.PrepareScanLines());
        // Fan lines run from the bend out by half the line length.
        int fanLines = 0;
        // Length tells the two kinds apart: cross lines come out close to the full 2 inches, fan
        // lines close to 1. Each 1 inch segment is crossed at 0, 0.5 and 1, so the shared corner
        // counts twice and the total is six.
        for (const auto& line : scan.lines)
            if (std::abs(line->start.Distance(line->end) - 1.0) < 1e-3)
                ++fanLines;
        // Three cross lines on each segment.
        EXPECT_EQ(int(scan.lines.size()) - fanLines, 6);
        EXPECT_EQ(fanLines > 0, c.fan);
    }
}

TEST_F(PerimeterScanGeometryTest, CollinearFarthestPointsCannotBeFitted) {
    RuvavTotalStationScan scan(&driver, ParamsInInches(1.0, 0.5, 0.1));
    scan.isArea = 1;
    scan.perimeter = Points({{100.0, 0.0, 0.0}, {100.0, 1.0, 0.0}, {100.0, 3.0, 0.0}});
    EXPECT_FALSE(scan.Perform());
    // The three points lie on one line along y and so fix no plane. The texts are compared as a
    // whole list, so an extra box, a missing one or another order fails as well.
    QStringList texts;
    for (const MessageBoxRecord& box : boxes.Boxes())
        texts.append(box.text);
    EXPECT_EQ(texts, QStringList({QStringLiteral("Insufficient Data To Fit"),
                                  QStringLiteral("Problem fitting an approximate plane to the "
                                                 "perimeter."),
                                  QStringLiteral("Problem generating scan lines.")}));
    EXPECT_FALSE(scan.running);
}

TEST_F(PerimeterScanGeometryTest, ASweepNeedsASpacingAndEndsAtItsLineLimit) {
    const Vector triangle[] = {{100.0, 0.0, 0.0}, {100.0, 100.0, 0.0}, {100.0, 0.0, 100.0}};
    // With no spacing a sweep would never advance, so the scan is refused. Only the last box is
    // looked at, and the emptiness check must come first because last() needs an element.
    RuvavTotalStationScan refused(&driver, ParamsInInches(0.0, 0.5, 0.1));
    refused.isArea = 1;
    refused.perimeter = Points({triangle[0], triangle[1], triangle[2]});
    EXPECT_FALSE(refused.Perform());
    ASSERT_FALSE(boxes.Boxes().isEmpty());
    EXPECT_EQ(boxes.Boxes().last().text, QStringLiteral("Problem generating scan lines."));

    RuvavTotalStationScan dense(&driver, ParamsInInches(0.001, 0.5, 0.1));
    dense.isArea = 1;
    dense.perimeter = refused.perimeter;
    ASSERT_TRUE(dense.PrepareScanLines());
    EXPECT_EQ(int(dense.lines.size()), RuvavTotalStationScan::kMaximumLines);
}

TEST_F(PerimeterScanGeometryTest, ScanLinesAreShownToTheHostWhenAsked) {
    PerimeterScanParams params = ParamsInInches(0.25, 0.5, 0.1);
    params.showScanlines = true;
    RuvavTotalStationScan scan(&driver, params);
    scan.perimeter = Points({{100.0, 0.0, 0.0}, {100.0, 1.0, 0.0}});
    ASSERT_TRUE(scan.PrepareScanLines());
    EXPECT_EQ(callback.Count("OnMeasurementLineForVX"), 5);
}

TEST(FitPlaneTest, NoisyPointsGiveTheirPlaneAndRms) {
    // z = 0.1 x + 0.2 y + 5 with a known alternating offset along z.
    VectorArray points;
    double sumOfSquares = 0.0;
    const Vector normal = Vector(-0.1, -0.2, 1.0).Normalized();
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 5; ++j) {
            const double x = 3.0 * i;
            const double y = 2.0 * j;
            const double noise = ((i + j) % 2 == 0 ? 0.01 : -0.01);
            points.Add(Vector(x, y, 0.1 * x + 0.2 * y + 5.0 + noise));
            sumOfSquares += std::pow(noise * normal.z, 2);
        }
    }
    FitPlane plane;
    Transform frame;
    double rms = 0.0;
    ASSERT_TRUE(plane.Fit(&points, frame, rms));
    EXPECT_LT(frame.GetZAxis().AngleBetweenIgnoreSign(normal), 0.05);
    // The value compared is the root of the summed squares, with no division by the count. Each of
    // the 30 points is off by 0.01 times the normal's z part, about 0.00976, which gives 0.0535; a
    // mean would give 0.00976 and miss by more than the 0.01 allowed.
    EXPECT_NEAR(rms, std::sqrt(sumOfSquares), 0.01);
    EXPECT_GT(rms, 0.0);
    const Vector origin = frame.GetTranslation();
    EXPECT_NEAR(origin.z, 0.1 * origin.x + 0.2 * origin.y + 5.0, 0.01);
    EXPECT_NEAR(plane.A * origin.x + plane.B * origin.y + plane.C * origin.z + plane.D, 0.0, 1e-9);
    EXPECT_EQ(plane.report.size(), 32);
    EXPECT_TRUE(plane.report.last().startsWith(QStringLiteral("A = ")));

    FitPlane three;
    VectorArray corners = Points({{0.0, 0.0, 1.0}, {1.0, 0.0, 1.0}, {0.0, 1.0, 1.0}});
    ASSERT_TRUE(three.Fit(&corners, frame, rms));
    // Three points determine their plane exactly. frame and rms are reused from the noisy fit, so
    // a result of 0 also shows that rms is written again.
    EXPECT_EQ(rms, 0.0);
    EXPECT_EQ(three.report.first(), QStringLiteral("3 Points used to define plane:"));
    EXPECT_NEAR(std::abs(frame.GetZAxis().z), 1.0, 1e-12);
}

class TotalStationPerimeterScanTest : public TotalStationLinkTest {};

TEST_P(TotalStationPerimeterScanTest, TheStationTurnsAndMeasuresEveryPointReflectorless) {
    Start();
    driver->scanRegions.ClearRegionsAndAddPerimeterFromVectorArray(
        Points({{100.0, 0.0, 0.0}, {100.0, 0.0025, 0.0}}), Transform());
    station->Script(2108, {Station::Reply(0, "0.1,1.5,2.5")});
    PerimeterScanParams params = ParamsInInches(1.0, 0.5, 0.0);
    EXPECT_TRUE(driver->MeasureScanRegions(params));
    // A point spacing of 0 steps by 0.001: 0, 0.001, 0.002 and the end.
    EXPECT_EQ(station->RequestCount(9027), 4);
    EXPECT_EQ(station->RequestCount(2108), 4);
    EXPECT_EQ(callback.Count("OnDataReady"), 4);
    QList<QByteArray> targetTypes;
    // Keeping only the 17021 requests of the whole scan shows that the target type is set twice in
    // all, not around each of the four points.
    for (const QByteArray& line : station->Requests())
        if (Station::RpcOf(line) == 17021)
            targetTypes.append(line);
    EXPECT_EQ(targetTypes, Lines({GeoCom::SetTargetType(1), GeoCom::SetTargetType(0)}));
    EXPECT_EQ(station->Requests().first(), GeoCom::SetTargetType(1).toLatin1());

    station->ClearRequests();
    // The second measurement is refused, so the scan stops after two turns out of four. The
    // prepared IDOK answers the box that reports it.
    station->Script(2108, {Station::Reply(0, "0.1,1.5,2.5"), Station::Reply(3)});
    boxes.Plan(IDOK);
    EXPECT_FALSE(driver->MeasureScanRegions(params));
    EXPECT_EQ(station->RequestCount(9027), 2);
    ASSERT_FALSE(boxes.Boxes().isEmpty());
    EXPECT_EQ(boxes.Boxes().last().text, QStringLiteral("Scan Cancelled by User"));
    EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Perimeter Scan"));
    // The target type is put back on the failing path too; otherwise the station would stay
    // reflectorless after a stopped scan.
    EXPECT_EQ(station->Requests().last(), GeoCom::SetTargetType(0).toLatin1());
}

// Every test of the suite runs once on each link, and its name ends in Tcp or Pty.
INSTANTIATE_TEST_SUITE_P(Links, TotalStationPerimeterScanTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty),
                         [](const auto& info) {
                             return info.param == Station::Link::Tcp ? std::string("Tcp")
                                                                     : std::string("Pty");
                         });

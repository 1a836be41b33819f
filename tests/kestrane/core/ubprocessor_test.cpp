/*
 * Feeds hand-made tracker samples to a UBProcessor and checks the averaged points and frames,
 * their RMS, the accept-or-refuse decision and what ends up stored. Samples enter as distance in
 * metres plus two angles in degrees, are averaged into a point in inches and an RMS in metres, and
 * are then judged against a ppm tolerance before the point is stored. Dialogs and message boxes
 * are answered by script objects that have to exist before the call that opens the box. The length
 * unit, the application settings and the language table are shared by the whole process, so the
 * fixtures put the unit and the language back after a test.
 */
#include "kestrane/core/ubprocessor.h"

#include "framework/settings.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerwrapperlink.h"
#include "kestrane/dialogs/ddiscretepttolexceededwarning.h"
#include "kestrane/dialogs/dfittolexceededwarning.h"
#include "ulvo/ulvolang.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Metres per inch. Expected points are written in inches, while sample distances and RMS values
// are in metres, so this factor appears wherever the two meet.
constexpr double kInch = 0.0254;

// A sample at a Cartesian point given in inches.
Vector DhvOfInches(const Vector& xyz) {
    // Scaling comes before the conversion so that the distance comes out in metres; the angles do
    // not depend on the scale.
    return (xyz * kInch).XYZtoRTP();
}

// Compares axis by axis, so the tolerance bounds each component rather than the distance between
// the two points.
void ExpectNear(const Vector& actual, const Vector& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Stands in for the tracker link: it records the RMS values it is handed and answers with a
// verdict the test can change between calls, which makes the monitor's veto testable without a
// device.
class FakeWrapper : public TrackerWrapperLink {
public:
    bool IsActiveTarget6D() override { return is6D; }
    bool ShowRMSInMonitor(double rms) override {
        shown.append(rms);
        return verdict;
    }

    // Off by default, so attaching the wrapper alone leaves ProcessDiscretePt on the point path; a
    // test sets it to get a frame.
    bool is6D = false;
    bool verdict = true;
    // In call order, NaN included. The size shows how often the monitor was asked, the entries
    // what it was told.
    QList<double> shown;
};

// Reaches the counters and the sample set through inheritance and records the RMS notifications.
// The defaults switch both quiet modes off, so an RMS out of tolerance leads to a question.
class TestProcessor : public UBProcessor {
public:
    TestProcessor(bool quietMode = false, bool quietModeMin = false, double quietModeMinVal = 0.0)
        : UBProcessor(quietMode, quietModeMin, quietModeMinVal) {}

    void OnRMSUpdate(const double& rms) override { reported.append(rms); }

    // Counts the samples taken and also the averaged point stored from them: four samples
    // processed into one point give 5.
    int PointsReceived() const { return m_pointsReceived; }
    std::int64_t SampleCount() const { return m_sampleSet.GetSize(); }

    // Delivers samples the way a driver does, all of them taken.
    void Deliver(TkrDataSet& incoming) {
        bool done = false;
        // The needed count is what is already held plus what arrives, so nothing is trimmed as
        // surplus. With 3 held and 4 arriving it asks for 7.
        OnDiscreteData(incoming, int(SampleCount() + incoming.GetSize()), done);
    }
    void DeliverInches(const QList<Vector>& points) {
        TkrDataSet incoming;
        for (const Vector& p : points)
            incoming.AddPt(DhvOfInches(p), 0.0);
        Deliver(incoming);
    }
    // Pairs the lists by index and loops over the points, so there must be at least as many
    // rotations as points.
    void DeliverFrames(const QList<Vector>& points, const QList<Vector>& rotations) {
        TkrDataSet incoming;
        for (int i = 0; i < points.size(); ++i)
            incoming.AddPt(DhvOfInches(points[i]), rotations[i].x, rotations[i].y, rotations[i].z,
                           0.0);
        Deliver(incoming);
    }

    QList<double> reported;
};

class UBProcessorTest : public ::testing::Test {
protected:
    // The unit is a process-wide setting that several tests overwrite. Without the save here and
    // the restore in TearDown, the dialog texts of later tests would depend on the order of the
    // run.
    void SetUp() override { m_savedUnit = Units::distunit; }
    void TearDown() override { Units::distunit = m_savedUnit; }

private:
    int m_savedUnit = 1;
};

// Four corners of a 2-inch square at z = 50 inches.
const QList<Vector> kSquare = {Vector(100, 0, 50), Vector(102, 0, 50), Vector(100, 2, 50),
                               Vector(102, 2, 50)};

// --- single-point results ---------------------------------------------------

TEST_F(UBProcessorTest, NoSamplesGiveNoResult) {
    TestProcessor processor;
    Vector xyz, dhv;
    double rms = 0.0;
    // Starts at a value no empty set could produce, so the later check for 0 shows that the count
    // is written even when the call fails.
    int filteredOut = 7;
    bool available = false;
    EXPECT_FALSE(processor.GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, true, 3.0,
                                                            false, false, available));
    EXPECT_EQ(filteredOut, 0);
    double magnitude = 0.0;
    EXPECT_FALSE(processor.GetAvgRotationMagnitudeFromTkrData(magnitude));
}

TEST_F(UBProcessorTest, OneSampleIsTakenAsItIs) {
    // The filter is on with sigma 0, which rejects a set of several samples completely (see
    // OverFilteredSamplesShowTheErrorBoxAndFail). Success here shows that a lone sample goes past
    // the filter.
    TestProcessor processor;
    TkrDataSet incoming;
    incoming.AddPt(Vector(5.0, -30.0, 70.0), 0.0);
    processor.Deliver(incoming);

    Vector xyz, dhv;
    double rms = 1.0;
    int filteredOut = 0;
    bool available = false;
    // dhvFromXyz would bring the angle to 330: the one sample ignores it.
    ASSERT_TRUE(processor.GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, true, 0.0,
                                                           true, true, available));
    EXPECT_EQ(dhv, Vector(5.0, -30.0, 70.0));
    // The point comes back in inches although the distance in dhv stays in metres, hence the
    // division.
    ExpectNear(xyz, Vector(5.0, -30.0, 70.0).RTPtoXYZ() / kInch);
    EXPECT_EQ(rms, 0.0);
    // A single delivered sample counts as having a known RMS of 0. That differs from a single
    // sample left over by the filter, whose RMS is unknown.
    EXPECT_TRUE(available);
    EXPECT_EQ(filteredOut, 0);
}

TEST_F(UBProcessorTest, SeveralSamplesGiveMeanAndRmsInMetres) {
    TestProcessor processor;
    processor.DeliverInches(kSquare);

    Vector xyz, dhv;
    double rms = 0.0;
    int filteredOut = 0;
    bool available = false;
    ASSERT_TRUE(processor.GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, false, 3.0,
                                                           false, false, available));
    ExpectNear(xyz, Vector(101, 1, 50));
    // With dhvFromXyz off, dhv is the mean of the samples' own distances and angles, which differs
    // slightly from the distance and angles of the mean point.
    Vector meanDhv;
    for (const Vector& p : kSquare)
        meanDhv += DhvOfInches(p) / 4.0;
    ExpectNear(dhv, meanDhv);
    // Per-axis deviations sqrt(4/3), sqrt(4/3), 0 inches.
    EXPECT_TRUE(available);
    // The x values 100, 102, 100, 102 deviate by 1 from 101; the squares sum to 4 and are divided
    // by n - 1 = 3. The same holds for y, so the variances add to 8/3 and the RMS is about 1.633
    // inches or 0.0415 m.
    EXPECT_NEAR(rms, std::sqrt(8.0 / 3.0) * kInch, 1e-12);
    EXPECT_EQ(filteredOut, 0);
}

TEST_F(UBProcessorTest, DhvFromXyzIsTheMeanPointInMetres) {
    TestProcessor processor;
    processor.DeliverInches(kSquare);
    Vector xyz, dhv;
    double rms = 0.0;
    int filteredOut = 0;
    bool available = false;
    ASSERT_TRUE(processor.GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, false, 3.0,
                                                           true, false, available));
    // Here the mean point is converted back, so dhv and xyz describe exactly the same place. The
    // distance is again in metres.
    ExpectNear(dhv, (Vector(101, 1, 50) * kInch).XYZtoRTP());
}

TEST_F(UBProcessorTest, UnwrappedAveragesTheAnglesInTheirPrincipalRange) {
    // The same two samples go through both settings, so a difference in the result can come only
    // from the unwrapping.
    for (const bool unwrapped : {false, true}) {
        SCOPED_TRACE(unwrapped);
        TestProcessor processor;
        TkrDataSet incoming;
        incoming.AddPt(Vector(10.0, -10.0, 80.0), 0.0);
        incoming.AddPt(Vector(10.0, -20.0, 80.0), 0.0);
        processor.Deliver(incoming);
        Vector xyz, dhv;
        double rms = 0.0;
        int filteredOut = 0;
        bool available = false;
        ASSERT_TRUE(processor.GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, false,
                                                               3.0, false, unwrapped, available));
        // Unwrapped, -10 and -20 become 350 and 340 and average to 345; left as delivered they
        // average to -15. Both name the same direction, so this checks the range and not the
        // geometry.
        EXPECT_NEAR(dhv.y, unwrapped ? 345.0 : -15.0, 1e-9);
        EXPECT_NEAR(dhv.x, 10.0, 1e-9);
    }
}

// The horizontal angle is averaged on the circle. Sets that do not cross
// the seam of their range give the plain mean to the last bit.
TEST_F(UBProcessorTest, HorizontalAngleSeamTable) {
    // Expected means come from carrying the angles past the seam before averaging. For 359.9,
    // 359.95 and 0.2 the last counts as 360.2, the sum is 1080.05 and the mean 360.01667, that is
    // 0.01667. For 179.99, -179.9 and -179.95 the negatives count as 180.1 and 180.05, giving
    // 180.04667, that is -179.95333. Rows that do not cross carry an unused 0.0.
    const struct {
        const char* name;
        QList<double> h; // degrees, as the samples carry them
        bool unwrapped;
        // Chooses the kind of check: closeness to the expected angle for sets across the seam,
        // bit-for-bit equality with the ordinary average for the others.
        bool crossesSeam;
        double expected; // for the sets that cross their seam
    } cases[] = {
        {"either side of 0/360", {359.9999, 0.0001}, false, true, 0.0},
        {"either side of 0/360, unwrapped", {359.9999, 0.0001}, true, true, 0.0},
        {"three, mean beyond 360", {359.9, 359.95, 0.2}, false, true, 0.0166666666666667},
        {"three, mostly above 0", {0.3, 359.8, 0.1}, false, true, 0.0666666666666667},
        {"either side of 180, signed", {-179.9999, 179.9999}, false, true, 180.0},
        {"either side of 180, signed, mean beyond 180",
         {179.99, -179.9, -179.95},
         false,
         true,
         -179.9533333333333},
        {"either side of 0, signed", {-0.0002, 0.0001}, false, false, 0.0},
        {"near 360 only", {359.9998, 359.9999, 359.99995}, false, false, 0.0},
        {"near 0 only", {0.0001, 0.0003, 0.0002}, false, false, 0.0},
        {"anywhere else", {123.4567, 123.4571, 123.4569, 123.4566}, false, false, 0.0},
        {"anywhere else, unwrapped", {271.25, 271.2503}, true, false, 0.0},
        {"signed, away from the seam", {-15.1, -14.9, -15.05}, false, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProcessor processor;
        TkrDataSet incoming;
        // A second copy of the samples, needed because the delivery empties the incoming set and
        // the plain mean is computed afterwards.
        VectorArray stored;
        for (const double h : c.h) {
            incoming.AddPt(Vector(10.0, h, 80.0), 0.0);
            stored.Add(Vector(10.0, h, 80.0));
        }
        processor.Deliver(incoming);
        Vector xyz, dhv;
        double rms = 0.0;
        int filteredOut = 0;
        bool available = false;
        ASSERT_TRUE(processor.GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, false,
                                                               3.0, false, c.unwrapped, available));
        if (c.crossesSeam) {
            // The difference is taken modulo 360, so a result such as 359.9999999999 still counts
            // as equal to 0, and -180 as equal to 180.
            EXPECT_NEAR(std::remainder(dhv.y - c.expected, 360.0), 0.0, 1e-9) << dhv.y;
            // The mean angles point where the mean point lies, not across the tracker.
            EXPECT_LT((dhv.RTPtoXYZ() / kInch).Distance(xyz), 0.01);
            // The range the result must lie in follows from the samples, judged by the first and
            // last angle. A new signed row that crosses the seam therefore needs its negative
            // angle at one of the two ends.
            const bool signedRange = c.h.first() < 0.0 || c.h.last() < 0.0;
            EXPECT_TRUE(signedRange ? dhv.y > -180.0 && dhv.y <= 180.0
                                    : dhv.y >= 0.0 && dhv.y < 360.0)
                << dhv.y;
        } else {
            // Repeats the averaging by hand. For unwrapped rows the samples make the same trip
            // through Cartesian coordinates, since the comparison below is exact and a skipped
            // conversion would change the last bits.
            VectorArray dhvs;
            for (int i = 0; i < stored.GetSize(); ++i)
                dhvs.Add(c.unwrapped ? stored[i].RTPtoXYZ().XYZtoRTP() : stored[i]);
            const Vector plain = dhvs.Average();
            EXPECT_EQ(dhv.x, plain.x);
            EXPECT_EQ(dhv.y, plain.y);
            EXPECT_EQ(dhv.z, plain.z);
        }
    }
}

// A point measured across the seam is stored where it was measured, also
// as a 6D frame and after the sigma filter.
TEST_F(UBProcessorTest, PointsAcrossTheSeamAreStoredWhereTheyWereMeasured) {
    // Halfway between 359.9999 and 0.0001 degrees lies 0. An ordinary mean would give 180 and put
    // the point on the opposite side of the tracker.
    const Vector expected = Vector(10.0, 0.0, 80.0).RTPtoXYZ() / kInch;
    {
        TestProcessor processor;
        TkrDataSet incoming;
        incoming.AddPt(Vector(10.0, 359.9999, 80.0), 0.0);
        incoming.AddPt(Vector(10.0, 0.0001, 80.0), 0.0);
        processor.Deliver(incoming);
        Vector xyz, dhv, rotation;
        double rms = 0.0;
        int filteredOut = 0;
        // A million ppm allows an RMS as large as the measured distance, so the tolerance check
        // passes without a dialog and only the averaging is under test.
        ASSERT_TRUE(processor.ProcessDiscretePt(1e6, xyz, dhv, rms, rotation, filteredOut, false,
                                                3.0, false, false, false, QStringLiteral("p")));
        ASSERT_EQ(processor.GetStoredDataSet().GetSize(), 1);
        EXPECT_LT(processor.GetStoredDataSet().GetAt(0)->Getxyz().Distance(expected), 1e-6);
    }
    {
        TestProcessor processor;
        TkrDataSet incoming;
        // Both samples carry the same rotation, so the frame path is taken with nothing to average
        // but the position.
        incoming.AddPt(Vector(10.0, 359.9999, 80.0), 0.0, 0.0, 5.0, 0.0);
        incoming.AddPt(Vector(10.0, 0.0001, 80.0), 0.0, 0.0, 5.0, 0.0);
        processor.Deliver(incoming);
        Vector xyz, dhv, rotation;
        double positionRms = 0.0;
        double rotationRms = 0.0;
        int filteredOut = 0;
        bool available = false;
        ASSERT_TRUE(processor.GetSingleFrameResultsFromTkrData(xyz, dhv, rotation, positionRms,
                                                               rotationRms, filteredOut, false, 3.0,
                                                               false, available));
        EXPECT_NEAR(std::remainder(dhv.y, 360.0), 0.0, 1e-9) << dhv.y;
    }
    {
        // Four close samples either side of the seam and one far out.
        TestProcessor processor;
        TkrDataSet incoming;
        for (const double h : {359.9999, 0.0001, 359.9998, 0.0002})
            incoming.AddPt(Vector(10.0, h, 80.0), 0.0);
        // One sample of five lying d away from the rest deviates from the mean by 0.8 d, with an
        // RMS of about 0.447 d. That is 1.79 times the RMS, so sigma 1.5 drops it, while the close
        // four sit at about 0.45 times and stay.
        incoming.AddPt(Vector(10.0, 0.5, 80.0), 0.0);
        processor.Deliver(incoming);
        Vector xyz, dhv;
        double rms = 0.0;
        int filteredOut = 0;
        bool available = false;
        ASSERT_TRUE(processor.GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, true,
                                                               1.5, false, false, available));
        EXPECT_EQ(filteredOut, 1);
        EXPECT_NEAR(std::remainder(dhv.y, 360.0), 0.0, 1e-9) << dhv.y;
    }
}

TEST_F(UBProcessorTest, SigmaFilterLeavesOutSamplesBeyondSigmaTimesRms) {
    // Mean x 102; deviations -2 (four times) and +8; rms sqrt(20) = 4.47 inches.
    const QList<Vector> samples = {Vector(100, 0, 50), Vector(100, 0, 50), Vector(100, 0, 50),
                                   Vector(100, 0, 50), Vector(110, 0, 50)};
    // The ratios to the RMS are 8 / 4.47 = 1.79 for the far sample and 2 / 4.47 = 0.45 for the
    // others. Sigma 2.0 keeps all five, 1.5 drops the far one, and 0.4 drops all, which is the
    // failing row. The ratio for one outlier among five cannot exceed 1.79, so a larger sigma
    // would not remove it.
    const struct {
        double sigma;
        int filteredOut;
        Vector xyz;
        double rms;
    } cases[] = {
        {2.0, 0, Vector(102, 0, 50), std::sqrt(20.0) * kInch},
        {1.5, 1, Vector(100, 0, 50), 0.0},
        {0.4, 5, Vector(), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sigma);
        // Created before the call so that the error box of the 0.4 row is captured; for the other
        // rows it proves that no box appeared.
        MessageBoxScript boxes;
        TestProcessor processor;
        processor.DeliverInches(samples);
        Vector xyz, dhv;
        double rms = -1.0;
        int filteredOut = 0;
        bool available = false;
        const bool ok = processor.GetSinglePointResultsFromTkrData(
            xyz, dhv, rms, filteredOut, true, c.sigma, false, false, available);
        EXPECT_EQ(filteredOut, c.filteredOut);
        // With nothing left there is no point or RMS to compare, so this row ends after the
        // failure and its one box have been checked.
        if (c.filteredOut == samples.size()) {
            EXPECT_FALSE(ok);
            ASSERT_EQ(boxes.Boxes().size(), 1);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        ExpectNear(xyz, c.xyz);
        EXPECT_TRUE(available);
        // The RMS is computed anew from the samples that were kept: after the far one is dropped,
        // four identical points remain and it is 0, not the 4.47 inches that set the window.
        EXPECT_NEAR(rms, c.rms, 1e-12);
    }
}

TEST_F(UBProcessorTest, OverFilteredSamplesShowTheErrorBoxAndFail) {
    MessageBoxScript boxes;
    TestProcessor processor;
    // Each corner lies off the mean (101, 1, 50), so a window of zero width contains none of them.
    processor.DeliverInches(kSquare);
    Vector xyz, dhv;
    double rms = 0.0;
    int filteredOut = 0;
    bool available = false;
    EXPECT_FALSE(processor.GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, true, 0.0,
                                                            false, false, available));
    EXPECT_EQ(filteredOut, 4);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes().first().text,
              "Sigma value of 0.000000 has over-filtered data.\nNo samples inside the filter "
              "window!!\n\nMeasurement will not be used.");
    EXPECT_EQ(boxes.Boxes().first().icon, MB_ICONERROR);
}

TEST_F(UBProcessorTest, OneSampleLeftByTheFilterHasNoRms) {
    // Mean 100, rms 1 inch; sigma 0.5 keeps only the middle sample.
    TestProcessor processor;
    processor.DeliverInches({Vector(99, 0, 50), Vector(100, 0, 50), Vector(101, 0, 50)});
    Vector xyz, dhv;
    double rms = 0.0;
    int filteredOut = 0;
    // Starts as true so that the check below proves the flag is cleared rather than left alone.
    bool available = true;
    ASSERT_TRUE(processor.GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, true, 0.5,
                                                           false, false, available));
    EXPECT_EQ(filteredOut, 2);
    ExpectNear(xyz, Vector(100, 0, 50));
    EXPECT_FALSE(available);
    // Spread needs two samples, as it divides by n - 1. NaN keeps the unknown value from passing
    // as a perfect 0, and the tolerance check treats it as not available.
    EXPECT_TRUE(std::isnan(rms));
}

// --- frame results ------------------------------------------------------------

TEST_F(UBProcessorTest, FrameResultsFromKnownRotations) {
    // RMS values again divide by n - 1. Rotations of 10, 20, 30 deviate by -10, 0, 10, so 200 / 2
    // = 100 gives 10 degrees; with the fourth value 20 it becomes 200 / 3. Positions 100 and 102
    // deviate by 1 each, so 2 / 1 gives sqrt(2) inches. Position and rotation spread are reported
    // separately, and each row keeps at least one of them at zero.
    const struct {
        const char* name;
        QList<Vector> points;
        QList<Vector> rotations;
        Vector rotation;
        double positionRms; // metres
        double rotationRms; // degrees
    } cases[] = {
        {"about z",
         {Vector(100, 0, 50), Vector(100, 0, 50), Vector(100, 0, 50)},
         {Vector(0, 0, 10), Vector(0, 0, 20), Vector(0, 0, 30)},
         Vector(0, 0, 20),
         0.0,
         10.0},
        {"about x, four",
         {Vector(10, 20, 30), Vector(10, 20, 30), Vector(10, 20, 30), Vector(10, 20, 30)},
         {Vector(10, 0, 0), Vector(20, 0, 0), Vector(30, 0, 0), Vector(20, 0, 0)},
         Vector(20, 0, 0),
         0.0,
         std::sqrt(200.0 / 3.0)},
        {"spread position",
         {Vector(100, 0, 50), Vector(102, 0, 50)},
         {Vector(0, 45, 0), Vector(0, 45, 0)},
         Vector(0, 45, 0),
         std::sqrt(2.0) * kInch,
         0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProcessor processor;
        processor.DeliverFrames(c.points, c.rotations);
        Vector xyz, dhv, rotation;
        // An RMS cannot be negative, so -1 shows up at once if an output is not written.
        double positionRms = -1.0;
        double rotationRms = -1.0;
        int filteredOut = 0;
        bool available = false;
        ASSERT_TRUE(processor.GetSingleFrameResultsFromTkrData(xyz, dhv, rotation, positionRms,
                                                               rotationRms, filteredOut, false, 3.0,
                                                               false, available));
        ExpectNear(rotation, c.rotation, 1e-6);
        EXPECT_TRUE(available);
        EXPECT_NEAR(positionRms, c.positionRms, 1e-9);
        EXPECT_NEAR(rotationRms, c.rotationRms, 1e-6);
        Vector mean;
        for (const Vector& p : c.points)
            mean += p / double(c.points.size());
        ExpectNear(xyz, mean);
    }
}

TEST_F(UBProcessorTest, FrameSigmaFilterKeepsRotationsOfTheKeptSamples) {
    TestProcessor processor;
    // The rotation of 60 belongs to the far position. If the filter removed only the position, the
    // mean rotation would be (4 * 20 + 60) / 5 = 28 instead of 20, so the two must be dropped
    // together.
    processor.DeliverFrames(
        {Vector(100, 0, 50), Vector(100, 0, 50), Vector(100, 0, 50), Vector(100, 0, 50),
         Vector(110, 0, 50)},
        {Vector(0, 0, 20), Vector(0, 0, 20), Vector(0, 0, 20), Vector(0, 0, 20), Vector(0, 0, 60)});
    Vector xyz, dhv, rotation;
    double positionRms = -1.0;
    double rotationRms = -1.0;
    int filteredOut = 0;
    bool available = false;
    ASSERT_TRUE(processor.GetSingleFrameResultsFromTkrData(
        xyz, dhv, rotation, positionRms, rotationRms, filteredOut, true, 1.5, true, available));
    EXPECT_EQ(filteredOut, 1);
    ExpectNear(xyz, Vector(100, 0, 50));
    ExpectNear(rotation, Vector(0, 0, 20), 1e-6);
    EXPECT_TRUE(available);
    EXPECT_NEAR(positionRms, 0.0, 1e-9);
    EXPECT_NEAR(rotationRms, 0.0, 1e-6);
    // Taken from the mean of the kept positions, because this call asks for dhv from xyz; the
    // dropped sample must not shift it.
    ExpectNear(dhv, (Vector(100, 0, 50) * kInch).XYZtoRTP());
}

TEST_F(UBProcessorTest, OneFrameSampleIsTakenAsItIs) {
    TestProcessor processor;
    TkrDataSet incoming;
    // Sigma 0 and dhv from xyz are both requested below, yet neither touches a lone frame: it is
    // not filtered, and its angle stays -40 instead of turning into 320.
    incoming.AddPt(Vector(3.0, -40.0, 95.0), 1.0, 2.0, 3.0, 0.0);
    processor.Deliver(incoming);
    Vector xyz, dhv, rotation;
    double positionRms = -1.0;
    double rotationRms = -1.0;
    int filteredOut = 0;
    bool available = false;
    ASSERT_TRUE(processor.GetSingleFrameResultsFromTkrData(
        xyz, dhv, rotation, positionRms, rotationRms, filteredOut, true, 0.0, true, available));
    EXPECT_EQ(dhv, Vector(3.0, -40.0, 95.0));
    EXPECT_EQ(rotation, Vector(1.0, 2.0, 3.0));
    EXPECT_EQ(positionRms, 0.0);
    EXPECT_EQ(rotationRms, 0.0);
}

TEST_F(UBProcessorTest, AverageRotationMagnitude) {
    // The magnitude is the length of the three rotation values taken as a vector: (3, 4, 0) gives
    // 5, and lengths 2 and 4 average to 3.
    const struct {
        QList<Vector> rotations;
        double magnitude;
    } cases[] = {
        {{Vector(3, 4, 0)}, 5.0},
        {{Vector(2, 0, 0), Vector(4, 0, 0)}, 3.0},
        {{Vector(0, 0, 0), Vector(0, 0, 0)}, 0.0},
    };
    for (const auto& c : cases) {
        TestProcessor processor;
        // The position plays no part in the result, but DeliverFrames loops over points, so one is
        // needed for each rotation.
        QList<Vector> points(c.rotations.size(), Vector(10, 0, 0));
        processor.DeliverFrames(points, c.rotations);
        double magnitude = -1.0;
        ASSERT_TRUE(processor.GetAvgRotationMagnitudeFromTkrData(magnitude));
        EXPECT_NEAR(magnitude, c.magnitude, 1e-12);
    }
}

// --- tolerance check ------------------------------------------------------------

TEST_F(UBProcessorTest, ToleranceDecisionTable) {
    Units::distunit = 2;
    const double nan = std::nan("");
    // The tolerance is ppm * 1e-6 * distance, all in metres. At 10 ppm and 10 m it is 1e-4, so
    // 5e-5 passes and 2e-4 asks; 30 ppm raises it to 3e-4. At 1 m it is 1e-5, and an equal RMS
    // still passes. The quiet minimum lets 2e-5 through because it is below 2.54e-5, but not 3e-5.
    // An RMS that is not available asks whatever the ppm or the minimum; only full quiet mode
    // silences that.
    const struct {
        const char* name;
        bool quiet;
        bool quietMin;
        double quietMinVal;
        double rms;
        bool rmsAvailable;
        double ppm;
        double distance;
        int answer; // 0: no dialog expected
        bool result;
    } cases[] = {
        {"within tolerance", false, false, 0.0, 5e-5, true, 10, 10.0, 0, true},
        {"on the tolerance", false, false, 0.0, 1e-5, true, 10, 1.0, 0, true},
        {"exceeds, yes", false, false, 0.0, 2e-4, true, 10, 10.0, IDOK, true},
        {"exceeds, no", false, false, 0.0, 2e-4, true, 10, 10.0, IDCANCEL, false},
        {"quiet mode", true, false, 0.0, 1.0, true, 10, 10.0, 0, true},
        {"below quiet minimum", false, true, 2.54e-5, 2e-5, true, 10, 1.0, 0, true},
        {"above quiet minimum", false, true, 2.54e-5, 3e-5, true, 10, 1.0, IDCANCEL, false},
        {"quiet minimum off", false, false, 2.54e-5, 2e-5, true, 10, 1.0, IDOK, true},
        {"larger ppm passes", false, false, 0.0, 2e-4, true, 30, 10.0, 0, true},
        {"not available, yes", false, false, 0.0, 0.0, false, 10, 10.0, IDOK, true},
        {"not available, no", false, false, 0.0, 0.0, false, 1e6, 10.0, IDCANCEL, false},
        {"not available, quiet", true, false, 0.0, 0.0, false, 10, 10.0, 0, true},
        {"not available, above any minimum", false, true, 1.0, 0.0, false, 10, 10.0, IDCANCEL,
         false},
        {"NaN is not available", false, false, 0.0, nan, true, 10, 10.0, IDCANCEL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that expect no dialog still get a script that clicks OK, so an unexpected dialog is
        // closed and then caught by the run count below.
        DialogScript script(DDiscretePtTolExceededWarning::IDD,
                            [&c](Dialog& dlg) { dlg.ClickButton(c.answer ? c.answer : IDOK); });
        TestProcessor processor(c.quiet, c.quietMin, c.quietMinVal);
        // The distance that scales the tolerance is the first component of the vector, as in the
        // samples.
        EXPECT_EQ(processor.CheckDiscretePtTolAndConfirm(c.rms, c.ppm, Vector(c.distance, 0, 90),
                                                         c.rmsAvailable),
                  c.result);
        EXPECT_EQ(script.Runs(), c.answer ? 1 : 0);
        // The error flag follows the question, not the answer: it is set after a yes as well, and
        // stays clear when quiet mode accepts the point.
        EXPECT_EQ(processor.ErrorWasReported(), c.answer != 0);
    }
}

TEST_F(UBProcessorTest, WarningTextInTheCurrentLengthUnit) {
    // With unit 4 lengths are shown in millimetres. The 2e-4 m RMS reads 0.2 mm, 10 m reads 10000
    // mm, and 10 ppm of that is 0.1 mm.
    Units::distunit = 4;
    const struct {
        double rms;
        bool available;
        const char* text;
    } cases[] = {
        {2e-4, true,
         "RMS error: 0.200000 mm\nOutside RMS rejection tolerance of 10.000000 ppm\nDistance "
         "measured = 10000.000000 mm -> \nRMS tolerance = 0.100000 mm\n\nUse Point anyway?"},
        {0.0, false,
         "RMS error: not available\nOutside RMS rejection tolerance of 10.000000 ppm\nDistance "
         "measured = 10000.000000 mm -> \nRMS tolerance = 0.100000 mm\n\nUse Point anyway?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString shown;
        DialogScript script(DDiscretePtTolExceededWarning::IDD, [&shown](Dialog& dlg) {
            // The text is read before the click, while the dialog is still open, and compared
            // after the call has returned.
            shown = dlg.GetDlgItemText(DDiscretePtTolExceededWarning::IDC_MESSAGE);
            dlg.ClickButton(IDCANCEL);
        });
        TestProcessor processor;
        processor.CheckDiscretePtTolAndConfirm(c.rms, 10.0, Vector(10.0, 0, 90), c.available);
        EXPECT_EQ(shown, QString::fromLatin1(c.text));
    }
}

TEST_F(UBProcessorTest, TheDialogGivesBackTheQuietModeSettingsWhateverTheAnswer) {
    Units::distunit = 4;
    // The stored minimum is in metres, so 2.54e-5 appears in the dialog as 0.0254 mm. The RMS of
    // 1e-3 used below exceeds both it and the tolerance of 1e-4, so the question is asked.
    TestProcessor processor(false, true, 2.54e-5);
    DialogScript script(DDiscretePtTolExceededWarning::IDD, [](Dialog& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(DDiscretePtTolExceededWarning::IDC_QUIET_MODE_MIN), 1);
        EXPECT_EQ(dlg.IsDlgButtonChecked(DDiscretePtTolExceededWarning::IDC_QUIET_MODE), 0);
        EXPECT_TRUE(
            dlg.GetDlgItem(DDiscretePtTolExceededWarning::IDC_QUIET_MODE_MIN_VAL)->isEnabled());
        EXPECT_EQ(dlg.GetDlgItemText(DDiscretePtTolExceededWarning::IDC_QUIET_MODE_MIN_VAL),
                  "0.0254");
        EXPECT_EQ(dlg.GetDlgItemText(DDiscretePtTolExceededWarning::IDC_UNITS), "mm");
        // Edited and then cancelled on purpose: Cancel refuses the point but does not discard the
        // settings, so 0.05 mm has to come back as 5e-5 m.
        dlg.SetDlgItemText(DDiscretePtTolExceededWarning::IDC_QUIET_MODE_MIN_VAL, "0.05");
        dlg.ClickButton(IDCANCEL);
    });
    EXPECT_FALSE(processor.CheckDiscretePtTolAndConfirm(1e-3, 10.0, Vector(10.0, 0, 90)));
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_FALSE(processor.GetQuietMode());
    EXPECT_TRUE(processor.GetQuietModeMin());
    EXPECT_NEAR(processor.GetQuietModeMinVal(), 5e-5, 1e-15);

    // Quiet mode from the dialog: the next exceeding point passes silently.
    DialogScript quiet(DDiscretePtTolExceededWarning::IDD, [](Dialog& dlg) {
        // The minimum box is still ticked from the first dialog. Ticking full quiet mode clears
        // it, which the getters confirm after the call.
        EXPECT_TRUE(dlg.ClickButton(DDiscretePtTolExceededWarning::IDC_QUIET_MODE));
        dlg.ClickButton(IDOK);
    });
    EXPECT_TRUE(processor.CheckDiscretePtTolAndConfirm(1e-3, 10.0, Vector(10.0, 0, 90)));
    EXPECT_EQ(quiet.Runs(), 1);
    EXPECT_TRUE(processor.GetQuietMode());
    EXPECT_FALSE(processor.GetQuietModeMin());
    EXPECT_TRUE(processor.CheckDiscretePtTolAndConfirm(1e-3, 10.0, Vector(10.0, 0, 90)));
    EXPECT_EQ(quiet.Runs(), 1);
    // The silent pass has reset the flag that the question before it had set, so it describes the
    // latest check and does not accumulate.
    EXPECT_FALSE(processor.ErrorWasReported());
}

// In inches the minimum shown and taken back is another double of metres:
// left as shown, it keeps its stored value to the bit; typed anew, it is
// taken.
TEST_F(UBProcessorTest, AQuietMinimumLeftAsShownKeepsItsStoredValue) {
    // Unit 1 shows lengths in inches, so the metres are divided by 0.0254 for display and
    // multiplied again when read back.
    Units::distunit = 1;
    const double minimum = 0.0001;
    // Guards the choice of number: if 0.0001 survived the round trip unchanged, the exact
    // comparison below could not tell a kept value from a converted one.
    ASSERT_NE(minimum / 0.0254 * 0.0254, minimum);
    // A null text means the field is not touched. The typed 0.002 inches must come back as 0.002 *
    // 0.0254 = 5.08e-5 m.
    const struct {
        const char* typed;
        double kept;
    } cases[] = {{nullptr, minimum}, {"0.002", 0.002 * 0.0254}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "left as shown");
        TestProcessor processor(false, true, minimum);
        DialogScript script(DDiscretePtTolExceededWarning::IDD, [&](Dialog& dlg) {
            if (c.typed)
                dlg.SetDlgItemText(DDiscretePtTolExceededWarning::IDC_QUIET_MODE_MIN_VAL,
                                   QString::fromLatin1(c.typed));
            dlg.ClickButton(IDOK);
        });
        EXPECT_TRUE(processor.CheckDiscretePtTolAndConfirm(1e-3, 10.0, Vector(10.0, 0, 90)));
        ASSERT_EQ(script.Runs(), 1);
        // Exact on purpose, since a tolerance would hide the last-bit drift this test is looking
        // for.
        EXPECT_EQ(processor.GetQuietModeMinVal(), c.kept);
    }
}

TEST_F(UBProcessorTest, TheQuietModeBoxesExcludeEachOther) {
    DialogScript script(DDiscretePtTolExceededWarning::IDD, [](Dialog& dlg) {
        const int edit = DDiscretePtTolExceededWarning::IDC_QUIET_MODE_MIN_VAL;
        // Neither box is ticked at the start, and the value field is usable only while the minimum
        // box is.
        EXPECT_FALSE(dlg.GetDlgItem(edit)->isEnabled());
        EXPECT_EQ(dlg.GetWindowText(), "Tolerance Exceeded");
        EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);

        // The clicks walk through the states: minimum on, quiet on (which turns minimum off),
        // minimum on again (which turns quiet off), then minimum off. The field has to follow at
        // each step, also when its box is cleared by the other one.
        dlg.ClickButton(DDiscretePtTolExceededWarning::IDC_QUIET_MODE_MIN);
        EXPECT_TRUE(dlg.GetDlgItem(edit)->isEnabled());
        dlg.ClickButton(DDiscretePtTolExceededWarning::IDC_QUIET_MODE);
        EXPECT_EQ(dlg.IsDlgButtonChecked(DDiscretePtTolExceededWarning::IDC_QUIET_MODE_MIN), 0);
        EXPECT_FALSE(dlg.GetDlgItem(edit)->isEnabled());
        dlg.ClickButton(DDiscretePtTolExceededWarning::IDC_QUIET_MODE_MIN);
        EXPECT_EQ(dlg.IsDlgButtonChecked(DDiscretePtTolExceededWarning::IDC_QUIET_MODE), 0);
        EXPECT_TRUE(dlg.GetDlgItem(edit)->isEnabled());
        dlg.ClickButton(DDiscretePtTolExceededWarning::IDC_QUIET_MODE_MIN);
        EXPECT_FALSE(dlg.GetDlgItem(edit)->isEnabled());
        dlg.ClickButton(IDOK);
    });
    TestProcessor processor;
    EXPECT_TRUE(processor.CheckDiscretePtTolAndConfirm(1e-3, 10.0, Vector(10.0, 0, 90)));
    EXPECT_EQ(script.Runs(), 1);
    // Both boxes were off when OK was clicked, so the processor must end up with both modes off
    // despite the states passed through on the way.
    EXPECT_FALSE(processor.GetQuietMode());
    EXPECT_FALSE(processor.GetQuietModeMin());
    // Having been shown, the dialog leaves an entry under its own key in the "windows" group of
    // the settings.
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_discretepttolexceededdlg").isValid());
}

TEST_F(UBProcessorTest, UnattendedTheExceedingPointIsRefused) {
    // No script is set up, so nobody can answer the question. The outcome then is a refusal with
    // the error flag set, not a silent acceptance.
    TestProcessor processor;
    EXPECT_FALSE(processor.CheckDiscretePtTolAndConfirm(1e-3, 10.0, Vector(10.0, 0, 90)));
    EXPECT_TRUE(processor.ErrorWasReported());
}

TEST_F(UBProcessorTest, TheRmsMonitorJudgesMeasuredValuesAndShowsAnUnknownAsUnknown) {
    // Declared before the processor, so it is destroyed after it; the processor is given its
    // address.
    FakeWrapper wrapper;
    TestProcessor processor;
    processor.SetTrackerWrapper(&wrapper);

    // Well within the tolerance of 1e-4, yet the value still goes to both the monitor and the
    // OnRMSUpdate hook, so they see good points as well as bad ones.
    EXPECT_TRUE(processor.CheckDiscretePtTolAndConfirm(5e-5, 10.0, Vector(10.0, 0, 90)));
    EXPECT_EQ(wrapper.shown, QList<double>({5e-5}));
    EXPECT_EQ(processor.reported, QList<double>({5e-5}));

    wrapper.verdict = false;
    // The same RMS as before is now refused. The monitor can therefore turn down a point that the
    // tolerance alone would accept.
    EXPECT_FALSE(processor.CheckDiscretePtTolAndConfirm(5e-5, 10.0, Vector(10.0, 0, 90)));
    EXPECT_EQ(wrapper.shown.size(), 2);

    // Not available: the monitor and the program are told it is not known,
    // never given the value left behind; the monitor's verdict stands.
    wrapper.verdict = true;
    DialogScript script(DDiscretePtTolExceededWarning::IDD,
                        [](Dialog& dlg) { dlg.ClickButton(IDOK); });
    EXPECT_TRUE(processor.CheckDiscretePtTolAndConfirm(0.0, 10.0, Vector(10.0, 0, 90), false));
    EXPECT_EQ(script.Runs(), 1);
    ASSERT_EQ(wrapper.shown.size(), 3);
    EXPECT_TRUE(std::isnan(wrapper.shown[2]));
    ASSERT_EQ(processor.reported.size(), 3);
    EXPECT_TRUE(std::isnan(processor.reported[2]));
    wrapper.verdict = false;
    // The run count stays at 1 after this call: once the monitor has refused, the user is not
    // asked.
    EXPECT_FALSE(processor.CheckDiscretePtTolAndConfirm(0.0, 10.0, Vector(10.0, 0, 90), false));
    EXPECT_EQ(script.Runs(), 1);
}

// --- processing a point ------------------------------------------------------------

TEST_F(UBProcessorTest, ProcessDiscretePtStoresTheAcceptedPoint) {
    TestProcessor processor;
    processor.DeliverInches(kSquare);
    // The nines are a marker. On the point path the rotation output must be left as the caller
    // passed it.
    Vector xyz, dhv, rotation(9, 9, 9);
    double rms = 0.0;
    int filteredOut = 0;
    ASSERT_TRUE(processor.ProcessDiscretePt(1e6, xyz, dhv, rms, rotation, filteredOut, false, 3.0,
                                            false, true, false, QStringLiteral("p1")));
    // Processing uses the samples up, so the next point starts from an empty set.
    EXPECT_EQ(processor.SampleCount(), 0);
    ASSERT_EQ(processor.GetStoredDataSet().GetSize(), 1);
    const TkrData& stored = *processor.GetStoredDataSet().GetAt(0);
    ExpectNear(stored.Getxyz(), Vector(101, 1, 50));
    EXPECT_FALSE(stored.hasRotation);
    EXPECT_EQ(rotation, Vector(9, 9, 9));
    // Four samples and the one averaged point stored from them.
    EXPECT_EQ(processor.PointsReceived(), 5);
    VectorArray storedXyz;
    EXPECT_EQ(processor.XYZVecArrayFromStoredData(storedXyz), 1);
}

TEST_F(UBProcessorTest, ProcessDiscretePtRefusedPointIsNotStored) {
    DialogScript script(DDiscretePtTolExceededWarning::IDD,
                        [](Dialog& dlg) { dlg.ClickButton(IDCANCEL); });
    TestProcessor processor;
    processor.DeliverInches(kSquare);
    Vector xyz, dhv, rotation;
    double rms = 0.0;
    int filteredOut = 0;
    // The mean point lies about 112.7 inches or 2.86 m away, so 1 ppm allows roughly 2.9e-6 m
    // while the square's RMS is about 0.0415 m. The question is certain to come, and the script
    // answers no.
    EXPECT_FALSE(processor.ProcessDiscretePt(1.0, xyz, dhv, rms, rotation, filteredOut, false, 3.0,
                                             false, false, false, QString()));
    EXPECT_EQ(script.Runs(), 1);
    // A refused point also clears its samples; otherwise they would be averaged into the next
    // attempt.
    EXPECT_EQ(processor.SampleCount(), 0);
    EXPECT_TRUE(processor.GetStoredDataSet().IsEmpty());
    EXPECT_TRUE(processor.ErrorWasReported());
}

TEST_F(UBProcessorTest, ProcessDiscretePtWithAnUnavailableRmsAsksEvenForALooseTolerance) {
    // Runs once asking and once quiet. The asked user says no and nothing is stored, while quiet
    // mode accepts the unknown RMS and stores the point, so most expectations below are written in
    // terms of this flag.
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        FakeWrapper wrapper;
        TestProcessor processor(quiet);
        processor.SetTrackerWrapper(&wrapper);
        // The RMS of these is 1 inch, so sigma 0.5 leaves just the middle one and the RMS becomes
        // unknown. A million ppm would pass an ordinary value, which shows that it is the missing
        // RMS that raises the question.
        processor.DeliverInches({Vector(99, 0, 50), Vector(100, 0, 50), Vector(101, 0, 50)});
        DialogScript script(DDiscretePtTolExceededWarning::IDD,
                            [](Dialog& dlg) { dlg.ClickButton(IDCANCEL); });
        Vector xyz, dhv, rotation;
        double rms = 0.0;
        int filteredOut = 0;
        EXPECT_EQ(processor.ProcessDiscretePt(1e6, xyz, dhv, rms, rotation, filteredOut, true, 0.5,
                                              false, false, false, QString()),
                  quiet);
        EXPECT_EQ(script.Runs(), quiet ? 0 : 1);
        EXPECT_TRUE(std::isnan(rms));
        // Quiet mode suppresses the dialog but not the monitor, which is told of the unknown RMS
        // in both runs.
        ASSERT_EQ(wrapper.shown.size(), 1);
        EXPECT_TRUE(std::isnan(wrapper.shown[0]));
        EXPECT_EQ(processor.GetStoredDataSet().GetSize(), quiet ? 1 : 0);
    }
}

TEST_F(UBProcessorTest, ProcessDiscretePtOnA6DTargetStoresTheFrame) {
    FakeWrapper wrapper;
    // Sends ProcessDiscretePt down the frame path, so the rotation is averaged and stored with the
    // position.
    wrapper.is6D = true;
    TestProcessor processor;
    processor.SetTrackerWrapper(&wrapper);
    processor.DeliverFrames({Vector(100, 0, 50), Vector(100, 0, 50), Vector(100, 0, 50)},
                            {Vector(0, 0, 10), Vector(0, 0, 20), Vector(0, 0, 30)});
    Vector xyz, dhv, rotation;
    double rms = -1.0;
    int filteredOut = 0;
    ASSERT_TRUE(processor.ProcessDiscretePt(10.0, xyz, dhv, rms, rotation, filteredOut, false, 3.0,
                                            false, false, false, QString()));
    // The RMS handed back and checked is that of the position. The rotations spread by 10 degrees,
    // but that does not enter the ppm check.
    EXPECT_NEAR(rms, 0.0, 1e-12);
    ExpectNear(rotation, Vector(0, 0, 20), 1e-6);
    ASSERT_EQ(processor.GetStoredDataSet().GetSize(), 1);
    const TkrData& stored = *processor.GetStoredDataSet().GetAt(0);
    EXPECT_TRUE(stored.hasRotation);
    EXPECT_NEAR(stored.r3, 20.0, 1e-6);
    ExpectNear(stored.Getxyz(), Vector(100, 0, 50));
}

TEST_F(UBProcessorTest, SampledOnControllerChecksTheControllersRms) {
    // No wrapper is attached here, so the rotations of the samples decide what is stored: all zero
    // gives a plain point, a non-zero one gives a frame.
    const struct {
        const char* name;
        QList<Vector> rotations;
        double controllerRms;
        bool result;
        bool stored6D;
    } cases[] = {
        {"3D within", {Vector(), Vector()}, 5e-5, true, false},
        {"3D outside", {Vector(), Vector()}, 2e-4, false, false},
        {"6D within", {Vector(0, 0, 10), Vector(0, 0, 10)}, 5e-5, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProcessor processor;
        // Far apart: only the controller's RMS decides, not the samples'.
        processor.DeliverFrames({Vector(200, 0, 0), Vector(600, 0, 0)}, c.rotations);
        Vector xyz, dhv, rotation;
        // The row outside the tolerance opens a question that no script answers, so it ends as a
        // refusal.
        EXPECT_EQ(processor.ProcessDiscretePtSampledOnController(10.0, c.controllerRms, "in", "out",
                                                                 xyz, dhv, rotation, false, false),
                  c.result);
        EXPECT_EQ(processor.SampleCount(), 0);
        // The averaged point is handed back even when it was refused and not stored.
        ExpectNear(xyz, Vector(400, 0, 0));
        ASSERT_EQ(processor.GetStoredDataSet().GetSize(), c.result ? 1 : 0);
        if (c.result) {
            EXPECT_EQ(processor.GetStoredDataSet().GetAt(0)->hasRotation, c.stored6D);
        }
    }
}

// --- sample and point sets ------------------------------------------------------------

TEST_F(UBProcessorTest, OnDiscreteDataTakesNoMoreThanNeeded) {
    TestProcessor processor;
    TkrDataSet first;
    for (int i = 0; i < 3; ++i)
        first.AddPt(Vector(1.0 + i, 0, 90), double(i));
    // Set the wrong way round beforehand, so the check shows that an incomplete delivery writes
    // false.
    bool done = true;
    processor.OnDiscreteData(first, 5, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(processor.SampleCount(), 3);

    TkrDataSet incoming;
    for (int i = 0; i < 4; ++i)
        incoming.AddPt(Vector(10.0 + i, 0, 90), 10.0 + i);
    // Two are still missing and four arrive with distances 10 to 13. The first two are taken, and
    // the surplus is discarded, not left in the incoming set.
    processor.OnDiscreteData(incoming, 5, done);
    EXPECT_TRUE(done);
    EXPECT_TRUE(incoming.IsEmpty());
    EXPECT_EQ(processor.SampleCount(), 5);
    // Three plus two: discarded samples do not count as received.
    EXPECT_EQ(processor.PointsReceived(), 5);
    // The surplus came off the end of the delivery.
    VectorArray xyz;
    ASSERT_EQ(processor.XYZVecArrayFromTkrData(xyz), 5);
    // The fifth sample has distance 11, the second of the delivery. Had the surplus been cut from
    // the front, it would be 13.
    ExpectNear(xyz[4], Vector(11.0, 0, 90).RTPtoXYZ() / kInch);

    TkrDataSet more;
    more.AddPt(Vector(20, 0, 90), 0.0);
    done = false;
    // The set is already full, so this reports completion at once and leaves the delivery
    // untouched in the caller's hands.
    processor.OnDiscreteData(more, 5, done);
    EXPECT_TRUE(done);
    EXPECT_EQ(more.GetSize(), 1);

    TkrDataSet empty;
    TestProcessor fresh;
    // An empty delivery to an empty processor must write false as well; the flag is still true
    // from the call before.
    fresh.OnDiscreteData(empty, 2, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(fresh.SampleCount(), 0);
}

TEST_F(UBProcessorTest, ScanDataGoesToTheStoredSet) {
    TestProcessor processor;
    TkrDataSet scan;
    scan.AddPt(Vector(1, 0, 90), 0.0);
    scan.AddPt(Vector(2, 0, 90), 1.0);
    // Scan samples bypass averaging and the tolerance check: they move straight to the stored set
    // and leave the caller's set empty.
    processor.OnScanData(scan);
    TkrDataSet none;
    // An empty scan must change neither the stored set nor the count.
    processor.OnScanData(none);
    EXPECT_TRUE(scan.IsEmpty());
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 2);
    EXPECT_EQ(processor.PointsReceived(), 2);

    TkrDataSet handed;
    handed.AddPt(Vector(3, 0, 90), 2.0);
    // Appends behind what is stored, so the order of distances is now 1, 2, 3.
    processor.HandOffDataSet(handed);
    EXPECT_TRUE(handed.IsEmpty());
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 3);
    // Removes from the end: taking two of three leaves the oldest point, with distance 1.
    EXPECT_TRUE(processor.ShaveStoredData(2));
    EXPECT_EQ(processor.GetStoredDataSet().GetAt(0)->dhv.x, 1.0);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 1);
}

TEST_F(UBProcessorTest, BaseOffsetsAreThreeQuartersOfAnInch) {
    TestProcessor processor;
    // Three quarters of an inch in metres: 0.75 * 0.0254 = 0.01905.
    EXPECT_DOUBLE_EQ(processor.GetRadialOffset(), 0.01905);
    EXPECT_DOUBLE_EQ(processor.GetPlanarOffset(), 0.01905);
    EXPECT_EQ(processor.GetInstScaleFactor(), 1.0);
}

// --- fit tolerance --------------------------------------------------------------------

TEST_F(UBProcessorTest, FitWarningTakesTheQuietModeAtOnce) {
    // The click on the quiet box and the answer are independent. The second row refuses the fit
    // yet still turns quiet mode on, so the setting is kept even when the dialog is cancelled.
    const struct {
        int answer;
        bool click;
        bool result;
        bool quiet;
    } cases[] = {
        {IDOK, false, true, false},
        {IDCANCEL, true, false, true},
        {IDOK, true, true, true},
    };
    for (const auto& c : cases) {
        QString shown;
        DialogScript script(DFitTolExceededWarning::IDD, [&](Dialog& dlg) {
            shown = dlg.GetDlgItemText(DFitTolExceededWarning::IDC_MESSAGE);
            EXPECT_EQ(dlg.GetWindowText(), "Fit Tolerance Exceeded");
            EXPECT_EQ(dlg.IsDlgButtonChecked(DFitTolExceededWarning::IDC_QUIET_MODE), 0);
            if (c.click)
                dlg.ClickButton(DFitTolExceededWarning::IDC_QUIET_MODE);
            dlg.ClickButton(c.answer);
        });
        TestProcessor processor;
        EXPECT_EQ(processor.AskUser_UseFitWhenToleranceExceeded(QStringLiteral("Fit RMS high")),
                  c.result);
        EXPECT_EQ(script.Runs(), 1);
        EXPECT_EQ(shown, "Fit RMS high");
        EXPECT_EQ(processor.GetQuietMode(), c.quiet);
        // As with the point warning, the flag is set once the question has been asked, whichever
        // way it was answered.
        EXPECT_TRUE(processor.ErrorWasReported());
    }
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_fittolexceededdlg").isValid());
}

// --- translations -----------------------------------------------------------------------

class TranslatedFormatTest : public UBProcessorTest {
protected:
    void TearDown() override {
        UlvoLang.Clear();
        // The override hides the base version, so it must be called here for the length unit to be
        // restored.
        UBProcessorTest::TearDown();
    }

    // The assertions in here leave only this helper when they fail; the calling test carries on
    // with whatever language is loaded.
    void Load(const QString& translation) {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("Test.txt"));
        QFile file(path);
        // Truncating lets a loop call this repeatedly on the same path without remnants of a
        // longer earlier translation.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An entry is the source text, a tab and the translation on one line. The double
        // backslashes write a literal backslash and n into the file, since a real line break would
        // end the entry. The source text has to match the program's message exactly to be found.
        file.write("Sigma value of %f has over-filtered data.\\nNo samples inside the filter "
                   "window!!\\n\\nMeasurement will not be used.\t");
        file.write(translation.toUtf8());
        file.write("\n");
        // Closed before loading so that buffered text has reached the disk when the file is read.
        file.close();
        ASSERT_TRUE(UlvoLang.LoadLanguageFile(path));
    }

    // Sigma 0 rejects all four corners and so forces the message. An empty result means that no
    // box was shown, which fails the comparisons in the callers.
    QString OverFilteredText() {
        MessageBoxScript boxes;
        TestProcessor processor;
        processor.DeliverInches(kSquare);
        Vector xyz, dhv;
        double rms = 0.0;
        int filteredOut = 0;
        bool available = false;
        processor.GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, true, 0.0, false,
                                                   false, available);
        return boxes.Boxes().isEmpty() ? QString() : boxes.Boxes().first().text;
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(TranslatedFormatTest, AMatchingTranslationIsShown) {
    // The precision differs from the source text, but it still takes one floating-point value, so
    // it is accepted and 0 prints as 0.00.
    Load(QStringLiteral("Sigma %.2f filtert zu viel."));
    EXPECT_EQ(OverFilteredText(), "Sigma 0.00 filtert zu viel.");
}

TEST_F(TranslatedFormatTest, ATranslationAskingForOtherValuesIsNotUsed) {
    // Each entry disagrees with the single floating-point value being passed: two strings, a write
    // through a pointer, an extra width argument, a positional argument, and a percent sign with
    // no conversion after it. Formatting with them would read arguments that are not there or of
    // the wrong type, so the source text is shown instead.
    for (const char* bad : {"Sigma %s %s", "Sigma %n", "Sigma %*f", "Sigma %1$f", "Sigma 100%"}) {
        SCOPED_TRACE(bad);
        Load(QString::fromLatin1(bad));
        EXPECT_TRUE(OverFilteredText().startsWith("Sigma value of 0.000000 has over-filtered"));
    }
}

} // namespace

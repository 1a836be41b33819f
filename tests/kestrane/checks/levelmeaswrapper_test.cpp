/*
 * Checks how level readings become a gravity frame, deviations and a printed report. The wrapper
 * averages its readings, turns the frame by that mean tilt with a sign the driver decides, and
 * compares the readings with the mean after allowing for the quadrant each was taken in. Mode 1
 * doubles the mean and gives deviations along x only; mode 2 uses the mean as it is and both axes.
 * The tests add readings directly, so no instrument takes part.
 */
#include "kestrane/core/levelmeaswrapper.h"

#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"

#include <gtest/gtest.h>

namespace {

class SignedDriver : public TrackerLowLevel {
public:
    // Lets a test choose the driver's answer, which decides the sign of the frame's rotation.
    bool IsReferenceDistanceZero() override { return referenceDistanceZero; }
    bool referenceDistanceZero = false;
};

LevelMeas Reading(double x, double y, int quadrant, double temperature = 20.0) {
    LevelMeas reading;
    reading.reading = Vector2D(x, y);
    reading.quadrant = quadrant;
    reading.temperature = temperature;
    return reading;
}

// Level angles shown in arc seconds; units are process-wide, so each test
// leaves them as it found them.
class LevelMeasWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_levelangunit = Units::levelangunit;
        // Readings are in arc seconds, so with this unit the report prints them unconverted.
        Units::levelangunit = 5;
    }
    void TearDown() override { Units::levelangunit = m_levelangunit; }

    void Add(LevelMeasWrapper& wrapper, const LevelMeas& reading) {
        // Adds a heap copy, which the wrapper's Clear() deletes; the caller's reading stays its
        // own.
        wrapper.readings.Add(new LevelMeas(reading));
    }

    SignedDriver driver;

private:
    int m_levelangunit = 0;
};

TEST_F(LevelMeasWrapperTest, NoReadingLeavesTheFrame) {
    LevelMeasWrapper wrapper(&driver, 2);
    Transform frame;
    // Starts from a rotation other than zero, so a frame that was reset instead of left alone
    // would show.
    frame.SetRotation(Vector(1.0, 0.0, 0.0));
    wrapper.GetGravityFrame(frame);
    EXPECT_TRUE(frame.GetRotation().IsEqual(Vector(1.0, 0.0, 0.0), 1e-12));
}

// 36 arcsec is 0.01 deg and -72 arcsec is -0.02 deg. The rotation is the mean with its sign
// reversed, (-0.01, 0.02), and keeps the mean's sign when the driver reports a zero reference
// distance. Mode 1 doubles the mean to (72, -144) before the same step.
TEST_F(LevelMeasWrapperTest, TheFrameTurnsByTheMeanTiltWithTheDriversSign) {
    const struct {
        int mode;
        bool zero;
        Vector rotation; // degrees
    } cases[] = {{2, false, Vector(-0.01, 0.02, 0.0)},
                 {2, true, Vector(0.01, -0.02, 0.0)},
                 {1, false, Vector(-0.02, 0.04, 0.0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " zero " << c.zero);
        driver.referenceDistanceZero = c.zero;
        LevelMeasWrapper wrapper(&driver, c.mode);
        Add(wrapper, Reading(36.0, -72.0, 1));
        Transform frame;
        wrapper.GetGravityFrame(frame);
        EXPECT_TRUE(frame.GetRotation().IsEqual(c.rotation, 1e-12))
            << frame.GetRotation().ToString().toStdString();
        EXPECT_EQ(wrapper.mean, c.mode == 1 ? Vector2D(72.0, -144.0) : Vector2D(36.0, -72.0));
    }
}

TEST_F(LevelMeasWrapperTest, OneTiltSeenFromFourAzimuthsDeviatesByThatTilt) {
    LevelMeasWrapper wrapper(&driver, 2);
    const double x = 3.0;
    const double y = -4.0;
    // The same tilt as it reads from each quadrant. The four cancel to a mean of (0, 0), and
    // turning each back by its quadrant gives (3, -4) again, whose length is 5.
    Add(wrapper, Reading(x, y, 1, 19.0));
    Add(wrapper, Reading(y, -x, 2, 20.0));
    Add(wrapper, Reading(-y, x, 3, 21.0));
    Add(wrapper, Reading(-x, -y, 4, 22.0));
    Transform frame;
    wrapper.GetGravityFrame(frame);
    EXPECT_EQ(wrapper.mean, Vector2D(0.0, 0.0));
    ASSERT_TRUE(wrapper.ComputeDeviations());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wrapper.readings[i]->deviation, Vector2D(x, y));
        EXPECT_DOUBLE_EQ(wrapper.readings[i]->magnitude, 5.0);
    }
    EXPECT_DOUBLE_EQ(wrapper.maxDeviation, 5.0);
    EXPECT_EQ(wrapper.outsideCount, 0);
}

TEST_F(LevelMeasWrapperTest, ModeOneTurnsTheXAxisOnly) {
    LevelMeasWrapper wrapper(&driver, 1);
    Add(wrapper, Reading(2.0, 5.0, 1));
    Add(wrapper, Reading(4.0, 7.0, 2));
    Add(wrapper, Reading(6.0, 1.0, 3));
    Add(wrapper, Reading(8.0, 3.0, 4));
    ASSERT_TRUE(wrapper.ComputeDeviations());
    // Mean (5, 4) doubled: (10, 8).
    EXPECT_EQ(wrapper.readings[0]->deviation, Vector2D(-12.0, 0.0));
    EXPECT_EQ(wrapper.readings[1]->deviation, Vector2D(-17.0, 0.0));
    EXPECT_EQ(wrapper.readings[2]->deviation, Vector2D(-9.0, 0.0));
    EXPECT_EQ(wrapper.readings[3]->deviation, Vector2D(-2.0, 0.0));
    EXPECT_DOUBLE_EQ(wrapper.maxDeviation, 17.0);
}

TEST_F(LevelMeasWrapperTest, OneReadingComputesNoDeviations) {
    LevelMeasWrapper wrapper(&driver, 2);
    // Values left from before. One reading has nothing to be compared with, so the computation
    // declines and leaves them, and the report prints them as they stand.
    wrapper.maxDeviation = 9.0;
    wrapper.outsideCount = 2;
    Add(wrapper, Reading(1.0, 1.0, 1));
    EXPECT_FALSE(wrapper.ComputeDeviations());
    QStringList lines;
    EXPECT_TRUE(wrapper.MakeReport(lines));
    EXPECT_EQ(lines[2], " Maximum Magnitude 9.0000 arcsec");
    EXPECT_TRUE(lines[3].startsWith("2 measurements outside"));
}

TEST_F(LevelMeasWrapperTest, TheReportFromKnownReadings) {
    // The limit itself is still inside: the first reading deviates by exactly 5.0 and is not
    // marked. The second deviates by sqrt(9 + 20.25) = 5.4083 and is.
    driver.levelDeviationTolerance = 5.0;
    LevelMeasWrapper wrapper(&driver, 2);
    // Mean (1, 1); deviations (3, 4) on the tolerance, (-3, -4.5) beyond it.
    Add(wrapper, Reading(4.0, 5.0, 1, 20.0));
    Add(wrapper, Reading(-2.0, -3.5, 1, 22.5));
    Add(wrapper, Reading(1.0, 1.5, 1, 21.25));
    Transform frame;
    wrapper.GetGravityFrame(frame);
    // The report is added after lines already present. It also works out the deviations itself,
    // since this test does not call ComputeDeviations().
    QStringList lines{"before"};
    EXPECT_TRUE(wrapper.MakeReport(lines));
    // The temperature is the mean of 20, 22.5 and 21.25, and 21.25 C times 1.8 plus 32 is 70.25 F.
    const QStringList expected = {
        "before",
        "GRAVITY FRAME MEASUREMENT",
        "Deviations from Average:",
        " Maximum Magnitude 5.4083 arcsec",
        "1 measurements outside deviation tolerance of 5.0 sec (5.0000 arcsec)",
        "-----------------------------",
        "1 Quad 1, X Dev 3.0000, Y Dev 4.0000, Magnitude 5.0000 arcsec",
        "2 Quad 1, X Dev -3.0000, Y Dev -4.5000, Magnitude 5.4083 arcsec"
        "   -----  Outside Deviation Limit!",
        "3 Quad 1, X Dev 0.0000, Y Dev 0.5000, Magnitude 0.5000 arcsec",
        "Tracker Tilt in Level coordinates at Home Position",
        " X 1.0000, Y 1.0000 arcsec",
        "Average Temperature at Level, 21.250 C = 70.250 F",
        "----------------------------------------------"};
    EXPECT_EQ(lines, expected);
}

TEST_F(LevelMeasWrapperTest, ClearDeletesEveryReading) {
    LevelMeasWrapper wrapper(&driver, 2);
    Add(wrapper, Reading(1.0, 1.0, 1));
    Add(wrapper, Reading(2.0, 1.0, 2));
    wrapper.Clear();
    EXPECT_EQ(wrapper.readings.GetSize(), 0);
    QStringList lines;
    wrapper.MakeReport(lines);
    // With no readings the mean temperature is taken as 0 C, so the report can still be made. It
    // is the last line but one, before the closing rule.
    EXPECT_EQ(lines[lines.size() - 2], "Average Temperature at Level, 0.000 C = 32.000 F");
}

} // namespace

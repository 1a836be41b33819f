/*
 * Exercises one observation record on the way from the distance and angles in dhv to the point in
 * inches, the host-convention vector and the transform. The record caches its point: Setxyz or a
 * first Getxyz works it out, and later reads return that cache until Setxyz runs again. Two
 * parameterized suites send tables of input and expected vectors along this path. The last two
 * tests cover the process end state and the drive instructions as plain values with defaults and
 * assignment.
 */
#include "kestrane/base/tkrdata.h"

#include "kestrane/base/driveinstructions.h"
#include "kestrane/base/tkrprocessendstate.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// One metre in inches, 1 / 0.0254: distances in dhv are metres, points are inches.
constexpr double kInches = 39.37007874015748;

// Compares by component with an absolute tolerance, because cos(90°) comes out near 6e-17 rather
// than 0 and an exact comparison would fail.
void ExpectNear(const Vector& actual, const Vector& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The cache is filled here on purpose, so a later change of dhv alone leaves the record with a
// stale point.
TkrData Observation(const Vector& dhv) {
    TkrData data;
    data.dhv = dhv;
    data.Setxyz();
    return data;
}

TEST(TkrDataTest, NewRecordHasNoTimeNoRotationAndZeroPoint) {
    const TkrData data;
    EXPECT_EQ(data.timeStamp, -1.0);
    EXPECT_FALSE(data.hasRotation);
    EXPECT_EQ(data.r1, 0.0);
    EXPECT_EQ(data.r2, 0.0);
    EXPECT_EQ(data.r3, 0.0);
    EXPECT_EQ(data.dhv, Vector(0, 0, 0));
    EXPECT_EQ(data.Getxyz(), Vector(0, 0, 0));
}

struct XyzCase {
    const char* name;
    Vector dhv;
    Vector xyz; // inches
};

class TkrDataXyz : public ::testing::TestWithParam<XyzCase> {};

TEST_P(TkrDataXyz, PointInInchesFromDistanceAndAngles) {
    const TkrData data = Observation(GetParam().dhv);
    ExpectNear(data.Getxyz(), GetParam().xyz);
}

INSTANTIATE_TEST_SUITE_P(
    AxisConvention, TkrDataXyz,
    ::testing::Values(XyzCase{"Zenith", {1, 0, 0}, {0, 0, kInches}},
                      XyzCase{"HorizonAlongX", {1, 0, 90}, {kInches, 0, 0}},
                      XyzCase{"HorizonAlongY", {1, 90, 90}, {0, kInches, 0}},
                      XyzCase{"HorizonBehind", {2, 180, 90}, {-2 * kInches, 0, 0}},
                      XyzCase{"NadirOneInch", {0.0254, 0, 180}, {0, 0, -1}},
                      XyzCase{"ZeroDistance", {0, 45, 45}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<XyzCase>& info) { return std::string(info.param.name); });

TEST(TkrDataTest, PointIsWorkedOutOnceUntilSetxyz) {
    TkrData data;
    data.dhv = Vector(1, 0, 90);
    // Not valid yet: the first read works it out from dhv.
    ExpectNear(data.Getxyz(), Vector(kInches, 0, 0));
    // A new dhv alone leaves the cached point.
    data.dhv = Vector(2, 0, 90);
    ExpectNear(data.Getxyz(), Vector(kInches, 0, 0));
    data.Setxyz();
    ExpectNear(data.Getxyz(), Vector(2 * kInches, 0, 0));
}

TEST(TkrDataTest, AssignmentRecomputesPointFromStaleSource) {
    TkrData source = Observation(Vector(1, 0, 90));
    source.dhv = Vector(3, 90, 90); // the source's cache is now stale
    source.r1 = 1.5;
    source.r2 = -2.5;
    source.r3 = 3.5;
    source.hasRotation = true;
    source.timeStamp = 12.25;

    // The target starts with a valid point of its own, about (0, 0, 196.85), so keeping that cache
    // would fail as surely as taking the source's.
    TkrData target = Observation(Vector(5, 0, 0));
    target = source;
    ExpectNear(target.Getxyz(), Vector(0, 3 * kInches, 0));
    EXPECT_EQ(target.dhv, source.dhv);
    EXPECT_EQ(target.r1, 1.5);
    EXPECT_EQ(target.r2, -2.5);
    EXPECT_EQ(target.r3, 3.5);
    EXPECT_TRUE(target.hasRotation);
    EXPECT_EQ(target.timeStamp, 12.25);

    const TkrData copied(source);
    ExpectNear(copied.Getxyz(), Vector(0, 3 * kInches, 0));
    EXPECT_TRUE(copied.hasRotation);

    // The caller owns the copy that MakeNewCopy returns.
    std::unique_ptr<TkrData> made(source.MakeNewCopy());
    ExpectNear(made->Getxyz(), Vector(0, 3 * kInches, 0));
    EXPECT_EQ(made->timeStamp, 12.25);
}

struct HostCase {
    const char* name;
    Vector dhv;
    Vector host;
};

class TkrDataHost : public ::testing::TestWithParam<HostCase> {};

// The host vector comes straight from dhv, so no Setxyz is needed before the call.
TEST_P(TkrDataHost, DistanceInInchesHorizontalNegated) {
    TkrData data;
    data.dhv = GetParam().dhv;
    const Vector host = data.GetVXdhvInches();
    EXPECT_DOUBLE_EQ(host.x, GetParam().host.x);
    EXPECT_DOUBLE_EQ(host.y, GetParam().host.y);
    EXPECT_DOUBLE_EQ(host.z, GetParam().host.z);
}

// Only the sign of the horizontal angle changes; it is not wrapped. 2.54 m gives 100 inches and
// -30 becomes 30, while 359.5 becomes -359.5 and not 0.5.
INSTANTIATE_TEST_SUITE_P(
    HostConvention, TkrDataHost,
    ::testing::Values(HostCase{"OneMetre", {1, 0.5, 0.2}, {kInches, -0.5, 0.2}},
                      HostCase{"NegativeHorizontal", {2.54, -30, 95}, {100.0, 30, 95}},
                      HostCase{"ZeroDistanceNearlyFullTurn", {0, 359.5, 180}, {0, -359.5, 180}}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

TEST(TkrDataTest, TransformWithoutRotationIsTranslationOnly) {
    TkrData data;
    data.dhv = Vector(1, 90, 90);
    data.r3 = 45; // ignored without the has-rotation mark
    const Transform t = data.MakeTransform();
    ExpectNear(t.GetTranslation(), Vector(0, kInches, 0));
    // A rotation that leaves both X and Z in place is the identity, so these two checks are enough
    // to show that r3 was ignored.
    ExpectNear(t.MultiplyRot(Vector(1, 0, 0)), Vector(1, 0, 0));
    ExpectNear(t.MultiplyRot(Vector(0, 0, 1)), Vector(0, 0, 1));
    ExpectNear(data.GetZAxis(), Vector(0, 0, 1));
}

TEST(TkrDataTest, TransformAndZAxisFollowTheRotationValues) {
    TkrData data;
    data.dhv = Vector(1, 0, 90);
    data.r1 = 90;
    data.hasRotation = true;
    const Transform t = data.MakeTransform();
    // The rotation turns the axes but does not move the point, which still comes from dhv alone.
    ExpectNear(t.GetTranslation(), Vector(kInches, 0, 0));
    ExpectNear(t.GetRotation(), Vector(90, 0, 0));
    // A quarter turn about X takes +Z to -Y.
    ExpectNear(data.GetZAxis(), Vector(0, -1, 0));
}

TEST(TkrProcessEndStateTest, NewStateIsOkAndCopies) {
    TkrProcessEndState state;
    EXPECT_EQ(state.ProcessEndCode, TkrProcessEndState::EndStateOk);
    TkrProcessEndState aborted;
    aborted.ProcessEndCode = TkrProcessEndState::EndStateUserAbort;
    state = aborted;
    // Compared with the bare number to pin the value of the user abort code, as the next two lines
    // do for 1 and 2.
    EXPECT_EQ(state.ProcessEndCode, 3);
    EXPECT_EQ(TkrProcessEndState::EndStateFailed, 1);
    EXPECT_EQ(TkrProcessEndState::EndStateUserDone, 2);
}

TEST(DriveInstructionsTest, DefaultsAndAssignment) {
    DriveInstructions drive;
    EXPECT_EQ(drive.searchRadius, 0.0381);
    EXPECT_EQ(drive.seedDistance, 7.62);
    EXPECT_EQ(drive.timeOut, 10);
    EXPECT_FALSE(drive.ifmLock);
    EXPECT_FALSE(drive.waitForTarget);
    EXPECT_FALSE(drive.admSearch);
    EXPECT_FALSE(drive.searchAroundCurrentDirection);
    EXPECT_FALSE(drive.serviceRunningProcess);
    EXPECT_FALSE(drive.pointAtOption);
    EXPECT_TRUE(drive.target.IsZero());
    EXPECT_TRUE(drive.target.name.isEmpty());

    // Each field is moved away from its default, so one that assignment missed would show.
    DriveInstructions other;
    other.target = VectorNamed(1, 2, 3, "Nest 4");
    other.ifmLock = true;
    other.waitForTarget = true;
    other.searchRadius = 0.05;
    other.admSearch = true;
    other.seedDistance = 3.0;
    other.timeOut = 25;
    other.searchAroundCurrentDirection = true;
    other.serviceRunningProcess = true;
    other.pointAtOption = true;
    drive = other;
    EXPECT_EQ(drive.target, Vector(1, 2, 3));
    // Checked apart from the coordinates, since the plain Vector in the comparison above carries
    // no name.
    EXPECT_EQ(drive.target.name, "Nest 4");
    EXPECT_TRUE(drive.ifmLock && drive.waitForTarget && drive.admSearch &&
                drive.searchAroundCurrentDirection && drive.serviceRunningProcess &&
                drive.pointAtOption);
    EXPECT_EQ(drive.searchRadius, 0.05);
    EXPECT_EQ(drive.seedDistance, 3.0);
    EXPECT_EQ(drive.timeOut, 25);
}

} // namespace

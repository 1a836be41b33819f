// The orientation of a 6D target in the host's frame, against rotations
// built here from angles and axes alone.
#include "kestrane/drivers/common/orientation.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

Eigen::Matrix3d Turn(double degrees, const Eigen::Vector3d& axis) {
    return Eigen::AngleAxisd(degrees * kDegree, axis).toRotationMatrix();
}

// The rotation vector (axis times angle, degrees) of a rotation matrix.
Vector RotationVector(const Eigen::Matrix3d& rotation) {
    const Eigen::AngleAxisd turn(rotation);
    const Eigen::Vector3d v = turn.axis() * (turn.angle() / kDegree);
    return Vector(v.x(), v.y(), v.z());
}

// The instrument's three angles as the helpers take them in turn, seen from
// the host's frame, then the target's own turn.
Eigen::Matrix3d Expected(double a, double b, double c, const Eigen::Matrix3d& local) {
    const Eigen::Matrix3d instrument = Turn(a, Eigen::Vector3d::UnitZ()) *
                                       Turn(b, Eigen::Vector3d::UnitY()) *
                                       Turn(c, Eigen::Vector3d::UnitX());
    return Turn(-90.0, Eigen::Vector3d::UnitZ()) * instrument * local;
}

void ExpectNear(const Vector& got, const Vector& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}

struct Angles {
    double a, b, c;
};

const Angles kCases[] = {
    {0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {0.0, 20.0, 0.0}, {0.0, 0.0, 30.0}, {12.5, -7.25, 33.0},
};

} // namespace

TEST(OrientationTest, APlainTargetIsTurnedIntoTheHostFrame) {
    for (const Angles& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.c);
        Vector out;
        Vector& returned = OrientationToHostFrame(out, c.a, c.b, c.c);
        EXPECT_EQ(&returned, &out);
        ExpectNear(out, RotationVector(Expected(c.a, c.b, c.c, Eigen::Matrix3d::Identity())));
    }
}

TEST(OrientationTest, AProbeTakesAQuarterTurnAboutX) {
    for (const Angles& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.c);
        Vector out;
        Vector& returned = ProbeOrientationToHostFrame(out, c.a, c.b, c.c);
        EXPECT_EQ(&returned, &out);
        ExpectNear(out,
                   RotationVector(Expected(c.a, c.b, c.c, Turn(90.0, Eigen::Vector3d::UnitX()))));
    }
}

TEST(OrientationTest, NoInstrumentTurnLeavesTheHostFramesOwn) {
    Vector out;
    OrientationToHostFrame(out, 0.0, 0.0, 0.0);
    ExpectNear(out, Vector(0.0, 0.0, -90.0));
}

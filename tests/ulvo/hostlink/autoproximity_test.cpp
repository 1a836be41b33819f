// The auto-proximity checks: the nearest feature that takes part, its error
// and tone range, the hit tolerance, marking and skipping measured features.
#include "ulvo/hostlink/packets_hostrequests.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Three features with distances that can be checked by hand. The bool after the position marks
// bore as a shank feature, while hole1 and hole2 are point features.
VXIPAutoMeasProximity Request() {
    VXIPAutoMeasProximity request;
    request.tolerance1 = 2.0;
    request.tolerance2 = 0.1;
    request.tolerance3 = 0.05;
    // hole2 brings its own tone range of 4. The 0 of hole1 and bore falls back to tolerance1, so
    // the cases expect a range of 2 for those two.
    request.elements = {
        {QStringLiteral("hole1"), Vector(0.0, 0.0, 0.0), false, 0.0, false},
        {QStringLiteral("hole2"), Vector(10.0, 0.0, 0.0), false, 4.0, false},
        {QStringLiteral("bore"), Vector(0.0, 10.0, 0.0), true, 0.0, false},
    };
    return request;
}

struct PointCase {
    const char* what;
    Vector position;
    double radius;
    bool withShank;
    bool hit;
    // The nearest feature is expected in the result on a miss as well, along with its error and
    // range.
    const char* name;
    double error;
    double range;
};

struct ShankCase {
    const char* what;
    Vector origin;
    Vector axis;
    double radius;
    bool withPoints;
    bool hit;
    const char* name;
    double error;
    double range;
};

} // namespace

TEST(AutoProximityCheck, APointFindsTheNearestFeatureAndItsTone) {
    // The error is the distance less the reflector's radius: a centre 0.25 above hole1 with radius
    // 0.25 gives 0. The hit at 0.04 and the miss at 0.06 bracket a tolerance of 0.05. At (0, 9, 0)
    // bore is 1 away, yet hole1 at 9 is named because bore takes part only when asked for.
    const PointCase cases[] = {
        {"on the feature", Vector(0.0, 0.0, 0.0), 0.0, false, true, "hole1", 0.0, 2.0},
        {"within the hit tolerance", Vector(0.0, 0.04, 0.0), 0.0, false, true, "hole1", 0.04, 2.0},
        {"just beyond it", Vector(0.0, 0.06, 0.0), 0.0, false, false, "hole1", 0.06, 2.0},
        {"the reflector's radius touches the feature", Vector(0.0, 0.0, 0.25), 0.25, false, true,
         "hole1", 0.0, 2.0},
        {"a feature's own tone range", Vector(9.0, 0.0, 0.0), 0.0, false, false, "hole2", 1.0, 4.0},
        {"shank features are left out", Vector(0.0, 9.0, 0.0), 0.0, false, false, "hole1", 9.0,
         2.0},
        {"unless asked for", Vector(0.0, 9.99, 0.0), 0.0, true, true, "bore", 0.01, 2.0},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.what);
        VXIPAutoMeasProximity request = Request();
        ProximityCheckResult result;
        // The two flags fixed at false turn off skipping and marking, so the outcome depends on
        // the position, the radius and the shank choice alone.
        EXPECT_EQ(request.CheckPoint(c.position, c.radius, false, c.withShank, false, result),
                  c.hit);
        EXPECT_EQ(result.name, QString::fromLatin1(c.name));
        // Differences such as 10 - 9.99 are not exact in binary, hence the small margin. The range
        // needs none.
        EXPECT_NEAR(result.error, c.error, 1e-12);
        EXPECT_DOUBLE_EQ(result.range, c.range);
    }
}

TEST(AutoProximityCheck, AShankFindsTheFeatureOnItsAxis) {
    // The error is measured across the axis, less the shank's radius, so the origin's height of 5
    // adds nothing. An offset of 0.3 with radius 0.25 leaves 0.05, a hit, and 0.5 leaves 0.25, a
    // miss. The axis need not have length 1.
    const ShankCase cases[] = {
        {"through the bore", Vector(0.0, 10.0, 5.0), Vector(0.0, 0.0, 2.0), 0.0, false, true,
         "bore", 0.0, 2.0},
        {"the shank's radius covers the offset", Vector(0.3, 10.0, 5.0), Vector(0.0, 0.0, 1.0),
         0.25, false, true, "bore", 0.05, 2.0},
        {"beyond the shank tolerance", Vector(0.5, 10.0, 5.0), Vector(0.0, 0.0, 1.0), 0.25, false,
         false, "bore", 0.25, 2.0},
        {"point features only when asked", Vector(0.0, 0.0, 5.0), Vector(0.0, 0.0, 1.0), 0.0, true,
         true, "hole1", 0.0, 2.0},
    };
    for (const ShankCase& c : cases) {
        SCOPED_TRACE(c.what);
        VXIPAutoMeasProximity request = Request();
        ProximityCheckResult result;
        EXPECT_EQ(request.CheckShankVector(c.origin, c.axis, c.radius, false, c.withPoints, false,
                                           result),
                  c.hit);
        EXPECT_EQ(result.name, QString::fromLatin1(c.name));
        EXPECT_NEAR(result.error, c.error, 1e-12);
        EXPECT_DOUBLE_EQ(result.range, c.range);
    }
}

TEST(AutoProximityCheck, AMarkedHitIsSkippedByLaterChecks) {
    VXIPAutoMeasProximity request = Request();
    ProximityCheckResult result;
    EXPECT_TRUE(request.CheckPoint(Vector(), 0.0, true, false, true, result));
    // Element 0 is hole1, the first in the list that Request builds.
    EXPECT_TRUE(request.GetElement(0).measured);
    // The same place now finds the next feature and no hit.
    EXPECT_FALSE(request.CheckPoint(Vector(), 0.0, true, false, true, result));
    // bore is also 10 away from the origin, but shank features were not asked for, so hole2 is the
    // one left.
    EXPECT_EQ(result.name, QStringLiteral("hole2"));
    // A check that does not skip still sees the measured feature.
    EXPECT_TRUE(request.CheckPoint(Vector(), 0.0, false, false, false, result));
    EXPECT_EQ(result.name, QStringLiteral("hole1"));
}

TEST(AutoProximityCheck, NoFeatureLeavesTheToneSilent) {
    VXIPAutoMeasProximity request;
    request.tolerance1 = 3.0;
    ProximityCheckResult result;
    EXPECT_FALSE(request.CheckPoint(Vector(1.0, 2.0, 3.0), 0.0, true, true, true, result));
    // NaN stands for no feature found. It compares unequal even to itself, so isnan has to do the
    // test.
    EXPECT_TRUE(std::isnan(result.error));
    EXPECT_TRUE(result.name.isEmpty());
    // With no element to supply a range, tolerance1 is still reported.
    EXPECT_DOUBLE_EQ(result.range, 3.0);
    request = Request();
    // A zero axis gives no direction to measure across, so no feature is found although three are
    // there and point features are asked for.
    EXPECT_FALSE(request.CheckShankVector(Vector(), Vector(), 0.0, true, true, false, result));
    EXPECT_TRUE(std::isnan(result.error));
}

TEST(AutoProximityCheck, TheTolerancesComeInWireOrder) {
    const VXIPAutoMeasProximity request = Request();
    double first = 0.0;
    double second = 0.0;
    double third = 0.0;
    // The three values differ, so two of them changing places would show.
    request.GetTolerances(first, second, third);
    EXPECT_EQ(first, 2.0);
    EXPECT_EQ(second, 0.1);
    EXPECT_EQ(third, 0.05);
    EXPECT_EQ(request.GetElementCount(), 3);
}

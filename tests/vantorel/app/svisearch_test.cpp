// The search along a vector over pointing functions: a plane seen from the
// origin, pointings that fail at chosen steps, and the order of the
// pointings.
#include "vantorel/app/svisearch.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// Pointing at a plane z = height from the origin: the line of sight
// through the target meets the plane.
struct PlaneFromOrigin {
    double height = 100.0;
    QList<Vector> targets;
    // Pointings (counted from 1) that fail.
    QList<int> failing;

    SviSearch::PointAt Pointing() {
        return [this](const Vector& target, Vector& reached) {
            targets << target;
            if (failing.contains(int(targets.size())) || target.z <= 0.0)
                return false;
            reached = target * (height / target.z);
            return true;
        };
    }
};

TEST(SviSearch, DistanceFromTheAxisAndItsNearestPoint) {
    const Vector base(1, 2, 3);
    const Vector direction(0, 0, 1);
    EXPECT_DOUBLE_EQ(SviSearch::DistanceFromAxis(Vector(4, 6, 10), base, direction), 5.0);
    EXPECT_EQ(SviSearch::NearestOnAxis(Vector(4, 6, 10), base, direction), Vector(1, 2, 10));
}

TEST(SviSearch, AVectorThroughThePlaneEndsWithinTheThreshold) {
    struct Case {
        const char* what;
        Vector base;
        Vector direction;
        int pointings;
    };
    const Case cases[] = {
        // Along the line of sight every pointing lands on the axis: the
        // first three decide.
        {"along the line of sight", Vector(29.97, 39.96, 99.9), Vector(0.3, 0.4, 1.0).Normalized(),
         3},
        // Off the line of sight the search moves onto the axis.
        {"across the line of sight", Vector(30, 40, 99.5), Vector(0, 0, 1), 0},
        {"slanted", Vector(-20, 10, 100.2), Vector(0.1, -0.2, 1.0).Normalized(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaneFromOrigin plane;
        Vector found;
        ASSERT_TRUE(SviSearch::Search(c.base, c.direction, 0.1, 0.001, plane.Pointing(), found));
        EXPECT_NEAR(found.z, 100.0, 1e-9);
        EXPECT_LE(SviSearch::DistanceFromAxis(found, c.base, c.direction), 0.001);
        if (c.pointings) {
            EXPECT_EQ(plane.targets.size(), c.pointings);
        }
        // First at the base, then the expected deviation either way.
        EXPECT_EQ(plane.targets[0], c.base);
        EXPECT_EQ(plane.targets[1], c.base + c.direction * 0.1);
        EXPECT_EQ(plane.targets[2], c.base - c.direction * 0.1);
    }
}

TEST(SviSearch, FailedPointingsCountAsFarOnlyAtTheStart) {
    const Vector base(30, 40, 99.5);
    const Vector direction(0, 0, 1);
    struct Case {
        QList<int> failing;
        bool found;
    };
    const Case cases[] = {
        {{1}, true},        // the base missed: the others stand in
        {{1, 2, 3}, false}, // nothing reached at the start
        {{4}, false},       // the move onto the axis failed
        {{6}, false},       // one of the four around the new position failed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing.first());
        PlaneFromOrigin plane;
        plane.failing = c.failing;
        Vector found(-1, -1, -1);
        EXPECT_EQ(SviSearch::Search(base, direction, 0.1, -1.0, plane.Pointing(), found), c.found);
        if (!c.found) {
            EXPECT_EQ(found, Vector(-1, -1, -1));
        }
    }
}

TEST(SviSearch, WithoutReachingTheThresholdTheCloserOfTheLastTwoIsTaken) {
    // A threshold no pointing meets: every step runs, nine pointings.
    PlaneFromOrigin plane;
    const Vector base(30, 40, 99.5);
    const Vector direction(0, 0, 1);
    Vector found;
    ASSERT_TRUE(SviSearch::Search(base, direction, 0.1, -1.0, plane.Pointing(), found));
    EXPECT_EQ(plane.targets.size(), 9);
    EXPECT_LT(SviSearch::DistanceFromAxis(found, base, direction), 1e-6);
}

} // namespace

// The minimum-angle filter on scanner stripes.
#include "ostwick/scanlinefilter.h"

#include <gtest/gtest.h>

namespace {

// Runs stripes through MinAngleFilter, which edits the array in place and returns how many points
// it took out. A point goes only when its angle to both neighbours is below the limit and it also
// stands out farther than the distance limit.
VectorArray Stripe(std::initializer_list<Vector> points) {
    VectorArray array;
    for (const Vector& p : points)
        array.Add(p);
    return array;
}

TEST(ScanLineFilter, DefaultsAreTwentyFiveDegreesAndSeventyThousandths) {
    EXPECT_EQ(ScanLineFilter::kDefaultMinAngle, 25.0);
    EXPECT_EQ(ScanLineFilter::kDefaultMaxDistanceMetres, 0.001778);
    // 0.07 inch times 0.0254 is 0.001778 metres. The inch value is allowed a rounding error of
    // 1e-15.
    EXPECT_NEAR(ScanLineFilter::kDefaultMaxDistance, 0.07, 1e-15);
}

TEST(ScanLineFilter, MinAngleFilterCases) {
    struct Case {
        const char* what;
        VectorArray stripe;
        double minAngle;
        double maxDistance;
        VectorArray expected;
    };
    // In the last case the three inner points each have an angle of about 11.4 degrees, so all go.
    // Judged after the first removal, the middle point would see about 95.7 degrees and stay.
    const Case cases[] = {
        {"a straight stripe keeps every point",
         Stripe({{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}, {0.3, 0, 0}}), 25.0, 0.07,
         Stripe({{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}, {0.3, 0, 0}})},
        {"a tall sharp spike goes (11.4 degrees, 1 inch out)",
         Stripe({{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 1}, {0.3, 0, 0}, {0.4, 0, 0}}), 25.0, 0.07,
         Stripe({{0, 0, 0}, {0.1, 0, 0}, {0.3, 0, 0}, {0.4, 0, 0}})},
        {"a sharp spike within the distance stays",
         Stripe({{0, 0, 0}, {0.001, 0, 0.05}, {0.002, 0, 0}}), 25.0, 0.07,
         Stripe({{0, 0, 0}, {0.001, 0, 0.05}, {0.002, 0, 0}})},
        {"a right-angled corner stays at 25 degrees", Stripe({{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}),
         25.0, 0.07, Stripe({{0, 0, 0}, {1, 0, 1}, {2, 0, 0}})},
        {"and goes at 100 degrees", Stripe({{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}), 100.0, 0.07,
         Stripe({{0, 0, 0}, {2, 0, 0}})},
        {"end points are never judged", Stripe({{0, 0, 5}, {0.1, 0, 0}}), 25.0, 0.0,
         Stripe({{0, 0, 5}, {0.1, 0, 0}})},
        {"a point on top of its neighbour stays", Stripe({{0, 0, 0}, {0, 0, 0}, {0.1, 0, 3}}), 25.0,
         0.0, Stripe({{0, 0, 0}, {0, 0, 0}, {0.1, 0, 3}})},
        {"each point is judged against its original neighbours",
         Stripe({{0, 0, 0}, {0.1, 0, 1}, {0.2, 0, 0}, {0.3, 0, 1}, {0.4, 0, 0}}), 25.0, 0.07,
         Stripe({{0, 0, 0}, {0.4, 0, 0}})},
    };
    ScanLineFilter filter;
    for (const Case& c : cases) {
        // The filter changes its argument, so it gets a copy and the case's stripe remains
        // available for the expected count.
        VectorArray points = c.stripe;
        const int removed = filter.MinAngleFilter(points, c.minAngle, c.maxDistance);
        EXPECT_EQ(removed, c.stripe.GetSize() - c.expected.GetSize()) << c.what;
        // Stops before the loop below could index past the end of a shorter array.
        ASSERT_EQ(points.GetSize(), c.expected.GetSize()) << c.what;
        for (int i = 0; i < points.GetSize(); ++i)
            EXPECT_EQ(points[i], c.expected[i]) << c.what << " point " << i;
    }
}

TEST(ScanLineFilter, DefaultArgumentsApplyTheDefaults) {
    // The spike passes both default limits: 11.4 degrees is under 25 and one inch is over 0.07.
    VectorArray points = Stripe({{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 1}, {0.3, 0, 0}});
    EXPECT_EQ(ScanLineFilter().MinAngleFilter(points), 1);
}

} // namespace

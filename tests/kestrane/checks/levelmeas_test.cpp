/*
 * Checks that a level measurement starts with all its fields at zero and that a copy of it carries
 * the whole reading.
 */
#include "kestrane/base/levelmeas.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(LevelMeas, StartsAtZero) {
    const LevelMeas meas;
    EXPECT_EQ(meas.reading, Vector2D(0.0, 0.0));
    EXPECT_EQ(meas.deviation, Vector2D(0.0, 0.0));
    EXPECT_EQ(meas.magnitude, 0.0);
    EXPECT_EQ(meas.temperature, 0.0);
    EXPECT_EQ(meas.quadrant, 0);
}

// Drivers append a new copy of each reading they fill.
TEST(LevelMeas, ACopyCarriesAllFiveFields) {
    LevelMeas filled;
    filled.reading = Vector2D(3600.0, -12.5);
    filled.deviation = Vector2D(0.25, 0.5);
    filled.magnitude = 0.559;
    filled.temperature = 21.75;
    filled.quadrant = 3;

    // Held by its base class, as an object array would hold it, so it is also deleted through that
    // base.
    const std::unique_ptr<CObject> appended(new LevelMeas(filled));
    // Changing the source afterwards shows that the copy has a reading of its own.
    filled.reading.x = 0.0;
    const auto* copy = static_cast<const LevelMeas*>(appended.get());
    EXPECT_EQ(copy->reading, Vector2D(3600.0, -12.5));
    EXPECT_EQ(copy->deviation, Vector2D(0.25, 0.5));
    EXPECT_EQ(copy->magnitude, 0.559);
    EXPECT_EQ(copy->temperature, 21.75);
    EXPECT_EQ(copy->quadrant, 3);
}

} // namespace

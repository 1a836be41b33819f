// The driver base's calculations: the air's refractive indices and rounding.
#include "kestrane/core/trackerlowlevel.h"

#include <gtest/gtest.h>

namespace {

TEST(TrackerLowLevelCalculationsTest, RefractiveIndicesOfTheAir) {
    const struct {
        double t, p, h;
        double nIFM, nADM;
    } cases[] = {{20.0, 760.0, 50.0, 1.000271307188, 1.000275060278},
                 {0.0, 760.0, 0.0, 1.000291746702, 1.000295783866},
                 {30.0, 700.0, 80.0, 1.000240675195, 1.000243974650},
                 {-10.0, 800.0, 20.0, 1.000318782338, 1.000323204326}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        double t = c.t, p = c.p, h = c.h, nIFM = 0.0, nADM = 0.0;
        TrackerLowLevel::CalcRefractiveIndices(t, p, h, nIFM, nADM);
        EXPECT_NEAR(nIFM, c.nIFM, 1e-11);
        EXPECT_NEAR(nADM, c.nADM, 1e-11);
        // The inputs stay as they were.
        EXPECT_EQ(t, c.t);
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(h, c.h);
    }
}

TEST(TrackerLowLevelCalculationsTest, RoundToPrecision) {
    const struct {
        double value;
        int digits;
        double rounded;
    } cases[] = {{1.23456, 2, 1.23},     {1.23556, 2, 1.24},     {1.23456, 4, 1.2346},
                 {1.5, 0, 2.0},          {-1.25, 1, -1.2},       {1234.5, -1, 1230.0},
                 {1250.0, -2, 1300.0},   {17999.0, -4, 20000.0}, {1.23456, 5, 1.23456},
                 {1.23456, -5, 1.23456}, {-7.7, 99, -7.7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.digits);
        EXPECT_NEAR(TrackerLowLevel::RoundToPrecision(c.value, c.digits), c.rounded, 1e-12);
    }
}

} // namespace

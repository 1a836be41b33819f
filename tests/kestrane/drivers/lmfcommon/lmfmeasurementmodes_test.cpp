// The measurement-mode rules every LMF family shares: the accuracy a
// measure time asks for and the profile each host acquisition mode needs.
#include "kestrane/drivers/lmfcommon/lmfmeasurementmodes.h"

#include <gtest/gtest.h>

TEST(LmfStationaryAccuracyTest, FasterBelowTwoSecondsPreciseFromFive) {
    struct Case {
        double ms;
        qint32 accuracy;
    };
    for (const Case& c : {Case{0.0, 2}, Case{500.0, 2}, Case{1999.999, 2}, Case{2000.0, 1},
                          Case{4999.999, 1}, Case{5000.0, 0}, Case{1e9, 0}}) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(LmfStationaryAccuracy(c.ms), c.accuracy);
    }
}

TEST(LmfProfileForAcquisitionModeTest, EveryModeHasItsProfileAndOthersNone) {
    // The index is the host's mode number: mode 3 is "Continuous Time" and mode 12 "Custom
    // Trigger".
    const QString expected[] = {"Stationary",          "Stationary",          "Continuous Distance",
                                "Continuous Time",     "Continuous Distance", "Continuous Distance",
                                "Continuous Distance", "Stationary",          "Continuous Distance",
                                "Continuous Distance", "Continuous Distance", "Stationary",
                                "Custom Trigger",      "Touch Trigger"};
    // The bound must equal the number of texts above.
    for (int mode = 0; mode < 14; ++mode)
        EXPECT_EQ(LmfProfileForAcquisitionMode(mode), expected[mode]) << mode;
    // Takes the neighbours on both sides of the range 0 to 13 and one far beyond; an empty text
    // stands for no profile.
    for (const int mode : {-1, 14, 99})
        EXPECT_TRUE(LmfProfileForAcquisitionMode(mode).isEmpty()) << mode;
}

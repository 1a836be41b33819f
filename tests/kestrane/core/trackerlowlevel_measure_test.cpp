// The driver base's measurement settings and its stop.
#include "kestrane/core/trackerlowlevel.h"

#include <gtest/gtest.h>

namespace {

// Updates are on by default. After the switch is turned off, the settings field and the getter
// must agree, since the settings hold the state.
TEST(TrackerLowLevelMeasureTest, TheUDPUpdateSwitchLivesInTheSettings) {
    TrackerLowLevel driver;
    EXPECT_TRUE(driver.IsSendingUpdatesInUDPStream());
    driver.ToggleSendUpdatesInUDPStream(false);
    EXPECT_FALSE(driver.settings.sendUpdatesInUDPStream);
    EXPECT_FALSE(driver.IsSendingUpdatesInUDPStream());
}

TEST(TrackerLowLevelMeasureTest, TheProcessEndStateReachesStop) {
    // Overriding Stop captures the end state without any real stop. The field starts at -1, so a
    // call that never arrives cannot pass for the 2 sent below.
    class Stopping : public TrackerLowLevel {
    public:
        bool Stop(int endState) override {
            stoppedWith = endState;
            return true;
        }
        int stoppedWith = -1;
    } driver;
    driver.PassProcessEndState(2);
    EXPECT_EQ(driver.stoppedWith, 2);
}

} // namespace

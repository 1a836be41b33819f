// The driver base's position updates to the host and its beam state.
#include "kestrane/core/trackerlowlevel.h"

#include "kestrane/base/tkrdata.h"
#include "support/kestrane/recordingcallback.h"

#include <gtest/gtest.h>

namespace {

// A plain observation is converted on its way out: x is divided by 0.0254, so 2.54 becomes 100, y
// changes sign from 30 to -30, and z stays 60. Only x needs a tolerance, because its division may
// not be exact in floating point.
TEST(TrackerLowLevelPositionTest, PositionUpdatesGoToTheHostInItsConvention) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    TkrData plain;
    plain.dhv = Vector(2.54, 30.0, 60.0);
    driver.SendPosUpdate(plain, false, true);
    EXPECT_NEAR(callback.lastPosUpdate.x, 100.0, 1e-9);
    EXPECT_EQ(callback.lastPosUpdate.y, -30.0);
    EXPECT_EQ(callback.lastPosUpdate.z, 60.0);
    // The position itself is skipped as the first argument; the two flags must arrive in the order
    // they were passed.
    EXPECT_EQ(callback.CallsOf("OnPosUpdate")[0].args.mid(1), (QStringList{"false", "true"}));

    // An observation with rotation values goes as it is.
    TkrData sixD = plain;
    sixD.hasRotation = true;
    driver.SendPosUpdate(sixD, true, false);
    EXPECT_EQ(callback.lastPosUpdate, plain.dhv);
}

// With no valid distance, onRetro alone picks between on retro and broken, and the second row
// shows that the ADM flag then has no effect. With a valid distance, the ADM flag picks the ADM or
// the IFM event.
TEST(TrackerLowLevelPositionTest, TheBeamStateFollowsTheStatusRecord) {
    const struct {
        bool valid, onRetro, byADM;
        const char* event;
    } cases[] = {{false, false, false, "OnBeamBroken"},
                 {false, false, true, "OnBeamBroken"},
                 {false, true, false, "OnBeamOnRetro"},
                 {true, false, true, "OnBeamValidADMDistance"},
                 {true, true, false, "OnBeamValidIFMDistance"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        RecordingCallBack callback;
        TrackerLowLevel driver(&callback);
        driver.status.validDistance = c.valid;
        driver.status.onRetro = c.onRetro;
        driver.status.distanceLastSetWithADM = c.byADM;
        driver.UpdateBeamState();
        // Comparing the whole list of names also rules out a second event from the same update.
        EXPECT_EQ(callback.Names(), QStringList{c.event});
    }
}

} // namespace

// The driver base's reflector library.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/clock.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "support/kestrane/recordingcallback.h"

#include <gtest/gtest.h>

namespace {

TEST(TrackerLowLevelReflectorsTest, AnAddedReflectorIsLoggedAndJoinsTheLibrary) {
    // A fixed local time makes the logged text predictable. The source is global, so it is cleared
    // again right after the call, ahead of the first fatal check, whose early return would
    // otherwise leave it in place for later tests.
    Clock::SetLocalTimeSource([] { return QDateTime(QDate(2024, 3, 4), QTime(9, 26, 53)); });
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    Reflector added;
    added.name = "TBR 0.5";
    // The log entry must land in the caller's reflector and also in the one the library hands
    // back, so it has to be written before the reflector joins the library.
    driver.ReportReflectorAdded(added);
    Clock::SetLocalTimeSource({});
    ASSERT_EQ(added.log.GetCount(), 1);
    EXPECT_EQ(added.log.GetEntry(0).text, "Added (Mon Mar  4 09:26:53 2024)");
    EXPECT_EQ(added.log.GetEntry(0).significance, 150);
    Reflector found;
    EXPECT_TRUE(driver.GetReflector("TBR 0.5", found));
    EXPECT_EQ(found.log.GetCount(), 1);
}

TEST(TrackerLowLevelReflectorsTest, ReflectorAccessGoesThroughTheLibrary) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    Reflector first;
    first.name = "CCR 1.5";
    first.distanceOffset = 0.001;
    driver.GetCurrentReflectors()->AddReflector(first);
    driver.GetCurrentReflectors()->SetActiveReflectorByName("CCR 1.5");
    Reflector active;
    // The method fills the object passed in and returns a reference to that same object, hence the
    // comparison of addresses.
    EXPECT_EQ(&driver.GetActiveReflector(active), &active);
    EXPECT_EQ(active.name, "CCR 1.5");

    first.distanceOffset = 0.002;
    // Setting a reflector whose name is already in the library updates that entry, so the offset
    // read back moves from 0.001 to 0.002.
    EXPECT_TRUE(driver.SetRetroReflector(first));
    Reflector changed;
    EXPECT_TRUE(driver.GetReflector("CCR 1.5", changed));
    EXPECT_EQ(changed.distanceOffset, 0.002);

    ReflectorWrapper other;
    Reflector second;
    second.name = "TBR 0.5";
    other.AddReflector(second);
    // The new library replaces the old one and is not merged with it: one reflector remains, and
    // the earlier name is no longer found.
    EXPECT_TRUE(driver.SetCurrentReflectors(other));
    EXPECT_EQ(driver.GetCurrentReflectors()->GetCount(), 1);
    EXPECT_FALSE(driver.GetReflector("CCR 1.5", changed));
}

} // namespace

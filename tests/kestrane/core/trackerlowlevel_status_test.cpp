// The driver base's alarm conditions.
#include "kestrane/core/trackerlowlevel.h"

#include "kestrane/core/alarms.h"
#include "support/kestrane/recordingcallback.h"

#include <gtest/gtest.h>

namespace {

// The condition is read from the alarms at each question: one changed status field turns the
// answer from false to true on the same driver.
TEST(TrackerLowLevelStatusTest, AlarmConditionsComeFromTheAlarms) {
    RecordingCallBack callback;
    callback.trackerType = 14;
    TrackerLowLevel driver(&callback);
    EXPECT_FALSE(driver.AlarmConditionActive());
    driver.alarms->levelMonitorStatus = 2;
    EXPECT_TRUE(driver.AlarmConditionActive());
}

} // namespace

// The alarms' re-check of every stored reading by tracker type, and their
// forwarders to the driver.
#include "kestrane/core/alarms.h"

#include "kestrane/core/trackerlowlevel.h"
#include "support/kestrane/recordingcallback.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the hardware: each override notes that it was called and gives a fixed answer, so
// a test can tell whether a call on the alarms reached the driver and its result came back.
class AlarmsDriver : public TrackerLowLevel {
public:
    using TrackerLowLevel::TrackerLowLevel;
    bool ReadPartTemperature(double& value) override {
        ++partReads;
        value = 23.0;
        return true;
    }
    bool ToggleLevelMonitor(bool on, bool& measured) override {
        toggledOn = on;
        measured = true;
        return true;
    }
    bool ResetLevelMonitor() override {
        ++resets;
        // The opposite of the other overrides' answer, so that a forwarder which simply returned
        // true would be caught.
        return false;
    }
    bool ReadNivel(double& x, double& y, bool& accurate, bool& outOfRange) override {
        // Copies the arguments as they came in, before x is overwritten; the test wants the
        // caller's starting values.
        presets = {x, y, accurate, outOfRange};
        x = 9.0;
        return true;
    }
    int partReads = 0;
    bool toggledOn = false;
    int resets = 0;
    std::tuple<double, double, bool, bool> presets;
};

// Every quantity has an out-of-range reading and its alarm on; the flags
// are cleared, so a re-check shows which quantities it looked at.
struct ArmedAlarms {
    explicit ArmedAlarms(int trackerType) {
        callback.trackerType = trackerType;
        Alarms& a = *driver.alarms;
        a.CheckAirTemperature(40.0);
        a.CheckAirPressure(900.0);
        a.CheckHumidity(90.0);
        a.CheckPartTemperature(50.0, false);
        a.CheckSensorBattery(5.0);
        a.CheckControllerBattery(5.0);
        a.CheckLevelX(10.0);
        a.CheckLevelY(10.0);
        a.alarmOn.fill(true);
        // Comes last, because the checks and the switches above may leave flags behind that would
        // be mistaken for the work of a re-check.
        a.outOfRange.fill(false);
    }
    // Declared before the driver, which keeps its address: members are built in this order and
    // destroyed in reverse.
    RecordingCallBack callback;
    AlarmsDriver driver{&callback};
};

TEST(AlarmsRecheckAll, EachTrackerTypeRechecksItsQuantities) {
    using A = Alarms;
    const struct {
        int type;
        std::array<bool, 8> raised; // in quantity order
    } cases[] = {
        // Weather and part temperature always; then by type.
        {1, {true, true, true, true, false, false, true, true}},
        {9, {true, true, true, true, true, true, false, false}},
        {12, {true, true, true, true, true, true, false, false}},
        {15, {true, true, true, true, true, true, true, false}},
        {13, {true, true, true, true, true, false, true, false}},
        {5, {true, true, true, true, false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Built anew for each type, so no flag carries over from the case before.
        ArmedAlarms s(c.type);
        // True does not mean that all is in range: several flags are raised in each of these cases
        // and the answer is still true.
        EXPECT_TRUE(s.driver.alarms->RecheckAll());
        for (int q = 0; q < A::kQuantities; ++q)
            EXPECT_EQ(s.driver.alarms->outOfRange[q], c.raised[q]) << "quantity " << q;
    }
}

TEST(AlarmsRecheckAll, LevelYIsRecheckedWhenLevelXIsInRange) {
    ArmedAlarms s(5);
    // Replaces the stored 10.0 by a value within the limits. For type 5 in the table above, level
    // X failed and level Y was not flagged; with X in range the re-check goes on to Y.
    s.driver.alarms->CheckLevelX(1.0);
    s.driver.alarms->outOfRange[Alarms::levelX] = false;
    s.driver.alarms->RecheckAll();
    EXPECT_FALSE(s.driver.alarms->outOfRange[Alarms::levelX]);
    EXPECT_TRUE(s.driver.alarms->outOfRange[Alarms::levelY]);
}

TEST(AlarmsRecheckAll, AQuantityLeftOutKeepsItsFlag) {
    ArmedAlarms s(1);
    // Set by hand on a quantity that type 1 leaves out. With all alarms off a re-check would clear
    // the flag, so its survival shows that the quantity was passed over.
    s.driver.alarms->outOfRange[Alarms::sensorBattery] = true;
    s.driver.alarms->alarmOn.fill(false);
    s.driver.alarms->RecheckAll();
    EXPECT_TRUE(s.driver.alarms->outOfRange[Alarms::sensorBattery]);
    EXPECT_FALSE(s.driver.alarms->outOfRange[Alarms::airTemperature]);
}

TEST(AlarmsRecheckAll, AnAlarmStandsWhenAFlagIsRaised) {
    ArmedAlarms s(1);
    // The flags were cleared when the alarms were armed, so the question itself has to re-check
    // the stored readings.
    EXPECT_TRUE(s.driver.alarms->AlarmConditionActive());
    s.driver.alarms->alarmOn.fill(false);
    // The call before raised flags; with the alarms off the new re-check clears them again.
    EXPECT_FALSE(s.driver.alarms->AlarmConditionActive());
}

TEST(AlarmsRecheckAll, TheTrackersOwnLevelMonitoringCountsOnTheLMFTrackers) {
    for (const int type : {1, 5, 9, 12, 14, 16}) {
        SCOPED_TRACE(type);
        RecordingCallBack callback;
        callback.trackerType = type;
        TrackerLowLevel driver(&callback);
        // No reading is stored and no alarm armed here, so the status alone decides, and among the
        // types tried it counts for 9, 12 and 14.
        driver.alarms->levelMonitorStatus = 2;
        EXPECT_EQ(driver.alarms->AlarmConditionActive(), type == 9 || type == 12 || type == 14);
        EXPECT_EQ(driver.AlarmConditionActive(), type == 9 || type == 12 || type == 14);
    }
}

TEST(AlarmsRecheckAll, TheDialogsForwardersReachTheDriver) {
    RecordingCallBack callback;
    AlarmsDriver driver(&callback);
    Alarms& alarms = *driver.alarms;
    double value = 0.0;
    EXPECT_TRUE(alarms.ReadPartTemperature(value));
    EXPECT_EQ(value, 23.0);
    bool measured = false;
    EXPECT_TRUE(alarms.ToggleLevelMonitor(true, measured));
    EXPECT_TRUE(driver.toggledOn);
    EXPECT_TRUE(measured);
    EXPECT_FALSE(alarms.ResetLevelMonitor());
    EXPECT_EQ(driver.resets, 1);
    alarms.ReadLevelOnce();
    // ReadLevelOnce hands the driver zeros, accurate set and out of range clear; the driver sees
    // these before it writes its own values.
    EXPECT_EQ(driver.presets, std::make_tuple(0.0, 0.0, true, false));
}

TEST(AlarmsRecheckAll, WithoutADriverTheForwardersAnswerFalse) {
    Alarms alarms;
    double value = 0.0;
    bool measured = false;
    EXPECT_FALSE(alarms.ReadPartTemperature(value));
    EXPECT_FALSE(alarms.ToggleLevelMonitor(true, measured));
    EXPECT_FALSE(alarms.ResetLevelMonitor());
    // There is no answer to test; it only has to return without a driver to call.
    alarms.ReadLevelOnce();
    EXPECT_TRUE(alarms.RecheckAll());
}

} // namespace

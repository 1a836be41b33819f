/*
 * Pins down how the alarms store a reading, compare it with its limits and save their settings. A
 * reading enters through a check, which keeps the value even when the alarm is off and sets or
 * clears the flag of that quantity; a re-check repeats the comparison on the stored value with the
 * limits and switches of the moment. The record tests build the expected bytes by hand and compare
 * them when storing and when loading, so the order and size of each field are fixed. Limits and
 * switches are part of that record, while readings and flags belong to the running object.
 */
#include "kestrane/core/alarms.h"

#include "support/recordbytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace RecordBytes;

namespace {

// Each comparison with this value is false, so a test for "below low or above high" would let it
// through. The cases using it demand that an armed alarm treats it as out of range.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Check = bool (Alarms::*)(double);

// A member pointer lets one table drive every check that takes a single number. Part temperature
// takes a second argument and so has tests of its own further down.
struct CheckCase {
    const char* what;
    Alarms::Quantity quantity;
    Check check;
    double value;
    // With the alarm off any value counts as in range, even 500.0 degrees or no number at all.
    bool alarmOn;
    bool inRange; // the check's answer; the flag is its opposite
};

// Default limits: air temperature 19..27, pressure 686..813, humidity 40..60,
// sensor battery from 25, controller battery from 20, levels -3..+3.
const CheckCase kCheckCases[] = {
    {"air temperature inside", Alarms::airTemperature, &Alarms::CheckAirTemperature, 22.5, true,
     true},
    {"air temperature at high", Alarms::airTemperature, &Alarms::CheckAirTemperature, 27.0, true,
     true},
    {"air temperature above high", Alarms::airTemperature, &Alarms::CheckAirTemperature, 27.001,
     true, false},
    {"air temperature at low", Alarms::airTemperature, &Alarms::CheckAirTemperature, 19.0, true,
     true},
    {"air temperature below low", Alarms::airTemperature, &Alarms::CheckAirTemperature, 18.999,
     true, false},
    {"air temperature alarm off", Alarms::airTemperature, &Alarms::CheckAirTemperature, 500.0,
     false, true},
    {"air temperature not a number", Alarms::airTemperature, &Alarms::CheckAirTemperature, kNaN,
     true, false},
    {"pressure inside", Alarms::airPressure, &Alarms::CheckAirPressure, 760.0, true, true},
    {"pressure below low", Alarms::airPressure, &Alarms::CheckAirPressure, 685.0, true, false},
    {"pressure above high", Alarms::airPressure, &Alarms::CheckAirPressure, 813.5, true, false},
    {"pressure not a number", Alarms::airPressure, &Alarms::CheckAirPressure, kNaN, true, false},
    {"humidity inside", Alarms::humidity, &Alarms::CheckHumidity, 40.0, true, true},
    {"humidity above high", Alarms::humidity, &Alarms::CheckHumidity, 60.001, true, false},
    {"humidity alarm off", Alarms::humidity, &Alarms::CheckHumidity, -5.0, false, true},
    {"sensor battery at floor", Alarms::sensorBattery, &Alarms::CheckSensorBattery, 25.0, true,
     true},
    {"sensor battery below floor", Alarms::sensorBattery, &Alarms::CheckSensorBattery, 24.999, true,
     false},
    {"sensor battery has no ceiling", Alarms::sensorBattery, &Alarms::CheckSensorBattery, 1e9, true,
     true},
    {"sensor battery not a number", Alarms::sensorBattery, &Alarms::CheckSensorBattery, kNaN, true,
     false},
    {"controller battery below floor", Alarms::controllerBattery, &Alarms::CheckControllerBattery,
     19.0, true, false},
    {"controller battery at floor", Alarms::controllerBattery, &Alarms::CheckControllerBattery,
     20.0, true, true},
    {"controller battery alarm off", Alarms::controllerBattery, &Alarms::CheckControllerBattery,
     -1.0, false, true},
    {"level X inside", Alarms::levelX, &Alarms::CheckLevelX, 0.0, true, true},
    {"level X at low", Alarms::levelX, &Alarms::CheckLevelX, -3.0, true, true},
    {"level X above high", Alarms::levelX, &Alarms::CheckLevelX, 3.001, true, false},
    {"level X not a number", Alarms::levelX, &Alarms::CheckLevelX, kNaN, true, false},
    {"level X not a number, alarm off", Alarms::levelX, &Alarms::CheckLevelX, kNaN, false, true},
    {"level Y below low", Alarms::levelY, &Alarms::CheckLevelY, -3.001, true, false},
    {"level Y at high", Alarms::levelY, &Alarms::CheckLevelY, 3.0, true, true},
};

// Turns a quantity into its getter, so the table test can read back what the check stored. There
// is no default label, which lets a compiler warn when an enumerator is added; the last return
// serves values outside the enumeration.
double Reading(const Alarms& alarms, Alarms::Quantity quantity) {
    switch (quantity) {
    case Alarms::airTemperature:
        return alarms.GetAirTemperature();
    case Alarms::airPressure:
        return alarms.GetAirPressure();
    case Alarms::humidity:
        return alarms.GetHumidity();
    case Alarms::partTemperature:
        return alarms.GetPartTemperature();
    case Alarms::sensorBattery:
        return alarms.GetSensorBattery();
    case Alarms::controllerBattery:
        return alarms.GetControllerBattery();
    case Alarms::levelX:
        return alarms.GetLevelX();
    case Alarms::levelY:
        return alarms.GetLevelY();
    }
    return 0.0;
}

// Not-a-number differs even from itself, so plain equality would fail on a reading that was stored
// correctly.
bool SameReading(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

TEST(AlarmsCheck, ComparesEachReadingWithItsLimits) {
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.what);
        // A new object for each case: the loop below relies on all other quantities being
        // untouched since construction.
        Alarms alarms(nullptr);
        alarms.alarmOn[c.quantity] = c.alarmOn;
        // A raised flag from before must not survive a new check.
        alarms.outOfRange[c.quantity] = true;
        // The inner parentheses are needed, as a call binds tighter than the member pointer
        // operator. The limits themselves are in range: 27.0 gives true and 27.001 gives false.
        EXPECT_EQ((alarms.*c.check)(c.value), c.inRange);
        EXPECT_EQ(alarms.outOfRange[c.quantity], !c.inRange);
        EXPECT_TRUE(SameReading(Reading(alarms, c.quantity), c.value));
        // Holds for every row, also with the alarm off and for a value that is not a number: being
        // stored is what makes it a reading.
        EXPECT_TRUE(alarms.HasReading(c.quantity));
        // The check touches its own quantity only.
        for (int q = 0; q < Alarms::kQuantities; ++q) {
            if (q != c.quantity) {
                EXPECT_FALSE(alarms.outOfRange[q]) << "quantity " << q;
                EXPECT_FALSE(alarms.HasReading(Alarms::Quantity(q))) << "quantity " << q;
            }
        }
    }
}

TEST(AlarmsCheck, ALaterReadingInRangeClearsTheFlag) {
    Alarms alarms(nullptr);
    alarms.alarmOn[Alarms::airPressure] = true;
    EXPECT_FALSE(alarms.CheckAirPressure(900.0));
    EXPECT_TRUE(alarms.outOfRange[Alarms::airPressure]);
    // The flag does not latch. 900 lies above the limit of 813 and raises it; 750 lowers it with
    // no reset in between.
    EXPECT_TRUE(alarms.CheckAirPressure(750.0));
    EXPECT_FALSE(alarms.outOfRange[Alarms::airPressure]);
}

TEST(AlarmsDefaults, EveryQuantityStartsWithoutAReading) {
    const Alarms alarms(nullptr);
    EXPECT_EQ(alarms.GetAirTemperature(), -100.0);
    EXPECT_EQ(alarms.GetAirPressure(), -100.0);
    EXPECT_EQ(alarms.GetHumidity(), -100.0);
    EXPECT_EQ(alarms.GetPartTemperature(), -100.0);
    EXPECT_EQ(alarms.GetSensorBattery(), -1.0);
    EXPECT_EQ(alarms.GetControllerBattery(), -1.0);
    // Zero could not stand for "no reading" here, since a level of 0.0 is an ordinary reading in
    // the table above.
    EXPECT_EQ(alarms.GetLevelX(), 10000000.0);
    EXPECT_EQ(alarms.GetLevelY(), 10000000.0);
    EXPECT_EQ(alarms.GetLevelMonitorStatus(), 0);
    EXPECT_FALSE(alarms.dialogOpen);
    for (int q = 0; q < Alarms::kQuantities; ++q) {
        EXPECT_FALSE(alarms.HasReading(Alarms::Quantity(q)));
        EXPECT_FALSE(alarms.alarmOn[q]);
        EXPECT_FALSE(alarms.outOfRange[q]);
    }
    // High comes before low for each two-sided quantity, and each battery has a low limit only:
    // five pairs and four more would not fit, but six pairs and two single limits give the 14
    // entries.
    const std::array<double, Alarms::kLimits> expected = {
        27.0, 19.0, 813.0, 686.0, 60.0, 40.0, 25.0, 15.0, 25.0, 20.0, 3.0, -3.0, 3.0, -3.0};
    EXPECT_EQ(alarms.limits, expected);
}

// The constructor without arguments is not the same as passing a null driver: its level limits are
// 360 either way instead of 3.
TEST(AlarmsDefaults, ADefaultConstructedAlarmsHasNoDriverAndWideLevelLimits) {
    const Alarms alarms;
    EXPECT_EQ(alarms.GetDriver(), nullptr);
    EXPECT_EQ(alarms.limits[Alarms::levelXHigh], 360.0);
    EXPECT_EQ(alarms.limits[Alarms::levelXLow], -360.0);
    EXPECT_EQ(alarms.limits[Alarms::levelYHigh], 360.0);
    EXPECT_EQ(alarms.limits[Alarms::levelYLow], -360.0);
    EXPECT_EQ(alarms.limits[Alarms::airTemperatureHigh], 27.0);
    EXPECT_EQ(alarms.limits[Alarms::controllerBatteryLow], 20.0);

    // Created by name, as an archive does.
    const CRuntimeClass* runtimeClass = CRuntimeClass::FromName("Alarms");
    ASSERT_NE(runtimeClass, nullptr);
    // CreateObject hands over a new object, which the pointer owns from here on; the downcast
    // below only looks at it and gives null if the class is a different one.
    std::unique_ptr<CObject> created(runtimeClass->CreateObject());
    auto* dynamic = DYNAMIC_DOWNCAST(Alarms, created.get());
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->GetDriver(), nullptr);
    // The wide limit shows that creation by name goes through the constructor without arguments.
    EXPECT_EQ(dynamic->limits[Alarms::levelYLow], -360.0);
}

// The none values are no readings: an armed alarm is not raised by them.
TEST(AlarmsRecheck, AQuantityWithoutAReadingIsNeverOutOfRange) {
    Alarms alarms(nullptr);
    alarms.alarmOn.fill(true);
    for (int q = 0; q < Alarms::kQuantities; ++q) {
        SCOPED_TRACE(q);
        // Compared as a number, the starting -100.0 would lie far below the low limit of 19 and
        // raise the alarm; the re-check has to ask first whether there is a reading.
        EXPECT_TRUE(alarms.Recheck(Alarms::Quantity(q)));
        EXPECT_FALSE(alarms.outOfRange[q]);
    }
}

TEST(AlarmsRecheck, TestsTheStoredReadingAgainstTheCurrentLimitsAndSwitch) {
    Alarms alarms(nullptr);
    alarms.alarmOn[Alarms::levelY] = true;
    ASSERT_TRUE(alarms.CheckLevelY(2.0));

    // Changing a limit does nothing by itself. The stored 2.0 is now above the high limit of 1.5,
    // and the re-check finds that out.
    alarms.limits[Alarms::levelYHigh] = 1.5;
    EXPECT_FALSE(alarms.Recheck(Alarms::levelY));
    EXPECT_TRUE(alarms.outOfRange[Alarms::levelY]);

    alarms.alarmOn[Alarms::levelY] = false;
    // Switching the alarm off and checking again clears the flag, while the reading of 2.0 stays
    // for a later comparison.
    EXPECT_TRUE(alarms.Recheck(Alarms::levelY));
    EXPECT_FALSE(alarms.outOfRange[Alarms::levelY]);
    EXPECT_EQ(alarms.GetLevelY(), 2.0);
}

TEST(AlarmsRecheck, AReadingThatIsNotANumberStaysOutOfRange) {
    Alarms alarms(nullptr);
    // The alarm is still off, so the check answers true but keeps the value. Arming it afterwards
    // has to bring the fault to light.
    ASSERT_TRUE(alarms.CheckHumidity(kNaN));
    alarms.alarmOn[Alarms::humidity] = true;
    EXPECT_FALSE(alarms.Recheck(Alarms::humidity));
    EXPECT_TRUE(alarms.outOfRange[Alarms::humidity]);
}

TEST(AlarmsPartTemperature, AReadingIsTestedAsABand) {
    Alarms alarms(nullptr);
    alarms.alarmOn[Alarms::partTemperature] = true;
    // The high limit of 25.0 belongs to the band; 14.9 below falls just short of the low limit of
    // 15.
    EXPECT_TRUE(alarms.CheckPartTemperature(25.0, false));
    EXPECT_FALSE(alarms.outOfRange[Alarms::partTemperature]);
    EXPECT_FALSE(alarms.CheckPartTemperature(14.9, false));
    EXPECT_TRUE(alarms.outOfRange[Alarms::partTemperature]);
    EXPECT_EQ(alarms.GetPartTemperature(), 14.9);
    EXPECT_FALSE(alarms.CheckPartTemperature(kNaN, false));
}

TEST(AlarmsPartTemperature, ALostSensorRaisesAnArmedAlarm) {
    Alarms alarms(nullptr);
    alarms.alarmOn[Alarms::partTemperature] = true;
    ASSERT_TRUE(alarms.CheckPartTemperature(20.0, false));

    // The second argument reports the sensor as lost. That counts as out of range by itself and
    // does not depend on the number passed.
    EXPECT_FALSE(alarms.CheckPartTemperature(-100.0, true));
    EXPECT_TRUE(alarms.outOfRange[Alarms::partTemperature]);
    EXPECT_EQ(alarms.GetPartTemperature(), -100.0);
    // The stored value equals the starting one, yet it counts as a reading: the loss is known from
    // more than the number -100.0.
    EXPECT_TRUE(alarms.HasReading(Alarms::partTemperature));

    // Whatever value comes with it, and whatever the limits.
    EXPECT_FALSE(alarms.CheckPartTemperature(20.0, true));
    // The 20.0 that came with the loss is dropped, though it would have been within the limits.
    EXPECT_EQ(alarms.GetPartTemperature(), -100.0);
    // This puts -100.0 inside the band. The re-check still fails, so the loss is remembered and
    // not worked out from the limits.
    alarms.limits[Alarms::partTemperatureLow] = -200.0;
    EXPECT_FALSE(alarms.Recheck(Alarms::partTemperature));
    EXPECT_TRUE(alarms.outOfRange[Alarms::partTemperature]);

    // The sensor back.
    EXPECT_TRUE(alarms.CheckPartTemperature(20.0, false));
    EXPECT_FALSE(alarms.outOfRange[Alarms::partTemperature]);
    // Shows that the remembered loss is gone too, and not just the flag.
    EXPECT_TRUE(alarms.Recheck(Alarms::partTemperature));
}

TEST(AlarmsPartTemperature, ALostSensorWithTheAlarmOffRaisesNothing) {
    Alarms alarms(nullptr);
    // The loss is stored as before, but an alarm that is off answers in range and leaves its flag
    // down.
    EXPECT_TRUE(alarms.CheckPartTemperature(-100.0, true));
    EXPECT_FALSE(alarms.outOfRange[Alarms::partTemperature]);
    EXPECT_EQ(alarms.GetPartTemperature(), -100.0);
}

// Builds the record by hand: one version byte, 14 limits of 8 bytes, then 8 switch bytes, all off.
// That makes 1 + 112 + 8 = 121 bytes.
QByteArray DefaultRecord() {
    QByteArray bytes = Byte(0);
    for (double limit :
         {27.0, 19.0, 813.0, 686.0, 60.0, 40.0, 25.0, 15.0, 25.0, 20.0, 3.0, -3.0, 3.0, -3.0})
        bytes += Double(limit);
    return bytes + QByteArray(8, '\0');
}

TEST(AlarmsRecord, HoldsVersionLimitsAndSwitches) {
    // The first limit spelt out: 27.0 is 0x403B000000000000.
    ASSERT_EQ(DefaultRecord().mid(1, 8), QByteArray::fromHex("0000000000003B40"));
    Alarms alarms(nullptr);
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { alarms.Serialize(ar); }), DefaultRecord());

    // Readings, flags and the level-monitor state are not part of it.
    alarms.alarmOn[Alarms::humidity] = true;
    alarms.alarmOn[Alarms::levelY] = true;
    alarms.limits[Alarms::sensorBatteryLow] = 12.5;
    // Leaves a reading and a raised flag behind, and the next line a monitor state; if any of them
    // were stored, the comparison at the end would fail.
    alarms.CheckHumidity(99.0);
    alarms.levelMonitorStatus = 2;
    QByteArray expected = DefaultRecord();
    // A limit begins after the version byte, at 1 plus 8 times its index.
    expected.replace(1 + 8 * Alarms::sensorBatteryLow, 8, Double(12.5));
    // The switches begin at 1 + 8 * 14 = 113, one byte each in quantity order, so the last one is
    // byte 120.
    expected[1 + 8 * 14 + Alarms::humidity] = 1;
    expected[1 + 8 * 14 + Alarms::levelY] = 1;
    EXPECT_EQ(expected.size(), 121);
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { alarms.Serialize(ar); }), expected);
}

TEST(AlarmsRecord, LoadsLimitsAndSwitchesWhateverTheVersion) {
    QByteArray bytes = DefaultRecord();
    // A version other than the stored default of 0 must neither stop the load nor change how the
    // rest is read.
    bytes[0] = 7;
    bytes.replace(1 + 8 * Alarms::levelXLow, 8, Double(-12.0));
    bytes[1 + 8 * 14 + Alarms::airTemperature] = 2; // any non-zero byte is on
    bytes[1 + 8 * 14 + Alarms::controllerBattery] = 1;

    Alarms alarms;
    // Switched on beforehand, so that the zero in the record has to turn it off; a load that only
    // set switches would be caught.
    alarms.alarmOn[Alarms::levelY] = true;
    ASSERT_TRUE(alarms.CheckLevelX(100.0));
    EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { alarms.Serialize(ar); }), 0);
    EXPECT_EQ(alarms.limits[Alarms::levelXLow], -12.0);
    // This object started with 360, so 3.0 can only have come from the record.
    EXPECT_EQ(alarms.limits[Alarms::levelXHigh], 3.0);
    EXPECT_TRUE(alarms.alarmOn[Alarms::airTemperature]);
    EXPECT_TRUE(alarms.alarmOn[Alarms::controllerBattery]);
    EXPECT_FALSE(alarms.alarmOn[Alarms::levelY]);
    // Loading replaces limits and switches but leaves the reading taken before it.
    EXPECT_EQ(alarms.GetLevelX(), 100.0);
}

TEST(AlarmsRecord, AShortRecordChangesNothing) {
    QByteArray full = DefaultRecord();
    // Turns the first switch on in the record, so that switches taken over from a cut-off record
    // would show below.
    full[1 + 8 * 14] = 1;
    // Tries each length from 0 to 120, which cuts the record between fields as well as in the
    // middle of a number.
    for (qsizetype length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        Alarms alarms;
        EXPECT_THROW(LoadBytes(full.left(length), [&](CArchive& ar) { alarms.Serialize(ar); }),
                     CArchiveException);
        // The record says 3.0 here. Still finding 360 means that nothing is taken over until the
        // whole record has been read, so a failed load leaves the old settings whole.
        EXPECT_EQ(alarms.limits[Alarms::levelXHigh], 360.0);
        EXPECT_EQ(alarms.limits[Alarms::airTemperatureHigh], 27.0);
        EXPECT_FALSE(alarms.alarmOn[Alarms::airTemperature]);
    }
}

TEST(AlarmsRecord, TravelsAsAnObject) {
    Alarms alarms(nullptr);
    alarms.limits[Alarms::humidityHigh] = 75.0;
    alarms.alarmOn[Alarms::sensorBattery] = true;
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar.WriteObject(&alarms); });
    // The archive writes the class header before the object's own record, so the offsets used
    // above are moved on by its length.
    const qsizetype body = NewClass("Alarms").size();
    QByteArray expected = NewClass("Alarms") + DefaultRecord();
    expected.replace(body + 1 + 8 * Alarms::humidityHigh, 8, Double(75.0));
    expected[body + 1 + 8 * 14 + Alarms::sensorBattery] = 1;
    EXPECT_EQ(bytes, expected);

    std::unique_ptr<Alarms> loaded;
    // The archive creates the object while reading, and the pointer takes it over and deletes it
    // at the end of the test.
    EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { loaded.reset(ar.ReadObjectAs<Alarms>()); }), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->limits, alarms.limits);
    EXPECT_EQ(loaded->alarmOn, alarms.alarmOn);
}

} // namespace

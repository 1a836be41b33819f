/*
 * Checks the driver's stored record byte for byte, and the defaults of a new driver. Helper
 * functions build the expected bytes by hand: three sub-records for settings, reset and reflector
 * library, then a version byte and field groups that grow with the version. The tests store a
 * driver and compare it with those bytes, or load built bytes and compare the fields or a second
 * store. This pins the layout in both directions, so a changed field order, width or default shows
 * up as a mismatch. Short, older and newer records are covered too.
 */
#include "kestrane/core/trackerlowlevel.h"

#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/reflectorwrapper.h"
#include "support/kestrane/recordingcallback.h"
#include "support/recordbytes.h"

#include <gtest/gtest.h>

using namespace RecordBytes;

namespace {

// Must match the settings part that a fresh driver stores, in order and width. It leads every
// built record, so a changed settings default breaks the whole-record comparisons as well as any
// test of that one field.
QByteArray DefaultSettingsRecord() {
    return Byte(6) + Dword(2) + Double(0.0381) + Double(7.62) + Dword(40) + Double(2.5) +
           Double(2.5) + Double(2.5) + Double(2.5) + Byte(0) + Double(1.5) + Byte(1) + Byte(0) +
           Double(1.0) + Double(0.00254) + Byte(1) + Byte(0);
}

// Must match what a fresh driver stores for its remote reset. The name "None Set" is part of the
// bytes, so even a change of that text alters the record.
QByteArray BlankResetRecord() {
    return VectorRecord(0, 0, 0) + Word(0) + Byte(1) + String("None Set") + String("") + Byte(0) +
           Dword(0xFFFFFFFF) + String("");
}

// An empty reflector library: no elements, version byte 0.
QByteArray EmptyLibraryRecord() {
    return Word(0) + Byte(0);
}

// Temperature, pressure and humidity are stored as floats and the time stamp as a 64-bit integer.
// The single bytes around them are the same for default and changed weather.
QByteArray WeatherRecord(float t, float p, float h, qint64 time) {
    return Byte(1) + Float(t) + Float(p) + Float(h) + Byte(1) + Byte(1) + Byte(1) + Int64(time);
}

// The base fields of a record of the given version, in the documented
// groups; the values are those of a fresh driver unless `changed`, which
// moves every field of every group away from its default.
QByteArray BaseFields(int version, bool changed) {
    // The version byte leads the base fields and the groups are cumulative: version 2 holds the
    // two opening numbers, the weather and the level group, and nothing after them. A new group
    // therefore belongs at the end, behind its own version test.
    QByteArray bytes = Byte(version);
    // These two numbers have no version test because even a version 0 record holds them.
    bytes += changed ? Dword(0) + Dword(77) : Dword(1) + Dword(0);
    if (version >= 1)
        bytes += changed ? WeatherRecord(18.5f, 700.0f, 55.0f, 1700000000)
                         : WeatherRecord(20.0f, 760.0f, 40.0f, 0);
    if (version >= 2)
        bytes +=
            changed ? Dword(30) + Dword(8) + Double(150.0) : Dword(10) + Dword(15) + Double(200.0);
    if (version >= 3)
        bytes += Dword(changed ? 450 : 300);
    if (version >= 4)
        bytes += Dword(changed ? 2 : 0);
    if (version >= 5)
        bytes += Byte(changed ? 1 : 0);
    if (version >= 6)
        bytes += changed ? Byte(0) + Byte(1) + Dword(7) : Byte(1) + Byte(0) + Dword(20);
    if (version >= 7)
        bytes += Byte(changed ? 1 : 0);
    if (version >= 8)
        bytes += changed ? Byte(1) + Double(4.5) + Double(1.25) + Double(-2.5) + Byte(1)
                         : Byte(0) + Double(3.0) + Double(0.0) + Double(0.0) + Byte(0);
    if (version >= 9)
        bytes += changed ? Byte(1) + Double(10.0) + Double(30.0) + Double(21.0) + Byte(1)
                         : Byte(0) + Double(15.0) + Double(25.0) + Double(20.0) + Byte(0);
    // Both texts have three characters, which keeps the default and changed forms equally long.
    // The older-version test depends on that when it cuts both at one offset.
    if (version >= 10)
        bytes += String(changed ? "2.0" : "1.5");
    if (version >= 11)
        bytes += Byte(changed ? 0 : 1);
    if (version >= 12)
        bytes += Byte(changed ? 1 : 0);
    if (version >= 13)
        bytes += changed ? Byte(1) + Double(30.0) + Double(0.002)
                         : Byte(0) + Double(25.0) + Double(0.001778);
    return bytes;
}

// The sub-records are the same for every version and always hold defaults; version and changed
// affect the base fields alone.
QByteArray Record(int version, bool changed) {
    return DefaultSettingsRecord() + BlankResetRecord() + EmptyLibraryRecord() +
           BaseFields(version, changed);
}

// The whole record is compared at once, so an extra, missing or swapped field fails even if every
// field could still be read back.
TEST(TrackerLowLevelRecord, AFreshDriverWritesVersionThirteenFieldByField) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    EXPECT_EQ(StoreRecord(driver), Record(13, false));
}

// Each changed value differs from its default, so a field that the load skips is caught here
// instead of passing by luck. Exact comparison is fine for the numbers, because they are stored in
// the same width as they are held and pass through no arithmetic.
TEST(TrackerLowLevelRecord, EveryFieldComesBack) {
    TrackerLowLevel loaded;
    EXPECT_EQ(LoadRecord(Record(13, true), loaded), 0);
    EXPECT_EQ(loaded.weatherSource, 0);
    EXPECT_EQ(loaded.storedInt, 77);
    EXPECT_EQ(loaded.manualWeather.GetTemperature(), 18.5f);
    EXPECT_EQ(loaded.manualWeather.GetPressure(), 700.0f);
    EXPECT_EQ(loaded.manualWeather.GetTimeStamp(), 1700000000);
    EXPECT_EQ(loaded.levelDwell, 30);
    EXPECT_EQ(loaded.levelSamples, 8);
    EXPECT_EQ(loaded.levelDeviationTolerance, 150.0);
    EXPECT_EQ(loaded.driveDialogSetting, 450);
    EXPECT_EQ(loaded.externalStationKind, 2);
    EXPECT_TRUE(loaded.externalStationActive);
    EXPECT_FALSE(loaded.resetRefractionWhenHomed);
    EXPECT_TRUE(loaded.resetRefractionPeriodically);
    EXPECT_EQ(loaded.refractionResetPeriod, 7);
    EXPECT_TRUE(loaded.storedFlag);
    EXPECT_TRUE(loaded.levelMonitorAlarm);
    EXPECT_EQ(loaded.levelMonitorThreshold, 4.5);
    EXPECT_EQ(loaded.levelMonitorBaselineX, 1.25);
    EXPECT_EQ(loaded.levelMonitorBaselineY, -2.5);
    EXPECT_TRUE(loaded.levelMonitorDisplayDeltas);
    EXPECT_TRUE(loaded.partTempAlarm);
    EXPECT_EQ(loaded.partTempLow, 10.0);
    EXPECT_EQ(loaded.partTempHigh, 30.0);
    EXPECT_EQ(loaded.partTempBaseline, 21.0);
    EXPECT_TRUE(loaded.partTempDisplayDeltas);
    EXPECT_EQ(loaded.reflectorSizeToken, "2.0");
    EXPECT_FALSE(loaded.removeSimulationDelays);
    EXPECT_TRUE(loaded.partTempMonitorWasOpen);
    EXPECT_TRUE(loaded.LineScanMinAngleFilter);
    EXPECT_EQ(loaded.lineScanMinAngle, 30.0);
    EXPECT_EQ(loaded.lineScanMaxDistance, 0.002);
    // Stored again, the record is the same bytes.
    EXPECT_EQ(StoreRecord(loaded), Record(13, true));
}

// An older record leaves what it lacks at the defaults: loading the changed
// values of version v over a fresh driver and storing again gives the
// changed groups up to v and the default groups above it.
TEST(TrackerLowLevelRecord, OlderVersionsLeaveLaterFieldsAtTheirDefaults) {
    // Version 0 has just the two opening numbers, and 12 lacks only the line scan group; the
    // others fall in between.
    for (const int version : {0, 1, 4, 8, 12}) {
        SCOPED_TRACE(version);
        TrackerLowLevel loaded;
        EXPECT_EQ(LoadRecord(Record(version, true), loaded), 0);
        const QByteArray changed = BaseFields(13, true);
        const QByteArray defaults = BaseFields(13, false);
        // The length of the older base fields marks where the loaded values end. For version 0
        // that is the version byte and two numbers, so changed supplies these and defaults
        // supplies the rest. The version byte in the expected result comes from the version 13
        // bytes, since a store writes the current version whatever was loaded.
        const int split = BaseFields(version, true).size();
        EXPECT_EQ(StoreRecord(loaded), DefaultSettingsRecord() + BlankResetRecord() +
                                           EmptyLibraryRecord() + changed.left(split) +
                                           defaults.mid(split));
    }
}

// Checks the same rule through named fields. The humidity of 55 belongs to version 1 and must be
// loaded, while the level dwell belongs to version 2 and must stay at 10 instead of the 30 used
// for changed records.
TEST(TrackerLowLevelRecord, AVersionOneRecordKeepsTheDocumentedDefaults) {
    TrackerLowLevel loaded;
    LoadRecord(Record(1, true), loaded);
    EXPECT_EQ(loaded.weatherSource, 0);
    EXPECT_EQ(loaded.storedInt, 77);
    EXPECT_EQ(loaded.manualWeather.GetHumidity(), 55.0f);
    EXPECT_EQ(loaded.levelDwell, 10);
    EXPECT_EQ(loaded.levelSamples, 15);
    EXPECT_EQ(loaded.levelDeviationTolerance, 200.0);
    EXPECT_EQ(loaded.driveDialogSetting, 300);
    EXPECT_EQ(loaded.reflectorSizeToken, "1.5");
    EXPECT_TRUE(loaded.removeSimulationDelays);
}

TEST(TrackerLowLevelRecord, AVersionAboveThirteenReadsAsThirteen) {
    QByteArray bytes = Record(13, true);
    // The version byte sits right behind the sub-records, so its offset is the length of a full
    // record less its base fields. Any version gives the same result, as the sub-records do not
    // vary.
    const int versionAt = Record(0, true).size() - BaseFields(0, true).size();
    bytes[versionAt] = char(14);
    TrackerLowLevel loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    // This is the last field of the last group, so its value shows that the load read all the
    // version 13 groups and did not turn away the unknown version.
    EXPECT_EQ(loaded.lineScanMaxDistance, 0.002);
}

// The built records above hold only default sub-records, so this test fills them with other values
// and sends them through a store and a load.
TEST(TrackerLowLevelRecord, TheSubRecordsComeFirstAndTravelWithTheDriver) {
    TrackerLowLevel driver;
    driver.settings.beamBreakBehavior = 0;
    driver.settings.updateRateWhenNotMeasuring = 0.0;
    driver.remoteIFMReset->name = "Door";
    driver.remoteIFMReset->set = true;
    Reflector cat;
    cat.name = "CCR 1.5";
    driver.GetCurrentReflectors()->AddReflector(cat);
    TrackerLowLevel loaded;
    EXPECT_EQ(LoadRecord(StoreRecord(driver), loaded), 0);
    EXPECT_EQ(loaded.settings.beamBreakBehavior, 0);
    // Kept as stored: the host's timer guards its own division.
    EXPECT_EQ(loaded.settings.updateRateWhenNotMeasuring, 0.0);
    EXPECT_EQ(loaded.remoteIFMReset->name, "Door");
    // Fatal, because the next line dereferences the first reflector.
    ASSERT_EQ(loaded.GetCurrentReflectors()->GetCount(), 1);
    EXPECT_EQ(loaded.GetCurrentReflectors()->GetAt(0)->name, "CCR 1.5");
}

// A load must be all or nothing. The first cut falls inside the settings and the last removes a
// single byte from the final number, when nearly everything has been read. Assigning members while
// still reading would leave a half-loaded driver and fail the comparison after the exception.
TEST(TrackerLowLevelRecord, ARecordThatEndsEarlyChangesNothing) {
    const QByteArray full = Record(13, true);
    for (const int cut : {40, int(full.size()) - 30, int(full.size()) - 1}) {
        SCOPED_TRACE(cut);
        TrackerLowLevel loaded;
        const QByteArray before = StoreRecord(loaded);
        EXPECT_THROW(LoadRecord(full.left(cut), loaded), CArchiveException);
        EXPECT_EQ(StoreRecord(loaded), before);
    }
}

// Besides some stored fields, this covers members that the record tests do not look at, such as
// the tracker name and the camera flags. The alarms object must exist after construction and point
// back to its driver.
TEST(TrackerLowLevel, TheConstructorSetsTheDocumentedDefaults) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    EXPECT_EQ(driver.GetCallBack(), &callback);
    EXPECT_EQ(driver.trackerName, "tkr_name not set");
    EXPECT_EQ(driver.weatherSource, 1);
    EXPECT_EQ(driver.LineScanThinningFactor, 10);
    EXPECT_EQ(driver.DistanceMode_Faro, 2);
    EXPECT_TRUE(driver.FaroCameraSearch);
    EXPECT_TRUE(driver.firstFlag);
    EXPECT_EQ(driver.lastResetAtHome, 1);
    EXPECT_FALSE(driver.cameraViewOpen);
    EXPECT_NE(driver.alarms, nullptr);
    EXPECT_EQ(driver.alarms->GetDriver(), &driver);
    EXPECT_EQ(driver.GetExternalWeatherStation(), nullptr);
    EXPECT_EQ(driver.manualWeather.GetTemperature(), 20.0f);
    EXPECT_EQ(driver.manualWeather.GetPressure(), 760.0f);
    EXPECT_EQ(driver.manualWeather.GetHumidity(), 40.0f);
}

TEST(TrackerLowLevel, ADriverMadeByClassNameHasNoCallback) {
    // Creation by class name goes through the default constructor, so no callback can be passed
    // in. The unique_ptr owns the new object, and the cast pointer below merely borrows it.
    std::unique_ptr<CObject> made(CRuntimeClass::FromName("TrackerLowLevel")->CreateObject());
    auto* driver = DYNAMIC_DOWNCAST(TrackerLowLevel, made.get());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetCallBack(), nullptr);
    // Its reports go nowhere and its questions get neutral answers.
    driver->OnBeamBroken();
    EXPECT_FALSE(driver->SetStatusText("lost"));
    EXPECT_FALSE(driver->AbortProcess());
    // With no callback to ask, the driver answers -1 itself; questions with a yes or no answer
    // give false.
    EXPECT_EQ(driver->GetTrackerType(), -1);
    EXPECT_FALSE(driver->OnDataReady());
    EXPECT_EQ(driver->levelSamples, 15);
}

} // namespace

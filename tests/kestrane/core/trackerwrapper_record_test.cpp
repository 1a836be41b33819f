// The wrapper's record in the settings archive: the units, the driver, the
// remote positions and the remote reset acquisition in that order, then the
// wrapper's own fields at version 4; older versions read back, with and
// without a driver.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/remoteifmresetset.h"
#include "kestrane/base/units.h"
#include "kestrane/devices/tkrweatherparams.h"
#include "kestrane/model/msinglept.h"
#include "support/kestrane/testowner.h"
#include "support/kestrane/unitsguard.h"
#include "support/recordbytes.h"

#include <gtest/gtest.h>

using namespace RecordBytes;

namespace {

// One byte 0 comes first, then the four units in the order distance, angle, temperature, pressure.
// The order is part of the format, so a swapped pair here would make the comparisons below fail.
QByteArray UnitsRecord(int dist, int ang, int temp, int press) {
    return Byte(0) + Dword(dist) + Dword(ang) + Dword(temp) + Dword(press);
}

// The single valid argument fills all three flag bytes, so a record with mixed flags can't be
// built with this helper. The time is a 64-bit value and comes last.
QByteArray WeatherManRecord(float t, float p, float h, bool valid, qint64 time) {
    const QByteArray flag = Byte(valid ? 1 : 0);
    return Byte(1) + Float(t) + Float(p) + Float(h) + flag + flag + flag + Int64(time);
}

// The weather argument is a finished WeatherManRecord with its own version byte; it is nested
// behind this record's version, source and read flag.
QByteArray WeatherParamsRecord(const QString& source, bool read, const QByteArray& weather) {
    return Byte(1) + String(source) + Byte(read ? 1 : 0) + weather;
}

// The wrapper's own fields for a version; older versions hold less.
struct OwnFields {
    // These defaults must equal what an untouched wrapper stores, because whole records are
    // compared with them and FreshPrefix takes its cut from their length. The two thresholds are
    // 0.0005 * 0.0254 and 0.0015 * 0.0254.
    int version = 4;
    int nearest = 0;
    QByteArray weather = WeatherParamsRecord("", false, WeatherManRecord(0, 0, 0, false, 0));
    int places = 4;
    double warning = 1.27e-05;
    double out = 3.81e-05;
    int dontUse = 0;
    int wasOpen = 0;
};

// The version byte and the nearest flag are there in every version, and each later version only
// appends. Version 2, for example, ends after the double and the byte below, while 9 passes every
// test and gives the version 4 layout behind a leading 9.
QByteArray OwnPart(const OwnFields& f) {
    QByteArray bytes = Byte(f.version) + Byte(f.nearest);
    if (f.version >= 1)
        bytes += f.weather;
    // The version 2 addition is fixed at 1.0 and 0 and has no member in OwnFields, so the tests
    // here can't vary it.
    if (f.version >= 2)
        bytes += Double(1.0) + Byte(0);
    if (f.version >= 3)
        bytes += Dword(f.places) + Double(f.warning) + Double(f.out) + Byte(f.dontUse);
    if (f.version >= 4)
        bytes += Byte(f.wasOpen);
    return bytes;
}

// The parts before the wrapper's own fields, as a fresh wrapper writes them.
QByteArray FreshPrefix() {
    // The cut is made by length, not by parsing: the size of the default own part is taken off the
    // end. When the wrapper's own fields grow, OwnFields and OwnPart must grow with them, or the
    // cut lands inside the wrong field. The units in the prefix are those in force at the time of
    // the call.
    RecordedWrapper donor;
    const QByteArray whole = StoreRecord(donor.wrapper);
    return whole.left(whole.size() - OwnPart(OwnFields()).size());
}

TEST(TrackerWrapperRecordTest, PartsInOrderThenTheOwnFieldsAtVersionFour) {
    // The units are static members shared by the whole test process, so values set here would
    // otherwise reach later tests.
    UnitsGuard guard;
    // The four values 3, 1, 0 and 4 all differ, so two units written in the wrong order show up.
    Units::distunit = 3;
    Units::angunit = 1;
    Units::tempunit = 0;
    Units::pressunit = 4;
    RecordedWrapper w;
    w.driver->weatherSource = 0;
    w.driver->driveDialogSetting = 450;
    w.wrapper.AddRemotePt(RemoteIFMReset("Left", "SMR", Vector(1, 2, 3), "", 0));
    w.wrapper.GetRemoteResetAcquisition()->name = "Reset Point";
    w.wrapper.SetUseNearestRemote(true);
    w.wrapper.SetRMSDecimalPlaces(6);
    w.wrapper.SetRMSMonitorSettings(2.0e-5, 5.0e-5, true);

    // The driver, the set and the acquisition supply their own bytes through Serialize. Only their
    // order and place are tested here, and a change inside one of those formats leaves this test
    // alone.
    QByteArray expected = UnitsRecord(3, 1, 0, 4);
    expected += StoreBytes([&](CArchive& ar) {
        w.driver->Serialize(ar);
        w.wrapper.GetRemoteResetSet()->Serialize(ar);
        w.wrapper.GetRemoteResetAcquisition()->Serialize(ar);
    });
    OwnFields own;
    // Only the fields changed through the setters above differ from the defaults; wasOpen stays 0
    // because no monitor was opened.
    own.nearest = 1;
    own.places = 6;
    own.warning = 2.0e-5;
    own.out = 5.0e-5;
    own.dontUse = 1;
    expected += OwnPart(own);
    // Hex strings are compared rather than raw bytes, so a failure prints something readable.
    EXPECT_EQ(StoreRecord(w.wrapper).toHex().toStdString(), expected.toHex().toStdString());
}

TEST(TrackerWrapperRecordTest, WithoutADriverADefaultDriverBaseRecordKeepsItsPlace) {
    // Both wrappers get type 4. One holds a plain TrackerLowLevel, the other has an empty maker
    // and so no driver, and their records must be equal byte for byte.
    TrackerWrapper withBase;
    withBase.ReplaceDriver(
        [](TrackerLLCallBack* callback) { return new TrackerLowLevel(callback); }, 4);
    TrackerWrapper without;
    without.ReplaceDriver({}, 4);
    const QByteArray bytes = StoreRecord(without);
    EXPECT_EQ(bytes.toHex().toStdString(), StoreRecord(withBase).toHex().toStdString());

    TrackerLowLevel base;
    // This test sets no units, so the expected part is built from whichever are in force.
    QByteArray expected =
        UnitsRecord(Units::distunit, Units::angunit, Units::tempunit, Units::pressunit);
    expected += StoreBytes([&](CArchive& ar) {
        base.Serialize(ar);
        without.GetRemoteResetSet()->Serialize(ar);
        without.GetRemoteResetAcquisition()->Serialize(ar);
    });
    expected += OwnPart(OwnFields());
    EXPECT_EQ(bytes.toHex().toStdString(), expected.toHex().toStdString());
}

TEST(TrackerWrapperRecordTest, ARecordReadsBackWithAndWithoutADriver) {
    UnitsGuard guard;
    RecordedWrapper source;
    source.driver->driveDialogSetting = 420;
    source.wrapper.AddRemotePt(RemoteIFMReset("Far", "CCR", Vector(4, 5, 6), "n", 3));
    source.wrapper.GetRemoteResetAcquisition()->name = "Reset Point";
    source.wrapper.SetUseNearestRemote(true);
    source.wrapper.SetRMSDecimalPlaces(2);
    source.wrapper.SetRMSMonitorSettings(1.0e-5, 9.0e-5, true);
    QByteArray bytes = StoreRecord(source.wrapper);

    for (const bool withDriver : {true, false}) {
        RecordedWrapper target;
        // ReplaceDriver deletes the driver the target started with, so checks through
        // target.driver belong to the other pass only.
        if (!withDriver)
            target.wrapper.ReplaceDriver({}, 2);
        // LoadBytes returns the number of bytes left unread. Zero in both passes means that a
        // wrapper without a driver still reads past the driver's part and finds the fields behind
        // it.
        EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { target.wrapper.Serialize(ar); }), 0);
        if (withDriver) {
            EXPECT_EQ(target.driver->driveDialogSetting, 420);
        }
        EXPECT_EQ(target.wrapper.GetRemoteResetSet()->positions.GetSize(), 1);
        EXPECT_EQ(target.wrapper.GetRemoteResetAcquisition()->name, "Reset Point");
        EXPECT_TRUE(target.wrapper.GetUseNearestRemote());
        EXPECT_EQ(target.wrapper.GetRMSDecimalPlaces(), 2);
        double warning = 0.0;
        double out = 0.0;
        bool dontUse = false;
        target.wrapper.GetRMSMonitorSettings(warning, out, dontUse);
        EXPECT_DOUBLE_EQ(warning, 1.0e-5);
        EXPECT_DOUBLE_EQ(out, 9.0e-5);
        EXPECT_TRUE(dontUse);
        // Without a driver the wrapper stores a default driver part, so the 420 would be missing
        // and the records could not match.
        if (withDriver) {
            EXPECT_EQ(StoreRecord(target.wrapper).toHex().toStdString(),
                      bytes.toHex().toStdString());
        }
    }
}

// Each older version holds fewer of the own fields; the rest keep the
// values the wrapper had before loading.
TEST(TrackerWrapperRecordTest, OlderVersionsReadWhatTheyHold) {
    const QByteArray weather =
        WeatherParamsRecord("Station", true, WeatherManRecord(18.5f, 700.0f, 55.0f, true, 1234));
    for (const int version : {0, 1, 2, 3, 4, 9}) {
        RecordedWrapper w;
        // The values set before loading differ both from the defaults and from the record's. For
        // the decimal places, 5 means kept, 3 means read and 4 would mean reset to the default.
        w.wrapper.SetRMSDecimalPlaces(5);
        w.wrapper.SetRMSMonitorSettings(7.0e-6, 8.0e-6, false);

        OwnFields f;
        f.version = version;
        f.nearest = 2; // any byte but 0 reads as true
        f.weather = weather;
        f.places = 3;
        f.warning = 2.5e-5;
        f.out = 6.5e-5;
        f.dontUse = 1;
        f.wasOpen = 1;
        // Two extra bytes follow the record. A reader that stops at the right place leaves exactly
        // these two, while one that expects a field the version lacks would eat into them.
        const QByteArray trailer = QByteArray::fromHex("A5A5");
        const QByteArray bytes = FreshPrefix() + OwnPart(f) + trailer;
        // The version byte of a newer record than this build's reads as 4.
        EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { w.wrapper.Serialize(ar); }), trailer.size())
            << version;

        EXPECT_TRUE(w.wrapper.GetUseNearestRemote()) << version;
        double warning = 0.0;
        double out = 0.0;
        bool dontUse = false;
        w.wrapper.GetRMSMonitorSettings(warning, out, dontUse);
        if (version >= 3) {
            EXPECT_EQ(w.wrapper.GetRMSDecimalPlaces(), 3) << version;
            EXPECT_DOUBLE_EQ(warning, 2.5e-5) << version;
            EXPECT_DOUBLE_EQ(out, 6.5e-5) << version;
            EXPECT_TRUE(dontUse) << version;
        } else {
            EXPECT_EQ(w.wrapper.GetRMSDecimalPlaces(), 5) << version;
            EXPECT_DOUBLE_EQ(warning, 7.0e-6) << version;
            EXPECT_DOUBLE_EQ(out, 8.0e-6) << version;
            EXPECT_FALSE(dontUse) << version;
        }
        // The open flag is the last field and came with version 4, so a version 3 record leaves it
        // false although f.wasOpen is 1.
        EXPECT_EQ(w.wrapper.RMSMonitorWasOpen(), version >= 4) << version;
        // The weather parameters come back with the record from version 1.
        const QByteArray stored = StoreRecord(w.wrapper);
        // Only the length of a fresh prefix matters here. The two bytes skipped in the next line
        // are the version and the nearest flag, which puts the weather record at the start of the
        // comparison.
        const QByteArray ownStored = stored.mid(FreshPrefix().size());
        EXPECT_EQ(ownStored.mid(2, weather.size()) == weather, version >= 1) << version;
    }
}

TEST(TrackerWrapperRecordTest, AShortRecordLeavesTheWrapperItsDriverAndTheUnitsAsTheyWere) {
    UnitsGuard guard;
    RecordedWrapper source;
    source.driver->driveDialogSetting = 480;
    source.wrapper.SetUseNearestRemote(true);
    source.wrapper.AddRemotePt(RemoteIFMReset("Far", "CCR", Vector(4, 5, 6), "", 3));
    // The record holds unit 4 while 2 is in force when it is loaded, so a unit applied too early
    // would show.
    Units::distunit = 4;
    const QByteArray bytes = StoreRecord(source.wrapper);
    Units::distunit = 2;

    RecordedWrapper target;
    target.wrapper.SetRMSDecimalPlaces(7);
    const QByteArray before = StoreRecord(target.wrapper);
    // Three bytes off the end remove wasOpen, dontUse and the last byte of the out threshold.
    // Units, driver, remotes and the nearest flag can all be read before the failure, so the
    // target stays unchanged only if nothing is applied until the whole record has been read.
    EXPECT_THROW(LoadBytes(bytes.left(bytes.size() - 3),
                           [&](CArchive& ar) { target.wrapper.Serialize(ar); }),
                 CArchiveException);
    EXPECT_EQ(Units::distunit, 2);
    // The record holds 480; 300 is the value the target's driver started with.
    EXPECT_EQ(target.driver->driveDialogSetting, 300);
    EXPECT_FALSE(target.wrapper.GetUseNearestRemote());
    EXPECT_FALSE(target.wrapper.IsARemoteHomeSet());
    EXPECT_EQ(target.wrapper.GetRMSDecimalPlaces(), 7);
    // Comparing the whole record also catches changes in parts that have no check of their own
    // above.
    EXPECT_EQ(StoreRecord(target.wrapper).toHex().toStdString(), before.toHex().toStdString());
}

} // namespace

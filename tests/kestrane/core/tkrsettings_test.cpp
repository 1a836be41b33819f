/*
 * Exercises the settings as a stored record and as edited in their dialog. The record tests build
 * the bytes by hand and pass them through LoadRecord and StoreRecord, where each version from 1 to
 * 6 appends fields to the one before. The dialog tests go through the fixture's Edit, which runs a
 * script on the dialog that PopDlg opens; the script reads or types values and ends with OK or
 * Cancel. Lengths are held in metres and shown in the process-wide display unit, and a recording
 * callback counts the notices sent to the host about the update rate.
 */
#include "kestrane/core/tkrsettings.h"

#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkrsettingsdlg_general.h"
#include "kestrane/core/trackerlowlevel.h"
#include "support/kestrane/recordingcallback.h"
#include "support/recordbytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace RecordBytes;

namespace {

// The default record, field by field.
QByteArray DefaultRecord() {
    // The leading byte is the version. The version 0 fields end at byte 57, home at start-up is
    // byte 57 and the update rate takes bytes 58 to 65, which the stored-rate test relies on.
    return Byte(6) + Dword(2) + Double(0.0381) + Double(7.62) + Dword(40) + Double(2.5) +
           Double(2.5) + Double(2.5) + Double(2.5) + Byte(0) + Double(1.5) + Byte(1) + Byte(0) +
           Double(1.0) + Double(0.00254) + Byte(1) + Byte(0);
}

// A record of a given version: the fields up to that version, each away
// from its default.
QByteArray RecordOfVersion(int version) {
    QByteArray bytes = Byte(version) + Dword(1) + Double(0.05) + Double(3.0) + Dword(12) +
                       Double(1.0) + Double(2.0) + Double(3.0) + Double(4.0);
    // Newer fields only ever go at the end, so the tests are cumulative: version 0 has 57 bytes,
    // version 2 has 67 and version 6 has 86.
    if (version >= 1)
        bytes += Byte(1);
    if (version >= 2)
        bytes += Double(4.0) + Byte(0);
    if (version >= 3)
        bytes += Byte(1);
    if (version >= 4)
        bytes += Double(2.0) + Double(0.005);
    if (version >= 5)
        bytes += Byte(0);
    if (version >= 6)
        bytes += Byte(1);
    return bytes;
}

TEST(TkrSettingsRecord, DefaultIsEightySixBytesFieldByField) {
    TkrSettings settings;
    const QByteArray bytes = StoreRecord(settings);
    EXPECT_EQ(bytes.size(), 86);
    EXPECT_EQ(bytes, DefaultRecord());
}

TEST(TkrSettingsRecord, EveryVersionReadsItsFieldsAndKeepsTheRest) {
    // Version 7 has no layout of its own here: it is the version 6 record with only its first byte
    // changed.
    for (int version = 0; version <= 7; ++version) {
        SCOPED_TRACE(version);
        TkrSettings loaded;
        // A version above 6 reads as 6.
        EXPECT_EQ(
            LoadRecord(RecordOfVersion(std::min(version, 6)).replace(0, 1, Byte(version)), loaded),
            0);
        // Fields that the version does not carry are expected to equal those of a fresh object.
        const TkrSettings defaults;
        EXPECT_EQ(loaded.beamBreakBehavior, 1);
        EXPECT_EQ(loaded.admSearchRadius, 0.05);
        EXPECT_EQ(loaded.admSearchSeedDistance, 3.0);
        EXPECT_EQ(loaded.admSearchTimeOut, 12);
        EXPECT_EQ(loaded.getStatusTimeOut, 1.0);
        EXPECT_EQ(loaded.getSystemInfoTimeOut, 2.0);
        EXPECT_EQ(loaded.readWeatherTimeOut, 3.0);
        EXPECT_EQ(loaded.setWeatherTimeOut, 4.0);
        EXPECT_EQ(loaded.homeAtStartUp, version >= 1 ? true : defaults.homeAtStartUp);
        EXPECT_EQ(loaded.updateRateWhenNotMeasuring,
                  version >= 2 ? 4.0 : defaults.updateRateWhenNotMeasuring);
        EXPECT_EQ(loaded.updateHostWhenNotMeasuring,
                  version >= 2 ? false : defaults.updateHostWhenNotMeasuring);
        EXPECT_EQ(loaded.autoStartWatchUpdate, version >= 3 ? true : defaults.autoStartWatchUpdate);
        EXPECT_EQ(loaded.stableTime, version >= 4 ? 2.0 : defaults.stableTime);
        EXPECT_EQ(loaded.stableSpace, version >= 4 ? 0.005 : defaults.stableSpace);
        EXPECT_EQ(loaded.sendUpdatesInUDPStream,
                  version >= 5 ? false : defaults.sendUpdatesInUDPStream);
        EXPECT_EQ(loaded.waitForTarget, version >= 6 ? true : defaults.waitForTarget);
    }
}

TEST(TkrSettingsRecord, ARoundTripKeepsEveryField) {
    TkrSettings settings;
    settings.beamBreakBehavior = 0;
    settings.admSearchRadius = 0.1;
    settings.homeAtStartUp = true;
    settings.updateRateWhenNotMeasuring = 7.5;
    settings.autoStartWatchUpdate = true;
    settings.waitForTarget = true;
    settings.setWeatherTimeOut = 9.0;
    TkrSettings loaded;
    EXPECT_EQ(LoadRecord(StoreRecord(settings), loaded), 0);
    // Comparing the stored bytes also covers the fields that this test left at their defaults.
    EXPECT_EQ(StoreRecord(loaded), StoreRecord(settings));
}

// The limit belongs to editing: a record brings any rate, and it is kept and
// written back as it came.
TEST(TkrSettingsRecord, AStoredRateIsKeptAsStored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The values lie above 10, at and below zero, and just under 0.1, all outside what the dialog
    // would store.
    for (double rate : {25.0, 10.5, 0.0, -3.0, 0.05, nan}) {
        SCOPED_TRACE(rate);
        // The default record with the rate (it follows home at start-up).
        QByteArray bytes = DefaultRecord();
        bytes.replace(58, 8, Double(rate));
        TkrSettings loaded;
        EXPECT_EQ(LoadRecord(bytes, loaded), 0);
        // NaN is unequal even to itself, so for that rate only the byte comparison below can tell.
        if (!std::isnan(rate)) {
            EXPECT_EQ(loaded.updateRateWhenNotMeasuring, rate);
        }
        EXPECT_EQ(StoreRecord(loaded), bytes);
    }
}

TEST(TkrSettingsRecord, ARecordThatEndsEarlyChangesNothing) {
    TkrSettings loaded;
    // Differs from the 2 in the record, so a partly applied load would show.
    loaded.beamBreakBehavior = 0;
    // Forty bytes end inside the system info time-out, well after the beam break value. Nothing
    // may be taken over until the whole record has been read.
    const QByteArray truncated = DefaultRecord().left(40);
    EXPECT_THROW(LoadRecord(truncated, loaded), CArchiveException);
    EXPECT_EQ(loaded.beamBreakBehavior, 0);
    // Bytes 1 to 4 hold the beam break behaviour, right after the version byte.
    EXPECT_EQ(StoreRecord(loaded).mid(1, 4), Dword(0));
}

TEST(TkrSettings, CopiesTakeEveryField) {
    TkrSettings settings;
    settings.stableSpace = 0.5;
    settings.waitForTarget = true;
    std::unique_ptr<TkrSettings> copy(settings.MakeNewCopy());
    EXPECT_EQ(StoreRecord(*copy), StoreRecord(settings));
    TkrSettings assigned;
    assigned = settings;
    EXPECT_EQ(StoreRecord(assigned), StoreRecord(settings));
}

// Changes only the answer to IsTotalStation, which makes the dialog treat the two search fields as
// angles.
class TotalStation : public TrackerLowLevel {
public:
    using TrackerLowLevel::TrackerLowLevel;
    bool IsTotalStation() override { return true; }
};

// Units are process-wide: every test leaves them as it found them.
class TkrSettingsPopDlg : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be read before the next line overwrites it; TearDown also runs after a failed
        // assertion and puts it back.
        m_distunit = Units::distunit;
        Units::distunit = 1; // inches
    }
    void TearDown() override { Units::distunit = m_distunit; }

    // Runs the dialog on the driver's settings; the script sees it first.
    void Edit(TrackerLowLevel& driver, const std::function<void(Dialog&)>& script) {
        // The hook has to exist before PopDlg opens the dialog and stay alive until it returns.
        DialogScript hook(TkrSettingsDlg_General::IDD, script);
        driver.settings.PopDlg(&driver, 0, QString());
        // If the dialog did not open, the expectations inside the script would not run and the
        // test would pass without checking anything.
        EXPECT_EQ(hook.Runs(), 1);
    }

    // A member of the fixture, so it outlives the drivers that the tests create locally and that
    // hold its address.
    RecordingCallBack callback;

private:
    int m_distunit = 1;
};

TEST_F(TkrSettingsPopDlg, ShowsLengthsInTheCurrentUnit) {
    TrackerLowLevel driver(&callback);
    Edit(driver, [](Dialog& dlg) {
        // The defaults divided by 0.0254: 0.0381 m shows as 1.5, 7.62 m as 300 and 0.00254 m as
        // 0.1. The time-out and the rate are shown as they are.
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1206).toDouble(), 1.5);
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1208).toDouble(), 300.0);
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1154).toDouble(), 0.1);
        EXPECT_EQ(dlg.GetDlgItemText(1148), "40");
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(3170).toDouble(), 1.5);
        EXPECT_EQ(dlg.IsDlgButtonChecked(3357), 1);
        EXPECT_EQ(dlg.IsDlgButtonChecked(3472), 0);
        dlg.ClickButton(IDCANCEL);
    });
}

TEST_F(TkrSettingsPopDlg, OkStoresTheValuesInMetres) {
    TrackerLowLevel driver(&callback);
    Edit(driver, [](Dialog& dlg) {
        // Radius, seed distance and stable space are entered in inches, so 2 is stored as 0.0508
        // m. The times that follow are stored as typed.
        dlg.SetDlgItemText(1206, "2");
        dlg.SetDlgItemText(1208, "100");
        dlg.SetDlgItemText(1154, "0.5");
        dlg.SetDlgItemText(1148, "55");
        dlg.SetDlgItemText(1149, "3.5");
        dlg.SetDlgItemText(1152, "4.5");
        dlg.SetDlgItemText(1153, "2.25");
        dlg.CheckDlgButton(3472, 1);
        dlg.CheckDlgButton(3064, 1);
        dlg.CheckDlgButton(3357, 0);
        dlg.ClickButton(IDOK);
    });
    const TkrSettings& s = driver.settings;
    EXPECT_DOUBLE_EQ(s.admSearchRadius, 2 * 0.0254);
    EXPECT_DOUBLE_EQ(s.admSearchSeedDistance, 100 * 0.0254);
    EXPECT_DOUBLE_EQ(s.stableSpace, 0.5 * 0.0254);
    EXPECT_EQ(s.admSearchTimeOut, 55);
    EXPECT_EQ(s.getStatusTimeOut, 3.5);
    EXPECT_EQ(s.setWeatherTimeOut, 4.5);
    EXPECT_EQ(s.stableTime, 2.25);
    EXPECT_TRUE(s.waitForTarget);
    EXPECT_TRUE(s.homeAtStartUp);
    EXPECT_FALSE(s.sendUpdatesInUDPStream);
    // The rate was not touched: the host is not told.
    EXPECT_EQ(callback.Count("ToggleUpdateVXWhenNotMeasuring"), 0);
}

TEST_F(TkrSettingsPopDlg, ATotalStationSearchesInDegrees) {
    TotalStation driver(&callback);
    Edit(driver, [](Dialog& dlg) {
        // The same two numbers as in the default settings, now read as degrees and so not divided
        // by 0.0254. The stable space remains a length and still shows 0.1 inch.
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1206).toDouble(), 0.0381);
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1208).toDouble(), 7.62);
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1154).toDouble(), 0.1);
        EXPECT_EQ(dlg.GetDlgItemText(3468), "Hz Search");
        EXPECT_EQ(dlg.GetDlgItemText(3469), "V Search");
        EXPECT_EQ(dlg.GetDlgItemText(1207), "deg");
        EXPECT_EQ(dlg.GetDlgItemText(1209), "deg");
        EXPECT_EQ(dlg.GetDlgItemText(1155), "in");
        // isHidden tells whether the control itself was hidden; isVisible would also be false for
        // a control whose dialog is not on screen.
        EXPECT_TRUE(dlg.GetDlgItem(3472)->isHidden());
        dlg.SetDlgItemText(1206, "0.5");
        dlg.ClickButton(IDOK);
    });
    // Stored as typed: as a length, 0.5 inch would have become 0.0127.
    EXPECT_EQ(driver.settings.admSearchRadius, 0.5);
    EXPECT_EQ(driver.settings.admSearchSeedDistance, 7.62);
}

TEST_F(TkrSettingsPopDlg, TheUpdateRateIsKeptWithinRangeAndTheHostToldOfANewOne) {
    // The dialog keeps the rate between 0.1 and 10, so 25 is stored as 10, and 0 and -2 as 0.1.
    // Typing 1.5 gives no notice because it is the default already held.
    const struct {
        const char* typed;
        double stored;
        int notifications;
    } cases[] = {{"25", 10.0, 1}, {"1.5", 1.5, 0}, {"3", 3.0, 1},
                 {"0", 0.1, 1},   {"-2", 0.1, 1},  {"10", 10.0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new host and driver for each row, so the count starts at zero and the stored rate at
        // 1.5.
        RecordingCallBack host;
        TrackerLowLevel driver(&host);
        Edit(driver, [&](Dialog& dlg) {
            dlg.SetDlgItemText(3170, QString::fromLatin1(c.typed));
            dlg.ClickButton(IDOK);
        });
        EXPECT_EQ(driver.settings.updateRateWhenNotMeasuring, c.stored);
        EXPECT_EQ(host.Count("ToggleUpdateVXWhenNotMeasuring"), c.notifications);
    }
}

// The notice compares the rate as entered, before the limit: 25 over a
// stored 10 is a new rate, though 10 is stored again.
TEST_F(TkrSettingsPopDlg, TheNoticeComparesTheRateAsEntered) {
    // In the third row the entered 25 equals the stored 25, so the host gets no notice although
    // the limit lowers the rate to 10. In the fourth, 10 differs from 25 and is reported.
    const struct {
        double stored;
        const char* typed;
        double kept;
        int notifications;
    } cases[] = {
        {10.0, "25", 10.0, 1}, {10.0, "10", 10.0, 0}, {25.0, "25", 10.0, 0}, {25.0, "10", 10.0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        RecordingCallBack host;
        TrackerLowLevel driver(&host);
        // Set directly, as a loaded record would bring it, because the dialog could not store 25.
        driver.settings.updateRateWhenNotMeasuring = c.stored;
        Edit(driver, [&](Dialog& dlg) {
            dlg.SetDlgItemText(3170, QString::fromLatin1(c.typed));
            dlg.ClickButton(IDOK);
        });
        EXPECT_EQ(driver.settings.updateRateWhenNotMeasuring, c.kept);
        EXPECT_EQ(host.Count("ToggleUpdateVXWhenNotMeasuring"), c.notifications);
    }
}

TEST_F(TkrSettingsPopDlg, CancelLeavesTheSettingsAlone) {
    TrackerLowLevel driver(&callback);
    const QByteArray before = StoreRecord(driver.settings);
    Edit(driver, [](Dialog& dlg) {
        // A new rate is typed as well, so a notice sent in spite of Cancel would be counted.
        dlg.SetDlgItemText(3170, "7");
        dlg.SetDlgItemText(1206, "9");
        dlg.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(StoreRecord(driver.settings), before);
    EXPECT_EQ(callback.Count("ToggleUpdateVXWhenNotMeasuring"), 0);
}

TEST_F(TkrSettingsPopDlg, TheFieldsNotShownStayAsTheyWere) {
    TrackerLowLevel driver(&callback);
    // All three are moved away from their defaults, so an OK that reset the fields missing from
    // the dialog would show.
    driver.settings.beamBreakBehavior = 1;
    driver.settings.updateHostWhenNotMeasuring = false;
    driver.settings.autoStartWatchUpdate = true;
    Edit(driver, [](Dialog& dlg) { dlg.ClickButton(IDOK); });
    EXPECT_EQ(driver.settings.beamBreakBehavior, 1);
    EXPECT_FALSE(driver.settings.updateHostWhenNotMeasuring);
    EXPECT_TRUE(driver.settings.autoStartWatchUpdate);
}

// OK with no length edited stores no length anew, in every display unit: a
// length shown in the unit and read back would come back as another double
// (the default radius 0.0381 m as 0.038099999999999995), which another
// instance's save would take for this operator's change. An edited length
// is stored from what was entered.
TEST_F(TkrSettingsPopDlg, OkKeepsTheLengthsNotEditedAsTheyWere) {
    // The units by number are 1 for inches, 4 for millimetres, 2 for metres and 0 for feet. In
    // millimetres, for example, a typed 300 becomes 0.3 m.
    const struct {
        int distunit;
        const char* typed;
        double seed;
    } cases[] = {
        {1, "12.5", 12.5 * 0.0254}, {4, "300", 0.3}, {2, "0.75", 0.75}, {0, "2", 2 * 0.3048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distunit);
        Units::distunit = c.distunit;
        TrackerLowLevel driver(&callback);
        // The sum is 0.30000000000000004, a value that differs from 0.3 only in its last digits,
        // so a trip through rounded text would change it.
        driver.settings.stableSpace = 0.1 + 0.2;
        const double radius = driver.settings.admSearchRadius;
        Edit(driver, [&](Dialog& dlg) {
            dlg.SetDlgItemText(TkrSettingsDlg_General::IDC_SEED_DISTANCE,
                               QString::fromLatin1(c.typed));
            dlg.ClickButton(IDOK);
        });
        // Exact comparisons for the lengths left alone; the typed one below has been converted and
        // is allowed a rounding difference.
        EXPECT_EQ(driver.settings.admSearchRadius, radius);
        EXPECT_EQ(driver.settings.stableSpace, 0.1 + 0.2);
        EXPECT_DOUBLE_EQ(driver.settings.admSearchSeedDistance, c.seed);
    }
}

} // namespace

// Lengths whose shown value does not come back to the same metres through
// the unit: left as shown, OK keeps each to the bit; a length typed anew is
// taken.
TEST_F(TkrSettingsPopDlg, LengthsLeftAsShownKeepTheirMetres) {
    const double radius = 0.0001;
    const double seed = 0.0011;
    // Confirms that this radius does change when divided and multiplied by 0.0254. Without that,
    // the test could pass even if OK converted the shown value back.
    ASSERT_NE(radius / 0.0254 * 0.0254, radius);
    TrackerLowLevel driver(&callback);
    driver.settings.admSearchRadius = radius;
    driver.settings.admSearchSeedDistance = seed;
    Edit(driver, [](Dialog& dlg) { dlg.ClickButton(IDOK); });
    EXPECT_EQ(driver.settings.admSearchRadius, radius);
    EXPECT_EQ(driver.settings.admSearchSeedDistance, seed);

    // A second edit on the same driver types only the radius, so the seed distance has to survive
    // another OK unchanged.
    Edit(driver, [](Dialog& dlg) {
        dlg.SetDlgItemText(TkrSettingsDlg_General::IDC_RADIUS, QStringLiteral("2"));
        dlg.ClickButton(IDOK);
    });
    EXPECT_EQ(driver.settings.admSearchRadius, 2 * 0.0254);
    EXPECT_EQ(driver.settings.admSearchSeedDistance, seed);
}

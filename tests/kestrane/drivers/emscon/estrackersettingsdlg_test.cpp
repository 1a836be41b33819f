// The emScon drivers' tracker-specific settings dialogs, opened by their
// drivers on the fake server: the AT9xx's "Ruvav Tracker Settings" and the
// AT40x's "Ruvav 4xx Tracker Settings", applied after OK and not after Cancel.
#include "esdriverfixture.h"
#include "essentcommands.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves_4xx.h"
#include "support/kestrane/unitsguard.h"
#include "support/recordbytes.h"

using namespace EsCodec;
using ES = TkrSettingsDlg_RuvavES;
using ES4xx = TkrSettingsDlg_RuvavES_4xx;

// Starts each driver against the scripted server and sorts the commands it received. The test
// bodies open the dialog through the driver, then ask Sent() or Changes() what went out, so one
// body serves both the AT9xx and the AT40x dialogs.
template <typename Driver> class EsSpecificSettingsDlgTest : public EsDriverTest<Driver> {
protected:
    void SetUp() override {
        EsDriverTest<Driver>::SetUp();
        ASSERT_TRUE(this->Start());
        // These answers are scripted after Start() and before any test opens a dialog. The final
        // 100 is the minimal delay that the AT9xx dialog is expected to show later, so the two
        // must change together.
        this->server.Script(cmdGetTriggerSource, {true, 0, EsWire().Int(1).Data(), {}});
        this->server.Script(cmdGetExternalTriggerParameters,
                            {true, 0, EsWire().Int(0).Int(0).Int(1).Int(100).Data(), {}});
        // The level compensation ends with the event 852.
        this->server.Script(cmdSetSystemParameter, EsAnsweredThenEvent(852));
        // Has to stay last: it drops the traffic of Start(), which Sent() and Changes() would
        // otherwise count as caused by the dialog.
        this->server.received.clear();
    }

    int Idd() const { return this->IsAT9xx() ? int(ES::IDD) : int(ES4xx::IDD); }
    QStringList Sent() const { return EsCommandsFrom(this->server); }
    // Commands that change the tracker: anything but the reads.
    QStringList Changes() const {
        // The "121." reads are matched by prefix, but 97, 116 and 25 only as whole strings. Any of
        // those three logged with arguments would therefore count as a change.
        QStringList changes;
        for (const QString& command : Sent())
            if (!command.startsWith("121.") && command != "97" && command != "116" &&
                command != "25")
                changes << command;
        return changes;
    }
};

TYPED_TEST_SUITE(EsSpecificSettingsDlgTest, EsDrivers);

// One row per opener: the ES, 403, 401 and 402 drivers.
TYPED_TEST(EsSpecificSettingsDlgTest, OkAppliesAndCancelLeavesTheSettings) {
    auto& d = *this->driver;
    // The same "7" is typed into a different control for each tracker: it must arrive in
    // admNumberOfRetries on the AT9xx and in sensorBatteryWarning on the AT40x.
    const int countId =
        this->IsAT9xx() ? int(ES::IDC_ADM_RETRIES) : int(ES4xx::IDC_SENSOR_BATTERY_WARNING);
    const int powerLockId = this->IsAT9xx() ? int(ES::IDC_POWER_LOCK) : int(ES4xx::IDC_POWER_LOCK);
    // Shared by both runs. Its first check also proves in the second run that the tick made before
    // Cancel did not survive into the reopened dialog.
    const auto change = [&](Dialog& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(powerLockId), 0);
        dlg.CheckDlgButton(powerLockId, 1);
        dlg.SetDlgItemText(countId, QStringLiteral("7"));
    };

    const QByteArray before = StoreRecord(d);
    // The script must exist before the driver opens the dialog. Runs() is checked afterwards
    // because the expectations inside the lambda would go unnoticed if no dialog ever appeared.
    DialogScript cancel(this->Idd(), [&](Dialog& dlg) {
        change(dlg);
        dlg.ClickButton(IDCANCEL);
    });
    d.PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(cancel.Runs(), 1);
    EXPECT_EQ(StoreRecord(d), before);
    EXPECT_TRUE(this->Changes().isEmpty()) << this->Changes().join(' ').toStdString();
    EXPECT_FALSE(d.IsPowerLockOn());

    this->server.received.clear();
    DialogScript ok(this->Idd(), [&](Dialog& dlg) {
        change(dlg);
        dlg.ClickButton(IDOK);
    });
    d.PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(ok.Runs(), 1);
    const QStringList changes = this->Changes();
    // Parameter 411 set to 1 is the ticked power lock. Only its presence is tested, so other
    // commands may go out with it.
    EXPECT_TRUE(changes.contains("120:411=1")) << changes.join(' ').toStdString();
    if (this->IsAT9xx()) {
        // The retries go out with the ADM parameters.
        EXPECT_TRUE(changes.contains("45")) << changes.join(' ').toStdString();
        EXPECT_EQ(d.admNumberOfRetries, 7);
    } else {
        EXPECT_EQ(d.sensorBatteryWarning, 7);
    }
    // Compared with the same snapshot as after Cancel. This shows that the record does react to
    // these edits, without which the earlier equality would prove little.
    EXPECT_NE(StoreRecord(d), before);
}

TYPED_TEST(EsSpecificSettingsDlgTest, TheDialogShowsWhatTheDriverHolds) {
    auto& d = *this->driver;
    UnitsGuard units;
    // The unit is global state, so it is set only once the guard is in place, and before the
    // dialog fills its fields.
    Units::distunit = 4; // mm
    DialogScript script(this->Idd(), [&](Dialog& dlg) {
        if (this->IsAT9xx()) {
            EXPECT_EQ(dlg.GetWindowText(), "Ruvav Tracker Settings");
            EXPECT_EQ(dlg.GetDlgItemText(ES::IDC_ADM_TOLERANCE_UNITS), "mm");
            // 0.0762 mm equals 0.003 inch, so this text holds only with the millimetres chosen
            // above.
            EXPECT_EQ(dlg.GetDlgItemText(ES::IDC_ADM_TOLERANCE), "0.0762");
            EXPECT_EQ(dlg.GetDlgItemText(ES::IDC_ADM_TIME_FRAME), "5000");
            EXPECT_EQ(dlg.GetDlgItemText(ES::IDC_MINIMAL_DELAY), "100");
            EXPECT_EQ(dlg.IsDlgButtonChecked(ES::IDC_START_HIGH), 1);
            EXPECT_TRUE(dlg.GetDlgItem(ES::IDC_POWER_LOCK)->isEnabled());
        } else {
            EXPECT_EQ(dlg.GetWindowText(), "Ruvav 4xx Tracker Settings");
            EXPECT_EQ(dlg.GetDlgItemText(ES4xx::IDC_SENSOR_BATTERY_WARNING),
                      QString::number(d.sensorBatteryWarning));
            EXPECT_EQ(dlg.IsDlgButtonChecked(ES4xx::IDC_INCLINATION), 1);
        }
        dlg.ClickButton(IDCANCEL);
    });
    d.PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(script.Runs(), 1);
}

// ---- The 4xx dialog's groups follow the firmware ----------------------------------------------

template <typename Driver> class Es4xxSettingsDlgTest : public EsSpecificSettingsDlgTest<Driver> {};
using EsAT40xDrivers =
    ::testing::Types<Ruvav403ESLowLevel, RuvavLittleESLowLevel, RuvavPathfinderESLowLevel>;
TYPED_TEST_SUITE(Es4xxSettingsDlgTest, EsAT40xDrivers);

TYPED_TEST(Es4xxSettingsDlgTest, TheDriverStateFlagSwapsThePowerLockModeForTheOutdoorMode) {
    auto& d = *this->driver;
    const int modeControls[] = {ES4xx::IDC_POWER_LOCK_MODE_GROUP, ES4xx::IDC_POWER_LOCK_INDOOR,
                                ES4xx::IDC_POWER_LOCK_OUTDOOR_STANDARD,
                                ES4xx::IDC_POWER_LOCK_OUTDOOR_LONG_RANGE};
    const int outdoorControls[] = {ES4xx::IDC_OUTDOOR_MODE_GROUP, ES4xx::IDC_OUTDOOR_MEAS_MODE};
    // The flag is set before each opening, and each pass opens a fresh dialog. With false, every
    // driver shows the power lock modes; with true, the small trackers show the outdoor controls
    // instead, while the 403 keeps the modes.
    for (const bool newer : {false, true}) {
        SCOPED_TRACE(newer);
        d.newerFirmware = newer;
        // Only the small AT40x trackers tell their firmware by the flag.
        const bool outdoor = d.GetDriverStateFlag();
        EXPECT_EQ(outdoor, newer && !this->IsAT403());
        DialogScript script(ES4xx::IDD, [&](Dialog& dlg) {
            // isHidden() reports the widget's own hidden state, whereas isVisible() would also
            // depend on its parents being shown.
            for (const int id : modeControls)
                EXPECT_EQ(dlg.GetDlgItem(id)->isHidden(), outdoor) << id;
            for (const int id : outdoorControls)
                EXPECT_EQ(dlg.GetDlgItem(id)->isHidden(), !outdoor) << id;
            for (const int id :
                 {ES4xx::IDC_TILT_DETECTION, ES4xx::IDC_CAMERA, ES4xx::IDC_WEATHER_STATION})
                EXPECT_TRUE(dlg.GetDlgItem(id)->isHidden()) << id;
            EXPECT_TRUE(dlg.ClickButton(ES4xx::IDC_PROGRAM_BUTTONS));
            dlg.ClickButton(IDCANCEL);
        });
        d.PopTrackerSpecificSettingsDlg();
        EXPECT_EQ(script.Runs(), 1);
    }
    // The calls of both passes add up, hence two equal entries, one for each value of the flag.
    EXPECT_EQ(this->ArgsOf("Program4ButtonRemote"),
              QStringList({"AT4xx Buttons", "AT4xx Buttons"}));
}

// ---- The AT9xx dialog --------------------------------------------------------------------------

class EsAT9xxSettingsDlgTest : public EsSpecificSettingsDlgTest<RuvavESLowLevel> {};

TEST_F(EsAT9xxSettingsDlgTest, WithoutPowerLockBothChecksAreDisabledAndSpiralSearchShown) {
    // The fixture has already scripted the tracker, so the changed parameter 410 takes effect only
    // by scripting it again before the dialog opens.
    tracker.parameters[410] = 0;
    ScriptTracker(server, tracker);
    // Deliberately the opposite of the tick the dialog will show, so a disabled check written back
    // on OK would turn this to true.
    driver->spiralSearchEnabled = false;
    DialogScript script(ES::IDD, [](Dialog& dlg) {
        EXPECT_FALSE(dlg.GetDlgItem(ES::IDC_POWER_LOCK)->isEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(ES::IDC_SPIRAL_SEARCH)->isEnabled());
        EXPECT_EQ(dlg.IsDlgButtonChecked(ES::IDC_POWER_LOCK), 0);
        EXPECT_EQ(dlg.IsDlgButtonChecked(ES::IDC_SPIRAL_SEARCH), 1);
        // Closes with OK, since Cancel would apply nothing and could not show that disabled checks
        // are skipped.
        dlg.ClickButton(IDOK);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(script.Runs(), 1);
    // Nothing about PowerLock goes out, and the spiral search stays as it was.
    EXPECT_FALSE(Sent().contains("120:411=1"));
    EXPECT_FALSE(Sent().contains("120:411=0"));
    EXPECT_FALSE(driver->spiralSearchEnabled);
}

TEST_F(EsAT9xxSettingsDlgTest, ProgramButtonsAndHelpNotes) {
    // Holds one answer, for the single box that the help button raises while the settings dialog
    // is still open.
    MessageBoxScript notes{QList<int>{IDOK}};
    DialogScript script(ES::IDD, [](Dialog& dlg) {
        EXPECT_TRUE(dlg.ClickButton(ES::IDC_PROGRAM_BUTTONS));
        EXPECT_TRUE(dlg.ClickButton(ES::IDC_HELP_NOTES));
        // Neither button may close the dialog; the Cancel that follows still needs it open.
        EXPECT_TRUE(dlg.isVisible());
        dlg.ClickButton(IDCANCEL);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(ArgsOf("Program4ButtonRemote"), QStringList{"T-Probe II Buttons"});
    // Stops the test here if no box came up, as the lines below index the first entry.
    ASSERT_EQ(notes.Boxes().size(), 1);
    EXPECT_EQ(notes.Boxes()[0].icon, MB_ICONINFORMATION);
    // The match is exact, including the double spaces and the line break with its indentation
    // inside the last note.
    EXPECT_EQ(
        notes.Boxes()[0].text,
        "- Thommen sensor configuration check is status display only.  Set weather source to "
        "\"Internal\" to enable.\n"
        "- Beam Break Behavior: For AutoADM beam reset to work, this MUST be set to \"Hold Last "
        "Position\".\n"
        "- Beam Break Behavior: When \"Go To Safe Position\" is selected, mirror will go to "
        "camera position if camera is enabled.\n"
        "- Home Exit Direction: This applies ONLY to Ruvav (Mfcr) home definitions.\n"
        "- Allow No Tip Meas: T-Probe with no tip becomes a valid target.  This is used for "
        "sending FRAMES or FRAME UPDATES to VX for\n          operations like Robot "
        "Cal/Verification. (Frame origins at T-Probe Retro center)\n");
}

// "LMF Tracker Settings" opened by the AT960/930 driver on the simulated
// tracker: its fields applied after OK and kept after Cancel, the filter's
// enabling and the buttons, of which the T-Probe's keeps still on the
// scanner service.
#include "framework/ui/dialogscript.h"
#include "kestrane/drivers/lmf9x0/tkrsettingsdlg_ruvavlmf.h"
#include "lmf9x0fixture.h"
#include "support/kestrane/unitsguard.h"

using Lmf = TkrSettingsDlg_RuvavLMF;

class Lmf9x0SettingsDlgTest : public Lmf9x0Test {
protected:
    void SetUp() override {
        Lmf9x0Test::SetUp();
        StartOnSimulator();
    }
};

// The AT960/930's opener: OK applies, Cancel leaves the settings.
TEST_F(Lmf9x0SettingsDlgTest, OkAppliesAndCancelLeavesTheSettings) {
    // The distance unit is global, so the guard is created before the unit is changed.
    UnitsGuard units;
    Units::distunit = 4; // mm
    // The driver keeps metres while the dialog shows the current unit, so 0.002 appears as "2" in
    // the millimetre field.
    driver->lineScanMaxDistance = 0.002;
    // Run in both passes. Its checks of the starting values therefore also prove, in the second
    // pass, that Cancel left nothing behind for the dialog to show.
    const auto change = [](Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(Lmf::IDC_MAX_DISTANCE_UNITS), "mm");
        EXPECT_EQ(d.GetDlgItemText(Lmf::IDC_MAX_DISTANCE), "2");
        EXPECT_EQ(d.GetDlgItemText(Lmf::IDC_THINNING_FACTOR), "10");
        EXPECT_EQ(d.GetDlgItemText(Lmf::IDC_MIN_ANGLE), "25");
        d.CheckDlgButton(Lmf::IDC_AUTO_INCREMENT_CLOUD_NAME, 1);
        d.SetDlgItemText(Lmf::IDC_THINNING_FACTOR, "3");
        // The filter starts switched off, so this click turns it on, which also enables the two
        // fields edited next.
        EXPECT_TRUE(d.ClickButton(Lmf::IDC_MIN_ANGLE_FILTER));
        d.SetDlgItemText(Lmf::IDC_MIN_ANGLE, "12.5");
        d.SetDlgItemText(Lmf::IDC_MAX_DISTANCE, "4");
    };
    // The script has to exist before the dialog is opened, because its function acts while the
    // opener is still running.
    DialogScript cancel(Lmf::IDD, [&](Dialog& d) {
        change(d);
        d.ClickButton(IDCANCEL);
    });
    driver->PopTrackerSpecificSettingsDlg();
    // Without this count a dialog that never opened would pass unnoticed, as the checks inside the
    // function would simply not run.
    EXPECT_EQ(cancel.Runs(), 1);
    EXPECT_FALSE(driver->autoIncrementCloudName);
    EXPECT_EQ(driver->LineScanThinningFactor, 10);
    EXPECT_FALSE(driver->LineScanMinAngleFilter);
    EXPECT_DOUBLE_EQ(driver->lineScanMinAngle, 25.0);
    EXPECT_DOUBLE_EQ(driver->lineScanMaxDistance, 0.002);

    DialogScript ok(Lmf::IDD, [&](Dialog& d) {
        change(d);
        d.ClickButton(IDOK);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(ok.Runs(), 1);
    EXPECT_TRUE(driver->autoIncrementCloudName);
    EXPECT_EQ(driver->LineScanThinningFactor, 3);
    EXPECT_TRUE(driver->LineScanMinAngleFilter);
    EXPECT_DOUBLE_EQ(driver->lineScanMinAngle, 12.5);
    // The "4" typed in millimetres comes back as 0.004 m.
    EXPECT_DOUBLE_EQ(driver->lineScanMaxDistance, 0.004);
    // Nothing of it goes to the tracker.
    EXPECT_TRUE(callback.CallsOf("Program4ButtonRemote").isEmpty());
}

TEST_F(Lmf9x0SettingsDlgTest, TheFilterValuesAreEnabledOnlyWithTheFilter) {
    for (const bool filter : {false, true}) {
        SCOPED_TRACE(filter);
        // Set before opening, because the dialog takes the first state of its fields from the
        // driver.
        driver->LineScanMinAngleFilter = filter;
        DialogScript script(Lmf::IDD, [&](Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "LMF Tracker Settings");
            EXPECT_EQ(d.GetDlgItem(Lmf::IDC_MIN_ANGLE)->isEnabled(), filter);
            EXPECT_EQ(d.GetDlgItem(Lmf::IDC_MAX_DISTANCE)->isEnabled(), filter);
            // One click must flip both fields at once, in either direction, without the dialog
            // being closed and reopened.
            EXPECT_TRUE(d.ClickButton(Lmf::IDC_MIN_ANGLE_FILTER));
            EXPECT_EQ(d.GetDlgItem(Lmf::IDC_MIN_ANGLE)->isEnabled(), !filter);
            EXPECT_EQ(d.GetDlgItem(Lmf::IDC_MAX_DISTANCE)->isEnabled(), !filter);
            d.ClickButton(IDCANCEL);
        });
        driver->PopTrackerSpecificSettingsDlg();
        EXPECT_EQ(script.Runs(), 1);
    }
}

TEST_F(Lmf9x0SettingsDlgTest, TheButtonsAndTheScannerServiceFlag) {
    // Lives through the whole test, so the single box expected at the end also shows that none of
    // the button clicks in the loop raised one.
    MessageBoxScript noConnection;
    for (const bool onScanner : {false, true}) {
        SCOPED_TRACE(onScanner);
        // Emptied on each pass, or the calls of the first would be counted again in the second.
        callback.calls.clear();
        driver->scannerActive = onScanner;
        DialogScript script(Lmf::IDD, [](Dialog& d) {
            EXPECT_TRUE(d.ClickButton(Lmf::IDC_TPROBE_BUTTONS));
            EXPECT_TRUE(d.ClickButton(Lmf::IDC_SCANNER_BUTTONS));
            d.ClickButton(IDCANCEL);
        });
        driver->PopTrackerSpecificSettingsDlg();
        // With the scanner service active the T-Probe button can still be clicked but starts no
        // programming, while the scanner's button works in both states.
        EXPECT_EQ(Texts("Program4ButtonRemote"),
                  onScanner ? QStringList{} : QStringList{"AT960 T-Probe Buttons"});
        EXPECT_EQ(Texts("ProgramRuvavScannerButtons"), QStringList{"Absolute Positioner Buttons"});
    }
    // The loop ends with the flag set, so it is cleared to try the commands button in the ordinary
    // state.
    driver->scannerActive = false;
    DialogScript commands(Lmf::IDD, [](Dialog& d) {
        EXPECT_TRUE(d.ClickButton(Lmf::IDC_MP_COMMANDS));
        d.ClickButton(IDCANCEL);
    });
    driver->PopTrackerSpecificSettingsDlg();
    // An assertion that ends the test, because the next line reads the first box and needs it to
    // exist.
    ASSERT_EQ(noConnection.Boxes().size(), 1);
    EXPECT_EQ(noConnection.Boxes()[0].caption, "No RDS Connection");
}

/*
 * Runs the level measurement parameter dialog by script instead of by hand. The Edit helper ties a
 * script to the dialog's ID, has the driver open the dialog and returns how often the script ran.
 * Scripts address the controls by number and end with OK or Cancel; after that the tests look at
 * the driver's fields, the stored window setting or the recorded message boxes.
 */
#include "kestrane/devices/levelmeasparamsdlg.h"

#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/trackerlowlevel.h"

#include <gtest/gtest.h>

namespace {

int Edit(TrackerLowLevel& driver, const QString& notes,
         const std::function<void(Dialog&)>& script) {
    // The hook has to stand before the driver opens the dialog, because the script runs during
    // that call.
    DialogScript hook(LevelMeasParamsDlg::IDD, script);
    driver.PopLevelMeasParamsDlg(notes);
    return hook.Runs();
}

TEST(LevelMeasParamsDlg, ShowsTheDriversParametersAndStoresThemOnOk) {
    TrackerLowLevel driver;
    EXPECT_EQ(Edit(driver, "Dwell longer outdoors.",
                   [](Dialog& dlg) {
                       EXPECT_EQ(dlg.GetWindowText(), "Gravity Vector Measurement");
                       EXPECT_EQ(dlg.GetDlgItemText(1131), "10");
                       EXPECT_EQ(dlg.GetDlgItemText(1132), "15");
                       EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1133).toDouble(), 200.0);
                       dlg.SetDlgItemText(1131, "25");
                       dlg.SetDlgItemText(1132, "7");
                       dlg.SetDlgItemText(1133, "150.5");
                       dlg.ClickButton(IDOK);
                   }),
              1);
    EXPECT_EQ(driver.levelDwell, 25);
    EXPECT_EQ(driver.levelSamples, 7);
    EXPECT_EQ(driver.levelDeviationTolerance, 150.5);
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_LevelMeasParamsDlg").isValid());
}

TEST(LevelMeasParamsDlg, CancelLeavesTheParameters) {
    TrackerLowLevel driver;
    Edit(driver, QString(), [](Dialog& dlg) {
        dlg.SetDlgItemText(1131, "99");
        dlg.ClickButton(IDCANCEL);
    });
    // 10 is the value a fresh driver shows in control 1131, so the typed 99 was discarded.
    EXPECT_EQ(driver.levelDwell, 10);
}

TEST(LevelMeasParamsDlg, HelpNotesShowExactlyTheOpenersText) {
    TrackerLowLevel driver;
    MessageBoxScript boxes;
    Edit(driver, "Line one.\nLine two.", [](Dialog& dlg) {
        dlg.ClickButton(LevelMeasParamsDlg::IDC_HELP_NOTES);
        dlg.ClickButton(IDCANCEL);
    });
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "Line one.\nLine two.");
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONINFORMATION);
}

} // namespace

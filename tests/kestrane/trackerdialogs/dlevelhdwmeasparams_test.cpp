/*
 * Runs the level parameters dialog modally under a script that plays the operator, checking how
 * the threshold travels from the field to the edit and back. OK hands the edited value to the
 * caller, while Cancel leaves the caller's value as it was.
 */
#include "kestrane/trackerdialogs/dlevelhdwmeasparams.h"

#include "framework/settings.h"
#include "kestrane/base/units.h"
#include "support/dialogdriver.h"

#include <gtest/gtest.h>

TEST(DLevelHdwMeasParams, ShowsTheThresholdAndTakesTheEditedOneOnOK) {
    DLevelHdwMeasParams dlg;
    EXPECT_EQ(dlg.errorThreshold, 0.0);
    // The product is 3.6, so the edit has to show "3.6" without trailing zeros.
    dlg.errorThreshold = 0.001 * 3600.0;
    const int result = RunModalWithScript(dlg, [](DLevelHdwMeasParams& shown) {
        EXPECT_EQ(shown.GetWindowText(), "Level Measure Parameters");
        EXPECT_EQ(shown.GetDlgItemText(DLevelHdwMeasParams::IDC_ERROR_THRESHOLD), "3.6");
        EXPECT_EQ(shown.errorThreshold, 3.6) << "read back from the edit";
        shown.SetDlgItemText(DLevelHdwMeasParams::IDC_ERROR_THRESHOLD, "7.2");
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.errorThreshold, 7.2);
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_levelhdwmeasparamsdlg").isValid());
}

TEST(DLevelHdwMeasParams, NeverStaysOnTopAndCancelKeepsTheValue) {
    // The flag is global to the process, so it is saved here and put back before the last checks.
    const bool toolBar = Units::toolBarModeOn;
    Units::toolBarModeOn = true;
    DLevelHdwMeasParams dlg;
    dlg.errorThreshold = 2.0;
    const int result = RunModalWithScript(dlg, [](DLevelHdwMeasParams& shown) {
        EXPECT_FALSE(shown.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        shown.SetDlgItemText(DLevelHdwMeasParams::IDC_ERROR_THRESHOLD, "9");
        shown.ClickButton(IDCANCEL);
    });
    Units::toolBarModeOn = toolBar;
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.errorThreshold, 2.0);
}

// The SVI settings dialogs on their own: "Ruvav SVI Settings" and the
// ATS-L's "Ruvav ATS Settings": unit labels, the speed choice and its
// enabling, the hidden speed, and the cloud-data check.
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfats.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfatsl.h"

#include "framework/settings.h"
#include "support/dialogdriver.h"
#include "support/kestrane/unitsguard.h"

#include <gtest/gtest.h>

namespace {

using Svi = TkrSettingsDlg_RuvavLMFATS;
using Atsl = TkrSettingsDlg_RuvavLMFATSL;

// The speed choice depends on the stationary check: it is disabled while the check is off and
// becomes usable as soon as the check is clicked.
TEST(TkrSettingsDlg_RuvavLMFATS, SpeedChoicesAndTheStationaryCheck) {
    UnitsGuard units;
    // The unit is set before the dialog opens, since the three unit labels are expected to show it
    // from the start.
    Units::distunit = 4; // mm
    Svi dlg;
    dlg.maxPartDeviation = 1.5;
    dlg.speed = 1;
    dlg.stationaryAtEnd = 0;
    RunModalWithScript(dlg, [](Svi& shown) {
        EXPECT_EQ(shown.GetWindowText(), "Ruvav SVI Settings");
        for (const int id : {Svi::IDC_MAX_PART_DEVIATION_UNITS, Svi::IDC_THRESHOLD_UNITS,
                             Svi::IDC_REJECTION_UNITS})
            EXPECT_EQ(shown.GetDlgItemText(id), "mm") << id;
        EXPECT_EQ(shown.GetDlgItemText(Svi::IDC_MAX_PART_DEVIATION), "1.5");
        // Asserted, not just expected, because the lines below read the entries at 0 to 2.
        ASSERT_EQ(shown.ComboGetCount(Svi::IDC_SPEED), 3);
        EXPECT_EQ(shown.ComboGetLBText(Svi::IDC_SPEED, 0), "Fast");
        EXPECT_EQ(shown.ComboGetLBText(Svi::IDC_SPEED, 1), "Standard");
        EXPECT_EQ(shown.ComboGetLBText(Svi::IDC_SPEED, 2), "Precise");
        // The speed field is the index in the list, so 1 selects "Standard" even while the choice
        // is disabled.
        EXPECT_EQ(shown.ComboGetCurSel(Svi::IDC_SPEED), 1);
        EXPECT_FALSE(shown.GetDlgItem(Svi::IDC_SPEED)->isEnabled());
        EXPECT_TRUE(shown.ClickButton(Svi::IDC_STATIONARY_AT_END));
        EXPECT_TRUE(shown.GetDlgItem(Svi::IDC_SPEED)->isEnabled());
        // The click changes the field at once, before OK; the threshold typed below is checked
        // only after the dialog has closed.
        EXPECT_EQ(shown.stationaryAtEnd, 1);
        EXPECT_TRUE(shown.SelectComboItem(Svi::IDC_SPEED, 2));
        shown.SetDlgItemText(Svi::IDC_THRESHOLD, "0.762");
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(dlg.speed, 2);
    EXPECT_EQ(dlg.stationaryAtEnd, 1);
    EXPECT_DOUBLE_EQ(dlg.threshold, 0.762);
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_lmfatsstgsdlg").isValid());
}

// With the speed hidden the list is never filled, so OK has no selection to read and must leave
// the field alone. Each index is tried, because a default written by mistake would go unnoticed
// for the one speed equal to it.
TEST(TkrSettingsDlg_RuvavLMFATS, AHiddenSpeedKeepsTheOpenersIndex) {
    for (const int speed : {0, 1, 2}) {
        SCOPED_TRACE(speed);
        Svi dlg;
        dlg.hideSpeed = 1;
        dlg.speed = speed;
        // The check is on in this run, which would otherwise make the speed usable; hiding wins
        // over it.
        dlg.stationaryAtEnd = 1;
        RunModalWithScript(dlg, [](Svi& shown) {
            EXPECT_TRUE(shown.GetDlgItem(Svi::IDC_SPEED)->isHidden());
            EXPECT_EQ(shown.ComboGetCount(Svi::IDC_SPEED), 0);
            EXPECT_EQ(shown.IsDlgButtonChecked(Svi::IDC_STATIONARY_AT_END), 1);
            shown.ClickButton(IDOK);
        });
        EXPECT_EQ(dlg.speed, speed);
    }
}

// The stored value follows the click itself: it goes from 1 to 0 while the dialog is still open,
// and OK then keeps it.
TEST(TkrSettingsDlg_RuvavLMFATSL, TheCloudDataCheckIsStoredWhenClicked) {
    Atsl dlg;
    dlg.sendCloudWithFeatures = 1;
    RunModalWithScript(dlg, [](Atsl& shown) {
        EXPECT_EQ(shown.GetWindowText(), "Ruvav ATS Settings");
        EXPECT_EQ(shown.IsDlgButtonChecked(Atsl::IDC_SEND_CLOUD_WITH_FEATURES), 1);
        // The ATS-L dialog fills the speed list with the same number of entries as the SVI one
        // when the speed is not hidden.
        EXPECT_EQ(shown.ComboGetCount(Atsl::IDC_SPEED), 3);
        EXPECT_TRUE(shown.ClickButton(Atsl::IDC_SEND_CLOUD_WITH_FEATURES));
        EXPECT_EQ(shown.sendCloudWithFeatures, 0);
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(dlg.sendCloudWithFeatures, 0);
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_lmfatslstgsdlg").isValid());
}

} // namespace

/*
 * Checks the general tracker settings dialog: its starting values, the button that leads to the
 * driver's own settings, the unit labels and the refusal of bad input. RunModalWithScript shows
 * the dialog and lets a script act as the operator until it closes. Values are then read from the
 * dialog object's public fields.
 */
#include "kestrane/core/tkrsettingsdlg_general.h"

#include "framework/settings.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "support/dialogdriver.h"

#include <gtest/gtest.h>

namespace {

// Counts the calls instead of showing a dialog, so a test can see that the button reached the
// driver's override.
class SpecificSettings : public TrackerLowLevel {
public:
    void PopTrackerSpecificSettingsDlg() override { ++opened; }
    int opened = 0;
};

TEST(TkrSettingsDlg_General, StartsWithItsOwnDefaults) {
    TkrSettingsDlg_General dlg(nullptr, 0, QString());
    EXPECT_EQ(dlg.seedDistance, 0.0);
    EXPECT_EQ(dlg.radius, 0.0);
    EXPECT_EQ(dlg.admSearchTimeOut, 0);
    EXPECT_EQ(dlg.stableSpace, 0.0);
    EXPECT_EQ(dlg.updateRate, 1.0);
    EXPECT_EQ(dlg.sendUpdatesInUDPStream, 1);
}

TEST(TkrSettingsDlg_General, TheSpecificButtonOpensTheDriversOwnDialog) {
    SpecificSettings driver;
    // The second argument decides whether the button is shown, and the third is its caption.
    TkrSettingsDlg_General dlg(&driver, 1, "Sim Settings");
    RunModalWithScript(dlg, [](TkrSettingsDlg_General& shown) {
        EXPECT_EQ(shown.GetWindowText(), "General Tracker Settings");
        EXPECT_FALSE(shown.GetDlgItem(3017)->isHidden());
        EXPECT_EQ(shown.GetDlgItemText(3017), "Sim Settings");
        EXPECT_FALSE(shown.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        shown.ClickButton(3017);
        // The general dialog stays open.
        EXPECT_TRUE(shown.isVisible());
        shown.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(driver.opened, 1);
    // Leaving by cancel still stores the window's place.
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_TkrSettingsDlg_General").isValid());
}

TEST(TkrSettingsDlg_General, WithoutTheSpecificValueTheButtonIsHidden) {
    SpecificSettings driver;
    // The unit is global, so it is put back at the end for other tests.
    const int distunit = Units::distunit;
    Units::distunit = 4; // mm
    TkrSettingsDlg_General dlg(&driver, 0, "Sim Settings");
    RunModalWithScript(dlg, [](TkrSettingsDlg_General& shown) {
        // Hidden although a driver and a caption were given: the 0 alone decides.
        EXPECT_TRUE(shown.GetDlgItem(3017)->isHidden());
        EXPECT_EQ(shown.GetDlgItemText(3468), "Seed Distance");
        EXPECT_EQ(shown.GetDlgItemText(3469), "Radius");
        for (const int unit : {1207, 1209, 1155})
            EXPECT_EQ(shown.GetDlgItemText(unit), "mm");
        EXPECT_FALSE(shown.GetDlgItem(3472)->isHidden());
        shown.ClickButton(IDCANCEL);
    });
    Units::distunit = distunit;
}

TEST(TkrSettingsDlg_General, AValueThatIsNoNumberKeepsTheDialogOpen) {
    TkrSettingsDlg_General dlg(nullptr, 0, QString());
    dlg.updateRate = 2.0;
    bool stayedOpen = false;
    const int result = RunModalWithScript(dlg, [&](TkrSettingsDlg_General& shown) {
        shown.SetDlgItemText(3170, "fast");
        shown.ClickButton(IDOK);
        stayedOpen = shown.isVisible();
        // The refused OK leaves the dialog running, so the script has to cancel for the call to
        // return.
        shown.ClickButton(IDCANCEL);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.updateRate, 2.0);
}

} // namespace

// "Ruvav 4xx Tracker Settings" on its own: its starting fields, the groups a
// driver without the outdoor mode shows, and the remote's title.
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves_4xx.h"

#include "framework/settings.h"
#include "kestrane/core/trackerlowlevel.h"
#include "support/dialogdriver.h"
#include "support/kestrane/recordingcallback.h"

#include <gtest/gtest.h>

namespace {

using ES4xx = TkrSettingsDlg_RuvavES_4xx;

// No driver and no modal run are involved, so the values checked here are the ones construction
// alone leaves in the fields.
TEST(TkrSettingsDlg_RuvavES_4xx, StartsWithCameraAndWeatherStationOnly) {
    ES4xx dlg(nullptr);
    EXPECT_EQ(dlg.inclination, 0);
    EXPECT_EQ(dlg.weatherStation, 1);
    EXPECT_EQ(dlg.camera, 1);
    EXPECT_EQ(dlg.powerLock, 0);
    EXPECT_EQ(dlg.tiltDetection, 0);
    EXPECT_EQ(dlg.sensorBatteryWarning, 0);
    EXPECT_EQ(dlg.controllerBatteryWarning, 0);
    EXPECT_EQ(dlg.powerLockMode, 0);
    EXPECT_EQ(dlg.outdoorMeasMode, 0);
}

// The power lock mode radios and the outdoor mode controls stand in for each other: with this
// driver the first group is visible and the second hidden.
TEST(TkrSettingsDlg_RuvavES_4xx, WithoutTheStateFlagThePowerLockModeIsOffered) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    ES4xx dlg(&driver);
    // The mode counts the radios from the first of the group, so 2 must come up as the long range
    // radio, the third one.
    dlg.powerLockMode = 2;
    dlg.controllerBatteryWarning = 15;
    // The script acts while the dialog is up; the fields are checked after it returns, because OK
    // is what carries the controls back into them.
    RunModalWithScript(dlg, [](ES4xx& shown) {
        EXPECT_EQ(shown.GetWindowText(), "Ruvav 4xx Tracker Settings");
        for (const int id :
             {ES4xx::IDC_POWER_LOCK_MODE_GROUP, ES4xx::IDC_POWER_LOCK_INDOOR,
              ES4xx::IDC_POWER_LOCK_OUTDOOR_STANDARD, ES4xx::IDC_POWER_LOCK_OUTDOOR_LONG_RANGE})
            EXPECT_FALSE(shown.GetDlgItem(id)->isHidden()) << id;
        EXPECT_TRUE(shown.GetDlgItem(ES4xx::IDC_OUTDOOR_MODE_GROUP)->isHidden());
        EXPECT_TRUE(shown.GetDlgItem(ES4xx::IDC_OUTDOOR_MEAS_MODE)->isHidden());
        EXPECT_EQ(shown.IsDlgButtonChecked(ES4xx::IDC_POWER_LOCK_OUTDOOR_LONG_RANGE), 1);
        EXPECT_EQ(shown.GetDlgItemText(ES4xx::IDC_CONTROLLER_BATTERY_WARNING), "15");
        EXPECT_TRUE(shown.ClickButton(ES4xx::IDC_PROGRAM_BUTTONS));
        // Choosing the first radio moves the mode from 2 to 0, which proves that OK reads the
        // group and does not just keep the opener's value.
        shown.CheckRadioButton(ES4xx::IDC_POWER_LOCK_INDOOR,
                               ES4xx::IDC_POWER_LOCK_OUTDOOR_LONG_RANGE,
                               ES4xx::IDC_POWER_LOCK_INDOOR);
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(dlg.powerLockMode, 0);
    EXPECT_EQ(callback.CallsOf("Program4ButtonRemote")[0].args, QStringList{"AT4xx Buttons"});
}

} // namespace

// The dialogs the total-station driver opens: the keyboard drive dialog with
// the total station's controls, and the general settings around the spiral
// search window.
#include "framework/ui/dialogscript.h"
#include "kestrane/core/tkrsettingsdlg_general.h"
#include "kestrane/drivers/simulator/driveadm_kbd_dlg.h"
#include "tslinkfixture.h"

using Station = FakeGeoComStation;
using Drive = DriveADM_Kbd_Dlg;

TEST(TotalStationDriveDialogTest, OpensWithCameraAndSetRotation) {
    RecordingCallBack callback;
    RuvavTotalStationLowLevel driver(&callback, 17);
    driver.SetRunInSimulation();
    ASSERT_TRUE(driver.StartTracker());
    driver.driveDialogSetting = 400;
    DialogScript script(Drive::IDD, [](Dialog& d) {
        EXPECT_FALSE(d.GetDlgItem(Drive::IDC_CAMERA)->isHidden());
        EXPECT_TRUE(d.GetDlgItem(Drive::IDC_CAMERA)->isEnabled());
        EXPECT_TRUE(d.GetDlgItem(Drive::IDC_RELEASE_MOTORS)->isHidden());
        EXPECT_TRUE(d.GetDlgItem(Drive::IDC_6D_JOG)->isHidden());
        EXPECT_TRUE(d.GetDlgItem(Drive::IDC_SCAN)->isHidden());
        EXPECT_EQ(d.GetDlgItemText(Drive::IDC_MEASURE_ALL), QStringLiteral("Set Rotation"));
        EXPECT_EQ(static_cast<Drive&>(d).jogStepScale, 400);
        d.ClickButton(IDCANCEL);
    });
    // The simulated station measures its distance when the status is updated.
    EXPECT_TRUE(driver.PopDriveADMUI());
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(driver.driveDialogSetting, 400);
}

TEST_P(TotalStationLinkTest, GeneralSettingsShowAndSetTheSpiralWindow) {
    Start();
    // 0.1 and 0.05 radians: about 5.73 and 2.86 degrees.
    station->Script(9040, {Station::Reply(0, "0.1,0.05")});
    DialogScript script(TkrSettingsDlg_General::IDD, [](Dialog& d) { d.ClickButton(IDOK); });
    driver->EditTrackerSettings();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_DOUBLE_EQ(driver->settings.admSearchSeedDistance, 5.7);
    EXPECT_DOUBLE_EQ(driver->settings.admSearchRadius, 2.9);
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,9040:\r\n", "%R1Q,9041:0.099484,0.050615\r\n"}));
}

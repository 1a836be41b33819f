// "Ruvav Tracker Settings" on its own: the PowerLock flags it is given, the
// distance unit, the remote's title and its window placement.
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves.h"

#include "framework/settings.h"
#include "kestrane/core/trackerlowlevel.h"
#include "support/dialogdriver.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/unitsguard.h"

#include <gtest/gtest.h>

namespace {

using ES = TkrSettingsDlg_RuvavES;

// The two flags are passed by pointer and belong to the caller. The first decides whether the two
// checks can be used at all, the second is the PowerLock state itself.
TEST(TkrSettingsDlg_RuvavES, PowerLockChecksFollowTheFlagsTheDialogIsGiven) {
    // PowerLock and spiral search show as opposites in each row. In the first row the flag is on
    // but unavailable, so PowerLock shows 0 and spiral search shows 1, although spiralSearch was
    // set to 0.
    const struct {
        bool available;
        bool on;
        int spiral;
        int shownPowerLock;
        int shownSpiral;
    } cases[] = {
        {false, true, 0, 0, 1},
        {false, false, 0, 0, 1},
        {true, true, 0, 1, 0},
        {true, false, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available << c.on << c.spiral);
        // Each row gets its own copies, since the dialog takes pointers to non-const flags and the
        // table is const.
        bool available = c.available;
        bool on = c.on;
        ES dlg(nullptr, &available, &on);
        dlg.spiralSearch = c.spiral;
        RunModalWithScript(dlg, [&](ES& shown) {
            EXPECT_EQ(shown.GetDlgItem(ES::IDC_POWER_LOCK)->isEnabled(), c.available);
            EXPECT_EQ(shown.GetDlgItem(ES::IDC_SPIRAL_SEARCH)->isEnabled(), c.available);
            EXPECT_EQ(shown.IsDlgButtonChecked(ES::IDC_POWER_LOCK), c.shownPowerLock);
            EXPECT_EQ(shown.IsDlgButtonChecked(ES::IDC_SPIRAL_SEARCH), c.shownSpiral);
            shown.ClickButton(IDOK);
        });
        // OK must leave the flag as it was when the check was not touched. The first row matters
        // most: PowerLock was shown unchecked there, yet the caller's flag has to stay true.
        EXPECT_EQ(on, c.on);
    }
}

// OK writes the check to two places, the caller's flag through the pointer and the dialog's own
// powerLock field.
TEST(TkrSettingsDlg_RuvavES, OkTurnsTheCheckIntoThePowerLockFlag) {
    bool available = true;
    bool on = false;
    ES dlg(nullptr, &available, &on);
    EXPECT_EQ(RunModalWithScript(dlg,
                                 [](ES& shown) {
                                     shown.CheckDlgButton(ES::IDC_POWER_LOCK, 1);
                                     shown.ClickButton(IDOK);
                                 }),
              IDOK);
    EXPECT_TRUE(on);
    EXPECT_EQ(dlg.powerLock, 1);

    // Cancel leaves the flag.
    ES again(nullptr, &available, &on);
    // The flag is true from the first dialog, so unchecking and then cancelling would show up as
    // false if the change were written at the click or on Cancel.
    RunModalWithScript(again, [](ES& shown) {
        shown.CheckDlgButton(ES::IDC_POWER_LOCK, 0);
        shown.ClickButton(IDCANCEL);
    });
    EXPECT_TRUE(on);
}

TEST(TkrSettingsDlg_RuvavES, ItsUnitTitleRadiosAndPlacement) {
    UnitsGuard units;
    Units::distunit = 4; // mm
    // Units is global state, so the tool bar mode is saved here and put back after the modal run;
    // otherwise later tests would open their dialogs with it switched on.
    const bool toolBar = Units::toolBarModeOn;
    Units::toolBarModeOn = true;
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    bool available = true;
    bool on = false;
    ES dlg(&driver, &available, &on);
    // The three values pick radios by meaning: range 3 shows as automatic, trigger 2 as the
    // external event message and external mode 1 as start/stop.
    dlg.laserTemperatureRange = 3;
    dlg.trigger = 2;
    dlg.externalMode = 1;
    RunModalWithScript(dlg, [](ES& shown) {
        EXPECT_EQ(shown.GetWindowText(), "Ruvav Tracker Settings");
        EXPECT_EQ(shown.GetDlgItemText(ES::IDC_ADM_TOLERANCE_UNITS), "mm");
        // Tool bar mode is what this flag is checked against, so it has to be switched on before
        // the dialog opens.
        EXPECT_TRUE(shown.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(shown.IsDlgButtonChecked(ES::IDC_LASER_RANGE_AUTO), 1);
        EXPECT_EQ(shown.IsDlgButtonChecked(ES::IDC_TRIGGER_EXTERNAL_EVENT_MESSAGE), 1);
        EXPECT_EQ(shown.IsDlgButtonChecked(ES::IDC_EXTERNAL_START_STOP), 1);
        EXPECT_TRUE(shown.ClickButton(ES::IDC_PROGRAM_BUTTONS));
        // The trigger's radios are not in the order of their ids.
        shown.CheckDlgButton(ES::IDC_TRIGGER_EXTERNAL, 1);
        shown.CheckRadioButton(ES::IDC_HOME_CLOCKWISE, ES::IDC_HOME_COUNTER_CLOCKWISE,
                               ES::IDC_HOME_COUNTER_CLOCKWISE);
        shown.ClickButton(IDOK);
    });
    Units::toolBarModeOn = toolBar;
    EXPECT_EQ(callback.CallsOf("Program4ButtonRemote").size(), 1);
    EXPECT_EQ(callback.CallsOf("Program4ButtonRemote")[0].args, QStringList{"T-Probe II Buttons"});
    // The trigger went in as 2 and comes back as 1, the value that belongs to the external radio.
    EXPECT_EQ(dlg.trigger, 1);
    // The second radio of the pair, counter-clockwise, is stored as 1.
    EXPECT_EQ(dlg.homeExitDirection, 1);
    // Running the dialog leaves an entry for its window under this key.
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_TkrSettingsDlg_RuvavES").isValid());
}

} // namespace

// "AT500 Tracker Settings" opened by the AT500 driver on the simulated
// tracker: it holds no values, so neither button changes the settings.
#include "at500startfixture.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfat500.h"
#include "support/recordbytes.h"

using At500 = TkrSettingsDlg_RuvavLMFAT500;

// The AT500's opener: OK and Cancel both leave the settings.
TEST_F(At500StartTest, TheSettingsDialogRunsAndChangesNothing) {
    driver->SetRunInSimulation();
    ASSERT_TRUE(driver->StartTracker());
    callback.calls.clear();
    const QByteArray before = StoreRecord(*driver);
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        DialogScript script(At500::IDD, [&](Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "AT500 Tracker Settings");
            EXPECT_TRUE(d.ClickButton(At500::IDC_PROGRAM_BUTTONS));
            d.ClickButton(button);
        });
        driver->PopTrackerSpecificSettingsDlg();
        EXPECT_EQ(script.Runs(), 1);
        EXPECT_EQ(StoreRecord(*driver), before);
    }
    EXPECT_EQ(callback.CallsOf("Program4ButtonRemote").size(), 2);
    EXPECT_EQ(callback.CallsOf("Program4ButtonRemote")[0].args, QStringList{"AT500 Buttons"});
}

// "AT500 Tracker Settings" on its own: the remote's buttons.
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfat500.h"

#include "kestrane/core/trackerlowlevel.h"
#include "support/dialogdriver.h"
#include "support/kestrane/recordingcallback.h"

#include <gtest/gtest.h>

namespace {

// The remote's title is the only thing that differs per tracker here: the click goes through the
// driver to the callback, which records the arguments it was called with.
TEST(TkrSettingsDlg_RuvavLMFAT500, ProgramButtonsNamesTheAT500Remote) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    TkrSettingsDlg_RuvavLMFAT500 dlg(&driver);
    RunModalWithScript(dlg, [](TkrSettingsDlg_RuvavLMFAT500& shown) {
        EXPECT_EQ(shown.GetWindowText(), "AT500 Tracker Settings");
        EXPECT_TRUE(shown.ClickButton(TkrSettingsDlg_RuvavLMFAT500::IDC_PROGRAM_BUTTONS));
        shown.ClickButton(IDOK);
    });
    // The count is asserted first because the next line indexes the recorded calls, and an empty
    // list has no element 0.
    ASSERT_EQ(callback.CallsOf("Program4ButtonRemote").size(), 1);
    EXPECT_EQ(callback.CallsOf("Program4ButtonRemote")[0].args, QStringList{"AT500 Buttons"});
}

} // namespace

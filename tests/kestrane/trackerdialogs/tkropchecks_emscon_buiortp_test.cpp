/*
 * Runs the emScon chooser once per case and checks both the dialog's result and the choice it
 * leaves behind, which callers read after the loop has ended.
 */
#include "kestrane/trackerdialogs/tkropchecks_emscon_buiortp.h"

#include "support/dialogdriver.h"

#include <gtest/gtest.h>

using Chooser = TkrOpChecks_emScon_BUIorTP;

TEST(TkrOpChecksEmsconBUIorTP, TheWebApplicationIsChosenUnlessTrackerPilotIs) {
    // A radio of 0 means that none is clicked, which tests the default. In the last case Tracker
    // Pilot is picked and then cancelled, so the choice must stay 0: only OK takes it over.
    const struct {
        int radio;
        int button;
        int result;
        int choice;
    } cases[] = {
        {0, IDOK, IDOK, 0},
        {Chooser::IDC_TRACKER_PILOT, IDOK, IDOK, 1},
        {Chooser::IDC_TRACKER_PILOT, IDCANCEL, IDCANCEL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        Chooser chooser;
        const int result = RunModalWithScript(chooser, [&](Chooser& shown) {
            EXPECT_EQ(shown.GetWindowText(), "emScon Check/Compensate");
            EXPECT_EQ(shown.IsDlgButtonChecked(Chooser::IDC_BUI_WEB_APP), 1);
            EXPECT_EQ(shown.GetDlgItemText(Chooser::IDC_TRACKER_PILOT), "Tracker Pilot");
            if (c.radio)
                shown.ClickButton(c.radio);
            shown.ClickButton(c.button);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(chooser.choice, c.choice);
    }
}

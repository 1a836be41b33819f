/*
 * Checks the eight-indicator status windows against a simulated tracker whose status flags each
 * test sets directly. Most tests call the timer handler by hand: it asks the simulator to update,
 * and only on success turns the flags into icons and reads the report. In the lists of shown icons
 * -1 stands for none yet, 0 for a cleared flag and 1 for a set one. The simulator's counters show
 * which of these calls were made.
 */
#include "kestrane/trackerdialogs/eightindicatorstatusdlg.h"

#include "kestrane/core/tkrstatus.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvaves.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavtp.h"
#include "statusdriver.h"
#include "support/dialogdriver.h"
#include "support/kestrane/statuswindowshown.h"

#include <gtest/gtest.h>

namespace {

using Dlg = EightIndicatorStatusDlg;

class EightIndicatorStatusDlgTest : public ::testing::Test {
protected:
    // The cast is unchecked, so the simulator's status record has to be a RuvavESStatus for these
    // tests to mean anything.
    RuvavESStatus& Status() { return static_cast<RuvavESStatus&>(sim.GetTkrStatus()); }
    void SetAll(bool on) {
        RuvavESStatus& s = Status();
        s.started = s.calibrationSet = s.tracking = s.laserWarmedUp = s.reflectorFound =
            s.validDistance = s.motorsOn = s.encodersOK = on;
    }

    RecordingCallBack callback;
    StatusSim sim{&callback};
};

TEST_F(EightIndicatorStatusDlgTest, OpensWithItsCaptionAndNoIconUntilTheFirstUpdate) {
    TkrStatusDlg_RuvavES dialog(&sim);
    // Starts at a value no timer period can have, so a script that never ran is not mistaken for a
    // stopped timer.
    int period = -1;
    RunModalWithScript(dialog, [&](Dlg& shown) {
        period = shown.UpdatePeriod();
        EXPECT_EQ(EightShown(shown), QList<int>(8, -1));
    });
    EXPECT_EQ(dialog.GetDialogId(), 1032);
    EXPECT_EQ(dialog.GetWindowText(), QStringLiteral("Ruvav Tracker Status"));
    EXPECT_EQ(period, 1500);
    EXPECT_EQ(dialog.UpdatePeriod(), 0) << "closing stops the timer";
    // The dialog closes well before the first 1500 ms are up, so opening alone asks the tracker
    // for nothing.
    EXPECT_EQ(sim.updates, 0);
}

TEST_F(EightIndicatorStatusDlgTest, EachIndicatorFollowsItsFlag) {
    TkrStatusDlg_RuvavES dialog(&sim);
    const std::function<void(RuvavESStatus&)> clear[] = {
        [](RuvavESStatus& s) { s.started = false; },
        [](RuvavESStatus& s) { s.calibrationSet = false; },
        // Tracking also locks the interferometer.
        [](RuvavESStatus& s) { s.tracking = false; },
        [](RuvavESStatus& s) { s.laserWarmedUp = false; },
        [](RuvavESStatus& s) { s.reflectorFound = false; },
        [](RuvavESStatus& s) { s.validDistance = false; },
        [](RuvavESStatus& s) { s.motorsOn = false; },
        [](RuvavESStatus& s) { s.encodersOK = false; }};
    // Row n is what shows after the nth flag is cleared. Row 2 has a second zero at index 5, the
    // indicator that also follows validDistance in row 5, because it needs tracking as well.
    const QList<QList<int>> expected = {{0, 1, 1, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 1, 1, 1, 1},
                                        {1, 1, 0, 1, 1, 0, 1, 1}, {1, 1, 1, 0, 1, 1, 1, 1},
                                        {1, 1, 1, 1, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 0, 1, 1},
                                        {1, 1, 1, 1, 1, 1, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 0}};
    for (int row = 0; row < 8; ++row) {
        // Everything is set again for each row, so that a flag cleared for the row before does not
        // carry over.
        SetAll(true);
        clear[row](Status());
        dialog.OnTimer(Dlg::kUpdateTimer);
        EXPECT_EQ(EightShown(dialog), expected[row]) << row;
    }
    SetAll(true);
    dialog.OnTimer(Dlg::kUpdateTimer);
    EXPECT_EQ(EightShown(dialog), QList<int>(8, 1));
}

TEST_F(EightIndicatorStatusDlgTest, AFailedRefreshChangesNothingAndReadsNoReport) {
    TkrStatusDlg_RuvavES dialog(&sim);
    SetAll(true);
    dialog.OnTimer(Dlg::kUpdateTimer);
    ASSERT_EQ(sim.statusReads, 1) << "the report is read after the icons, then dropped";
    sim.updateOK = false;
    // The flags now disagree with the icons, so icons that stay at 1 show that the failed update
    // kept the dialog from reading them.
    SetAll(false);
    dialog.OnTimer(Dlg::kUpdateTimer);
    // A timer id the window does not act on: three timer calls in this test make only two updates,
    // the good one and the failed one.
    dialog.OnTimer(1035);
    EXPECT_EQ(EightShown(dialog), QList<int>(8, 1));
    EXPECT_EQ(sim.updates, 2);
    EXPECT_EQ(sim.statusReads, 1);
}

TEST_F(EightIndicatorStatusDlgTest, InitializeReinitialisesWithTheTimerStopped) {
    TkrStatusDlg_RuvavES dialog(&sim);
    int periodDuring = -1;
    int periodAfter = -1;
    RunModalWithScript(dialog, [&](Dlg& shown) {
        // The hook runs inside ReInitTracker, the only moment at which the stopped timer can be
        // seen. Once the click returns, the period is back at 1500.
        sim.during = [&] { periodDuring = shown.UpdatePeriod(); };
        EXPECT_TRUE(shown.ClickButton(TkrStatusDlg_RuvavES::IDC_INITIALIZE));
        periodAfter = shown.UpdatePeriod();
    });
    EXPECT_EQ(sim.reinits, QList<bool>{true});
    EXPECT_EQ(periodDuring, 0);
    EXPECT_EQ(periodAfter, 1500);
}

TEST_F(EightIndicatorStatusDlgTest, TheTPLinkWindowShowsOnlyATPLinkRecord) {
    TkrStatusDlg_RuvavTP dialog(&sim);
    EXPECT_EQ(dialog.GetDialogId(), 3027);
    EXPECT_EQ(dialog.GetDlgItem(TkrStatusDlg_RuvavES::IDC_INITIALIZE), nullptr);
    // The simulator still holds the same kind of record as in the tests above. Even with every
    // flag on, this window leaves its icons blank, since the record is not the kind it reads.
    SetAll(true);
    dialog.OnTimer(Dlg::kUpdateTimer);
    EXPECT_EQ(EightShown(dialog), QList<int>(8, -1));
}

} // namespace

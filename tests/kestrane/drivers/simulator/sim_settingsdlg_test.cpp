/*
 * Exercises the dialogs the simulator driver opens: its settings, the simulated remote and the
 * weather station. A DialogScript is tied to a dialog id and its lambda plays the user once that
 * dialog opens, so each script is built before the call that opens the dialog. The remote is
 * modeless instead, so the tests reach it through remoteTracker and click its buttons directly.
 */
#include "framework/ui/dialogscript.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/drivers/simulator/simulated4buttonremote.h"
#include "kestrane/drivers/simulator/tkrsettingsdlg_simulation.h"
#include "support/kestrane/recordingcallback.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(SimSettingsDlgTest, OkStoresTheRemoveDelaysCheck) {
    SimLowLevel sim(nullptr, false);
    ASSERT_TRUE(sim.removeSimulationDelays);
    DialogScript script(TkrSettingsDlg_Simulation::IDD, [](Dialog& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(TkrSettingsDlg_Simulation::IDC_REMOVE_DELAYS), 1);
        d.CheckDlgButton(TkrSettingsDlg_Simulation::IDC_REMOVE_DELAYS, 0);
        d.ClickButton(IDOK);
    });
    sim.PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_FALSE(sim.removeSimulationDelays);

    // The stored flag is false by now, so ticking the box and cancelling would turn it true if
    // Cancel saved anything.
    DialogScript cancel(TkrSettingsDlg_Simulation::IDD, [](Dialog& d) {
        d.CheckDlgButton(TkrSettingsDlg_Simulation::IDC_REMOVE_DELAYS, 1);
        d.ClickButton(IDCANCEL);
    });
    sim.PopTrackerSpecificSettingsDlg();
    EXPECT_FALSE(sim.removeSimulationDelays);
}

} // namespace

namespace {

TEST(SimRemoteTest, OneWindowWhoseButtonsReachTheCallback) {
    RecordingCallBack callback;
    SimLowLevel sim(&callback, false);
    DialogScript script(TkrSettingsDlg_Simulation::IDD, [](Dialog& d) {
        EXPECT_TRUE(d.ClickButton(TkrSettingsDlg_Simulation::IDC_SIMULATE_REMOTE));
        // The second click arrives while the remote from the first is still open, and it must be
        // accepted too.
        EXPECT_TRUE(d.ClickButton(TkrSettingsDlg_Simulation::IDC_SIMULATE_REMOTE));
        d.ClickButton(IDOK);
    });
    sim.PopTrackerSpecificSettingsDlg();
    // The remote outlives the settings dialog that launched it, so it is still tracked after that
    // dialog has returned.
    Dialog* remote = sim.remoteTracker.GetDlg();
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->GetDialogId(), Simulated4ButtonRemote::IDD);
    for (int id : {Simulated4ButtonRemote::IDC_BUTTON_A, Simulated4ButtonRemote::IDC_BUTTON_B,
                   Simulated4ButtonRemote::IDC_BUTTON_C, Simulated4ButtonRemote::IDC_BUTTON_D})
        EXPECT_TRUE(remote->ClickButton(id));
    // Every button was clicked once, so a count of 1 means the press was reported without being
    // repeated.
    EXPECT_EQ(callback.Count("OnTriggerButton1Pressed"), 1);
    EXPECT_EQ(callback.Count("OnTriggerButton4Pressed"), 1);
    sim.remoteTracker.CloseDialog();
    EXPECT_EQ(sim.remoteTracker.GetDlg(), nullptr);
}

TEST(SimRemoteTest, TheRemoteOpensNarrowWithItsWholeNote) {
    RecordingCallBack callback;
    SimLowLevel sim(&callback, false);
    sim.ShowSimulated4ButtonRemote();
    Dialog* remote = sim.remoteTracker.GetDlg();
    ASSERT_NE(remote, nullptr);
    QLabel* note = nullptr;
    // The label is found by how its text begins; note stays null if no label matches.
    for (QLabel* label : remote->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("NOTE:")))
            note = label;
    ASSERT_NE(note, nullptr);
    // About as wide as its two columns of buttons, the note wrapped below.
    EXPECT_LE(remote->width(),
              4 * remote->GetDlgItem(Simulated4ButtonRemote::IDC_BUTTON_A)->width());
    // heightForWidth gives the height the wrapped text needs at the label's present width, so a
    // shorter label would cut off the note.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    sim.remoteTracker.CloseDialog();
}

} // namespace

namespace {

TEST(SimMeteoStationTest, OpensOnlyForTheInternalSource) {
    SimLowLevel sim(nullptr, false);
    int shown = 0;
    DialogScript script(3025, [&](Dialog& d) {
        ++shown;
        EXPECT_EQ(d.GetWindowText(), QStringLiteral("Simulation Weather Station"));
        d.ClickButton(IDCANCEL);
    });
    sim.weatherSource = TrackerLowLevel::weatherManual;
    sim.PopMeteoStationDlg();
    // The manual source must open nothing. The counter is never reset, so the internal source then
    // takes it from 0 to exactly 1.
    EXPECT_EQ(shown, 0);
    sim.weatherSource = TrackerLowLevel::weatherInternal;
    sim.PopMeteoStationDlg();
    EXPECT_EQ(shown, 1);
}

} // namespace

/*
 * Checks the modeless battery and power windows against a simulated driver, whose first value
 * serves as the battery percentage and second as the supply code. Opening a window makes one
 * reading at once and starts a 5000 ms timer; the tests then change the simulated values and call
 * OnTimer directly, or let a virtual clock run. Windows register with a shared tracker and are
 * deleted later through the event queue, so a test must deliver the deletions before it can expect
 * a window to be gone. Closing in the middle of a reading is covered as well.
 */
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavlmf_9x0.h"

#include "kestrane/trackerdialogs/tkrstatusdlg_singlebattery.h"
#include "statusdriver.h"
#include "support/kestrane/statuswindowshown.h"
#include "support/virtualclock.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using Dlg = TkrStatusDlg_RuvavLMF_9x0;

// The three controls are compared as one value, so a mismatch in any of them fails with all three
// printed.
struct Shown {
    int bar;
    QString text;
    QString source;
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this overload by argument lookup and uses it in failure messages. The quotes
// make an empty text visible, which is what the mains and POE cases show.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << s.bar << " \"" << s.text.toStdString() << "\" \"" << s.source.toStdString() << '"';
}

// Takes the base Dialog so that the single battery window can be read too; it uses the same
// control ids.
Shown ShownBy(const Dialog& dialog) {
    return {BatteryBarValue(dialog, Dlg::IDC_BATTERY_BAR),
            dialog.GetDlgItemText(Dlg::IDC_BATTERY_TEXT),
            dialog.GetDlgItemText(Dlg::IDC_POWER_SOURCE)};
}

// Lets deferred deletions run.
void DeliverDeletions() {
    // No event loop runs in these tests, so posted deletions are sent by hand, limited to that one
    // event type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class PowerStatusWindowTest : public ::testing::Test {
protected:
    // Closes a window the test left open and deletes it while the simulation and tracker it was
    // given still exist; the fixture's members are destroyed only after this.
    void TearDown() override {
        tracker.CloseDialog();
        DeliverDeletions();
    }
    // The window is not owned by the caller: closing it schedules its deletion, so tests that
    // close it hold it in a QPointer.
    Dlg* Open() {
        auto* window = new Dlg(&sim, tracker);
        window->Open();
        return window;
    }

    // The order matters: the simulation takes the address of the callback and so is declared after
    // it and destroyed before it.
    RecordingCallBack callback;
    StatusSim sim{&callback};
    ModelessDialogTracker tracker;
};

struct PowerCase {
    int code;
    Shown shown;
};

class PowerSourceCodes : public PowerStatusWindowTest,
                         public ::testing::WithParamInterface<PowerCase> {};

// A code 3 reading comes first, so the window already shows a battery problem. That makes code 4
// meaningful: the old display staying proves that an unknown code is ignored and not drawn as
// something new.
TEST_P(PowerSourceCodes, ShowTheSupplyByItsCode) {
    const PowerCase& c = GetParam();
    sim.firstValue = 40;
    sim.secondValue = 3;
    Dlg* window = Open();
    ASSERT_EQ(ShownBy(*window), (Shown{0, QStringLiteral("!"), QStringLiteral("Battery Problem")}));
    // The level changes together with the code, so 67 may appear only for code 1; mains and POE
    // must show an empty bar and no text despite it.
    sim.firstValue = 67;
    sim.secondValue = c.code;
    window->OnTimer(Dlg::kUpdateTimer);
    EXPECT_EQ(ShownBy(*window), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PowerSourceCodes,
    ::testing::Values(PowerCase{0, {0, QString(), QStringLiteral("Mains")}},
                      PowerCase{1, {67, QStringLiteral("67"), QStringLiteral("Battery %")}},
                      PowerCase{2, {0, QString(), QStringLiteral("POE")}},
                      PowerCase{3, {0, QStringLiteral("!"), QStringLiteral("Battery Problem")}},
                      // Another code leaves what the last one showed.
                      PowerCase{4, {0, QStringLiteral("!"), QStringLiteral("Battery Problem")}}));

TEST_F(PowerStatusWindowTest, OpensWithAnUpdateAndTheFiveSecondTimer) {
    sim.firstValue = 80;
    sim.secondValue = 1;
    Dlg* window = Open();
    EXPECT_EQ(window->GetDialogId(), 283);
    EXPECT_EQ(window->GetWindowText(), QStringLiteral("Ruvav AT9x0 Status"));
    EXPECT_EQ(sim.fetches, 1);
    EXPECT_EQ(window->UpdatePeriod(), 5000);
    EXPECT_EQ(ShownBy(*window), (Shown{80, QStringLiteral("80"), QStringLiteral("Battery %")}));
    EXPECT_TRUE(tracker.IsAlreadyPopped(false));
}

// The simulated code is switched to mains as well, so a window that used the values of a failed
// reading would lose its 80 percent. The period is still 5000 afterwards, so the next tick can
// recover.
TEST_F(PowerStatusWindowTest, AFailedReadingChangesNothingAndTheTimerGoesOn) {
    sim.firstValue = 80;
    sim.secondValue = 1;
    Dlg* window = Open();
    sim.fetchOK = false;
    sim.secondValue = 0;
    window->OnTimer(Dlg::kUpdateTimer);
    EXPECT_EQ(ShownBy(*window), (Shown{80, QStringLiteral("80"), QStringLiteral("Battery %")}));
    EXPECT_EQ(window->UpdatePeriod(), 5000);
}

TEST_F(PowerStatusWindowTest, PollsOnTheClock) {
    VirtualClock clock(10);
    Dlg* window = Open();
    ASSERT_EQ(sim.fetches, 1);
    const quint32 opened = clock.Now();
    // Stops 100 ms before the first tick is due, so only the reading made on opening has been
    // counted.
    while (clock.Now() - opened < 4900)
        QCoreApplication::processEvents();
    EXPECT_EQ(sim.fetches, 1);
    // By 10100 ms the ticks at 5000 and 10000 have passed, which gives 1 + 2 = 3 readings.
    while (clock.Now() - opened < 10100)
        QCoreApplication::processEvents();
    EXPECT_EQ(sim.fetches, 3);
    EXPECT_EQ(window->UpdatePeriod(), 5000);
}

TEST_F(PowerStatusWindowTest, ClosingDestroysTheWindowAndDeletesIt) {
    // QPointer turns null when the window is deleted, which lets the test tell a closed window
    // from a deleted one.
    QPointer<Dlg> window = Open();
    window->ClickButton(IDCANCEL);
    EXPECT_FALSE(tracker.IsAlreadyPopped(false));
    // Closing takes the window out of the tracker and stops the timer right away, but the object
    // lives on until the deletion is delivered.
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsClosing());
    EXPECT_EQ(window->UpdatePeriod(), 0);
    window->OnTimer(Dlg::kUpdateTimer);
    EXPECT_EQ(sim.fetches, 1) << "a destroyed window reads nothing";
    DeliverDeletions();
    EXPECT_FALSE(window);
}

// The reading can process events and so close the window under its own update. The object must
// survive until OnTimer returns, and the value just read, 20, must not be drawn.
TEST_F(PowerStatusWindowTest, ClosedInsideAnUpdateItEndsUntouchedAndStaysStopped) {
    sim.firstValue = 80;
    sim.secondValue = 1;
    QPointer<Dlg> window = Open();
    sim.firstValue = 20;
    // Runs within the reading. It even asks for pending deletions, the harshest case, as the
    // update is still on the stack.
    sim.during = [&] {
        window->ClickButton(IDCANCEL);
        DeliverDeletions();
    };
    window->OnTimer(Dlg::kUpdateTimer);
    ASSERT_TRUE(window) << "deleted only once the update has returned";
    EXPECT_TRUE(window->IsClosing());
    EXPECT_EQ(window->UpdatePeriod(), 0);
    EXPECT_EQ(ShownBy(*window), (Shown{80, QStringLiteral("80"), QStringLiteral("Battery %")}));
    DeliverDeletions();
    EXPECT_FALSE(window);
}

// Here the close comes from the tracker during the reading that Open makes, so Open must notice it
// and neither show the window nor start the timer.
TEST_F(PowerStatusWindowTest, ClosedInsideTheFirstUpdateItIsNeverShown) {
    sim.during = [&] { tracker.CloseDialog(); };
    QPointer<Dlg> window = new Dlg(&sim, tracker);
    window->Open();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->UpdatePeriod(), 0);
    DeliverDeletions();
    EXPECT_FALSE(window);
}

struct BatteryCase {
    int percent;
    int code;
    Shown shown;
};

class SingleBatteryLevels : public PowerStatusWindowTest,
                            public ::testing::WithParamInterface<BatteryCase> {};

// This window ignores the supply code: codes 0, 2, 1 and -1 all give the battery label, whereas
// the other window would show code 2 as POE.
TEST_P(SingleBatteryLevels, ShowTheLevelWhateverTheCode) {
    const BatteryCase& c = GetParam();
    sim.firstValue = c.percent;
    sim.secondValue = c.code;
    auto* window =
        new TkrStatusDlg_SingleBattery(QStringLiteral("Ruvav AT500 Status"), &sim, tracker);
    window->Open();
    EXPECT_EQ(window->GetDialogId(), 283);
    EXPECT_EQ(window->GetWindowText(), QStringLiteral("Ruvav AT500 Status"));
    EXPECT_EQ(window->UpdatePeriod(), 5000);
    EXPECT_EQ(ShownBy(*window), c.shown);
}

// The bar is limited to 0 to 100 while the text keeps the raw reading, so 105 gives a full bar
// with "105" and -1 an empty bar with "-1".
INSTANTIATE_TEST_SUITE_P(
    Levels, SingleBatteryLevels,
    ::testing::Values(
        BatteryCase{55, 0, {55, QStringLiteral("55"), QStringLiteral("Battery %")}},
        BatteryCase{100, 2, {100, QStringLiteral("100"), QStringLiteral("Battery %")}},
        // A bar ignores a value beyond its range: it is clamped.
        BatteryCase{105, 1, {100, QStringLiteral("105"), QStringLiteral("Battery %")}},
        BatteryCase{-1, -1, {0, QStringLiteral("-1"), QStringLiteral("Battery %")}}));

} // namespace

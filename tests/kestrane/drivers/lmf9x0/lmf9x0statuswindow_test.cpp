// The AT960/930's status window on the simulated tracker: the power supply
// as the tracker reports it, polled on the test clock, one window at a
// time, and none without a connection or while the scanner holds the
// tracker.
#include "lmf9x0fixture.h"
#include "support/kestrane/statuswindowshown.h"

#include <QPointer>

namespace {

// One read of the level stands for one poll, so comparing this count before and after RunFor shows
// how often the window polled.
int LevelReads(const lmf::SimTracker& sim) {
    return int(sim.Log().count(QStringLiteral("LmfPowerSupply.Level")));
}

class Lmf9x0StatusWindowTest : public Lmf9x0Test {
protected:
    void TearDown() override {
        driver->statusDialogs.CloseDialog();
        // The closed window is only marked for deletion, and no event loop runs here to carry that
        // out. The deletion is forced before the base TearDown, so the window does not outlive the
        // fixture's driver.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Lmf9x0Test::TearDown();
    }
    Dialog* Open() const { return driver->statusDialogs.GetDlg(); }
};

TEST_F(Lmf9x0StatusWindowTest, ShowsThePowerSupplyAndPollsItOnTheTestClock) {
    StartOnSimulator();
    sim->SetBattery(55.7);
    sim->SetSupplyKind(1);
    Deliver();
    driver->DisplayTkrStatus();
    Dialog* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDialogId(), 283);
    EXPECT_EQ(window->GetWindowText(), QStringLiteral("Ruvav AT9x0 Status"));
    EXPECT_FALSE(window->isHidden());
    // 55.7 is shown as 55: the fraction is cut off, not rounded.
    EXPECT_EQ(PowerShown(*window), QStringLiteral("55 '55' Battery %"));
    sim->SetSupplyKind(0);
    Deliver();
    const int reads = LevelReads(*sim);
    RunFor(4800);
    EXPECT_EQ(LevelReads(*sim), reads);
    EXPECT_EQ(PowerShown(*window), QStringLiteral("55 '55' Battery %"));
    // 4800 and 400 make 5200, and the one new read falls between the two. Until then the window
    // keeps showing the battery although the tracker has already switched to mains.
    RunFor(400);
    EXPECT_EQ(LevelReads(*sim), reads + 1);
    EXPECT_EQ(PowerShown(*window), QStringLiteral("0 '' Mains"));
    sim->SetSupplyKind(3);
    Deliver();
    RunFor(5000);
    EXPECT_EQ(PowerShown(*window), QStringLiteral("0 '!' Battery Problem"));
}

TEST_F(Lmf9x0StatusWindowTest, ASecondRequestOpensNoSecondWindowAndClosingEndsThePolling) {
    StartOnSimulator();
    driver->DisplayTkrStatus();
    QPointer<Dialog> first = Open();
    ASSERT_TRUE(first);
    const int reads = LevelReads(*sim);
    driver->DisplayTkrStatus();
    EXPECT_EQ(Open(), first.data());
    EXPECT_EQ(LevelReads(*sim), reads) << "no second window read the supply";
    first->ClickButton(IDCANCEL);
    EXPECT_EQ(Open(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    // Long enough for two polls at the pace seen in the test above, so a timer that survived the
    // window would show in the count.
    RunFor(11000);
    EXPECT_EQ(LevelReads(*sim), reads);
}

TEST_F(Lmf9x0StatusWindowTest, NothingOpensWithoutTheTracker) {
    driver->DisplayTkrStatus();
    EXPECT_EQ(Open(), nullptr);
    StartOnSimulator();
    driver->scannerActive = true;
    driver->DisplayTkrStatus();
    EXPECT_EQ(Open(), nullptr);
    driver->scannerActive = false;
}

} // namespace

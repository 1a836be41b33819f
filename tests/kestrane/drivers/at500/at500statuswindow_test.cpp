// The AT500's status window on the simulated tracker: the battery level
// under the AT500's caption, polled on the test clock, one window at a
// time, and none without a connection.
#include "at500fixture.h"
#include "support/kestrane/statuswindowshown.h"

#include <QPointer>

namespace {

class At500StatusWindowTest : public At500Fixture {
protected:
    // The window belongs to the driver, so it is closed while the driver still exists; a test that
    // never made a driver skips that step.
    void TearDown() override {
        if (driver)
            driver->m_StatusDlgTracker.CloseDialog();
        // deleteLater only queues a deletion, so the queue is run here by hand before the base
        // tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        At500Fixture::TearDown();
    }
    Dialog* Open() const { return driver->m_StatusDlgTracker.GetDlg(); }
};

TEST_F(At500StatusWindowTest, ShowsTheBatteryWhateverThePowerSourceAndPollsOnTheTestClock) {
    ConnectDriver();
    // 42.9 must show as 42: the fraction is cut off, not rounded.
    sim->SetBattery(42.9);
    sim->SetSupplyKind(0);
    Deliver();
    driver->DisplayTkrStatus();
    QPointer<Dialog> window = Open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetDialogId(), 283);
    EXPECT_EQ(window->GetWindowText(), QStringLiteral("Ruvav AT500 Status"));
    EXPECT_EQ(PowerShown(*window), QStringLiteral("42 '42' Battery %"));
    sim->SetBattery(77.0);
    Deliver();
    // The window reads the battery only when it polls. After 4800 the old 42 still stands, and 400
    // more brings the 77, so a poll falls between 4800 and 5200.
    RunFor(4800);
    EXPECT_EQ(PowerShown(*window), QStringLiteral("42 '42' Battery %"));
    RunFor(400);
    EXPECT_EQ(PowerShown(*window), QStringLiteral("77 '77' Battery %"));

    driver->DisplayTkrStatus();
    EXPECT_EQ(Open(), window.data()) << "a second request opens no second window";
    window->ClickButton(IDCANCEL);
    EXPECT_EQ(Open(), nullptr);
    // The QPointer turns null only once the queued deletion has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST_F(At500StatusWindowTest, NothingOpensWithoutTheTracker) {
    driver = std::make_unique<RecordingAT500>(&callback);
    driver->DisplayTkrStatus();
    EXPECT_EQ(Open(), nullptr);
}

} // namespace

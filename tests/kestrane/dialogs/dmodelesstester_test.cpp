/*
 * Exercises a modeless window that polls a shared flag: it stays up while the flag is true and
 * closes itself at a timer tick that finds it false. Each test opens its windows through the
 * fixture and drives them by calling the timer handler, clicking the button, rejecting, closing
 * through the tracker or letting the event loop run. A closed window is hidden at once, but its
 * object goes only when deferred deletes are handled. The tests therefore hold it by QPointer and
 * call Settle before expecting null.
 */
#include "kestrane/core/dmodelesstester.h"

#include "framework/settings.h"
#include "framework/waits.h"
#include "support/kestrane/testowner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class DModelessTesterTest : public ::testing::Test {
protected:
    // Opens a window the way the wrapper does; it owns itself from then on.
    DModelessTester* Open(bool running, TrackerWrapperOwner* withOwner) {
        // Every call makes a new flag, so after a second Open this member belongs to the newer
        // window and the older one keeps its own flag alive.
        flag = std::make_shared<bool>(running);
        auto* window =
            new DModelessTester(tracker, withOwner, flag, QStringLiteral("SVI Measurement"),
                                QStringLiteral("Measuring Batch of Vectors..."));
        window->Open();
        return window;
    }
    // Deletes what closed windows left for the event loop.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TestOwner owner;
    ModelessDialogTracker tracker;
    std::shared_ptr<bool> flag;
};

} // namespace

TEST_F(DModelessTesterTest, ShowsTheCallersCaptionAndTextWhileTheFlagStaysSet) {
    QPointer<DModelessTester> window = Open(true, &owner);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetDialogId(), 133);
    EXPECT_EQ(window->GetWindowText(), QStringLiteral("SVI Measurement"));
    EXPECT_EQ(window->GetDlgItemText(DModelessTester::IDC_TEXT),
              QStringLiteral("Measuring Batch of Vectors..."));
    EXPECT_EQ(window->GetDlgItemText(DModelessTester::IDC_STOP_VX_MEASUREMENT),
              QStringLiteral("Stop VX Measurement"));
    EXPECT_EQ(tracker.GetDlg(), window.data());
    EXPECT_TRUE(window->IsCheckTimerRunning());

    // Each tick with the flag set looks again later.
    window->OnTimer(DModelessTester::kCheckTimer);
    window->OnTimer(DModelessTester::kCheckTimer);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->IsCheckTimerRunning());

    // Enter must not end a modeless window.
    window->accept();
    EXPECT_TRUE(window->isVisible());

    *flag = false;
    // The handler is called directly, so the test need not wait for the real timer.
    window->OnTimer(DModelessTester::kCheckTimer);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(tracker.GetDlg(), nullptr);
    Settle();
    EXPECT_FALSE(window);
    // A fallen flag means the measurement has already ended, so closing for that reason must not
    // send the stop call.
    EXPECT_EQ(owner.messenger.Count("StopVXMeasurement"), 0);
}

TEST_F(DModelessTesterTest, AFlagDownAtOpeningClosesItAtTheFirstTick) {
    QElapsedTimer clock;
    clock.start();
    QPointer<DModelessTester> window = Open(false, &owner);
    // The pointer is tested first because the window may be deleted while events run; the three
    // seconds keep a window that never closes from hanging the test.
    while (window && window->isVisible() && clock.elapsed() < 3000)
        Delay(0.02, 1);
    ASSERT_TRUE(window.isNull() || !window->isVisible());
    // A window that closed during Open would pass the check above but fail this one.
    EXPECT_GE(clock.elapsed(), 400) << "not before the first tick";
    Settle();
    EXPECT_FALSE(window);
}

TEST_F(DModelessTesterTest, TheStopButtonStopsTheHostAndClosesWhileTheFlagIsSet) {
    QPointer<DModelessTester> window = Open(true, &owner);
    ASSERT_TRUE(window->ClickButton(DModelessTester::IDC_STOP_VX_MEASUREMENT));
    // Comparing the whole list proves one call, without arguments, and nothing else sent.
    EXPECT_EQ(owner.messenger.calls, QStringList{"StopVXMeasurement()"});
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->IsCheckTimerRunning());
    EXPECT_EQ(tracker.GetDlg(), nullptr);
    Settle();
    EXPECT_FALSE(window);
    EXPECT_TRUE(*flag) << "the caller's flag is the caller's";
}

TEST_F(DModelessTesterTest, WithoutAnOwnerTheStopButtonOnlyCloses) {
    QPointer<DModelessTester> window = Open(true, nullptr);
    ASSERT_TRUE(window->ClickButton(DModelessTester::IDC_STOP_VX_MEASUREMENT));
    EXPECT_FALSE(window->isVisible());
    Settle();
    EXPECT_FALSE(window);
}

TEST_F(DModelessTesterTest, EscapeDestroysTheWindowAndKeepsItsRectangle) {
    QPointer<DModelessTester> window = Open(true, &owner);
    window->resize(420, 160);
    // Lets the new size take effect before the window closes and stores its rectangle.
    QApplication::processEvents();
    window->reject();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(tracker.GetDlg(), nullptr);
    Settle();
    EXPECT_FALSE(window);
    const QRect stored = AppSettings::GetValue(QStringLiteral("windows"),
                                               QStringLiteral("kestrane_modelesstesterdlg"))
                             .toRect();
    // Only the size is compared, since the window system may choose the position.
    EXPECT_EQ(stored.size(), QSize(420, 160));
}

// The caller's flag may go before the window: the window's share keeps it.
TEST_F(DModelessTesterTest, TheCallerMayLetGoOfTheFlagFirst) {
    QPointer<DModelessTester> window = Open(true, &owner);
    // A weak pointer watches the flag without sharing it, so it shows whether the window still
    // holds its share.
    const std::weak_ptr<bool> watched = flag;
    flag.reset();
    EXPECT_FALSE(watched.expired());
    window->OnTimer(DModelessTester::kCheckTimer);
    EXPECT_TRUE(window->isVisible());
    tracker.CloseDialog();
    Settle();
    EXPECT_FALSE(window);
    EXPECT_TRUE(watched.expired()) << "the flag goes with its last holder";
}

TEST_F(DModelessTesterTest, ANewWindowTakesTheTrackerAndTheOldOneStillCloses) {
    QPointer<DModelessTester> first = Open(true, &owner);
    QPointer<DModelessTester> second = Open(true, &owner);
    EXPECT_EQ(tracker.GetDlg(), second.data());
    // Closing the older window must clear the tracker only if the tracker still points to that
    // window, which it no longer does.
    first->reject();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(tracker.GetDlg(), second.data()) << "the tracker keeps the newer window";
    tracker.CloseDialog();
    Settle();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

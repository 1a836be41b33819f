/*
 * Checks the progress window a long operation shows while its caller works in a loop. The caller
 * starts the window, reports its position with Update and reads StopNow to learn whether the
 * operator wants to end. Start clears StopNow and the bar, so one window can serve several runs.
 * Kill hides the window without setting StopNow, while the Stop button and the close box set it.
 */
#include "framework/ui/dialogscript.h"
#include "ulvo/ulvoprogress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Returns null if the control is missing or is no progress bar; the tests use the result
// unchecked.
QProgressBar* Bar(UlvoProgress& progress) {
    return qobject_cast<QProgressBar*>(progress.GetDlgItem(UlvoProgress::IDC_BAR));
}

TEST(Progress, ShowsHeadingMessageAndBar) {
    UlvoProgress progress(QStringLiteral("Setting Stored Scan Region"), 1, 0);
    EXPECT_FALSE(progress.isVisible());
    progress.Start(QStringLiteral("\nPlease Wait..."));
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.GetWindowText(), QStringLiteral("Setting Stored Scan Region"));
    EXPECT_EQ(progress.GetDlgItemText(UlvoProgress::IDC_HEADING),
              QStringLiteral("\nPlease Wait..."));
    progress.SetMsg(QStringLiteral("Sending Data..."));
    EXPECT_EQ(progress.GetDlgItemText(UlvoProgress::IDC_MESSAGE),
              QStringLiteral("Sending Data..."));

    // The second argument sets the bar's maximum, and later calls without it keep that value.
    progress.Update(0, 40);
    EXPECT_EQ(Bar(progress)->maximum(), 40);
    EXPECT_EQ(Bar(progress)->value(), 0);
    progress.Update(10);
    EXPECT_EQ(Bar(progress)->value(), 10);
    EXPECT_EQ(Bar(progress)->maximum(), 40);
    // 55 lies beyond the maximum of 40 and must show as a full bar. QProgressBar ignores values
    // out of range, so passing 55 straight on would leave the bar at 10.
    progress.Update(55);
    EXPECT_EQ(Bar(progress)->value(), 40);
    EXPECT_EQ(progress.StopNow, 0);

    progress.Kill();
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.StopNow, 0);

    // Started again, it shows again with the bar back at the start.
    progress.Start(QStringLiteral("again"));
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(Bar(progress)->value(), 0);
}

TEST(Progress, TheOperatorsStopReachesTheCallersLoop) {
    UlvoProgress progress(QStringLiteral("Exporting to VX"));
    progress.Start(QStringLiteral("Sending Data..."));
    auto* stop = qobject_cast<QPushButton*>(progress.GetDlgItem(UlvoProgress::IDC_STOP));
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(stop->isVisibleTo(&progress));

    // The operator presses Stop while the caller works through its points;
    // the window's own updates let the press through.
    QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
    // The queued click runs only when events are processed, which happens inside Update. If Update
    // handled none, StopNow would stay 0 and all 1000 points would be sent.
    int sent = 0;
    for (int point = 0; point < 1000 && !progress.StopNow; ++point) {
        ++sent;
        progress.Update(point, 1000);
    }
    EXPECT_NE(progress.StopNow, 0);
    EXPECT_LT(sent, 1000);
    EXPECT_FALSE(progress.isVisible());

    progress.Start(QStringLiteral("Sending Data..."));
    EXPECT_EQ(progress.StopNow, 0);
    progress.reject(); // the close box
    EXPECT_NE(progress.StopNow, 0);
}

TEST(Progress, WithoutStopButtonAndKeptOnTop) {
    UlvoProgress progress(QStringLiteral("Connecting to RDS"), 0, 1);
    progress.Start(QStringLiteral("Connecting to RDS"));
    // The button exists even when it is not offered; it is only hidden.
    EXPECT_FALSE(progress.GetDlgItem(UlvoProgress::IDC_STOP)->isVisibleTo(&progress));
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    progress.SetKeepOnTop(false);
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so SetKeepOnTop has to show it again.
    EXPECT_TRUE(progress.isVisible());
    progress.ChangeVisibility(0, 0);
    EXPECT_FALSE(progress.isVisible());
    progress.ChangeVisibility(1, 1);
    EXPECT_TRUE(progress.isVisible());
}

TEST(Progress, NeedsNoOperatorToEnd) {
    // Unattended runs cancel dialogs that wait for a person; this one ends
    // by itself and must stay up while its caller works.
    UlvoProgress progress(QStringLiteral("Generating Log File"));
    progress.SetKeepOnTop(true);
    progress.ChangeVisibility(1, 1);
    progress.Start(QStringLiteral("Will open file location when done.\n\nPlease Wait..."));
    // Lets queued events run, so a cancel waiting in the queue would take effect before the
    // checks.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.StopNow, 0);
}

} // namespace

// The TP-Link tracker's mouse velocity drive on the fake controller: a drag
// in the drive box sends "T_MOVEHZV" with the speeds it sets.
#include "framework/ui/dialogscript.h"
#include "kestrane/trackerdialogs/driveadm_mouse_dlg.h"
#include "tpdriverfixture.h"

#include <QTest>

using Dlg = DriveADM_Mouse_Dlg;

TEST_F(TPDriverTest, TheMouseDriveDialogDrivesTheTrackerByADrag) {
    Connect();
    // Starts in another mode so that the switch to discrete, checked while the dialog is open, is
    // visible.
    driver->measurementMode = RuvavTPLowLevel::modeTimeScan;
    int before = 0;
    int width = 0;
    DialogScript script(Dlg::IDD, [&](Dialog& shown) {
        auto& d = static_cast<Dlg&>(shown);
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_CAMERA)->isHidden());
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_CAMERA_VIEW)->isHidden());
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_RELEASE_MOTORS)->isHidden());
        EXPECT_EQ(driver->measurementMode, RuvavTPLowLevel::modeDiscrete);
        // Runs the sizing step directly instead of waiting for its timer; the box width used for
        // the expected speed is read only after it.
        d.OnTimer(Dlg::kSizeTimer);
        QWidget* box = d.GetDlgItem(Dlg::IDC_DRIVE_BOX);
        width = box->contentsRect().width();
        before = controller.CommandCount();
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(200, 50));
        QTest::mouseMove(box, QPoint(100, 150));
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
        // Handles what the mouse events posted to the dialog before Cancel closes it.
        QCoreApplication::sendPostedEvents(&d.Messages());
        d.ClickButton(IDCANCEL);
    });
    EXPECT_TRUE(driver->PopDriveADMUI()) << "the controller reports a valid distance";
    ASSERT_EQ(script.Runs(), 1);
    // The drag goes 100 pixels left and 100 down. In a box 300 wide that is trunc(33.3) = 33, sent
    // as -33 and 33.
    const int speed = int(std::trunc(100 * 100.0 / width));
    const QList<QByteArray> sent = Named(controller.Commands().mid(before), "T_MOVEHZV");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], TPRecord("T_MOVEHZV").Int(-speed).Int(speed).Int(5).Bytes());
}

// Connect is not called here, so the tracker is not started and the dialog must not even open.
TEST_F(TPDriverTest, TheMouseDriveDialogNeedsAStartedTracker) {
    DialogScript script(Dlg::IDD, [](Dialog& shown) { shown.ClickButton(IDCANCEL); });
    EXPECT_FALSE(driver->PopDriveADMUI());
    EXPECT_EQ(script.Runs(), 0);
}

// The camera's parameters and its view, for every emScon driver, on the
// fake server.
#include "esdriverfixture.h"
#include "essentcommands.h"
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/emscon/ruvaves4xxvideodlg.h"
#include "kestrane/drivers/emscon/ruvavesvideodlg.h"
#include "kestrane/trackerdialogs/driveadm_mouse_dlg.h"
#include "vendor/ltvideo/ltvideo2ctrl.h"

#include <QSettings>
#include <QTest>
#include <cmath>

using namespace EsCodec;
using Reply = FakeEmsconServer::Reply;

// Checks two things the camera offers: its three values, which travel to the driver and back to
// the server, and its view, which has to be answered by the server before a dialog opens over it.
// The server's replies are scripted or silenced first, the driver is then called, and the received
// commands tell what was sent and in which order. Dialogs are modal, so a DialogScript looks at
// each one while it is up and closes it. Waiting times are measured on the fixture's clock.
template <typename Driver> using EsCameraTest = EsDriverTest<Driver>;
TYPED_TEST_SUITE(EsCameraTest, EsDrivers);

TYPED_TEST(EsCameraTest, EachCameraValueGoesBackToItsPlaceOnTheWire) {
    ASSERT_TRUE(this->Start());
    this->server.Script(cmdGetCameraParameters,
                        Reply{true, 0, EsWire().Int(11).Int(22).Int(33).Data(), {}});
    this->server.Script(cmdSetCameraParameters, Reply{});
    int first = 0, second = 0, third = 0;
    ASSERT_TRUE(this->driver->QueryControllerState(first, second, third));
    // The query hands out the first two wire values exchanged, so 11, 22, 33 arrives as 22, 11,
    // 33. SendControllerSetting has to undo this, or a value read and sent back would land in the
    // wrong field.
    EXPECT_EQ(QList<int>({first, second, third}), QList<int>({22, 11, 33}));
    this->server.received.clear();
    ASSERT_TRUE(this->driver->SendControllerSetting(first, second, third));
    ASSERT_EQ(this->server.received.size(), 1);
    const QByteArray& sent = this->server.received[0].bytes;
    EXPECT_EQ(this->server.received[0].commandId, cmdSetCameraParameters);
    // The three integers lie four bytes apart, from offset 12 of the packet.
    EXPECT_EQ(QList<int>({EsIntAt(sent, 12), EsIntAt(sent, 16), EsIntAt(sent, 20)}),
              QList<int>({11, 22, 33}));
}

TYPED_TEST(EsCameraTest, UnansweredCommandsLeaveTheValues) {
    ASSERT_TRUE(this->Start());
    this->server.Script(cmdGetCameraParameters, Reply{false, 0, {}, {}});
    this->server.Script(cmdSetCameraParameters, Reply{false, 0, {}, {}});
    this->server.Script(cmdOpenCameraView, Reply{false, 0, {}, {}});
    // The values are preset to something recognisable, because the query must not touch its output
    // arguments when it fails.
    int first = 1, second = 2, third = 3;
    EXPECT_FALSE(this->driver->QueryControllerState(first, second, third));
    EXPECT_EQ(QList<int>({first, second, third}), QList<int>({1, 2, 3}));
    EXPECT_FALSE(this->driver->SendControllerSetting(first, second, third));
    EXPECT_FALSE(this->driver->QueryControllerFlag());
}

TYPED_TEST(EsCameraTest, TheViewOpensOnTheAnswerEvenAfterAnAbort) {
    ASSERT_TRUE(this->Start());
    this->server.Script(cmdOpenCameraView, Reply{});
    // An abort left over from earlier must not stop the request: the flag is up before the call,
    // and command 9 still goes out.
    this->driver->abortFlag = true;
    this->server.received.clear();
    EXPECT_TRUE(this->driver->QueryControllerFlag());
    EXPECT_EQ(this->SentFrom(), QStringList{"9"});
}

// ---- The camera view and its dialogs ---------------------------------------------------------

namespace {

const QString kVideoSection = QStringLiteral("LTVideo");
const QString kNotRegistered = QStringLiteral("Could not register the current LTVideo2.ocx.");

} // namespace

template <typename Driver> class EsCameraViewTest : public EsDriverTest<Driver> {
protected:
    void SetUp() override {
        EsDriverTest<Driver>::SetUp();
        AppSettings::SetValue(kVideoSection, QStringLiteral("Playback"), false);
    }
    void TearDown() override {
        // Removes the whole section, and with it the library name PlayerMissing writes, so a
        // missing player does not carry over to the next test.
        AppSettings::Store().remove(kVideoSection);
        EsDriverTest<Driver>::TearDown();
    }
    // Starts the tracker; its camera answers (11, 22, 33).
    bool Start() {
        if (!EsDriverTest<Driver>::Start())
            return false;
        this->server.Script(cmdGetCameraParameters,
                            Reply{true, 0, EsWire().Int(11).Int(22).Int(33).Data(), {}});
        return true;
    }
    // The camera dialog of the driver's kind.
    int CameraDialogId() const {
        return this->IsAT9xx() ? RuvavESVideoDlg::IDD : RuvavES4xxVideoDlg::IDD;
    }
    // The seconds the driver waits for the view to open.
    double ViewTimeout() const { return this->IsAT9xx() ? 3.0 : 30.0; }
    static void PlayerMissing() {
        // Names a player library that is not meant to be found; it has to be written before the
        // view is asked for.
        AppSettings::WriteProfileString(kVideoSection, QStringLiteral("Library"),
                                        QStringLiteral("libnovideoplayer.so.5"));
    }
};
TYPED_TEST_SUITE(EsCameraViewTest, EsDrivers);

TYPED_TEST(EsCameraViewTest, TheViewOpensBeforeItsDialogAndClosesWithIt) {
    ASSERT_TRUE(this->Start());
    auto& d = *this->driver;
    // Camera and hold are both off and the seed differs from the current distance of 4.5, so every
    // change the call makes can be told from the starting values.
    d.systemSettings.cameraEnabled = 0;
    d.holdPositionOnBeamBreak = false;
    d.lastGoodPosition = Vector(4.5, 10.0, 80.0);
    d.settings.admSearchSeedDistance = 2.0;
    this->server.received.clear();
    bool openWhileShown = false;
    bool colour = false;
    // The script runs while PopCameraView is still inside the dialog. Without the cancel the call
    // would not return.
    DialogScript script(this->CameraDialogId(), [&](Dialog& dialog) {
        openWhileShown = this->driver->IsCameraViewOpen();
        colour = static_cast<EsVideoDlg&>(dialog).VideoControl()->IsColour();
        dialog.ClickButton(IDCANCEL);
    });
    EXPECT_TRUE(d.PopCameraView());
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_TRUE(openWhileShown);
    EXPECT_FALSE(d.IsCameraViewOpen());
    QStringList sent;
    for (const auto& r : this->server.received)
        sent.append(EsCommandText(r));
    if (this->IsAT9xx()) {
        // The camera goes on first, holding the position whatever was set.
        ASSERT_GE(sent.size(), 2);
        // The settings command has to come before the view is asked for, and it must carry h1
        // although holdPositionOnBeamBreak was set to false above.
        EXPECT_TRUE(sent[0].startsWith(QStringLiteral("47:")) &&
                    sent[0].contains(QStringLiteral(" h1 ")) &&
                    sent[0].endsWith(QStringLiteral(" c1")))
            << sent[0].toStdString();
        EXPECT_EQ(sent[1], QStringLiteral("9"));
        EXPECT_DOUBLE_EQ(d.settings.admSearchSeedDistance, 2.0);
    } else {
        ASSERT_GE(sent.size(), 1);
        EXPECT_EQ(sent[0], QStringLiteral("9"));
        EXPECT_DOUBLE_EQ(d.settings.admSearchSeedDistance, 4.5)
            << "the current distance seeds the dialog's search";
    }
    EXPECT_EQ(colour, !this->IsAT9xx() && !this->IsAT401())
        << "the AT403 and AT402 show the colour camera";
}

TYPED_TEST(EsCameraViewTest, AnUnansweredViewIsWaitedForItsTimeAndNoDialogOpens) {
    ASSERT_TRUE(this->Start());
    this->driver->systemSettings.cameraEnabled = 1;
    this->server.Silence(cmdOpenCameraView);
    DialogScript script(this->CameraDialogId(),
                        [](Dialog& dialog) { dialog.ClickButton(IDCANCEL); });
    const quint32 before = this->clock.Now();
    EXPECT_FALSE(this->driver->PopCameraView());
    // The clock counts milliseconds. The wait has to fall between 3 and 4 seconds on the AT9xx and
    // between 30 and 31 on the others.
    const double waited = (this->clock.Now() - before) / 1000.0;
    EXPECT_GE(waited, this->ViewTimeout());
    EXPECT_LT(waited, this->ViewTimeout() + 1.0);
    EXPECT_EQ(script.Runs(), 0);
    EXPECT_FALSE(this->driver->IsCameraViewOpen());
}

TYPED_TEST(EsCameraViewTest, WithoutThePlayerNothingIsSentAndTheOperatorIsTold) {
    ASSERT_TRUE(this->Start());
    this->PlayerMissing();
    this->server.received.clear();
    MessageBoxScript shown;
    EXPECT_FALSE(this->driver->PopCameraView());
    EXPECT_FALSE(this->driver->PointAt(Vector(0, 3, 0), true));
    // Opening the view by itself sends nothing, while PointAt sends its command before it finds
    // the player missing; hence one command but two boxes.
    EXPECT_TRUE(this->server.received.size() == 1 &&
                this->server.received[0].commandId == cmdPointAt)
        << "only the pointing goes out";
    ASSERT_EQ(shown.Boxes().size(), 2);
    for (const MessageBoxRecord& box : shown.Boxes()) {
        EXPECT_EQ(box.text, kNotRegistered);
        EXPECT_EQ(box.icon, UINT(MB_ICONERROR));
    }
    MessageBoxScript again;
    EXPECT_FALSE(this->driver->PopDriveADMUI());
    EXPECT_EQ(again.Boxes().size(), 1);
}

TYPED_TEST(EsCameraViewTest, PointingWithTheCameraOpensTheView) {
    ASSERT_TRUE(this->Start());
    this->server.received.clear();
    EXPECT_TRUE(this->driver->PointAt(Vector(0, 3, 0), true));
    const QList<qint32> ids = this->server.ReceivedIds();
    EXPECT_EQ(ids.count(cmdPointAt), 1);
    EXPECT_EQ(ids.count(cmdOpenCameraView), 1);
    // The tracker is pointed before the view is asked for, and both commands go out once.
    EXPECT_LT(ids.indexOf(cmdPointAt), ids.indexOf(cmdOpenCameraView));
    this->server.received.clear();
    this->server.Silence(cmdOpenCameraView);
    const quint32 before = this->clock.Now();
    EXPECT_FALSE(this->driver->PointAt(Vector(0, 3, 0), true));
    // Here the limit is the same for every driver, unlike PopCameraView, which gives the AT40x 30
    // seconds.
    EXPECT_LT((this->clock.Now() - before) / 1000.0, 4.0) << "the view is waited for 3 s";
}

TYPED_TEST(EsCameraViewTest, TheDriveDialogOfEachKind) {
    ASSERT_TRUE(this->Start());
    auto& d = *this->driver;
    if (this->IsAT9xx()) {
        // The mouse drive: a drag drives, a right click stops.
        QList<QList<int>> drives;
        int width = 0;
        DialogScript script(DriveADM_Mouse_Dlg::IDD, [&](Dialog& dialog) {
            auto& drive = static_cast<DriveADM_Mouse_Dlg&>(dialog);
            EXPECT_FALSE(drive.GetDlgItem(DriveADM_Mouse_Dlg::IDC_CAMERA)->isHidden());
            EXPECT_TRUE(drive.GetDlgItem(DriveADM_Mouse_Dlg::IDC_CAMERA_VIEW)->isHidden());
            EXPECT_FALSE(drive.GetDlgItem(DriveADM_Mouse_Dlg::IDC_RELEASE_MOTORS)->isHidden());
            // The size timer is run by hand before the width is read, since the expected speeds
            // below depend on that width.
            drive.OnTimer(DriveADM_Mouse_Dlg::kSizeTimer);
            QWidget* box = drive.GetDlgItem(DriveADM_Mouse_Dlg::IDC_DRIVE_BOX);
            width = box->contentsRect().width();
            this->server.received.clear();
            QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
            QTest::mouseMove(box, QPoint(200, 60));
            QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(200, 60));
            QTest::mouseClick(box, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
            // The dialog's posted messages are handled now, so the drive commands have reached the
            // server before they are collected.
            QCoreApplication::sendPostedEvents(&drive.Messages());
            for (const auto& r : this->server.received)
                if (r.commandId == cmdVelocityDrive)
                    drives.append({EsIntAt(r.bytes, 12), EsIntAt(r.bytes, 16)});
            dialog.ClickButton(IDCANCEL);
        });
        EXPECT_EQ(d.PopDriveADMUI(), d.GetTkrStatus().validDistance);
        ASSERT_EQ(script.Runs(), 1);
        // The drag goes 100 pixels right and 40 up, and each speed is that distance in percent of
        // the box width, cut towards zero. With a width of 300 this gives 33 and -13; the right
        // click then adds the pair 0, 0.
        const int horizontal = -int(std::trunc(-100 * 100.0 / width));
        const int vertical = int(std::trunc(-40 * 100.0 / width));
        EXPECT_EQ(drives, QList<QList<int>>({{horizontal, vertical}, {0, 0}}));
        // Without the connection nothing opens.
        ASSERT_TRUE(d.TerminateTracker());
        DialogScript none(DriveADM_Mouse_Dlg::IDD,
                          [](Dialog& dialog) { dialog.ClickButton(IDCANCEL); });
        EXPECT_FALSE(d.PopDriveADMUI());
        EXPECT_EQ(none.Runs(), 0);
        return;
    }
    const struct {
        const char* label;
        bool started;
        bool validDistance;
    } cases[] = {{"started", true, true}, {"not started", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        d.GetTkrStatus().started = c.started;
        bool searchShown = false;
        QString caption;
        DialogScript script(RuvavES4xxVideoDlg::IDD, [&](Dialog& dialog) {
            searchShown = !dialog.GetDlgItem(RuvavES4xxVideoDlg::IDC_FIND_REFLECTOR)->isHidden();
            EXPECT_EQ(searchShown, !dialog.GetDlgItem(RuvavES4xxVideoDlg::IDC_MEASURE)->isHidden());
            caption = dialog.GetWindowText();
            // The mark is changed while the dialog is up, because the call returns the state found
            // after closing, not the one from before.
            this->driver->GetTkrStatus().validDistance = c.validDistance;
            dialog.ClickButton(IDCANCEL);
        });
        EXPECT_EQ(d.PopDriveADMUI(), c.validDistance);
        EXPECT_EQ(script.Runs(), 1);
        // Whether the tracker is started decides what the dialog offers: search and measure appear
        // together or not at all, and the caption changes with them.
        EXPECT_EQ(searchShown, c.started);
        EXPECT_EQ(caption, c.started
                               ? QStringLiteral("AT40x Overview Camera")
                               : QStringLiteral("Point Beam then Close Window to Retry Init"));
        EXPECT_FALSE(d.IsCameraViewOpen());
    }
    // A view that cannot even be asked for ends the drive dialog at once.
    d.GetTkrStatus().started = true;
    ASSERT_TRUE(d.TerminateTracker());
    DialogScript none(RuvavES4xxVideoDlg::IDD,
                      [](Dialog& dialog) { dialog.ClickButton(IDCANCEL); });
    const quint32 before = this->clock.Now();
    EXPECT_FALSE(d.PopDriveADMUI());
    EXPECT_EQ(none.Runs(), 0);
    // Less than a second may pass: with no connection the driver must not sit out the 30 seconds
    // it grants an unanswered view.
    EXPECT_LT(this->clock.Now() - before, 1000u);
}

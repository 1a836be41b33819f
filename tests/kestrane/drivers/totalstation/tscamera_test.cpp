// The total station's camera window on the fake station, offscreen, with
// the player library's calls recorded in order through the loader's
// stand-in: photos, the live video, the camera change, focus, the click
// into the video, and the player library itself when it is installed.
#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationcamera.h"
#include "kestrane/drivers/totalstation/videostaticcontrol.h"
#include "kestrane/drivers/totalstation/vlcplayer.h"
#include "support/modelesswindowcheck.h"
#include "support/pumpuntil.h"
#include "support/recordingvlc.h"
#include "tslinkfixture.h"
#include "ulvo/dwarnonce.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "vendor/ltvideo/vlclibrary.h"

#include <QBuffer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using Station = FakeGeoComStation;
using Camera = RuvavTotalStationCamera;

namespace {

// The station's angles are radians, while the tests and Camera::Turn count in degrees.
constexpr double kDegree = M_PI / 180.0;

// Keeps what the host is handed of each picture.
class ImageKeepingCallBack : public ThreadRecordingCallBack {
public:
    struct Kept {
        QString collection;
        QString name;
        QSize size;
    };
    void OnImage(VXIPImage& image) override {
        // Only the size of the picture is kept, which is enough to tell the photos served by the
        // tests apart.
        images.append({image.collection, image.name, image.picture.size()});
        ThreadRecordingCallBack::OnImage(image);
    }
    QList<Kept> images;
};

// The picture is encoded in memory. There is no file name to take the format from, so save is told
// it.
QByteArray Jpeg(const QSize& size) {
    QImage made(size, QImage::Format_RGB32);
    made.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    made.save(&buffer, "JPG");
    return jpeg;
}

// Fifteen decimals keep the rounding of this reply far below the nine decimals of the turn request
// that is computed from it.
Station::Answer AnglesReply(double horizontal, double vertical) {
    return Station::Reply(
        0, QString::asprintf("%.15f,%.15f", horizontal * kDegree, vertical * kDegree).toLatin1());
}

const QString kVideoSection = QStringLiteral("LTVideo");
const QString kWarnSection = QStringLiteral("WarnOnce");

} // namespace

// Runs the real driver and window against the fake station, with the player library replaced by a
// recorder. The test parameter chooses the link, network or serial.
class TotalStationCameraTest : public TotalStationLinkTest {
protected:
    void SetUp() override {
        TotalStationLinkTest::SetUp();
        driver = std::make_unique<RuvavTotalStationLowLevel>(&images, 17);
        PointAtStation(*driver);
        AppSettings::Store().remove(kWarnSection);
        RecordingVlc::calls.clear();
        VlcLibrary::SetStandIn(&RecordingVlc::kFunctions);
    }
    void TearDown() override {
        driver.reset();
        Drain();
        VlcLibrary::SetStandIn(nullptr);
        RecordingVlc::refusedOption.clear();
        AppSettings::Store().remove(kWarnSection);
        AppSettings::Store().remove(kVideoSection);
        TotalStationLinkTest::TearDown();
    }

    bool Tcp() const { return GetParam() == Station::Link::Tcp; }
    // The station serves a photo of the size in blocks of the link's size.
    void ServePhoto(const QSize& size) {
        const QByteArray bytes = Jpeg(size);
        // Counted in bytes of the picture. Each byte travels as two hex digits, so a full block is
        // 3600 characters over the network and 900 over the serial line.
        const int block = Tcp() ? 1800 : 450;
        QList<Station::Answer> blocks;
        // The last block may be shorter, as mid stops at the end of the data.
        for (qsizetype at = 0; at < bytes.size(); at += block)
            blocks.append(Station::Reply(0, bytes.mid(at, block).toHex().toUpper()));
        // The reply to the set-up request announces the number of blocks, so it can only be
        // scripted once the picture has been cut up. Each link has its own pair of requests: 23313
        // and 23314 for the network, 23303 and 23304 for serial.
        station->Script(Tcp() ? 23313 : 23303,
                        {Station::Reply(0, QByteArray::number(blocks.size()))});
        station->Script(Tcp() ? 23314 : 23304, blocks);
    }
    // Opens the window and lets it take its first photo.
    Camera& Open() {
        Start();
        // Has to come before the window opens, because the first photo is fetched without any
        // click.
        ServePhoto(QSize(8, 6));
        EXPECT_TRUE(driver->PopCameraView());
        auto* window = static_cast<Camera*>(driver->cameraDialogTracker.GetDlg());
        // A non-fatal check, since the ASSERT macros return without a value and cannot be used in
        // a function that returns a reference.
        EXPECT_NE(window, nullptr);
        // Runs the queued work, the first photo among it.
        Drain();
        // Tests then see only the requests they cause themselves. The player's calls are not
        // cleared here, so a test can still look at those made on opening.
        station->ClearRequests();
        return *window;
    }
    // Starts from a running video with both records empty, so that what is recorded afterwards
    // comes from the test's own action.
    Camera& OpenStreaming() {
        Camera& w = Open();
        EXPECT_TRUE(w.ClickButton(Camera::IDC_VIDEO));
        EXPECT_TRUE(w.IsVideoRunning());
        station->ClearRequests();
        RecordingVlc::calls.clear();
        return w;
    }
    // Reduces the requests to their procedure numbers, for tests that care about the order and not
    // the arguments.
    QList<int> Rpcs() const {
        QList<int> rpcs;
        for (const QByteArray& line : station->Requests())
            rpcs.append(Station::RpcOf(line));
        return rpcs;
    }
    static QByteArray Line(const QString& request) { return request.toLatin1(); }

    // The driver is given the address of this member but belongs to the base class, whose members
    // are destroyed later; TearDown therefore resets the driver itself.
    ImageKeepingCallBack images;
};

using TotalStationCameraNetworkTest = TotalStationCameraTest;

TEST_P(TotalStationCameraNetworkTest, OpensWithThePlayerBoundAndTakesAFirstPhoto) {
    Camera& w = Open();
    EXPECT_EQ(w.GetWindowText(), QStringLiteral("Camera Capture"));
    EXPECT_FALSE(w.GetDlgItem(Camera::IDC_VIDEO)->isHidden());
    EXPECT_EQ(w.GetDlgItemText(Camera::IDC_VIDEO), QStringLiteral("Start Video"));
    EXPECT_EQ(w.GetDlgItemText(Camera::IDC_PHOTO_NAME), QStringLiteral("Photo"));
    // The list is exact, so binding the player may neither create media nor start anything before
    // the button is clicked.
    EXPECT_EQ(
        RecordingVlc::calls,
        QStringList({"new --ignore-config --no-qt-error-dialogs --quiet --loop", "media_player_new",
                     "media_player_event_manager", "media_player_set_xwindow"}));
    EXPECT_EQ(w.Photo().size(), QSize(8, 6)) << "the first photo, taken after the start";
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("VLC_PLUGIN_PATH"));
    EXPECT_FALSE(AppSettings::Store().allKeys().join(' ').contains(QStringLiteral("VLC_PLUGIN")))
        << "nothing is written for the player's plug-ins";

    // The window is not opened twice: the request succeeds and the tracker still points to the
    // same window.
    EXPECT_TRUE(driver->PopCameraView()) << "a second request fetches the open window";
    EXPECT_EQ(driver->cameraDialogTracker.GetDlg(), &w);
}

TEST_P(TotalStationCameraNetworkTest, StartVideoAsksTheStreamTwiceWhenRefusedAndPlaysIt) {
    Camera& w = Open();
    // One refusal, then consent, which makes the window go through both of its tries.
    station->Script(23675, {Station::Reply(1), Station::Reply(0)});
    RecordingVlc::calls.clear();
    ASSERT_TRUE(w.ClickButton(Camera::IDC_VIDEO));
    // The second try repeats the request with 2 instead of 5000 as its last argument.
    EXPECT_EQ(station->Requests(), QList<QByteArray>({Line(GeoCom::StartCameraStream(0, 10, 5000)),
                                                      Line(GeoCom::StartCameraStream(0, 10, 2))}));
    // The location is built from the address of the link, here the local host, and the player is
    // called only after the station has agreed.
    EXPECT_EQ(RecordingVlc::calls, QStringList({"media_new_location rtsp://127.0.0.1/TSCam",
                                                "media_player_set_media", "media_player_play"}));
    EXPECT_TRUE(w.IsVideoRunning());
    EXPECT_EQ(w.GetDlgItemText(Camera::IDC_VIDEO), QStringLiteral("Stop Video"));

    station->ClearRequests();
    RecordingVlc::calls.clear();
    ASSERT_TRUE(w.ClickButton(Camera::IDC_VIDEO));
    // The second click undoes both halves, the player and the station's stream.
    EXPECT_EQ(RecordingVlc::calls, QStringList{"media_player_stop"});
    EXPECT_EQ(station->Requests(), QList<QByteArray>{Line(GeoCom::StopCameraStream())});
    EXPECT_FALSE(w.IsVideoRunning());
    EXPECT_EQ(w.GetDlgItemText(Camera::IDC_VIDEO), QStringLiteral("Start Video"));
}

TEST_P(TotalStationCameraNetworkTest, AStationThatRefusesTheStreamChangesNothing) {
    Camera& w = Open();
    // A single scripted refusal has to serve both tries, as the two requests expected below show.
    station->Script(23675, {Station::Reply(1)});
    RecordingVlc::calls.clear();
    ASSERT_TRUE(w.ClickButton(Camera::IDC_VIDEO));
    EXPECT_EQ(Rpcs(), QList<int>({23675, 23675}));
    // The player must not be touched until a stream exists, so a refusal leaves nothing to undo.
    EXPECT_TRUE(RecordingVlc::calls.isEmpty());
    EXPECT_FALSE(w.IsVideoRunning());
    EXPECT_EQ(w.GetDlgItemText(Camera::IDC_VIDEO), QStringLiteral("Start Video"));
}

TEST_P(TotalStationCameraNetworkTest, ACameraChangeRestartsTheStreamAtTheSameLocation) {
    Camera& w = OpenStreaming();
    ASSERT_TRUE(w.ClickButton(Camera::IDC_TELESCOPE));
    // The new camera is asked for directly, without a request to stop the running stream.
    EXPECT_EQ(station->Requests(), QList<QByteArray>{Line(GeoCom::StartCameraStream(1, 10, 5000))});
    // The new media is made before the old one is released, and both happen before the player is
    // given the new one and started.
    EXPECT_EQ(RecordingVlc::calls,
              QStringList({"media_new_location rtsp://127.0.0.1/TSCam", "media_release",
                           "media_player_set_media", "media_player_play"}));
    EXPECT_EQ(w.camera, 1);
}

TEST_P(TotalStationCameraNetworkTest, APhotoWhileStreamingWarnsOncePausesAndRestarts) {
    Camera& w = OpenStreaming();
    // Differs from the 8 by 6 photo taken on opening, so the size checked below proves that a new
    // one arrived.
    ServePhoto(QSize(16, 12));
    // Has to exist before the click, because the warning appears while the click is being handled.
    // It ticks the box before it confirms; the other way round the dialog would be gone.
    DialogScript warning(DWarnOnce::IDD, [](Dialog& d) {
        EXPECT_TRUE(d.GetDlgItemText(DWarnOnce::IDC_TEXT)
                        .startsWith(QStringLiteral("VLC Player streaming will be paused")));
        d.ClickButton(DWarnOnce::IDC_DONT_SHOW);
        d.ClickButton(IDOK);
    });
    ASSERT_TRUE(w.ClickButton(Camera::IDC_TAKE_PICTURE));
    EXPECT_EQ(warning.Runs(), 1);
    // The player is only paused and resumed: no media is made again, unlike after a camera change.
    EXPECT_EQ(RecordingVlc::calls, QStringList({"media_player_pause", "media_player_play"}));
    const QList<int> rpcs = Rpcs();
    ASSERT_FALSE(rpcs.isEmpty());
    EXPECT_EQ(rpcs.first(), 23676) << "the stream stops first";
    EXPECT_EQ(rpcs.last(), 23675) << "and starts again last";
    // The photo request 23623 must come after the stop request 23676, so the station is not asked
    // for a photo while it streams.
    EXPECT_LT(rpcs.indexOf(23676), rpcs.indexOf(23623));
    EXPECT_EQ(w.Photo().size(), QSize(16, 12));

    // The same click again, this time without the warning: the script's count must stay at 1.
    ASSERT_TRUE(w.ClickButton(Camera::IDC_TAKE_PICTURE));
    EXPECT_EQ(warning.Runs(), 1) << "switched off for good";
    EXPECT_TRUE(DWarnOnce::IsSwitchedOff(QStringLiteral("VLCPAUSED")));
}

TEST_P(TotalStationCameraNetworkTest, SendPictureNamesThePhotoAndHandsItToTheHost) {
    Camera& w = Open();
    // What is typed, and how it must be split. A name of blanks falls back to Photo, and the part
    // before "::" becomes the collection, so "Site A::Door 3" gives Site A and Door 3.
    const struct {
        const char* typed;
        const char* collection;
        const char* name;
    } cases[] = {
        {"Photo", "", "Photo"},
        {"   ", "", "Photo"},
        {"Site A::Door 3", "Site A", "Door 3"},
    };
    for (const auto& c : cases) {
        // Emptied each round so that exactly one picture per click can be demanded.
        images.images.clear();
        w.SetDlgItemText(Camera::IDC_PHOTO_NAME, QString::fromLatin1(c.typed));
        ASSERT_TRUE(w.ClickButton(Camera::IDC_SEND_PICTURE));
        ASSERT_EQ(images.images.size(), 1) << c.typed;
        EXPECT_EQ(images.images[0].collection, QString::fromLatin1(c.collection));
        EXPECT_EQ(images.images[0].name, QString::fromLatin1(c.name));
        // The same photo goes out in all three rounds, so sending does not use it up.
        EXPECT_EQ(images.images[0].size, QSize(8, 6));
    }
    // The set-up of the download now fails, before any block is sent.
    station->Script(Tcp() ? 23313 : 23303, {Station::Reply(3)});
    MessageBoxScript failed;
    ASSERT_TRUE(w.ClickButton(Camera::IDC_TAKE_PICTURE));
    // Empties the record of the earlier sends, so the check below sees only what follows the
    // failure. The failed photo also drops the good one taken before, which could otherwise be
    // sent by mistake.
    images.images.clear();
    ASSERT_TRUE(w.ClickButton(Camera::IDC_SEND_PICTURE));
    EXPECT_TRUE(images.images.isEmpty()) << "a failed photo leaves nothing to send";
}

TEST_P(TotalStationCameraNetworkTest, FocusAsksTheTelescopeToFocus) {
    Camera& w = Open();
    ASSERT_TRUE(w.ClickButton(Camera::IDC_FOCUS));
    EXPECT_EQ(station->Requests(), QList<QByteArray>{Line(GeoCom::CameraFocus())});
}

// The window has no Cancel button: Escape is its Cancel.
TEST_P(TotalStationCameraNetworkTest, TakesTheOperatorsClickAndCloseWhileTheMainDialogRuns) {
    Start();
    // Both ways of closing must leave the tracker empty, which also lets the second round open a
    // window of its own.
    for (const CloseWay way : {CloseWay::EscapeKey, CloseWay::CloseBox}) {
        SCOPED_TRACE(CloseWayName(way));
        station->ClearRequests();
        WorkModelessWindowUnderTheMainDialog(
            [&]() -> Dialog* {
                // Served anew in each round, because every new window takes its first photo.
                ServePhoto(QSize(8, 6));
                EXPECT_TRUE(driver->PopCameraView());
                Drain();
                return static_cast<Camera*>(driver->cameraDialogTracker.GetDlg());
            },
            Camera::IDC_FOCUS, way);
        EXPECT_EQ(station->Requests().count(Line(GeoCom::CameraFocus())), 2);
        EXPECT_EQ(driver->cameraDialogTracker.GetDlg(), nullptr);
    }
}

TEST_P(TotalStationCameraNetworkTest, AClickIntoTheVideoTurnsTheStationByFace) {
    Camera& w = OpenStreaming();
    QWidget* video = w.GetDlgItem(Camera::IDC_VIDEO_AREA);
    // The middle of the upper edge: the picture is to be turned upwards, with little or no turn to
    // the side.
    const QPoint top(video->width() / 2, 0);
    // The expected turn comes from the function the window uses as well, so this test covers the
    // path from click to request. The numbers themselves are checked in the geometry test below.
    const Camera::Turn turn = Camera::TurnForClick(top, video->size(), w.videoRect.size(), 0);
    ASSERT_GT(turn.vertical, 0.0) << "above the middle";
    const struct {
        const char* face;
        // In face 0 the vertical angle gets smaller as the telescope rises, in face 1 it gets
        // larger. With a turn of 5 degrees, 90 becomes 85 or 95.
        double verticalSign;
    } cases[] = {{"0", -1.0}, {"1", 1.0}};
    for (const auto& c : cases) {
        station->Script(2107, {AnglesReply(100.0, 90.0)});
        station->Script(2026, {Station::Reply(0, c.face)});
        station->ClearRequests();
        QTest::mouseClick(video, Qt::LeftButton, Qt::NoModifier, top);
        // The click handler only posts a message; the requests go out when that message is
        // delivered on the next line.
        EXPECT_TRUE(station->Requests().isEmpty()) << "the click is posted";
        QCoreApplication::sendPostedEvents(&w.Messages());
        // The current angles and the face have to be known before the target can be computed, so
        // the turn comes last.
        EXPECT_EQ(Rpcs(), QList<int>({2107, 2026, 9027}));
        // Taking the third request with value gives an empty array when there are fewer, so a
        // failure here does not crash the test.
        EXPECT_EQ(station->Requests().value(2),
                  Line(GeoCom::TurnToAngles((100.0 + turn.horizontal) * kDegree,
                                            (90.0 + c.verticalSign * turn.vertical) * kDegree)));
    }

    ASSERT_TRUE(w.ClickButton(Camera::IDC_VIDEO));
    station->ClearRequests();
    QTest::mouseClick(video, Qt::LeftButton, Qt::NoModifier, top);
    QCoreApplication::sendPostedEvents(&w.Messages());
    EXPECT_TRUE(station->Requests().isEmpty()) << "without video a click turns nothing";
}

TEST_P(TotalStationCameraNetworkTest, ClosingStopsTheStreamAndReleasesThePlayer) {
    Camera& w = OpenStreaming();
    w.reject();
    EXPECT_EQ(driver->cameraDialogTracker.GetDlg(), nullptr);
    // The release runs from the inside out: playback stops first, then go the media, the player
    // and last the library instance they were made from.
    EXPECT_EQ(RecordingVlc::calls, QStringList({"media_player_stop", "media_release",
                                                "media_player_release", "release"}));
    EXPECT_EQ(station->Requests(), QList<QByteArray>{Line(GeoCom::StopCameraStream())});
}

TEST_P(TotalStationCameraNetworkTest, ALibraryWithoutItsQtInterfacePlaysWithoutItsOption) {
    // The recorder refuses to make an instance when this option is among the arguments.
    RecordingVlc::refusedOption = QStringLiteral("--no-qt-error-dialogs");
    // Empties the log first, so the line found below was written while this window opened.
    AppLog::TakeRecentLines();
    Camera& w = Open();
    EXPECT_FALSE(w.GetDlgItem(Camera::IDC_VIDEO)->isHidden());
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains(
        QStringLiteral("refused \"--no-qt-error-dialogs\": live video plays without it")));
    // The second attempt drops only the refused option and keeps the rest in order.
    EXPECT_EQ(RecordingVlc::calls,
              QStringList({"new --ignore-config --no-qt-error-dialogs --quiet --loop",
                           "new --ignore-config --quiet --loop", "media_player_new",
                           "media_player_event_manager", "media_player_set_xwindow"}));
}

TEST_P(TotalStationCameraNetworkTest, APlayerLibraryThatMakesNoInstanceHidesTheVideoButton) {
    // This option is in both argument lists, so the second attempt fails as well and no instance
    // is made.
    RecordingVlc::refusedOption = QStringLiteral("--quiet");
    Camera& w = Open();
    EXPECT_TRUE(w.GetDlgItem(Camera::IDC_VIDEO)->isHidden());
    EXPECT_EQ(w.Photo().size(), QSize(8, 6)) << "photos still work";
}

TEST_P(TotalStationCameraNetworkTest, WithoutThePlayerLibraryTheVideoButtonStaysHidden) {
    // Puts the loader back to real libraries. The setting below then names one that is not to be
    // found, so the result is the same on a machine that has the player installed.
    VlcLibrary::SetStandIn(nullptr);
    AppSettings::WriteProfileString(kVideoSection, QStringLiteral("Library"),
                                    QStringLiteral("libnovideoplayer.so.5"));
    Camera& w = Open();
    EXPECT_TRUE(w.GetDlgItem(Camera::IDC_VIDEO)->isHidden());
    EXPECT_EQ(w.Photo().size(), QSize(8, 6)) << "photos still work";
}

// The two suites share one fixture but have separate names, so each can be given its own link:
// network here, serial further down.
INSTANTIATE_TEST_SUITE_P(Tcp, TotalStationCameraNetworkTest, ::testing::Values(Station::Link::Tcp));

using TotalStationCameraSerialTest = TotalStationCameraTest;

TEST_P(TotalStationCameraSerialTest, OverASerialLineTheVideoButtonStaysHiddenAndNoPhotoIsTaken) {
    Start();
    EXPECT_TRUE(driver->PopCameraView());
    auto* w = static_cast<Camera*>(driver->cameraDialogTracker.GetDlg());
    ASSERT_NE(w, nullptr);
    Drain();
    EXPECT_TRUE(w->GetDlgItem(Camera::IDC_VIDEO)->isHidden());
    // Over a serial line the player is not even loaded into an instance, so no call at all is
    // recorded.
    EXPECT_TRUE(RecordingVlc::calls.isEmpty());
    EXPECT_FALSE(Rpcs().contains(23623)) << "the first photo is a network link's";
}

INSTANTIATE_TEST_SUITE_P(Serial, TotalStationCameraSerialTest,
                         ::testing::Values(Station::Link::Pty));

// ---- The click geometry ----------------------------------------------------------------------

TEST(TotalStationCameraGeometryTest, AClickTurnsByItsPlaceInThePicture) {
    // The turn at the edge of the picture in degrees, which is half of the full width or height
    // seen by the camera.
    const double overviewHalfH = 15.25062101 / 2.0;
    const double overviewHalfV = 11.31819632 / 2.0;
    // The picture is taken as 4:3 and centred in the area. In 800 by 480 it is 640 wide with a
    // margin of 80 on each side, so x = 480 lies 80 of 320 from the centre, a quarter of the half
    // width. A click in a margin is moved to the nearest edge, as with x = 10. To the right and
    // upwards count as positive.
    const struct {
        const char* label;
        QPoint point;
        QSize size;
        int camera;
        double horizontal, vertical;
    } cases[] = {
        {"the centre", {320, 240}, {640, 480}, 0, 0.0, 0.0},
        {"the right edge, overview", {800, 240}, {800, 480}, 0, overviewHalfH, 0.0},
        {"the left margin counts as the left edge", {10, 240}, {800, 480}, 0, -overviewHalfH, 0.0},
        {"inside beside the margin", {480, 240}, {800, 480}, 0, overviewHalfH * 0.25, 0.0},
        {"the top", {320, 0}, {640, 480}, 0, 0.0, overviewHalfV},
        {"the right edge, telescope", {640, 240}, {640, 480}, 1, 1.388887 / 2.0, 0.0},
        {"the bottom, telescope", {320, 480}, {640, 480}, 1, 0.0, -1.0434353 / 2.0},
        {"portrait, the left edge", {0, 400}, {300, 800}, 0, -overviewHalfH, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Camera::Turn turn = Camera::TurnForClick(c.point, c.size, c.size, c.camera);
        EXPECT_NEAR(turn.horizontal, c.horizontal, 1e-12);
        EXPECT_NEAR(turn.vertical, c.vertical, 1e-12);
    }
}

// ---- The player library itself ---------------------------------------------------------------

TEST(VlcPlayerLibraryTest, LoadsTheInstalledLibraryAndReleasesIt) {
    QString reason;
    // Without the library installed the test is skipped, not failed.
    if (!VlcLibrary::Load(&reason))
        GTEST_SKIP() << "libvlc is not installed: " << reason.toStdString();
    const char* const arguments[] = {"--ignore-config", "--no-qt-error-dialogs", "--quiet",
                                     "--loop"};
    const char* const kArgumentsWithoutQt[] = {"--ignore-config", "--quiet", "--loop"};
    auto player = std::make_unique<VlcPlayer>();
    // The second attempt leaves out the Qt option, for an installation without that interface. The
    // count given must match its list, 4 and 3.
    ASSERT_TRUE(player->Init(4, arguments) || player->Init(3, kArgumentsWithoutQt))
        << "libvlc makes no instance: its plug-ins are missing (tools/deps.sh installs them)";
    // Stopping a player that was never given any media has to work too.
    player->Stop();
    player.reset();
}

// A real picture through the player to its first frame, offscreen: the
// dummy video output shows it and the scene filter writes what it shows.
TEST(VlcPlayerLibraryTest, PlaysAPictureToItsFirstFrame) {
    QString reason;
    if (!VlcLibrary::Load(&reason))
        GTEST_SKIP() << "libvlc is not installed: " << reason.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QColor red(200, 30, 30);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(red);
    const QString still = dir.filePath(QStringLiteral("still.png"));
    ASSERT_TRUE(picture.save(still));
    // Kept in a variable of its own, since the argument list below holds only a pointer into it
    // and Init reads it later.
    const QByteArray scenePath = "--scene-path=" + QFile::encodeName(dir.path());
    // The dummy output opens no window. A scene ratio of 1 writes every frame, and scene-replace
    // writes them all to one file without a running number, which is why first.png can be waited
    // for by name.
    const char* const arguments[] = {"--ignore-config",      "--quiet",
                                     "--no-audio",           "--vout=vdummy",
                                     "--video-filter=scene", "--scene-format=png",
                                     "--scene-ratio=1",      "--scene-prefix=first",
                                     "--scene-replace",      scenePath.constData()};
    // Declared after the folder, so it is released before the folder is deleted.
    VlcPlayer player;
    ASSERT_TRUE(player.Init(int(std::size(arguments)), arguments))
        << "libvlc makes no instance: its plug-ins are missing (tools/deps.sh installs them)";
    player.SetMedia(QUrl::fromLocalFile(still).toEncoded().constData());
    player.Play();
    const QString first = dir.filePath(QStringLiteral("first.png"));
    // The image is null as long as the file is absent or cannot be decoded, so the loop keeps
    // handling events until a readable frame is there, for at most 60 seconds.
    ASSERT_TRUE(PumpUntil([&] { return !QImage(first).isNull(); }, 60.0))
        << "no frame reached the video output";
    const QImage shown(first);
    EXPECT_EQ(shown.size(), picture.size());
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // The frame went through the player's colour conversion.
    EXPECT_NEAR(middle.red(), red.red(), 12);
    EXPECT_NEAR(middle.green(), red.green(), 12);
    EXPECT_NEAR(middle.blue(), red.blue(), 12);
    player.Stop();
}

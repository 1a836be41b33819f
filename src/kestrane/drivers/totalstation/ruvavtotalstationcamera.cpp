/*
 * Runs the camera dialog of a total station: it takes still photos through the driver, hands them
 * back to it as named packets, and on a network link plays the live RTSP stream in the same
 * picture area. Buttons, posted messages and clicks on the picture lead to the handlers wired up
 * in the constructor. These share the chosen camera, the last image and videoRunning, which
 * decides whether the area belongs to the player or to the photo. OnInitDialog has to prepare the
 * player before video can start, and StopVideo takes it down again.
 */
#include "kestrane/drivers/totalstation/ruvavtotalstationcamera.h"

#include "framework/log.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "kestrane/drivers/totalstation/videostaticcontrol.h"
#include "kestrane/drivers/totalstation/vlcplayer.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/dwarnonce.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvoimagehelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/waitcursor.h"
#include "vendor/ltvideo/vlclibrary.h"

#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <cmath>

namespace {

constexpr int kCameraGroup = 1;
constexpr int kTelescope = 1;

struct CameraOptics {
    double aspect;
    double horizontalField; // degrees
    double verticalField;   // degrees
};

constexpr CameraOptics kOverviewOptics{640.0 / 480.0, 15.25062101, 11.31819632};
constexpr CameraOptics kTelescopeOptics{1280.0 / 960.0, 1.388887, 1.0434353};

const char* const kPlayerArguments[] = {"--ignore-config", "--no-qt-error-dialogs", "--quiet",
                                        "--loop"};
// A player library without its Qt interface refuses the option that quiets
// that interface's error boxes; it has no such boxes, so it plays without it.
const char* const kPlayerArgumentsWithoutQt[] = {"--ignore-config", "--quiet", "--loop"};

// Where a coordinate falls across the picture, 0 to 1, with the margins
// beside it counting as its edges.
double AcrossPicture(double at, double length, double margin, double excess) {
    // excess is both margins together, so length - excess is the picture's own extent: with length
    // 1000, margin 100 and excess 200, a click at 300 gives 200 / 800 = 0.25. A negative margin
    // stands for a picture larger than the area, whose hidden edges are then counted in.
    if (at < margin)
        return 0.0;
    if (at > length - margin)
        return 1.0;
    return (at - margin) / (length - excess);
}

} // namespace

RuvavTotalStationCamera::Turn RuvavTotalStationCamera::TurnForClick(const QPoint& point,
                                                                    const QSize& current,
                                                                    const QSize& recorded,
                                                                    int camera) {
    const CameraOptics& optics = camera == kTelescope ? kTelescopeOptics : kOverviewOptics;
    const double x = point.x();
    const double y = point.y();
    const double w = current.width();
    const double h = current.height();
    const double rw = recorded.width();
    const double rh = recorded.height();
    double horizontalFraction = 0.0;
    double verticalFraction = 0.0;
    if (w >= h) {
        // y grows downwards, so the factor is negative to make a click above the centre positive.
        verticalFraction = (y / h - 0.5) * -2.0;
        // The picture is taken to fill the height, with bars at the sides: 1000 by 480 at 4:3
        // gives a picture 640 wide and margins of 180.
        const double picture = rh * optics.aspect;
        const double fx = AcrossPicture(x, w, (rw - picture) * 0.5, rw - picture);
        horizontalFraction = (fx - 0.5) * 2.0;
    } else {
        horizontalFraction = (x / w - 0.5) * 2.0;
        const double picture = rw * optics.aspect;
        const double fy = AcrossPicture(y, h, (rh - picture) * 0.5, rh - picture);
        verticalFraction = (fy - 0.5) * -2.0;
    }
    return {optics.horizontalField * 0.5 * horizontalFraction,
            optics.verticalField * 0.5 * verticalFraction};
}

RuvavTotalStationCamera::RuvavTotalStationCamera(RuvavTotalStationLowLevel* driver,
                                                 ModelessDialogTracker& tracker, QWidget* parent)
    : Dialog(IDD, parent), ModelessDialogHelper(tracker, this), m_driver(driver),
      m_messages(QString(), this), m_player(std::make_unique<VlcPlayer>()) {
    SetPersistKey(QStringLiteral("RuvavTotalStationCamera"));
    SetWindowText(QStringLiteral("Camera Capture"));
    addButton(IDC_TAKE_PICTURE, QStringLiteral("Take Picture"), Place{0, 0});
    addButton(IDC_SEND_PICTURE, QStringLiteral("Send Picture"), Place{0, 1})->setDefault(true);
    addEdit(IDC_PHOTO_NAME, Place{0, 2});
    addButton(IDC_VIDEO, QStringLiteral("Video"), Place{0, 3});
    addGroup(kCameraGroup, QStringLiteral("Camera"), Place{0, 4});
    addRadio(IDC_OVERVIEW, QStringLiteral("Overview"), true, Place{0, 0, 1, 1, kCameraGroup});
    addRadio(IDC_TELESCOPE, QStringLiteral("Telescope"), false, Place{0, 1, 1, 1, kCameraGroup});
    addButton(IDC_FOCUS, QStringLiteral("Focus"), Place{0, 5});
    m_videoControl =
        new VideoStaticControl(&m_messages, [this](QPainter& painter, const QRect& client) {
            DrawPhoto(painter, client);
        });
    m_videoControl->setMinimumSize(320, 240);
    m_videoControl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    addControl(IDC_VIDEO_AREA, m_videoControl, Place{1, 0, 1, 6});
    // Stays hidden until OnInitDialog has a working player to offer.
    ShowItem(IDC_VIDEO, false);

    OnCommand(IDC_TAKE_PICTURE, [this] { OnTakePicture(); });
    OnCommand(IDC_SEND_PICTURE, [this] { OnSendPicture(); });
    OnCommand(IDC_VIDEO, [this] { OnVideo(); });
    OnCommand(IDC_FOCUS, [this] {
        if (m_driver)
            m_driver->FocusCamera();
    });
    OnCommand(IDC_OVERVIEW, [this] { OnCameraChange(); });
    OnCommand(IDC_TELESCOPE, [this] { OnCameraChange(); });
    m_messages.OnMessage(kDrawPhoto, [this](WPARAM, LPARAM) {
        m_videoControl->update();
        return LRESULT(0);
    });
    // The first photo on a network link is taken by way of two posted messages, so it runs from
    // the event loop and not inside OnInitDialog.
    m_messages.OnMessage(kStarted, [this](WPARAM, LPARAM) {
        if (m_driver && m_driver->IsNetworkLink())
            m_messages.PostMessage(WM_COMMAND, IDC_TAKE_PICTURE, 0);
        return LRESULT(0);
    });
    m_messages.OnMessage(WM_COMMAND, [this](WPARAM id, LPARAM) {
        if (id == IDC_TAKE_PICTURE)
            OnTakePicture();
        return LRESULT(0);
    });
    m_messages.OnMessage(VideoStaticControl::kClicked, [this](WPARAM point, LPARAM) {
        OnVideoWindowLButtonClick(PointFromWParam(point));
        return LRESULT(0);
    });
}

RuvavTotalStationCamera::~RuvavTotalStationCamera() {
    // Messages end before the video does, because their handlers use the player that StopVideo
    // deletes.
    m_messages.DestroyWindow();
    StopVideo();
}

bool RuvavTotalStationCamera::Open(QWidget* parent) {
    return DlgFontCode::PreModelessWithFont(this, parent);
}

bool RuvavTotalStationCamera::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, TrackerDialogLook{false, true, bringToTop});
    // Nothing is written for the player's plug-ins: libvlc, loaded as a
    // library, finds its own.
    vlcAvailable = VlcLibrary::Load() != nullptr;
    SetDlgItemText(IDC_VIDEO, UlvoLang.Translate(QStringLiteral("Start Video")));
    if (vlcAvailable && m_driver && m_driver->IsNetworkLink()) {
        ShowItem(IDC_VIDEO, true);
        // Two argument lists are tried in turn; if both fail the button is hidden again, so video
        // is offered only with a started player.
        bool started = m_player->Init(int(std::size(kPlayerArguments)), kPlayerArguments);
        if (!started) {
            started = m_player->Init(int(std::size(kPlayerArgumentsWithoutQt)),
                                     kPlayerArgumentsWithoutQt);
            if (started)
                AppLog::Warning(QStringLiteral("The player library refused "
                                               "\"--no-qt-error-dialogs\": live video plays "
                                               "without it"));
        }
        if (started)
            m_player->SetWindow(m_videoControl->winId());
        else
            ShowItem(IDC_VIDEO, false);
    }
    clientSize = size();
    minTrackSize = sizeHint();
    videoRect = m_videoControl->geometry();
    // Set last, because resizeEvent leaves the stored sizes alone until the controls exist and
    // have been measured.
    initialised = true;
    setMinimumSize(minTrackSize);
    m_messages.PostMessage(kStarted);
    return true;
}

// camera is the index within the radio pair, 0 for overview and 1 for telescope, the value
// TurnForClick compares with kTelescope.
void RuvavTotalStationCamera::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_PHOTO_NAME, photoName);
    DDX_Radio(dx, IDC_OVERVIEW, camera);
}

void RuvavTotalStationCamera::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    if (!initialised)
        return;
    // The layout sizes the video area; its rectangle is what a click is
    // measured against.
    videoRect = m_videoControl->geometry();
    clientSize = event->size();
    update();
}

// A running stream is halted around the capture and resumed after it. videoRunning stays true
// meanwhile, which is how the last step knows to restart the stream, and DrawPhoto paints nothing
// during that time.
void RuvavTotalStationCamera::OnTakePicture() {
    if (!m_driver)
        return;
    if (videoRunning) {
        DWarnOnce::Warn(QStringLiteral("VLCPAUSED"),
                        UlvoLang.Translate(QStringLiteral(
                            "VLC Player streaming will be paused to perform an image capture.  "
                            "After image acquisition, you must press the VLC PLAY button to "
                            "continue streaming video.")),
                        this);
        m_player->Pause();
        m_driver->StopCameraStream();
    }
    const WaitCursor wait;
    UpdateData(true);
    // The old photo is dropped first, so a failed capture does not leave it behind to be sent as
    // the new one.
    image = QImage();
    if (m_driver->TakePhoto(camera, image))
        m_messages.PostMessage(kDrawPhoto);
    if (videoRunning) {
        m_driver->StartCameraStream(camera);
        m_player->Play();
    }
}

void RuvavTotalStationCamera::OnSendPicture() {
    UpdateData(true);
    if (image.isNull() || !m_driver)
        return;
    VXIPImage packet;
    // A blank name becomes "Photo" before the name is split into its optional collection and its
    // own part.
    const QString name = StringHelper::IsBlank(photoName) ? QStringLiteral("Photo") : photoName;
    StringHelper::DissectOptionalCollectionAndGroupName(name, packet.collection, packet.name);
    if (UlvoImageHelper::CopyCImage(image, packet.picture))
        m_driver->OnImage(packet);
}

void RuvavTotalStationCamera::OnVideo() {
    UpdateData(true);
    if (!m_driver)
        return;
    // Stopping runs in the reverse order of starting: first the player that reads the stream, then
    // the stream itself.
    if (videoRunning) {
        m_player->Stop();
        m_driver->StopCameraStream();
        videoRunning = false;
        SetDlgItemText(IDC_VIDEO, UlvoLang.Translate(QStringLiteral("Start Video")));
        // videoRunning is already false here, so this repaint brings back the last photo, if there
        // is one.
        m_videoControl->update();
        return;
    }
    // The station has to be streaming before the player is given the address; if it refuses, the
    // button and videoRunning stay as they were.
    if (!m_driver->StartCameraStream(camera))
        return;
    streamUrl = QStringLiteral("rtsp://%1/TSCam").arg(m_driver->GetTrackerIP());
    m_player->SetMedia(streamUrl.toLocal8Bit().constData());
    m_player->Play();
    videoRunning = true;
    SetDlgItemText(IDC_VIDEO, UlvoLang.Translate(QStringLiteral("Stop Video")));
}

void RuvavTotalStationCamera::OnCameraChange() {
    UpdateData(true);
    if (!videoRunning || !m_driver)
        return;
    const WaitCursor wait;
    // The address is the same for both cameras; the choice travels in this call, and the player is
    // then given the address again to reopen it.
    m_driver->StartCameraStream(camera);
    m_player->SetMedia(streamUrl.toLocal8Bit().constData());
    m_player->Play();
}

// Turns a click on the live picture into a movement: the click's offset is added to the station's
// current angles, so nothing moves when those cannot be read.
void RuvavTotalStationCamera::OnVideoWindowLButtonClick(const QPoint& point) {
    if (!m_driver || !m_driver->IsNetworkLink() || !videoRunning)
        return;
    const Turn turn = TurnForClick(point, m_videoControl->size(), videoRect.size(), camera);
    double horizontal = 0.0;
    double vertical = 0.0;
    if (!m_driver->GetAngle(horizontal, vertical))
        return;
    // On face 0 a click above the centre lowers the vertical angle, on the other face it raises
    // it: from 90 degrees, an offset of 2 leads to 88 or to 92.
    const double dV = m_driver->QueryFaceNumber() == 0 ? -turn.vertical : turn.vertical;
    m_driver->PositionToAngles(horizontal + turn.horizontal, vertical + dV);
}

void RuvavTotalStationCamera::DrawPhoto(QPainter& painter, const QRect& client) const {
    if (videoRunning || image.isNull())
        return;
    painter.fillRect(client, Qt::black);
    const double scale = GetAspectRatioPreservingScalingFactor(image.size(), client.size());
    const int width = int(image.width() * scale);
    const int height = int(image.height() * scale);
    // The black left over is split evenly: a photo drawn 533 wide in an area of 640 starts 53
    // pixels in.
    const int left = width < client.width() ? int((client.width() - width) * 0.5) : 0;
    const int top = height < client.height() ? int((client.height() - height) * 0.5) : 0;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(client.left() + left, client.top() + top, width, height), image);
}

// Can run twice, from PostNcDestroy and then from the destructor. The first call clears
// videoRunning and deletes the player, so the second finds nothing to stop; no handler that uses
// m_player may run in between.
void RuvavTotalStationCamera::StopVideo() {
    if (vlcAvailable && videoRunning && m_driver) {
        m_player->Stop();
        m_driver->StopCameraStream();
    }
    videoRunning = false;
    m_player.reset();
}

void RuvavTotalStationCamera::OnCancel() {
    if (modeless)
        Close();
    else
        Dialog::OnCancel();
}

void RuvavTotalStationCamera::Close() {
    // A tracked dialog is closed through its tracker, and only one without a tracker destroys its
    // own window.
    if (ModelessDialogTracker* tracker = GetTracker())
        tracker->CloseDialog();
    else
        DestroyWindow();
}

void RuvavTotalStationCamera::PostNcDestroy() {
    m_messages.DestroyWindow();
    StopVideo();
    // Deletion waits for the event loop, because this object's own method is still running.
    deleteLater();
}

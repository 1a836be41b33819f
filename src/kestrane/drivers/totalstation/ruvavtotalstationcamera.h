#pragma once
// "Camera Capture": photos from a total station's overview or telescope
// camera sent to the host, the telescope's focus, and the station's live
// video, into which a click turns the station. Modeless.
#include "framework/messenger.h"
#include "framework/ui/dialog.h"
#include "ulvo/modelessdialog.h"

#include <QImage>
#include <QRect>
#include <memory>

class RuvavTotalStationLowLevel;
class VideoStaticControl;
class VlcPlayer;

class RuvavTotalStationCamera : public Dialog, public ModelessDialogHelper {
    Q_OBJECT
public:
    static constexpr int IDD = 3420;
    static constexpr int IDC_TELESCOPE = 1004;
    static constexpr int IDC_SEND_PICTURE = 1008;
    static constexpr int IDC_TAKE_PICTURE = 1029;
    static constexpr int IDC_PHOTO_NAME = 3397;
    static constexpr int IDC_VIDEO = 3416;
    static constexpr int IDC_OVERVIEW = 3417;
    static constexpr int IDC_VIDEO_AREA = 3418;
    static constexpr int IDC_FOCUS = 3419;
    static constexpr UINT kDrawPhoto = 0x2052;
    static constexpr UINT kStarted = 0x046A;

    // How far a click turns the station, in degrees: the point in a video
    // area of `current` size whose rectangle was `recorded`, for camera 0
    // (overview) or 1 (telescope). Before the face is looked at.
    struct Turn {
        double horizontal = 0.0;
        double vertical = 0.0;
    };
    static Turn TurnForClick(const QPoint& point, const QSize& current, const QSize& recorded,
                             int camera);

    // Registered with the driver's tracker. Create it with new: once its
    // window has gone the object deletes itself.
    RuvavTotalStationCamera(RuvavTotalStationLowLevel* driver, ModelessDialogTracker& tracker,
                            QWidget* parent = nullptr);
    ~RuvavTotalStationCamera() override;

    // Creates the window with the user-interface font and shows it.
    bool Open(QWidget* parent = nullptr);
    // The window that takes the posted messages.
    MessengerWindow& Messages() { return m_messages; }
    VideoStaticControl* VideoControl() const { return m_videoControl; }
    const QImage& Photo() const { return image; }
    bool IsVideoRunning() const { return videoRunning; }

    QRect videoRect;
    QSize clientSize;
    QSize minTrackSize;
    QString streamUrl;
    int camera = 0;
    QString photoName = QStringLiteral("Photo");
    QImage image;
    // libvlc can be loaded here.
    bool vlcAvailable = false;
    bool videoRunning = false;
    bool modeless = true;
    bool initialised = false;
    bool bringToTop = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTakePicture();
    void OnSendPicture();
    void OnVideo();
    void OnCameraChange();
    void OnVideoWindowLButtonClick(const QPoint& point);
    void DrawPhoto(QPainter& painter, const QRect& client) const;
    void StopVideo();
    void Close();

    RuvavTotalStationLowLevel* m_driver;
    MessengerWindow m_messages;
    std::unique_ptr<VlcPlayer> m_player;
    VideoStaticControl* m_videoControl;
};

#pragma once
// What both emScon camera dialogs share: the overview camera's picture, in
// which a click drives or jogs the tracker, the arrow keys that jog it, F7
// for the tracker service's search, the reflector search and measurement
// buttons, and the brightness and contrast sliders.
#include "framework/ui/dialog.h"
#include "kestrane/drivers/common/drivekeys.h"

#include <array>

class CLtvideo2ctrl1;
class QSlider;
class TrackerLowLevel;

class EsVideoDlg : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDC_VIDEO = 3105;
    static constexpr int IDC_JOG_DRIVE = 3107;
    static constexpr int IDC_BRIGHTNESS = 3351;
    static constexpr int IDC_CONTRAST = 3352;
    static constexpr int IDC_SEED_DISTANCE = 1095;
    static constexpr int IDC_SEED_UNITS = 1050;

    enum DriveMode { velocityDrive = 0, jogDrive = 1 };

    ~EsVideoDlg() override;

    CLtvideo2ctrl1* VideoControl() const { return m_video; }
    void done(int result) override;

    // Set after a search or a measurement: the next click or slider release
    // opens the camera view again instead.
    bool reactivateView = false;
    // A velocity drive started by a click runs.
    bool driving = false;
    // The camera values as the driver gives them: brightness, contrast and
    // a third one kept as it is.
    std::array<int, 3> cameraValues{};
    int driveMode;
    double seedDistance = 0.0; // display units
    QString lengthUnit;

protected:
    // The ids that differ between the two dialogs.
    struct ControlIds {
        int velocityDrive;
        int findReflector;
        int measure;
    };

    EsVideoDlg(int idd, TrackerLowLevel* driver, const ControlIds& ids, DriveMode defaultMode,
               QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The radius of the dialog's reflector search, in metres.
    virtual double SearchRadius() const = 0;
    // Called when the dialog closes, before the video stops.
    virtual void OnClosing() {}
    // A right-button press outside the client area (the title bar).
    virtual void OnNonClientRightButton() {}

    void StopDrive();

    TrackerLowLevel* m_driver;
    ControlIds m_ids;

private:
    bool PreTranslateKey(QEvent* event);
    void OnVideoClick(double horizontal, double vertical, long x, long y);
    void OnSliderReleased(int slot, QSlider* slider);
    // Whether the search started.
    bool FindReflector();
    void Measure();
    // The next action only opens the camera view again, when it is due.
    bool ReactivateViewFirst();

    CLtvideo2ctrl1* m_video;
    QSlider* m_brightness;
    QSlider* m_contrast;
    bool m_closed = false;
    DriveKeys m_keys;
};

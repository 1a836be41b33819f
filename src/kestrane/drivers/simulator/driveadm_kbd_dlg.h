#pragma once
// Keyboard drive / ADM: the arrow keys jog the beam by a step the slider
// sets (Shift and Ctrl scale it), F7 or "Search/Lock" runs the ADM search.
#include "framework/ui/dialog.h"
#include "kestrane/drivers/common/drivekeys.h"

class QSlider;
class TrackerLowLevel;

class DriveADM_Kbd_Dlg : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 166;
    static constexpr int IDC_JOG_SLIDER = 1051;
    static constexpr int IDC_SEED_DISTANCE = 1095;
    static constexpr int IDC_SEARCH_RADIUS = 1096;
    static constexpr int IDC_SEED_UNITS = 1050;
    static constexpr int IDC_RADIUS_UNITS = 1052;
    static constexpr int IDC_6D_JOG = 3064;
    static constexpr int IDC_SEARCH_LOCK = 1112;
    static constexpr int IDC_CAMERA = 3053;
    static constexpr int IDC_RELEASE_MOTORS = 1083;
    static constexpr int IDC_MEASURE_ALL = 3376;
    static constexpr int IDC_SCAN = 3402;

    DriveADM_Kbd_Dlg(TrackerLowLevel* driver, bool showCamera, bool cameraEnabled,
                     bool showReleaseMotors, int stepScale, bool show6DJog, bool showMeasureAll,
                     bool showScan, bool setRotationMode, bool closeCameraViewOnExit,
                     QWidget* parent = nullptr);
    ~DriveADM_Kbd_Dlg() override;

    int jogStepScale;
    double seedDistance = 0.0; // display units
    double searchRadius = 0.0; // display units
    int jog6D = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    // Keys are seen before any control of the dialog takes them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool PreTranslateKey(QEvent* event);
    void SearchLock();
    void Jog();

    TrackerLowLevel* m_driver;
    QSlider* m_slider;
    bool m_showCamera;
    bool m_cameraEnabled;
    bool m_showReleaseMotors;
    bool m_show6DJog;
    bool m_showMeasureAll;
    bool m_showScan;
    bool m_setRotationMode;
    bool m_closeCameraViewOnExit;
    DriveKeys m_keys;
};

#pragma once
// Mouse velocity drive / ADM: a drag in the drive box sets the head's speed,
// its direction and length in percent of full speed; a right click stops.
// "Search/Lock" runs the ADM search, "Camera" opens the camera view.
#include "framework/messenger.h"
#include "framework/ui/dialog.h"

#include <QColor>
#include <QPoint>

class MouseClicker_Static;
class QPainter;
class TrackerLowLevel;

class DriveADM_Mouse_Dlg : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3018;
    static constexpr int IDC_CAMERA = 1020;
    static constexpr int IDC_SEED_UNITS = 1050;
    static constexpr int IDC_RADIUS_UNITS = 1052;
    static constexpr int IDC_SEED_DISTANCE = 1095;
    static constexpr int IDC_SEARCH_RADIUS = 1096;
    static constexpr int IDC_SEARCH_LOCK = 1112;
    static constexpr int IDC_DRIVE_BOX = 3062;
    static constexpr int IDC_VELOCITY = 3063;
    static constexpr int IDC_CAMERA_VIEW = 3064;
    static constexpr int IDC_RELEASE_MOTORS = 3108;
    static constexpr UINT_PTR kSizeTimer = 1024;
    static constexpr UINT kSizeTimerMs = 500;

    // cameraAsButton: the "Camera" button, else the "Camera View" check.
    DriveADM_Mouse_Dlg(TrackerLowLevel* driver, bool cameraAsButton, bool showReleaseMotors,
                       QWidget* parent = nullptr);
    ~DriveADM_Mouse_Dlg() override;

    // The window that takes the drive box's mouse messages and the timer.
    MessengerWindow& Messages() { return m_messages; }
    // Timer 1024: the percent per pixel from the drive box's width.
    void OnTimer(UINT_PTR id);

    double seedDistance = 0.0; // display units
    double searchRadius = 0.0; // display units
    int cameraView = 0;
    QPoint dragStart{0, 0};
    QPoint dragEnd{0, 0};
    double percentPerPixel = 0.1;
    QColor boxColour{100, 240, 255};
    bool dragging = false;
    bool driving = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void OnLeftButtonDown(const QPoint& point);
    void OnMouseMove(const QPoint& point);
    void OnLeftButtonUp();
    void OnRightButtonDown();
    void OnSearchLock();
    void OnCamera();
    // Repaints the box and sets the velocity text; cleared leaves both empty.
    void Redraw(bool cleared);
    void PaintBox(QPainter& painter, const QRect& client) const;
    int Azimuth() const;
    int Zenith() const;

    TrackerLowLevel* m_driver;
    bool m_cameraAsButton;
    bool m_showReleaseMotors;
    bool m_cleared = true;
    MessengerWindow m_messages;
    MouseClicker_Static* m_box;
};

/*
 * Turns a mouse drag into a velocity command for the tracker head and offers the ADM search beside
 * it. The box sends its mouse messages to m_messages, whose handlers move dragStart and dragEnd;
 * releasing the left button converts their difference into percent speeds and sends them to the
 * driver. The scale, percentPerPixel, comes from a one-shot timer after opening. Redraw() and
 * PaintBox() share m_cleared, which decides whether the drag is shown. Seed distance and search
 * radius stay in display units here and become metres when they are used.
 */
#include "kestrane/trackerdialogs/driveadm_mouse_dlg.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/trackerdialogs/driveadmsearchfields.h"
#include "kestrane/trackerdialogs/mouseclicker_static.h"
#include "ulvo/ulvolang.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr int kCrossArm = 20;

} // namespace

DriveADM_Mouse_Dlg::DriveADM_Mouse_Dlg(TrackerLowLevel* driver, bool cameraAsButton,
                                       bool showReleaseMotors, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver), m_cameraAsButton(cameraAsButton),
      m_showReleaseMotors(showReleaseMotors), m_messages(QString(), this) {
    SetPersistKey(QStringLiteral("kestrane_DriveADM_Mouse"));
    SetWindowText(QStringLiteral("Mouse Velocity Drive / ADM"));
    // The box paints through a callback that captures this dialog, so the drag state stays here
    // and the control needs none of it.
    m_box = new MouseClicker_Static(
        &m_messages, [this](QPainter& painter, const QRect& client) { PaintBox(painter, client); });
    m_box->setMinimumSize(320, 240);
    addControl(IDC_DRIVE_BOX, m_box, Place{0, 0, 1, 3});
    addStatic(IDC_VELOCITY, QString(), Place{1, 0, 1, 3});
    addStatic(IDC_STATIC, QStringLiteral("Seed Distance"), Place{2, 0});
    addEdit(IDC_SEED_DISTANCE, Place{2, 1});
    addStatic(IDC_SEED_UNITS, QString(), Place{2, 2});
    addStatic(IDC_STATIC, QStringLiteral("Search Radius"), Place{3, 0});
    addEdit(IDC_SEARCH_RADIUS, Place{3, 1});
    addStatic(IDC_RADIUS_UNITS, QString(), Place{3, 2});
    addButton(IDC_SEARCH_LOCK, QStringLiteral("Search/Lock"), Place{4, 0});
    addButton(IDC_CAMERA, QStringLiteral("Camera"), Place{4, 1});
    // Shares its cell with the Camera button; OnInitDialog() shows one of the two and hides the
    // other.
    addCheck(IDC_CAMERA_VIEW, QStringLiteral("Camera View"), Place{4, 1});
    addButton(IDC_RELEASE_MOTORS, QStringLiteral("Release Motors"), Place{4, 2});
    addButton(IDCANCEL, QStringLiteral("Close"));

    OnCommand(IDC_SEARCH_LOCK, [this] { OnSearchLock(); });
    OnCommand(IDC_CAMERA, [this] { OnCamera(); });
    OnCommand(IDC_RELEASE_MOTORS, [this] {
        if (m_driver)
            m_driver->ToggleMotors(false);
    });
    // Read at once, so that the next drag passes the current check state to the driver.
    OnCommand(IDC_CAMERA_VIEW, [this] { UpdateData(true); });

    // The points are signed: a drag that leaves the box to the left or top
    // stays negative.
    m_messages.OnMessage(MouseClicker_Static::kMouseMove, [this](WPARAM w, LPARAM) {
        OnMouseMove(PointFromWParam(w));
        return LRESULT(0);
    });
    m_messages.OnMessage(MouseClicker_Static::kLeftButtonDown, [this](WPARAM w, LPARAM) {
        OnLeftButtonDown(PointFromWParam(w));
        return LRESULT(0);
    });
    m_messages.OnMessage(MouseClicker_Static::kLeftButtonUp, [this](WPARAM, LPARAM) {
        OnLeftButtonUp();
        return LRESULT(0);
    });
    m_messages.OnMessage(MouseClicker_Static::kRightButtonDown, [this](WPARAM, LPARAM) {
        OnRightButtonDown();
        return LRESULT(0);
    });
    // The timer belongs to m_messages as well, so its ticks come in beside the mouse messages.
    m_messages.OnTimerId(kSizeTimer, [this] { OnTimer(kSizeTimer); });
}

DriveADM_Mouse_Dlg::~DriveADM_Mouse_Dlg() {
    // The handlers capture this, so their window goes down before the members they use are
    // destroyed.
    m_messages.DestroyWindow();
}

bool DriveADM_Mouse_Dlg::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this);
    ShowItem(IDC_CAMERA_VIEW, !m_cameraAsButton);
    ShowItem(IDC_CAMERA, m_cameraAsButton);
    ShowItem(IDC_RELEASE_MOTORS, m_showReleaseMotors);
    // Without a driver there are no settings to show, and both fields keep their 0.
    if (m_driver)
        DriveADMSearchFields::Show(*this, IDC_SEED_UNITS, IDC_RADIUS_UNITS, m_driver->settings,
                                   seedDistance, searchRadius);
    UpdateData(false);
    // The scale is taken half a second later, from the width the box has by then; a drag before
    // that uses the default of 0.1 percent per pixel.
    m_messages.SetTimer(kSizeTimer, kSizeTimerMs);
    return true;
}

void DriveADM_Mouse_Dlg::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_SEED_DISTANCE, seedDistance);
    DDX_Text(dx, IDC_SEARCH_RADIUS, searchRadius);
    DDX_Check(dx, IDC_CAMERA_VIEW, cameraView);
}

void DriveADM_Mouse_Dlg::OnTimer(UINT_PTR id) {
    if (id != kSizeTimer)
        return;
    // Killed on its first tick, which makes the timer a single shot.
    m_messages.KillTimer(kSizeTimer);
    // A drag across the full width means 100 percent, so a box 400 pixels wide gives 0.25 percent
    // per pixel. The same scale serves the vertical direction. A width of 0 keeps the old scale
    // and avoids dividing by zero.
    const int width = m_box->contentsRect().width();
    if (width > 0)
        percentPerPixel = 100.0 / width;
    Redraw(true);
}

void DriveADM_Mouse_Dlg::OnLeftButtonDown(const QPoint& point) {
    dragging = true;
    driving = false;
    dragStart = point;
    // Both ends start at the same point, so a click without a move yields speeds of 0 and not the
    // length of the previous drag.
    dragEnd = point;
    Redraw(false);
}

void DriveADM_Mouse_Dlg::OnMouseMove(const QPoint& point) {
    // Moves without a pressed button must not shift the end point, which still describes the drive
    // under way.
    if (!dragging)
        return;
    dragEnd = point;
    Redraw(false);
}

void DriveADM_Mouse_Dlg::OnLeftButtonUp() {
    // The drag ends where the last move left it.
    dragging = false;
    // Set before Redraw(), so the finished drag is painted in the driving colour.
    driving = true;
    Redraw(false);
    // The driver gets the azimuth with its sign turned, while the text shows it as Azimuth()
    // returns it. At 0.25 percent per pixel a drag from (100,100) to (180,60) shows Azimuth -20,
    // Zenith -10 and sends 20 and -10.
    int horizontal = -Azimuth();
    int vertical = Zenith();
    if (m_driver)
        m_driver->VelocityDrive(horizontal, vertical, cameraView != 0);
}

void DriveADM_Mouse_Dlg::OnRightButtonDown() {
    int stop = 0;
    int stopVertical = 0;
    // Stopping is a velocity command with both speeds at 0; the camera view state plays no part in
    // it.
    if (m_driver)
        m_driver->VelocityDrive(stop, stopVertical, false);
    dragStart = QPoint(0, 0);
    dragEnd = QPoint(0, 0);
    driving = false;
    Redraw(true);
}

void DriveADM_Mouse_Dlg::OnSearchLock() {
    Redraw(true);
    // The order matters: the edits are read first, so the seed check sees what was just typed.
    // Failed input, a null driver or a refused seed ends here, with the drag display already
    // cleared and no search started.
    if (!UpdateData(true) || !m_driver ||
        !DriveADMSearchFields::AdmitSeed(DriveADMSearchFields::Metres(seedDistance)))
        return;
    m_driver->ADMSearchLock(DriveADMSearchFields::Metres(searchRadius),
                            DriveADMSearchFields::Metres(seedDistance),
                            m_driver->settings.admSearchTimeOut);
}

void DriveADM_Mouse_Dlg::OnCamera() {
    if (!UpdateData(true) || !m_driver)
        return;
    // Stored before the camera view opens, so the settings already hold the typed values by then.
    // The search button passes its values directly and leaves the settings alone.
    DriveADMSearchFields::Store(seedDistance, searchRadius, m_driver->settings);
    m_driver->PopCameraView();
    Redraw(true);
}

int DriveADM_Mouse_Dlg::Azimuth() const {
    // Truncation is toward zero, so both directions behave alike: at 0.25 percent per pixel, 7
    // pixels give 1 and -7 give -1, while 3 pixels give 0.
    return int(std::trunc((dragStart.x() - dragEnd.x()) * percentPerPixel));
}

int DriveADM_Mouse_Dlg::Zenith() const {
    // Widget y grows downward, so a drag down is positive.
    return int(std::trunc((dragEnd.y() - dragStart.y()) * percentPerPixel));
}

void DriveADM_Mouse_Dlg::Redraw(bool cleared) {
    // Must be set before update(), because the painting happens later and reads it then.
    m_cleared = cleared;
    m_box->update();
    // The translated text is used as the format, so each translation must keep both %d, azimuth
    // first.
    SetDlgItemText(IDC_VELOCITY,
                   cleared ? QString()
                           : QString::asprintf(qPrintable(UlvoLang.Translate(QStringLiteral(
                                                   "Velocity (Direction and Pct. Speed): "
                                                   "Azimuth %d, Zenith %d"))),
                                               Azimuth(), Zenith()));
}

void DriveADM_Mouse_Dlg::PaintBox(QPainter& painter, const QRect& client) const {
    painter.fillRect(client, boxColour);
    if (m_cleared)
        return;
    // Green marks a speed that was sent, blue a drag still being drawn.
    painter.setPen(QPen(driving ? QColor(0, 100, 0) : QColor(0, 0, 255), 1));
    if (dragStart.x() >= 0 && dragStart.y() >= 0) {
        painter.drawLine(dragStart - QPoint(kCrossArm, 0), dragStart + QPoint(kCrossArm, 0));
        painter.drawLine(dragStart - QPoint(0, kCrossArm), dragStart + QPoint(0, kCrossArm));
    }
    // A drag beyond the left or top edge has a negative end and draws no line, though its full
    // length still counts for the speed.
    if (dragStart.x() >= 0 && dragStart.y() >= 0 && dragEnd.x() >= 0 && dragEnd.y() >= 0)
        painter.drawLine(dragStart, dragEnd);
}

/*
 * Lets the operator drive the tracker from the keyboard and start a search and lock from a dialog.
 * An application-wide event filter catches key events meant for the dialog or its children and
 * hands them to m_keys, whose answer leads to a search, a jog or normal key handling. The distance
 * fields are held in display units and turned into metres just before a driver call.
 * UpdateData(true) must run before the fields are used, as it brings the typed values into the
 * members.
 */
#include "kestrane/drivers/simulator/driveadm_kbd_dlg.h"

#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/trackerdialogs/driveadmsearchfields.h"
#include "ulvo/ulvolang.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSlider>

// The driver may be null: the dialog still opens, and its buttons and jog keys then do nothing. A
// driver that is given must outlive the dialog, since the destructor may still call it.
DriveADM_Kbd_Dlg::DriveADM_Kbd_Dlg(TrackerLowLevel* driver, bool showCamera, bool cameraEnabled,
                                   bool showReleaseMotors, int stepScale, bool show6DJog,
                                   bool showMeasureAll, bool showScan, bool setRotationMode,
                                   bool closeCameraViewOnExit, QWidget* parent)
    : Dialog(IDD, parent), jogStepScale(stepScale), m_driver(driver), m_showCamera(showCamera),
      m_cameraEnabled(cameraEnabled), m_showReleaseMotors(showReleaseMotors),
      m_show6DJog(show6DJog), m_showMeasureAll(showMeasureAll), m_showScan(showScan),
      m_setRotationMode(setRotationMode), m_closeCameraViewOnExit(closeCameraViewOnExit) {
    SetPersistKey(QStringLiteral("kestrane_DriveADM_Kbd"));
    SetWindowText(QStringLiteral("Keyboard Drive / ADM"));
    addStatic(IDC_STATIC, QStringLiteral("Jog Speed"), Place{0, 0});
    m_slider = new QSlider(Qt::Horizontal);
    addControl(IDC_JOG_SLIDER, m_slider, Place{0, 1, 1, 2});
    addStatic(IDC_STATIC, QStringLiteral("Seed Distance"), Place{1, 0});
    addEdit(IDC_SEED_DISTANCE, Place{1, 1});
    addStatic(IDC_SEED_UNITS, QString(), Place{1, 2});
    addStatic(IDC_STATIC, QStringLiteral("Search Radius"), Place{2, 0});
    addEdit(IDC_SEARCH_RADIUS, Place{2, 1});
    addStatic(IDC_RADIUS_UNITS, QString(), Place{2, 2});
    addCheck(IDC_6D_JOG, QStringLiteral("6D Tracker Jog"), Place{3, 0, 1, 3});
    addButton(IDC_SEARCH_LOCK, QStringLiteral("Search/Lock (F7)"), Place{4, 0});
    addButton(IDC_CAMERA, QStringLiteral("Camera"), Place{4, 1});
    addButton(IDC_RELEASE_MOTORS, QStringLiteral("Release Motors"), Place{4, 2});
    addButton(IDC_MEASURE_ALL, QStringLiteral("Measure All You Can See"), Place{5, 0});
    addButton(IDC_SCAN, QStringLiteral("Scan"), Place{5, 1});
    addButton(IDCANCEL, QStringLiteral("Close"));

    // The scale is stored for the caller when the slider handle is let go. Jog does not rely on it
    // and reads the slider itself.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { jogStepScale = m_slider->value(); });
    OnCommand(IDC_SEARCH_LOCK, [this] { SearchLock(); });
    OnCommand(IDC_CAMERA, [this] {
        // Input that does not pass the exchange stops here, so the settings are not overwritten
        // and the camera view is not opened.
        if (!UpdateData(true) || !m_driver)
            return;
        DriveADMSearchFields::Store(seedDistance, searchRadius, m_driver->settings);
        m_driver->PopCameraView();
    });
    OnCommand(IDC_RELEASE_MOTORS, [this] {
        if (m_driver)
            m_driver->ToggleMotors(false);
    });
    OnCommand(IDC_MEASURE_ALL, [this] {
        if (m_driver)
            m_driver->MeasureAllYouCanSee();
    });
    OnCommand(IDC_SCAN, [this] {
        if (m_driver)
            m_driver->MeasureCameraScan();
    });
    // Keys reach the focused control first; the application filter lets the
    // dialog jog before the slider or an edit takes an arrow key.
    qApp->installEventFilter(this);
}

DriveADM_Kbd_Dlg::~DriveADM_Kbd_Dlg() {
    qApp->removeEventFilter(this);
    if (m_closeCameraViewOnExit && m_driver)
        m_driver->CloseCameraView();
}

bool DriveADM_Kbd_Dlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // The range has to come before the value, because a slider clamps to the range it has: under
    // Qt's default of 0 to 99 a stored 250 would become 99.
    m_slider->setRange(100, 500);
    m_slider->setValue(jogStepScale);
    m_slider->setTickInterval(50);
    m_slider->setTickPosition(QSlider::TicksBelow);
    ShowItem(IDC_CAMERA, m_showCamera);
    EnableItem(IDC_CAMERA, m_cameraEnabled);
    ShowItem(IDC_RELEASE_MOTORS, m_showReleaseMotors);
    ShowItem(IDC_6D_JOG, m_show6DJog);
    // In rotation mode the button gets another label and m_showMeasureAll is not consulted; the
    // command behind it stays the same. The label is set before Translate runs, so it is there to
    // be translated.
    if (m_setRotationMode)
        SetDlgItemText(IDC_MEASURE_ALL, QStringLiteral("Set Rotation"));
    else
        ShowItem(IDC_MEASURE_ALL, m_showMeasureAll);
    ShowItem(IDC_SCAN, m_showScan);
    UlvoLang.Translate(this, 1);
    if (m_driver)
        DriveADMSearchFields::Show(*this, IDC_SEED_UNITS, IDC_RADIUS_UNITS, m_driver->settings,
                                   seedDistance, searchRadius);
    // Done last, so that the controls show the members as they stand after Show.
    UpdateData(false);
    return true;
}

// Serves both directions: UpdateData(true) carries the controls into the members,
// UpdateData(false) the members into the controls.
void DriveADM_Kbd_Dlg::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_SEED_DISTANCE, seedDistance);
    DDX_Text(dx, IDC_SEARCH_RADIUS, searchRadius);
    DDX_Check(dx, IDC_6D_JOG, jog6D);
}

bool DriveADM_Kbd_Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees the events of the whole application, so the target must be this dialog
        // or a widget inside it; otherwise typing in another window could move the tracker.
        // Returning true consumes the key before the focused control gets it.
        if (widget && (widget == this || isAncestorOf(widget)) && PreTranslateKey(event))
            return true;
    }
    return Dialog::eventFilter(watched, event);
}

bool DriveADM_Kbd_Dlg::PreTranslateKey(QEvent* event) {
    // The cast relies on the caller: eventFilter lets only key presses and releases through to
    // here.
    switch (m_keys.Take(*static_cast<QKeyEvent*>(event))) {
    case DriveKeys::Press::Search:
        SearchLock();
        return true;
    case DriveKeys::Press::Jog:
        Jog();
        return true;
    case DriveKeys::Press::Other:
        break;
    }
    return false;
}

void DriveADM_Kbd_Dlg::SearchLock() {
    const double factor = Units::MetersPerUnit(Units::distunit);
    // The order matters: the typed values are fetched first, and only then is the seed converted
    // and put to AdmitSeed, which can refuse it. With a factor of 0.001, a seed of 2500 is checked
    // and sent as 2.5.
    if (!UpdateData(true) || !m_driver || !DriveADMSearchFields::AdmitSeed(seedDistance * factor))
        return;
    m_driver->ADMSearchLock(searchRadius * factor, seedDistance * factor,
                            m_driver->settings.admSearchTimeOut);
}

void DriveADM_Kbd_Dlg::Jog() {
    // The rate grows with the square of the slider, which gives fine control at the low end: 100
    // gives 0.2, 300 gives 1.8 and 500 gives 5.0.
    const double p = m_slider->value() / 100.0;
    double rate = p * p * 0.2;
    // Both keys together are tested first, as either single test would also match them. At slider
    // 300 the rate is 9.0 with both, 3.6 with Shift and 0.18 with Ctrl.
    if (m_keys.shift && m_keys.ctrl)
        rate *= 5.0;
    else if (m_keys.shift)
        rate *= 2.0;
    else if (m_keys.ctrl)
        rate *= 0.1;
    if (!UpdateData(true) || !m_driver)
        return;
    // The jog starts from the seed distance in metres as first component with the other two at
    // zero; Apply then works the pressed keys in at the chosen rate.
    Vector delta(seedDistance * Units::MetersPerUnit(Units::distunit), 0.0, 0.0);
    m_keys.Apply(delta, rate);
    m_driver->Jog(delta, true, false, true, jog6D != 0);
}

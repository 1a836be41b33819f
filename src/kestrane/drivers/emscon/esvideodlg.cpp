/*
 * Turns operator input over a live camera picture into tracker motion, reflector searches and
 * measurements, sent through one driver pointer. The constructor builds the controls and wires
 * them, and OnInitDialog then starts the video and loads the seed distance and camera values from
 * the driver. Two flags link the actions: a search or a measurement sets reactivateView, which the
 * next click or slider release clears, and driving makes clicks alternately start and stop a
 * velocity drive. Keys come through an application-wide event filter, and closing goes through
 * done, which stops the video once.
 */
#include "kestrane/drivers/emscon/esvideodlg.h"

#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/trackerdialogs/driveadmsearchfields.h"
#include "ulvo/ulvolang.h"
#include "ulvo/vector.h"
#include "vendor/ltvideo/ltvideo2ctrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>

namespace {

// The jog of one arrow key, in degrees.
double ArrowStep(bool shift, bool ctrl) {
    // Both modifiers are tested first: with the single tests ahead of this one, Shift+Ctrl would
    // give 0.4 instead of 1.0.
    if (shift && ctrl)
        return 1.0;
    if (shift)
        return 0.4;
    if (ctrl)
        return 0.02;
    return 0.2;
}

} // namespace

// The driver is borrowed, never deleted here, so it must outlive the dialog.
EsVideoDlg::EsVideoDlg(int idd, TrackerLowLevel* driver, const ControlIds& ids,
                       DriveMode defaultMode, QWidget* parent)
    : Dialog(idd, parent), driveMode(defaultMode), m_driver(driver), m_ids(ids) {
    m_video = new CLtvideo2ctrl1;
    addControl(IDC_VIDEO, m_video, Place{0, 0, 1, 4});
    // The group is exchanged with driveMode by its first button, so the order of the two radios
    // must match DriveMode: velocity 0, jog 1.
    addRadio(ids.velocityDrive, QStringLiteral("Velocity Drive"), true, Place{1, 0});
    addRadio(IDC_JOG_DRIVE, QStringLiteral("Jog Drive"), false, Place{1, 1});
    addStatic(IDC_STATIC, QStringLiteral("Seed Distance"), Place{2, 0});
    addEdit(IDC_SEED_DISTANCE, Place{2, 1});
    addStatic(IDC_SEED_UNITS, QString(), Place{2, 2});
    addButton(ids.findReflector, QStringLiteral("Find Reflector"), Place{3, 0});
    addButton(ids.measure, QStringLiteral("Measure"), Place{3, 1});
    addStatic(IDC_STATIC, QStringLiteral("Brightness"), Place{4, 0});
    m_brightness = new QSlider(Qt::Horizontal);
    addControl(IDC_BRIGHTNESS, m_brightness, Place{4, 1, 1, 3});
    addStatic(IDC_STATIC, QStringLiteral("Contrast"), Place{5, 0});
    m_contrast = new QSlider(Qt::Horizontal);
    addControl(IDC_CONTRAST, m_contrast, Place{5, 1, 1, 3});
    addButton(IDCANCEL, QStringLiteral("Close"));

    OnCommand(ids.velocityDrive, [this] { UpdateData(true); });
    // A running velocity drive is stopped before the mode changes, because in jog mode a click
    // jogs and returns before it gets to the test that would stop the drive.
    OnCommand(IDC_JOG_DRIVE, [this] {
        StopDrive();
        UpdateData(true);
    });
    OnCommand(ids.findReflector, [this] { FindReflector(); });
    OnCommand(ids.measure, [this] { Measure(); });
    connect(m_video, &CLtvideo2ctrl1::Click, this,
            [this](double horizontal, double vertical, long x, long y, long) {
                OnVideoClick(horizontal, vertical, x, y);
            });
    // The release signal sends one setting per drag, and the setValue calls in OnInitDialog do not
    // trigger it.
    connect(m_brightness, &QSlider::sliderReleased, this,
            [this] { OnSliderReleased(0, m_brightness); });
    connect(m_contrast, &QSlider::sliderReleased, this,
            [this] { OnSliderReleased(1, m_contrast); });
    // Keys reach the focused control first; the application filter sees
    // them before a slider or the edit takes an arrow key.
    qApp->installEventFilter(this);
}

EsVideoDlg::~EsVideoDlg() {
    qApp->removeEventFilter(this);
}

bool EsVideoDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_video->SetAddress(m_driver->GetDefaultTrackerIP());
    Delay(0.1, 0);
    m_video->Start();
    lengthUnit = UlvoLang.Translate(Units::DistUnitName(Units::distunit));
    SetDlgItemText(IDC_SEED_UNITS, lengthUnit);
    // The stored metres become display units, rounded to three decimals by way of text: 5 m at
    // 0.0254 m per unit shows as 196.850.
    seedDistance = QString::asprintf("%.3f", m_driver->settings.admSearchSeedDistance /
                                                 Units::MetersPerUnit(Units::distunit))
                       .toDouble();
    if (Units::toolBarModeOn)
        setWindowFlag(Qt::WindowStaysOnTopHint);
    m_driver->QueryControllerState(cameraValues[0], cameraValues[1], cameraValues[2]);
    // The range has to come before the values: a QSlider starts with 0 to 99 and clamps, so a
    // brightness of 200 would be cut to 99.
    for (QSlider* slider : {m_brightness, m_contrast})
        slider->setRange(1, 255);
    m_brightness->setValue(cameraValues[0]);
    m_contrast->setValue(cameraValues[1]);
    // Writes driveMode and seedDistance to the controls, so both must be set by now.
    UpdateData(false);
    return true;
}

void EsVideoDlg::DoDataExchange(DataExchange& dx) {
    DDX_Radio(dx, m_ids.velocityDrive, driveMode);
    DDX_Text(dx, IDC_SEED_DISTANCE, seedDistance);
}

// The m_closed guard keeps OnClosing and the video stop to one run, even if done is called again.
void EsVideoDlg::done(int result) {
    if (!m_closed) {
        m_closed = true;
        OnClosing();
        m_video->Stop();
    }
    Dialog::done(result);
}

// Stopping means commanding zero speed on both axes. It is sent whether or not a drive runs, and
// clearing driving lets the next click in velocity mode start a new one.
void EsVideoDlg::StopDrive() {
    int horizontal = 0, vertical = 0;
    m_driver->VelocityDrive(horizontal, vertical, false);
    driving = false;
}

// True means the camera view was due and has been asked for. OnVideoClick then drops the click, so
// the operator clicks again to move the tracker, while OnSliderReleased ignores the result and
// still sends its value.
bool EsVideoDlg::ReactivateViewFirst() {
    if (!reactivateView)
        return false;
    m_driver->QueryControllerFlag();
    reactivateView = false;
    return true;
}

// ---- The picture ---------------------------------------------------------------------

void EsVideoDlg::OnVideoClick(double horizontal, double vertical, long x, long y) {
    const int width = m_video->width();
    const int height = m_video->height();
    // Tested before the reactivation, so a click outside the picture does not use up the pending
    // flag.
    if (x < 0 || x > width || y < 0 || y > height)
        return;
    if (ReactivateViewFirst())
        return;
    if (driveMode == jogDrive) {
        // The first component is a fixed 5.0, not the seed distance that the arrow-key jog uses,
        // and the horizontal angle changes sign between picture and jog.
        const Vector step(5.0, -horizontal / Units::DTR, vertical / Units::DTR);
        m_driver->Jog(step, true, true, true, false);
        return;
    }
    // While a drive runs, a click anywhere in the picture stops it; its position does not matter.
    if (driving) {
        StopDrive();
        return;
    }
    driving = true;
    // Speeds from about -50 to 50 per cent, 0 at the picture's centre.
    int speedHorizontal = (int(x) - width / 2) * 100 / width;
    // Multiplying by 100 before the integer division keeps the fraction: at height 480, y = 120
    // gives -120 * 100 / 480 = -25, while dividing first would give 0.
    int speedVertical = (int(y) - height / 2) * 100 / height;
    m_driver->VelocityDrive(speedHorizontal, speedVertical, false);
}

// ---- Buttons and sliders ---------------------------------------------------------------

bool EsVideoDlg::FindReflector() {
    // A seed the fields refuse, or the one target check, starts no search.
    if (!UpdateData(true) ||
        !DriveADMSearchFields::AdmitSeed(DriveADMSearchFields::Metres(seedDistance)))
        return false;
    // The radius comes from the derived dialog and the distance from the seed field. The true
    // returned below says the search was asked for, not that a reflector was found.
    m_driver->ADMSearchLock(SearchRadius(), DriveADMSearchFields::Metres(seedDistance), -1);
    reactivateView = true;
    return true;
}

// With a valid distance the search is skipped and the seed field is not read; otherwise the
// trigger follows the search call directly.
void EsVideoDlg::Measure() {
    // Without a distance nothing is measured unless the search starts.
    if (!m_driver->GetTkrStatus().validDistance && !FindReflector())
        return;
    m_driver->OnTriggerButtonPressed();
    reactivateView = true;
}

// Each value goes back in the place the driver gave it.
void EsVideoDlg::OnSliderReleased(int slot, QSlider* slider) {
    // The new value is tried in a copy and kept only if the driver accepts it. With 100, 80, 5
    // held and contrast moved to 120, the driver gets 100, 120, 5; if it refuses, a later
    // brightness change still sends contrast 80.
    ReactivateViewFirst();
    std::array<int, 3> values = cameraValues;
    values[size_t(slot)] = slider->value();
    if (m_driver->SendControllerSetting(values[0], values[1], values[2]))
        cameraValues[size_t(slot)] = values[size_t(slot)];
}

// ---- Keys ----------------------------------------------------------------------------------

bool EsVideoDlg::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the events of the whole application, so those of objects that are not
    // widgets, or that lie outside this dialog, are passed on untouched.
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool ours = widget && (widget == this || isAncestorOf(widget));
    if (ours && event->type() == QEvent::NonClientAreaMouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        OnNonClientRightButton();
    // Releases are handed over as well as presses, so m_keys sees both. Returning true keeps a
    // used key from the focused control.
    if (ours && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        PreTranslateKey(event))
        return true;
    return Dialog::eventFilter(watched, event);
}

// The event must be a key event, as eventFilter ensures, because it is cast unchecked. Keys that
// are neither a search nor a jog return false and reach the focused control, so the seed field can
// still be typed in.
bool EsVideoDlg::PreTranslateKey(QEvent* event) {
    switch (m_keys.Take(*static_cast<QKeyEvent*>(event))) {
    case DriveKeys::Press::Search:
        // This search takes radius, distance and timeout from the driver's settings, not from the
        // dialog's seed field or SearchRadius, and leaves reactivateView alone.
        m_driver->CallBackADMSearchLock(m_driver->settings.admSearchRadius,
                                        m_driver->settings.admSearchSeedDistance,
                                        m_driver->settings.admSearchTimeOut);
        return true;
    case DriveKeys::Press::Jog: {
        // The move starts from the stored seed distance with zero angles; Apply then works the
        // arrow step into it.
        Vector move(m_driver->settings.admSearchSeedDistance, 0.0, 0.0);
        m_keys.Apply(move, ArrowStep(m_keys.shift != 0, m_keys.ctrl != 0));
        m_driver->Jog(move, true, false, true, false);
        return true;
    }
    case DriveKeys::Press::Other:
        break;
    }
    return false;
}

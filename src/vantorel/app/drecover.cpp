/*
 * Steers a tracker to an angle on a circle and starts searches from there. Slider, spin control
 * and typed text all feed one value, position, which goes on to BeamRecovery through
 * PointAtPosition. OnAttemptRecovery runs the circle search inside its own button handler, and
 * m_running turns the same button into an abort meanwhile. A search that succeeds ends the dialog
 * with IDOK; one that fails leaves it open and points the tracker again.
 */
#include "vantorel/app/drecover.h"

#include "framework/ui/dataexchange.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/tkruserbox.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/beamrecovery.h"
#include "vantorel/app/vantorelapplink.h"

#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {

const QString kRectKey = QStringLiteral("vantorel_TransTrackRecoverDlg");

} // namespace

DRecover::DRecover(BeamRecovery* recovery, QWidget* parent)
    : Dialog(IDD, parent), m_recovery(recovery), m_slider(new QSlider(Qt::Horizontal)),
      m_spin(new QSpinBox) {
    addStatic(IDC_STATIC, QStringLiteral("Search Range (deg)"), Place{0, 0});
    addEdit(IDC_SEARCH_RANGE, Place{0, 1});
    addStatic(IDC_STATIC, QStringLiteral("Search Increment (in)"), Place{1, 0});
    addEdit(IDC_SEARCH_INCREMENT, Place{1, 1});
    addStatic(IDC_STATIC, QStringLiteral("Spiral Search Radius (in)"), Place{2, 0});
    addEdit(IDC_SPIRAL_RADIUS, Place{2, 1});
    addStatic(IDC_STATIC, QStringLiteral("Position (deg)"), Place{3, 0});
    addEdit(IDC_POSITION, Place{3, 1});
    addControl(IDC_SPIN, m_spin, Place{3, 2});
    addControl(IDC_SLIDER, m_slider, Place{4, 0, 1, 3});
    addStatic(IDC_STATIC, QStringLiteral("Fine Resolution (deg)"), Place{5, 0});
    addEdit(IDC_FINE_RESOLUTION, Place{5, 1});
    addButton(IDC_ATTEMPT_RECOVERY, QStringLiteral("Attempt Dynamic Recovery"), Place{6, 0});
    addButton(IDC_SPIRAL_SEARCH, QStringLiteral("Try Spiral Search Now"), Place{6, 1});
    addButton(IDC_RELEASE_MOTORS, QStringLiteral("Release Motors"), Place{7, 0});
    addButton(IDC_RESTORE_DEFAULTS, QStringLiteral("Restore Defaults"), Place{7, 1});
    addButton(IDC_DEFAULT, QString());
    ShowItem(IDC_DEFAULT, false);
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    connect(m_slider, &QSlider::sliderReleased, this, [this] { OnSliderReleased(); });
    connect(m_spin, &QSpinBox::valueChanged, this, [this](int value) {
        // The spin box is only a source of steps: a change from 3 to 2 gives -1. OnSpin looks at
        // the sign alone, so a jump of 10 still moves by one fineResolution.
        const int step = value - m_spinValue;
        m_spinValue = value;
        OnSpin(step);
    });
    OnCommand(IDC_DEFAULT, [this] { OnDefaultButton(); });
    OnCommand(IDC_ATTEMPT_RECOVERY, [this] { OnAttemptRecovery(); });
    OnCommand(IDC_SPIRAL_SEARCH, [this] { OnSpiralSearch(); });
    OnCommand(IDC_RESTORE_DEFAULTS, [this] { OnRestoreDefaults(); });
    OnCommand(IDC_RELEASE_MOTORS, [this] { OnReleaseMotors(); });
    SetPersistKey(kRectKey);
}

DRecover::~DRecover() = default;

bool DRecover::OnInitDialog() {
    SetWindowText(Tr("Beam Recovery"));
    SetDlgItemText(IDC_ATTEMPT_RECOVERY, Tr("Attempt Dynamic Recovery"));
    SetDlgItemText(IDC_SPIRAL_SEARCH, Tr("Try Spiral Search Now"));
    SetDlgItemText(IDC_RELEASE_MOTORS, Tr("Release Motors"));
    SetDlgItemText(IDC_RESTORE_DEFAULTS, Tr("Restore Defaults"));
    m_slider->setRange(-180, 180);
    m_slider->setTickInterval(90);
    m_slider->setTickPosition(QSlider::TicksBelow);
    // The conversion drops the fraction, so a position of 45.7 puts the slider at 45 while
    // position itself keeps 45.7.
    m_slider->setValue(int(position));
    {
        // Resetting a spin box left at another value would emit valueChanged and run OnSpin,
        // moving the tracker before the operator touched anything. m_spinValue is zeroed below to
        // match, or the first step would be measured from an old value.
        const QSignalBlocker quiet(m_spin);
        m_spin->setRange(-5000, 5000);
        m_spin->setValue(0);
    }
    m_spinValue = 0;
    // Starts at one degree on each opening, whatever the member held before; position is kept as
    // the caller left it.
    fineResolution = 1.0;
    return Dialog::OnInitDialog();
}

void DRecover::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_SEARCH_RANGE, searchSegmentRange);
    DDX_Text(dx, IDC_SEARCH_INCREMENT, searchIncrement);
    DDX_Text(dx, IDC_SPIRAL_RADIUS, spiralSearchRadius);
    DDX_Text(dx, IDC_POSITION, position);
    DDX_Text(dx, IDC_FINE_RESOLUTION, fineResolution);
}

void DRecover::accept() {
    OnDefaultButton();
}

void DRecover::PointAtPosition() {
    if (position != m_recovery->currentAngle)
        m_recovery->PointAtAngle(position);
}

void DRecover::OnSliderReleased() {
    // The slider knows whole degrees only, so a release replaces any fraction position had.
    position = m_slider->value();
    UpdateData(false);
    PointAtPosition();
}

void DRecover::OnSpin(int step) {
    const double moved = step < 0 ? position - fineResolution : position + fineResolution;
    // A step past the end is dropped, not clamped: from 179.5 with a resolution of 1.0, a step up
    // gives 180.5 and position stays 179.5.
    if (moved < -180.0 || moved > 180.0)
        return;
    position = moved;
    UpdateData(false);
    // Moving the slider from code does not emit sliderReleased, so this does not run
    // OnSliderReleased and round position.
    m_slider->setValue(int(position));
    PointAtPosition();
}

void DRecover::OnDefaultButton() {
    if (!UpdateData(true))
        return;
    if (position < -180.0 || position > 180.0)
        return;
    m_slider->setValue(int(position));
    PointAtPosition();
}

bool DRecover::IncrementAccepted() {
    if (searchIncrement > 0.0)
        return true;
    AfxMessageBox(Tr("The search increment must be above 0."), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void DRecover::OnAttemptRecovery() {
    // Reached when a click arrives while SearchCircle is still running further up the call stack.
    // It only raises the abort flag; m_running stays true until that outer call returns and clears
    // it.
    if (m_running) {
        m_recovery->abort = true;
        SetDlgItemText(IDC_ATTEMPT_RECOVERY, Tr("Attempt Dynamic Recovery"));
        return;
    }
    if (!UpdateData(true) || !IncrementAccepted())
        return;
    SetDlgItemText(IDC_ATTEMPT_RECOVERY, Tr("ABORT Dynamic Recovery"));
    // Must be set before the search starts, so that a click during it is taken as an abort and not
    // as a second search.
    m_running = true;
    if (m_recovery->SearchCircle(searchSegmentRange, searchIncrement, position)) {
        m_running = false;
        EndDialog(IDOK);
        return;
    }
    // Calls PointAtAngle directly, because PointAtPosition would skip the move if currentAngle
    // already equalled position. m_running is still true here, so a click during the move cannot
    // start another search.
    m_recovery->PointAtAngle(position);
    m_running = false;
    SetDlgItemText(IDC_ATTEMPT_RECOVERY, Tr("Attempt Dynamic Recovery"));
}

void DRecover::OnSpiralSearch() {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box || !UpdateData(true))
        return;
    Vector dhv;
    box->PollPosition(dhv, true);
    // Only the two angles of the polled position are kept. The range along that direction is
    // computed anew, and the three together are converted to the XYZ target of the search.
    const double range = m_recovery->GetPlaneCrossingRange(dhv.y, dhv.z);
    const Vector target = Vector(range, dhv.y, dhv.z).RTPtoXYZ();
    TkrProcessEndState endState;
    if (box->ADMGoToSearchLock(endState, target, spiralSearchRadius, -1, false)) {
        EndDialog(IDOK);
        return;
    }
    // The search did not lock on, so the tracker is pointed at the same target and the dialog
    // stays open for another try.
    box->PointAt(endState, target, false);
}

void DRecover::OnRestoreDefaults() {
    // The same values the members start with; position and fineResolution are left alone.
    searchSegmentRange = 2.0;
    spiralSearchRadius = 2.0;
    searchIncrement = 0.02;
    UpdateData(false);
}

void DRecover::OnReleaseMotors() {
    if (TkrUserBox* box = VantorelApp::TrackerService())
        box->ToggleMotors(0);
}

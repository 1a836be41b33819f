/*
 * Polls the tracker on a timer and writes three lines of position into a watch window. A tick goes
 * through OnTimer, which drops it while the wrapper is busy, to Update, which polls, reads the
 * controls and fills the text box; OnTimer then paints. Decimals and display mode are read afresh
 * whenever the box is filled, so a change shows at the next successful poll. One flag for the
 * whole file keeps updates of different windows from nesting.
 */
#include "kestrane/checks/dlivedata.h"

#include "kestrane/base/units.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "ulvo/ulvoddx.h"
#include "ulvo/ulvolang.h"

#include <QSlider>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kFirstPeriod = 1500; // ms, the slider's middle position
constexpr int kPeriodTimesPosition = 75000;
constexpr double kMetresPerInch = 0.0254;

// Shared by every position window: the poll pumps messages, and a tick of
// another window may arrive meanwhile.
bool updating = false;

// The caller gives the translation in inches while polled positions are in metres, so a copy is
// scaled once here: an offset of 10 inches becomes 0.254.
Transform InMetres(const Transform& frame) {
    Transform scaled(frame);
    scaled.Scale(kMetresPerInch);
    return scaled;
}

} // namespace

DLiveData::DLiveData(TrackerWrapper* owner, const Transform& frame, QWidget* parent)
    : WatchWindow(IDD, QStringLiteral("kestrane_livedatadlg"), QStringLiteral("Current Position"),
                  nullptr, parent),
      m_owner(owner), m_frame(InMetres(frame)), m_slider(new QSlider(Qt::Horizontal)),
      m_timer(new QTimer(this)) {

    addStatic(IDC_STATIC, QStringLiteral("Update Rate"), Place{0, 0});
    addStatic(IDC_RATE_LEFT, QString(), Place{0, 1});
    addControl(IDC_RATE_SLIDER, m_slider, Place{0, 2, 1, 2});
    addStatic(IDC_RATE_RIGHT, QString(), Place{0, 4});
    addRadio(IDC_CARTESIAN, QStringLiteral("Cartesian (XYZ)"), true, Place{1, 0, 1, 2});
    addRadio(IDC_SPHERICAL, QStringLiteral("Spherical (dist,az,el)"), false, Place{1, 2, 1, 3});
    addStatic(IDC_STATIC, QStringLiteral("VX Working Frame"), Place{2, 0, 1, 2});
    addStatic(IDC_STATIC, QStringLiteral("Native Tracker Frame"), Place{2, 2, 1, 3});
    addStatic(IDC_STATIC, QStringLiteral("Show"), Place{3, 0});
    addEdit(IDC_DECIMALS, Place{3, 1});
    addStatic(IDC_STATIC, QStringLiteral("decimal places"), Place{3, 2});
    addButton(IDC_HOME, QStringLiteral("Home"), Place{3, 4});
    // Enter in an edit goes to it and does nothing.
    AddHiddenDefault(IDC_DEFAULT, QStringLiteral("Default"), Place{0, 5});

    // A drag changes the period once, on release; start() on a running timer restarts it with the
    // new interval.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { m_timer->start(SliderPeriod()); });
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kUpdateTimer); });
    OnCommand(IDC_HOME, [this] { OnHome(); });
}

bool DLiveData::OnInitDialog() {
    Dialog::OnInitDialog();
    SetUpWatch(400, 420, 3);
    m_slider->setRange(20, 100);
    m_slider->setValue(50);
    SetDlgItemText(IDC_RATE_RIGHT, QStringLiteral("1.25/sec"));
    SetDlgItemText(IDC_RATE_LEFT, QStringLiteral("0.25/sec"));
    UlvoLang.Translate(this, 1);
    m_timer->start(kFirstPeriod);
    return true;
}

void DLiveData::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_CARTESIAN, mode);
    ExchangeDecimals(dx, IDC_DECIMALS, decimals);
}

void DLiveData::OnOK() {}

void DLiveData::done(int result) {
    // The timer dies with the window, not with the object.
    m_timer->stop();
    Dialog::done(result);
}

void DLiveData::OnTimer(UINT_PTR id) {
    if (id != kUpdateTimer || !m_owner || m_owner->IsBusy())
        return;
    if (Update(false))
        Paint();
}

int DLiveData::UpdatePeriod() const {
    return m_timer->isActive() ? m_timer->interval() : 0;
}

bool DLiveData::Update(bool clear) {
    // Tested before the guard is made, so a refused nested call leaves the flag to the update that
    // set it.
    if (updating || !m_owner)
        return false;
    const FlagGuard guard(updating);
    Vector dhv;
    // The poll comes before the clear branch, so clearing the lines also needs a successful poll.
    if (!m_owner->PollPosition(dhv, true))
        return false;
    TextBox* box = Box();
    if (!box)
        return false;
    if (clear) {
        ClearLines();
        return true;
    }
    TakeControlValues();
    const double factor = Units::MetersPerUnit(Units::distunit);
    const QString distUnit = Units::DistUnitName(Units::distunit);
    // With inches as the display unit the factor is 0.0254, so 0.508 metres shows as 20.0000 at
    // four decimals.
    const auto length = [this, factor](double metres) {
        return QString::asprintf("%.*f", decimals, metres / factor);
    };
    if (mode == 0) {
        // The poll delivers distance, azimuth and elevation in x, y and z. They must become
        // Cartesian before the working frame is applied; the other branch shows them in the
        // tracker's own frame.
        const Vector xyz = m_frame.Multiply(dhv.RTPtoXYZ());
        box->lines = {QStringLiteral(" X %1 %2 ").arg(length(xyz.x), distUnit),
                      QStringLiteral(" Y %1 %2 ").arg(length(xyz.y), distUnit),
                      QStringLiteral(" Z %1 %2 ").arg(length(xyz.z), distUnit)};
    } else {
        double azimuth = dhv.y;
        double elevation = dhv.z;
        QString azimuthText;
        QString elevationText;
        Units::MakeAngleDisplayString(azimuth, elevation, &azimuthText, &elevationText, decimals);
        const QString angUnit = Units::AngUnitName(Units::angunit);
        box->lines = {QStringLiteral(" Dist %1 %2 ").arg(length(dhv.x), distUnit),
                      QStringLiteral(" Az %1 %2 ").arg(azimuthText, angUnit),
                      QStringLiteral(" El %1 %2 ").arg(elevationText, angUnit)};
    }
    return true;
}

void DLiveData::TakeControlValues() {
    ReadDecimals(IDC_DECIMALS, decimals);
    mode = IsDlgButtonChecked(IDC_CARTESIAN) != 0 ? 0 : 1;
}

// The rate grows in proportion to the slider position: 20 gives 3750 ms, 50 gives 1500 ms, equal
// to kFirstPeriod, and 100 gives 750 ms. The lower bound of 1 keeps the division defined at
// position 0.
int DLiveData::SliderPeriod() const {
    return kPeriodTimesPosition / std::max(1, m_slider->value());
}

void DLiveData::OnHome() {
    // No polls while the tracker goes home.
    m_timer->stop();
    if (m_owner)
        m_owner->Home(0.0);
    // If the window was closed while Home ran, done() has already stopped the timer, and a restart
    // would poll for a closed window.
    if (isVisible())
        m_timer->start(SliderPeriod());
}

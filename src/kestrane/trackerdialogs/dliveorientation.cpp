/*
 * Shows a live 6D reading as three or six lines of large text. A start timer hands over to an
 * update timer; each update tick reads the controls, takes one measurement, formats it by mode and
 * repaints if that succeeded. The measurement pumps messages, so other ticks, clicks and even the
 * closing of this window can happen inside Update(). The file-wide updating flag, the closing
 * member and a guarded pointer keep those cases apart.
 */
#include "kestrane/trackerdialogs/dliveorientation.h"

#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "ulvo/ulvomath.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr int kStartDelay = 500; // ms
constexpr int kUpdatePeriod = 200;
constexpr int kDefaultDecimals = 4;
constexpr int kMostDecimals = 19;

// Shared by every 6D watch: the measurement pumps messages, and a tick of
// another window may arrive meanwhile.
bool updating = false;

// An attitude angle shown as it comes; only the horizontal angle of a
// position is normalised.
QString AttitudeText(double degrees, int decimals) {
    // The angle goes in as the second, vertical value, with no text asked for the horizontal one,
    // so it escapes the normalising.
    double unused = 0.0;
    QString text;
    Units::MakeAngleDisplayString(unused, degrees, nullptr, &text, decimals);
    return text;
}

// Converts metres to the display unit before rounding: 0.254 m shown in inches with 4 decimals
// reads 10.0000.
QString Length(double metres, int decimals) {
    return QString::asprintf(
        "%.*f", decimals, AdjustDoubleForRounding(metres / Units::MetersPerUnit(Units::distunit)));
}

} // namespace

DLiveOrientation::DLiveOrientation(TrackerLowLevel* driver, ModelessDialogTracker& tracker,
                                   const QString& note, QWidget* parent)
    : WatchWindow(IDD, QStringLiteral("kestrane_liveorientationdlg"),
                  QStringLiteral("6D Target Position/Orientation"), &tracker, parent),
      m_driver(driver), m_note(note), m_startTimer(new QTimer(this)),
      m_updateTimer(new QTimer(this)) {
    addStatic(IDC_STATIC, QStringLiteral("Show"), Place{0, 0});
    addEdit(IDC_DECIMALS, Place{0, 1});
    addStatic(IDC_STATIC, QStringLiteral("decimal places"), Place{0, 2});
    addRadio(IDC_SHOW_BOTH, QStringLiteral("Show Both"), true, Place{1, 0});
    addRadio(IDC_ORIENTATION_ONLY, QStringLiteral("Orientation Only"), false, Place{1, 1});
    addRadio(IDC_POSITION_ONLY, QStringLiteral("Position Only"), false, Place{1, 2});
    addStatic(IDC_NOTE, QStringLiteral("NOTE: These are API RPY definitions..."),
              Place{2, 0, 1, 3});
    AddHiddenDefault(IDC_DEFAULT, QStringLiteral("Default"), Place{0, 3});

    connect(m_startTimer, &QTimer::timeout, this, [this] { OnTimer(kStartTimer); });
    connect(m_updateTimer, &QTimer::timeout, this, [this] { OnTimer(kUpdateTimer); });
    // These handlers change the number of rows at once, while mode waits for the UpdateData(true)
    // of the next update. Update() must therefore cope with a row count and a mode that disagree
    // for a moment.
    OnCommand(IDC_SHOW_BOTH, [this] { ShowLines(6); });
    OnCommand(IDC_ORIENTATION_ONLY, [this] { ShowLines(3); });
    OnCommand(IDC_POSITION_ONLY, [this] { ShowLines(3); });
    OnCommand(IDC_DEFAULT, [this] { UpdateData(true); });
}

bool DLiveOrientation::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, {.topmost = false});
    // Each opening starts again from 4 decimals. The value must be set before UpdateData(false),
    // which copies it to the edit.
    decimalPlaces = QString::number(kDefaultDecimals);
    UpdateData(false);
    SetDlgItemText(IDC_NOTE, m_note);
    SetUpWatch(420, 360, mode == 0 ? 6 : 3);
    // The first measurement comes after about 700 ms: 500 ms for this timer, then one full period
    // of 200 ms for the update timer.
    m_startTimer->start(kStartDelay);
    return true;
}

void DLiveOrientation::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_DECIMALS, decimalPlaces);
    DDX_Radio(dx, IDC_SHOW_BOTH, mode);
}

// The base handler is not called, so Enter applies the fields and leaves the watch open.
void DLiveOrientation::OnOK() {
    UpdateData(true);
}

void DLiveOrientation::OnCancel() {
    DestroyWindow();
}

void DLiveOrientation::PostNcDestroy() {
    // Set before anything else, so that an Update() still waiting in its measurement gives up when
    // it resumes, and a late start tick does not start the update timer. ReleaseModeless() stays
    // last because the object may not outlive it.
    closing = true;
    m_startTimer->stop();
    m_updateTimer->stop();
    ReleaseModeless();
}

void DLiveOrientation::OnTimer(UINT_PTR id) {
    if (id == kStartTimer) {
        // A QTimer repeats by default; stopping it here makes the start delay a single shot.
        m_startTimer->stop();
        if (!closing)
            m_updateTimer->start(kUpdatePeriod);
        return;
    }
    // A false result can mean that this object was deleted during the measurement, so no member
    // may be touched after it.
    if (id == kUpdateTimer && Update())
        Paint();
}

int DLiveOrientation::TimerPeriod(UINT_PTR id) const {
    // An id that belongs to neither timer gives a null pointer here and so a period of 0.
    const QTimer* timer = Timer(id);
    return timer && timer->isActive() ? timer->interval() : 0;
}

QTimer* DLiveOrientation::Timer(UINT_PTR id) const {
    if (id == kStartTimer)
        return m_startTimer;
    return id == kUpdateTimer ? m_updateTimer : nullptr;
}

void DLiveOrientation::ShowLines(int count) {
    if (TextBox* box = Box())
        box->SetLines(count);
}

bool DLiveOrientation::Update() {
    // Without this test a tick arriving while a measurement pumps messages would start a second
    // measurement inside the first.
    if (updating || closing || !m_driver)
        return false;
    // The flag lives outside the object, so the guard can still reset it on return when the window
    // was deleted meanwhile.
    const FlagGuard guard(updating);
    UpdateData(true);
    const QString angUnit = Units::AngUnitName(Units::angunit);
    const QString distUnit = Units::DistUnitName(Units::distunit);

    // Turns null if the window is deleted during the measurement. It has to be tested before
    // closing, since reading a member of a deleted object is undefined.
    const QPointer<DLiveOrientation> alive(this);
    Vector orientation;
    Vector position;
    bool polar = false;
    const bool measured = m_driver->MeasureContinuous(orientation, position, polar);
    // The measurement pumps messages: the window may have been closed meanwhile.
    if (!alive || closing || !measured)
        return false;
    TextBox* box = Box();
    // The text box is fetched after the measurement, not before, so the pointer cannot be stale
    // from message handling.
    if (!box)
        return false;

    bool ok = false;
    // Accepts 1 to 19 with blanks around it: " 7 " gives 7, while "0", "20", "abc" and an empty
    // edit give 4. The edit itself is not corrected.
    int decimals = decimalPlaces.trimmed().toInt(&ok);
    if (!ok || decimals < 1 || decimals > kMostDecimals)
        decimals = kDefaultDecimals;
    // The rows run pitch, roll, yaw, which are x, z, y of the vector and not its own order.
    const QStringList attitude{
        QStringLiteral(" Pitch %1 %2 ").arg(AttitudeText(orientation.x, decimals), angUnit),
        QStringLiteral(" Roll  %1 %2 ").arg(AttitudeText(orientation.z, decimals), angUnit),
        QStringLiteral(" Yaw   %1 %2 ").arg(AttitudeText(orientation.y, decimals), angUnit)};

    // Orientation alone takes the first three rows; the other two modes put the position there.
    if (mode == 1) {
        for (int line = 0; line < 3; ++line)
            SetLine(line, attitude[line]);
        return true;
    }
    // In the polar case x is the distance, y the horizontal and z the vertical angle, so x alone
    // goes through the length conversion.
    if (polar) {
        double horizontal = position.y;
        double vertical = position.z;
        QString horizontalText;
        QString verticalText;
        Units::MakeAngleDisplayString(horizontal, vertical, &horizontalText, &verticalText,
                                      decimals);
        SetLine(0, QStringLiteral(" Dist  %1 %2 ").arg(Length(position.x, decimals), distUnit));
        SetLine(1, QStringLiteral(" Horiz %1 %2 ").arg(horizontalText, angUnit));
        SetLine(2, QStringLiteral(" Vert  %1 %2 ").arg(verticalText, angUnit));
    } else {
        SetLine(0, QStringLiteral(" X %1 %2 ").arg(Length(position.x, decimals), distUnit));
        SetLine(1, QStringLiteral(" Y %1 %2 ").arg(Length(position.y, decimals), distUnit));
        SetLine(2, QStringLiteral(" Z %1 %2 ").arg(Length(position.z, decimals), distUnit));
    }
    // The row count is checked as well, because a click during the measurement may have cut the
    // box to three rows while mode is still 0. The attitude then waits for a later update.
    if (mode == 0 && box->lines.size() == 6) {
        for (int line = 0; line < 3; ++line)
            SetLine(3 + line, attitude[line]);
    }
    return true;
}

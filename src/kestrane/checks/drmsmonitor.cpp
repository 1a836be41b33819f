/*
 * Shows an RMS value coloured against a warning level and an out level, and tells the caller
 * whether the point may be used. The dialog holds both levels in the display unit; they are
 * converted where they meet the owner or a caller, who work in metres. ShowRMS rereads the edits
 * on each call, so a typed change counts without an apply step. When the operator closes the
 * window, PostNcDestroy hands the settings to the owner before it lets go of the tracker and of
 * the owner.
 */
#include "kestrane/checks/drmsmonitor.h"

#include "framework/ui/messagebox.h"
#include "kestrane/checks/watchcontrol.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/units.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/newcolorstatic.h"
#include "ulvo/ulvoddx.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Shared by every RMS monitor of the process.
bool showing = false;

// Clears the flag on whichever way ShowRMS returns. It does not nest: an inner guard would clear
// the flag while the outer call still runs, so the flag has to be tested before a guard is made.
class ShowGuard {
public:
    ShowGuard() { showing = true; }
    ~ShowGuard() { showing = false; }
    ShowGuard(const ShowGuard&) = delete;
    ShowGuard& operator=(const ShowGuard&) = delete;
};

// Metres in one display unit: metres divided by it give the shown number, and the shown number
// times it gives metres. With a factor of 0.001, 0.00005 m shows as 0.05.
double DistanceFactor() {
    return Units::UnitToMeters[Units::distunit];
}

// The edits carry the colour of the level they hold.
void SetEditGround(QLineEdit* edit, COLORREF colour) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ColorFromRef(colour));
    edit->setPalette(palette);
}

} // namespace

DRMSMonitor::DRMSMonitor(TrackerWrapper* owner, ModelessDialogTracker& tracker, QWidget* parent)
    : Dialog(IDD, parent), ModelessDialogHelper(tracker, this), m_owner(owner),
      m_watch(new WatchControl(this)) {
    SetPersistKey(QStringLiteral("kestrane_rmsmonitordlg"));
    SetWindowText(QStringLiteral("RMS Monitor"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(300, 350);

    auto* warningLabel = new NewColorStatic;
    warningLabel->setText(QStringLiteral("Warning if >"));
    addControl(IDC_WARNING_LABEL, warningLabel, Place{0, 0});
    m_warningEdit = addEdit(IDC_WARNING, Place{0, 1});
    auto* outLabel = new NewColorStatic;
    outLabel->setText(QStringLiteral("Out if >"));
    addControl(IDC_OUT_LABEL, outLabel, Place{1, 0});
    m_outEdit = addEdit(IDC_OUT, Place{1, 1});
    addCheck(IDC_DONT_USE, QStringLiteral("Don't Use Out of Tol. Pt."), Place{2, 0, 1, 3});
    addStatic(IDC_STATIC, QStringLiteral("Show"), Place{3, 0});
    addEdit(IDC_DECIMALS, Place{3, 1});
    addStatic(IDC_STATIC, QStringLiteral("decimal places"), Place{3, 2});
    // Hidden: Enter in an edit goes to it, and it has no command.
    QPushButton* enter = addButton(IDC_DEFAULT, QStringLiteral("def"), Place{0, 3});
    enter->setEnabled(false);
    enter->hide();
}

DRMSMonitor* DRMSMonitor::OpenModeless(TrackerWrapper* owner, ModelessDialogTracker& tracker,
                                       int decimals, double warningMetres, double outMetres,
                                       bool dontUseOut) {
    auto* monitor = new DRMSMonitor(owner, tracker);
    // PostNcDestroy then deletes the object through deleteLater, so the caller must not delete the
    // returned pointer or rely on it after the window has closed.
    monitor->m_ownsItself = true;
    monitor->decimals = decimals;
    monitor->warningLevel = warningMetres / DistanceFactor();
    monitor->outLevel = outMetres / DistanceFactor();
    monitor->dontUse = dontUseOut ? 1 : 0;
    DlgFontCode::PreModelessWithFont(monitor);
    return monitor;
}

bool DRMSMonitor::OnInitDialog() {
    Dialog::OnInitDialog();
    SetEditGround(m_warningEdit, kYellow);
    SetEditGround(m_outEdit, kRed);
    PlaceWatch();
    m_watch->Init(this);
    m_watch->ConfigureFull();
    m_watch->boxes[0]->SetLines(lineCount);
    UlvoLang.Translate(this, 1);
    return true;
}

void DRMSMonitor::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_WARNING, warningLevel);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_OUT, outLevel);
    DDX_Check(dx, IDC_DONT_USE, dontUse);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_DECIMALS, decimals);
    DDV_MinMaxInt(dx, decimals, 0, kMaxDecimals);
}

void DRMSMonitor::OnOK() {}

void DRMSMonitor::OnCancel() {
    DestroyWindow();
}

void DRMSMonitor::PostNcDestroy() {
    // Closed by the operator, the settings go to the owner. Closed through
    // the tracker, the owner has taken them first or is going.
    if (ModelessDialogTracker* tracker = GetTracker()) {
        // Has to come before m_owner is cleared below, since StoreSettings does nothing without an
        // owner.
        StoreSettings();
        // Let go now, so the owner sees the monitor closed: the object
        // itself goes later.
        tracker->CloseDialog();
    }
    // The object can outlive its window until the deferred delete runs; with no owner, ShowRMS and
    // StoreSettings skip their calls to it.
    m_owner = nullptr;
    if (m_ownsItself)
        deleteLater();
}

// In toolbar mode a show is undone at once, so RestoreWindow leaves the monitor hidden as well.
// ShowRMS still judges values then; only the drawing is skipped.
void DRMSMonitor::setVisible(bool visible) {
    Dialog::setVisible(visible);
    if (visible && Units::toolBarModeOn)
        Dialog::setVisible(false);
}

void DRMSMonitor::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    Paint();
}

// Paint does nothing while the window is hidden, so text and colour set meanwhile are drawn here.
void DRMSMonitor::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    Paint();
}

// Takes metres. False means either that the point is out and the box is ticked, or that another
// ShowRMS is still running, in which case nothing is shown or judged. The owner gets the current
// levels before the value is judged.
bool DRMSMonitor::ShowRMS(double rms) {
    if (showing)
        return false;
    const ShowGuard guard;
    TakeControlValues();
    const double factor = DistanceFactor();
    if (m_owner) {
        m_owner->SetRMSMonitorThresholds(outLevel * factor, warningLevel * factor);
        m_owner->SetRMSDontUseOutOfTolerance(dontUse != 0);
    }
    SetLine(0, QString::asprintf("%.*f ", decimals, AdjustDoubleForRounding(rms / factor)) +
                   Units::DistUnitNames[Units::distunit] + QLatin1Char(' '));
    bool use = true;
    // A value equal to a level takes the milder colour. With levels 0.05 and 0.1 and a factor of
    // 0.001, 0.00007 m is yellow and 0.00012 m is red. A NaN fails the comparison and so ends up
    // red.
    if (rms <= outLevel * factor) {
        m_watch->SetBkColor(rms <= warningLevel * factor ? kGreen : kYellow);
    } else {
        m_watch->SetBkColor(kRed);
        MessageBeep(MB_ICONHAND);
        use = dontUse == 0;
    }
    Paint();
    return use;
}

void DRMSMonitor::SetMessageText(const QString& text) {
    SetLine(1, text);
    Paint();
}

void DRMSMonitor::ClearDisplay() {
    SetLine(0, QString());
    SetLine(1, QString());
    m_watch->SetBkColor(RefFromColor(QApplication::palette().color(QPalette::Button)));
    Paint();
}

void DRMSMonitor::MinimizeWindow() {
    hide();
}

void DRMSMonitor::RestoreWindow() {
    show();
}

// Reads the controls first, so edits typed since the last value was shown are included.
void DRMSMonitor::GetSettings(double& warningMetres, double& outMetres, bool& dontUseOut) {
    TakeControlValues();
    warningMetres = warningLevel * DistanceFactor();
    outMetres = outLevel * DistanceFactor();
    dontUseOut = dontUse != 0;
}

void DRMSMonitor::SetSettings(double warningMetres, double outMetres, bool dontUseOut) {
    warningLevel = warningMetres / DistanceFactor();
    outLevel = outMetres / DistanceFactor();
    dontUse = dontUseOut ? 1 : 0;
    // Without this the edits would keep their old text, and the next TakeControlValues would read
    // it back over the new settings.
    UpdateData(false);
}

void DRMSMonitor::StoreSettings() {
    if (!m_owner)
        return;
    TakeControlValues();
    m_owner->SetRMSDecimalPlaces(decimals);
    m_owner->SetRMSMonitorThresholds(outLevel * DistanceFactor(), warningLevel * DistanceFactor());
    m_owner->SetRMSDontUseOutOfTolerance(dontUse != 0);
}

void DRMSMonitor::Paint() {
    if (isMinimized() || !isVisible())
        return;
    m_watch->Draw(this);
}

// Reads each control on its own, and text that is not a usable number leaves that one member as it
// was. This lets ShowRMS run while the operator is halfway through typing. The levels are parsed
// with a decimal point whatever the system locale is.
void DRMSMonitor::TakeControlValues() {
    bool ok = false;
    const int decimalsRead = GetDlgItemText(IDC_DECIMALS).trimmed().toInt(&ok);
    if (ok && decimalsRead >= 0 && decimalsRead <= kMaxDecimals)
        decimals = decimalsRead;
    const double warningRead = QLocale::c().toDouble(GetDlgItemText(IDC_WARNING).trimmed(), &ok);
    // The parser accepts "inf" and "nan" as numbers, which would make the level comparisons
    // meaningless.
    if (ok && std::isfinite(warningRead))
        warningLevel = warningRead;
    const double outRead = QLocale::c().toDouble(GetDlgItemText(IDC_OUT).trimmed(), &ok);
    if (ok && std::isfinite(outRead))
        outLevel = outRead;
    dontUse = IsDlgButtonChecked(IDC_DONT_USE) != 0 ? 1 : 0;
}

void DRMSMonitor::PlaceWatch() {
    // The controls take the top of the window; the watch fills the rest,
    // and keeps its distances to the edges from here on.
    resize(std::max(320, minimumWidth()), std::max(380, minimumHeight()));
    QLayout* main = layout();
    // Forces the layout to run now; before that the item geometry read below would not be set.
    main->activate();
    const int gap = std::max(0, main->spacing());
    // QRect's bottom() is the last row inside the rectangle, hence the 1: a bottom of 119 and a
    // gap of 6 put the watch at 126.
    const int top = main->itemAt(0)->geometry().bottom() + 1 + gap;
    const QMargins edges = main->contentsMargins();
    m_watch->setGeometry(edges.left(), top, width() - edges.left() - edges.right(),
                         height() - top - edges.bottom());
}

TextBox* DRMSMonitor::Box() const {
    // Null while the watch has no boxes, which makes SetLine do nothing.
    return m_watch->boxes.GetSize() > 0 ? m_watch->boxes[0] : nullptr;
}

void DRMSMonitor::SetLine(int index, const QString& text) {
    TextBox* box = Box();
    if (box && index < box->lines.size())
        box->lines[index] = text;
}

#include "kestrane/core/drmsmonitor.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "ulvo/newcolorstatic.h"
#include "ulvo/ulvoddx.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace {

// Shared by every RMS monitor of the process.
bool showing = false;

double DistanceFactor() {
    return Units::MetersPerUnit(Units::distunit);
}

// The edits carry the colour of the level they hold.
void SetEditGround(QLineEdit* edit, COLORREF colour) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ColorFromRef(colour));
    edit->setPalette(palette);
}

// An edit at least as wide as the value it opens with, so the value shows
// whole instead of scrolled to its end.
void FitToText(QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    constexpr int kTextMargin = 2; // the edit's own, at each side of its text
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    const int width = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * kTextMargin + 1 +
                      text.left() + text.right() + contents.left() + contents.right();
    const QSize needed = edit->style()->sizeFromContents(
        QStyle::CT_LineEdit, &option, QSize(width, edit->fontMetrics().height()), edit);
    edit->setMinimumWidth(std::max(edit->minimumWidth(), needed.width()));
}

} // namespace

DRMSMonitor::DRMSMonitor(TrackerWrapper* owner, ModelessDialogTracker& tracker, QWidget* parent)
    : WatchWindow(IDD, QStringLiteral("kestrane_rmsmonitordlg"), QStringLiteral("RMS Monitor"),
                  &tracker, parent),
      m_owner(owner) {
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
    // Enter in an edit goes to it, and it has no command.
    AddHiddenDefault(IDC_DEFAULT, QStringLiteral("def"), Place{0, 3});
}

DRMSMonitor* DRMSMonitor::OpenModeless(TrackerWrapper* owner, ModelessDialogTracker& tracker,
                                       int decimals, double warningMetres, double outMetres,
                                       bool dontUseOut) {
    auto* monitor = new DRMSMonitor(owner, tracker);
    monitor->decimals = decimals;
    monitor->GiveLevels(warningMetres, outMetres);
    monitor->dontUse = dontUseOut ? 1 : 0;
    monitor->ShowModeless();
    return monitor;
}

bool DRMSMonitor::OnInitDialog() {
    Dialog::OnInitDialog();
    SetEditGround(m_warningEdit, kYellow);
    SetEditGround(m_outEdit, kRed);
    FitToText(m_warningEdit);
    FitToText(m_outEdit);
    SetUpWatch(320, 380, lineCount);
    UlvoLang.Translate(this, 1);
    return true;
}

void DRMSMonitor::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_WARNING, warningLevel);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_OUT, outLevel);
    DDX_Check(dx, IDC_DONT_USE, dontUse);
    ExchangeDecimals(dx, IDC_DECIMALS, decimals);
}

void DRMSMonitor::OnOK() {}

void DRMSMonitor::OnCancel() {
    DestroyWindow();
}

void DRMSMonitor::PostNcDestroy() {
    // Closed by the operator, the settings go to the owner. Closed through
    // the tracker, the owner has taken them first or is going.
    if (GetTracker())
        StoreSettings();
    m_owner = nullptr;
    ReleaseModeless();
}

void DRMSMonitor::setVisible(bool visible) {
    Dialog::setVisible(visible);
    if (visible && Units::toolBarModeOn)
        Dialog::setVisible(false);
}

bool DRMSMonitor::ShowRMS(double rms) {
    if (showing)
        return false;
    const FlagGuard guard(showing);
    TakeControlValues();
    const double factor = DistanceFactor();
    if (m_owner) {
        m_owner->SetRMSMonitorThresholds(m_outMetres, m_warningMetres);
        m_owner->SetRMSDontUseOutOfTolerance(dontUse != 0);
    }
    // An RMS that is not known shows as such, and is out of tolerance.
    const QString value =
        std::isfinite(rms)
            ? QString::asprintf("%.*f ", decimals, AdjustDoubleForRounding(rms / factor))
            : QStringLiteral("--- ");
    SetLine(0, value + Units::DistUnitName(Units::distunit) + QLatin1Char(' '));
    bool use = true;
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

void DRMSMonitor::GetSettings(double& warningMetres, double& outMetres, bool& dontUseOut) {
    TakeControlValues();
    warningMetres = m_warningMetres;
    outMetres = m_outMetres;
    dontUseOut = dontUse != 0;
}

void DRMSMonitor::SetSettings(double warningMetres, double outMetres, bool dontUseOut) {
    GiveLevels(warningMetres, outMetres);
    dontUse = dontUseOut ? 1 : 0;
    UpdateData(false);
}

void DRMSMonitor::StoreSettings() {
    if (!m_owner)
        return;
    TakeControlValues();
    m_owner->SetRMSDecimalPlaces(decimals);
    m_owner->SetRMSMonitorThresholds(m_outMetres, m_warningMetres);
    m_owner->SetRMSDontUseOutOfTolerance(dontUse != 0);
}

void DRMSMonitor::TakeControlValues() {
    ReadDecimals(IDC_DECIMALS, decimals);
    ReadNumber(IDC_WARNING, warningLevel);
    ReadNumber(IDC_OUT, outLevel);
    dontUse = IsDlgButtonChecked(IDC_DONT_USE) != 0 ? 1 : 0;
    const double factor = DistanceFactor();
    const auto inMetres = [factor](double level) { return level * factor; };
    m_warningMetres =
        KeptUnlessEdited(m_warningGivenMetres, m_warningGiven, warningLevel, inMetres);
    m_outMetres = KeptUnlessEdited(m_outGivenMetres, m_outGiven, outLevel, inMetres);
}

void DRMSMonitor::GiveLevels(double warningMetres, double outMetres) {
    m_warningMetres = m_warningGivenMetres = warningMetres;
    m_outMetres = m_outGivenMetres = outMetres;
    warningLevel = m_warningGiven = warningMetres / DistanceFactor();
    outLevel = m_outGiven = outMetres / DistanceFactor();
}

/*
 * Runs a fit interactively on a GeomFit and a profile store that the caller owns. Choosing a
 * profile, editing its settings, ticking a point or pressing Fit all end in RunFit, which fits
 * again and redraws table and results from the fit object. The dialog keeps no copy of points or
 * profile, so changes reach the fit at once, while the store is written only in OnOK. Filling the
 * table raises the same signal as a tick by the operator, and m_filling keeps the two apart.
 */
#include "plimbar/dbasefitdlg.h"

#include "framework/ui/messagebox.h"
#include "plimbar/fitinput.h"
#include "plimbar/geomfit.h"
#include "plimbar/gfitprofilewrapper.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

// Item data of the profile list for the fit's own profile, when the store
// has none of its name.
constexpr UINT_PTR kOwnProfile = ~UINT_PTR(0);

} // namespace

DBaseFitDlg::DBaseFitDlg(GeomFit& fit, GFitProfileWrapper& profiles, QWidget* parent)
    : Dialog(IDD, parent), m_fit(fit), m_profiles(profiles) {
    SetPersistKey(QStringLiteral("plimbar_dbasefitdlg"));
    SetWindowText(fit.GetTitle());
    addStatic(IDC_STATIC, QStringLiteral("Fit Profile"), Place{0, 0});
    addCombo(IDC_FIT_PROFILE, false, Place{0, 1});
    addButton(IDC_PROFILE_SETTINGS, QStringLiteral("Settings"), Place{0, 2});
    addButton(IDC_FIT, QStringLiteral("Fit"), Place{0, 3});

    m_points = new QTableWidget(0, ColumnCount, this);
    m_points->setHorizontalHeaderLabels({PlimbarText("Use"), PlimbarText("Name"),
                                         QStringLiteral("X"), QStringLiteral("Y"),
                                         QStringLiteral("Z"), PlimbarText("Deviation")});
    m_points->horizontalHeader()->setStretchLastSection(true);
    // Stops text editing in the cells; the check boxes of the Use column depend on their item
    // flags and can still be toggled.
    m_points->setEditTriggers(QAbstractItemView::NoEditTriggers);
    addControl(IDC_POINTS, m_points, Place{1, 0, 1, 4});
    connect(m_points, &QTableWidget::cellChanged, this, &DBaseFitDlg::OnPointChanged);

    m_results = new QPlainTextEdit(this);
    m_results->setReadOnly(true);
    addControl(IDC_RESULTS, m_results, Place{2, 0, 1, 4});

    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    OnSelChange(IDC_FIT_PROFILE, [this] { OnProfileChosen(); });
    OnCommand(IDC_PROFILE_SETTINGS, [this] { OnProfileSettings(); });
    OnCommand(IDC_FIT, [this] { RunFit(); });
}

// A profile made for another fit type is ignored and the fit keeps its own. The profile must be
// set and m_fitOnOpen stored before DoModal, because OnInitDialog reads both.
int DBaseFitDlg::PopDialogModal(bool fitOnOpen, int profileIndex) {
    m_fitOnOpen = fitOnOpen;
    const GFitProfile* start = m_profiles.GetAt(profileIndex);
    if (start && start->isCompatible(m_fit.GetFitType()))
        m_fit.SetProfile(*start);
    DlgFontCode::PreModalWithFont(this);
    return DoModal() == IDOK ? 1 : 0;
}

// The profile list, point table and results are filled after Translate has run. Without a fit on
// opening, the table and results still show the state in which the fit arrived.
bool DBaseFitDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 1);
    FillProfiles();
    if (m_fitOnOpen)
        RunFit();
    else {
        ShowPoints();
        ShowResults();
    }
    return true;
}

// Lists the compatible profiles and picks the one named like the fit's own. If the store holds
// that name unselected at index 2 and selected at index 5, the first match is taken at 2 and then
// replaced at 5; chosenSelected keeps later matches from replacing it again.
void DBaseFitDlg::FillProfiles() {
    ComboResetContent(IDC_FIT_PROFILE);
    const int type = m_fit.GetFitType();
    const QString& own = m_fit.GetProfile().GetName();
    int chosen = -1;
    bool chosenSelected = false;
    for (int i = 0; i < m_profiles.GetSize(); ++i) {
        const GFitProfile* p = m_profiles.GetAt(i);
        if (!p->isCompatible(type))
            continue;
        const int item = ComboAddString(IDC_FIT_PROFILE, p->GetName());
        // Incompatible profiles are skipped, so the item's position differs from the store index.
        // The index travels as item data for ChosenProfile to read back.
        ComboSetItemData(IDC_FIT_PROFILE, item, UINT_PTR(i));
        // The store's profile of the fit's name; the selected one of them
        // when there are several.
        if (StringHelper::NameCompare(p->GetName(), own) &&
            (chosen < 0 || (p->IsSelected() && !chosenSelected))) {
            chosen = item;
            chosenSelected = p->IsSelected();
        }
    }
    // No stored profile has the fit's name, so its own profile gets an entry, marked as having no
    // store index.
    if (chosen < 0) {
        chosen = ComboAddString(IDC_FIT_PROFILE, own);
        ComboSetItemData(IDC_FIT_PROFILE, chosen, kOwnProfile);
    }
    ComboSetCurSel(IDC_FIT_PROFILE, chosen);
}

// Turns both an empty choice and the own-profile marker into -1, so that callers can pass the
// result to GetAt and test for null.
int DBaseFitDlg::ChosenProfile() const {
    const int item = ComboGetCurSel(IDC_FIT_PROFILE);
    const UINT_PTR data = ComboGetItemData(IDC_FIT_PROFILE, item);
    return item < 0 || data == kOwnProfile ? -1 : int(data);
}

// The fit's own entry has no stored profile behind it; the fit then keeps its current profile and
// is only run again.
void DBaseFitDlg::OnProfileChosen() {
    if (const GFitProfile* p = m_profiles.GetAt(ChosenProfile()))
        m_fit.SetProfile(*p);
    RunFit();
}

// The settings dialog edits the fit's profile, not the stored one. The store sees the change only
// on OK.
void DBaseFitDlg::OnProfileSettings() {
    if (m_fit.GetProfile().PopSettingsDlg(QString(), QString(), this))
        RunFit();
}

// The outcome is not taken from Fit's return value: ShowPoints and ShowResults ask IsFitted, so a
// failed fit shows dashes for deviations and disables OK.
void DBaseFitDlg::RunFit() {
    FitSummary summary;
    m_fit.Fit(true, summary);
    ShowPoints();
    ShowResults();
}

void DBaseFitDlg::ShowPoints() {
    // setItem emits cellChanged. Without this flag, filling the Use column would call
    // OnPointChanged, which fits again and refills the table from within this loop.
    m_filling = true;
    m_points->setRowCount(m_fit.GetNumPts());
    const int decimals = m_fit.GetDisplayPrecision();
    const auto number = [&](double inches) {
        // Coordinates are held in inches and scaled only for display: 1.5 with a factor of 25.4
        // and three decimals reads "38.100".
        return QString::number(inches * m_fit.display_DistUnitFactor(), 'f', decimals);
    };
    for (int row = 0; row < m_fit.GetNumPts(); ++row) {
        const GeomFit::FitPoint& p = m_fit.GetPt(row);
        auto* use = new QTableWidgetItem;
        use->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        use->setCheckState(p.used ? Qt::Checked : Qt::Unchecked);
        m_points->setItem(row, ColumnUse, use);
        m_points->setItem(row, ColumnName, new QTableWidgetItem(p.name));
        m_points->setItem(row, ColumnX, new QTableWidgetItem(number(p.xyz.x)));
        m_points->setItem(row, ColumnY, new QTableWidgetItem(number(p.xyz.y)));
        m_points->setItem(row, ColumnZ, new QTableWidgetItem(number(p.xyz.z)));
        m_points->setItem(
            row, ColumnDeviation,
            new QTableWidgetItem(m_fit.IsFitted() ? number(p.deviation) : QStringLiteral("-")));
    }
    m_filling = false;
}

void DBaseFitDlg::ShowResults() {
    QStringList lines;
    m_fit.ReportStats(lines);
    m_fit.ReportResults(lines);
    m_results->setPlainText(lines.join(QLatin1Char('\n')));
    EnableItem(IDOK, m_fit.IsFitted());
}

// Table rows follow the fit's point order, so the row is also the point index. Fitting again
// rebuilds the items, so the check state is read before RunFit.
void DBaseFitDlg::OnPointChanged(int row, int column) {
    if (m_filling || column != ColumnUse)
        return;
    m_fit.SetPtUsed(row, m_points->item(row, column)->checkState() == Qt::Checked);
    RunFit();
}

// An unfitted state gets one more attempt; if that fails too, the error is shown and the dialog
// stays open.
void DBaseFitDlg::OnOK() {
    if (!m_fit.IsFitted()) {
        RunFit();
        if (!m_fit.IsFitted()) {
            MessageBox(this, m_fit.GetLastError(), m_fit.GetTitle(), MB_OK | MB_ICONERROR);
            return;
        }
    }
    // For the fit's own entry there is no stored profile, so nothing is written back. Otherwise
    // the name for SelectProfile is read after the assignment, so it is the name the stored
    // profile then has.
    if (GFitProfile* stored = m_profiles.GetAt(ChosenProfile())) {
        *stored = m_fit.GetProfile();
        m_profiles.SelectProfile(m_fit.GetFitType(), stored->GetName());
    }
    EndDialog(IDOK);
}

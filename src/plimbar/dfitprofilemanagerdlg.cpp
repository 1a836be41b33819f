/*
 * Lets the operator add, copy, rename, edit and delete the profiles of a store. ManageProfiles
 * starts the dialog on clones of the stored profiles and takes the edited set back only after OK,
 * together with the selected index. Inside the dialog, list rows and m_profiles run in parallel,
 * so a row number is also an index. Each change therefore goes to m_profiles first and is followed
 * by FillList, which rebuilds the rows.
 */
#include "plimbar/dfitprofilemanagerdlg.h"

#include "framework/ui/messagebox.h"
#include "plimbar/displayunits.h"
#include "plimbar/fitinput.h"
#include "plimbar/gfitprofilewrapper.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <QListWidget>
#include <algorithm>
#include <cmath>

namespace {

// The name is a key for PlimbarText and is translated where it is shown, not in the table.
struct KindName {
    int kind;
    const char* name;
};
// Serves both the list texts and the type combo. The combo follows this order and starts on the
// first entry.
constexpr KindName kKinds[] = {{GFitCircle, "Circle"},         {GFitCylinder, "Cylinder"},
                               {GFitPlane, "Plane"},           {GFitSphere, "Sphere"},
                               {GFitParaboloid, "Paraboloid"}, {GFitLine, "Line"}};

// A kind that is not in the table is shown as its number, so its profile can still be told apart
// in the list.
QString KindText(int kind) {
    for (const KindName& k : kKinds) {
        if (k.kind == kind)
            return PlimbarText(k.name);
    }
    return QString::number(kind);
}

} // namespace

// The store takes over a whole new set of profiles on OK, so a profile pointer obtained before the
// call no longer refers to a stored profile afterwards. On Cancel the set and the selected index
// stay as they were.
bool GFitProfileWrapper::ManageProfiles(double lengthScale, QWidget* parent) {
    std::vector<const GFitProfile*> profiles;
    for (const auto& p : m_profiles)
        profiles.push_back(p.get());
    DFitProfileManagerDlg dialog(profiles, m_selectedIndex, parent);
    // The profile dialogs opened from the manager show lengths scaled.
    FitDisplayUnits& units = CurrentFitDisplayUnits();
    // The display units are shared state that the settings dialogs read when they open, so the
    // scale is set only while this dialog runs. A factor of 25.4 with a scale of 2 becomes 50.8; a
    // zero, negative or non-finite scale is ignored.
    const FitDisplayUnits kept = units;
    if (std::isfinite(lengthScale) && lengthScale > 0.0)
        units.perInch *= lengthScale;
    DlgFontCode::PreModalWithFont(&dialog);
    const int answer = dialog.DoModal();
    // Restored before the answer is looked at, so that Cancel puts the units back as well.
    units = kept;
    if (answer != IDOK)
        return false;
    m_profiles = dialog.TakeProfiles();
    m_selectedIndex = dialog.Selected();
    return true;
}

DFitProfileManagerDlg::DFitProfileManagerDlg(const std::vector<const GFitProfile*>& profiles,
                                             int selected, QWidget* parent)
    : Dialog(IDD, parent), m_selected(selected) {
    for (const GFitProfile* p : profiles) {
        m_profiles.push_back(CloneFitProfile(*p));
        // The selected mark is carried over explicitly, so it does not depend on what
        // CloneFitProfile copies.
        m_profiles.back()->SetSelected(p->IsSelected());
    }
    SetPersistKey(QStringLiteral("plimbar_dfitprofilemanagerdlg"));
    SetWindowText(QStringLiteral("Fit Profiles"));
    m_list = new QListWidget(this);
    addControl(IDC_PROFILE_LIST, m_list, Place{0, 0, 6, 1});
    addButton(IDC_SETTINGS, QStringLiteral("Settings"), Place{0, 1, 1, 2});
    addButton(IDC_DELETE, QStringLiteral("Delete"), Place{1, 1, 1, 2});
    addStatic(IDC_STATIC, QStringLiteral("Name"), Place{2, 1});
    addEdit(IDC_NEW_NAME, Place{2, 2});
    addButton(IDC_RENAME, QStringLiteral("Rename"), Place{3, 1, 1, 2});
    addButton(IDC_COPY, QStringLiteral("Copy"), Place{4, 1, 1, 2});
    addCombo(IDC_NEW_TYPE, false, Place{5, 1});
    addButton(IDC_ADD, QStringLiteral("Add"), Place{5, 2});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    OnCommand(IDC_ADD, [this] { OnAdd(); });
    OnCommand(IDC_COPY, [this] { OnCopy(); });
    OnCommand(IDC_RENAME, [this] { OnRename(); });
    OnCommand(IDC_SETTINGS, [this] { OnSettings(); });
    OnCommand(IDC_DELETE, [this] { OnDelete(); });
}

DFitProfileManagerDlg::~DFitProfileManagerDlg() = default;

bool DFitProfileManagerDlg::OnInitDialog() {
    for (const KindName& k : kKinds) {
        const int item = ComboAddString(IDC_NEW_TYPE, PlimbarText(k.name));
        ComboSetItemData(IDC_NEW_TYPE, item, UINT_PTR(k.kind));
    }
    ComboSetCurSel(IDC_NEW_TYPE, 0);
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 1);
    FillList(m_selected);
    return true;
}

// Rebuilds every row and then makes the given one current. A row outside the list, such as -1 when
// no profile is left, is passed over.
void DFitProfileManagerDlg::FillList(int row) {
    m_list->clear();
    for (const auto& p : m_profiles)
        m_list->addItem(QStringLiteral("%1 (%2)").arg(p->GetName(), KindText(p->GetProfileType())));
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
}

int DFitProfileManagerDlg::CurrentRow() const {
    return m_list->currentRow();
}

// Answers the trimmed name, or an empty string once the operator has been told why it was refused.
// skip is the row being renamed: with three profiles and skip 1, only rows 0 and 2 are compared,
// so a profile may keep its own name. Adding and copying pass -1, which matches no row.
QString DFitProfileManagerDlg::NewName(int skip) {
    const QString name = GetDlgItemText(IDC_NEW_NAME).trimmed();
    if (name.isEmpty()) {
        MessageBox(this, PlimbarText("Enter a name for the fit profile."), GetWindowText(),
                   MB_OK | MB_ICONEXCLAMATION);
        return QString();
    }
    for (int i = 0; i < int(m_profiles.size()); ++i) {
        if (i != skip && StringHelper::NameCompare(m_profiles[size_t(i)]->GetName(), name)) {
            MessageBox(this,
                       QStringLiteral("%1 \"%2\"")
                           .arg(PlimbarText("A fit profile of this name exists already:"), name),
                       GetWindowText(), MB_OK | MB_ICONEXCLAMATION);
            return QString();
        }
    }
    return name;
}

void DFitProfileManagerDlg::OnAdd() {
    const QString name = NewName(-1);
    if (name.isEmpty())
        return;
    const int kind = int(ComboGetItemData(IDC_NEW_TYPE, ComboGetCurSel(IDC_NEW_TYPE)));
    // The factory may answer null for a kind, and then nothing is added.
    std::unique_ptr<GFitProfile> profile(CreateFitProfile(kind));
    if (!profile)
        return;
    profile->SetName(name);
    m_profiles.push_back(std::move(profile));
    FillList(int(m_profiles.size()) - 1);
}

// Checks for a row before asking for the name, so that no message about the name appears when
// there is nothing to copy. The new profile goes to the end and becomes the current row.
void DFitProfileManagerDlg::OnCopy() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QString name = NewName(-1);
    if (name.isEmpty())
        return;
    std::unique_ptr<GFitProfile> copy = CloneFitProfile(*m_profiles[size_t(row)]);
    copy->SetName(name);
    m_profiles.push_back(std::move(copy));
    FillList(int(m_profiles.size()) - 1);
}

// The name is changed in place, so the profile keeps its position and the same row stays current.
void DFitProfileManagerDlg::OnRename() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QString name = NewName(row);
    if (name.isEmpty())
        return;
    m_profiles[size_t(row)]->SetName(name);
    FillList(row);
}

// The list is rebuilt only after OK in the settings dialog; Cancel there changed nothing to show.
void DFitProfileManagerDlg::OnSettings() {
    const int row = CurrentRow();
    if (row >= 0 && m_profiles[size_t(row)]->PopSettingsDlg(QString(), QString(), this))
        FillList(row);
}

void DFitProfileManagerDlg::OnDelete() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QString text =
        QStringLiteral("%1 \"%2\"?")
            .arg(PlimbarText("Delete the fit profile"), m_profiles[size_t(row)]->GetName());
    // The second button, No, is the default, so pressing Enter does not delete.
    if (MessageBox(this, text, GetWindowText(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES)
        return;
    m_profiles.erase(m_profiles.begin() + row);
    // The row that moves up becomes current, or the new last one if the end was deleted: removing
    // row 2 of three gives min(2, 1) = 1. Removing the only profile gives -1, which FillList
    // passes over.
    FillList(std::min(row, int(m_profiles.size()) - 1));
}

// The row current at OK becomes the store's selected index in ManageProfiles; with no current row
// that is -1.
void DFitProfileManagerDlg::OnOK() {
    m_selected = CurrentRow();
    EndDialog(IDOK);
}

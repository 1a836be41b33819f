/*
 * Shows the measurement profiles in a grid and lets the user add, delete, import, export and reset
 * them and give them quick-select slots. The commands change a working copy made when the dialog
 * opens, with its own copy of the fit profiles, and the grid is filled from that copy. OK reads
 * the grid into the copy and moves the result to the store, or builds the defaults there afresh if
 * they were restored; Cancel drops the copy. Grid rows and profiles are matched by position, with
 * row 0 as the heading, except on a right click, which goes by name.
 */
#include "vantorel/profiles/dmeasprofiles.h"

#include "framework/grid/gridtypes.h"
#include "framework/ui/filedialog.h"
#include "framework/ui/messagebox.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/profilegrids.h"
#include "plimbar/gfitprofilewrapper.h"
#include "ulvo/clipboard.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/dnamedlg.h"
#include "vantorel/profiles/dmeasprofimportoptions.h"
#include "vantorel/profiles/dsetmpquickselect.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QFileInfo>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <stdexcept>

namespace {

// Quick-select slots run from 1 to 4; an image index outside that range is treated as no slot,
// written as 0.
constexpr int kFirstQuickSelect = 1;
constexpr int kLastQuickSelect = 4;

// Shared by import and export, which differ in the open flag, the title and the filter. The title
// is translated here, so callers pass the plain text.
FileDialogRequest ProfileFileRequest(bool open, const char* title, const char* filter,
                                     const QString& folder) {
    FileDialogRequest request;
    request.open = open;
    request.title = QString::asprintf("%s", qUtf8Printable(Tr(title)));
    request.filter = QString::fromUtf8(filter);
    request.defaultExtension = QStringLiteral("msp");
    request.fileName = QStringLiteral("*.msp");
    request.initialFolder = folder;
    return request;
}

} // namespace

// Builds the controls and connects the commands. The working copy does not exist yet: it is made
// in OnInitDialog, and the command handlers rely on it without testing.
DMeasProfiles::DMeasProfiles(MeasProfileWrapper& store, QWidget* parent)
    : VantorelDialog(IDD, parent), m_store(store), m_grid(new CGridCtrl(this)) {
    SetWindowText(QStringLiteral("Measurement Profiles"));
    KeepWindowRect(QString::fromLatin1(kPersistKey), kFixedSize);

    m_grid->SetDlgCtrlID(IDC_PROFILE_GRID);
    addControl(IDC_PROFILE_GRID, m_grid, Place{0, 0, 6, 4});
    addButton(IDC_ADD, QStringLiteral("Add"), Place{0, 4});
    addButton(IDC_DELETE, QStringLiteral("Delete"), Place{1, 4});
    addButton(IDC_EXPORT_SELECTED, QStringLiteral("Export\nSelected"), Place{2, 4});
    addButton(IDC_TRANSLATE_NAMES, QStringLiteral("Translate Profile Names"), Place{3, 4});
    addButton(IDC_DEF, QStringLiteral("Def"), Place{4, 4});
    addButton(IDC_IMPORT, QStringLiteral("Import"), Place{6, 0});
    addButton(IDC_EXPORT, QStringLiteral("Export"), Place{6, 1});
    addButton(IDC_RESTORE_DEFAULTS, QStringLiteral("Restore Defaults"), Place{6, 2});
    addStatic(IDC_CLICK_NOTE,
              QStringLiteral("Left Click a Row to Copy Profile Name to Clipboard (MP shortcut)"),
              Place{7, 0, 1, 4});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    // Enter ends nothing: the hidden default button takes it.
    const int pushButtons[] = {IDC_ADD,    IDC_DELETE, IDC_EXPORT_SELECTED,
                               IDC_IMPORT, IDC_EXPORT, IDC_RESTORE_DEFAULTS,
                               IDOK,       IDCANCEL};
    for (int id : pushButtons)
        static_cast<QPushButton*>(GetDlgItem(id))->setAutoDefault(false);
    auto* def = static_cast<QPushButton*>(GetDlgItem(IDC_DEF));
    def->setDefault(true);
    for (int id : {IDC_DEF, IDC_TRANSLATE_NAMES}) {
        EnableItem(id, false);
        ShowItem(id, false);
    }

    OnCommand(IDC_ADD, [this] { OnAdd(); });
    OnCommand(IDC_DELETE, [this] { OnDelete(); });
    OnCommand(IDC_IMPORT, [this] { OnImport(); });
    OnCommand(IDC_EXPORT, [this] { OnExport(); });
    OnCommand(IDC_RESTORE_DEFAULTS, [this] { OnRestoreDefaults(); });
    OnCommand(IDC_DEF, [] {});
    OnCommand(IDC_TRANSLATE_NAMES, [this] { OnTranslateProfileNames(); });
    OnCommand(IDC_EXPORT_SELECTED, [this] { OnExportSelected(); });
    connect(m_grid, &GridCtrlBase::notified, this, &DMeasProfiles::OnGridNotified);
}

DMeasProfiles::~DMeasProfiles() = default;

// Makes the working copy and fills the grid from it. A store without profiles ends the dialog at
// once with 0.
bool DMeasProfiles::OnInitDialog() {
    Dialog::OnInitDialog();
    SetSmallIcon();
    // Tied to the four edges, the grid takes up the change in size, while the buttons keep their
    // size and follow the right or bottom edge.
    m_anchors.SetAnchors(this, IDC_PROFILE_GRID,
                         DialogAnchorMgr::kLeft | DialogAnchorMgr::kTop | DialogAnchorMgr::kRight |
                             DialogAnchorMgr::kBottom);
    for (int id : {IDC_IMPORT, IDC_EXPORT, IDC_RESTORE_DEFAULTS, IDC_CLICK_NOTE})
        m_anchors.SetAnchors(this, id, DialogAnchorMgr::kBottom);
    for (int id : {int(IDOK), int(IDCANCEL)})
        m_anchors.SetAnchors(this, id, DialogAnchorMgr::kRight | DialogAnchorMgr::kBottom);
    for (int id : {IDC_ADD, IDC_DELETE, IDC_EXPORT_SELECTED, IDC_TRANSLATE_NAMES, IDC_DEF})
        m_anchors.SetAnchors(this, id, DialogAnchorMgr::kRight);
    // Taken after the anchors are set and before the window is resized below, as later moves are
    // worked out from this state.
    m_anchors.TakeInitialSnapshot();

    m_defaultsRestored = false;
    // The working copy's defaults take their fit profiles from a copy: the
    // program's fit profiles change only on OK.
    m_workingFits = std::make_unique<GFitProfileWrapper>();
    if (const GFitProfileWrapper* fits = m_store.FitProfiles())
        for (int i = 0; i < fits->GetSize(); ++i)
            m_workingFits->AddProfile(*fits->GetAt(i), false);
    m_workingCopy = std::make_unique<MeasProfileWrapper>(m_store);
    // Set before any command can build defaults, so that restoring them in the copy draws on the
    // copied fits.
    m_workingCopy->SetFitProfiles(m_workingFits.get());
    if (m_workingCopy->profiles.GetSize() == 0) {
        DropWorkingCopy();
        EndDialog(0);
        return false;
    }
    // The grid is filled and the texts translated before the width is measured, because both
    // decide how much room is needed.
    RebuildGrid();
    UlvoLang.Translate(this, 1);
    HoldInitialWidth();
    return true;
}

// Expects a filled grid, as its minimum size is taken from the virtual width and height of the
// cells.
void DMeasProfiles::HoldInitialWidth() {
    // The window opens as wide as the grid's columns, every one in view, and
    // as tall as its rows where the screen has room for them beside the
    // title bar; then its width is held and it can only grow taller.
    const int scrollBar = m_grid->verticalScrollBar()->sizeHint().width();
    // The frame counts on both sides and the scroll bar is included although it may be hidden: 600
    // for the columns, a frame of 1 and a bar of 17 give 619.
    m_grid->setMinimumWidth(int(m_grid->GetVirtualWidth()) + 2 * m_grid->frameWidth() + scrollBar);
    const int rows = int(m_grid->GetVirtualHeight()) + 2 * m_grid->frameWidth();
    m_grid->setMinimumHeight(rows);
    if (const QScreen* shownOn = screen()) {
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        const int room = shownOn->availableGeometry().height() - titleBar;
        // What the whole layout needs beyond the free screen height is taken from the grid alone.
        // With 1200 needed, room for 1000 and rows of 900, the grid's minimum becomes 700 and the
        // rest is scrolled.
        const int overflow = layout()->totalMinimumSize().height() - room;
        if (overflow > 0)
            m_grid->setMinimumHeight(std::max(rows - overflow, 0));
    }
    adjustSize();
    m_initialRect = geometry();
    if (m_initialRect.isNull())
        return;
    // Minimum and maximum width are made equal, which fixes the width; the height has a lower
    // limit and no upper one.
    setMinimumSize(m_initialRect.width(), m_initialRect.height());
    setMaximumWidth(m_initialRect.width());
}

void DMeasProfiles::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    m_anchors.UpdateControlsForCurrentDialogSize();
}

void DMeasProfiles::RebuildGrid() {
    m_workingCopy->BuildProfileGrid(*m_grid, 1, 1);
    m_grid->AutoSizeColumns();
}

// Turns the focused grid row into a profile index: row 3 is profile 2. The heading row, no focus
// and a row past the end give -1, which callers have to test. It holds as long as the rows stand
// in the order of the profiles.
int DMeasProfiles::SelectedProfile() const {
    const int index = m_grid->GetFocusCell().row - 1;
    return index >= 0 && index < m_workingCopy->profiles.GetSize() ? index : -1;
}

// Adds a copy of the selected profile, or of the first one if none is selected, under a name that
// is not yet taken. Cancelling or an empty name adds nothing.
void DMeasProfiles::OnAdd() {
    MeasProfileWrapper& copy = *m_workingCopy;
    DNameDlg nameDialog(this);
    nameDialog.caption = Tr("New Measurement Profile");
    nameDialog.name = Tr("My Profile");
    // The suggestion is made unique with asterisks: if "My Profile" and "My Profile*" exist, "My
    // Profile**" is offered.
    while (copy.ProfileNameExists(nameDialog.name, -1))
        nameDialog.name += QLatin1Char('*');
    if (nameDialog.DoModal() != IDOK || nameDialog.name.isEmpty())
        return;
    QString name = nameDialog.name;
    // Checked again, because the user may have typed a name that is already in the list.
    while (copy.ProfileNameExists(name, -1))
        name += QLatin1Char('*');
    const int selected = SelectedProfile();
    const int source = selected >= 0 ? selected : 0;
    const int added = copy.AddProfile(*copy.profiles[source]);
    if (added < 0)
        return;
    // Looked up by the returned index after adding; a negative index means that nothing was added.
    MProfile& profile = *copy.profiles[added];
    profile.name = name;
    int image = profile.GetImageIndex();
    try {
        ProfileGrids::AddProfileRow(*m_grid, profile.name, profile.targetChoice,
                                    profile.acquisitionChoice, profile.operationChoice, image,
                                    profile.show);
    } catch (const std::invalid_argument&) {
        // A choice outside its options: the grid shows the list afresh.
        RebuildGrid();
    }
}

// The last profile cannot be deleted, so the list does not become empty here. The grid is built
// again because the rows after the deleted one move up.
void DMeasProfiles::OnDelete() {
    if (m_workingCopy->profiles.GetSize() < 2)
        return;
    const int selected = SelectedProfile();
    if (selected < 0)
        return;
    m_workingCopy->RemoveMeasureProfile(selected);
    RebuildGrid();
}

// Rebuilds the defaults in the working copy for display; the store is untouched. The flag makes
// OnOK build them again in the store instead of copying.
void DMeasProfiles::OnRestoreDefaults() {
    m_defaultsRestored = true;
    MeasProfileWrapper& copy = *m_workingCopy;
    copy.RemoveAllProfiles();
    // Acquisitions and operations come before the profiles, which are put together from them.
    copy.BuildDefaultAcquisitions();
    copy.BuildDefaultOperations();
    copy.BuildDefaultProfiles();
    copy.AddMissingDefaultProfiles();
    RebuildGrid();
}

// Reads a file into the working copy, in replace mode through a call of its own. Cancelling the
// file choice or the options leaves the copy as it was.
void DMeasProfiles::OnImport() {
    const std::optional<QString> path = GetFilePath(
        ProfileFileRequest(true, "Select Measurement Profile File",
                           "Measurement Profiles (*.msp)|*.msp|", m_workingCopy->profileFileName),
        this);
    if (!path || path->isEmpty())
        return;
    DMeasProfImportOptions options(this);
    options.caption = QString::asprintf("Import %s", qUtf8Printable(QFileInfo(*path).fileName()));
    if (options.DoModal() != IDOK)
        return;
    if (options.importMode == DMeasProfImportOptions::kReplace)
        m_workingCopy->ReplaceProfilesFromFile(*path);
    else
        m_workingCopy->LoadProfiles(*path);
    RebuildGrid();
}

// Asks where to write; both export commands use it, and no value means that the user cancelled.
std::optional<QString> DMeasProfiles::ChooseExportPath() {
    return GetFilePath(ProfileFileRequest(false, "Set Measurement Profiles File",
                                          "Existing Measurement Profiles (*.msp)|*.msp|",
                                          m_workingCopy->profileFileName),
                       this);
}

void DMeasProfiles::OnExport() {
    const std::optional<QString> path = ChooseExportPath();
    if (path)
        m_workingCopy->SaveProfiles(*path);
}

// Writes the selected profile with the parts it needs to a file. It does nothing when the list
// holds a single profile or no row is selected.
void DMeasProfiles::OnExportSelected() {
    MeasProfileWrapper& copy = *m_workingCopy;
    const int selected = SelectedProfile();
    if (copy.profiles.GetSize() < 2 || selected < 0)
        return;
    const std::optional<QString> path = ChooseExportPath();
    if (!path)
        return;
    const MProfile& profile = *copy.profiles[selected];
    // A temporary store that lives for this export, so the working copy is not changed.
    MeasProfileWrapper single;
    for (int t = 0; t < copy.targets.GetSize(); ++t) {
        // The targets go along in full, in their order, while of the acquisitions and operations
        // just those of the profile are added.
        MTarget target(*copy.targets[t]);
        single.AddTarget(target);
    }
    if (const MAcquisition* acquisition = profile.GetAc())
        single.AddAcquisition(*acquisition);
    if (MOperation* operation = profile.GetOp())
        single.AddOperation(*operation, true);
    // Added last, when its targets, acquisition and operation are already in the temporary store.
    single.AddProfile(profile);
    single.SaveProfiles(*path);
}

void DMeasProfiles::OnTranslateProfileNames() {
    MessageBox(this, Tr("Translation now happens automatically."), QString(), MB_OK);
}

void DMeasProfiles::OnGridNotified(const NM_GRIDVIEW& record) {
    if (record.hdr.code == NM_CLICK && record.iRow >= 0)
        CopyToClipboard(m_grid->GetItemText(record.iRow, 0));
    else if (record.hdr.code == NM_RCLICK && record.iRow >= 1)
        OnGridRightClick(record.iRow);
}

// Gives the clicked profile a quick-select slot and hands its old slot to the profile that held
// the new one, so two profiles trade places.
void DMeasProfiles::OnGridRightClick(int row) {
    MeasProfileWrapper& copy = *m_workingCopy;
    const QString label = m_grid->GetItemText(row, 0);
    MProfile* chosen = nullptr;
    // The profile is found by the name shown in column 0, and the first match counts; an unknown
    // name ends the command.
    for (int p = 0; p < copy.profiles.GetSize() && !chosen; ++p)
        if (copy.profiles[p]->name == label)
            chosen = copy.profiles[p];
    if (!chosen)
        return;
    const int slot = chosen->GetImageIndex();
    // The dialog counts slots from 0 and the profiles from 1, hence the minus one here and the
    // plus one on the way back: slot 2 goes in as 1, and a choice of 3 comes out as slot 4.
    DSetMPQuickSelect quickSelect(slot - 1, this);
    quickSelect.DoModal();
    const int oldSlot = slot >= kFirstQuickSelect && slot <= kLastQuickSelect ? slot : 0;
    const int newSlot = quickSelect.choice + 1;
    chosen->SetImageIndex(newSlot);
    // The chosen profile is left out, since it already carries the new slot. If it moved from 2 to
    // 4, the profile that had 4 gets 2.
    for (int p = 0; p < copy.profiles.GetSize(); ++p)
        if (copy.profiles[p] != chosen && copy.profiles[p]->GetImageIndex() == newSlot)
            copy.profiles[p]->SetImageIndex(oldSlot);
    RebuildGrid();
}

// Brings the result into the store in one of two ways and then has the current profile applied
// again. This is where the dialog changes the store and the program's fit profiles.
void DMeasProfiles::OnOK() {
    if (m_defaultsRestored) {
        m_store.RemoveAllProfiles();
        if (GFitProfileWrapper* fits = m_store.FitProfiles()) {
            // The default fits are made before the default operations, which take their fits from
            // them.
            fits->ClearProfilesFromMemory();
            fits->MakeDefaultProfiles();
        }
        m_store.BuildDefaultAcquisitions();
        m_store.BuildDefaultOperations();
        m_store.BuildDefaultProfiles();
        m_store.AddMissingDefaultProfiles();
    } else {
        MeasProfileWrapper& copy = *m_workingCopy;
        // The grid's contents go into the copy before the copy goes into the store; in the other
        // order, edits made in the cells would be lost.
        copy.ApplyProfileGrid(*m_grid);
        m_store.CopyFrom(copy);
        if (GFitProfileWrapper* fits = m_store.FitProfiles()) {
            for (int o = 0; o < copy.operations.GetSize(); ++o) {
                MOperation& operation = *copy.operations[o];
                // Operations brought in by an import may use fits the program does not have. Those
                // are added; a fit whose name is already present stays as it is.
                if (operation.GetFitGeometryKind() >= 0 &&
                    !fits->SameNameInArray(operation.Getfp().GetName(), -1))
                    fits->AddProfile(operation.Getfp(), false);
            }
        }
    }
    DropWorkingCopy();
    // The store's lists were made anew: the current profile is applied to
    // them again, and an open profile editor shows it.
    m_store.ApplyCurrentProfile();
    EndDialog(IDOK);
}

void DMeasProfiles::OnCancel() {
    DropWorkingCopy();
    EndDialog(IDCANCEL);
}

// Also called when there is no working copy, which the test allows for.
void DMeasProfiles::DropWorkingCopy() {
    if (m_workingCopy)
        m_workingCopy->RemoveAllProfiles();
    // The copy goes before the fits, because it was given a plain pointer to them and must not
    // outlive them.
    m_workingCopy.reset();
    m_workingFits.reset();
}

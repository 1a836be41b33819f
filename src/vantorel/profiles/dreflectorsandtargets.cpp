/*
 * Lets the user edit reflector definitions and targets in three grids, working on private copies
 * that OnInitDialog makes of the reflector library and the profile store. Grid notifications
 * arrive in OnGridNotified, which sends them by grid, code and column to handlers that change the
 * copies and refresh the grids, partly through short timers. Names, not row numbers, tie grid rows
 * to entries of the copies, so the name before an edit is kept in a snapshot. OnOK rebuilds the
 * targets from the target grid and hands both copies to the tracker box and the application's
 * store.
 */
#include "vantorel/profiles/dreflectorsandtargets.h"

#include "framework/grid/gridtypes.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/ui/sharedicons.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/profilegrids.h"
#include "kestrane/model/reflectorgrids.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/dprobefaceoffset.h"
#include "vantorel/profiles/gridpictures.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/profilenames.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

// The LAST definition of the library with the name, -1 when none.
int LastDefinition(const ReflectorWrapper& library, const QString& name) {
    // Names can occur more than once in the library. With A, B, A a search for A gives 2, not 0.
    for (int i = library.GetCount() - 1; i >= 0; --i)
        if (SameName(library.GetAt(i)->name, name))
            return i;
    return -1;
}

// The result can be null, and the callers here test it before use.
MeasProfileWrapper* AppStore() {
    return VantorelApp::ProfileStore();
}

// A lateral offset this close to the reflector's radius follows a new reflector.
constexpr double kRadiusTolerance = 1e-6;
// The reflector grids are never lower than this.
constexpr int kGridMinimumHeight = 150;
// Target rows start below the picture and header rows.
constexpr int kFirstTargetRow = 2;

} // namespace

// Only builds the controls and connects them; the grids get their rows in OnInitDialog, once the
// working copies exist. The box may be null, so each use of m_box is guarded.
DReflectorsAndTargets_TwoRefGrids::DReflectorsAndTargets_TwoRefGrids(TkrUserBox* box,
                                                                     QWidget* parent)
    : Dialog(IDD, parent), m_box(box), m_mfcrGrid(new CGridCtrl(this)),
      m_userGrid(new CGridCtrl(this)), m_targetGrid(new CGridCtrl(this)) {
    SetWindowText(QStringLiteral("Reflectors and Targets"));
    SetPersistKey(QString::fromLatin1(kPersistKey));

    addStatic(IDC_STATIC, QStringLiteral("Manufacturer Defined Reflectors/Probes"),
              Place{0, 0, 1, 3});
    addStatic(IDC_STATIC, QStringLiteral("User Defined Reflectors/Probes"), Place{0, 3, 1, 2});
    // OnGridNotified tells the three grids apart by this id, so it has to match the cases there.
    m_mfcrGrid->SetDlgCtrlID(IDC_MFCR_GRID);
    m_mfcrGrid->setMinimumSize(300, kGridMinimumHeight);
    addControl(IDC_MFCR_GRID, m_mfcrGrid, Place{1, 0, 1, 3});
    m_userGrid->SetDlgCtrlID(IDC_USER_GRID);
    m_userGrid->setMinimumSize(300, kGridMinimumHeight);
    addControl(IDC_USER_GRID, m_userGrid, Place{1, 3, 1, 2});
    addButton(IDC_RELOAD, QStringLiteral("Reload"), Place{2, 0});
    addButton(IDC_COPY_MFCR, QStringLiteral("Add: Copy Selected Mfcr Reflector"), Place{2, 1});
    addButton(IDC_MEASURE_IN_NEST, QStringLiteral("Add: Measure In Nest"), Place{2, 2});
    addButton(IDC_IFM_CHECK, QStringLiteral("IFM (Home Distance) Check - Selected Reflector"),
              Place{2, 3});
    addButton(IDC_ADM_CHECK, QStringLiteral("ADM Offset Check - Seleted Reflector"), Place{2, 4});
    addStatic(IDC_STATIC, QStringLiteral("Targets"), Place{3, 0});
    m_targetGrid->SetDlgCtrlID(IDC_TARGET_GRID);
    m_targetGrid->setMinimumSize(600, 200);
    addControl(IDC_TARGET_GRID, m_targetGrid, Place{4, 0, 1, 5});
    addButton(IDC_ADD_TARGETS, QStringLiteral("Add: From Selected Reflector"), Place{5, 0});
    addButton(IDC_COPY_TARGET, QStringLiteral("Add: Copy Selected Target"), Place{5, 1});
    addStatic(IDC_STATUS, QString(), Place{5, 2, 1, 2});
    QPushButton* help = addButton(IDC_HELP_NOTES, QString(), Place{5, 4});
    help->setIcon(SharedIcons::FromFile(QStringLiteral(":/icons/235.png")));
    help->setText(QStringLiteral("Help Notes"));
    QPushButton* def = addButton(IDC_DEF, QStringLiteral("Default"), Place{6, 0});
    def->setEnabled(false);
    def->setVisible(false);
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    // Enter goes to the hidden default and does not end the dialog.
    def->setDefault(true);
    // The grids take the room the window gains.
    if (auto* main = qobject_cast<QBoxLayout*>(layout())) {
        // Form row 1 holds the two reflector grids and row 4 the target grid, so extra height is
        // shared 1 to 2 between them. If the layout has another shape, the casts give null and the
        // stretch is left alone.
        main->setStretch(0, 1);
        if (auto* form = qobject_cast<QGridLayout*>(main->itemAt(0)->layout())) {
            form->setRowStretch(1, 1);
            form->setRowStretch(4, 2);
        }
    }
    // In a Qt dialog a focused auto-default button takes over Enter, which would bypass the hidden
    // default button. The cast is not checked, so each id listed here must belong to a push button
    // added above.
    for (const int id : {IDC_RELOAD, IDC_COPY_MFCR, IDC_MEASURE_IN_NEST, IDC_IFM_CHECK,
                         IDC_ADM_CHECK, IDC_ADD_TARGETS, IDC_COPY_TARGET, IDC_HELP_NOTES})
        qobject_cast<QPushButton*>(GetDlgItem(id))->setAutoDefault(false);

    OnCommand(IDC_DEF, [] {});
    OnCommand(IDC_RELOAD, [this] { OnReload(); });
    OnCommand(IDC_COPY_MFCR, [this] { OnCopyMfcrReflector(); });
    OnCommand(IDC_MEASURE_IN_NEST, [this] { OnMeasureInNest(); });
    OnCommand(IDC_IFM_CHECK, [this] { OnOpCheck(false); });
    OnCommand(IDC_ADM_CHECK, [this] { OnOpCheck(true); });
    OnCommand(IDC_ADD_TARGETS, [this] { OnAddTargets(); });
    OnCommand(IDC_COPY_TARGET, [this] { OnCopyTarget(); });
    OnCommand(IDC_HELP_NOTES, [this] { OnHelpNotes(); });
    for (CGridCtrl* grid : {m_mfcrGrid, m_userGrid, m_targetGrid})
        connect(grid, &GridCtrlBase::notified, this,
                &DReflectorsAndTargets_TwoRefGrids::OnGridNotified);
    // Both timers end in the same handler, so the id is captured by value to tell it which grid to
    // rebuild.
    for (const UINT_PTR timer : {UINT_PTR(kTargetGridTimer), UINT_PTR(kUserGridTimer)})
        m_window.OnTimerId(timer, [this, timer] { OnRefreshTimer(timer); });
    // The filter sits on the application because key events go to the focused child, such as a
    // grid, and not to the dialog itself.
    qApp->installEventFilter(this);
}

DReflectorsAndTargets_TwoRefGrids::~DReflectorsAndTargets_TwoRefGrids() {
    // Taken off first, so that no event of the application reaches eventFilter while the dialog is
    // being torn down.
    qApp->removeEventFilter(this);
    // The timer callbacks use the grids and the working copies, so their window goes before those
    // are emptied.
    m_window.DestroyWindow();
    // The grids point to the image lists and the working copies' cells.
    m_mfcrGrid->SetImageList(nullptr);
    m_userGrid->SetImageList(nullptr);
    m_targetGrid->SetImageList(nullptr);
    // Both copies are still null when the dialog is destroyed without OnInitDialog having run.
    if (m_store)
        m_store->RemoveAllProfiles();
    if (m_library)
        m_library->Clear();
}

bool DReflectorsAndTargets_TwoRefGrids::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowIcon(SharedIcons::FromFile(QStringLiteral(":/icons/128.png")));
    MeasProfileWrapper* store = AppStore();
    // Without an application store or current reflectors an empty object takes the place of the
    // copy, so the handlers can use m_store and m_library without null tests. m_library owns what
    // MakeNewCopy returns.
    m_store = store ? std::make_unique<MeasProfileWrapper>(*store)
                    : std::make_unique<MeasProfileWrapper>();
    const ReflectorWrapper* current = m_box ? m_box->GetCurrentReflectors() : nullptr;
    m_library.reset(current ? current->MakeNewCopy() : new ReflectorWrapper);

    GridPictures::Fill(m_reflectorImages, GridPictures::List::Reflectors);
    m_mfcrGrid->SetImageList(&m_reflectorImages);
    BuildMfcrGrid();
    if (TrackerTraits(TrackerType()).managesProbeTips && m_library->HasA6DDef())
        SetDlgItemText(IDC_STATUS, Tr("Left Click '6Probe' to Manage Probe Tips"));
    m_userGrid->SetImageList(&m_reflectorImages);
    m_library->BuildUserReflectorGrid(*m_userGrid);
    GridPictures::Fill(m_targetImages, GridPictures::List::Targets);
    m_targetGrid->SetImageList(&m_targetImages);
    m_store->BuildTargetGrid(*m_targetGrid);
    if (IsTotalStation())
        for (const int id : {IDC_IFM_CHECK, IDC_ADM_CHECK, IDC_MEASURE_IN_NEST})
            ShowItem(id, false);
    UlvoLang.Translate(this, 1);
    if (Units::toolBarModeOn)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return true;
}

bool DReflectorsAndTargets_TwoRefGrids::IsTotalStation() const {
    return m_box && m_box->IsTotalStation();
}

int DReflectorsAndTargets_TwoRefGrids::TrackerType() const {
    return m_box ? m_box->GetTrackerType() : 0;
}

// The name read from the grid has to match the name in the library, because callers search with
// it. For a total station the text from the last bracket on is cut off, together with the one
// character before it: in "Ball 1.5 (30)" the bracket is at 9, and left(8) gives "Ball 1.5". A
// name without a bracket, or with its only one at the very start, stays whole.
QString DReflectorsAndTargets_TwoRefGrids::MfcrRowName(int row) const {
    QString name;
    ReflectorGrids::GetReflectorRowReflectorName(*m_mfcrGrid, row, name);
    if (IsTotalStation()) {
        const int open = int(name.lastIndexOf(QLatin1Char('(')));
        if (open > 0)
            name = name.left(open - 1);
    }
    return name;
}

QString DReflectorsAndTargets_TwoRefGrids::UserRowName(int row) const {
    QString name;
    ReflectorGrids::GetReflectorRowReflectorName(*m_userGrid, row, name);
    return name;
}

// The manufacturer grid is asked first; a user row counts only when that grid's focus cell is on
// no data row, which start at 1. The row's name is then looked up in m_library, so among equal
// names the last definition is the selected one. Gives -1 when no row has the focus, the name is
// empty or the library lacks it.
int DReflectorsAndTargets_TwoRefGrids::GetSelectedReflectorIndex() const {
    QString name;
    const int mfcrRow = m_mfcrGrid->GetFocusCell().row;
    const int userRow = m_userGrid->GetFocusCell().row;
    if (mfcrRow >= 1 && mfcrRow < m_mfcrGrid->GetRowCount())
        name = MfcrRowName(mfcrRow);
    else if (userRow >= 1 && userRow < m_userGrid->GetRowCount())
        name = UserRowName(userRow);
    if (name.isEmpty())
        return -1;
    return LastDefinition(*m_library, name);
}

void DReflectorsAndTargets_TwoRefGrids::BuildMfcrGrid() {
    m_library->BuildMfcrReflectorGrid(*m_mfcrGrid);
    // The maker's list is short: it gets the room for all its rows, and the
    // scroll bars each new row showed go where the rows need none.
    const int rows = int(m_mfcrGrid->GetVirtualHeight()) + 2 * m_mfcrGrid->frameWidth();
    // Rows 120 high keep the minimum of 150; rows 200 high with a frame width of 1 raise it to
    // 202.
    m_mfcrGrid->setMinimumHeight(std::max(kGridMinimumHeight, rows));
    m_mfcrGrid->ResetScrollBars();
}

// Clears the target grid and fills it again from m_store, with the names of m_library as the
// choices for the reflector. Whatever stands only in the grid's cells is lost, so an edit has to
// be in m_store before this runs. If clearing or initializing fails, no rows are added.
void DReflectorsAndTargets_TwoRefGrids::RebuildTargetGrid() {
    if (!m_targetGrid->DeleteAllItems() || !ProfileGrids::InitializeTargetGrid(*m_targetGrid))
        return;
    QStringList names;
    for (int r = 0; r < m_library->GetCount(); ++r)
        names.append(m_library->GetAt(r)->name);
    for (int t = 0; t < m_store->targets.GetSize(); ++t) {
        MTarget& target = *m_store->targets[t];
        // The options go in before the value, because SetValue is given an index into this list.
        target.reflectorName.SetOptions(names);
        // Searched from the end to agree with LastDefinition when names repeat. A reflector name
        // that is not in the list leaves the choice unset here.
        for (int r = int(names.size()) - 1; r >= 0; --r) {
            if (SameName(names[r], target.reflector->name)) {
                target.reflectorName.SetValue(r);
                break;
            }
        }
        ProfileGrids::AddTargetRow(*m_targetGrid, target.name, target.reflectorName,
                                   target.probeRadius, target.extraPlanarOffset,
                                   target.lateralOffset, target.active);
    }
}

// Brings the check marks of both reflector grids and the isActive flags of m_library into line
// with one name. Entries sharing that name are all marked, and a name found nowhere clears every
// mark.
void DReflectorsAndTargets_TwoRefGrids::MarkActiveReflector(const QString& reflectorName) {
    for (int row = 1; row < m_mfcrGrid->GetRowCount(); ++row)
        ReflectorGrids::SetActiveReflectorCheck(*m_mfcrGrid, row,
                                                SameName(MfcrRowName(row), reflectorName));
    for (int row = 1; row < m_userGrid->GetRowCount(); ++row)
        ReflectorGrids::SetActiveReflectorCheck(*m_userGrid, row,
                                                SameName(UserRowName(row), reflectorName));
    for (int i = 0; i < m_library->GetCount(); ++i)
        m_library->GetAt(i)->isActive = SameName(m_library->GetAt(i)->name, reflectorName);
}

// The store decides first: if it does not accept the target, the reflector marks stay as they
// were. The check marks of the target grid are the caller's job.
void DReflectorsAndTargets_TwoRefGrids::ActivateTarget(const QString& targetName,
                                                       const QString& reflectorName) {
    if (!m_store->SetActiveTarget(targetName, false))
        return;
    MarkActiveReflector(reflectorName);
}

// Switches from an active probe tip to another target of the working copy. It returns true only
// when a replacement target was found and made active; on false OnTargetActiveCheck goes on with
// its normal activation.
bool DReflectorsAndTargets_TwoRefGrids::DeselectProbeTipTarget(const QString& targetName) {
    if (!m_box || !m_box->DeselectActiveProbeTipByName(targetName))
        return false;
    // The replacement is looked up by the text before the first dash, so "Probe-Tip2" searches for
    // "Probe". If that finds nothing, a target with "1.5" in its name is tried.
    const int dash = int(targetName.indexOf(QLatin1Char('-')));
    const QString base = dash >= 0 ? targetName.left(dash) : QString();
    QString name;
    QString reflectorName;
    if (!m_store->FindTargetNameContaining(base, name, reflectorName) &&
        !m_store->FindTargetNameContaining(QStringLiteral("1.5"), name, reflectorName))
        return false;
    if (!m_store->SetActiveTarget(name, true))
        return false;
    // Each target row is set again by comparing names, which also takes the mark from the row that
    // was active before.
    for (int row = kFirstTargetRow; row < m_targetGrid->GetRowCount(); ++row) {
        QString rowName;
        ProfileGrids::GetTargetRowTargetName(*m_targetGrid, row, rowName);
        ProfileGrids::SetActiveTargetCheck(*m_targetGrid, row, SameName(rowName, name));
    }
    MarkActiveReflector(reflectorName);
    return true;
}

// ---------------------------------------------------------------- grid notifications

void DReflectorsAndTargets_TwoRefGrids::OnGridNotified(const NM_GRIDVIEW& record) {
    // Sorts the events of all three grids. A right click is the same for each of them and is dealt
    // with before the switch; the other codes depend on the grid and often on the column.
    const int grid = int(record.hdr.idFrom);
    const int code = record.hdr.code;
    const int row = record.iRow;
    const int column = record.iColumn;
    // Stands before the row test, so the manufacturer grid loses its selection even when the
    // record carries a negative row.
    if (grid == IDC_USER_GRID && code == GVN_SELCHANGED) {
        m_mfcrGrid->pubResetSelectedRange();
        return;
    }
    if (row < 0)
        return;
    if (code == NM_RCLICK) {
        ShowHistory(grid, row);
        return;
    }
    switch (grid) {
    case IDC_MFCR_GRID:
        if (code == GVN_SELCHANGED && row >= 1)
            OnMfcrSelChanged(row);
        else if (code == GVN_ENDLABELEDIT && column == 0 && row >= 1)
            OnMfcrActiveCheck(row);
        break;
    case IDC_USER_GRID:
        // When editing ends the cell already holds the new text, so the old name is saved here.
        // OnUserEndEdit and DeleteUserDefinition find the library entries by it.
        if (code == GVN_BEGINLABELEDIT && column == 1)
            m_userSnapshot = UserRowName(row);
        else if (code == GVN_ENDLABELEDIT && row >= 1)
            OnUserEndEdit(row, column);
        break;
    case IDC_TARGET_GRID:
        // Keeps the old name, reflector and active state of the row. A deletion empties the row
        // before DeleteTarget runs, and DeleteTarget then has only this snapshot to go by.
        if (code == GVN_BEGINLABELEDIT && column == 1) {
            int modified = 0;
            int empty = 0;
            ProfileGrids::GetTargetRow(
                *m_targetGrid, row, m_targetSnapshot.name, m_targetSnapshotReflector,
                m_targetSnapshot.probeRadius, m_targetSnapshot.extraPlanarOffset,
                m_targetSnapshot.lateralOffset, m_targetSnapshot.active, modified, empty);
        } else if (code == GVN_ENDLABELEDIT && row >= 1) {
            OnTargetEndEdit(row, column);
        } else if (code == NM_CLICK) {
            OnTargetClick(row, column);
        }
        break;
    default:
        break;
    }
}

// Selecting a row can open a further dialog. A definition with face offsets is edited as a local
// copy and goes back into m_library only on OK; one without them is offered to RunProbeManagement.
// Clearing the user grid's selection comes last and happens in either case, even when the name is
// not found.
void DReflectorsAndTargets_TwoRefGrids::OnMfcrSelChanged(int row) {
    Reflector copy;
    if (m_library->GetReflector(MfcrRowName(row), copy)) {
        if (copy.faceOffsets->GetCount() > 0) {
            DProbeFaceOffset dialog(copy, this);
            DlgFontCode::PreModalWithFont(&dialog);
            if (dialog.DoModal() == IDOK)
                m_library->SetReflector(copy);
        } else {
            RunProbeManagement(copy);
        }
    }
    m_userGrid->pubResetSelectedRange();
}

// Does nothing unless there is a box, its tracker type manages probe tips, the reflector has the
// managed type and the box is not already running the management. The last test keeps another
// click from starting it a second time.
void DReflectorsAndTargets_TwoRefGrids::RunProbeManagement(const Reflector& reflector) {
    constexpr int kManagedProbeType = 12;
    if (!m_box || !TrackerTraits(TrackerType()).managesProbeTips ||
        reflector.reflectorType != kManagedProbeType || m_box->IsRunningProbeManagement())
        return;
    SetDlgItemText(IDC_STATUS, Tr("WAIT!! Popping Faro Probe Management UI..."));
    // On success both working copies are loaded again from the application and the box, which
    // replaces edits made in this dialog and not yet applied by OK. The reflector passed in may
    // belong to a target of m_store, so it must not be read after CopyFrom.
    if (m_box->PopProbeManagement()) {
        if (MeasProfileWrapper* store = AppStore())
            m_store->CopyFrom(*store);
        if (const ReflectorWrapper* current = m_box->GetCurrentReflectors())
            *m_library = *current;
        BuildMfcrGrid();
        RebuildTargetGrid();
    }
    SetDlgItemText(IDC_STATUS, Tr("Left Click '6Probe' to Manage Probe Tips"));
}

// Column 0 holds the active check, which is handled when its edit ends, so a click there must not
// start the probe management. For other columns the target is found by the row's name, and an
// unknown name is ignored.
void DReflectorsAndTargets_TwoRefGrids::OnTargetClick(int row, int column) {
    if (column == 0)
        return;
    QString name;
    if (!ProfileGrids::GetTargetRowTargetName(*m_targetGrid, row, name))
        return;
    const int index = m_store->FindTarget(name);
    if (index >= 0)
        RunProbeManagement(*m_store->targets[index]->reflector);
}

// Finds the log by name in the working copies: in m_store for the target grid, in m_library for
// the two reflector grids. Where reflector names repeat, the last definition's log is shown. A row
// without a name, or with one that is not found, shows nothing.
void DReflectorsAndTargets_TwoRefGrids::ShowHistory(int grid, int row) {
    QString name;
    const LogWrapper* history = nullptr;
    if (grid == IDC_TARGET_GRID) {
        ProfileGrids::GetTargetRowTargetName(*m_targetGrid, row, name);
        const int index = name.isEmpty() ? -1 : m_store->FindTarget(name);
        if (index >= 0)
            history = &m_store->targets[index]->log;
    } else {
        name = grid == IDC_MFCR_GRID ? MfcrRowName(row) : UserRowName(row);
        const int index = name.isEmpty() ? -1 : LastDefinition(*m_library, name);
        if (index >= 0)
            history = &m_library->GetAt(index)->log;
    }
    if (history)
        history->ViewLog(name, 1);
}

// Only the clicked row gets the check mark, while isActive goes by name, so each library entry of
// the same name is flagged. The box learns of the choice later, when OnOK reads the active name
// from m_library.
void DReflectorsAndTargets_TwoRefGrids::OnMfcrActiveCheck(int row) {
    for (CGridCtrl* grid : {m_mfcrGrid, m_userGrid})
        for (int r = 1; r < grid->GetRowCount(); ++r)
            ReflectorGrids::SetActiveReflectorCheck(*grid, r, false);
    ReflectorGrids::SetActiveReflectorCheck(*m_mfcrGrid, row, true);
    const QString name = MfcrRowName(row);
    for (int i = 0; i < m_library->GetCount(); ++i)
        m_library->GetAt(i)->isActive = SameName(m_library->GetAt(i)->name, name);
}

// ---------------------------------------------------------------- user definitions

void DReflectorsAndTargets_TwoRefGrids::OnUserEndEdit(int row, int column) {
    // Column 1 is a rename, or a deletion when the name is now empty; column 2 is the ADM offset.
    // Edits in other columns end here without a change or a refresh.
    QString name;
    double admOffset = 0.0;
    bool active = false;
    int empty = 0;
    if (!ReflectorGrids::GetUserReflectorRow(*m_userGrid, row, name, admOffset, active, empty,
                                             IsTotalStation()))
        return;
    if (name.isEmpty()) {
        if (column == 1)
            DeleteUserDefinition(active);
        return;
    }
    // Entries are found by the name from before the edit and all take the new one; then only the
    // last of them is made unique. With A and B, renaming B to A stores A at index 1 first, and
    // EnsureUniqueName is asked about index 1.
    if (column == 1) {
        int last = -1;
        for (int i = 0; i < m_library->GetCount(); ++i) {
            if (SameName(m_library->GetAt(i)->name, m_userSnapshot)) {
                m_library->GetAt(i)->name = name;
                last = i;
            }
        }
        if (last >= 0) {
            QString unique = name;
            m_library->EnsureUniqueName(unique, last);
            m_library->GetAt(last)->name = unique;
        }
    } else if (column == 2) {
        // Here the name itself was not edited, so the row's current name finds the entries. The
        // targets' own reflector copies take over the new offset in ApplyTargetGridToStore, which
        // copies the definitions again.
        for (int i = 0; i < m_library->GetCount(); ++i)
            if (SameName(m_library->GetAt(i)->name, name))
                m_library->GetAt(i)->distanceOffset = admOffset;
        // For the active reflector the box is called at once and does not wait for OK.
        if (m_box && SameName(name, m_library->GetActiveReflectorName()))
            m_box->SetActiveReflectorByName(name);
    } else {
        return;
    }
    // The rebuilds run from the timers after this handler has returned, the user grid after 100 ms
    // and the target grid, whose reflector choices come from the same library, after 200 ms.
    StartRefresh(kUserGridTimer, 100);
    StartRefresh(kTargetGridTimer, 200);
}

// Works with m_userSnapshot, because the row's own name is already empty. An active definition is
// refused. If targets use the reflector, the user has to agree that they and the profiles built on
// them go too.
void DReflectorsAndTargets_TwoRefGrids::DeleteUserDefinition(bool active) {
    if (active) {
        AfxMessageBox(Tr("You are attempting to delete the Active Reflector.\nYou must set another "
                         "Target active first.\n(One using a differenet reflector)."),
                      MB_OK | MB_ICONSTOP);
        // Nothing has been removed from m_library, so rebuilding the grid from it brings the
        // emptied row back. Answering No below relies on the same step.
        StartRefresh(kUserGridTimer, 200);
        return;
    }
    QStringList targetNames;
    QList<int> targetIndices;
    if (m_store->GetTargetsUsingReflector(m_userSnapshot, targetNames, targetIndices)) {
        QStringList profileNames;
        QList<int> profileIndices;
        for (const QString& target : targetNames)
            m_store->GetProfilesUsingTarget(target, profileNames, profileIndices);
        QString text = Tr("The following Targets are using this Reflector") + QStringLiteral(":\n");
        for (const QString& target : targetNames)
            text += QString::asprintf("  %s\n", qUtf8Printable(target));
        text += QStringLiteral("\n") +
                Tr("The following Measurement Profiles are using affected "
                   "Targets") +
                QStringLiteral(":\n");
        for (const QString& profile : profileNames)
            text += QString::asprintf(" %s\n", qUtf8Printable(profile));
        text += QStringLiteral("\n") + Tr("Do you wish to remove these Targets and Profiles by "
                                          "deleting this Reflector?");
        if (AfxMessageBox(text, MB_YESNO) != IDYES) {
            StartRefresh(kUserGridTimer, 200);
            return;
        }
        // The profiles go before the targets they use. They are removed by name, since the
        // collected indices could shift with each removal.
        for (const QString& profile : profileNames)
            m_store->RemoveMeasureProfileByName(profile);
        m_store->RemoveTargetsOfReflectors({m_userSnapshot});
    }
    // Counting down keeps the indices still to be visited valid: in A, B, A the entry at 2 is
    // removed first and then the one at 0.
    for (int i = m_library->GetCount() - 1; i >= 0; --i)
        if (SameName(m_library->GetAt(i)->name, m_userSnapshot))
            m_library->RemoveReflector(i, false);
    StartRefresh(kUserGridTimer, 100);
    StartRefresh(kTargetGridTimer, 200);
}

// ---------------------------------------------------------------- targets

void DReflectorsAndTargets_TwoRefGrids::OnTargetEndEdit(int row, int column) {
    // Writes one edited cell into m_store, chosen by column: 0 is the active check, 1 the name, 2
    // the reflector, 4 and 5 the two offsets. Columns without a case change nothing in m_store.
    QString name;
    QString reflectorName;
    double probeRadius = 0.0;
    double extraPlanarOffset = 0.0;
    double lateralOffset = 0.0;
    bool active = false;
    int modified = 0;
    int empty = 0;
    if (!ProfileGrids::GetTargetRow(*m_targetGrid, row, name, reflectorName, probeRadius,
                                    extraPlanarOffset, lateralOffset, active, modified, empty))
        return;
    if (name.isEmpty()) {
        // An emptied row can send notices for several columns. Only the one for the last column
        // deletes, so the target is not handled, and the user not asked, once per cell.
        if (column == m_targetGrid->GetColumnCount() - 1)
            DeleteTarget(row);
        return;
    }
    UlvoObArray<MTarget>& targets = m_store->targets;
    switch (column) {
    case 0:
        OnTargetActiveCheck(row);
        break;
    case 1: {
        // The old name from the snapshot finds the targets. All matches take the new name, and the
        // last one is then made unique with its own index passed along.
        int last = -1;
        for (int t = 0; t < targets.GetSize(); ++t) {
            if (SameName(targets[t]->name, m_targetSnapshot.name)) {
                targets[t]->name = name;
                last = t;
            }
        }
        if (last >= 0)
            targets[last]->name = m_store->MakeUniqueTargetName(name, last);
        break;
    }
    case 2:
        for (int t = 0; t < targets.GetSize(); ++t) {
            MTarget& target = *targets[t];
            if (!SameName(target.name, name))
                continue;
            // There is no break on a match, so with repeated names the last definition is the one
            // the target keeps, as in LastDefinition.
            for (int r = 0; r < m_library->GetCount(); ++r) {
                const Reflector& definition = *m_library->GetAt(r);
                if (!SameName(definition.name, reflectorName))
                    continue;
                // Has to be tested before the reflector is overwritten, since it needs the old
                // radius. With an old radius of 19.05 and a new one of 12.7, a lateral offset of
                // 19.05 becomes 12.7, while one of 20 was set by hand or otherwise differs and
                // stays 20.
                if (std::fabs(target.lateralOffset - target.reflector->radius) < kRadiusTolerance)
                    target.lateralOffset = definition.radius;
                *target.reflector = definition;
                target.probeRadius = definition.radius;
            }
        }
        RebuildTargetGrid();
        // An active target that changes its reflector changes the active reflector too.
        // ActivateTarget sets the isActive flags first, because the reflector grids are then built
        // from m_library.
        if (active) {
            ActivateTarget(name, reflectorName);
            BuildMfcrGrid();
            StartRefresh(kUserGridTimer, 100);
        }
        break;
    case 4:
    case 5:
        for (int t = 0; t < targets.GetSize(); ++t) {
            if (!SameName(targets[t]->name, name))
                continue;
            if (column == 4)
                targets[t]->extraPlanarOffset = extraPlanarOffset;
            else
                targets[t]->lateralOffset = lateralOffset;
        }
        break;
    default:
        break;
    }
}

// Makes the target of the row the active one, unless its reflector cannot be selected. Checking
// the target that is already active is taken as a wish to leave a probe tip and goes to
// DeselectProbeTipTarget first.
void DReflectorsAndTargets_TwoRefGrids::OnTargetActiveCheck(int row) {
    QString name;
    QString reflectorName;
    ProfileGrids::GetTargetRowTargetName(*m_targetGrid, row, name);
    ProfileGrids::GetTargetRowReflectorName(*m_targetGrid, row, reflectorName);
    bool refused = false;
    for (int t = 0; t < m_store->targets.GetSize(); ++t) {
        const MTarget& target = *m_store->targets[t];
        if (!SameName(target.name, name) || target.reflector->isSelectable)
            continue;
        refused = true;
        // The check mark is already in the grid, so it is built again from m_store, which still
        // holds the previous active target. Without an instrument the refusal is not reported.
        m_store->BuildTargetGrid(*m_targetGrid);
        if (VXTrackerLink* instrument = VantorelApp::Instrument())
            instrument->SendInstReport(Tr("Error Setting Active Target"), QString(),
                                       {name + Tr(" is not selectable."),
                                        Tr("It must be set by locking the beam onto it.")});
    }
    if (refused)
        return;
    if (SameName(m_store->GetActiveTargetName(), name) && DeselectProbeTipTarget(name))
        return;
    // All rows are cleared before one is set, so a single target row carries the mark.
    for (int r = kFirstTargetRow; r < m_targetGrid->GetRowCount(); ++r)
        ProfileGrids::SetActiveTargetCheck(*m_targetGrid, r, false);
    ProfileGrids::SetActiveTargetCheck(*m_targetGrid, row, true);
    ActivateTarget(name, reflectorName);
}

// Goes by m_targetSnapshot, as the row is already empty. The active target is refused, and
// profiles that use the target are removed only after the user agrees.
void DReflectorsAndTargets_TwoRefGrids::DeleteTarget(int row) {
    if (m_targetSnapshot.active) {
        AfxMessageBox(Tr("You are attempting to delete the Active Target.\nYou must set another "
                         "target active, then delete this one."),
                      MB_OK | MB_ICONSTOP);
        for (int r = kFirstTargetRow; r < m_targetGrid->GetRowCount(); ++r)
            ProfileGrids::SetActiveTargetCheck(*m_targetGrid, r, false);
        ProfileGrids::SetActiveTargetCheck(*m_targetGrid, row, true);
        ActivateTarget(m_targetSnapshot.name, m_targetSnapshotReflector);
        // The target is still in m_store, so the rebuild restores its row. Until then the pending
        // flag makes OnOK run the rebuild itself. The same holds for the No answer below.
        StartRefresh(kTargetGridTimer, 200);
        return;
    }
    QStringList profileNames;
    QList<int> profileIndices;
    if (m_store->GetProfilesUsingTarget(m_targetSnapshot.name, profileNames, profileIndices)) {
        QString text = QStringLiteral("\nThe following Measurement Profiles are using this "
                                      "Target:\n");
        for (const QString& profile : profileNames)
            text += QString::asprintf(" %s\n", qUtf8Printable(profile));
        text += QStringLiteral("\nDo you wish to remove these Profiles by deleting this Target?");
        if (AfxMessageBox(text, MB_YESNO) != IDYES) {
            StartRefresh(kTargetGridTimer, 200);
            return;
        }
        for (const QString& profile : profileNames)
            m_store->RemoveMeasureProfileByName(profile);
    }
    // Counts down so that removals do not shift indices still to come. TakeAt only detaches the
    // entry, which leaves the delete to this loop. The emptied grid row may stay, because
    // ApplyTargetGridToStore skips rows without a name.
    for (int t = m_store->targets.GetSize() - 1; t >= 0; --t)
        if (SameName(m_store->targets[t]->name, m_targetSnapshot.name))
            delete m_store->targets.TakeAt(t);
}

// ---------------------------------------------------------------- timers

void DReflectorsAndTargets_TwoRefGrids::StartRefresh(UINT_PTR timer, UINT ms) {
    // Only the target grid has a pending flag: OnOK reads the targets back from that grid, whereas
    // the user definitions are taken from m_library, whatever the user grid shows.
    m_window.SetTimer(timer, ms);
    if (timer == kTargetGridTimer)
        m_targetRefreshPending = true;
}

void DReflectorsAndTargets_TwoRefGrids::OnRefreshTimer(UINT_PTR timer) {
    // The timer is stopped on its first tick, so each StartRefresh leads to one rebuild. OnOK also
    // calls this directly, which cancels the tick that was still due.
    m_window.KillTimer(timer);
    if (timer == kTargetGridTimer) {
        m_targetRefreshPending = false;
        RebuildTargetGrid();
    } else {
        m_library->BuildUserReflectorGrid(*m_userGrid);
    }
}

// ---------------------------------------------------------------- keys, help, OK

bool DReflectorsAndTargets_TwoRefGrids::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        // The filter sees events of the whole application, including objects that are not widgets,
        // for which the cast gives null. Only this dialog and its children count, and the event is
        // passed on to the base class in any case.
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // The key's own modifiers: a Ctrl released in another window leaves
        // nothing behind that a later Q could take for Ctrl+Q.
        if (widget && (widget == this || isAncestorOf(widget)) && key->key() == Qt::Key_Q &&
            (key->modifiers() & Qt::ControlModifier))
            PostQuitMessage(0);
    }
    return Dialog::eventFilter(watched, event);
}

void DReflectorsAndTargets_TwoRefGrids::OnHelpNotes() {
    const char* notes[] = {
        "Notes regarding structure:\n  A Target is the combination of a reflector and its "
        "physical mount, which may include tooling.\n  A Reflector/Probe is part of a target.\n  "
        "Manufacturer reflector/probe definitions are created/stored in the tracker controller, "
        "and cannot be edited.\n  User reflector/probe definitions are created either from "
        "manufacturer definitions, or from performing IFM or ADM\n  check/set on a manufacturer "
        "definition.",
        "Notes regarding usage:\n  Right click in the grid to view the history of a Target or "
        "reflector/probe definition.\n  To delete, select a Target or User Defined Reflector row "
        "by left clicking in the far left side and press the 'Delete' key.\n  When a reflector "
        "is edited, the user is informed of any affected Targets.",
        "In the case where there are no reflectors defined in the tracker, there will be no way "
        "to define any targets.\n  Yet this application does not allow that condition.  When "
        "this is the case, simply press CTRL + Q to quit,\n  thus allowing the opportunity to "
        "define targets in the tracker using the manufacturer's procedures."};
    QString text;
    // asprintf expects UTF-8 for %s. The translated note is an argument and not the format, so a
    // percent sign in it does no harm.
    for (const char* note : notes)
        text += QString::asprintf("- %s\n\n", qUtf8Printable(Tr(note)));
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

// Replaces the targets of m_store with the rows of the target grid, in row order. The grid must
// therefore be up to date, which is why OnOK finishes a pending refresh first.
void DReflectorsAndTargets_TwoRefGrids::ApplyTargetGridToStore() {
    const MeasProfileWrapper* appStore = AppStore();
    m_store->RemoveAllTargets();
    for (int row = kFirstTargetRow; row < m_targetGrid->GetRowCount(); ++row) {
        MTarget target;
        QString reflectorName;
        int modified = 0;
        int empty = 0;
        // Rows that cannot be read or have no name are skipped, which is how the emptied row of a
        // deleted target drops out.
        if (!ProfileGrids::GetTargetRow(*m_targetGrid, row, target.name, reflectorName,
                                        target.probeRadius, target.extraPlanarOffset,
                                        target.lateralOffset, target.active, modified, empty) ||
            target.name.isEmpty())
            continue;
        // The row gives only the reflector's name; the full definition comes from m_library. If
        // the name is not there, the target keeps the reflector it was constructed with.
        const int definition = LastDefinition(*m_library, reflectorName);
        if (definition >= 0)
            *target.reflector = *m_library->GetAt(definition);
        // The QS index is not in the grid, so it is taken from the application's target of the
        // same name. A new or renamed target finds none and keeps its initial index.
        const int kept = appStore ? appStore->FindTarget(target.name) : -1;
        if (kept >= 0)
            target.SetQSIndex(appStore->targets[kept]->GetQSIndex());
        m_store->AddTarget(target);
    }
}

// Applies the working copies in a fixed order: reflectors to the box, grid rows to m_store, then
// m_store to the application. The box, the application link and its store can each be null, and
// the steps that need them are then left out.
void DReflectorsAndTargets_TwoRefGrids::OnOK() {
    // A deleted row whose return is still pending comes back first, so OK
    // never drops a target the dialog kept.
    if (m_targetRefreshPending)
        OnRefreshTimer(kTargetGridTimer);
    VantorelAppLink* app = VantorelApp::Link();
    MeasProfileWrapper* appStore = AppStore();
    const QString activeReflector = m_library->GetActiveReflectorName();
    if (m_box) {
        m_box->SetActiveReflectorByName(activeReflector);
        m_box->SetCurrentReflectors(*m_library);
    }
    if (app)
        app->UpdateHomeButton(activeReflector);
    ApplyTargetGridToStore();
    if (appStore) {
        // Set before CopyFrom, so that the copy carries the application's present profile index
        // and not the one from when the dialog opened.
        m_store->currentProfileIndex = appStore->currentProfileIndex;
        appStore->CopyFrom(*m_store);
    }
    // Comes after CopyFrom, so the button is updated when the application's store already has the
    // new targets.
    if (app)
        app->UpdateMeasureButton();
    EndDialog(IDOK);
}

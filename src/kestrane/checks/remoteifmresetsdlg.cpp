/*
 * Lets the operator edit remote reset positions in a grid backed by a working set. FillGrid writes
 * the set to the grid and ReadGrid rebuilds the set from it, so actions that need current
 * positions read the grid first. The active remote is kept in the driver, apart from the set: Set
 * Selection Active and edits of the active row change it at once, without waiting for OK. OnOK
 * reconciles the driver with the remaining rows and then copies the set to the wrapper.
 */
#include "kestrane/checks/remoteifmresetsdlg.h"

#include "framework/grid/gridnotifyevent.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmresetset.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/opcheck.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/remotegrids.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <QPushButton>
#include <QTimer>

namespace {

constexpr double kMetresPerInch = 0.0254;

} // namespace

RemoteIFMResetsDlg::RemoteIFMResetsDlg(TrackerWrapper* wrapper, RemoteIFMResetSet* workingSet,
                                       QWidget* parent)
    : Dialog(IDD, parent), m_wrapper(wrapper), m_workingSet(workingSet),
      m_refill(new QTimer(this)) {
    SetWindowText(QStringLiteral("Remote Reset Positions"));
    SetPersistKey(QStringLiteral("kestrane_RemoteIFMResetsDlg"));
    setSizeGripEnabled(true);
    // The grid takes every change of the window's size.
    m_grid = static_cast<CGridCtrl*>(addGrid(IDC_GRID, Place{0, 0, 1, 4}));
    addButton(IDC_EDIT_ACQUISITION, QStringLiteral("View/Edit Acquisition"), Place{1, 0});
    addButton(IDC_ADD, QStringLiteral("Add"), Place{1, 1});
    addButton(IDC_SET_ACTIVE, QStringLiteral("Set Selection Active"), Place{1, 2});
    addButton(IDC_LOCK, QStringLiteral("Lock on Selection"), Place{1, 3});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    QPushButton* def = addButton(IDC_DEF, QStringLiteral("Def"));
    def->setEnabled(false);
    def->hide();

    OnCommand(IDC_EDIT_ACQUISITION, [this] {
        if (MSinglePt* acquisition = m_wrapper->GetRemoteResetAcquisition())
            acquisition->EditParams();
    });
    OnCommand(IDC_ADD, [this] { OnAdd(); });
    OnCommand(IDC_SET_ACTIVE, [this] { OnSetActive(); });
    OnCommand(IDC_LOCK, [this] { OnLock(); });
    // The timer repeats by nature; OnTimer stops it at the first tick, so each start leads to one
    // refill. A further start while it runs begins the 200 ms again.
    m_refill->setInterval(200);
    connect(m_refill, &QTimer::timeout, this, [this] { OnTimer(kRefillTimer); });
}

// The acquisition comes from the wrapper, and its parameter dialog may still be open from the
// View/Edit button, so it is closed along with this one.
RemoteIFMResetsDlg::~RemoteIFMResetsDlg() {
    if (MSinglePt* acquisition = m_wrapper->GetRemoteResetAcquisition())
        acquisition->CloseParamsDlg();
}

bool RemoteIFMResetsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    FillGrid();
    UlvoLang.Translate(this, 1);
    return true;
}

void RemoteIFMResetsDlg::FillGrid() {
    RemoteGrids::InitializeRemoteGrid(*m_grid);
    const double perUnit = Units::MetersPerUnit(Units::distunit);
    const UlvoObArray<RemoteIFMReset>& positions = m_workingSet->positions;
    for (int i = 0; i < positions.GetSize(); ++i) {
        const RemoteIFMReset* position = positions.GetAt(i);
        Vector shown = position->position;
        // Metres become display units: with 0.0254 metres per unit, 0.254 is shown as 10. ReadGrid
        // multiplies by the same factor to get back.
        shown.Scale(1.0 / perUnit);
        RemoteGrids::AddRemoteRow(*m_grid, position->name, position->retroName, shown,
                                  position->notes);
    }
    // Choosing the nearest needs at least two positions; OnOK applies the same limit.
    if (positions.GetSize() >= 2)
        RemoteGrids::AddRemoteNearestRow(*m_grid);
}

// Deletes the set's positions before rebuilding them, so no pointer into the set survives this
// call. Cell edits not yet in the set are picked up here.
void RemoteIFMResetsDlg::ReadGrid(bool& activeGone) {
    m_workingSet->positions.DeleteAll();
    m_positionRows.clear();
    activeGone = true;
    const QString active = m_wrapper->GetActiveRemoteName();
    const double perUnit = Units::MetersPerUnit(Units::distunit);
    for (int index = 0; index < m_grid->GetRowCount() - 1; ++index) {
        // Tested before the row is validated, so a row that still names the active remote counts
        // even if it is skipped below.
        if (StringHelper::NameCompare(m_grid->GetItemText(index + 1, 0), active))
            activeGone = false;
        QString name;
        QString retroName;
        Vector position;
        QString notes;
        int nameChanged = 0;
        int positionChanged = 0;
        int notesChanged = 0;
        int skip = 0;
        int row = index;
        if (!RemoteGrids::GetRemoteRow(*m_grid, row, name, retroName, position, notes, nameChanged,
                                       positionChanged, notesChanged, skip) ||
            skip || name.isEmpty())
            continue;
        position.Scale(perUnit);
        m_workingSet->Add(
            RemoteIFMReset(name, retroName, position, notes, RemoteIFMReset::kNoIndex));
        // Entry i is the grid row of position i, which SelectedAt relies on. If row 2 was emptied,
        // the list holds 1 and 3, and grid row 3 is found at index 1.
        m_positionRows.append(index + 1);
    }
}

bool RemoteIFMResetsDlg::GetSelected(RemoteIFMReset& selected, bool& nearest) {
    return SelectedAt(m_grid->GetFocusCell().row, selected, nearest);
}

// Reads the grid, then takes the position the row shows, so a sorted grid or
// a dropped row does not shift the choice; the heading row, an emptied row
// or no row chooses nothing.
bool RemoteIFMResetsDlg::SelectedAt(int row, RemoteIFMReset& selected, bool& nearest) {
    nearest = false;
    bool activeGone = false;
    ReadGrid(activeGone);
    const UlvoObArray<RemoteIFMReset>& positions = m_workingSet->positions;
    if (row < 1 || row >= m_grid->GetRowCount() || positions.GetSize() == 0)
        return false;
    const QString name = m_grid->GetItemText(row, 0);
    // The name alone does not decide: a position the operator gave the same name has an editable
    // name cell and is still treated as a position.
    if (name == RemoteGrids::kNearestRowName && !m_grid->IsCellEditable(row, 0)) {
        nearest = true;
        selected = *positions.GetAt(0);
        return true;
    }
    const int index = static_cast<int>(m_positionRows.indexOf(row));
    if (index < 0)
        return false;
    // Copied out, because the next ReadGrid deletes the object in the set.
    selected = *positions.GetAt(index);
    return true;
}

bool RemoteIFMResetsDlg::ValidateAcquisition(bool showMessage) {
    // The remote positions leave the sampling as the operator set it.
    return OpCheck::ApplyCheckRules(m_wrapper, m_wrapper->GetRemoteResetAcquisition(), showMessage,
                                    false, QStringLiteral("Remote positions"));
}

void RemoteIFMResetsDlg::OnAdd() {
    TrackerLowLevel* driver = m_wrapper->GetDriver();
    Reflector active;
    if (!driver || driver->GetActiveReflector(active).is6D) {
        AfxMessageBox(Tr("Cannot set an IFM Remote on a 6D target."), MB_ICONEXCLAMATION);
        return;
    }
    bool activeGone = false;
    // Brings cell edits into the set first; the FillGrid at the end would otherwise overwrite them
    // with the old values.
    ReadGrid(activeGone);
    // Must come before CheckPointCopy, which takes its copy of the acquisition when constructed
    // and would miss later corrections.
    ValidateAcquisition(true);
    Vector xyz;
    if (CheckPointCopy(m_wrapper, m_wrapper->GetRemoteResetAcquisition()).Measure(xyz)) {
        // Numbered by the count before the addition, so the first position of an empty set gets 0.
        const QString name = QString::asprintf("%s %d", qUtf8Printable(Tr("pos")),
                                               m_workingSet->positions.GetSize());
        Vector position = xyz;
        position.Scale(kMetresPerInch);
        const QString reflector = m_wrapper->GetActiveReflectorName();
        // The reflector's name is passed twice: as the reflector of the position and as its
        // initial notes.
        m_workingSet->Add(
            RemoteIFMReset(name, reflector, position, reflector, RemoteIFMReset::kNoIndex));
    } else {
        AfxMessageBox(Tr("Unable to get current position from tracker."), MB_ICONEXCLAMATION);
    }
    FillGrid();
}

// For the nearest row the driver receives the first position as well, and the flag set afterwards
// makes the difference. A normal row clears the flag.
void RemoteIFMResetsDlg::OnSetActive() {
    RemoteIFMReset selected;
    bool nearest = false;
    TrackerLowLevel* driver = m_wrapper->GetDriver();
    if (!driver || !GetSelected(selected, nearest))
        return;
    *driver->remoteIFMReset = selected;
    m_wrapper->SetUseNearestRemote(nearest);
}

void RemoteIFMResetsDlg::OnLock() {
    TrackerLowLevel* driver = m_wrapper->GetDriver();
    RemoteIFMReset selected;
    bool nearest = false;
    if (!driver || !GetSelected(selected, nearest))
        return;
    // Locking only borrows the driver's remote and the nearest flag for one drive. Both are saved
    // by value here and put back after GoRemote, so the active choice stays as it was.
    const RemoteIFMReset kept = *driver->remoteIFMReset;
    const bool keptNearest = m_wrapper->GetUseNearestRemote();
    m_wrapper->SetUseNearestRemote(nearest);
    *driver->remoteIFMReset = selected;
    m_wrapper->GoRemote();
    // The wrapper may have changed its driver during the drive.
    if (TrackerLowLevel* after = m_wrapper->GetDriver())
        *after->remoteIFMReset = kept;
    m_wrapper->SetUseNearestRemote(keptNearest);
}

// The grid is read first so that the last edits reach the wrapper. The driver's remote is blanked
// when no row carries its name any more.
void RemoteIFMResetsDlg::OnOK() {
    bool activeGone = false;
    ReadGrid(activeGone);
    TrackerLowLevel* driver = m_wrapper->GetDriver();
    if (activeGone && driver)
        driver->remoteIFMReset->SetBlank();
    // Deleting rows can leave nearest mode on with one position or none. The mode is then switched
    // off and the driver's remote blanked, as it was not chosen by itself.
    if (m_wrapper->GetUseNearestRemote() && m_workingSet->positions.GetSize() < 2) {
        m_wrapper->SetUseNearestRemote(false);
        if (driver)
            driver->remoteIFMReset->SetBlank();
    }
    m_wrapper->GetRemoteResetSet()->Copy(*m_workingSet);
    EndDialog(IDOK);
}

void RemoteIFMResetsDlg::OnTimer(int id) {
    if (id != kRefillTimer)
        return;
    m_refill->stop();
    FillGrid();
}

bool RemoteIFMResetsDlg::RefillTimerRunning() const {
    return m_refill->isActive();
}

bool RemoteIFMResetsDlg::event(QEvent* event) {
    if (event->type() != GridNotifyEvent::EventType())
        return Dialog::event(event);
    auto* notification = static_cast<GridNotifyEvent*>(event);
    const NM_GRIDVIEW* record = notification->Record();
    // Row 0 is the heading, so only edits below it count. Every grid notification is answered with
    // 0 and reported as handled, whatever its code.
    if (notification->ControlId() == IDC_GRID && notification->Code() == GVN_ENDLABELEDIT &&
        record->iRow > 0)
        OnEndEdit(record->iRow, record->iColumn);
    notification->SetResult(0);
    return true;
}

void RemoteIFMResetsDlg::OnEndEdit(int row, int column) {
    const QString text = m_grid->GetItemText(row, column);
    TrackerLowLevel* driver = m_wrapper->GetDriver();
    RemoteIFMReset selected;
    bool nearest = false;
    // An emptied name means deletion: ReadGrid leaves the row out of the set at once, but the grid
    // is rebuilt by the timer, not from within its own end-of-edit notification.
    if (column == 0 && text.isEmpty()) {
        // The row is dropped once the edit has ended.
        bool activeGone = false;
        ReadGrid(activeGone);
        m_refill->start();
        return;
    }
    if (text.isEmpty() || !SelectedAt(row, selected, nearest))
        return;
    const QString active = m_wrapper->GetActiveRemoteName();
    if (column == 0) {
        // Puts the name as the set holds it back in the cell. If the typed text equals the active
        // remote's name, this row becomes the driver's remote, after a second reading that
        // includes the cell just written. Renaming the active row to something else leaves the
        // driver alone until OnOK.
        m_grid->SetItemText(row, 0, selected.name, 1);
        if (text == active && driver && SelectedAt(row, selected, nearest))
            *driver->remoteIFMReset = selected;
        return;
    }
    // An edit in another column of the active row, such as a coordinate, is passed to the driver
    // so that it does not keep the old values.
    if (selected.name == active && driver)
        *driver->remoteIFMReset = selected;
}

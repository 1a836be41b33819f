#include "kestrane/model/remotegrids.h"

#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/gridcellvc.h"
#include "kestrane/model/gridrows.h"
#include "kestrane/model/mparam.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/vector.h"

namespace RemoteGrids {

using GridRows::AppendRow;
using GridRows::SetReadOnly;

namespace {

constexpr int kKeyColumnWidth = 60;
constexpr int kNotesColumnWidth = 200;
constexpr int kCoordinatePrecision = 4;
// Scroll bars kept as the layout left them.
constexpr int kFixedScrollBars = 1;
constexpr int kVerticalScrolling = 3;
constexpr int kFollowContent = 0;
constexpr int kNotesColumn = 4;
constexpr int kReflectorColumn = 5;
const QString kNoValue = QStringLiteral("-----");

bool SetHeader(CGridCtrl& grid, int col, const char* text) {
    return grid.SetItemText(0, col, UlvoLang.Translate(QString::fromLatin1(text)), 1) != 0;
}

int InitializeComboGrid(CGridCtrl& grid, int editable, int dragAndDrop, const char* nameHeader) {
    grid.EnableDragAndDrop(dragAndDrop != 0);
    grid.SetTextBkColor(CGridCtrl::kDefaultCellColour);
    grid.SetEditable(editable != 0);
    grid.SetVirtualMode(false);
    grid.SetAutoSizeStyle(GVS_BOTH);
    grid.EnableSelection(false);
    grid.SetFixedRowSelection(false);
    grid.SetFixedColumnSelection(false);
    grid.EnableColumnHide(true);
    grid.SetRowCount(1);
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    if (!SetHeader(grid, 0, nameHeader) || !SetHeader(grid, 1, "       Function        "))
        return 0;
    grid.SetColumnWidth(0, kKeyColumnWidth);
    grid.EnableScrollBars(SB_BOTH, false);
    grid.SetScrollMode(kFixedScrollBars);
    grid.ResetScrollBars();
    grid.ExpandToFit(false);
    grid.SetHeaderSort(false);
    return 1;
}

void ShowBothScrollBars(CGridCtrl& grid) {
    if (!grid.IsVisibleHScroll())
        grid.EnableScrollBars(SB_HORZ, true);
    if (!grid.IsVisibleVScroll())
        grid.EnableScrollBars(SB_VERT, true);
}

void SetPlainCell(CGridCtrl& grid, int row, int col, const QString& text, bool readOnly) {
    grid.SetCellType(row, col, RUNTIME_CLASS(CGridCell));
    grid.SetItemText(row, col, text, 0);
    SetReadOnly(grid, row, col, readOnly);
}

bool IsNearestRow(const CGridCell& nameCell) {
    return (nameCell.GetState() & GVIS_READONLY) && nameCell.GetText() == kNearestRowName;
}

} // namespace

int InitializeFcnKeyGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return InitializeComboGrid(grid, editable, dragAndDrop, "  Key  ");
}

int InitializeProgrammableRemoteGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return InitializeComboGrid(grid, editable, dragAndDrop, "  Button  ");
}

int AddFcnKeyRow(CGridCtrl& grid, const QString& keyName, MParamCombo& choice) {
    MParamCombo named;
    named = choice;
    named.SetName(keyName);
    if (!grid.AddComboRow(named))
        return 0;
    if (!grid.IsVisibleVScroll())
        grid.EnableScrollBars(SB_VERT, true);
    if (grid.IsVisibleHScroll())
        grid.EnableScrollBars(SB_HORZ, false);
    grid.SetScrollMode(kVerticalScrolling);
    grid.ResetScrollBars();
    grid.ExpandColumnsToFit(true);
    return 1;
}

int GetFcnKeyRow(const CGridCtrl& grid, int index, MParamCombo& choice) {
    if (index < 0)
        return 0;
    const CGridCell* cell = grid.GetCell(index + 1, 1);
    if (!cell)
        return 0;
    choice.SetModified(grid.IsModified(index + 1, 1));
    const QStringList& options = choice.GetOptions();
    const QString text = cell->GetText();
    for (int i = options.size() - 1; i >= 0; --i)
        if (StringHelper::NameCompare(options.at(i), text)) {
            choice.SetValue(i);
            return 1;
        }
    return 0;
}

int InitializeRemoteGrid(CGridCtrl& grid) {
    grid.EnableDragAndDrop(false);
    grid.SetTextBkColor(CGridCtrl::kDefaultCellColour);
    grid.SetEditable(true);
    grid.SetVirtualMode(false);
    grid.SetAutoSizeStyle(GVS_BOTH);
    grid.EnableSelection(true);
    grid.SetFixedRowSelection(false);
    grid.SetFixedColumnSelection(false);
    grid.SetSingleRowSelection(false);
    grid.EnableColumnHide(true);
    grid.SetRowCount(1);
    grid.SetColumnCount(6);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    if (!SetHeader(grid, 0, "Name") || !SetHeader(grid, 1, "X") || !SetHeader(grid, 2, "Y") ||
        !SetHeader(grid, 3, "Z"))
        return 0;
    grid.SetColumnWidth(kNotesColumn, kNotesColumnWidth);
    if (!SetHeader(grid, kNotesColumn, "Notes") || !SetHeader(grid, kReflectorColumn, "Retro Name"))
        return 0;
    grid.EnableScrollBars(SB_BOTH, true);
    grid.SetScrollMode(kFollowContent);
    grid.SetHeaderSort(true);
    grid.ResetScrollBars();
    return 1;
}

int AddRemoteRow(CGridCtrl& grid, const QString& name, const QString& reflectorName,
                 const Vector& position, const QString& notes) {
    const int row = AppendRow(grid);
    if (row < 0)
        return 0;
    grid.SetCellType(row, 0, RUNTIME_CLASS(CGridCell));
    const double coordinates[] = {position.x, position.y, position.z};
    for (int col = 1; col <= 3; ++col) {
        grid.SetCellType(row, col, RUNTIME_CLASS(GridCellVC));
        auto* cell = DynamicDowncast<GridCellVC>(grid.GetCell(row, col));
        if (!cell)
            return 0;
        cell->SetPrecision(kCoordinatePrecision);
        cell->SetValue(coordinates[col - 1]);
        SetReadOnly(grid, row, col, true);
    }
    SetPlainCell(grid, row, kNotesColumn, notes, false);
    SetPlainCell(grid, row, kReflectorColumn, reflectorName, true);
    grid.SetItemText(row, 0, name, 1);
    for (int col = 0; col <= kReflectorColumn; ++col)
        grid.SetModified(false, row, col);
    ShowBothScrollBars(grid);
    grid.ResetScrollBars();
    return 1;
}

int AddRemoteNearestRow(CGridCtrl& grid) {
    const int row = AppendRow(grid);
    if (row < 0)
        return 0;
    SetPlainCell(grid, row, 0, kNearestRowName, true);
    for (const int col : {1, 2, 3, kReflectorColumn})
        SetPlainCell(grid, row, col, kNoValue, true);
    SetPlainCell(
        grid, row, kNotesColumn,
        UlvoLang.Translate(QStringLiteral("Move to nearest position at time of beam break.")),
        false);
    for (int col = 0; col <= kNotesColumn; ++col)
        grid.SetModified(false, row, col);
    ShowBothScrollBars(grid);
    grid.ExpandColumnsToFit(true);
    return 1;
}

int GetRemoteRow(const CGridCtrl& grid, int& index, QString& name, QString& reflectorName,
                 Vector& position, QString& notes, int& nameChanged, int& positionChanged,
                 int& notesChanged, int& skip) {
    if (index < 0 || index > grid.GetRowCount())
        return 0;
    nameChanged = 0;
    positionChanged = 0;
    notesChanged = 0;
    skip = 0;
    const int row = index + 1;
    const CGridCell* nameCell = grid.GetCell(row, 0);
    if (!nameCell)
        return 0;
    name = nameCell->GetText();
    if (IsNearestRow(*nameCell)) {
        skip = 1;
        return 0;
    }
    nameChanged = grid.IsModified(row, 0) ? 1 : 0;
    if (name.isEmpty())
        skip = 1;
    double* coordinates[] = {&position.x, &position.y, &position.z};
    for (int col = 1; col <= 3; ++col) {
        const auto* cell = DynamicDowncast<GridCellVC>(grid.GetCell(row, col));
        if (!cell)
            return 0;
        if (grid.IsModified(row, col))
            positionChanged = 1;
        *coordinates[col - 1] = cell->GetScaledValue(1.0);
    }
    const CGridCell* notesCell = grid.GetCell(row, kNotesColumn);
    if (!notesCell)
        return 0;
    notesChanged = grid.IsModified(row, kNotesColumn) ? 1 : 0;
    notes = notesCell->GetText();
    const CGridCell* reflectorCell = grid.GetCell(row, kReflectorColumn);
    if (!reflectorCell)
        return 0;
    reflectorName = reflectorCell->GetText();
    return 1;
}

} // namespace RemoteGrids

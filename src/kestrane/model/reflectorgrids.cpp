#include "kestrane/model/reflectorgrids.h"

#include "kestrane/base/units.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/gridcellvc.h"
#include "kestrane/model/gridrows.h"
#include "ulvo/ulvolang.h"

#include <new>

namespace ReflectorGrids {

using GridRows::AppendRow;
using GridRows::SetReadOnly;

namespace {

constexpr int kMillimetres = 4;
constexpr int kHeaderHeight = 26;
constexpr int kScrollMode = 3;
constexpr int kLengthPrecision = 6;

// Metres per shown unit of the user grid's length column.
double LengthFactor(bool totalStation) {
    if (totalStation)
        return Units::UnitToMeters[kMillimetres];
    return Units::MetersPerUnit(Units::distunit);
}

bool SetHeader(CGridCtrl& grid, int col, const QString& text) {
    return grid.SetItemText(0, col, text, 1) != 0;
}

// Column 0 of a new row: a read-only plain cell with the active mark.
void SetActiveCell(CGridCtrl& grid, int row, bool active) {
    grid.SetCellType(row, 0, RUNTIME_CLASS(CGridCell));
    SetReadOnly(grid, row, 0, true);
    grid.SetItemImage(row, 0, active ? kActiveImage : kInactiveImage);
    grid.SetItemState(row, 0, grid.GetItemState(row, 0) | GVIS_READONLY);
}

void ShowScrollBars(CGridCtrl& grid) {
    if (!grid.IsVisibleHScroll())
        grid.EnableScrollBars(SB_HORZ, true);
    if (!grid.IsVisibleVScroll())
        grid.EnableScrollBars(SB_VERT, true);
}

// The settings both layouts share, before their own.
void ResetLayout(CGridCtrl& grid, bool editable) {
    grid.SetEditable(editable);
    grid.EnableDragAndDrop(editable);
    GridRows::ResetSingleRowLayout(grid);
}

void ScrollVertically(CGridCtrl& grid) {
    grid.EnableScrollBars(SB_VERT, true);
    grid.EnableScrollBars(SB_HORZ, false);
    grid.SetScrollMode(kScrollMode);
    grid.ResetScrollBars();
}

bool IsDefinitionRow(const CGridCtrl& grid, int row) {
    return row >= 1 && row < grid.GetRowCount();
}

// The active mark and the name of a reflector row; false when there is no
// such row or either cell is missing.
bool ReadActiveAndName(const CGridCtrl& grid, int row, QString& name, bool& active,
                       int& nameEmpty) {
    if (row < 1)
        return false;
    nameEmpty = 0;
    if (row >= grid.GetRowCount())
        return false;
    const CGridCell* mark = grid.GetCell(row, 0);
    if (!mark)
        return false;
    active = mark->GetImage() != kInactiveImage;
    const CGridCell* nameCell = grid.GetCell(row, 1);
    if (!nameCell)
        return false;
    name = nameCell->GetText();
    return true;
}

} // namespace

int InitializeMfcrReflectorGrid(CGridCtrl& grid, bool totalStation) {
    ResetLayout(grid, false);
    grid.SetRowCount(1);
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    const QString nameHeader =
        totalStation ? QStringLiteral("Name (Ruvav Const)") : QStringLiteral("Name");
    if (!SetHeader(grid, 0, UlvoLang.Translate(QStringLiteral("Active"))) ||
        !SetHeader(grid, 1, UlvoLang.Translate(nameHeader)) ||
        !grid.SetItemImage(0, 1, kNameHeaderImage))
        return 0;
    grid.SetColumnWidth(1, 150);
    grid.SetColumnWidth(0, 50);
    grid.SetRowHeight(0, kHeaderHeight);
    ScrollVertically(grid);
    grid.ExpandLastColumn();
    return 1;
}

int AddMfcrReflectorRow(CGridCtrl& grid, const QString& name, const double&, const bool& active) {
    const int row = AppendRow(grid);
    if (row < 0)
        return 0;
    SetActiveCell(grid, row, active);
    grid.SetCellType(row, 1, RUNTIME_CLASS(CGridCell));
    grid.SetItemText(row, 1, name, 0);
    SetReadOnly(grid, row, 1, true);
    grid.SetModified(false, row, 0);
    grid.SetModified(false, row, 1);
    ShowScrollBars(grid);
    grid.ExpandLastColumn();
    return 1;
}

int GetMfcrReflectorRow(const CGridCtrl& grid, const int& row, QString& name, double& admOffset,
                        bool& active, int& nameEmpty) {
    if (!ReadActiveAndName(grid, row, name, active, nameEmpty))
        return 0;
    admOffset = 0.0;
    return 1;
}

int InitializeUserReflectorGrid(CGridCtrl& grid, bool totalStation) {
    ResetLayout(grid, true);
    grid.SetSingleColSelection(false);
    grid.SetDeleteKeyFlag(1);
    grid.SetRowCount(1);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    if (!SetHeader(grid, 0, UlvoLang.Translate(QStringLiteral("Active"))) ||
        !SetHeader(grid, 1, UlvoLang.Translate(QStringLiteral("Name"))) ||
        !grid.SetItemImage(0, 1, kNameHeaderImage) || !grid.SetItemImage(0, 2, kLengthHeaderImage))
        return 0;
    // The unit name is part of the constant's heading; it is not translated.
    const QString lengthHeader =
        totalStation ? QStringLiteral("Ruvav Const (%1)").arg(Units::DistUnitNames[kMillimetres])
                     : UlvoLang.Translate(QStringLiteral("Added ADM Offset"));
    if (!SetHeader(grid, 2, lengthHeader))
        return 0;
    grid.SetColumnWidth(0, 20);
    grid.SetRowHeight(0, kHeaderHeight);
    ScrollVertically(grid);
    grid.ExpandColumnsToFit(true);
    return 1;
}

int AddUserReflectorRow(CGridCtrl& grid, const QString& name, const double& admOffset,
                        const bool& active, bool totalStation) {
    const int row = AppendRow(grid);
    if (row < 0)
        return 0;
    SetActiveCell(grid, row, active);
    grid.SetCellType(row, 1, RUNTIME_CLASS(CGridCell));
    SetReadOnly(grid, row, 1, false);
    grid.SetCellType(row, 2, RUNTIME_CLASS(GridCellVC));
    auto* length = DynamicDowncast<GridCellVC>(grid.GetCell(row, 2));
    if (!length)
        return 0;
    length->SetPrecision(kLengthPrecision);
    // The cell keeps the metres beside the value it shows, so an unedited
    // row reads back bit for bit.
    length->SetScaledValue(admOffset, LengthFactor(totalStation));
    SetReadOnly(grid, row, 2, false);
    grid.SetItemText(row, 1, name, 0);
    for (int col = 0; col < 3; ++col)
        grid.SetModified(false, row, col);
    ShowScrollBars(grid);
    grid.ExpandColumnsToFit(true);
    return 1;
}

int GetUserReflectorRow(const CGridCtrl& grid, const int& row, QString& name, double& admOffset,
                        bool& active, int& nameEmpty, bool totalStation) {
    if (!ReadActiveAndName(grid, row, name, active, nameEmpty))
        return 0;
    if (name.isEmpty())
        nameEmpty = 1;
    const auto* length = DynamicDowncast<GridCellVC>(grid.GetCell(row, 2));
    if (!length)
        return 0;
    admOffset = length->GetScaledValue(LengthFactor(totalStation));
    return 1;
}

int GetReflectorRowReflectorName(const CGridCtrl& grid, const int& row, QString& name) {
    if (!IsDefinitionRow(grid, row))
        return 0;
    const CGridCell* nameCell = grid.GetCell(row, 1);
    if (!nameCell)
        return 0;
    name = nameCell->GetText();
    return name.isEmpty() ? 0 : 1;
}

int SetActiveReflectorCheck(CGridCtrl& grid, const int& row, const bool& active) {
    if (row < 0 || row >= grid.GetRowCount() || !grid.GetCell(row, 0))
        return 0;
    grid.SetItemImage(row, 0, active ? kActiveImage : kInactiveImage);
    grid.Refresh();
    return 1;
}

} // namespace ReflectorGrids

#include "kestrane/model/profilegrids.h"

#include "framework/grid/gridcellcheck.h"
#include "framework/grid/gridcellcombo.h"
#include "kestrane/base/units.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/gridcellvc.h"
#include "kestrane/model/gridrows.h"
#include "kestrane/model/mparam.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <new>
#include <stdexcept>

namespace ProfileGrids {

using GridRows::AppendRow;
using GridRows::SetReadOnly;

namespace {

constexpr int kScrollMode = 3;
constexpr int kLengthPrecision = 6;
constexpr int kPictureRowHeight = 38;
constexpr int kFirstTargetRow = 2;
constexpr int kLastQuickSelectIndex = 4;

// Metres per shown unit of the length columns.
double LengthFactor() {
    return Units::MetersPerUnit(Units::distunit);
}

bool SetHeader(CGridCtrl& grid, int row, int col, const char* text) {
    return grid.SetItemText(row, col, Tr(text), 1) != 0;
}

// A read-only check cell: the grid's click toggles it, not the cell editor.
void SetCheckCell(CGridCtrl& grid, int row, int col, bool checked) {
    grid.SetCellType(row, col, RUNTIME_CLASS(CGridCellCheck));
    SetReadOnly(grid, row, col, true);
    if (auto* check = DynamicDowncast<CGridCellCheck>(grid.GetCell(row, col)))
        check->SetCheck(checked);
    grid.SetItemState(row, col, grid.GetItemState(row, col) | GVIS_READONLY);
}

// A combo cell offering the choice's options and showing its selection.
void SetComboCell(CGridCtrl& grid, int row, int col, const MParamCombo& choice) {
    grid.SetCellType(row, col, RUNTIME_CLASS(CGridCellCombo));
    const QStringList& options = choice.GetOptions();
    if (auto* combo = DynamicDowncast<CGridCellCombo>(grid.GetCell(row, col)))
        combo->SetOptions(options);
    const int selected = choice.GetValue();
    if (selected < 0 || selected >= options.size())
        throw std::invalid_argument(QStringLiteral("choice \"%1\": index %2 outside %3 options")
                                        .arg(choice.GetName())
                                        .arg(selected)
                                        .arg(options.size())
                                        .toStdString());
    grid.SetItemText(row, col, options.at(selected), 0);
}

// The choice takes the cell's modified mark, and the index of the last
// option the cell's text names; false when it names none.
bool ReadChoice(const CGridCtrl& grid, int row, int col, MParamCombo& choice) {
    choice.SetModified(grid.IsModified(row, col));
    const QString text = grid.GetItemText(row, col);
    const QStringList& options = choice.GetOptions();
    bool matched = false;
    for (int i = 0; i < options.size(); ++i)
        if (StringHelper::NameCompare(options.at(i), text)) {
            choice.SetValue(i);
            matched = true;
        }
    return matched;
}

void ScrollVertically(CGridCtrl& grid) {
    grid.EnableScrollBars(SB_VERT, true);
    grid.EnableScrollBars(SB_HORZ, false);
    grid.SetScrollMode(kScrollMode);
    grid.ResetScrollBars();
    grid.ExpandColumnsToFit(true);
}

bool IsTargetRow(const CGridCtrl& grid, int row) {
    return row >= kFirstTargetRow && row < grid.GetRowCount();
}

} // namespace

int InitializeProfileGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    grid.EnableDragAndDrop(dragAndDrop != 0);
    grid.SetTextBkColor(CGridCtrl::kDefaultCellColour);
    grid.SetEditable(editable != 0);
    grid.DeleteAllItems();
    grid.SetVirtualMode(false);
    grid.SetAutoSizeStyle(GVS_BOTH);
    grid.EnableSelection(false);
    grid.SetFixedColumnSelection(true);
    grid.SetFixedRowSelection(true);
    grid.EnableColumnHide(true);
    grid.SetRowCount(1);
    grid.SetColumnCount(5);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    if (!SetHeader(grid, 0, 0, "  Profile  ") || !SetHeader(grid, 0, 1, "    Acquisition    ") ||
        !SetHeader(grid, 0, 2, "      Operation      ") ||
        !SetHeader(grid, 0, 3, "Quick-Select(Right Click)") || !SetHeader(grid, 0, 4, " Show "))
        return 0;
    grid.SetColumnWidth(3, 30);
    grid.SetColumnWidth(4, 10);
    ScrollVertically(grid);
    grid.SetHeaderSort(true);
    return 1;
}

int AddProfileRow(CGridCtrl& grid, const QString& name, MParamCombo&,
                  MParamCombo& acquisitionChoice, MParamCombo& operationChoice,
                  int& quickSelectIndex, bool& show) {
    const int row = AppendRow(grid);
    if (row < 0)
        return 0;
    grid.SetCellType(row, 0, RUNTIME_CLASS(CGridCell));
    grid.SetItemText(row, 0, name, 0);
    SetComboCell(grid, row, 1, acquisitionChoice);
    SetComboCell(grid, row, 2, operationChoice);
    grid.SetCellType(row, 3, RUNTIME_CLASS(CGridCell));
    if (quickSelectIndex >= 1 && quickSelectIndex <= kLastQuickSelectIndex) {
        grid.SetItemText(row, 3, QString::asprintf("  [%d]", quickSelectIndex), 0);
        grid.SetItemBkColour(row, 3, kQuickSelectColour);
    } else {
        grid.SetItemText(row, 3, QStringLiteral("--"), 0);
    }
    SetCheckCell(grid, row, 4, show);
    for (int col = 0; col < 4; ++col)
        grid.SetModified(false, row, col);
    ScrollVertically(grid);
    return 1;
}

int GetProfileRow(const CGridCtrl& grid, QString name, MParamCombo&, MParamCombo& acquisitionChoice,
                  MParamCombo& operationChoice, bool& show) {
    if (name.isEmpty() || grid.GetRowCount() == 0)
        return 0;
    int row = 1;
    while (row < grid.GetRowCount() && !StringHelper::NameCompare(grid.GetItemText(row, 0), name))
        ++row;
    if (row >= grid.GetRowCount())
        return 0;
    if (!grid.GetCell(row, 1) || !ReadChoice(grid, row, 1, acquisitionChoice))
        return 0;
    if (!grid.GetCell(row, 2))
        return 0;
    ReadChoice(grid, row, 2, operationChoice);
    const auto* check = DynamicDowncast<CGridCellCheck>(grid.GetCell(row, 4));
    if (!check)
        return 0;
    show = check->GetCheck();
    return 1;
}

int InitializeTargetGrid(CGridCtrl& grid) {
    grid.SetEditable(true);
    grid.EnableDragAndDrop(false);
    GridRows::ResetSingleRowLayout(grid);
    grid.SetDeleteKeyFlag(1);
    grid.SetHeaderSort(true);
    grid.SetRowCount(1);
    grid.SetColumnCount(6);
    grid.SetFixedRowCount(2);
    grid.SetFixedColumnCount(0);
    if (!SetHeader(grid, 1, 0, "Active") || !SetHeader(grid, 1, 1, "Name") ||
        !SetHeader(grid, 1, 2, "Reflector/Probe") || !grid.SetItemImage(0, 2, kReflectorImage) ||
        !SetHeader(grid, 1, 3, "Probe Radius") || !grid.SetItemImage(0, 3, kProbeRadiusImage) ||
        !SetHeader(grid, 1, 4, "Extra Planar Offset") ||
        !grid.SetItemImage(0, 4, kExtraPlanarOffsetImage) ||
        !SetHeader(grid, 1, 5, "Lateral Offset") || !grid.SetItemImage(0, 5, kLateralOffsetImage))
        return 0;
    for (int col = 3; col <= 5; ++col)
        grid.SetColumnWidth(col, 50);
    grid.SetColumnWidth(0, 20);
    grid.SetRowHeight(0, kPictureRowHeight);
    ScrollVertically(grid);
    return 1;
}

int AddTargetRow(CGridCtrl& grid, const QString& name, MParamCombo& reflectorChoice,
                 const double& probeRadius, const double& extraPlanarOffset,
                 const double& lateralOffset, const bool& active) {
    const int row = AppendRow(grid);
    if (row < 0)
        return 0;
    SetCheckCell(grid, row, 0, active);
    grid.SetCellType(row, 1, RUNTIME_CLASS(CGridCell));
    SetReadOnly(grid, row, 1, false);
    grid.SetItemText(row, 1, name, 0);
    SetComboCell(grid, row, 2, reflectorChoice);
    SetReadOnly(grid, row, 2, false);
    const double lengths[] = {probeRadius, extraPlanarOffset, lateralOffset};
    for (int col = 3; col <= 5; ++col) {
        grid.SetCellType(row, col, RUNTIME_CLASS(GridCellVC));
        auto* length = DynamicDowncast<GridCellVC>(grid.GetCell(row, col));
        if (!length)
            return 0;
        length->SetPrecision(kLengthPrecision);
        // The cell keeps the metres beside the value it shows, so an
        // unedited row reads back bit for bit.
        length->SetScaledValue(lengths[col - 3], LengthFactor());
        // The probe radius belongs to the reflector: it is shown, not edited.
        SetReadOnly(grid, row, col, col == 3);
    }
    for (int col = 0; col < 6; ++col)
        grid.SetModified(false, row, col);
    if (!grid.IsVisibleHScroll())
        grid.EnableScrollBars(SB_HORZ, true);
    if (!grid.IsVisibleVScroll())
        grid.EnableScrollBars(SB_VERT, true);
    grid.ResetScrollBars();
    grid.ExpandColumnsToFit(true);
    return 1;
}

int GetTargetRow(const CGridCtrl& grid, const int& row, QString& name, QString& reflector,
                 double& probeRadius, double& extraPlanarOffset, double& lateralOffset,
                 bool& active, int& reflectorModified, int& nameEmpty) {
    if (row < kFirstTargetRow || row > grid.GetRowCount())
        return 0;
    reflectorModified = 0;
    nameEmpty = 0;
    const auto* check = DynamicDowncast<CGridCellCheck>(grid.GetCell(row, 0));
    if (!check)
        return 0;
    active = check->GetCheck();
    if (!grid.GetCell(row, 1))
        return 0;
    name = grid.GetItemText(row, 1);
    if (name.isEmpty())
        nameEmpty = 1;
    if (!grid.GetCell(row, 2))
        return 0;
    reflectorModified = grid.IsModified(row, 2);
    reflector = grid.GetItemText(row, 2);
    double* lengths[] = {&probeRadius, &extraPlanarOffset, &lateralOffset};
    for (int col = 3; col <= 5; ++col) {
        const auto* length = DynamicDowncast<GridCellVC>(grid.GetCell(row, col));
        if (!length)
            return 0;
        *lengths[col - 3] = length->GetScaledValue(LengthFactor());
    }
    return 1;
}

int GetTargetRowActive(const CGridCtrl& grid, const int& row, int& active) {
    if (!IsTargetRow(grid, row))
        return 0;
    const auto* check = DynamicDowncast<CGridCellCheck>(grid.GetCell(row, 0));
    if (!check)
        return 0;
    active = check->GetCheck() ? 1 : 0;
    return 1;
}

int GetTargetRowReflectorName(const CGridCtrl& grid, const int& row, QString& reflector) {
    if (!IsTargetRow(grid, row) || !grid.GetCell(row, 2))
        return 0;
    reflector = grid.GetItemText(row, 2);
    return 1;
}

int GetTargetRowTargetName(const CGridCtrl& grid, const int& row, QString& name) {
    if (!IsTargetRow(grid, row) || !grid.GetCell(row, 1))
        return 0;
    name = grid.GetItemText(row, 1);
    return name.isEmpty() ? 0 : 1;
}

int SetActiveTargetCheck(CGridCtrl& grid, const int& row, const bool& active) {
    if (row < 0 || row >= grid.GetRowCount())
        return 0;
    // Only a target row's first cell is a check cell.
    auto* check = DynamicDowncast<CGridCellCheck>(grid.GetCell(row, 0));
    if (!check)
        return 0;
    return check->SetCheck(active) ? 1 : 0;
}

} // namespace ProfileGrids

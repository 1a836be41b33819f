#pragma once

#include "kestrane/model/cgridctrl.h"

#include <new>

// Layout and row steps that the entity tables' grids share.
namespace GridRows {

// Empties the grid for a new layout: the default colour, no virtual mode,
// sized both ways, one row selected at a time.
inline void ResetSingleRowLayout(CGridCtrl& grid) {
    grid.SetTextBkColor(CGridCtrl::kDefaultCellColour);
    grid.DeleteAllItems();
    grid.SetVirtualMode(false);
    grid.SetAutoSizeStyle(GVS_BOTH);
    grid.EnableSelection(true);
    grid.SetFixedRowSelection(false);
    grid.SetFixedColumnSelection(false);
    grid.SetSingleRowSelection(true);
}

// The row index appended, or -1 when the grid cannot grow.
inline int AppendRow(CGridCtrl& grid) {
    const int row = grid.GetRowCount();
    try {
        if (!grid.SetRowCount(row + 1))
            return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return row;
}

inline void SetReadOnly(CGridCtrl& grid, int row, int col, bool readOnly) {
    if (CGridCell* cell = grid.GetCell(row, col)) {
        const UINT state = cell->GetState();
        cell->SetState(readOnly ? state | GVIS_READONLY : state & ~GVIS_READONLY);
    }
}

} // namespace GridRows

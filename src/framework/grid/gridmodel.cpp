/*
 * Answers each of the view's queries from m_grid at the time of the call, so changed text shows at
 * the next query.
 */
#include "framework/grid/gridmodel.h"

#include "framework/grid/gridctrlbase.h"

GridModel::GridModel(GridCtrlBase* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int GridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : m_grid->GetRowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid->GetColumnCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_grid->GetItemText(index.row(), index.column());
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // ItemIsSelectable is left out, so Qt treats no cell as selectable and selection stays with
    // the grid.
    Qt::ItemFlags result = Qt::ItemIsEnabled;
    const int row = index.row();
    const int col = index.column();
    // A cell can be fixed by its position or by its state flag; either one rules out editing.
    if (m_grid->IsCellEditable(row, col) && !m_grid->IsCellFixed(row, col) &&
        !(m_grid->GetItemState(row, col) & GVIS_FIXED))
        result |= Qt::ItemIsEditable;
    return result;
}

#pragma once
// The grid's model for Qt's view: it mirrors the grid's own cell storage and
// holds nothing itself; the grid announces every change of size through the
// begin/end calls it opens here.
#include <QAbstractTableModel>

class GridCtrlBase;

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(GridCtrlBase* grid);

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    // The cell's text, for display and edit.
    QVariant data(const QModelIndex& index, int role) const override;
    // Every cell is enabled; those the grid lets the operator edit are
    // editable.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveColumns;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

private:
    GridCtrlBase* m_grid;
};

#pragma once
// The grid's delegate for Qt's view: it draws through the cells and lets them
// make their in-place editors. An edit's end goes to the grid, never into
// the model.
#include <QStyledItemDelegate>

class GridCtrlBase;

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(GridCtrlBase* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // The cell's editor starts from what the cell gave it when it was made.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    GridCtrlBase* m_grid;
};

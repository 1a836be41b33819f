/*
 * Passes the view's drawing and editing on to m_grid by row and column. In an edit, createEditor
 * makes the widget, updateEditorGeometry fits it to the cell's rectangle, and setModelData hands
 * it back to be committed.
 */
#include "framework/grid/griddelegate.h"

#include "framework/grid/gridctrlbase.h"

GridDelegate::GridDelegate(GridCtrlBase* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    m_grid->DrawCell(*painter, index.row(), index.column(), option.rect,
                     option.state & QStyle::State_HasFocus);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    return m_grid->CreateCellEditor(parent, index.row(), index.column());
}

// The base class would write the model's text into the editor here, over what the editor started
// with, so the override has to stay empty.
void GridDelegate::setEditorData(QWidget*, const QModelIndex&) const {}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                const QModelIndex& index) const {
    m_grid->CommitCellEditor(editor, index.row(), index.column());
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

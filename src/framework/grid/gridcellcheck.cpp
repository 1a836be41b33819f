/*
 * Lays a check box over an ordinary cell and keeps its state in the cell. Draw and the click test
 * both take the box from the grid's GetCheckPlacement, so the area seen and the area that reacts
 * agree; OnClick hands the click to the grid, which calls SetCheck in return.
 */
#include "framework/grid/gridcellcheck.h"

#include "framework/grid/gridctrlbase.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

IMPLEMENT_DYNCREATE(CGridCellCheck, CGridCell)

bool CGridCellCheck::SetCheck(bool checked) {
    const bool before = m_bChecked;
    m_bChecked = checked;
    if (GetGrid())
        GetGrid()->viewport()->update();
    return before;
}

QWidget* CGridCellCheck::CreateInPlaceEditor(QWidget*, UINT) {
    return nullptr;
}

void CGridCellCheck::OnClick(int row, int col, const QPoint& point, const QRect& cellRect) {
    if (GetGrid())
        GetGrid()->OnCheckCellClick(row, col, point, cellRect);
}

void CGridCellCheck::Draw(QPainter& painter, int row, int col, const QRect& rect, bool focused) {
    CGridCell::Draw(painter, row, col, rect, focused);
    GridCtrlBase* grid = GetGrid();
    if (!grid)
        return;
    QStyleOptionButton option;
    option.initFrom(grid);
    option.rect = grid->GetCheckPlacement(rect);
    option.state |= m_bChecked ? QStyle::State_On : QStyle::State_Off;
    option.state |= QStyle::State_Enabled;
    painter.save();
    grid->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, grid);
    painter.restore();
}

QSize CGridCellCheck::GetCellExtent(const QWidget& grid) const {
    const QSize text = CGridCell::GetCellExtent(grid);
    // The same style metric as in GetCheckPlacement, so the two must change together. Text 40
    // wide, a box of 16 and a margin of 4 ask for a width of 60.
    const int box = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    return {text.width() + box + int(GetMargin()), std::max(text.height(), box + 2)};
}

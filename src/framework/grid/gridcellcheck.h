#pragma once
// CGridCellCheck: a cell with a check box. A click inside the box toggles
// it (the grid decides: GridCtrlBase::OnCheckCellClick); it has no text editor.
#include "framework/grid/gridcell.h"

class CGridCellCheck : public CGridCell {
    DECLARE_DYNCREATE(CGridCellCheck)
public:
    CGridCellCheck() = default;
    ~CGridCellCheck() override = default;

    // Redraws the cell when it is in a grid; answers the state it had before.
    bool SetCheck(bool checked = true);
    bool GetCheck() const { return m_bChecked; }

    QWidget* CreateInPlaceEditor(QWidget* parent, UINT firstChar) override;
    void OnClick(int row, int col, const QPoint& point, const QRect& cellRect) override;
    void Draw(QPainter& painter, int row, int col, const QRect& rect, bool focused) override;
    QSize GetCellExtent(const QWidget& grid) const override;

private:
    bool m_bChecked = false;
};

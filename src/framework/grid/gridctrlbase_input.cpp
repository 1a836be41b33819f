// The grid's keyboard and mouse: the kit's keys, focus moves, selection by
// click and drag, and the clicks that start edits and sorts.
#include "framework/grid/gridctrlbase.h"

#include "framework/grid/gridcell.h"
#include "framework/grid/gridmodel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

// ---------------------------------------------------------------- keyboard

int GridCtrlBase::VisibleRowsPerPage() const {
    // An estimate that takes every scrolling row as m_nDefCellHeight high. A viewport of 300 with
    // 20 of fixed rows and a default height of 25 gives 280 / 25 = 11. The inner max avoids
    // division by zero, and the outer one makes a page at least one row, so Page Down still moves
    // in a very low window.
    const int height = viewport()->height() - GetFixedRowHeight();
    return std::max(1, height / std::max(1, m_nDefCellHeight));
}

// Works out the target in next and leaves the current cell alone until the end. True means the
// focus moved; false means an unknown key or no cell to go to, which keyPressEvent uses to let Tab
// leave the grid.
bool GridCtrlBase::MoveFocus(UINT nChar) {
    if (!IsValid(m_idCurrentCell))
        return false;
    CCellID next = m_idCurrentCell;
    // One step: the view walks past hidden rows and columns; a step that
    // would end on a fixed cell is no step.
    auto viewStep = [&](CursorAction action) {
        // moveCursor starts from the view's own current index, so that index is first brought to
        // next. NoUpdate keeps this from touching the selection.
        const QModelIndex current = m_model->index(next.row, next.col);
        if (currentIndex() != current)
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        const QModelIndex moved = moveCursor(action, Qt::NoModifier);
        if (moved.isValid() && !IsCellFixed(moved.row(), moved.column()))
            next = CCellID(moved.row(), moved.column());
    };
    auto rowShown = [this](int row) { return GetRowHeight(row) > 0; };
    auto colShown = [this](int col) { return GetColumnWidth(col) > 0; };
    // The four end finders search the scrolling area only and give -1 when each row or column
    // there is hidden or none exists, so callers test the result before using it.
    auto firstRow = [&] {
        for (int row = m_nFixedRows; row < m_nRows; ++row)
            if (rowShown(row))
                return row;
        return -1;
    };
    auto lastRow = [&] {
        for (int row = m_nRows - 1; row >= m_nFixedRows; --row)
            if (rowShown(row))
                return row;
        return -1;
    };
    auto firstCol = [&] {
        for (int col = m_nFixedCols; col < m_nCols; ++col)
            if (colShown(col))
                return col;
        return -1;
    };
    auto lastCol = [&] {
        for (int col = m_nCols - 1; col >= m_nFixedCols; --col)
            if (colShown(col))
                return col;
        return -1;
    };
    // Nearest shown row in the direction of step (1 or -1), or -1 past the edge of the scrolling
    // area. With one fixed row, five rows and row 3 hidden, rowAfter(2, 1) is 4 and rowAfter(1,
    // -1) is -1.
    auto rowAfter = [&](int row, int step) {
        for (int r = row + step; r >= m_nFixedRows && r < m_nRows; r += step)
            if (rowShown(r))
                return r;
        return -1;
    };
    auto colAfter = [&](int col, int step) {
        for (int c = col + step; c >= m_nFixedCols && c < m_nCols; c += step)
            if (colShown(c))
                return c;
        return -1;
    };

    switch (nChar) {
    case VK_DOWN:
        viewStep(MoveDown);
        break;
    case VK_UP:
        viewStep(MoveUp);
        break;
    case VK_RIGHT:
        viewStep(MoveRight);
        break;
    case VK_LEFT:
        viewStep(MoveLeft);
        break;
    case VK_NEXT:
    case VK_PRIOR: {
        const int step = nChar == VK_NEXT ? 1 : -1;
        // Counts shown rows, so hidden ones use up none of the page. Running out of rows ends the
        // move at the last one reached: from row 15 of 20 shown rows, a page of 10 stops at row
        // 19.
        for (int count = VisibleRowsPerPage(); count > 0; --count) {
            const int row = rowAfter(next.row, step);
            if (row < 0)
                break;
            next.row = row;
        }
        break;
    }
    case VK_HOME:
        // Without Ctrl the row stays and only the column changes. End mirrors this.
        if (IsCTRLpressed() && firstRow() >= 0)
            next.row = firstRow();
        if (firstCol() >= 0)
            next.col = firstCol();
        break;
    case VK_END:
        if (IsCTRLpressed() && lastRow() >= 0)
            next.row = lastRow();
        if (lastCol() >= 0)
            next.col = lastCol();
        break;
    case VK_TAB:
        // Tab goes on to the next shown row's first column after the last column, and Shift+Tab to
        // the previous row's last one. With no such row the method returns false before any
        // notification is sent.
        if (IsSHIFTpressed()) {
            if (int col = colAfter(next.col, -1); col >= 0) {
                next.col = col;
            } else if (int row = rowAfter(next.row, -1); row >= 0 && lastCol() >= 0) {
                next.row = row;
                next.col = lastCol();
            } else {
                return false;
            }
        } else {
            if (int col = colAfter(next.col, 1); col >= 0) {
                next.col = col;
            } else if (int row = rowAfter(next.row, 1); row >= 0 && firstCol() >= 0) {
                next.row = row;
                next.col = firstCol();
            } else {
                return false;
            }
        }
        break;
    default:
        return false;
    }
    // An arrow pressed against the edge leaves next unchanged and ends here, so the owner hears of
    // no selection change.
    if (next == m_idCurrentCell)
        return false;
    // Both notifications go out before SetFocusCell, whereas a mouse press calls it between them.
    // An owner should take the cell from the row and column it is sent.
    SendMessageToParent(next.row, next.col, GVN_SELCHANGING);
    if (m_bEnableSelection) {
        // Shift with Tab means backwards, so it must not stretch the selection as it does with the
        // other keys.
        const bool extend = IsSHIFTpressed() && nChar != VK_TAB;
        if (m_bListMode)
            SelectRowsTo(next, extend, false);
        else
            SelectCellsTo(next, extend);
    }
    SendMessageToParent(next.row, next.col, GVN_SELCHANGED);
    SetFocusCell(next);
    EnsureVisible(next.row, next.col);
    return true;
}

void GridCtrlBase::OnKeyDown(UINT nChar, UINT, UINT) {
    if (!IsValid(m_idCurrentCell))
        return;
    // The Ctrl commands do not end the method, because Ctrl+Home and Ctrl+End must still reach
    // MoveFocus. Letters fall through harmlessly: 'C' is 0x43, which matches no case there, so
    // MoveFocus returns false.
    if (IsCTRLpressed()) {
        switch (nChar) {
        case 'A':
            OnEditSelectAll();
            break;
        case 'X':
            OnEditCut();
            break;
        case VK_INSERT:
        case 'C':
            OnEditCopy();
            break;
        case 'V':
            OnEditPaste();
            break;
        default:
            break;
        }
    }
    if (IsSHIFTpressed() && nChar == VK_INSERT)
        OnEditPaste();
    if (nChar == VK_DELETE) {
        CutSelectedText();
    } else if (nChar == VK_F2) {
        // A keyboard start has no click position, hence the point (-1, -1). The key passed is the
        // one a mouse click passes from mouseReleaseEvent.
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, QPoint(-1, -1), VK_LBUTTON);
    } else {
        MoveFocus(nChar);
    }
}

// Starts an edit with the typed character. Characters must not go through OnKeyDown, since their
// codes overlap the key codes: '%' is 0x25, the same number as VK_LEFT.
void GridCtrlBase::OnChar(UINT nChar) {
    if (IsCTRLpressed() || nChar == VK_ESCAPE || !IsValid(m_idCurrentCell))
        return;
    OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, QPoint(-1, -1), nChar);
}

void GridCtrlBase::keyPressEvent(QKeyEvent* event) {
    // The modifiers are kept for the handling of this one key. Each way out of the method clears
    // them, and a new return must do so too, or they would outlast the event.
    m_modifiers = event->modifiers();
    UINT nChar = 0;
    switch (event->key()) {
    case Qt::Key_Delete:
        nChar = VK_DELETE;
        break;
    case Qt::Key_Down:
        nChar = VK_DOWN;
        break;
    case Qt::Key_Up:
        nChar = VK_UP;
        break;
    case Qt::Key_Left:
        nChar = VK_LEFT;
        break;
    case Qt::Key_Right:
        nChar = VK_RIGHT;
        break;
    case Qt::Key_PageUp:
        nChar = VK_PRIOR;
        break;
    case Qt::Key_PageDown:
        nChar = VK_NEXT;
        break;
    case Qt::Key_Home:
        nChar = VK_HOME;
        break;
    case Qt::Key_End:
        nChar = VK_END;
        break;
    case Qt::Key_F2:
        nChar = VK_F2;
        break;
    case Qt::Key_Insert:
        nChar = VK_INSERT;
        break;
    case Qt::Key_Backtab:
        // Qt reports Shift+Tab as a key of its own. Setting Shift here lets the Tab code below
        // treat it as a backward step.
        m_modifiers |= Qt::ShiftModifier;
        nChar = VK_TAB;
        break;
    case Qt::Key_Tab:
        nChar = VK_TAB;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A grid that is not editing leaves Enter to its dialog's default
        // button; F2 or typing opens the editor.
        if (IsEditingCell())
            OnChar(VK_RETURN);
        else
            event->ignore();
        m_modifiers = {};
        return;
    case Qt::Key_Escape:
        m_modifiers = {};
        // An ignored key event goes on to the parent widget, so a dialog can still act on Escape.
        event->ignore();
        return;
    default:
        if ((m_modifiers & Qt::ControlModifier) && event->key() >= Qt::Key_A &&
            event->key() <= Qt::Key_Z) {
            // Qt's codes for A to Z equal the character codes, so they match the letter cases in
            // OnKeyDown as they are.
            nChar = UINT(event->key());
        } else if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
                   !(m_modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
            OnChar(event->text().at(0).unicode());
            m_modifiers = {};
            return;
        }
        break;
    }
    if (nChar == 0) {
        m_modifiers = {};
        event->ignore();
        return;
    }
    if (nChar == VK_TAB && (m_modifiers & Qt::ControlModifier)) {
        // Ctrl+Tab leaves the grid at once, as Tab leaves any other control;
        // the view's own focus step would hand the key back as a cell step.
        QWidget::focusNextPrevChild(!(m_modifiers & Qt::ShiftModifier));
        m_modifiers = {};
        return;
    }
    if (nChar == VK_TAB) {
        // Tab beyond the first or last cell leaves the grid.
        if (!MoveFocus(VK_TAB))
            event->ignore();
        m_modifiers = {};
        return;
    }
    OnKeyDown(nChar, UINT(std::max(1, event->count())), 0);
    m_modifiers = {};
}

// ---------------------------------------------------------------- mouse

void GridCtrlBase::mousePressEvent(QMouseEvent* event) {
    m_modifiers = event->modifiers();
    setFocus(Qt::MouseFocusReason);
    const CCellID cell = GetCellFromPt(event->position().toPoint());
    // A press only notes that an edit or sort may follow; the release carries it out. Both notes
    // are dropped first so that none is left from an earlier press.
    m_bPrepareEdit = false;
    m_bPrepareSort = false;
    if (event->button() == Qt::RightButton) {
        m_rightClickDownCell = cell;
        // A right press inside the selection leaves it whole, so a command can apply to all of it.
        // Outside, the pressed cell becomes the focus and, where selection is enabled, the new
        // selection.
        if (IsValid(cell) && !IsCellFixed(cell.row, cell.col) &&
            !IsCellSelected(cell.row, cell.col)) {
            SetFocusCell(cell);
            if (m_bEnableSelection) {
                if (m_bListMode)
                    SelectRowsTo(cell, false, false);
                else
                    SelectCellsTo(cell, false);
            }
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Stored even when no cell was hit: an invalid cell here makes the following moves and the
    // release do nothing.
    m_leftClickDownCell = cell;
    if (!IsValid(cell))
        return;
    if (cell.row < m_nFixedRows) {
        // Sorting takes precedence over column selection. Otherwise the column is selected below
        // the fixed rows: with one fixed row of ten, a press on column 3 selects (1, 3) to (9, 3).
        // The notifications still name the pressed header cell.
        if (m_bSortOnClick) {
            m_bPrepareSort = true;
        } else if (m_bFixedRowSelection && cell.col >= m_nFixedCols && m_nRows > m_nFixedRows) {
            SendMessageToParent(cell.row, cell.col, GVN_SELCHANGING);
            SetFocusCell(m_nFixedRows, cell.col);
            SetSelectedRange(m_nFixedRows, cell.col, m_nRows - 1, cell.col);
            SendMessageToParent(cell.row, cell.col, GVN_SELCHANGED);
        }
        return;
    }
    if (cell.col < m_nFixedCols) {
        if (m_bFixedColumnSelection && m_nCols > m_nFixedCols) {
            SendMessageToParent(cell.row, cell.col, GVN_SELCHANGING);
            SetFocusCell(cell.row, m_nFixedCols);
            SetSelectedRange(cell.row, m_nFixedCols, cell.row, m_nCols - 1);
            SendMessageToParent(cell.row, cell.col, GVN_SELCHANGED);
        }
        return;
    }
    // A press on the cell that already has the focus prepares an edit and leaves selection and
    // notifications alone. This test must come before SetFocusCell, which would make any pressed
    // cell look like the current one.
    if (cell == m_idCurrentCell && !IsCTRLpressed() && IsCellEditable(cell)) {
        m_bPrepareEdit = true;
        return;
    }
    SendMessageToParent(cell.row, cell.col, GVN_SELCHANGING);
    SetFocusCell(cell);
    if (m_bEnableSelection) {
        if (m_bListMode)
            SelectRowsTo(cell, IsSHIFTpressed(), IsCTRLpressed());
        else
            SelectCellsTo(cell, IsSHIFTpressed());
    }
    SendMessageToParent(cell.row, cell.col, GVN_SELCHANGED);
}

void GridCtrlBase::mouseMoveEvent(QMouseEvent* event) {
    // A drag selects only if it began on a scrolling cell and prepared no edit, so dragging from
    // the focused editable cell selects nothing.
    if (!(event->buttons() & Qt::LeftButton) || !m_bEnableSelection || m_bPrepareEdit ||
        !IsValid(m_leftClickDownCell) ||
        IsCellFixed(m_leftClickDownCell.row, m_leftClickDownCell.col))
        return;
    const CCellID cell = GetCellFromPt(event->position().toPoint());
    // Moves within the cell reached last change nothing, so the range is extended once for each
    // new cell.
    if (!IsValid(cell) || IsCellFixed(cell.row, cell.col) || cell == m_idCurrentCell)
        return;
    if (m_bListMode)
        SelectRowsTo(cell, true, false);
    else
        SelectCellsTo(cell, true);
    SetFocusCell(cell);
}

void GridCtrlBase::mouseReleaseEvent(QMouseEvent* event) {
    m_modifiers = event->modifiers();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // The cell reported is the one pressed, wherever the button is released. It is cleared
        // before the owner is told, so a handler that runs a menu or dialog finds no press
        // pending.
        const CCellID cell = m_rightClickDownCell;
        m_rightClickDownCell = CCellID();
        if (IsValid(cell))
            SendMessageToParent(cell.row, cell.col, NM_RCLICK);
        m_modifiers = {};
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Taken into locals and reset before sorting, editing or notifying, since those calls may
    // bring further mouse events here.
    const CCellID cell = m_leftClickDownCell;
    m_leftClickDownCell = CCellID();
    const bool prepareEdit = m_bPrepareEdit;
    const bool prepareSort = m_bPrepareSort;
    m_bPrepareEdit = m_bPrepareSort = false;
    if (!IsValid(cell)) {
        m_modifiers = {};
        return;
    }
    // Released over another cell, the press neither sorts, edits nor reaches the cell's OnClick,
    // but the owner still gets NM_CLICK for the pressed cell.
    const bool sameCell = GetCellFromPt(point) == cell;
    if (prepareSort && sameCell)
        SortItems(cell.col, cell.col == m_nSortColumn ? !m_bAscending : true);
    if (prepareEdit && sameCell)
        OnEditCell(cell.row, cell.col, point, VK_LBUTTON);
    QRect rect;
    if (sameCell && GetCellRect(cell.row, cell.col, rect)) {
        // The cell gets the point relative to its own corner: (130, 45) in a cell starting at
        // (100, 40) becomes (30, 5).
        if (CGridCell* clicked = GetCell(cell))
            clicked->OnClick(cell.row, cell.col, point - rect.topLeft(), rect);
    }
    SendMessageToParent(cell.row, cell.col, NM_CLICK);
    m_modifiers = {};
}

void GridCtrlBase::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const CCellID cell = GetCellFromPt(point);
    // Qt sends one more release after a double click. With the pressed cell cleared, that release
    // sends no second NM_CLICK and starts no second edit.
    m_leftClickDownCell = CCellID();
    m_bPrepareEdit = false;
    if (!IsValid(cell))
        return;
    QRect rect;
    GetCellRect(cell.row, cell.col, rect);
    // Fixed cells open no editor, but still get OnDblClick and are reported to the owner.
    if (!IsCellFixed(cell.row, cell.col))
        OnEditCell(cell.row, cell.col, point, VK_LBUTTON);
    if (CGridCell* clicked = GetCell(cell))
        clicked->OnDblClick(cell.row, cell.col, point - rect.topLeft(), rect);
    SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
}

/*
 * Holds the grid's rows as vectors of owned cell objects, with parallel vectors of heights and
 * widths, and shows them through a QTableView. These vectors are the truth: a change of shape is
 * made between the model's begin and end calls, and sizes are then pushed to the view. Selection,
 * focus and modified marks are GVIS flags in the cells. An edit runs from OnEditCell through
 * CreateCellEditor and CommitCellEditor to SetTextAsEdit, where the cell and the parent can refuse
 * it, and ends in closeEditor. In virtual mode the rows hold no cells and GetCell answers null.
 */
#include "framework/grid/gridctrlbase.h"

#include "framework/grid/gridcell.h"
#include "framework/grid/gridcellcheck.h"
#include "framework/grid/griddelegate.h"
#include "framework/grid/gridinplacelist.h"
#include "framework/grid/gridmodel.h"
#include "framework/grid/gridnotifyevent.h"
#include "framework/object.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <new>
#include <numeric>

GridCtrlBase::GridCtrlBase(QWidget* parent, int rows, int cols, int fixedRows, int fixedCols)
    : QTableView(parent), m_model(new GridModel(this)), m_delegate(new GridDelegate(this)),
      m_pRtcDefault(RUNTIME_CLASS(CGridCell)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Heading rows and columns are ordinary cells here, so the view's own headers stay hidden and
    // merely carry the section sizes. The minimum of 1 lets the view accept the one-pixel sizes
    // that ShareOut can produce; Fixed still allows sizes set by code.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    // The view neither selects nor starts edits by itself: the selection lives in the cells'
    // GVIS_SELECTED flags and edits begin in OnEditCell.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The default sizes must be known before the counts are set, because SetRowCount and
    // SetColumnCount give them to the rows and columns they add.
    const QFontMetrics metrics = fontMetrics();
    m_nDefCellHeight = metrics.height() + 8;
    m_nDefCellWidth = metrics.horizontalAdvance(QStringLiteral(" XXXXXXXXXX "));
    SetRowCount(rows);
    SetColumnCount(cols);
    // The fixed counts come last, as they mark cells that exist already. Asking for more fixed
    // rows than there are rows makes the grid grow to that number.
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

GridCtrlBase::~GridCtrlBase() {
    // The view is taken down after the cells; it must not reach them then.
    setModel(nullptr);
}

// An owner that was set comes first, then the top-level window around the grid's parent. The
// answer is null for a grid without either, and SendNotifyRecord then answers 0.
QWidget* GridCtrlBase::NotificationReceiver() const {
    if (m_owner)
        return m_owner;
    QWidget* parent = parentWidget();
    return parent ? parent->window() : nullptr;
}

// ---------------------------------------------------------------- size

UINT GridCtrlBase::FixedState(int row, int col) const {
    // GVIS_FIXED is shared by both directions. With one fixed row and one fixed column, cell (0,
    // 0) gets all three flags, (0, 3) the row's two and (2, 3) none.
    UINT state = 0;
    if (row < m_nFixedRows)
        state |= GVIS_FIXED | GVIS_FIXEDROW;
    if (col < m_nFixedCols)
        state |= GVIS_FIXED | GVIS_FIXEDCOL;
    return state;
}

// The caller takes ownership of the raw pointer. A factory that yields no CGridCell is reported as
// bad_alloc, so the callers' one catch block covers it together with a real shortage of memory.
CGridCell* GridCtrlBase::CreateCell(int row, int col) const {
    CGridCell* cell = DynamicDowncast<CGridCell>(m_pRtcDefault->CreateObject());
    if (!cell)
        throw std::bad_alloc();
    cell->SetGrid(const_cast<GridCtrlBase*>(this));
    cell->SetState(FixedState(row, col));
    return cell;
}

// Grows or shrinks at the bottom. New rows are built completely before the model hears of them, so
// a failed allocation answers false and leaves the table with its old rows.
bool GridCtrlBase::SetRowCount(int nRows) {
    if (nRows < 0)
        return false;
    if (nRows == m_nRows)
        return true;
    // The edit is committed while its cell still exists; after a shrink the row may be gone.
    if (m_editCell.IsValid())
        EndInPlaceEdit();
    if (nRows < m_nFixedRows)
        m_nFixedRows = nRows;
    // Done before the rows go, since SetFocusCell still clears the focus flag in the old cell.
    if (m_idCurrentCell.row >= nRows)
        SetFocusCell(-1, -1);
    if (nRows > m_nRows) {
        std::vector<Row> added;
        try {
            added.reserve(std::size_t(nRows - m_nRows));
            for (int row = m_nRows; row < nRows; ++row) {
                Row cells;
                // In virtual mode an empty Row is added all the same, so m_rows keeps one entry
                // per row in both modes.
                if (!m_bVirtualMode) {
                    cells.reserve(std::size_t(m_nCols));
                    for (int col = 0; col < m_nCols; ++col)
                        cells.emplace_back(CreateCell(row, col));
                }
                added.push_back(std::move(cells));
            }
            // Reserving here, where a failure can still be answered, means that the push_back
            // calls between beginInsertRows and endInsertRows need no memory.
            m_rows.reserve(std::size_t(nRows));
            m_rowHeights.reserve(std::size_t(nRows));
        } catch (const std::bad_alloc&) {
            return false;
        }
        const int first = m_nRows;
        // The model's range includes its last row: growing from 3 to 5 rows announces rows 3 to 4.
        m_model->beginInsertRows(QModelIndex(), first, nRows - 1);
        for (Row& cells : added) {
            m_rows.push_back(std::move(cells));
            m_rowHeights.push_back(m_nDefCellHeight);
        }
        m_nRows = nRows;
        m_model->endInsertRows();
        // The view has sections for the new rows only after endInsertRows, so their heights cannot
        // be applied earlier.
        for (int row = first; row < nRows; ++row)
            ApplyRowHeight(row);
    } else {
        m_model->beginRemoveRows(QModelIndex(), nRows, m_nRows - 1);
        m_rows.resize(std::size_t(nRows));
        m_rowHeights.resize(std::size_t(nRows));
        m_nRows = nRows;
        m_model->endRemoveRows();
    }
    ResetScrollBars();
    return true;
}

// The counterpart of SetRowCount, growing or shrinking at the right edge. The cells are spread
// over the rows, so a new column means one more cell in each Row, except in virtual mode.
bool GridCtrlBase::SetColumnCount(int nCols) {
    if (nCols < 0)
        return false;
    if (nCols == m_nCols)
        return true;
    if (m_editCell.IsValid())
        EndInPlaceEdit();
    if (nCols < m_nFixedCols)
        m_nFixedCols = nCols;
    if (m_idCurrentCell.col >= nCols)
        SetFocusCell(-1, -1);
    if (nCols > m_nCols) {
        // New cells wait here, one list per row, until nothing can fail any more. In virtual mode
        // the lists stay empty and the loop that moves them adds nothing.
        std::vector<Row> added(static_cast<std::size_t>(m_nRows));
        try {
            if (!m_bVirtualMode) {
                for (int row = 0; row < m_nRows; ++row)
                    for (int col = m_nCols; col < nCols; ++col)
                        added[std::size_t(row)].emplace_back(CreateCell(row, col));
            }
            m_colWidths.reserve(std::size_t(nCols));
            for (Row& cells : m_rows)
                cells.reserve(std::size_t(nCols));
        } catch (const std::bad_alloc&) {
            return false;
        }
        const int first = m_nCols;
        m_model->beginInsertColumns(QModelIndex(), first, nCols - 1);
        for (int row = 0; row < m_nRows; ++row)
            for (auto& cell : added[std::size_t(row)])
                m_rows[std::size_t(row)].push_back(std::move(cell));
        m_colWidths.resize(std::size_t(nCols), m_nDefCellWidth);
        m_nCols = nCols;
        m_model->endInsertColumns();
        for (int col = first; col < nCols; ++col)
            ApplyColumnWidth(col);
    } else {
        m_model->beginRemoveColumns(QModelIndex(), nCols, m_nCols - 1);
        // Virtual rows are empty; resizing them would fill them with null pointers, which the
        // loops over m_rows dereference.
        if (!m_bVirtualMode)
            for (Row& cells : m_rows)
                cells.resize(std::size_t(nCols));
        m_colWidths.resize(std::size_t(nCols));
        m_nCols = nCols;
        m_model->endRemoveColumns();
    }
    ResetScrollBars();
    return true;
}

// Changes how many top rows are fixed and adds rows if the table is too short. The selection and
// focus are dropped, also when the growth then fails. Cells that change sides lose their own
// colours.
bool GridCtrlBase::SetFixedRowCount(int nFixedRows) {
    if (nFixedRows < 0)
        return false;
    if (nFixedRows == m_nFixedRows)
        return true;
    ResetSelectedRange();
    if (nFixedRows > m_nRows && !SetRowCount(nFixedRows))
        return false;
    const int before = m_nFixedRows;
    // Must be stored before the loop, because FixedState reads it to work out the new flags.
    m_nFixedRows = nFixedRows;
    if (!m_bVirtualMode) {
        // Just the rows between the old and the new count change sides: going from 1 to 3, or from
        // 3 to 1, touches rows 1 and 2.
        for (int row = std::min(before, nFixedRows); row < std::max(before, nFixedRows); ++row)
            for (int col = 0; col < m_nCols; ++col) {
                CGridCell* cell = GetCell(row, col);
                // GVIS_FIXED is removed too, although a fixed column may still need it; FixedState
                // puts it back for such a cell. The remaining flags, such as GVIS_READONLY, are
                // kept.
                const UINT state = cell->GetState() & ~(GVIS_FIXED | GVIS_FIXEDROW);
                cell->SetState(state | FixedState(row, col));
                cell->SetBackClr(CLR_DEFAULT);
                cell->SetTextClr(CLR_DEFAULT);
            }
    }
    Refresh();
    return true;
}

// Works as SetFixedRowCount does, for the columns at the left. GVIS_FIXEDROW is left alone, and
// FixedState restores GVIS_FIXED where the row is fixed.
bool GridCtrlBase::SetFixedColumnCount(int nFixedCols) {
    if (nFixedCols < 0)
        return false;
    if (nFixedCols == m_nFixedCols)
        return true;
    ResetSelectedRange();
    if (nFixedCols > m_nCols && !SetColumnCount(nFixedCols))
        return false;
    const int before = m_nFixedCols;
    m_nFixedCols = nFixedCols;
    if (!m_bVirtualMode) {
        for (int row = 0; row < m_nRows; ++row)
            for (int col = std::min(before, nFixedCols); col < std::max(before, nFixedCols);
                 ++col) {
                CGridCell* cell = GetCell(row, col);
                const UINT state = cell->GetState() & ~(GVIS_FIXED | GVIS_FIXEDCOL);
                cell->SetState(state | FixedState(row, col));
                cell->SetBackClr(CLR_DEFAULT);
                cell->SetTextClr(CLR_DEFAULT);
            }
    }
    Refresh();
    return true;
}

// Answers the index of the new row, or -1. A negative row appends; an index equal to the row count
// is refused, so with 4 rows the valid places are 0 to 3 and -1. A grid without columns is given
// one to hold the heading.
int GridCtrlBase::InsertRow(const QString& heading, int row) {
    if (row >= 0 && row >= m_nRows)
        return -1;
    if (m_bVirtualMode)
        return -1;
    ResetSelectedRange();
    if (m_nCols < 1 && !SetColumnCount(1))
        return -1;
    if (row < 0)
        row = m_nRows;
    Row cells;
    try {
        for (int col = 0; col < m_nCols; ++col)
            cells.emplace_back(CreateCell(row, col));
        m_rows.reserve(m_rows.size() + 1);
        m_rowHeights.reserve(m_rowHeights.size() + 1);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    m_model->beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, std::move(cells));
    m_rowHeights.insert(m_rowHeights.begin() + row, m_nDefCellHeight);
    ++m_nRows;
    m_model->endInsertRows();
    // Inserting shifts the rows below, so heights and hidden states are applied again from the
    // stored sizes.
    ApplyAllSizes();
    // Goes through SetItemText and therefore marks the heading cell and the grid as modified.
    SetItemText(row, 0, heading);
    ResetScrollBars();
    return row;
}

// Follows the rules of InsertRow for the index: negative appends, the column count itself is
// refused. The heading goes into row 0, while the format is given to the cells of the whole
// column.
int GridCtrlBase::InsertColumn(const QString& heading, UINT format, int col) {
    if (col >= 0 && col >= m_nCols)
        return -1;
    if (m_bVirtualMode)
        return -1;
    ResetSelectedRange();
    if (m_nRows < 1 && !SetRowCount(1))
        return -1;
    if (col < 0)
        col = m_nCols;
    std::vector<std::unique_ptr<CGridCell>> cells;
    // Cells and capacity are obtained before the model is told, so a failure answers -1 with the
    // old columns in place; a row added above for an empty grid remains.
    try {
        for (int row = 0; row < m_nRows; ++row)
            cells.emplace_back(CreateCell(row, col));
        m_colWidths.reserve(m_colWidths.size() + 1);
        for (Row& r : m_rows)
            r.reserve(r.size() + 1);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    m_model->beginInsertColumns(QModelIndex(), col, col);
    for (int row = 0; row < m_nRows; ++row) {
        Row& r = m_rows[std::size_t(row)];
        // Capacity was reserved for each row above, so this insertion does not reallocate halfway
        // through the table.
        r.insert(r.begin() + col, std::move(cells[std::size_t(row)]));
    }
    m_colWidths.insert(m_colWidths.begin() + col, m_nDefCellWidth);
    ++m_nCols;
    m_model->endInsertColumns();
    ApplyAllSizes();
    SetItemText(0, col, heading);
    for (int row = 0; row < m_nRows; ++row)
        SetItemFormat(row, col, format);
    ResetScrollBars();
    return col;
}

bool GridCtrlBase::DeleteRow(int row) {
    if (row < 0 || row >= m_nRows)
        return false;
    if (m_editCell.IsValid())
        EndInPlaceEdit();
    ResetSelectedRange();
    m_model->beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    m_rowHeights.erase(m_rowHeights.begin() + row);
    --m_nRows;
    // Deleting a fixed row makes the fixed part smaller instead of pulling a data row into it:
    // with 2 fixed rows, deleting row 0 leaves 1.
    if (row < m_nFixedRows)
        --m_nFixedRows;
    m_model->endRemoveRows();
    ResetScrollBars();
    return true;
}

bool GridCtrlBase::DeleteColumn(int col) {
    if (col < 0 || col >= m_nCols)
        return false;
    if (m_editCell.IsValid())
        EndInPlaceEdit();
    ResetSelectedRange();
    m_model->beginRemoveColumns(QModelIndex(), col, col);
    // In virtual mode the rows have no cell at this position; only the width and the count change.
    if (!m_bVirtualMode)
        for (Row& r : m_rows)
            r.erase(r.begin() + col);
    m_colWidths.erase(m_colWidths.begin() + col);
    --m_nCols;
    if (col < m_nFixedCols)
        --m_nFixedCols;
    m_model->endRemoveColumns();
    ResetScrollBars();
    return true;
}

// Empties the grid down to no rows and columns, fixed ones included, and switches the fitting off.
// The default sizes, the colours and the default cell type stay for what is added later.
bool GridCtrlBase::DeleteAllItems() {
    if (m_editCell.IsValid())
        EndInPlaceEdit();
    // Has to come before the vectors are cleared, because it resets flags in the cells and takes
    // the view's current index away.
    ResetSelectedRange();
    m_model->beginResetModel();
    m_rows.clear();
    m_rowHeights.clear();
    m_colWidths.clear();
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    m_model->endResetModel();
    m_columnFit = m_rowFit = Fit::None;
    m_idCurrentCell = m_selectionStart = m_leftClickDownCell = CCellID();
    ResetScrollBars();
    SetModified();
    return true;
}

bool GridCtrlBase::DeleteNonFixedRows() {
    return SetRowCount(m_nFixedRows);
}

int GridCtrlBase::GetRowHeight(int row) const {
    if (row < 0 || row >= m_nRows)
        return -1;
    return m_rowHeights[std::size_t(row)];
}

// A height of 0 is accepted and hides the row; a negative one is refused.
bool GridCtrlBase::SetRowHeight(int row, int height) {
    if (row < 0 || row >= m_nRows || height < 0)
        return false;
    m_rowHeights[std::size_t(row)] = height;
    ApplyRowHeight(row);
    return true;
}

int GridCtrlBase::GetColumnWidth(int col) const {
    if (col < 0 || col >= m_nCols)
        return -1;
    return m_colWidths[std::size_t(col)];
}

bool GridCtrlBase::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= m_nCols || width < 0)
        return false;
    m_colWidths[std::size_t(col)] = width;
    // A width set from outside is the column's new own width. Had it been 100, grown by 80 to 180,
    // and were it now set to 120, FitLastColumn would otherwise subtract the old 80 and take 40
    // for the given width.
    if (col == m_grownColumn)
        m_lastColumnGrowth = 0;
    ApplyColumnWidth(col);
    return true;
}

int GridCtrlBase::GetFixedRowHeight() const {
    return std::accumulate(m_rowHeights.begin(), m_rowHeights.begin() + m_nFixedRows, 0);
}

int GridCtrlBase::GetFixedColumnWidth() const {
    return std::accumulate(m_colWidths.begin(), m_colWidths.begin() + m_nFixedCols, 0);
}

long GridCtrlBase::GetVirtualWidth() const {
    return std::accumulate(m_colWidths.begin(), m_colWidths.end(), 0L);
}

long GridCtrlBase::GetVirtualHeight() const {
    return std::accumulate(m_rowHeights.begin(), m_rowHeights.end(), 0L);
}

void GridCtrlBase::SetDefCellHeight(int height) {
    if (height > 0)
        m_nDefCellHeight = height;
}

void GridCtrlBase::SetDefCellWidth(int width) {
    if (width > 0)
        m_nDefCellWidth = width;
}

void GridCtrlBase::ApplyRowHeight(int row) {
    const int height = m_rowHeights[std::size_t(row)];
    // A row of height 0 is hidden; the view keeps a size for it anyway.
    setRowHidden(row, height == 0);
    if (height > 0)
        QTableView::setRowHeight(row, height);
}

// Width 0 hides the column while m_colWidths keeps the 0, so the sums of widths count a hidden
// column as nothing.
void GridCtrlBase::ApplyColumnWidth(int col) {
    const int width = m_colWidths[std::size_t(col)];
    setColumnHidden(col, width == 0);
    if (width > 0)
        QTableView::setColumnWidth(col, width);
}

void GridCtrlBase::ApplyAllSizes() {
    for (int row = 0; row < m_nRows; ++row)
        ApplyRowHeight(row);
    for (int col = 0; col < m_nCols; ++col)
        ApplyColumnWidth(col);
}

namespace {

// The view draws a cell in its row's height and column's width less the
// grid line.
int GridLine(const QTableView& view) {
    return view.showGrid() ? 1 : 0;
}

} // namespace

// Takes the tallest cell of the row. The floor of 1 keeps a row without any extent from becoming
// hidden, and the grid line is added on top: an extent of 17 gives 18 with lines and 17 without.
bool GridCtrlBase::AutoSizeRow(int row) {
    if (row < 0 || row >= m_nRows || m_bVirtualMode)
        return false;
    int height = 0;
    for (int col = 0; col < m_nCols; ++col)
        height = std::max(height, GetCell(row, col)->GetCellExtent(*this).height());
    return SetRowHeight(row, std::max(height, 1) + GridLine(*this));
}

bool GridCtrlBase::AutoSizeColumn(int col, int style) {
    if (col < 0 || col >= m_nCols || m_bVirtualMode)
        return false;
    if (style == GVS_DEFAULT)
        style = m_nAutoSizeColumnStyle;
    // The rows measured run from first up to but not including last. With 10 rows, 2 of them
    // fixed, GVS_HEADER measures rows 0 to 1, GVS_DATA rows 2 to 9, and other styles measure the
    // whole column.
    int first = 0;
    int last = m_nRows;
    if (style == GVS_HEADER)
        last = m_nFixedRows;
    else if (style == GVS_DATA)
        first = m_nFixedRows;
    int width = 0;
    for (int row = first; row < last; ++row)
        width = std::max(width, GetCell(row, col)->GetCellExtent(*this).width());
    return SetColumnWidth(col, std::max(width, 1) + GridLine(*this));
}

void GridCtrlBase::AutoSizeRows() {
    for (int row = 0; row < m_nRows; ++row)
        AutoSizeRow(row);
}

void GridCtrlBase::AutoSizeColumns(int style) {
    for (int col = 0; col < m_nCols; ++col)
        AutoSizeColumn(col, style);
}

void GridCtrlBase::AutoSize(int style) {
    AutoSizeColumns(style);
    AutoSizeRows();
    ResetScrollBars();
}

void GridCtrlBase::ExpandColumnsToFit(bool expandFixed) {
    EnableScrollBars(SB_HORZ, false);
    // Remembered, so that resizeEvent repeats the fit through ApplyFits whenever the view changes
    // size.
    m_columnFit = expandFixed ? Fit::All : Fit::NonFixed;
    FitColumns(expandFixed);
    Refresh();
    ResetScrollBars();
}

void GridCtrlBase::ExpandRowsToFit(bool expandFixed) {
    EnableScrollBars(SB_VERT, false);
    m_rowFit = expandFixed ? Fit::All : Fit::NonFixed;
    FitRows(expandFixed);
    Refresh();
    ResetScrollBars();
}

void GridCtrlBase::ExpandToFit(bool expandFixed) {
    ExpandColumnsToFit(expandFixed);
    ExpandRowsToFit(expandFixed);
}

void GridCtrlBase::ExpandLastColumn() {
    m_columnFit = Fit::Last;
    FitLastColumn();
    Refresh();
}

namespace {

// Shares the difference out equally among the sizes that are not hidden;
// the remainder goes one pixel each to the first of them. No size drops
// below one pixel, so nothing becomes hidden by shrinking.
void ShareOut(std::vector<int>& sizes, std::size_t first, int difference) {
    std::vector<std::size_t> affected;
    for (std::size_t i = first; i < sizes.size(); ++i)
        if (sizes[i] > 0)
            affected.push_back(i);
    // With nothing visible there is no one to share with, and count would be 0 in the division
    // below.
    if (affected.empty() || difference == 0)
        return;
    const int count = int(affected.size());
    // Division rounds towards zero in both directions. Sharing 10 among 4 gives 3, 3, 2, 2;
    // sharing -10 gives -3, -3, -2, -2.
    const int each = difference / count;
    int leftOver = std::abs(difference) % count;
    for (std::size_t i : affected) {
        int size = sizes[i] + each;
        if (leftOver > 0) {
            size += difference > 0 ? 1 : -1;
            --leftOver;
        }
        // Because of this floor the sizes can still add up to more than the room when the view is
        // very small.
        sizes[i] = std::max(size, 1);
    }
}

} // namespace

void GridCtrlBase::FitColumns(bool expandFixed) {
    const std::size_t first = expandFixed ? 0 : std::size_t(m_nFixedCols);
    if (std::size_t(m_nCols) <= first)
        return;
    // The difference is taken over the whole width, fixed columns included, even when just the
    // others share it: a view of 500 and columns adding up to 440 leave 60 to hand out.
    ShareOut(m_colWidths, first, viewport()->width() - int(GetVirtualWidth()));
    for (int col = int(first); col < m_nCols; ++col)
        ApplyColumnWidth(col);
}

void GridCtrlBase::FitRows(bool expandFixed) {
    const std::size_t first = expandFixed ? 0 : std::size_t(m_nFixedRows);
    if (std::size_t(m_nRows) <= first)
        return;
    // The same sharing as in FitColumns, against the viewport's height.
    ShareOut(m_rowHeights, first, viewport()->height() - int(GetVirtualHeight()));
    for (int row = int(first); row < m_nRows; ++row)
        ApplyRowHeight(row);
}

void GridCtrlBase::FitLastColumn() {
    if (m_nCols <= 0)
        return;
    // The column fills the room the view has and gives back what it took
    // when the view narrows (a scroll bar appearing), never going below the
    // width it was given.
    const int last = m_nCols - 1;
    // Columns were added or removed since the last fit, so the remembered growth belongs to a
    // column that is no longer the last.
    if (m_grownColumn != last)
        m_lastColumnGrowth = 0;
    // Two columns of 100 and a last one of 80 in a view of 400: given is 80, room is 200, so it
    // grows by 120. If the view narrows to 250, given is again 200 - 120 = 80, room is 50, and the
    // width returns to 80.
    const int given = m_colWidths.back() - m_lastColumnGrowth;
    const int room = viewport()->width() - int(GetVirtualWidth() - m_colWidths.back());
    const int width = std::max(given, room);
    m_grownColumn = last;
    m_lastColumnGrowth = width - given;
    if (width == m_colWidths.back())
        return;
    m_colWidths.back() = width;
    ApplyColumnWidth(last);
}

void GridCtrlBase::ApplyFits() {
    switch (m_columnFit) {
    case Fit::All:
    case Fit::NonFixed:
        FitColumns(m_columnFit == Fit::All);
        break;
    case Fit::Last:
        FitLastColumn();
        break;
    case Fit::None:
        break;
    }
    if (m_rowFit != Fit::None)
        FitRows(m_rowFit == Fit::All);
}

// ---------------------------------------------------------------- appearance

void GridCtrlBase::SetTextBkColor(COLORREF colour) {
    m_crTextBkColour = colour;
    Refresh();
}

void GridCtrlBase::SetTextColor(COLORREF colour) {
    m_crTextColour = colour;
    Refresh();
}

void GridCtrlBase::SetFixedBkColor(COLORREF colour) {
    m_crFixedBkColour = colour;
    Refresh();
}

void GridCtrlBase::SetFixedTextColor(COLORREF colour) {
    m_crFixedTextColour = colour;
    Refresh();
}

// The view learns just whether lines show at all; the kind of lines is kept in m_nGridLines.
void GridCtrlBase::SetGridLines(int lines) {
    m_nGridLines = lines;
    setShowGrid(lines != GVL_NONE);
}

void GridCtrlBase::SetImageList(CImageList* list) {
    m_pImageList = list;
    Refresh();
}

// While drawing is off, Refresh and RedrawCell skip their updates; switching it on repaints the
// whole viewport to make up for them. Calls do not nest: one call with true ends any number of
// calls with false.
void GridCtrlBase::SetRedraw(bool allow, bool resetScrollBars) {
    m_bAllowDraw = allow;
    viewport()->setUpdatesEnabled(allow);
    if (allow) {
        if (resetScrollBars)
            ResetScrollBars();
        Refresh();
    }
}

// The answer tells whether the cell exists, not whether it was repainted: it is true as well while
// drawing is off.
bool GridCtrlBase::RedrawCell(int row, int col) {
    if (!IsValid(row, col))
        return false;
    if (m_bAllowDraw)
        viewport()->update(visualRect(m_model->index(row, col)));
    return true;
}

bool GridCtrlBase::RedrawRow(int row) {
    if (row < 0 || row >= m_nRows)
        return false;
    for (int col = 0; col < m_nCols; ++col)
        RedrawCell(row, col);
    return true;
}

void GridCtrlBase::Refresh() {
    if (m_bAllowDraw)
        viewport()->update();
}

// Forces a bar on or off and records it in m_nBarState, bit 1 for the horizontal and bit 2 for the
// vertical one. This holds until ResetScrollBars hands both back to the view.
void GridCtrlBase::EnableScrollBars(int bar, bool enable) {
    const Qt::ScrollBarPolicy policy = enable ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == SB_HORZ || bar == SB_BOTH) {
        setHorizontalScrollBarPolicy(policy);
        m_nBarState = enable ? (m_nBarState | 1) : (m_nBarState & ~1);
    }
    if (bar == SB_VERT || bar == SB_BOTH) {
        setVerticalScrollBarPolicy(policy);
        m_nBarState = enable ? (m_nBarState | 2) : (m_nBarState & ~2);
    }
}

void GridCtrlBase::ResetScrollBars() {
    // The content decides again whether each bar shows.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    updateGeometries();
    UpdateBarState();
}

void GridCtrlBase::UpdateBarState() {
    // This is the viewport's size with no bars taking room, so a bar that happens to show now does
    // not influence the result.
    const QSize area = maximumViewportSize();
    int state = 0;
    if (GetVirtualWidth() > area.width())
        state |= 1;
    if (GetVirtualHeight() > area.height())
        state |= 2;
    m_nBarState = state;
}

// ---------------------------------------------------------------- switches

void GridCtrlBase::SetListMode(bool listMode) {
    ResetSelectedRange();
    // Without a sort column the grid no longer counts as sorted; SortTextItems sets it again.
    m_nSortColumn = -1;
    m_bListMode = listMode;
    m_bFixedRowSelection = false;
    Refresh();
}

void GridCtrlBase::EnableSelection(bool enable) {
    ResetSelectedRange();
    m_bEnableSelection = enable;
    ResetSelectedRange();
}

void GridCtrlBase::SetVirtualMode(bool virtualMode) {
    // Emptied while the old mode still holds, so rows with cells and rows without them never mix.
    // The caller has to set the row and column counts again afterwards.
    DeleteAllItems();
    m_bVirtualMode = virtualMode;
    if (virtualMode) {
        // These features are switched off together with the cell objects. Leaving virtual mode
        // does not switch them on again.
        SetEditable(false);
        SetHeaderSort(false);
        SetAutoSizeStyle(GVS_HEADER);
        SetFixedColumnSelection(false);
        SetFixedRowSelection(false);
    }
}

// ---------------------------------------------------------------- cells

CGridCell* GridCtrlBase::GetCell(int row, int col) const {
    // The one bounds check that the item setters and getters rely on. The grid keeps ownership:
    // the pointer dies when the row or column is deleted or SetCellType replaces the cell, so it
    // should not be held across such calls.
    if (m_bVirtualMode || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return nullptr;
    return m_rows[std::size_t(row)][std::size_t(col)].get();
}

bool GridCtrlBase::SetCellType(int row, int col, const CRuntimeClass* runtimeClass) {
    if (!runtimeClass || !runtimeClass->IsDerivedFrom(RUNTIME_CLASS(CGridCell)))
        return false;
    CGridCell* old = GetCell(row, col);
    if (!old)
        return false;
    std::unique_ptr<CGridCell> cell(DynamicDowncast<CGridCell>(runtimeClass->CreateObject()));
    if (!cell)
        return false;
    // Ends the edit before the attributes are copied, so CopyAttributes reads the old cell with
    // the typed text already in it.
    if (m_editCell == CCellID(row, col))
        EndInPlaceEdit();
    cell->SetGrid(this);
    cell->CopyAttributes(*old);
    m_rows[std::size_t(row)][std::size_t(col)] = std::move(cell);
    RedrawCell(row, col);
    return true;
}

// Applies to cells created from now on; existing ones keep their class. A class without a creator
// function is refused here, since CreateCell would have no way to build its cells.
bool GridCtrlBase::SetDefaultCellType(const CRuntimeClass* runtimeClass) {
    if (!runtimeClass || !runtimeClass->IsDerivedFrom(RUNTIME_CLASS(CGridCell)) ||
        !runtimeClass->m_pfnCreateObject)
        return false;
    m_pRtcDefault = runtimeClass;
    return true;
}

// Marks the cell and the grid as modified even if the text is the same, and asks neither
// ValidateEdit nor the parent. Changes on behalf of the user go through SetTextAsEdit instead.
bool GridCtrlBase::SetItemText(int row, int col, const QString& text) {
    CGridCell* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetText(text);
    SetModified(true, row, col);
    RedrawCell(row, col);
    return true;
}

QString GridCtrlBase::GetItemText(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetText() : QString();
}

bool GridCtrlBase::SetItemData(int row, int col, LPARAM data) {
    CGridCell* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetData(data);
    return true;
}

LPARAM GridCtrlBase::GetItemData(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetData() : 0;
}

bool GridCtrlBase::SetItemImage(int row, int col, int image) {
    CGridCell* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetImage(image);
    RedrawCell(row, col);
    return true;
}

int GridCtrlBase::GetItemImage(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetImage() : -1;
}

// Replaces the whole set of flags. To change a single one, start from GetItemState; otherwise the
// fixed, focus, selection and modified marks are lost.
bool GridCtrlBase::SetItemState(int row, int col, UINT state) {
    CGridCell* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetState(state);
    RedrawCell(row, col);
    return true;
}

UINT GridCtrlBase::GetItemState(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? UINT(cell->GetState()) : 0;
}

bool GridCtrlBase::SetItemFormat(int row, int col, UINT format) {
    CGridCell* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetFormat(format);
    RedrawCell(row, col);
    return true;
}

UINT GridCtrlBase::GetItemFormat(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? UINT(cell->GetFormat()) : 0;
}

bool GridCtrlBase::SetItemBkColour(int row, int col, COLORREF colour) {
    CGridCell* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetBackClr(colour);
    RedrawCell(row, col);
    return true;
}

COLORREF GridCtrlBase::GetItemBkColour(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetBackClr() : CLR_DEFAULT;
}

bool GridCtrlBase::SetItemFgColour(int row, int col, COLORREF colour) {
    CGridCell* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetTextClr(colour);
    RedrawCell(row, col);
    return true;
}

COLORREF GridCtrlBase::GetItemFgColour(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetTextClr() : CLR_DEFAULT;
}

bool GridCtrlBase::IsValid(int row, int col) const {
    return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols;
}

bool GridCtrlBase::IsValid(const CCellRange& range) const {
    return range.IsValid() && range.maxRow < m_nRows && range.maxCol < m_nCols;
}

// A position without a cell has state 0 and so does not read as read-only; OnEditCell and
// PasteTextToGrid therefore check IsValid themselves.
bool GridCtrlBase::IsCellEditable(int row, int col) const {
    return IsEditable() && !(GetItemState(row, col) & GVIS_READONLY);
}

// Decided by position and not by the cell's flags, so it also works in virtual mode. A negative
// index answers true.
bool GridCtrlBase::IsCellFixed(int row, int col) const {
    return row < m_nFixedRows || col < m_nFixedCols;
}

bool GridCtrlBase::IsCellSelected(int row, int col) const {
    return (GetItemState(row, col) & GVIS_SELECTED) != 0;
}

// A cell that is partly in view counts as visible; one in a hidden row or column does not.
bool GridCtrlBase::IsCellVisible(int row, int col) const {
    if (!IsValid(row, col) || GetRowHeight(row) == 0 || GetColumnWidth(col) == 0)
        return false;
    return viewport()->rect().intersects(visualRect(m_model->index(row, col)));
}

void GridCtrlBase::SetModified(bool modified, int row, int col) {
    // With a position, setting marks the cell and the grid, while clearing touches just the cell,
    // as others may still be modified.
    if (row >= 0 && col >= 0) {
        CGridCell* cell = GetCell(row, col);
        if (!cell)
            return;
        if (modified) {
            cell->SetState(cell->GetState() | GVIS_MODIFIED);
            m_bModified = true;
        } else {
            cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
        }
        return;
    }
    m_bModified = modified;
    // Clearing the whole grid clears the mark in the cells too. Setting it leaves them alone, so
    // the grid can be modified without any single cell being so.
    if (!modified)
        for (Row& cells : m_rows)
            for (auto& cell : cells)
                cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
}

// For one cell the answer is the GVIS_MODIFIED bit itself, not 1, so test it against zero.
int GridCtrlBase::IsModified(int row, int col) const {
    if (row >= 0 && col >= 0)
        return int(GetItemState(row, col) & GVIS_MODIFIED);
    return m_bModified ? 1 : 0;
}

// ---------------------------------------------------------------- focus and selection

CCellID GridCtrlBase::SetFocusCell(CCellID cell) {
    // Answers the cell that had the focus before. A position outside the grid means no focus,
    // which is how SetFocusCell(-1, -1) removes it.
    const CCellID previous = m_idCurrentCell;
    if (!IsValid(cell))
        cell = CCellID();
    if (cell == previous)
        return previous;
    if (CGridCell* old = GetCell(previous))
        old->SetState(old->GetState() & ~GVIS_FOCUSED);
    // Stored before the view is told, so a call that comes back here for the same cell finds
    // nothing to change and stops.
    m_idCurrentCell = cell;
    if (CGridCell* now = GetCell(cell))
        now->SetState(now->GetState() | GVIS_FOCUSED);
    // The view's current index is the focus cell; moving it ends an open edit.
    selectionModel()->setCurrentIndex(cell.IsValid() ? m_model->index(cell.row, cell.col)
                                                     : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
    Refresh();
    return previous;
}

// Answers the smallest rectangle around the selected cells: (1, 4) and (3, 2) give rows 1 to 3 and
// columns 2 to 4, unselected cells within it included. With nothing selected the minimum stays
// beyond the maximum of -1, so callers test IsValid first.
CCellRange GridCtrlBase::GetSelectedCellRange() const {
    CCellRange range(m_nRows, m_nCols, -1, -1);
    for (int row = 0; row < int(m_rows.size()); ++row)
        for (int col = 0; col < int(m_rows[std::size_t(row)].size()); ++col)
            if (m_rows[std::size_t(row)][std::size_t(col)]->GetState() & GVIS_SELECTED) {
                range.minRow = std::min(range.minRow, row);
                range.minCol = std::min(range.minCol, col);
                range.maxRow = std::max(range.maxRow, row);
                range.maxCol = std::max(range.maxCol, col);
            }
    return range;
}

CCellRange GridCtrlBase::GetCellRange() const {
    return CCellRange(0, 0, m_nRows - 1, m_nCols - 1);
}

// Replaces the selection instead of adding to it, and an invalid range just clears it. The far
// ends are cut to the table; the focus cell and the parent are not involved.
void GridCtrlBase::SetSelectedRange(const CCellRange& range, bool) {
    for (Row& cells : m_rows)
        for (auto& cell : cells)
            cell->SetState(cell->GetState() & ~GVIS_SELECTED);
    if (range.IsValid()) {
        const int lastRow = std::min(range.maxRow, m_nRows - 1);
        const int lastCol = std::min(range.maxCol, m_nCols - 1);
        for (int row = range.minRow; row <= lastRow; ++row)
            for (int col = range.minCol; col <= lastCol; ++col)
                if (CGridCell* cell = GetCell(row, col))
                    cell->SetState(cell->GetState() | GVIS_SELECTED);
    }
    Refresh();
}

void GridCtrlBase::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol,
                                    bool forceRepaint) {
    SetSelectedRange(CCellRange(minRow, minCol, maxRow, maxCol), forceRepaint);
}

// Takes the focus away along with the selection. A caller that wants to keep the focus cell must
// remember it and set it again.
void GridCtrlBase::ResetSelectedRange() {
    SetSelectedRange(CCellRange());
    SetFocusCell(-1, -1);
}

void GridCtrlBase::SelectAllCells() {
    if (!m_bEnableSelection)
        return;
    SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

int GridCtrlBase::GetSelectedCount() const {
    int count = 0;
    for (const Row& cells : m_rows)
        for (const auto& cell : cells)
            if (cell->GetState() & GVIS_SELECTED)
                ++count;
    return count;
}

void GridCtrlBase::SelectRowsTo(const CCellID& cell, bool extend, bool toggle) {
    if (toggle && !m_bSingleRowSelection) {
        // One cell decides for the whole row: the one clicked, or the first cell after the fixed
        // columns if the click was on a fixed one. If it is selected the row is cleared, otherwise
        // the row is selected.
        const bool select = !IsCellSelected(cell.row, std::max(cell.col, m_nFixedCols));
        for (int col = m_nFixedCols; col < m_nCols; ++col)
            if (CGridCell* c = GetCell(cell.row, col))
                c->SetState(select ? c->GetState() | GVIS_SELECTED
                                   : c->GetState() & ~GVIS_SELECTED);
        m_selectionStart = cell;
        Refresh();
        return;
    }
    // The start stays put while extending. From row 5, extending to row 2 selects rows 2 to 5, and
    // extending then to row 7 selects rows 5 to 7.
    if (!extend || m_bSingleRowSelection || !IsValid(m_selectionStart))
        m_selectionStart = cell;
    SetSelectedRange(std::min(m_selectionStart.row, cell.row), m_nFixedCols,
                     std::max(m_selectionStart.row, cell.row), m_nCols - 1);
}

void GridCtrlBase::SelectCellsTo(const CCellID& cell, bool extend) {
    if (!extend || !IsValid(m_selectionStart))
        m_selectionStart = cell;
    CCellRange range(
        std::min(m_selectionStart.row, cell.row), std::min(m_selectionStart.col, cell.col),
        std::max(m_selectionStart.row, cell.row), std::max(m_selectionStart.col, cell.col));
    // The single-row and single-column limits follow the cell just reached, not the start of the
    // selection.
    if (m_bSingleRowSelection)
        range.minRow = range.maxRow = cell.row;
    if (m_bSingleColSelection)
        range.minCol = range.maxCol = cell.col;
    SetSelectedRange(range);
}

bool GridCtrlBase::EnsureVisible(int row, int col) {
    if (!IsValid(row, col))
        return false;
    scrollTo(m_model->index(row, col));
    return true;
}

// The point is in viewport coordinates, as indexAt expects; a point outside the cells gives an
// invalid id.
CCellID GridCtrlBase::GetCellFromPt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? CCellID(index.row(), index.column()) : CCellID();
}

bool GridCtrlBase::GetCellRect(int row, int col, QRect& rect) const {
    if (!IsValid(row, col))
        return false;
    rect = visualRect(m_model->index(row, col));
    return true;
}

// ---------------------------------------------------------------- sorting

bool GridCtrlBase::SortTextItems(int col, bool ascending) {
    if (col < 0 || col >= m_nCols || m_bVirtualMode)
        return false;
    if (m_editCell.IsValid())
        EndInPlaceEdit();
    // The flags would otherwise travel with the moved cells, while m_idCurrentCell would go on
    // naming the old position.
    ResetSelectedRange();
    const std::size_t first = std::size_t(std::min(m_nFixedRows, m_nRows));
    // Sorts row numbers and not the rows, starting after the fixed rows, which keep their place at
    // the top.
    std::vector<std::size_t> order(m_rows.size() - first);
    std::iota(order.begin(), order.end(), first);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Texts are compared character by character, so "10" comes before "9". Using a strict test
        // in both directions keeps equal rows in their present order for a descending sort too.
        const int compare = QString::compare(m_rows[a][std::size_t(col)]->GetText(),
                                             m_rows[b][std::size_t(col)]->GetText());
        return ascending ? compare < 0 : compare > 0;
    });
    std::vector<Row> rows;
    std::vector<int> heights;
    // Rows are moved out only now that sorting is over, because the comparison reads m_rows. The
    // heights are taken along in step, so a tall or hidden row stays so at its new place.
    for (std::size_t i = 0; i < first; ++i) {
        rows.push_back(std::move(m_rows[i]));
        heights.push_back(m_rowHeights[i]);
    }
    for (std::size_t i : order) {
        rows.push_back(std::move(m_rows[i]));
        heights.push_back(m_rowHeights[i]);
    }
    emit m_model->layoutAboutToBeChanged();
    m_rows = std::move(rows);
    m_rowHeights = std::move(heights);
    emit m_model->layoutChanged();
    // The view keeps its heights by position and knows nothing of the move, so they are applied
    // again.
    ApplyAllSizes();
    m_nSortColumn = col;
    m_bAscending = ascending;
    Refresh();
    return true;
}

bool GridCtrlBase::SortItems(int col, bool ascending) {
    return SortTextItems(col, ascending);
}

// ---------------------------------------------------------------- clipboard

QString GridCtrlBase::CopyTextFromGrid() const {
    const CCellRange range = GetSelectedCellRange();
    if (!range.IsValid())
        return QString();
    QStringList lines;
    for (int row = range.minRow; row <= range.maxRow; ++row) {
        QStringList cells;
        // An unselected cell inside the rectangle becomes an empty field, which keeps the columns
        // aligned. With "a" at (0, 0) and "b" at (1, 1) selected, the lines are "a", tab and tab,
        // "b".
        for (int col = range.minCol; col <= range.maxCol; ++col)
            cells << (IsCellSelected(row, col) ? GetItemText(row, col) : QString());
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool GridCtrlBase::PasteTextToGrid(CCellID cell, const QString& text) {
    if (!IsValid(cell))
        return false;
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text that ends in a line break yields one more, empty piece; pasting it would clear a cell
    // below the data. A last line of nothing but blanks or tabs is dropped as well.
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // The split is made at the line feed, so a carriage return before it would end up in the
        // last cell of the line.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList cells = line.split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size(); ++j) {
            const int row = cell.row + i;
            const int col = cell.col + j;
            // What falls outside the grid or on fixed cells is left out and the rest is still
            // pasted. The grid does not grow to make room.
            if (!IsValid(row, col) || IsCellFixed(row, col))
                continue;
            ValidateAndModifyCellContents(row, col, cells.at(j).trimmed());
            // Fetched only after the change, since the parent is notified during it and may have
            // replaced the cell.
            if (CGridCell* target = GetCell(row, col))
                target->SetState(target->GetState() & ~GVIS_SELECTED);
        }
    }
    Refresh();
    return true;
}

void GridCtrlBase::OnEditCopy() {
    const QString text = CopyTextFromGrid();
    // A selection whose text is empty, for example one blank cell, leaves the clipboard as it is.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void GridCtrlBase::OnEditCut() {
    if (!IsEditable())
        return;
    OnEditCopy();
    CutSelectedText();
}

void GridCtrlBase::OnEditPaste() {
    if (!IsEditable())
        return;
    const CCellRange range = GetSelectedCellRange();
    // Pasting starts at the top left of the selection, or at the focus cell if nothing is
    // selected, and is then moved out of the fixed rows and columns.
    CCellID start = range.IsValid() ? range.GetTopLeft() : m_idCurrentCell;
    if (!IsValid(start))
        return;
    start.row = std::max(start.row, m_nFixedRows);
    start.col = std::max(start.col, m_nFixedCols);
    PasteTextToGrid(start, QApplication::clipboard()->text());
}

void GridCtrlBase::OnEditSelectAll() {
    SelectAllCells();
}

void GridCtrlBase::CutSelectedText() {
    if (!IsEditable())
        return;
    // The cells are listed before any is changed, because each change notifies the parent, whose
    // reaction may alter the selection.
    QList<CCellID> selected;
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (IsCellSelected(row, col))
                selected << CCellID(row, col);
    for (const CCellID& cell : selected)
        if (!(GetItemState(cell.row, cell.col) & GVIS_READONLY))
            ValidateAndModifyCellContents(cell.row, cell.col, QString());
}

// ---------------------------------------------------------------- editing

bool GridCtrlBase::ValidateEdit(int row, int col, const QString& text) {
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->ValidateEdit(text) : true;
}

// Makes a change without an editor but with the same notifications as one. False means the cell is
// not editable; true does not tell whether the parent or the cell accepted the text.
bool GridCtrlBase::ValidateAndModifyCellContents(int row, int col, const QString& text) {
    if (!IsCellEditable(row, col))
        return false;
    if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) >= 0)
        SetTextAsEdit(row, col, text);
    return true;
}

void GridCtrlBase::SetTextAsEdit(int row, int col, const QString& text) {
    const QString current = GetItemText(row, col);
    if (current == text)
        return;
    // Saved now because SetItemText sets the flag, and a refusal has to bring back the earlier
    // state.
    const UINT modifiedBefore = GetItemState(row, col) & GVIS_MODIFIED;
    // The new text goes in before it is judged, so whoever handles GVN_ENDLABELEDIT can read it
    // from the cell. A negative answer takes it back.
    SetItemText(row, col, text);
    if (ValidateEdit(row, col, text) && SendMessageToParent(row, col, GVN_ENDLABELEDIT) >= 0) {
        SetModified(true, row, col);
        RedrawCell(row, col);
        return;
    }
    // Refused: the cell is as it was, its modified flag included.
    if (GetItemText(row, col) != current)
        SetItemText(row, col, current);
    if (CGridCell* cell = GetCell(row, col))
        cell->SetState((cell->GetState() & ~GVIS_MODIFIED) | modifiedBefore);
    RedrawCell(row, col);
}

void GridCtrlBase::OnEditCell(int row, int col, QPoint, UINT firstChar) {
    if (!IsValid(row, col) || !IsCellEditable(row, col) || IsCellFixed(row, col) ||
        m_editCell.IsValid())
        return;
    CGridCell* cell = GetCell(row, col);
    if (!cell || cell->IsFixed())
        return;
    EnsureVisible(row, col);
    if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0)
        return;
    // Fetched again, because the parent may have replaced or removed the cell while handling the
    // notification.
    cell = GetCell(row, col);
    if (!cell)
        return;
    // Both are set before edit(), as CreateCellEditor passes the first character on while the
    // editor is being built.
    m_editFirstChar = firstChar;
    m_editCell = CCellID(row, col);
    const QModelIndex index = m_model->index(row, col);
    // The focus moves before the editor opens; moving it afterwards would close the editor at
    // once.
    if (m_idCurrentCell != m_editCell)
        SetFocusCell(m_editCell);
    // AllEditTriggers starts the edit although the view's own triggers are off. If it cannot
    // start, m_editCell is cleared, or the check at the top would block later edits.
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr)) {
        m_editCell = CCellID();
        return;
    }
    cell->SetEditing(true);
    // The view selects a line editor's whole text; an edit started by a
    // click, Enter, F2 or typing has the caret at the end instead, and only
    // one reached by Tab keeps the text selected.
    if (auto* line = qobject_cast<QLineEdit*>(m_editor.data());
        line && (firstChar >= 0x20 || firstChar == VK_LBUTTON || firstChar == VK_RETURN)) {
        // Typed characters pass as 0x20 or above. The codes of the left button and Enter lie below
        // that and are named for this reason, while Tab fails the three tests.
        line->deselect();
        line->end(false);
    }
    OnCellEditorCreated(row, col);
}

void GridCtrlBase::OnEndEditCell(int row, int col, const QString& text) {
    SetTextAsEdit(row, col, text);
    if (CGridCell* cell = GetCell(row, col))
        cell->OnEndEdit();
}

void GridCtrlBase::EndInPlaceEdit() {
    // Finishes the edit through the delegate's signals, the way the view does it: first the
    // commit, while the editor still holds its text, then the close. Without an open editor
    // nothing happens.
    QWidget* editor = m_editor;
    if (!editor || m_bEndingEdit)
        return;
    // The commit notifies the parent, whose handler may call a method that ends edits; the flag
    // makes that inner call return at once.
    m_bEndingEdit = true;
    emit m_delegate->commitData(editor);
    emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_bEndingEdit = false;
}

QWidget* GridCtrlBase::CreateCellEditor(QWidget* parent, int row, int col) {
    CGridCell* cell = GetCell(row, col);
    if (!cell)
        return nullptr;
    QWidget* editor = cell->CreateInPlaceEditor(parent, m_editFirstChar);
    // A cell class may have no editor at all, as CGridCellCheck shows.
    if (!editor)
        return nullptr;
    // Without a filled background the cell drawn beneath could show through the editor.
    editor->setAutoFillBackground(true);
    m_editor = editor;
    if (auto* list = qobject_cast<GridInPlaceList*>(editor)) {
        // The list closes before it takes the choice made in it, so the
        // edit ends once the event loop has run on.
        QPointer<GridInPlaceList> guard(list);
        connect(
            list, &GridInPlaceList::closedUp, this,
            [this, guard] {
                // The call is queued, so by now the list may be gone or another editor may have
                // taken its place; such an edit must not be ended here.
                if (guard && m_editor == guard)
                    EndInPlaceEdit();
            },
            Qt::QueuedConnection);
    }
    return editor;
}

void GridCtrlBase::CommitCellEditor(QWidget* editor, int row, int col) {
    CGridCell* cell = GetCell(row, col);
    // An editor that is no longer the current one is ignored, so a late commit cannot overwrite a
    // cell.
    if (!cell || editor != m_editor)
        return;
    OnEndEditCell(row, col, cell->GetEditorText(editor));
}

void GridCtrlBase::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const CCellID edited = m_editCell;
    // Cleared first, because OnEditCell refuses to start while it is valid and is called below
    // when Tab moves on.
    m_editCell = CCellID();
    if (editor == m_editor)
        m_editor = nullptr;
    // The hint is withheld from the view, which would otherwise move to the next item itself in
    // addition to the move made below.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // A cancelled edit commits nothing, so this is where its cell hears of the end. After a commit
    // the cell was already told by OnEndEditCell, so OnEndEdit must bear a second call.
    if (CGridCell* cell = GetCell(edited))
        cell->OnEndEdit();
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem) {
        // Tab in an editor moves on and edits the next cell.
        const Qt::KeyboardModifiers saved = m_modifiers;
        // Shift stands for going backwards during this move; the real modifiers are put back
        // afterwards.
        m_modifiers =
            hint == QAbstractItemDelegate::EditPreviousItem ? Qt::ShiftModifier : Qt::NoModifier;
        if (MoveFocus(VK_TAB))
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, QPoint(-1, -1), VK_TAB);
        m_modifiers = saved;
    }
}

// Used for drawing and for the click test alike. With a side of 16, a cell 30 high has its box 3
// from the top; one 20 high is below the needed 22, so the box is centred at (20 - 16) / 2 = 2.
QRect GridCtrlBase::GetCheckPlacement(const QRect& cellRect) const {
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int margin = 3;
    QRect box(cellRect.left() + margin, cellRect.top() + margin, side, side);
    if (cellRect.height() < side + 2 * margin)
        box.moveTop(cellRect.top() + (cellRect.height() - side) / 2);
    return box;
}

void GridCtrlBase::OnCheckCellClick(int row, int col, const QPoint& point, const QRect& cellRect) {
    auto* cell = GetCell(row, col);
    if (!cell)
        return;
    // The point is measured from the cell's own corner, so the box is placed in a rectangle of the
    // same size that starts at (0, 0).
    const QRect box = GetCheckPlacement(QRect(QPoint(0, 0), cellRect.size()));
    if (!box.contains(point))
        return;
    if (auto* check = DynamicDowncast<CGridCellCheck>(cell))
        check->SetCheck(!check->GetCheck());
    RedrawCell(row, col);
}

void GridCtrlBase::OnCellEditorCreated(int, int) {}

void GridCtrlBase::DrawCell(QPainter& painter, int row, int col, const QRect& rect, bool focused) {
    if (CGridCell* cell = GetCell(row, col)) {
        cell->Draw(painter, row, col, rect, focused);
        return;
    }
    // Reached when there is no cell object, as in virtual mode: just the background is filled, in
    // the grid's text background colour or the palette's base colour.
    painter.fillRect(rect, m_crTextBkColour == CLR_DEFAULT ? palette().color(QPalette::Base)
                                                           : ColorFromRef(m_crTextBkColour));
}

// ---------------------------------------------------------------- notifications

LRESULT GridCtrlBase::SendMessageToParent(int row, int col, int code) const {
    // The record lives on this stack frame, so a receiver must not keep a pointer to it. For
    // GVN_BEGINLABELEDIT and GVN_ENDLABELEDIT a negative answer means refusal.
    NM_GRIDVIEW record;
    record.hdr.code = code;
    record.iRow = row;
    record.iColumn = col;
    return SendNotifyRecord(record);
}

LRESULT GridCtrlBase::SendNotifyRecord(NM_GRIDVIEW& record) const {
    auto* self = const_cast<GridCtrlBase*>(this);
    record.hdr.hwndFrom = self;
    record.hdr.idFrom = UINT_PTR(m_nID);
    // Slots connected directly run before the receiver gets the event, and they see the same
    // record. The answer comes from the event alone.
    emit self->notified(record);
    QWidget* receiver = NotificationReceiver();
    if (!receiver)
        return 0;
    GridNotifyEvent event(&record);
    // Sent and not posted: the receiver has finished when this returns, so its result can be read
    // and the record is still alive.
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result();
}

// ---------------------------------------------------------------- widget

void GridCtrlBase::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (m_bFitting)
        return;
    // Fitting changes section sizes, which can show or hide a scroll bar and so resize the
    // viewport again; the flag stops that from starting another fit within this one.
    m_bFitting = true;
    ApplyFits();
    m_bFitting = false;
}

void GridCtrlBase::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    Refresh();
}

void GridCtrlBase::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    Refresh();
}

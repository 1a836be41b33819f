#pragma once
// GridCtrlBase: the grid kit's window. A table of cells with fixed (header)
// rows and columns, column widths and row heights in pixels (height 0 hides
// a row and the keyboard skips it), cell states, colours and images,
// selection (by cell or whole rows in list mode), sorting on a header click,
// in-place editing, the clipboard and the kit's keyboard. It notifies its
// owner window of cell events with NM_GRIDVIEW records.
//
// Shown through Qt's model/view: the view is this QTableView, the model only
// mirrors the grid's own cell storage, and a delegate draws the cells and
// makes their in-place editors. The view's own headers are hidden; header
// rows and columns are cells of the grid like all others.
//
// Owners receive notifications in two ways: the signal notified(), and a
// GridNotifyEvent sent synchronously to the owner window, whose result
// (SetResult) is the owner's answer: a negative answer to
// GVN_BEGINLABELEDIT or GVN_ENDLABELEDIT refuses the edit.
#include "framework/grid/gridtypes.h"

#include <QAbstractItemDelegate>
#include <QList>
#include <QPointer>
#include <QTableView>
#include <memory>
#include <vector>

class CGridCell;
class CImageList;
struct CRuntimeClass;
class GridDelegate;
class GridModel;

class GridCtrlBase : public QTableView {
    Q_OBJECT
public:
    explicit GridCtrlBase(QWidget* parent = nullptr, int rows = 0, int cols = 0, int fixedRows = 0,
                          int fixedCols = 0);
    ~GridCtrlBase() override;

    // The control id carried in every notification (wParam and idFrom).
    void SetDlgCtrlID(int id) { m_nID = id; }
    int GetDlgCtrlID() const { return m_nID; }
    // The window that receives notifications; without one, the parent's window.
    void SetOwner(QWidget* owner) { m_owner = owner; }
    QWidget* GetOwner() const { return m_owner; }
    // Where notifications go: the owner, else the parent's window, else null.
    QWidget* NotificationReceiver() const;

    // Size of the table.
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    bool SetRowCount(int rows = 10);
    bool SetColumnCount(int cols = 10);
    bool SetFixedRowCount(int fixedRows = 1);
    bool SetFixedColumnCount(int fixedCols = 1);
    // The new row's index, or -1. The heading goes into column 0 (through
    // SetItemText) when the grid has columns.
    int InsertRow(const QString& heading, int row = -1);
    // The new column's index, or -1. The heading goes into row 0 when the grid has rows.
    int InsertColumn(const QString& heading, UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                     int col = -1);
    bool DeleteRow(int row);
    bool DeleteColumn(int col);
    // Removes every row and column, fixed ones included.
    bool DeleteAllItems();
    bool DeleteNonFixedRows();

    // Sizes in pixels.
    int GetRowHeight(int row) const;
    bool SetRowHeight(int row, int height);
    int GetColumnWidth(int col) const;
    bool SetColumnWidth(int col, int width);
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    long GetVirtualWidth() const;
    long GetVirtualHeight() const;
    int GetDefCellHeight() const { return m_nDefCellHeight; }
    int GetDefCellWidth() const { return m_nDefCellWidth; }
    void SetDefCellHeight(int height);
    void SetDefCellWidth(int width);
    void SetAutoSizeStyle(int style = GVS_BOTH) { m_nAutoSizeColumnStyle = style; }
    int GetAutoSizeStyle() const { return m_nAutoSizeColumnStyle; }
    bool AutoSizeRow(int row);
    bool AutoSizeColumn(int col, int style = GVS_DEFAULT);
    void AutoSizeRows();
    void AutoSizeColumns(int style = GVS_DEFAULT);
    void AutoSize(int style = GVS_DEFAULT);
    // Stretch the columns (rows) to fill the window; without expandFixed the
    // fixed ones keep their sizes. The stretch follows the window when it
    // is resized later.
    void ExpandColumnsToFit(bool expandFixed = true);
    void ExpandRowsToFit(bool expandFixed = true);
    void ExpandToFit(bool expandFixed = true);
    void ExpandLastColumn();

    // Appearance. The default cell's colours are those of every non-fixed
    // cell without a colour of its own.
    void SetTextBkColor(COLORREF colour);
    COLORREF GetTextBkColor() const { return m_crTextBkColour; }
    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_crTextColour; }
    void SetFixedBkColor(COLORREF colour);
    COLORREF GetFixedBkColor() const { return m_crFixedBkColour; }
    void SetFixedTextColor(COLORREF colour);
    COLORREF GetFixedTextColor() const { return m_crFixedTextColour; }
    void SetGridLines(int lines);
    int GetGridLines() const { return m_nGridLines; }
    // The owner keeps the list.
    void SetImageList(CImageList* list);
    CImageList* GetImageList() const { return m_pImageList; }
    void SetRedraw(bool allow, bool resetScrollBars = false);
    bool IsRedrawAllowed() const { return m_bAllowDraw; }
    bool RedrawCell(int row, int col);
    bool RedrawRow(int row);
    void Refresh();

    // Scroll bars: shown or hidden now; ResetScrollBars lets the content
    // decide again.
    void EnableScrollBars(int bar, bool enable = true);
    bool IsVisibleVScroll() const { return (m_nBarState & 2) != 0; }
    bool IsVisibleHScroll() const { return (m_nBarState & 1) != 0; }
    virtual void ResetScrollBars();

    // Behaviour switches.
    void SetEditable(bool editable = true) { m_bEditable = editable; }
    bool IsEditable() const { return m_bEditable; }
    // List mode: a click selects whole rows.
    void SetListMode(bool listMode = true);
    bool GetListMode() const { return m_bListMode; }
    void EnableSelection(bool enable = true);
    bool IsSelectable() const { return m_bEnableSelection; }
    void SetSingleRowSelection(bool single = true) { m_bSingleRowSelection = single; }
    bool GetSingleRowSelection() const { return m_bSingleRowSelection; }
    void SetSingleColSelection(bool single = true) { m_bSingleColSelection = single; }
    bool GetSingleColSelection() const { return m_bSingleColSelection; }
    void SetFixedRowSelection(bool select = true) { m_bFixedRowSelection = select; }
    bool GetFixedRowSelection() const { return m_bFixedRowSelection; }
    void SetFixedColumnSelection(bool select = true) { m_bFixedColumnSelection = select; }
    bool GetFixedColumnSelection() const { return m_bFixedColumnSelection; }
    // Kept as a setting; the grid offers no drag and drop.
    void EnableDragAndDrop(bool allow = true) { m_bAllowDragAndDrop = allow; }
    bool GetDragAndDrop() const { return m_bAllowDragAndDrop; }
    void SetHeaderSort(bool sortOnClick = true) { m_bSortOnClick = sortOnClick; }
    bool GetHeaderSort() const { return m_bSortOnClick; }
    void EnableColumnHide(bool enable = true) { m_bAllowColHide = enable; }
    bool GetColumnHide() const { return m_bAllowColHide; }
    void EnableRowHide(bool enable = true) { m_bAllowRowHide = enable; }
    bool GetRowHide() const { return m_bAllowRowHide; }
    // In virtual mode the grid holds no cells of its own: texts are empty and
    // cell operations fail. Switching empties the grid.
    void SetVirtualMode(bool virtualMode);
    bool GetVirtualMode() const { return m_bVirtualMode; }

    // Cells.
    CGridCell* GetCell(int row, int col) const;
    CGridCell* GetCell(const CCellID& cell) const { return GetCell(cell.row, cell.col); }
    // Replaces the cell by a new one of the class (derived from CGridCell),
    // which takes over the old cell's attributes.
    bool SetCellType(int row, int col, const CRuntimeClass* runtimeClass);
    // The class of cells the grid creates from now on.
    bool SetDefaultCellType(const CRuntimeClass* runtimeClass);
    virtual bool SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    bool SetItemData(int row, int col, LPARAM data);
    LPARAM GetItemData(int row, int col) const;
    bool SetItemImage(int row, int col, int image);
    int GetItemImage(int row, int col) const;
    bool SetItemState(int row, int col, UINT state);
    UINT GetItemState(int row, int col) const;
    bool SetItemFormat(int row, int col, UINT format);
    UINT GetItemFormat(int row, int col) const;
    bool SetItemBkColour(int row, int col, COLORREF colour = CLR_DEFAULT);
    COLORREF GetItemBkColour(int row, int col) const;
    bool SetItemFgColour(int row, int col, COLORREF colour = CLR_DEFAULT);
    COLORREF GetItemFgColour(int row, int col) const;

    bool IsValid(int row, int col) const;
    bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    bool IsValid(const CCellRange& range) const;
    // Editable grid and a cell without the read-only flag.
    bool IsCellEditable(int row, int col) const;
    bool IsCellEditable(const CCellID& cell) const { return IsCellEditable(cell.row, cell.col); }
    // A cell of a fixed row or column.
    bool IsCellFixed(int row, int col) const;
    bool IsCellSelected(int row, int col) const;
    bool IsCellVisible(int row, int col) const;

    // With a cell: its modified flag; without: the grid's. Clearing the
    // grid's clears every cell's.
    void SetModified(bool modified = true, int row = -1, int col = -1);
    // The cell's GVIS_MODIFIED bit (0x80 or 0), or the grid's flag (1 or 0).
    int IsModified(int row = -1, int col = -1) const;

    // Focus and selection.
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    CCellID SetFocusCell(CCellID cell);
    CCellID SetFocusCell(int row, int col) { return SetFocusCell(CCellID(row, col)); }
    // The smallest range holding every selected cell; with none,
    // (row count, column count, -1, -1).
    CCellRange GetSelectedCellRange() const;
    CCellRange GetCellRange() const;
    void SetSelectedRange(const CCellRange& range, bool forceRepaint = false);
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol,
                          bool forceRepaint = false);
    void SelectAllCells();
    int GetSelectedCount() const;
    bool EnsureVisible(int row, int col);
    // The cell under a point of the viewport; invalid when none.
    CCellID GetCellFromPt(const QPoint& point) const;
    bool GetCellRect(int row, int col, QRect& rect) const;

    // Sorting of the non-fixed rows by the text of a column.
    bool SortTextItems(int col, bool ascending);
    bool SortItems(int col, bool ascending);
    int GetSortColumn() const { return m_nSortColumn; }
    bool GetSortAscending() const { return m_bAscending; }

    // The clipboard: tab-separated columns, one line per row.
    QString CopyTextFromGrid() const;
    bool PasteTextToGrid(CCellID cell, const QString& text);
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditSelectAll();
    // Clears the selected cells that may be edited.
    void CutSelectedText();

    // Editing. ValidateEdit asks the cell; ValidateAndModifyCellContents
    // is the kit's way of setting a text as an edit (begin and end
    // notifications, validation, modified flag, old text back on refusal).
    virtual bool ValidateEdit(int row, int col, const QString& text);
    bool ValidateAndModifyCellContents(int row, int col, const QString& text);
    // Opens the in-place editor of an editable cell.
    virtual void OnEditCell(int row, int col, QPoint point, UINT firstChar);
    // The end of an in-place edit with the editor's text.
    virtual void OnEndEditCell(int row, int col, const QString& text);
    bool IsEditingCell() const { return m_editCell.IsValid(); }
    // Ends the open in-place edit, taking over its text.
    void EndInPlaceEdit();

    // The kit's keyboard; nFlags is unused.
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    // Check cells: where the box lies in a cell rectangle, and a click on a
    // check cell (point relative to the cell).
    virtual QRect GetCheckPlacement(const QRect& cellRect) const;
    virtual void OnCheckCellClick(int row, int col, const QPoint& point, const QRect& cellRect);
    // Called once an in-place editor has been made for the cell.
    virtual void OnCellEditorCreated(int row, int col);

    // Used by the delegate.
    void DrawCell(QPainter& painter, int row, int col, const QRect& rect, bool focused);
    QWidget* CreateCellEditor(QWidget* parent, int row, int col);
    void CommitCellEditor(QWidget* editor, int row, int col);

signals:
    void notified(const NM_GRIDVIEW& record);

protected:
    // Sends the notification to the receiver; 0 when nothing was sent.
    virtual LRESULT SendMessageToParent(int row, int col, int code) const;
    // Delivers a filled record (signal and event); the result of the receiver.
    LRESULT SendNotifyRecord(NM_GRIDVIEW& record) const;
    void ResetSelectedRange();
    bool IsSHIFTpressed() const { return m_modifiers & Qt::ShiftModifier; }
    bool IsCTRLpressed() const { return m_modifiers & Qt::ControlModifier; }

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    using Row = std::vector<std::unique_ptr<CGridCell>>;
    enum class Fit { None, All, NonFixed, Last };

    CGridCell* CreateCell(int row, int col) const;
    UINT FixedState(int row, int col) const;
    void ApplyRowHeight(int row);
    void ApplyColumnWidth(int col);
    void ApplyAllSizes();
    void ApplyFits();
    void FitColumns(bool expandFixed);
    void FitRows(bool expandFixed);
    void FitLastColumn();
    void UpdateBarState();
    void SelectRowsTo(const CCellID& cell, bool extend, bool toggle);
    void SelectCellsTo(const CCellID& cell, bool extend);
    bool MoveFocus(UINT nChar);
    int VisibleRowsPerPage() const;
    void OnChar(UINT nChar);
    // Sets a text as an edit does: validation, end-of-edit notification,
    // modified flag; a refused text leaves the cell as it was.
    void SetTextAsEdit(int row, int col, const QString& text);

    GridModel* m_model;
    GridDelegate* m_delegate;
    std::vector<Row> m_rows;
    std::vector<int> m_rowHeights;
    std::vector<int> m_colWidths;
    int m_nRows = 0;
    int m_nCols = 0;
    int m_nFixedRows = 0;
    int m_nFixedCols = 0;
    int m_nDefCellHeight = 20;
    int m_nDefCellWidth = 80;
    int m_nAutoSizeColumnStyle = GVS_BOTH;
    const CRuntimeClass* m_pRtcDefault;

    COLORREF m_crTextBkColour = CLR_DEFAULT;
    COLORREF m_crTextColour = CLR_DEFAULT;
    COLORREF m_crFixedBkColour = CLR_DEFAULT;
    COLORREF m_crFixedTextColour = CLR_DEFAULT;
    int m_nGridLines = GVL_BOTH;
    CImageList* m_pImageList = nullptr;
    bool m_bAllowDraw = true;
    int m_nBarState = 0; // bit 0 horizontal, bit 1 vertical

    bool m_bEditable = true;
    bool m_bListMode = false;
    bool m_bEnableSelection = true;
    bool m_bSingleRowSelection = false;
    bool m_bSingleColSelection = false;
    bool m_bFixedRowSelection = false;
    bool m_bFixedColumnSelection = false;
    bool m_bAllowDragAndDrop = false;
    bool m_bSortOnClick = false;
    bool m_bAllowColHide = true;
    bool m_bAllowRowHide = true;
    bool m_bVirtualMode = false;
    bool m_bModified = false;
    int m_nSortColumn = -1;
    bool m_bAscending = true;

    CCellID m_idCurrentCell;
    CCellID m_selectionStart;
    CCellID m_leftClickDownCell;
    CCellID m_rightClickDownCell;
    bool m_bPrepareEdit = false;
    bool m_bPrepareSort = false;
    CCellID m_editCell;
    QPointer<QWidget> m_editor;
    bool m_bEndingEdit = false;
    UINT m_editFirstChar = VK_LBUTTON;
    Qt::KeyboardModifiers m_modifiers;

    Fit m_columnFit = Fit::None;
    Fit m_rowFit = Fit::None;
    // The column that Fit::Last widened and by how much.
    int m_grownColumn = -1;
    int m_lastColumnGrowth = 0;
    bool m_bFitting = false;

    int m_nID = 0;
    QPointer<QWidget> m_owner;
};

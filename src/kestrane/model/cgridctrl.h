#pragma once
// CGridCtrl: the grid window of every table of the system, the kit's grid
// with the system's additions:
//  - a name typed into column 0 that another row holds gets "*" appended
//    until it is unique (SetItemText, SameNameInList);
//  - the Delete key asks before it clears the selected cells, and hides the
//    rows of a selection that starts in column 0;
//  - scroll mode 1 keeps the scroll bars as the layout left them;
//  - a cell the operator changes turns 0xFFFFE0 (the default cell is
//    0xE0FFFF); check cells toggle on a click in the box of an editable
//    grid; a combo cell's edit start notifies the owner at once;
//  - every notification names its row: the record is an NM_GRIDVIEWROW
//    carrying the text of column 0 of that row;
//  - the parameter grid: its layout, row writers and readers.
// Every grid starts in list mode (a click selects whole rows).
#include "framework/grid/gridctrlbase.h"

#include <QString>

class MParam;
class MParamBool;
class MParamButton;
class MParamCombo;

// The notification record of a CGridCtrl: the kit's record and the row's
// name (the text of column 0; empty for a row outside the grid).
struct NM_GRIDVIEWROW : NM_GRIDVIEW {
    QString rowName;
};

class CGridCtrl : public GridCtrlBase {
    Q_OBJECT
public:
    static constexpr COLORREF kDefaultCellColour = 0xE0FFFF; // pale yellow
    static constexpr COLORREF kEditedCellColour = 0xFFFFE0;  // pale cyan

    explicit CGridCtrl(QWidget* parent = nullptr, int rows = 0, int cols = 0, int fixedRows = 0,
                       int fixedCols = 0);
    ~CGridCtrl() override;

    // The row name a CGridCtrl's notification carries; empty for records of other grids.
    static QString RowName(const NM_GRIDVIEW& record);

    // The kit's paths (edits, paste, Delete, InsertRow, InsertColumn) set
    // texts with the unique-name rule.
    bool SetItemText(int row, int col, const QString& text) override;
    // 0 in virtual mode or for a missing cell. With unique nonzero, a
    // non-empty text for column 0 gets "*" appended while another row holds it.
    int SetItemText(int row, int col, const QString& text, int unique);
    // 1 when a row other than row, among rows 1 to row count - 1, holds the
    // name in the column (compared with StringHelper::NameCompare); grids of
    // fewer than three rows compare nothing.
    int SameNameInList(const QString& name, int row, int column) const;

    // The parameter grid: "Parameter" / "Value", one fixed row and column.
    int InitializeMParamGrid(int editable, int dragAndDrop);
    int AddRow(MParam& param);
    int AddCheckRow(MParamBool& param);
    // std::invalid_argument when the selected index lies outside the options
    // (the row stays with its name).
    int AddComboRow(MParamCombo& param);
    int AddButtonRow(MParamButton& param);
    // Readers of data row index (grid row index + 1); each writes the
    // parameter's modified mark (0x80 or 0).
    int GetRow(int index, MParam& param) const;
    int GetButtonRow(int index, MParamButton& param) const;
    int GetCheckRow(int index, MParamBool& param) const;
    // 1 when the cell's text names an option (the first one matching is selected).
    int GetComboRow(int index, MParamCombo& param) const;

    // Column 1 of every data row back to the default colour.
    void SetDefaultCellColor();
    int SetCellEditable(int row, int column, bool editable);
    void ScrollToBottom();
    void pubResetSelectedRange();
    void PubSendMessageToParent(int row, int column, int code) const;
    using GridCtrlBase::SetItemBkColour;
    int SetItemBkColour(const CCellID& cell, COLORREF colour);

    // 1 lets the Delete key offer deletion in a grid that is not editable or
    // whose first selected cell is read-only.
    void SetDeleteKeyFlag(int flag) { m_nDeleteKeyFlag = flag; }
    int GetDeleteKeyFlag() const { return m_nDeleteKeyFlag; }
    // 1 keeps the scroll bars as they are; anything else lets them follow the content.
    void SetScrollMode(int mode) { m_nScrollMode = mode; }
    int GetScrollMode() const { return m_nScrollMode; }

    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void ResetScrollBars() override;
    // The cell decides; an accepted edit turns the cell 0xFFFFE0 and
    // unselects it. 0 for a missing cell.
    bool ValidateEdit(int row, int col, const QString& text) override;
    // The box: a scroll-arrow-wide square a quarter of the free width from
    // the left, centred vertically.
    QRect GetCheckPlacement(const QRect& cellRect) const override;
    void OnCheckCellClick(int row, int col, const QPoint& point, const QRect& cellRect) override;
    void OnCellEditorCreated(int row, int col) override;

protected:
    LRESULT SendMessageToParent(int row, int col, int code) const override;

private:
    // Appends a row whose column 0 is a plain cell with the text; -1 when
    // the grid cannot grow.
    int AppendNamedRow(const QString& name);

    int m_nDeleteKeyFlag = 0;
    int m_nScrollMode = 0;
};

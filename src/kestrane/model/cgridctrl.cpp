#include "kestrane/model/cgridctrl.h"

#include "framework/grid/gridcellcheck.h"
#include "framework/grid/gridcellcombo.h"
#include "framework/ui/messagebox.h"
#include "kestrane/model/mparam.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <QScrollBar>
#include <QStyle>
#include <new>
#include <stdexcept>

CGridCtrl::CGridCtrl(QWidget* parent, int rows, int cols, int fixedRows, int fixedCols)
    : GridCtrlBase(parent, rows, cols, fixedRows, fixedCols) {
    SetListMode(true);
}

CGridCtrl::~CGridCtrl() = default;

QString CGridCtrl::RowName(const NM_GRIDVIEW& record) {
    if (!qobject_cast<CGridCtrl*>(record.hdr.hwndFrom))
        return QString();
    return static_cast<const NM_GRIDVIEWROW&>(record).rowName;
}

// ---------------------------------------------------------------- unique names

bool CGridCtrl::SetItemText(int row, int col, const QString& text) {
    return SetItemText(row, col, text, 1) != 0;
}

int CGridCtrl::SetItemText(int row, int col, const QString& text, int unique) {
    if (GetVirtualMode() || !GetCell(row, col))
        return 0;
    QString name = text;
    if (unique && col == 0 && !name.isEmpty())
        while (SameNameInList(name, row, 0))
            name += QLatin1Char('*');
    return GridCtrlBase::SetItemText(row, col, name) ? 1 : 0;
}

int CGridCtrl::SameNameInList(const QString& name, int row, int column) const {
    const int last = GetRowCount() - 1;
    if (last < 2)
        return 0;
    // Every data row counts, the last one included.
    for (int r = 1; r <= last; ++r) {
        if (r == row)
            continue;
        if (StringHelper::NameCompare(name, GetItemText(r, column)))
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- parameter grid

int CGridCtrl::InitializeMParamGrid(int editable, int dragAndDrop) {
    EnableDragAndDrop(dragAndDrop != 0);
    SetTextBkColor(kDefaultCellColour);
    SetEditable(editable != 0);
    SetSingleRowSelection(true);
    SetSingleColSelection(true);
    SetVirtualMode(false);
    SetAutoSizeStyle(GVS_BOTH);
    EnableSelection(false);
    SetFixedRowSelection(false);
    SetFixedColumnSelection(false);
    EnableColumnHide(true);
    SetRowCount(1);
    SetColumnCount(2);
    SetFixedRowCount(1);
    SetFixedColumnCount(1);
    if (!SetItemText(0, 0, UlvoLang.Translate(QStringLiteral("Parameter")), 1) ||
        !SetItemText(0, 1, UlvoLang.Translate(QStringLiteral("Value")), 1))
        return 0;
    EnableScrollBars(SB_BOTH, false);
    m_nScrollMode = 1;
    ExpandColumnsToFit(true);
    SetHeaderSort(false);
    return 1;
}

int CGridCtrl::AppendNamedRow(const QString& name) {
    const int row = GetRowCount();
    try {
        if (!SetRowCount(row + 1))
            return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    SetCellType(row, 0, RUNTIME_CLASS(CGridCell));
    SetItemText(row, 0, name, 0);
    return row;
}

int CGridCtrl::AddRow(MParam& param) {
    const int row = AppendNamedRow(param.GetName());
    if (row < 0)
        return 0;
    SetCellType(row, 1, param.GetRuntimeClass());
    SetItemText(row, 1, param.GetValAsString(), 0);
    // The value cell keeps the parameter's exact value beside the text it
    // shows, so an unedited row reads back unchanged.
    if (auto* value = DynamicDowncast<MParam>(GetCell(row, 1)))
        *value = param;
    SetModified(false, row, 0);
    SetModified(false, row, 1);
    return 1;
}

int CGridCtrl::AddCheckRow(MParamBool& param) {
    const int row = AppendNamedRow(param.GetName());
    if (row < 0)
        return 0;
    SetCellType(row, 1, RUNTIME_CLASS(CGridCellCheck));
    if (auto* check = DynamicDowncast<CGridCellCheck>(GetCell(row, 1))) {
        check->SetState(check->GetState() | GVIS_READONLY);
        check->SetCheck(param.GetValue() != 0);
    }
    SetModified(false, row, 0);
    SetModified(false, row, 1);
    return 1;
}

int CGridCtrl::AddComboRow(MParamCombo& param) {
    const int row = AppendNamedRow(param.GetName());
    if (row < 0)
        return 0;
    SetCellType(row, 1, RUNTIME_CLASS(CGridCellCombo));
    auto* combo = DynamicDowncast<CGridCellCombo>(GetCell(row, 1));
    const QStringList& options = param.GetOptions();
    if (combo)
        combo->SetOptions(options);
    const int selected = param.GetValue();
    if (selected < 0 || selected >= options.size())
        throw std::invalid_argument(QStringLiteral("combo row \"%1\": index %2 outside %3 options")
                                        .arg(param.GetName())
                                        .arg(selected)
                                        .arg(options.size())
                                        .toStdString());
    SetItemText(row, 1, options.at(selected), 0);
    SetModified(false, row, 0);
    SetModified(false, row, 1);
    return 1;
}

int CGridCtrl::AddButtonRow(MParamButton& param) {
    const int row = AppendNamedRow(param.GetLabel());
    if (row < 0)
        return 0;
    SetCellType(row, 1, RUNTIME_CLASS(CGridCell));
    SetItemText(row, 1, param.GetName(), 0);
    SetItemState(row, 1, GetItemState(row, 1) | GVIS_READONLY | GVIS_FIXED);
    SetModified(false, row, 0);
    SetModified(false, row, 1);
    return 1;
}

int CGridCtrl::GetRow(int index, MParam& param) const {
    if (index < 0)
        return 0;
    const CGridCell* cell = GetCell(index + 1, 1);
    if (!cell)
        return 0;
    const int modified = IsModified(index + 1, 1);
    param.SetModified(modified);
    const auto* value = DynamicDowncast<MParam>(cell);
    if (!modified && value && value->GetRuntimeClass() == param.GetRuntimeClass()) {
        // Unedited: the exact value the row was built with, not its rounded text.
        const QString name = param.GetName();
        param = *value;
        param.SetName(name);
        return 1;
    }
    param.SetValFromString(cell->GetText());
    return 1;
}

int CGridCtrl::GetButtonRow(int index, MParamButton& param) const {
    return GetRow(index, param);
}

int CGridCtrl::GetCheckRow(int index, MParamBool& param) const {
    if (index < 0)
        return 0;
    const auto* check = DynamicDowncast<CGridCellCheck>(GetCell(index + 1, 1));
    if (!check)
        return 0;
    param.SetModified(IsModified(index + 1, 1));
    param.SetValue(check->GetCheck() ? 1 : 0);
    return 1;
}

int CGridCtrl::GetComboRow(int index, MParamCombo& param) const {
    if (index < 0)
        return 0;
    const CGridCell* cell = GetCell(index + 1, 1);
    if (!cell)
        return 0;
    param.SetModified(IsModified(index + 1, 1));
    const QStringList& options = param.GetOptions();
    if (options.isEmpty())
        return 0;
    const QString text = cell->GetText();
    for (int i = 0; i < options.size(); ++i)
        if (StringHelper::NameCompare(options.at(i), text)) {
            param.SetValue(i);
            return 1;
        }
    return 0;
}

// ---------------------------------------------------------------- helpers

void CGridCtrl::SetDefaultCellColor() {
    if (!GetVirtualMode())
        for (int row = 1; row < GetRowCount(); ++row)
            if (GetCell(row, 1))
                GridCtrlBase::SetItemBkColour(row, 1, kDefaultCellColour);
    Refresh();
}

int CGridCtrl::SetCellEditable(int row, int column, bool editable) {
    UINT state = GetItemState(row, column);
    state = editable ? state & ~GVIS_READONLY : state | GVIS_READONLY;
    return SetItemState(row, column, state) ? 1 : 0;
}

void CGridCtrl::ScrollToBottom() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void CGridCtrl::pubResetSelectedRange() {
    ResetSelectedRange();
}

void CGridCtrl::PubSendMessageToParent(int row, int column, int code) const {
    SendMessageToParent(row, column, code);
}

int CGridCtrl::SetItemBkColour(const CCellID& cell, COLORREF colour) {
    if (GetVirtualMode())
        return 0;
    return GridCtrlBase::SetItemBkColour(cell.row, cell.col, colour) ? 1 : 0;
}

// ---------------------------------------------------------------- changed behaviour

void CGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar != VK_DELETE || !IsValid(GetFocusCell())) {
        GridCtrlBase::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const CCellRange range = GetSelectedCellRange();
    const bool firstReadOnly = GetItemState(range.minRow, range.minCol) & GVIS_READONLY;
    const bool offer = (IsEditable() && !firstReadOnly) || m_nDeleteKeyFlag == 1;
    if (!offer)
        return;
    if (AfxMessageBox(UlvoLang.Translate(QStringLiteral("Delete cell(s).  Are you sure?")),
                      MB_YESNO) != IDYES)
        return;
    for (int row = range.minRow; row <= range.maxRow; ++row)
        for (int col = range.minCol; col <= range.maxCol; ++col)
            if (GetRowHeight(row) > 0 && GetColumnWidth(col) > 0)
                ValidateAndModifyCellContents(row, col, QString());
    if (range.minCol == 0) {
        // Rows are hidden, never removed: readers still find them, emptied.
        for (int row = range.minRow; row <= range.maxRow; ++row)
            if (row >= 0 && row < GetRowCount())
                SetRowHeight(row, 0);
        ResetScrollBars();
    }
    Refresh();
    ExpandColumnsToFit(true);
}

void CGridCtrl::ResetScrollBars() {
    if (m_nScrollMode == 1)
        return;
    GridCtrlBase::ResetScrollBars();
}

bool CGridCtrl::ValidateEdit(int row, int col, const QString& text) {
    CGridCell* cell = GetCell(row, col);
    if (!cell || !cell->ValidateEdit(text))
        return false;
    if (!GetVirtualMode()) {
        cell->SetBackClr(kEditedCellColour);
        cell->SetState(cell->GetState() & ~GVIS_SELECTED);
    }
    return true;
}

QRect CGridCtrl::GetCheckPlacement(const QRect& cellRect) const {
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QRect(cellRect.left() + (cellRect.width() - side) / 4,
                 cellRect.top() + (cellRect.height() - side) / 2, side, side);
}

void CGridCtrl::OnCheckCellClick(int row, int col, const QPoint& point, const QRect& cellRect) {
    // The grid's editability decides, not the cell's read-only flag.
    if (!IsEditable())
        return;
    auto* check = DynamicDowncast<CGridCellCheck>(GetCell(row, col));
    if (!check || !GetCheckPlacement(QRect(QPoint(0, 0), cellRect.size())).contains(point))
        return;
    check->SetCheck(!check->GetCheck());
    SetItemBkColour(CCellID(row, col), kEditedCellColour);
    // A toggled box is an operator change like any edit.
    SetModified(true, row, col);
    PubSendMessageToParent(row, col, GVN_ENDLABELEDIT);
}

void CGridCtrl::OnCellEditorCreated(int row, int col) {
    if (!DynamicDowncast<CGridCellCombo>(GetCell(row, col)))
        return;
    SetItemBkColour(CCellID(row, col), kEditedCellColour);
    SendMessageToParent(row, col, GVN_ENDLABELEDIT);
}

LRESULT CGridCtrl::SendMessageToParent(int row, int col, int code) const {
    NM_GRIDVIEWROW record;
    record.hdr.code = code;
    record.iRow = row;
    record.iColumn = col;
    if (GetColumnCount() > 0)
        record.rowName = GetItemText(row, 0);
    return SendNotifyRecord(record);
}

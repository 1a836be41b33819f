#pragma once
// A report list: rows of texts in columns, each row with an optional check
// box, an editable label and a number of the caller's. Subclasses hear of
// the operator's check and label changes and may colour each cell.
#include "framework/types.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTableWidget>

class FancyList : public QTableWidget {
    Q_OBJECT
public:
    // Extended style bits, as the dialogs add them ("0x135").
    static constexpr DWORD kGridLines = 0x1;
    static constexpr DWORD kCheckBoxes = 0x4;
    static constexpr DWORD kHeaderDragDrop = 0x10;
    static constexpr DWORD kFullRowSelect = 0x20;
    static constexpr DWORD kFlatScrollBars = 0x100;

    explicit FancyList(QWidget* parent = nullptr);

    void SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const { return m_extendedStyle; }
    // Lets the operator edit the label (first column) of a row.
    void SetLabelEditing(bool enable);

    // Adds a column before `column` (at the end when beyond it); its index.
    int InsertColumn(int column, const QString& heading, Qt::Alignment alignment = Qt::AlignLeft,
                     int width = -1);
    int GetColumnCount() const { return columnCount(); }
    // The list opens wide enough to show every column whole beside its
    // scroll bar.
    void WidenToColumns();

    // Adds a row before `row` (at the end when beyond it) with its label;
    // answers the row's index, -1 without columns.
    int InsertItem(int row, const QString& label);
    bool DeleteItem(int row);
    void DeleteAllItems();
    int GetItemCount() const { return rowCount(); }

    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool SetItemData(int row, qintptr data);
    qintptr GetItemData(int row) const;
    // Setting a check from code does not call OnCheckChange.
    bool SetCheck(int row, bool checked);
    bool GetCheck(int row) const;

    // Holds off drawing while a list is refilled.
    void SetRedraw(bool redraw);

    // The first selected row, -1 when none is selected.
    int GetSingleSelection() const;
    QList<int> GetSelectedRows() const;
    // The selected rows, one line each with the columns separated by tabs;
    // with `withHeadings` the column headings come first. False when nothing
    // is selected or there is no clipboard.
    bool CopySelectionsToClipboard(bool withHeadings);

    // The operator ticked or cleared the check box of `row`.
    virtual void OnCheckChange(int row, bool checked);
    // The operator finished editing the label of `row`.
    virtual void OnLabelEdited(int row, const QString& text);
    // Colours and font of a cell; true when it sets any. The base sets none.
    virtual bool GetItemCustomDrawSpecs(int row, int column, QColor& text, QColor& background,
                                        QFont& font);

private:
    void ItemChanged(QTableWidgetItem* item);
    QTableWidgetItem* LabelItem(int row) const;
    Qt::ItemFlags LabelFlags() const;

    DWORD m_extendedStyle = 0;
    bool m_labelEditing = false;
    // Changes made by code are not the operator's.
    int m_updatingFromCode = 0;
    QList<Qt::Alignment> m_alignments;
};

#pragma once
// CGridCellCombo: a cell edited with a drop-down list of options. The
// style is a drop-down list (CBS_DROPDOWNLIST: only the options) unless set
// to CBS_DROPDOWN (the text may also be typed).
#include "framework/grid/gridcell.h"

#include <QStringList>

class CGridCellCombo : public CGridCell {
    DECLARE_DYNCREATE(CGridCellCombo)
public:
    CGridCellCombo() = default;
    ~CGridCellCombo() override = default;

    void SetOptions(const QStringList& options) { m_Strings = options; }
    const QStringList& GetOptions() const { return m_Strings; }
    void SetStyle(DWORD style) { m_dwStyle = style; }
    DWORD GetStyle() const { return m_dwStyle; }

    QWidget* CreateInPlaceEditor(QWidget* parent, UINT firstChar) override;
    QString GetEditorText(QWidget* editor) const override;

private:
    QStringList m_Strings;
    DWORD m_dwStyle = CBS_DROPDOWNLIST;
};

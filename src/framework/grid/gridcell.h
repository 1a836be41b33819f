#pragma once
// CGridCell: one cell of a grid. Cells are data objects owned by their grid;
// the grid creates them from their run-time class (SetCellType), draws them
// through Draw and lets them make their own in-place editor.
#include "framework/grid/gridtypes.h"
#include "framework/object.h"

#include <QString>

class QPainter;
class QPoint;
class QRect;
class QSize;
class QWidget;

class CGridCell : public CObject {
    DECLARE_DYNCREATE(CGridCell)
public:
    CGridCell();
    ~CGridCell() override;
    CGridCell(const CGridCell&) = delete;
    CGridCell& operator=(const CGridCell&) = delete;

    virtual void SetText(const QString& text) { m_strText = text; }
    virtual QString GetText() const { return m_strText; }
    virtual void SetImage(int image) { m_nImage = image; }
    virtual int GetImage() const { return m_nImage; }
    virtual void SetData(LPARAM data) { m_lParam = data; }
    virtual LPARAM GetData() const { return m_lParam; }
    virtual void SetState(DWORD state) { m_nState = state; }
    virtual DWORD GetState() const { return m_nState; }
    virtual void SetFormat(DWORD format) { m_nFormat = format; }
    virtual DWORD GetFormat() const { return m_nFormat; }
    virtual void SetTextClr(COLORREF colour) { m_crFgClr = colour; }
    virtual COLORREF GetTextClr() const { return m_crFgClr; }
    virtual void SetBackClr(COLORREF colour) { m_crBkClr = colour; }
    virtual COLORREF GetBackClr() const { return m_crBkClr; }
    virtual void SetMargin(UINT margin) { m_nMargin = margin; }
    virtual UINT GetMargin() const { return m_nMargin; }
    virtual void SetGrid(GridCtrlBase* grid) { m_pGrid = grid; }
    virtual GridCtrlBase* GetGrid() const { return m_pGrid; }

    bool IsEditing() const { return m_bEditing; }
    bool IsFixed() const { return (m_nState & GVIS_FIXED) != 0; }
    bool IsReadOnly() const { return (m_nState & GVIS_READONLY) != 0; }
    bool IsSelected() const { return (m_nState & GVIS_SELECTED) != 0; }

    // Takes over the kit's attributes of another cell, as a cell that
    // replaces it at its place does: grid, text, image, data, state, format,
    // colours and margin.
    virtual void CopyAttributes(const CGridCell& cell);

    // The in-place editor for this cell, or null when the cell is not edited
    // as text. firstChar is the typed character that started the edit, or
    // the key (VK_LBUTTON for a click or F2, VK_RETURN, VK_TAB) when the
    // edit starts from the current text.
    virtual QWidget* CreateInPlaceEditor(QWidget* parent, UINT firstChar);
    // The text an editor made by CreateInPlaceEditor holds.
    virtual QString GetEditorText(QWidget* editor) const;
    // Whether the cell accepts the text an edit ended with.
    virtual bool ValidateEdit(const QString& text);
    virtual void OnEndEdit();
    void SetEditing(bool editing) { m_bEditing = editing; }

    // Mouse clicks; the point is relative to the cell's rectangle.
    virtual void OnClick(int row, int col, const QPoint& point, const QRect& cellRect);
    virtual void OnDblClick(int row, int col, const QPoint& point, const QRect& cellRect);

    virtual void Draw(QPainter& painter, int row, int col, const QRect& rect, bool focused);
    // The room the content needs.
    virtual QSize GetCellExtent(const QWidget& grid) const;

protected:
    // The background the cell shows, resolving the grid's defaults.
    QColor BackgroundColour(bool focused) const;
    QColor TextColour() const;
    void DrawBackground(QPainter& painter, const QRect& rect, bool focused) const;
    // Draws the image and the text into rect; answers the text rectangle.
    QRect DrawContent(QPainter& painter, const QRect& rect, bool focused) const;

private:
    QString m_strText;
    int m_nImage = -1;
    LPARAM m_lParam = 0;
    DWORD m_nState = 0;
    DWORD m_nFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    COLORREF m_crFgClr = CLR_DEFAULT;
    COLORREF m_crBkClr = CLR_DEFAULT;
    UINT m_nMargin = 3;
    GridCtrlBase* m_pGrid = nullptr;
    bool m_bEditing = false;
};

/*
 * Turns a cell's stored text, image number, format bits and colours into pixels, a size and a line
 * editor, using Qt widgets underneath. Draw runs the background first, then the content, then the
 * focus frame, and both colour methods pick the first colour that is set from the cell, its grid
 * and the palette. GetCellExtent repeats the margin and image arithmetic of DrawContent, so a
 * change to one needs the same change in the other. The grid pointer may be null: colours then
 * come from the application's palette, and no image or focus frame is drawn.
 */
#include "framework/grid/gridcell.h"

#include "framework/grid/gridctrlbase.h"
#include "framework/grid/imagelist.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <cmath>

IMPLEMENT_DYNCREATE(CGridCell, CObject)

namespace {

// Left and top have no bit to test and are what remains when the other flags are absent. Centre
// wins over right, and vertical centre over bottom, when both are set.
Qt::Alignment AlignmentOf(DWORD format) {
    Qt::Alignment alignment = Qt::AlignLeft;
    if (format & DT_CENTER)
        alignment = Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        alignment = Qt::AlignRight;
    if (format & DT_VCENTER)
        alignment |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        alignment |= Qt::AlignBottom;
    else
        alignment |= Qt::AlignTop;
    return alignment;
}

QPalette PaletteOf(const GridCtrlBase* grid) {
    return grid ? grid->palette() : QApplication::palette();
}

} // namespace

CGridCell::CGridCell() = default;

CGridCell::~CGridCell() = default;

// Goes through the virtual getters and setters, so overrides on either side take part. The state
// is copied whole, selected and fixed bits included; the editing flag is not.
void CGridCell::CopyAttributes(const CGridCell& cell) {
    SetGrid(cell.GetGrid());
    SetText(cell.GetText());
    SetImage(cell.GetImage());
    SetData(cell.GetData());
    SetState(cell.GetState());
    SetFormat(cell.GetFormat());
    SetTextClr(cell.GetTextClr());
    SetBackClr(cell.GetBackClr());
    SetMargin(cell.GetMargin());
}

QWidget* CGridCell::CreateInPlaceEditor(QWidget* parent, UINT firstChar) {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    // Only the horizontal part is kept, so DT_VCENTER or DT_BOTTOM does not reach the editor.
    edit->setAlignment(AlignmentOf(GetFormat()) & Qt::AlignHorizontal_Mask);
    // A typed character replaces the text, as typing over a selection would.
    edit->setText(firstChar >= 0x20 ? QString(QChar(char16_t(firstChar))) : GetText());
    return edit;
}

// A null editor or one of another class yields the cell's present text.
QString CGridCell::GetEditorText(QWidget* editor) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    return edit ? edit->text() : GetText();
}

bool CGridCell::ValidateEdit(const QString&) {
    return true;
}

// Clears the flag that IsEditing reports; an override has to call this or clear the flag itself.
void CGridCell::OnEndEdit() {
    m_bEditing = false;
}

void CGridCell::OnClick(int, int, const QPoint&, const QRect&) {}

void CGridCell::OnDblClick(int, int, const QPoint&, const QRect&) {}

// CLR_DEFAULT marks a colour as not set. A fixed cell is settled first and so never shows the
// selection; in other cells the selection outranks the cell's own colour. Focus makes no
// difference here.
QColor CGridCell::BackgroundColour(bool) const {
    const QPalette palette = PaletteOf(m_pGrid);
    if (IsFixed()) {
        if (m_crBkClr != CLR_DEFAULT)
            return ColorFromRef(m_crBkClr);
        if (m_pGrid && m_pGrid->GetFixedBkColor() != CLR_DEFAULT)
            return ColorFromRef(m_pGrid->GetFixedBkColor());
        return palette.color(QPalette::Button);
    }
    if (IsSelected())
        return palette.color(QPalette::Highlight);
    if (m_crBkClr != CLR_DEFAULT)
        return ColorFromRef(m_crBkClr);
    if (m_pGrid && m_pGrid->GetTextBkColor() != CLR_DEFAULT)
        return ColorFromRef(m_pGrid->GetTextBkColor());
    return palette.color(QPalette::Base);
}

// Keeps the same order of choice as BackgroundColour, so that highlighted text always lands on the
// highlight background and button text on the button colour.
QColor CGridCell::TextColour() const {
    const QPalette palette = PaletteOf(m_pGrid);
    if (IsFixed()) {
        if (m_crFgClr != CLR_DEFAULT)
            return ColorFromRef(m_crFgClr);
        if (m_pGrid && m_pGrid->GetFixedTextColor() != CLR_DEFAULT)
            return ColorFromRef(m_pGrid->GetFixedTextColor());
        return palette.color(QPalette::ButtonText);
    }
    if (IsSelected())
        return palette.color(QPalette::HighlightedText);
    if (m_crFgClr != CLR_DEFAULT)
        return ColorFromRef(m_crFgClr);
    if (m_pGrid && m_pGrid->GetTextColor() != CLR_DEFAULT)
        return ColorFromRef(m_pGrid->GetTextColor());
    return palette.color(QPalette::Text);
}

void CGridCell::DrawBackground(QPainter& painter, const QRect& rect, bool focused) const {
    painter.fillRect(rect, BackgroundColour(focused));
    if (IsFixed()) {
        // Raised like a header button.
        const QPalette palette = PaletteOf(m_pGrid);
        painter.setPen(palette.color(QPalette::Light));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        // The dark lines come last and therefore own the two corners they share with the light
        // ones.
        painter.setPen(palette.color(QPalette::Dark));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    }
}

// Reads the text and format members directly, so an override of GetText or GetFormat does not
// change what is drawn. It leaves the painter's pen changed when it draws text; Draw restores it.
QRect CGridCell::DrawContent(QPainter& painter, const QRect& rect, bool) const {
    const int margin = int(m_nMargin);
    QRect textRect = rect.adjusted(margin, 0, -margin, 0);
    CImageList* images = m_pGrid ? m_pGrid->GetImageList() : nullptr;
    // The default image number of -1 fails this test, which is how a cell has no image.
    if (images && m_nImage >= 0 && m_nImage < images->GetImageCount()) {
        const QPixmap picture = images->GetImage(m_nImage);
        const int top = rect.top() + (rect.height() - picture.height()) / 2;
        painter.drawPixmap(textRect.left(), top, picture);
        // With a margin of 3 and a picture 16 wide, the text starts 22 pixels from the cell's left
        // edge. The right edge stays put, so a narrow cell can leave no width for text.
        textRect.setLeft(textRect.left() + picture.width() + margin);
    }
    if (!m_strText.isEmpty() && textRect.width() > 0) {
        painter.setPen(TextColour());
        const Qt::Alignment alignment = AlignmentOf(m_nFormat);
        // Wrapped text is never elided, even with DT_END_ELLIPSIS set.
        if (m_nFormat & DT_WORDBREAK) {
            painter.drawText(textRect, int(alignment) | Qt::TextWordWrap, m_strText);
        } else {
            QString shown = m_strText;
            if (m_nFormat & DT_END_ELLIPSIS)
                shown = painter.fontMetrics().elidedText(shown, Qt::ElideRight, textRect.width());
            painter.drawText(textRect, int(alignment) | Qt::TextSingleLine, shown);
        }
    }
    return textRect;
}

void CGridCell::Draw(QPainter& painter, int, int, const QRect& rect, bool focused) {
    painter.save();
    DrawBackground(painter, rect, focused);
    DrawContent(painter, rect, focused);
    if (focused && m_pGrid) {
        QStyleOptionFocusRect option;
        option.initFrom(m_pGrid);
        // Inset by one pixel so that the frame stays inside the edge lines of a fixed cell.
        option.rect = rect.adjusted(1, 1, -1, -1);
        option.backgroundColor = BackgroundColour(focused);
        m_pGrid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, m_pGrid);
    }
    painter.restore();
}

// Measures the text as a single line, whatever the format. For an advance of 40.2, a margin of 3
// and an image 16 wide, the width is 41 + 6 + 16 + 3 = 66, which leaves DrawContent exactly 41 for
// the text.
QSize CGridCell::GetCellExtent(const QWidget& grid) const {
    const int margin = int(m_nMargin);
    // The painter lays text out in fractions of a pixel and elides a text
    // wider than its room by any fraction: a width rounded down cuts it.
    const QFontMetricsF advances(grid.font(), &grid);
    int width = int(std::ceil(advances.horizontalAdvance(m_strText))) + 2 * margin;
    int height = grid.fontMetrics().height() + 2 * margin;
    CImageList* images = m_pGrid ? m_pGrid->GetImageList() : nullptr;
    if (images && m_nImage >= 0 && m_nImage < images->GetImageCount()) {
        const QSize size = images->GetImageSize();
        width += size.width() + margin;
        // Image and text sit side by side, so the taller one decides the height.
        height = std::max(height, size.height() + 2 * margin);
    }
    return {width, height};
}

/*
 * Keeps a dialog's controls attached to chosen edges as it is resized, in two ways. A control held
 * by a layout is handled once, in SetAnchors, by expanding size policies and stretch factors up to
 * the window. A control without a layout is moved or resized by hand from its recorded rectangle.
 * For those, the order is SetAnchors, then TakeInitialSnapshot, then
 * UpdateControlsForCurrentDialogSize after each size change.
 */
#include "ulvo/dialoganchormgr.h"

#include "framework/log.h"
#include "framework/ui/dialog.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QWidget>

namespace {

// Gives the cell of `item` in `layout` the dialog's extra room along the
// axes asked for.
void StretchItem(QLayout* layout, QLayoutItem* item, bool wide, bool tall) {
    const int index = layout->indexOf(item);
    if (index < 0)
        return;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // Each row the item spans is stretched, and below each column, so a spanning control grows
        // across its whole cell.
        for (int r = row; tall && r < row + rowSpan; ++r)
            grid->setRowStretch(r, 1);
        for (int c = column; wide && c < column + columnSpan; ++c)
            grid->setColumnStretch(c, 1);
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        const bool vertical = box->direction() == QBoxLayout::TopToBottom ||
                              box->direction() == QBoxLayout::BottomToTop;
        // A box layout shares out room along its own direction only, so a vertical one heeds tall
        // and a horizontal one heeds wide.
        if (vertical ? tall : wide)
            box->setStretch(index, 1);
    }
}

// The layout directly holding `control`, searched from `layout` down.
QLayout* HoldingLayout(QLayout* layout, QWidget* control) {
    if (!layout)
        return nullptr;
    if (layout->indexOf(control) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i) {
        // Items that are widgets or spacers have no layout, so the null passed down ends the
        // search on that branch.
        if (QLayout* found = HoldingLayout(layout->itemAt(i)->layout(), control))
            return found;
    }
    return nullptr;
}

// A control that a layout sizes grows along each axis whose two edges it
// follows: it expands, and so does every cell and layout around it, out to
// the window (through group boxes as well).
void StretchInLayout(QWidget* control, int flags) {
    // An axis stretches only when both its edges are followed; left with top alone changes nothing
    // here.
    const bool wide = (flags & DialogAnchorMgr::kLeft) && (flags & DialogAnchorMgr::kRight);
    const bool tall = (flags & DialogAnchorMgr::kTop) && (flags & DialogAnchorMgr::kBottom);
    if (!wide && !tall)
        return;
    for (QWidget* widget = control; widget && !widget->isWindow();
         widget = widget->parentWidget()) {
        QSizePolicy policy = widget->sizePolicy();
        if (wide)
            policy.setHorizontalPolicy(QSizePolicy::Expanding);
        if (tall)
            policy.setVerticalPolicy(QSizePolicy::Expanding);
        widget->setSizePolicy(policy);
        QWidget* parent = widget->parentWidget();
        QLayout* layout = parent ? HoldingLayout(parent->layout(), widget) : nullptr;
        // A parent without a layout does not end the climb: the loop goes on to the next ancestor.
        if (!layout)
            continue;
        StretchItem(layout, layout->itemAt(layout->indexOf(widget)), wide, tall);
        QLayout* inner = layout;
        // A nested layout's parent object is the layout around it, while the outermost one's
        // parent is the widget, where the cast gives null and the loop stops.
        while (auto* outer = qobject_cast<QLayout*>(inner->parent())) {
            StretchItem(outer, inner, wide, tall);
            inner = outer;
        }
    }
}

} // namespace

bool DialogAnchorMgr::SetAnchors(Dialog* dialog, int id, int flags) {
    QWidget* control = dialog ? dialog->GetDlgItem(id) : nullptr;
    if (!control) {
        AppLog::Warning(QStringLiteral("Anchors: the dialog has no control %1").arg(id));
        return false;
    }
    return SetAnchors(control, flags);
}

bool DialogAnchorMgr::SetAnchors(QWidget* control, int flags) {
    if (!control)
        return false;
    QWidget* dialog = control->window();
    // The first control ties the manager to its window; controls from another window are then
    // refused.
    if (m_dialog && m_dialog != dialog)
        return false;
    m_dialog = dialog;
    QWidget* parent = control->parentWidget();
    Anchor anchor;
    anchor.control = control;
    anchor.flags = flags;
    // Decides which way the control is handled: later resizes leave a laid-out control to its
    // layout.
    anchor.laidOut = parent && HoldingLayout(parent->layout(), control);
    if (anchor.laidOut)
        StretchInLayout(control, flags);
    for (Anchor& known : m_anchors) {
        if (known.control == control) {
            // Setting anchors again replaces the recorded rectangle too, so a new snapshot must
            // follow.
            known = anchor;
            return true;
        }
    }
    m_anchors.append(anchor);
    return true;
}

void DialogAnchorMgr::TakeInitialSnapshot() {
    if (!m_dialog)
        return;
    m_initialSize = m_dialog->size();
    for (Anchor& anchor : m_anchors) {
        if (anchor.control)
            anchor.initial = anchor.control->geometry();
    }
}

void DialogAnchorMgr::UpdateControlsForCurrentDialogSize() {
    // Without a snapshot the initial size is invalid and there is nothing to measure growth from.
    if (!m_dialog || !m_initialSize.isValid())
        return;
    // Growth is counted from the snapshot, not from the last resize, so repeated calls do not add
    // up.
    const int dx = m_dialog->width() - m_initialSize.width();
    const int dy = m_dialog->height() - m_initialSize.height();
    for (const Anchor& anchor : std::as_const(m_anchors)) {
        if (!anchor.control || anchor.laidOut)
            continue;
        QRect placed = anchor.initial;
        // If the dialog grows from 400 to 460 wide, dx is 60. A control at x 300, 80 wide, moves
        // to 360 when it follows only the right edge, and becomes 140 wide when it follows both.
        if (anchor.flags & kRight) {
            if (anchor.flags & kLeft)
                placed.setRight(placed.right() + dx);
            else
                placed.translate(dx, 0);
        }
        if (anchor.flags & kBottom) {
            if (anchor.flags & kTop)
                placed.setBottom(placed.bottom() + dy);
            else
                placed.translate(0, dy);
        }
        anchor.control->setGeometry(placed);
    }
}

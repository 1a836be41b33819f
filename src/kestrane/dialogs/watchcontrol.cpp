/*
 * Paints a ground colour and a list of owned text boxes, and follows its dialog's size through
 * four stored margins. Init must run once the control has its intended place, because Draw
 * computes the geometry from those margins. Draw only places the control and asks for a repaint;
 * the painting comes later through paintEvent and Paint.
 */
#include "kestrane/dialogs/watchcontrol.h"

#include <QLayout>
#include <QPainter>
#include <algorithm>
#include <functional>

WatchControl::WatchControl(QWidget* parent) : QWidget(parent) {
    // The control paints every pixel of its rectangle, so its repaints never
    // reach the dialog beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

WatchControl::~WatchControl() {
    Clear();
}

void WatchControl::Init(QWidget* dialog) {
    if (!dialog)
        return;
    const QRect d = dialog->rect();
    // Mapped to the dialog's coordinates, since the control may sit in a nested widget. In a
    // dialog 400 wide, a control at 10 and 300 wide gets margins 10 and 90, and Draw finds 400 -
    // 90 - 10 = 300 again.
    const QRect c(mapTo(dialog, QPoint(0, 0)), size());
    marginTop = c.top() - d.top();
    marginLeft = c.left() - d.left();
    marginBottom = d.bottom() - c.bottom();
    marginRight = d.right() - c.right();
}

void WatchControl::Clear() {
    boxes.DeleteAll();
}

void WatchControl::ConfigureFull() {
    Clear();
    AddBox({0.0, 0.0}, {1.0, 1.0});
}

// The old boxes are deleted, so pointers to them and their lines are gone after any Configure
// call.
void WatchControl::Configure2Columns(double split) {
    Clear();
    AddBox({0.0, 0.0}, {split, 1.0});
    AddBox({split, 0.0}, {1.0, 1.0});
}

void WatchControl::Configure2Rows(double split) {
    Clear();
    AddBox({0.0, 0.0}, {1.0, split});
    AddBox({0.0, split}, {1.0, 1.0});
}

void WatchControl::Draw(QWidget* dialog) {
    if (!dialog)
        return;
    // A dialog smaller than its margins gives size 0, not a negative one.
    const int width = std::max(0, dialog->width() - marginRight - marginLeft);
    const int height = std::max(0, dialog->height() - marginTop - marginBottom);
    QPoint at(marginLeft, marginTop);
    // setGeometry expects the parent's coordinates, while the margins are the dialog's.
    if (parentWidget() && parentWidget() != dialog)
        at = parentWidget()->mapFrom(dialog, at);
    if (!InLayout())
        setGeometry(QRect(at, QSize(width, height)));
    update();
}

// Reaches only the boxes present now. A box added later starts with TextBox's own colours, so
// configure first and colour afterwards.
void WatchControl::SetBkColor(COLORREF colour) {
    backColour = colour;
    for (CObject* box : boxes)
        static_cast<TextBox*>(box)->fillColour = colour;
}

void WatchControl::SetTxtColor(COLORREF colour) {
    textColour = colour;
    for (CObject* box : boxes)
        static_cast<TextBox*>(box)->textColour = colour;
}

void WatchControl::Paint(QPainter& painter, const QRect& area) {
    painter.save();
    painter.setPen(ColorFromRef(textColour));
    painter.fillRect(area, ColorFromRef(backColour));
    for (CObject* box : boxes)
        static_cast<TextBox*>(box)->Draw(&painter, area, 0);
    painter.restore();
}

void WatchControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, rect());
}

void WatchControl::AddBox(const Vector2D& topLeft, const Vector2D& bottomRight) {
    auto* box = new TextBox;
    box->topLeft = topLeft;
    box->bottomRight = bottomRight;
    boxes.Add(box);
}

bool WatchControl::InLayout() const {
    const QWidget* parent = parentWidget();
    if (!parent || !parent->layout())
        return false;
    // Nested layouts are searched too, as their widgets still have the same parent. std::function
    // lets the lambda call itself.
    const std::function<bool(const QLayout&)> holds = [&](const QLayout& layout) {
        for (int i = 0; i < layout.count(); ++i) {
            QLayoutItem* item = layout.itemAt(i);
            if (item->widget() == this || (item->layout() && holds(*item->layout())))
                return true;
        }
        return false;
    };
    return holds(*parent->layout());
}

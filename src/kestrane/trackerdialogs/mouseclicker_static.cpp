/*
 * Turns Qt mouse events into messages for the dialog and hands painting back to the dialog's
 * callback. The mouse handlers meet in Post, which does nothing when there is no dialog.
 */
#include "kestrane/trackerdialogs/mouseclicker_static.h"

#include "framework/messenger.h"

#include <QMouseEvent>
#include <QPainter>

MouseClicker_Static::MouseClicker_Static(MessengerWindow* dialog, Painter painter, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_painter(std::move(painter)) {
    // Moves count without a button held too, as a window's do.
    setMouseTracking(true);
}

void MouseClicker_Static::paintEvent(QPaintEvent*) {
    if (!m_painter)
        return;
    QPainter painter(this);
    m_painter(painter, contentsRect());
}

void MouseClicker_Static::mouseMoveEvent(QMouseEvent* event) {
    Post(kMouseMove, event);
}

// Other buttons, such as the middle one, post nothing on press or release.
void MouseClicker_Static::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Post(kLeftButtonDown, event);
    else if (event->button() == Qt::RightButton)
        Post(kRightButtonDown, event);
}

void MouseClicker_Static::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Post(kLeftButtonUp, event);
    else if (event->button() == Qt::RightButton)
        Post(kRightButtonUp, event);
}

// The point is relative to this widget and rounded to whole pixels: 10.6, 20.2 is sent as 11, 20.
void MouseClicker_Static::Post(UINT message, const QMouseEvent* event) {
    if (m_dialog)
        m_dialog->PostMessage(message, PointToWParam(event->position().toPoint()), 0);
}

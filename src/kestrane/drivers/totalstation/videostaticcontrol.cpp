/*
 * Draws nothing itself: paintEvent hands a painter to the callback given at construction, and
 * mousePressEvent posts a left press inside the contents rectangle to the dialog before passing
 * the event to QWidget. Without a callback or dialog, that part is skipped.
 */
#include "kestrane/drivers/totalstation/videostaticcontrol.h"

#include "framework/messenger.h"

#include <QMouseEvent>
#include <QPainter>

VideoStaticControl::VideoStaticControl(MessengerWindow* dialog, Painter painter, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_painter(std::move(painter)) {}

void VideoStaticControl::paintEvent(QPaintEvent*) {
    if (!m_painter)
        return;
    QPainter painter(this);
    m_painter(painter, contentsRect());
}

void VideoStaticControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dialog && contentsRect().contains(event->pos())) {
        m_dialog->PostMessage(kClicked, PointToWParam(event->position().toPoint()), 0);
    }
    QWidget::mousePressEvent(event);
}

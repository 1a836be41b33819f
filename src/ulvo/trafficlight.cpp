#include "ulvo/trafficlight.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

const QColor kHousing(48, 48, 48);
const QColor kRedLit(235, 30, 30);
const QColor kYellowLit(250, 215, 30);
const QColor kGreenLit(30, 210, 60);
// Distance by ADM: a bluer green, so the two greens tell apart at a glance.
const QColor kGreenAdmLit(20, 200, 170);

QColor Unlit(const QColor& lit) {
    return lit.darker(350);
}

void DrawLamp(QPainter& painter, const QRectF& box, const QColor& color, bool lit) {
    painter.setPen(QPen(Qt::black, 1));
    if (lit) {
        QRadialGradient glow(box.center() - QPointF(box.width() / 6, box.height() / 6),
                             box.width() / 1.5);
        glow.setColorAt(0.0, color.lighter(160));
        glow.setColorAt(1.0, color);
        painter.setBrush(glow);
    } else {
        painter.setBrush(Unlit(color));
    }
    painter.drawEllipse(box);
}

} // namespace

TrafficLightStaticCtrl::TrafficLightStaticCtrl(QWidget* parent) : QWidget(parent) {}

bool TrafficLightStaticCtrl::SetState(int state) {
    switch (state) {
    case Green:
    case GreenAdm:
    case Red:
    case Yellow:
        break;
    default:
        return false;
    }
    if (m_state != state) {
        m_state = state;
        update();
    }
    return true;
}

QSize TrafficLightStaticCtrl::sizeHint() const {
    return {24, 60};
}

QColor TrafficLightStaticCtrl::LampColor(int state) {
    switch (state) {
    case Green:
        return kGreenLit;
    case GreenAdm:
        return kGreenAdmLit;
    case Yellow:
        return kYellowLit;
    default:
        return kRedLit;
    }
}

void TrafficLightStaticCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kHousing);
    painter.drawRoundedRect(area, 4, 4);

    const qreal slot = area.height() / 3.0;
    const qreal diameter = std::max<qreal>(2.0, std::min(area.width(), slot) - 4.0);
    const auto lampBox = [&](int index) {
        const QPointF centre(area.center().x(), area.top() + slot * (index + 0.5));
        return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    };
    DrawLamp(painter, lampBox(0), kRedLit, m_state == Red);
    DrawLamp(painter, lampBox(1), kYellowLit, m_state == Yellow);
    const bool adm = m_state == GreenAdm;
    DrawLamp(painter, lampBox(2), adm ? kGreenAdmLit : kGreenLit, m_state == Green || adm);
    if (adm) {
        QFont small = font();
        small.setPixelSize(std::max(6, int(diameter / 3)));
        painter.setFont(small);
        painter.setPen(Qt::black);
        painter.drawText(lampBox(2), Qt::AlignCenter, QStringLiteral("ADM"));
    }
}

void TrafficLightStaticCtrl::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TrafficLightStaticCtrl::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void TrafficLightStaticCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

SmallTrafficLightStaticCtrl::SmallTrafficLightStaticCtrl(QWidget* parent)
    : TrafficLightStaticCtrl(parent) {}

QSize SmallTrafficLightStaticCtrl::sizeHint() const {
    return {16, 16};
}

void SmallTrafficLightStaticCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal diameter = std::max<qreal>(2.0, std::min(width(), height()) - 2.0);
    const QRectF box((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
    DrawLamp(painter, box, LampColor(GetState()), true);
}

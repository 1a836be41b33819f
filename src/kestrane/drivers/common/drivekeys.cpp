#include "kestrane/drivers/common/drivekeys.h"

#include <QKeyEvent>

DriveKeys::Press DriveKeys::Take(const QKeyEvent& event) {
    up = down = left = right = 0;
    const bool pressed = event.type() == QEvent::KeyPress;
    const int value = pressed ? 1 : 0;
    switch (event.key()) {
    case Qt::Key_Up:
        up = value;
        break;
    case Qt::Key_Down:
        down = value;
        break;
    case Qt::Key_Left:
        left = value;
        break;
    case Qt::Key_Right:
        right = value;
        break;
    case Qt::Key_Shift:
        shift = value;
        return Press::Other;
    case Qt::Key_Control:
        ctrl = value;
        return Press::Other;
    case Qt::Key_F7:
        return pressed ? Press::Search : Press::Other;
    default:
        return Press::Other;
    }
    return pressed ? Press::Jog : Press::Other;
}

void DriveKeys::Apply(Vector& move, double step) const {
    if (up)
        move.z -= step;
    if (down)
        move.z += step;
    if (left)
        move.y += step;
    if (right)
        move.y -= step;
}

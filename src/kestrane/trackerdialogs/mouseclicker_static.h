#pragma once
// The drive box of the mouse velocity drive: it paints nothing of its own
// (its dialog draws into it) and posts each mouse event to its dialog with
// the point packed into wParam, x in the low 16 bits and y in the high 16.
#include "framework/types.h"

#include <QWidget>
#include <functional>

class MessengerWindow;
class QPainter;

class MouseClicker_Static : public QWidget {
    Q_OBJECT
public:
    static constexpr UINT kMouseMove = WM_USER;
    static constexpr UINT kLeftButtonDown = WM_USER + 1;
    static constexpr UINT kLeftButtonUp = WM_USER + 2;
    static constexpr UINT kRightButtonDown = WM_USER + 3;
    static constexpr UINT kRightButtonUp = WM_USER + 4;

    // Draws the box's client area; the dialog gives it.
    using Painter = std::function<void(QPainter& painter, const QRect& client)>;

    // The messages go to `dialog`, which outlives the box.
    MouseClicker_Static(MessengerWindow* dialog, Painter painter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Post(UINT message, const QMouseEvent* event);

    MessengerWindow* m_dialog;
    Painter m_painter;
};

#pragma once
// The camera window's video and photo area: the player draws the video
// into it, its dialog draws the photo, and a left click into it is posted
// to the dialog (WM_APP + 14) with the point by value in wParam, x in the
// low 16 bits and y in the high 16.
#include "framework/types.h"

#include <QWidget>
#include <functional>

class MessengerWindow;
class QPainter;

class VideoStaticControl : public QWidget {
    Q_OBJECT
public:
    static constexpr UINT kClicked = WM_APP + 14;

    using Painter = std::function<void(QPainter& painter, const QRect& client)>;

    VideoStaticControl(MessengerWindow* dialog, Painter painter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    MessengerWindow* m_dialog;
    Painter m_painter;
};

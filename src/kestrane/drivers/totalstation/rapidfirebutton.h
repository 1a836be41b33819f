#pragma once
// A button that repeats while held: a press tells its window (WM_APP + 9),
// then every 100 ms it sends its window the command of its control id until
// it is released; the ordinary click follows on release. The pace runs on
// the program's clock, so tests move it with theirs.
#include "framework/types.h"

#include <QPushButton>
#include <QTimer>

class MessengerWindow;

class RapidFireButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr UINT kPressed = WM_APP + 9;
    static constexpr UINT_PTR kRepeatTimer = 23185;
    static constexpr UINT kRepeatMs = 100;

    explicit RapidFireButton(const QString& text, QWidget* parent = nullptr);

    // The window that takes the press and the commands, and the id they carry.
    void SetWindow(MessengerWindow* window, int controlId);
    // Timer 23185: one repeat while held.
    void OnTimer(UINT_PTR id);
    bool IsRepeatTimerRunning() const { return m_timerRunning; }

    bool held = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetRepeatTimer();
    void KillRepeatTimer();
    void OnPass();

    MessengerWindow* m_window = nullptr;
    int m_controlId = 0;
    QTimer m_pass;
    quint32 m_due = 0;
    bool m_timerRunning = false;
};

/*
 * Turns a held left mouse button into a stream of commands. A press sets a deadline on the
 * program's clock, a single-shot QTimer polls for it, and when it has passed one command goes out
 * and a new deadline is set. held tells whether the mouse is still down, m_timerRunning whether a
 * deadline is pending.
 */
#include "kestrane/drivers/totalstation/rapidfirebutton.h"

#include "framework/clock.h"
#include "framework/messenger.h"

#include <QMouseEvent>

RapidFireButton::RapidFireButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    m_pass.setSingleShot(true);
    connect(&m_pass, &QTimer::timeout, this, [this] { OnPass(); });
}

void RapidFireButton::SetWindow(MessengerWindow* window, int controlId) {
    m_window = window;
    m_controlId = controlId;
}

void RapidFireButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    held = true;
    SetRepeatTimer();
    if (m_window)
        m_window->SendMessage(kPressed, WPARAM(m_controlId), 0);
}

void RapidFireButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Repeats end before the base class emits the click, so the click's handler finds none
        // pending.
        held = false;
        KillRepeatTimer();
    }
    QPushButton::mouseReleaseEvent(event);
}

void RapidFireButton::OnTimer(UINT_PTR id) {
    if (id != kRepeatTimer)
        return;
    // The deadline is renewed only after the command returns, so slow commands do not pile up.
    KillRepeatTimer();
    if (!held)
        return;
    if (m_window)
        m_window->SendMessage(WM_COMMAND, WPARAM(m_controlId), 0);
    // The step may have taken the release with it.
    if (held)
        SetRepeatTimer();
}

void RapidFireButton::SetRepeatTimer() {
    m_due = Clock::GetTickCount() + kRepeatMs;
    m_timerRunning = true;
    // An injected clock moves on only while events are handled, so it is
    // looked at on every pass of the event loop.
    m_pass.start(Clock::TicksInjected() ? 0 : int(kRepeatMs));
}

void RapidFireButton::KillRepeatTimer() {
    m_timerRunning = false;
    m_pass.stop();
}

void RapidFireButton::OnPass() {
    if (!m_timerRunning)
        return;
    // The signed difference survives a wrap of the tick count: m_due 50 against a clock of
    // 4294967286 leaves 60.
    const qint32 left = qint32(m_due - Clock::GetTickCount());
    if (left > 0) {
        m_pass.start(Clock::TicksInjected() ? 0 : left);
        return;
    }
    OnTimer(kRepeatTimer);
}

/*
 * Carries window messages and timers over Qt's event loop. A posted message travels as a custom
 * event to event(), which passes it to WindowProc, while a sent one calls WindowProc directly.
 * Timers are kept under the caller's id with the id Qt gave them, and timerEvent looks that up in
 * reverse before it calls OnTimer. Once DestroyWindow has set the flag, posts, sends and new
 * timers are refused.
 */
#include "framework/messenger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <algorithm>
#include <climits>

namespace {

// Windows never runs a timer faster than this (USER_TIMER_MINIMUM); a zero
// period would also keep every message-pumping wait from ever sleeping.
constexpr UINT kMinimumTimerPeriod = 10;

const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
    MessageEvent(UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(kMessageEventType), m_msg(msg), m_wParam(wParam), m_lParam(lParam) {}

    const UINT m_msg;
    const WPARAM m_wParam;
    const LPARAM m_lParam;
};

} // namespace

MessengerWindow::MessengerWindow(const QString& windowName, QObject* parent) : QObject(parent) {
    setObjectName(windowName);
}

MessengerWindow::~MessengerWindow() {
    DestroyWindow();
}

bool MessengerWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_destroyed)
        return false;
    // Qt's event queue owns the event from here on and deletes it after delivery or removal.
    QCoreApplication::postEvent(this, new MessageEvent(msg, wParam, lParam));
    return true;
}

LRESULT MessengerWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return m_destroyed ? 0 : WindowProc(msg, wParam, lParam);
}

void MessengerWindow::OnMessage(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> handler) {
    m_handlers.insert(msg, std::move(handler));
}

LRESULT MessengerWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto it = m_handlers.constFind(msg);
    // An empty function registered for a number counts as no handler; calling it would throw
    // std::bad_function_call.
    return it != m_handlers.constEnd() && *it ? (*it)(wParam, lParam) : 0;
}

UINT_PTR MessengerWindow::SetTimer(UINT_PTR id, UINT ms) {
    if (m_destroyed)
        return 0;
    // The old Qt timer must go first: once its entry in m_timers is overwritten, nothing could
    // stop it.
    KillTimer(id);
    // startTimer takes an int, so the period is held to its range: 0 becomes 10, and 3000000000
    // becomes INT_MAX.
    const int timerId = startTimer(
        static_cast<int>(std::clamp<UINT>(ms, kMinimumTimerPeriod, static_cast<UINT>(INT_MAX))),
        Qt::CoarseTimer);
    if (timerId == 0)
        return 0;
    m_timers.insert(id, timerId);
    return id;
}

bool MessengerWindow::KillTimer(UINT_PTR id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    killTimer(*it);
    m_timers.erase(it);
    return true;
}

void MessengerWindow::OnTimerId(UINT_PTR id, std::function<void()> handler) {
    m_timerHandlers.insert(id, std::move(handler));
}

void MessengerWindow::OnTimer(UINT_PTR id) {
    const auto it = m_timerHandlers.constFind(id);
    if (it != m_timerHandlers.constEnd() && *it)
        (*it)();
}

void MessengerWindow::DestroyWindow() {
    // Set before the queue is emptied, so that later posts are refused; one that passed the test
    // just before is dropped in event().
    m_destroyed = true;
    for (const int timerId : std::as_const(m_timers))
        killTimer(timerId);
    m_timers.clear();
    QCoreApplication::removePostedEvents(this, kMessageEventType);
}

bool MessengerWindow::event(QEvent* e) {
    if (e->type() != kMessageEventType)
        return QObject::event(e);
    // Another thread may have posted just as the window was destroyed.
    if (!m_destroyed) {
        const auto* message = static_cast<const MessageEvent*>(e);
        WindowProc(message->m_msg, message->m_wParam, message->m_lParam);
    }
    return true;
}

void MessengerWindow::timerEvent(QTimerEvent* e) {
    for (auto it = m_timers.constBegin(); it != m_timers.constEnd(); ++it) {
        if (*it == e->timerId()) {
            // The handler may call SetTimer or KillTimer, which change m_timers, so the iterator
            // must not be used after this call.
            OnTimer(it.key());
            return;
        }
    }
    QObject::timerEvent(e);
}

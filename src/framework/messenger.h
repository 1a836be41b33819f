#pragma once
// A hidden window that receives the application messages posted to it and
// its owner's timers, all on the thread that owns it.
#include "framework/types.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>
#include <atomic>
#include <functional>

// A point carried by value in a message's wParam, as mouse messages carry
// it: x in the low 16 bits, y in the high 16, each signed.
inline WPARAM PointToWParam(const QPoint& point) {
    return WPARAM(quint16(point.x())) | (WPARAM(quint16(point.y())) << 16);
}
inline QPoint PointFromWParam(WPARAM wParam) {
    return {qint16(wParam & 0xFFFF), qint16((wParam >> 16) & 0xFFFF)};
}

class MessengerWindow : public QObject {
    Q_OBJECT
public:
    explicit MessengerWindow(const QString& windowName = QString(), QObject* parent = nullptr);
    ~MessengerWindow() override;

    QString WindowName() const { return objectName(); }
    // False once the window is destroyed.
    bool IsWindow() const { return !m_destroyed; }

    // Queues the message and returns at once; it is handled later on the event
    // loop, after every message posted before it. False when the window is
    // gone. Safe to call from any thread.
    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Handles the message now, on the caller's stack; 0 when the window is gone.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // The handler WindowProc calls for this message number (replaces any earlier one).
    void OnMessage(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> handler);
    // Every posted or sent message comes here; the default runs the handler
    // registered for the number and answers 0 when there is none.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // Starts timer `id` with the period `ms`, restarting it when it already
    // runs. Returns the id, or 0 when the window is gone.
    UINT_PTR SetTimer(UINT_PTR id, UINT ms);
    // False when no timer with that id runs.
    bool KillTimer(UINT_PTR id);
    // The handler the default OnTimer calls for this id (replaces any earlier one).
    void OnTimerId(UINT_PTR id, std::function<void()> handler);
    virtual void OnTimer(UINT_PTR id);

    // Stops every timer and discards the messages not yet handled; nothing is
    // delivered to the window afterwards.
    void DestroyWindow();

protected:
    bool event(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    std::atomic<bool> m_destroyed{false};
    QHash<UINT, std::function<LRESULT(WPARAM, LPARAM)>> m_handlers;
    QHash<UINT_PTR, int> m_timers; // caller's id -> Qt timer id
    QHash<UINT_PTR, std::function<void()>> m_timerHandlers;
};

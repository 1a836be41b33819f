#pragma once
// Numbered timers for a class that is not a window: SetTimer(id, ms) makes
// OnTimer(id) run every `ms` on the thread that created the object.
#include "framework/types.h"

#include <memory>

class TimerWrapper {
public:
    TimerWrapper();
    virtual ~TimerWrapper();
    TimerWrapper(const TimerWrapper&) = delete;
    TimerWrapper& operator=(const TimerWrapper&) = delete;

    // Starts timer `id`, restarting it when it already runs; 0 on failure.
    UINT_PTR SetTimer(UINT_PTR id, UINT ms);
    // False when no timer with that id runs.
    bool KillTimer(UINT_PTR id);

protected:
    // Runs on every tick of a timer; the base does nothing.
    virtual void OnTimer(UINT_PTR id);

private:
    class TimerWindow;
    std::unique_ptr<TimerWindow> m_window;
};

/*
 * Calls a callback once per period, paced by QTimer itself or, with injected ticks, by comparing
 * tick counts on each timeout.
 */
#include "kestrane/trackerdialogs/clocktimer.h"

#include "framework/clock.h"

ClockTimer::ClockTimer(std::function<void()> onTick) : m_onTick(std::move(onTick)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnPass(); });
}

void ClockTimer::Start(int periodMs) {
    m_period = periodMs;
    m_armedAt = Clock::GetTickCount();
    m_timer.start(Clock::TicksInjected() ? 0 : periodMs);
}

void ClockTimer::Stop() {
    m_timer.stop();
    m_period = 0;
}

int ClockTimer::Period() const {
    return m_timer.isActive() ? m_period : 0;
}

void ClockTimer::OnPass() {
    if (Clock::TicksInjected()) {
        const quint32 now = Clock::GetTickCount();
        // The unsigned difference survives a wrap of the tick counter. Re-arming from the present
        // tick means missed periods are not made up.
        if (now - m_armedAt < quint32(m_period))
            return;
        m_armedAt = now;
    }
    // The tick may stop the timer or delete its owner: nothing after it.
    m_onTick();
}

#pragma once
// Time that passes only while the event loop turns: each pass moves the
// tick count and the local time on by a step (one millisecond unless told).
// Waits that read the clock then last their clock time without any real
// sleeping, however long that time is.
#include "framework/clock.h"
#include "support/replyhold.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>

class VirtualClock {
public:
    // Starts at `startMs` ticks: a clock that goes on from the real one
    // keeps every earlier time stamp in the past.
    explicit VirtualClock(quint32 stepMs = 1, quint32 startMs = 0)
        : m_step(stepMs), m_now(startMs) {
        Clock::SetTickSource([this] {
            if (serialReadRunning && serialReadRunning())
                m_now += readStepMs;
            return m_now.load();
        });
        Clock::SetLocalTimeSource([this] { return kStart.addMSecs(m_now.load()); });
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            if (m_hold && m_hold->Holding())
                return;
            if (m_rate > 0 && (!m_limitWhile || m_limitWhile())) {
                // The real time counts from where the limit began to apply.
                if (!m_limiting) {
                    m_limiting = true;
                    m_rateFrom = m_now;
                    m_real.start();
                }
                if (m_now - m_rateFrom > quint32(m_real.elapsed() * m_rate))
                    return;
            } else {
                m_limiting = false;
            }
            m_now += m_step;
            if (onTick)
                onTick(m_now);
        });
        m_tick.start(0);
    }
    ~VirtualClock() {
        Clock::SetTickSource({});
        Clock::SetLocalTimeSource({});
    }
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    // The clock's ticks (milliseconds).
    quint32 Now() const { return m_now; }
    // How far each pass moves the clock from now on.
    void SetStep(quint32 stepMs) { m_step = stepMs; }
    // Keeps the clock from running more than `ratio` times faster than real
    // time from now on, while `limitWhile` holds (always without it): a peer
    // that answers from a thread of its own needs real time to answer in,
    // however short the program's waits are.
    void LimitRate(quint32 ratio, std::function<bool()> limitWhile = {}) {
        m_rate = ratio;
        m_limitWhile = std::move(limitWhile);
        m_limiting = false;
    }
    // Stops the clock while a reply is awaited, for at most `mostMs` of real
    // time per reply (ReplyHold); `runOut` hears of each hold that ran out.
    void HoldWhile(std::function<quint32()> awaited, qint64 mostMs,
                   std::function<void(quint32 awaited)> runOut = {}) {
        m_hold.emplace(std::move(awaited), mostMs);
        m_hold->onRunOut = std::move(runOut);
    }
    // Called on every pass with the new time.
    std::function<void(quint32 now)> onTick;
    // A serial line's read handles no events, so the clock would stand still
    // under it and the read would end at once: while this says one may be
    // waiting for its peer, each reading of the clock moves it on by
    // readStepMs instead, and the read waits its clock time for the answer.
    std::function<bool()> serialReadRunning;
    quint32 readStepMs = 1;

private:
    inline static const QDateTime kStart{QDate(2026, 5, 1), QTime(10, 0)};
    quint32 m_step;
    // Read from the program's other threads too.
    std::atomic<quint32> m_now;
    QTimer m_tick;
    quint32 m_rate = 0;
    quint32 m_rateFrom = 0;
    QElapsedTimer m_real;
    std::function<bool()> m_limitWhile;
    bool m_limiting = false;
    std::optional<ReplyHold> m_hold;
};

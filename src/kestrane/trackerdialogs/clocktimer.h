#pragma once
// A window's numbered timer on the program's clock: it fires every period
// while it runs, as a window timer does. While a test clock stands in for
// the real one, it looks at that clock on every pass of the event loop and
// fires once the period has passed there, so tests never wait in real time.
#include <QTimer>
#include <functional>

class ClockTimer {
public:
    explicit ClockTimer(std::function<void()> onTick);
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;

    // Starts the timer, restarting it when it runs.
    void Start(int periodMs);
    void Stop();
    // The period in milliseconds while it runs, else 0.
    int Period() const;

private:
    void OnPass();

    std::function<void()> m_onTick;
    QTimer m_timer;
    int m_period = 0;
    quint32 m_armedAt = 0;
};

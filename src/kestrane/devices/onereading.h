#pragma once
// One reading at a time for a whole station class: while a reading waits,
// another one (from a timer, say) is refused at once.
#include <atomic>

class OneReading {
public:
    explicit OneReading(std::atomic<bool>& underWay)
        : m_underWay(underWay), m_held(!underWay.exchange(true)) {}
    ~OneReading() {
        if (m_held)
            m_underWay = false;
    }
    OneReading(const OneReading&) = delete;
    OneReading& operator=(const OneReading&) = delete;

    // False when another reading is under way.
    bool Held() const { return m_held; }

private:
    std::atomic<bool>& m_underWay;
    bool m_held;
};

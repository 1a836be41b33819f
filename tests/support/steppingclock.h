#pragma once
// A test clock that moves on by a fixed step each time it is read, so a
// wait that reads it ends after its clock time with little real time spent.
#include "framework/clock.h"

class SteppingClock {
public:
    explicit SteppingClock(quint32 stepMs) : m_step(stepMs) {
        Clock::SetTickSource([this] { return m_now += m_step; });
    }
    ~SteppingClock() { Clock::SetTickSource({}); }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

    // The clock time read so far.
    quint32 Now() const { return m_now; }

private:
    quint32 m_step;
    quint32 m_now = 0;
};

#pragma once
// Waits that keep the thread's events flowing: socket notifications, timers,
// posted messages and input are all handled while they run, and a handler
// may start a wait of its own.
#include "framework/object.h"

#include <functional>

// Pauses for `seconds` of the clock's time. With `pump` non-zero every event
// is handled during the pause; with 0 nothing is handled: on the real clock
// the thread blocks, and an injected clock that stands still ends the pause.
void Delay(double seconds, int pump);

// Handles the events that are waiting now, then returns without blocking. On
// a fiber that waits apart the loop beneath handles them, and the fiber goes
// on at that loop's next pass.
void ProcessWaitingMessages();

// A time-out far beyond any operator's session: a wait with no limit.
constexpr double kNoLimitSeconds = 1e9;

// Handles events until the condition holds (true), the abort flag is set or
// `timeout` seconds of the clock's time have passed (false).
bool WaitUntil(double timeout, const std::function<bool()>& condition, const bool* abortFlag);

// How many of the waits above run on this thread now. Whatever an event
// handled during a wait does, the operation that started the wait still
// runs: on the stack below it, or suspended on its fiber (a wait apart).
int RunningWaits();

// Of those, the ones running on the stack of the code running now: a wait
// on a fiber that waits apart is suspended there instead.
int WaitsOnThisStack();

// A wait apart whose fiber is left suspended for good (Fiber::Abandon) never
// returns: from now on it no longer counts as running.
void ForgetAbandonedWaitApart();

// Waits until the caller's busy flag is cleared by a reply handler; the
// time-out is the clock's time.
class Blocking : public CObject {
public:
    Blocking(double timeout, bool* flag, bool* abortFlag);

    // True when the flag reached its target state; false on abort or time-out
    // (the caller tells them apart by its abort flag). A flag already in its
    // target state wins even over a set abort flag.
    bool Wait();

private:
    double m_timeout; // seconds
    bool* m_flag;
    bool* m_abortFlag;
    bool m_targetState = false;
    // Only the wait without a timer ever used this; it keeps the record complete.
    bool m_setFlagOnTimeout = true;
};

// Waits until the caller's reply state leaves 0: 1 is success, any other
// value failure.
class BlockingTriState : public CObject {
public:
    BlockingTriState(double timeout, int* state, bool* abortFlag);

    // True when the state became 1; false when it became anything else, on
    // abort or on time-out.
    bool Wait();

private:
    double m_timeout; // seconds
    int* m_state;
    bool* m_abortFlag;
};

#include "framework/waits.h"

#include "framework/clock.h"
#include "framework/fiber.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTimer>
#include <QWaitCondition>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace {

thread_local int runningWaits = 0;
// Of those, the waits apart: suspended on their fibers, not on the stack.
thread_local int apartWaits = 0;

// Counts one running wait for as long as it lives.
class WaitScope {
public:
    WaitScope() { ++runningWaits; }
    ~WaitScope() { --runningWaits; }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
};

// Whole milliseconds of a wait; anything not above zero (NaN included) is 0,
// and absurdly long waits are capped far beyond any real use.
qint64 ToMilliseconds(double seconds) {
    constexpr double kLongest = 1e15;
    const double ms = seconds * 1000.0;
    if (!(ms > 0.0))
        return 0;
    return static_cast<qint64>(std::llround(std::min(ms, kLongest)));
}

// The clock's milliseconds since the span began, summed over successive
// reads so that the tick counter's wrap never cuts a long wait short.
class ClockSpan {
public:
    qint64 Elapsed() {
        const quint32 now = Clock::GetTickCount();
        m_total += quint32(now - m_last);
        m_last = now;
        return m_total;
    }

private:
    quint32 m_last = Clock::GetTickCount();
    qint64 m_total = 0;
};

// The clock's count to wait for `ms`. The real tick counter drops the part
// of a millisecond, so one more tick makes sure the whole time has passed.
qint64 TicksToWait(qint64 ms) {
    return ms > 0 && !Clock::TicksInjected() ? ms + 1 : ms;
}

// The longest a pause without events blocks before it reads the clock again.
constexpr qint64 kPauseSliceMs = 10;

// Lets `ms` of the clock's time pass with no event handled. On the real
// clock the thread blocks in short slices; an injected clock is read until
// it gets there or stands still, since without events nothing else on this
// thread can move it on.
void Pause(qint64 ms) {
    ms = TicksToWait(ms);
    ClockSpan span;
    if (Clock::TicksInjected()) {
        for (qint64 elapsed = 0;;) {
            const qint64 now = span.Elapsed();
            if (now >= ms || now == elapsed)
                return;
            elapsed = now;
        }
    }
    // Nobody ever wakes this condition: waiting on it only blocks the thread.
    QMutex mutex;
    QWaitCondition never;
    const QMutexLocker lock(&mutex);
    for (qint64 elapsed = span.Elapsed(); elapsed < ms; elapsed = span.Elapsed())
        never.wait(&mutex, QDeadlineTimer(std::min(ms - elapsed, kPauseSliceMs), Qt::PreciseTimer));
}

// Numbers the waits apart, so that work resumed into the wait it suspended in
// is told from work that went on.
std::uint64_t nextApartWait = 0;

// A wait on a fiber that waits apart: the fiber suspends, and the loop that
// runs (whichever it is) resumes it to look again once what it waits for can
// have changed: after a pass that handled events (a reply, input, the
// deadline's own timer), or in which other suspended work went on. Nothing
// opened meanwhile holds the wait's end, and a loop with nothing to do
// sleeps. `leftMs` gives the time left, should the wait have a deadline; with
// `everyPass` (and on an injected clock, which moves with the loop's passes)
// the wait looks at every pass and the loop never sleeps. No result once the
// fiber's owner ends it: the wait then goes on in place.
std::optional<bool> WaitApart(const std::function<std::optional<bool>()>& finished,
                              const std::function<qint64()>& leftMs, bool everyPass = false) {
    const std::uint64_t wait = ++nextApartWait;
    const bool eachPass = everyPass || Clock::TicksInjected();
    bool ended = false;
    // Its event alone makes the pass at which the wait finds its time up.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    const WaitScope scope;
    ++apartWaits;
    const auto leave = qScopeGuard([] { --apartWaits; });
    // What the wait looks at runs as inside a wait of its own: nothing it
    // calls suspends the fiber beneath the wait's back.
    const auto look = [&finished] {
        --apartWaits;
        const auto back = qScopeGuard([] { ++apartWaits; });
        return finished();
    };
    for (;;) {
        if (const std::optional<bool> result = look())
            return result;
        if (ended || !Fiber::WaitsApart())
            return std::nullopt;
        if (leftMs && !eachPass && !deadline.isActive()) {
            const qint64 left = leftMs();
            if (left > 0)
                deadline.start(static_cast<int>(std::min<qint64>(left, INT_MAX)));
        }
        // What the work changed is laid out before anything beneath looks
        // at it (a window that grows to its new texts).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        Fiber::SuspendForEvents(
            wait, [&ended] { ended = true; }, eachPass);
    }
}

// Handles events until `settled` gives a result, the abort flag is set or the
// clock's time is up. After every batch of events the settled test comes
// first, so a reply in the last batch before the time-out still counts; the
// time is checked before sleeping, so a time-out of 0 makes one pass only.
bool PumpUntil(double timeout, const std::function<std::optional<bool>()>& settled,
               const bool* abortFlag) {
    const qint64 limit = TicksToWait(ToMilliseconds(timeout));
    ClockSpan span;
    const auto settledInTime = [&]() -> std::optional<bool> {
        if (const std::optional<bool> result = settled())
            return result;
        if ((abortFlag && *abortFlag) || span.Elapsed() >= limit)
            return false;
        return std::nullopt;
    };
    if (Fiber::WaitsApart()) {
        const auto left = [&span, limit] { return limit - span.Elapsed(); };
        if (const std::optional<bool> result = WaitApart(settledInTime, left))
            return *result;
    }
    const WaitScope scope;
    // Only wakes the event loop when nothing else arrives before the clock's
    // time is up; re-armed should it fire early or the wait be longer than
    // one timer can run.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    const auto arm = [&wake, &span, limit] {
        const qint64 left = limit - span.Elapsed();
        if (left > 0)
            wake.start(static_cast<int>(std::min<qint64>(left, INT_MAX)));
    };
    QObject::connect(&wake, &QTimer::timeout, arm);
    arm();

    QEventLoop loop;
    for (;;) {
        if (const std::optional<bool> result = settledInTime())
            return *result;
        // Some event dispatchers deliver the posted events and then sleep in
        // the same call; delivering them first lets the wait see their effect
        // before it sleeps.
        QCoreApplication::sendPostedEvents();
        if (const std::optional<bool> result = settledInTime())
            return *result;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

void Delay(double seconds, int pump) {
    if (!pump) {
        Pause(ToMilliseconds(seconds));
        return;
    }
    PumpUntil(
        seconds, [] { return std::optional<bool>(); }, nullptr);
}

bool WaitUntil(double timeout, const std::function<bool()>& condition, const bool* abortFlag) {
    return PumpUntil(
        timeout,
        [&condition]() -> std::optional<bool> {
            if (condition())
                return true;
            return std::nullopt;
        },
        abortFlag);
}

void ProcessWaitingMessages() {
    // Apart, the loop beneath handles what waits, and the next pass resumes.
    if (Fiber::WaitsApart()) {
        bool looked = false;
        const auto onePass = [&looked]() -> std::optional<bool> {
            if (std::exchange(looked, true))
                return true;
            return std::nullopt;
        };
        if (WaitApart(onePass, {}, true))
            return;
    }
    const WaitScope scope;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

Blocking::Blocking(double timeout, bool* flag, bool* abortFlag)
    : m_timeout(timeout), m_flag(flag), m_abortFlag(abortFlag) {}

bool Blocking::Wait() {
    return PumpUntil(
        m_timeout,
        [this]() -> std::optional<bool> {
            if (m_flag && *m_flag == m_targetState)
                return true;
            return std::nullopt;
        },
        m_abortFlag);
}

BlockingTriState::BlockingTriState(double timeout, int* state, bool* abortFlag)
    : m_timeout(timeout), m_state(state), m_abortFlag(abortFlag) {}

bool BlockingTriState::Wait() {
    return PumpUntil(
        m_timeout,
        [this]() -> std::optional<bool> {
            if (m_state && *m_state != 0)
                return *m_state == 1;
            return std::nullopt;
        },
        m_abortFlag);
}

int RunningWaits() {
    return runningWaits;
}

int WaitsOnThisStack() {
    return runningWaits - apartWaits;
}

void ForgetAbandonedWaitApart() {
    --runningWaits;
    --apartWaits;
}

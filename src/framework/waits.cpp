#include "framework/waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>

namespace {

thread_local int runningWaits = 0;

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

// Handles events until `settled` gives a result, the abort flag is set or the
// time is up. After every batch of events the settled test comes first, so a
// reply in the last batch before the time-out still counts; the deadline is
// checked before sleeping, so a time-out of 0 makes one pass only.
bool PumpUntil(double timeout, const std::function<std::optional<bool>()>& settled,
               const bool* abortFlag) {
    const WaitScope scope;
    const QDeadlineTimer deadline(ToMilliseconds(timeout), Qt::PreciseTimer);
    // Only wakes the event loop when nothing else arrives before the deadline;
    // re-armed should it fire early or the wait be longer than one timer can run.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    const auto arm = [&wake, &deadline] {
        const qint64 left = deadline.remainingTime();
        if (left > 0)
            wake.start(static_cast<int>(std::min<qint64>(left, INT_MAX)));
    };
    QObject::connect(&wake, &QTimer::timeout, arm);
    arm();

    const auto finished = [&]() -> std::optional<bool> {
        if (const std::optional<bool> result = settled())
            return result;
        if ((abortFlag && *abortFlag) || deadline.hasExpired())
            return false;
        return std::nullopt;
    };
    QEventLoop loop;
    for (;;) {
        if (const std::optional<bool> result = finished())
            return *result;
        // Some event dispatchers deliver the posted events and then sleep in
        // the same call; delivering them first lets the wait see their effect
        // before it sleeps.
        QCoreApplication::sendPostedEvents();
        if (const std::optional<bool> result = finished())
            return *result;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

void Delay(double seconds, int pump) {
    if (!pump) {
        QThread::msleep(static_cast<unsigned long>(ToMilliseconds(seconds)));
        return;
    }
    PumpUntil(
        seconds, [] { return std::optional<bool>(); }, nullptr);
}

void ProcessWaitingMessages() {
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

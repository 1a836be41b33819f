#pragma once
// Waiting for a condition that another thread (a serial reader) makes true.
#include <QDeadlineTimer>
#include <QThread>

// True once `condition` holds; false when `ms` of real time pass first, so a
// reader that never delivers fails the test instead of hanging it. The loop
// yields to the reader rather than sleeping.
template <typename Condition> bool AwaitOtherThread(Condition condition, int ms = 5000) {
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

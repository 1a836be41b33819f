#pragma once
// A check that polls on a timer instead of waiting: it leaves the loop that
// runs to whatever comes, where PumpUntil runs a wait of its own.
#include <QObject>
#include <QTimer>
#include <functional>

// Checks `done` on every pass of whatever loop runs (a box's own loop
// included), without a wait of its own, and calls `then` once: with true as
// soon as it holds, with false after `passes` checks a millisecond apart.
// Code resumed once every newer wait has returned (work on a fiber) goes on
// beneath such a poll, where it would not beneath PumpUntil.
inline void WhenSeen(std::function<bool()> done, std::function<void(bool)> then,
                     int passes = 10000) {
    auto* poll = new QTimer;
    poll->setInterval(1);
    QObject::connect(
        poll, &QTimer::timeout,
        [poll, left = passes, done = std::move(done), then = std::move(then)]() mutable {
            const bool seen = done();
            if (!seen && --left > 0)
                return;
            poll->stop();
            poll->deleteLater();
            then(seen);
        });
    poll->start();
}

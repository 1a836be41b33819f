#pragma once
// Runs the user-interface thread's events until a condition holds or the
// seconds have passed, checking it every millisecond through the program's
// own blocking wait. Answers whether it holds.
#include "framework/waits.h"

#include <QObject>
#include <QTimer>
#include <functional>

inline bool PumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
    bool busy = !done();
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] { busy = !done(); });
    poll.start();
    bool abort = false;
    Blocking(seconds, &busy, &abort).Wait();
    return done();
}

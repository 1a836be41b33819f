#pragma once
// How much processor time this process (all its threads) takes while the
// user-interface thread's event loop runs for a stretch of real time: the
// measure of a program that should be idle.
#include <QEventLoop>
#include <QTimer>
#include <ctime>

inline double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Processor seconds used per second of real time while the event loop runs
// for `ms` of real time.
inline double CpuPerSecondWhileIdle(int ms) {
    const double before = ProcessCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return (ProcessCpuSeconds() - before) * 1000.0 / ms;
}

#pragma once
// The process's own memory as the kernel counts it: the resident set now and
// at its highest, for the long sessions that must not grow.
#include <QString>

struct MemoryUsage {
    // Kibibytes; -1 when the kernel did not say.
    qint64 currentKb = -1;
    qint64 peakKb = -1;

    bool IsKnown() const { return currentKb >= 0 && peakKb >= 0; }
    // "current RSS 51234 kB, peak RSS 60012 kB".
    QString Text() const;

    // Reads /proc/self/status.
    static MemoryUsage OfThisProcess();
    // The lines of a status file (VmRSS, VmHWM).
    static MemoryUsage FromStatus(const QString& status);
    // What Text wrote, read back; unknown when the text holds none.
    static MemoryUsage FromText(const QString& text);
};

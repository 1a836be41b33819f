#pragma once
// The process's peak resident set, started again before a run and read after
// it, for the road benchmarks that report their memory.
#include "framework/memoryusage.h"

#include <QFile>

// The peak resident set starts again from what the process holds now.
inline void ResetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The peak resident set since the last reset, in MB; 0 when unknown.
inline double PeakMemoryMB() {
    const MemoryUsage usage = MemoryUsage::OfThisProcess();
    return usage.IsKnown() ? double(usage.peakKb) / 1024.0 : 0.0;
}

#pragma once
// Time and chance, injectable so that tests are deterministic.
#include <QDateTime>
#include <functional>

namespace Clock {

// Milliseconds since an arbitrary start; wraps like a 32-bit tick counter,
// so compare with unsigned differences.
quint32 GetTickCount();
// The local date and time.
QDateTime CurrentLocalTime();
// Now as milliseconds since 1970, UTC. Never touches the disk.
qint64 CurrentMSecsSinceEpoch();
// Now as local wall-clock milliseconds since 1970 (UTC plus the zone's
// offset at this instant), for stamping every sample of a stream: the C
// library re-reads the zone file at each local conversion when TZ is unset,
// so this reads the zone's rules once and never touches the disk again.
qint64 CurrentLocalMSecs();
// A time as C's "%c" writes it in the C locale: "Thu Mar 14 09:26:53 2024".
QString CTimeText(const QDateTime& time);

// Tests replace the sources; an empty function restores the real one.
void SetTickSource(std::function<quint32()> ticks);
// True while a replaced tick source stands in for the real one: waits then
// never block the thread in real time.
bool TicksInjected();
void SetLocalTimeSource(std::function<QDateTime()> now);

} // namespace Clock

namespace RandomSource {

// The next raw 32-bit value.
quint32 Next();
// Uniform in [0, 1).
double Uniform();
// As many values as `count` calls of Uniform() give, in their order, with one
// lock for all.
void FillUniform(double* values, qsizetype count);
// Uniform integer in [low, high]; bounds given the wrong way round are swapped.
int Bounded(int low, int high);
// Restarts the sequence: the same seed gives the same values. Before any
// seed the source is seeded from the system.
void Seed(quint64 seed);

} // namespace RandomSource

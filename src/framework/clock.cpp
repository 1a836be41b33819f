/*
 * Supplies the time, tick counts and random numbers, each from a process-wide source. The time
 * functions ask an injected source first and turn to the system clock when none is set. Random
 * draws all come from one locked generator, so threads share a single sequence and a seed restarts
 * it for all of them.
 */
#include "framework/clock.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>
#include <chrono>
#include <limits>
#include <random>
#include <utility>

namespace {

std::function<quint32()>& tickSource() {
    static std::function<quint32()> source;
    return source;
}

std::function<QDateTime()>& localTimeSource() {
    static std::function<QDateTime()> source;
    return source;
}

// One generator for the process; serial readers may draw from it too.
struct Generator {
    QMutex mutex;
    std::mt19937_64 engine{std::random_device{}()};
};

Generator& generator() {
    static Generator g;
    return g;
}

quint64 NextRaw() {
    Generator& g = generator();
    const QMutexLocker lock(&g.mutex);
    return g.engine();
}

// The top 53 bits fill a double's mantissa exactly, so 1.0 is never reached.
double UnitFromRaw(quint64 raw) {
    // The shift leaves 53 bits, so the largest result is 1 minus 2 to the power -53.
    return static_cast<double>(raw >> 11) * 0x1.0p-53;
}

} // namespace

quint32 Clock::GetTickCount() {
    if (const auto& source = tickSource())
        return source();
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits: 4294967295 is followed by 0, after about 49.7 days.
    return static_cast<quint32>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

QDateTime Clock::CurrentLocalTime() {
    if (const auto& source = localTimeSource())
        return source();
    return QDateTime::currentDateTime();
}

qint64 Clock::CurrentMSecsSinceEpoch() {
    if (const auto& source = localTimeSource())
        return source().toMSecsSinceEpoch();
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 Clock::CurrentLocalMSecs() {
    if (const auto& source = localTimeSource()) {
        const QDateTime now = source();
        // The offset comes in seconds: one hour east of UTC adds 3600000 ms.
        return now.toMSecsSinceEpoch() + qint64(now.offsetFromUtc()) * 1000;
    }
    // The offset holds until the zone's next transition; each thread keeps
    // its own so that serial readers may stamp too.
    struct Offset {
        QTimeZone zone = QTimeZone::systemTimeZone();
        // Starting with from above until makes the range empty, so a thread's first call fills the
        // cache.
        qint64 from = 1;
        qint64 until = 0;
        qint64 ms = 0;
    };
    thread_local Offset offset;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (utc < offset.from || utc >= offset.until) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
        offset.ms = qint64(offset.zone.offsetFromUtc(at)) * 1000;
        // previousTransition looks strictly before the time given; the extra millisecond lets a
        // transition at this very instant count as the start of the range.
        const QTimeZone::OffsetData previous = offset.zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData next = offset.zone.nextTransition(at);
        // A zone without an earlier or later transition leaves that end of the range open, so a
        // fixed offset is looked up once per thread.
        offset.from = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch()
                                               : std::numeric_limits<qint64>::min();
        offset.until = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch()
                                            : std::numeric_limits<qint64>::max();
    }
    return utc + offset.ms;
}

QString Clock::CTimeText(const QDateTime& time) {
    // The day is padded with a space, not a zero, so the 5th gives "Mar  5".
    const QLocale c = QLocale::c();
    return c.toString(time, QStringLiteral("ddd MMM")) +
           QString::asprintf(" %2d ", time.date().day()) +
           c.toString(time, QStringLiteral("HH:mm:ss yyyy"));
}

void Clock::SetTickSource(std::function<quint32()> ticks) {
    tickSource() = std::move(ticks);
}

bool Clock::TicksInjected() {
    return bool(tickSource());
}

void Clock::SetLocalTimeSource(std::function<QDateTime()> now) {
    localTimeSource() = std::move(now);
}

quint32 RandomSource::Next() {
    return static_cast<quint32>(NextRaw() >> 32);
}

double RandomSource::Uniform() {
    return UnitFromRaw(NextRaw());
}

// Draws from the engine directly, because Uniform would lock the same non-recursive mutex again
// and deadlock.
void RandomSource::FillUniform(double* values, qsizetype count) {
    Generator& g = generator();
    const QMutexLocker lock(&g.mutex);
    for (qsizetype i = 0; i < count; ++i)
        values[i] = UnitFromRaw(g.engine());
}

int RandomSource::Bounded(int low, int high) {
    if (low > high)
        std::swap(low, high);
    // Widened to 64 bits first, as the full int range has a span of 2 to the power 32, too large
    // for an int.
    const quint64 span = static_cast<quint64>(static_cast<qint64>(high) - low) + 1;
    // Draws beyond the last whole multiple of the span would favour small values.
    const quint64 limit = UINT64_MAX - UINT64_MAX % span;
    quint64 draw = NextRaw();
    while (draw >= limit)
        draw = NextRaw();
    return static_cast<int>(low + static_cast<qint64>(draw % span));
}

void RandomSource::Seed(quint64 seed) {
    Generator& g = generator();
    const QMutexLocker lock(&g.mutex);
    g.engine.seed(seed);
}

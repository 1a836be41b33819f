#include "framework/clock.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <chrono>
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

} // namespace

quint32 Clock::GetTickCount() {
    if (const auto& source = tickSource())
        return source();
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<quint32>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

QDateTime Clock::CurrentLocalTime() {
    if (const auto& source = localTimeSource())
        return source();
    return QDateTime::currentDateTime();
}

QString Clock::CTimeText(const QDateTime& time) {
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
    // The top 53 bits fill a double's mantissa exactly, so 1.0 is never reached.
    return static_cast<double>(NextRaw() >> 11) * 0x1.0p-53;
}

int RandomSource::Bounded(int low, int high) {
    if (low > high)
        std::swap(low, high);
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

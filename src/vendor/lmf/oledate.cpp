/*
 * Converts both ways between calendar fields and a day count whose fraction is the time of day,
 * writing the output only once every check has passed.
 */
#include "vendor/lmf/oledate.h"

#include <QDate>
#include <cmath>

namespace lmf {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;

bool YearInRange(int year) {
    return year >= 100 && year <= 9999;
}
} // namespace

bool SystemTimeToVariantTime(const SYSTEMTIME& time, DATE* date) {
    if (!date || !YearInRange(time.wYear) || time.wHour > 23 || time.wMinute > 59 ||
        time.wSecond > 59)
        return false;
    const QDate day(time.wYear, time.wMonth, time.wDay);
    if (!day.isValid())
        return false;
    const double days = double(kEpoch.daysTo(day));
    // The time adds to the size of the number on either side of day 0: 28 December 1899, 18:00 is
    // day -2 and becomes -2.75.
    const double fraction =
        (time.wHour * 3600.0 + time.wMinute * 60.0 + time.wSecond) / kSecondsPerDay;
    *date = days < 0 ? days - fraction : days + fraction;
    return true;
}

bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) {
    if (!time || !std::isfinite(date))
        return false;
    const double whole = std::trunc(date);
    // Keeps the cast to qint64 in range; the exact year limit is checked below.
    if (std::fabs(whole) > 4.0e6)
        return false;
    const double fraction = std::fabs(date - whole);
    qint64 seconds = qint64(std::llround(fraction * kSecondsPerDay));
    QDate day = kEpoch.addDays(qint64(whole));
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, so it becomes day 2 at 00:00.
    if (seconds >= qint64(kSecondsPerDay)) {
        day = day.addDays(1);
        seconds -= qint64(kSecondsPerDay);
    }
    if (!day.isValid() || !YearInRange(day.year()))
        return false;
    time->wYear = quint16(day.year());
    time->wMonth = quint16(day.month());
    time->wDay = quint16(day.day());
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0.
    time->wDayOfWeek = quint16(day.dayOfWeek() % 7);
    time->wHour = quint16(seconds / 3600);
    time->wMinute = quint16(seconds / 60 % 60);
    time->wSecond = quint16(seconds % 60);
    time->wMilliseconds = 0;
    return true;
}

} // namespace lmf

/*
 * Writes check results to three text files, each entry headed by the local time. Two of the logs
 * are emptied before each entry and the third grows, but all end in AppendEntry. The switch is
 * asked before a file is touched, so switching it off also leaves the latest entry in place.
 * Failures reach the program's log once per path.
 */
#include "vantorel/results/dmslog.h"

#include "framework/clock.h"
#include "framework/log.h"
#include "framework/settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <cstddef>
#include <ctime>
#include <utility>

namespace {

constexpr std::size_t kTimeStampBuffer = 128;

QByteArray Line(const QString& text) {
    // Characters outside Latin-1 become "?".
    return text.toLatin1() + "\r\n";
}

} // namespace

DMSLog::DMSLog(std::function<bool()> checkLogOn)
    : m_checkLogOn(std::move(checkLogOn)),
      m_birdBathPath(
          DataPaths::MapPath(QStringLiteral("C:\\Vexlar DMS Data\\System\\BirdBathCheck.txt"))),
      m_admPath(DataPaths::MapPath(QStringLiteral("C:\\Vexlar DMS Data\\System\\ADMCheck.txt"))),
      m_opCheckPath(
          DataPaths::MapPath(QStringLiteral("C:\\Vexlar DMS Data\\System\\LTrackOpCheck.txt"))) {}

void DMSLog::LogBirdBathCheck(const QStringList& lines) {
    WriteLatestEntry(m_birdBathPath, lines);
}

void DMSLog::LogADMCheck(const QStringList& lines) {
    WriteLatestEntry(m_admPath, lines);
}

void DMSLog::LogOpCheck(const QStringList& lines) {
    if (m_checkLogOn && m_checkLogOn())
        AppendEntry(m_opCheckPath, lines);
}

void DMSLog::WriteLatestEntry(const QString& path, const QStringList& lines) {
    // An empty function counts as switched off; calling it would throw.
    if (!m_checkLogOn || !m_checkLogOn())
        return;
    // The result can be ignored, because a file that will not open is reported by the append that
    // follows.
    ClearFile(path);
    AppendEntry(path, lines);
}

bool DMSLog::ClearFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

QString DMSLog::MakeTimeStamp() {
    const QDateTime now = Clock::CurrentLocalTime();
    const QDate date = now.date();
    const QTime time = now.time();
    std::tm local{};
    // The C structure counts years from 1900 and months and days of the year from 0: 2024 becomes
    // 124 and January 0. Qt numbers Sunday 7, which the remainder turns into 0. The -1 leaves
    // daylight saving for the library to determine.
    local.tm_year = date.year() - 1900;
    local.tm_mon = date.month() - 1;
    local.tm_mday = date.day();
    local.tm_hour = time.hour();
    local.tm_min = time.minute();
    local.tm_sec = time.second();
    local.tm_wday = date.dayOfWeek() % 7;
    local.tm_yday = date.dayOfYear() - 1;
    local.tm_isdst = -1;
    char buffer[kTimeStampBuffer];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "(%c)", &local);
    // A zero length means the text did not fit, and the buffer's content is then undefined.
    return length ? QString::fromLocal8Bit(buffer, qsizetype(length)) : QString();
}

void DMSLog::AppendEntry(const QString& path, const QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        ReportUnwritable(path, file.errorString());
        return;
    }
    QByteArray entry = Line(MakeTimeStamp());
    for (const QString& line : lines)
        entry += Line(QStringLiteral("   ") + line);
    // The entry goes out in one write, so a short count means it was cut off.
    if (file.write(entry) != entry.size())
        ReportUnwritable(path, file.errorString());
}

void DMSLog::ReportUnwritable(const QString& path, const QString& reason) {
    if (m_reported.contains(path))
        return;
    // Remembered for the life of this object, even if the file becomes writable later.
    m_reported.insert(path);
    AppLog::Warning(QStringLiteral("Check log \"%1\" cannot be written (%2); its check results "
                                   "are not logged.")
                        .arg(path, reason));
}

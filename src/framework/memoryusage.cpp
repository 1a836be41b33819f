/*
 * Reads the resident-set figures from the text of a status file and turns them into one line of
 * text and back. The wording in Text and the pattern in FromText must change together, or lines
 * written by one are no longer read by the other.
 */
#include "framework/memoryusage.h"

#include <QFile>
#include <QRegularExpression>

QString MemoryUsage::Text() const {
    return QStringLiteral("current RSS %1 kB, peak RSS %2 kB").arg(currentKb).arg(peakKb);
}

MemoryUsage MemoryUsage::OfThisProcess() {
    QFile file(QStringLiteral("/proc/self/status"));
    // Without a readable status file both figures stay at -1 and IsKnown answers false.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return FromStatus(QString::fromLatin1(file.readAll()));
}

MemoryUsage MemoryUsage::FromStatus(const QString& status) {
    static const QRegularExpression rss(QStringLiteral("^VmRSS:\\s*(\\d+)\\s*kB$"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression hwm(QStringLiteral("^VmHWM:\\s*(\\d+)\\s*kB$"),
                                        QRegularExpression::MultilineOption);
    MemoryUsage usage;
    // Each figure is filled on its own: a text with VmRSS but no VmHWM leaves peakKb at -1.
    if (const auto m = rss.match(status); m.hasMatch())
        usage.currentKb = m.captured(1).toLongLong();
    if (const auto m = hwm.match(status); m.hasMatch())
        usage.peakKb = m.captured(1).toLongLong();
    return usage;
}

MemoryUsage MemoryUsage::FromText(const QString& text) {
    // The digits admit no minus sign, so "current RSS -1 kB", written for an unknown usage, reads
    // back as unknown. The pattern is not anchored and also finds the figures inside a longer
    // line.
    static const QRegularExpression pattern(
        QStringLiteral("current RSS (\\d+) kB, peak RSS (\\d+) kB"));
    MemoryUsage usage;
    if (const auto m = pattern.match(text); m.hasMatch()) {
        usage.currentKb = m.captured(1).toLongLong();
        usage.peakKb = m.captured(2).toLongLong();
    }
    return usage;
}

#pragma once
// The check logs: the result lines of the tracker's operational checks go to
// three text files under "C:\Vexlar DMS Data\System" for the plant's data
// management, while the host has check logging switched on. The program
// never reads them back. Each entry is a time-stamp line and then the
// result lines, indented by three blanks; Latin-1 text with CR LF endings.
#include "framework/object.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class DMSLog : public CObject {
public:
    // `checkLogOn` answers the instrument object's check-log switch; it is
    // asked at every entry. The paths are fixed here.
    explicit DMSLog(std::function<bool()> checkLogOn);

    // Holds only the latest entry.
    void LogBirdBathCheck(const QStringList& lines);
    // Holds only the latest entry.
    void LogADMCheck(const QStringList& lines);
    // Entries accumulate, the oldest first.
    void LogOpCheck(const QStringList& lines);

    // Empties the file, creating it when missing; false when it cannot be
    // opened for writing.
    static bool ClearFile(const QString& path);
    // "(%c)" of the clock's local time in the C library's current locale;
    // empty when that takes more than 127 characters.
    static QString MakeTimeStamp();

    QString BirdBathPath() const { return m_birdBathPath; }
    QString ADMPath() const { return m_admPath; }
    QString OpCheckPath() const { return m_opCheckPath; }

private:
    void WriteLatestEntry(const QString& path, const QStringList& lines);
    void AppendEntry(const QString& path, const QStringList& lines);
    // A file that cannot be written goes to the program's log the first
    // time only, so a missing folder does not fill the log.
    void ReportUnwritable(const QString& path, const QString& reason);

    std::function<bool()> m_checkLogOn;
    QString m_birdBathPath;
    QString m_admPath;
    QString m_opCheckPath;
    QSet<QString> m_reported;
};

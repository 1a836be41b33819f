#pragma once
// The program's log: Qt logging categories, written to a log file in the data
// root ("<data root>/Logs/<program>.log").
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcVexlar)

namespace AppLog {

// Sends Qt's messages of every category to the log file as well as stderr.
void Install();
QString FilePath();

void Info(const QString& text);
void Warning(const QString& text);
void Error(const QString& text);

// Tests read back what was logged since the last call.
QStringList TakeRecentLines();

} // namespace AppLog

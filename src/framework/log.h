#pragma once
// The program's log: Qt logging categories, written to a log file in the data
// root ("<data root>/Logs/<program>.log"). The log is bounded in bytes
// whatever is logged (docs/program-log.md): a line is cut at kLineLimit
// characters, the recent lines kept for tests at kRecentLimit lines and
// kRecentBytesLimit bytes, and the file is set aside as "<program>.log.1"
// once it has reached kFileLimitBytes. Programs that share a data root share
// the file; an advisory lock on "<program>.log.lock" makes each line, and
// the set-aside it may need, one step among them.
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcVexlar)

namespace AppLog {

// What a log line quotes of a peer's text (a host, a panel, an instrument).
inline constexpr qsizetype kQuoteLimit = 200;
// The longest line written; the rest is cut, and the line says how long it was.
inline constexpr qsizetype kLineLimit = 4096;
inline constexpr qsizetype kRecentLimit = 1000;
inline constexpr qsizetype kRecentBytesLimit = 1024 * 1024;
inline constexpr qint64 kFileLimitBytes = 8 * 1024 * 1024;

// Sends Qt's messages of every category to the log file as well as stderr.
void Install();
QString FilePath();

void Info(const QString& text);
void Warning(const QString& text);
void Error(const QString& text);

// A peer's text for a log line: in double quotes, its control characters
// escaped, and when it is longer than kQuoteLimit characters, its beginning
// followed by "..." and its length.
QString Quoted(const QString& peerText);

// The text with its control characters written out ("\n", "\r", "\t",
// "\x1b", "\u2028"), so that it stays on one line. Every line logged goes
// through it: one log call is one line of the file.
QString EscapedControls(const QString& text);

// Tests read back what was logged since the last call.
QStringList TakeRecentLines();

} // namespace AppLog

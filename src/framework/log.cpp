#include "framework/log.h"

#include "framework/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <atomic>
#include <cstdio>

// Debug output stands for a debugger's output window: written once a rule
// asks for it (QT_LOGGING_RULES="vexlar.debug=true"), free otherwise, for
// the result roads write every point to it.
Q_LOGGING_CATEGORY(lcVexlar, "vexlar", QtInfoMsg)

namespace {

struct LogState {
    QMutex mutex;
    // Enough for a test to find what a few operations logged.
    QStringList recent;
    qsizetype recentBytes = 0;
    // The file is named from the settings, which only the user-interface
    // thread may read; reader threads write to the name found last.
    QString path;
    std::atomic<bool> installed = false;
};

LogState& state() {
    static LogState s;
    return s;
}

// A message raised while a line is being written (a file error, say) must not
// come back into the writer and dead-lock on its own mutex.
thread_local bool t_writing = false;

bool onUserInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QString levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("debug");
    case QtInfoMsg:
        return QStringLiteral("info");
    case QtWarningMsg:
        return QStringLiteral("warning");
    case QtCriticalMsg:
        return QStringLiteral("error");
    case QtFatalMsg:
        return QStringLiteral("fatal");
    }
    return QStringLiteral("info");
}

QString formatLine(QtMsgType type, const char* category, const QString& text) {
    const QString kept =
        text.size() <= AppLog::kLineLimit
            ? text
            : text.left(AppLog::kLineLimit) +
                  QStringLiteral("... (a line of %1 characters, cut)").arg(text.size());
    return QStringLiteral("%1 [%2] %3: %4")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
             levelName(type), QString::fromUtf8(category ? category : "default"), kept);
}

qsizetype bytesOf(const QString& line) {
    return line.size() * qsizetype(sizeof(QChar));
}

void keepRecent(LogState& s, const QString& line) {
    s.recent.append(line);
    s.recentBytes += bytesOf(line);
    qsizetype drop = 0;
    qsizetype bytes = s.recentBytes;
    while (drop < s.recent.size() - 1 &&
           (s.recent.size() - drop > AppLog::kRecentLimit || bytes > AppLog::kRecentBytesLimit))
        bytes -= bytesOf(s.recent[drop++]);
    s.recent.remove(0, drop);
    s.recentBytes = bytes;
}

// A file that has reached its limit is set aside as "<name>.1" (replacing the
// one before), and the new file says where the earlier lines went.
void setAsideWhenFull(QFile& file, qint64 adding) {
    if (file.size() + adding <= AppLog::kFileLimitBytes || file.size() == 0)
        return;
    const QString path = file.fileName();
    const QString aside = path + QStringLiteral(".1");
    file.close();
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        QFile::remove(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write(
        formatLine(QtInfoMsg, lcVexlar().categoryName(),
                   QStringLiteral("The log reached %1 bytes; its earlier lines are in %2")
                       .arg(QString::number(AppLog::kFileLimitBytes), QFileInfo(aside).fileName()))
            .toUtf8());
    file.write("\n");
}

void record(const QString& line, bool toStderr) {
    const QString path = onUserInterfaceThread() ? AppLog::FilePath() : QString();
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (!path.isEmpty())
        s.path = path;
    keepRecent(s, line);
    if (toStderr) {
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(s.path).absolutePath());
    QFile file(s.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    setAsideWhenFull(file, bytes.size());
    if (file.isOpen())
        file.write(bytes);
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QString line = formatLine(type, context.category, text);
    if (t_writing) {
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
        return;
    }
    t_writing = true;
    record(line, true);
    t_writing = false;
}

void logText(QtMsgType type, const QString& text) {
    const bool routed = state().installed && lcVexlar().isEnabled(type);
    switch (type) {
    case QtInfoMsg:
        qCInfo(lcVexlar).noquote() << text;
        break;
    case QtWarningMsg:
        qCWarning(lcVexlar).noquote() << text;
        break;
    default:
        qCCritical(lcVexlar).noquote() << text;
        break;
    }
    // Without our handler (or with the category switched off) the line still
    // belongs in the program's log; Qt has printed it where its rules say.
    if (!routed && !t_writing) {
        t_writing = true;
        record(formatLine(type, lcVexlar().categoryName(), text), false);
        t_writing = false;
    }
}

} // namespace

namespace AppLog {

void Install() {
    const QString path = FilePath();
    {
        QMutexLocker lock(&state().mutex);
        state().path = path;
    }
    state().installed = true;
    qInstallMessageHandler(handler);
}

QString FilePath() {
    return DataPaths::DataRoot() + QStringLiteral("/Logs/") + AppSettings::ApplicationName() +
           QStringLiteral(".log");
}

void Info(const QString& text) {
    logText(QtInfoMsg, text);
}

void Warning(const QString& text) {
    logText(QtWarningMsg, text);
}

void Error(const QString& text) {
    logText(QtCriticalMsg, text);
}

QString Quoted(const QString& peerText) {
    if (peerText.size() <= kQuoteLimit)
        return QLatin1Char('"') + peerText + QLatin1Char('"');
    // One pass: a "%1" in the peer's text is not taken for a place holder.
    return QStringLiteral("\"%1...\" (%2 characters)")
        .arg(peerText.left(kQuoteLimit), QString::number(peerText.size()));
}

QStringList TakeRecentLines() {
    QMutexLocker lock(&state().mutex);
    QStringList lines;
    lines.swap(state().recent);
    state().recentBytes = 0;
    return lines;
}

} // namespace AppLog

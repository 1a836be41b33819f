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

// Enough for a test to find what a few operations logged.
constexpr qsizetype kRecentLimit = 1000;

struct LogState {
    QMutex mutex;
    QStringList recent;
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
    return QStringLiteral("%1 [%2] %3: %4")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
             levelName(type), QString::fromUtf8(category ? category : "default"), text);
}

void record(const QString& line, bool toStderr) {
    const QString path = onUserInterfaceThread() ? AppLog::FilePath() : QString();
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (!path.isEmpty())
        s.path = path;
    s.recent.append(line);
    if (s.recent.size() > kRecentLimit)
        s.recent.remove(0, s.recent.size() - kRecentLimit);
    if (toStderr) {
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(s.path).absolutePath());
    QFile file(s.path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        file.write(line.toUtf8());
        file.write("\n");
    }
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

QStringList TakeRecentLines() {
    QMutexLocker lock(&state().mutex);
    QStringList lines;
    lines.swap(state().recent);
    return lines;
}

} // namespace AppLog

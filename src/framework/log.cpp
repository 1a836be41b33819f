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
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
    // The lock file beside the log, open for as long as the log keeps its
    // name; -1 when it cannot be opened.
    QString lockPath;
    int lockFd = -1;
    // A failed set-aside is noted in the log once, until one succeeds.
    bool setAsideFailureNoted = false;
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
    const QString kept = AppLog::EscapedControls(
        text.size() <= AppLog::kLineLimit
            ? text
            : text.left(AppLog::kLineLimit) +
                  QStringLiteral("... (a line of %1 characters, cut)").arg(text.size()));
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

// Holds the advisory lock that the programs writing to one log take around
// each line: the size check, the set-aside and the write are one step, so
// two programs never both set the same file aside. Without a lock file (a
// folder that cannot take one) lines are still written, unserialised.
class LogFileLock {
public:
    LogFileLock(LogState& s, const QString& logPath) {
        const QString lockPath = logPath + QStringLiteral(".lock");
        if (s.lockPath != lockPath) {
            if (s.lockFd >= 0)
                ::close(s.lockFd);
            s.lockPath = lockPath;
            s.lockFd =
                ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        }
        m_fd = s.lockFd;
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~LogFileLock() {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_UN);
    }
    LogFileLock(const LogFileLock&) = delete;
    LogFileLock& operator=(const LogFileLock&) = delete;

private:
    int m_fd = -1;
};

void writeNote(QFile& file, const QString& text) {
    file.write(formatLine(QtInfoMsg, lcVexlar().categoryName(), text).toUtf8());
    file.write("\n");
}

// A file that has reached its limit is set aside as "<name>.1" (replacing the
// one before), and the new file says where the earlier lines went. When the
// file cannot be set aside it is kept, and says so once: it takes lines up to
// twice its limit, then only standard error and the recent lines do. False
// when the line is not to be written.
bool setAsideWhenFull(LogState& s, QFile& file, qint64 adding) {
    if (file.size() + adding <= AppLog::kFileLimitBytes || file.size() == 0)
        return true;
    const QString path = file.fileName();
    const QString aside = path + QStringLiteral(".1");
    file.close();
    // Replaces the file set aside before in one step, or leaves both as they are.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return false;
        if (!s.setAsideFailureNoted) {
            s.setAsideFailureNoted = true;
            writeNote(file, QStringLiteral("The log reached %1 bytes and cannot be set aside as "
                                           "%2 (%3); it is kept, up to %4 bytes")
                                .arg(QString::number(AppLog::kFileLimitBytes),
                                     QFileInfo(aside).fileName(), reason,
                                     QString::number(2 * AppLog::kFileLimitBytes)));
        }
        return file.size() + adding <= 2 * AppLog::kFileLimitBytes;
    }
    s.setAsideFailureNoted = false;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    writeNote(file,
              QStringLiteral("The log reached %1 bytes; its earlier lines are in %2")
                  .arg(QString::number(AppLog::kFileLimitBytes), QFileInfo(aside).fileName()));
    return true;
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
    // Taken before the file is opened and let go after it is closed: the
    // file opened is the one under the log's name, and the line is in it.
    const LogFileLock fileLock(s, s.path);
    QFile file(s.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    if (setAsideWhenFull(s, file, bytes.size()))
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

QString EscapedControls(const QString& text) {
    const auto isControl = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
    };
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!isControl(c)) {
            escaped += c;
            continue;
        }
        switch (c.unicode()) {
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            escaped += c.unicode() <= 0xFF
                           ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                           : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return escaped;
}

namespace {

// A peer's text between quotes: its own quotes and backslashes escaped as
// well, so that it cannot close the quote and go on in words that read as
// the program's, nor pass for an escape the program wrote.
QString EscapedInQuotes(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return EscapedControls(escaped);
}

} // namespace

QString Quoted(const QString& peerText) {
    if (peerText.size() <= kQuoteLimit)
        return QLatin1Char('"') + EscapedInQuotes(peerText) + QLatin1Char('"');
    // One pass: a "%1" in the peer's text is not taken for a place holder.
    return QStringLiteral("\"%1...\" (%2 characters)")
        .arg(EscapedInQuotes(peerText.left(kQuoteLimit)), QString::number(peerText.size()));
}

QStringList TakeRecentLines() {
    QMutexLocker lock(&state().mutex);
    QStringList lines;
    lines.swap(state().recent);
    state().recentBytes = 0;
    return lines;
}

} // namespace AppLog

/*
 * Resolves program names to executables, runs them detached or under a wait that keeps handling
 * events, and finds the host's folders and program from settings. Launch and DoPingCommand share
 * WaitForEnd, which kills a program that outlives its limit. Ping arguments are built only from an
 * address that passes validation, and an empty list signals refusal. Failures to launch or ping
 * are logged as warnings and answered with false.
 */
#include "ulvo/applauncher.h"

#include "framework/log.h"
#include "framework/settings.h"
#include "framework/waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// Windows programs the system starts that have a counterpart here.
QString Counterpart(const QString& baseName) {
    // The whole name must match, so ResolveProgram strips the path and ".exe" before asking.
    if (baseName.compare(QStringLiteral("explorer"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("xdg-open");
    return baseName;
}

// Waits for `process` to end, or for the time to be up, handling events
// meanwhile; a step on a fiber suspends instead, so the program it started
// never holds another's wait. The program runs in the computer's own time,
// whatever clock the waits are given, so its limit is a real timer. False
// when it did not end by itself.
bool WaitForEnd(QProcess& process, int timeoutMs) {
    // Declared before the timer whose handler refers to it, so it outlives that timer.
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&timedOut] { timedOut = true; });
    // With a limit of 0 or less the timer never starts, and only the program's own end finishes
    // the wait.
    if (timeoutMs > 0)
        limit.start(timeoutMs);
    WaitUntil(
        kNoLimitSeconds, [&] { return timedOut || process.state() == QProcess::NotRunning; },
        nullptr);
    // The process state decides, not the flag: a program that ended just as the time ran out still
    // counts as ended. After a kill, up to a second is allowed for it to go.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return true;
}

} // namespace

CAppLauncher::CAppLauncher(QWidget* owner) : m_owner(owner) {}

// Traced for "C:\Tools\Explorer.EXE": the slashes are turned, the file name is "Explorer.EXE",
// losing the suffix leaves "Explorer", and its counterpart "xdg-open" is then looked up.
QString CAppLauncher::ResolveProgram(const QString& program) {
    QString path = program.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return {};
    const QFileInfo given(path);
    // An executable file at the given path wins before any renaming; a relative path counts from
    // the current directory.
    if (given.isFile() && given.isExecutable())
        return given.absoluteFilePath();

    QString name = given.fileName();
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    name = Counterpart(name);
    // Given a folder list, findExecutable searches only those folders, so the PATH needs the
    // second call below.
    const QStringList besideUs{QCoreApplication::applicationDirPath()};
    QString found = QStandardPaths::findExecutable(name, besideUs);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name);
    return found;
}

bool CAppLauncher::Launch(const QString& program, const QStringList& arguments,
                          const QString& workingDir, int /*showState*/, int launchMode,
                          int timeoutMs) {
    const QString executable = ResolveProgram(program);
    if (executable.isEmpty()) {
        AppLog::Warning(QStringLiteral("Cannot start \"%1\": no such program.").arg(program));
        return false;
    }
    const QString folder = DataPaths::MapPath(workingDir);
    // A detached program's end is not observed, so the stored exit code stays as it was.
    if (launchMode == kLaunchDetached) {
        const bool started = QProcess::startDetached(executable, arguments,
                                                     workingDir.isEmpty() ? QString() : folder);
        if (!started)
            AppLog::Warning(QStringLiteral("Cannot start \"%1\".").arg(executable));
        return started;
    }

    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(folder);
    // The program's output goes straight to this process's own output channels instead of being
    // collected.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted()) {
        AppLog::Warning(
            QStringLiteral("Cannot start \"%1\": %2").arg(executable, process.errorString()));
        return false;
    }
    // The wait handles events, which may destroy the owner, so it is held by a guarded pointer and
    // tested again afterwards. An owner that was already disabled is left disabled.
    QPointer<QWidget> owner = m_owner;
    const bool wasEnabled = owner && owner->isEnabled();
    if (wasEnabled)
        owner->setEnabled(false);
    const bool ended = WaitForEnd(process, timeoutMs);
    if (wasEnabled && owner)
        owner->setEnabled(true);
    if (!ended) {
        AppLog::Warning(
            QStringLiteral("\"%1\" did not end in time and was stopped.").arg(executable));
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        AppLog::Warning(QStringLiteral("\"%1\" ended abnormally.").arg(executable));
        return false;
    }
    // Reached only after a normal end, so a failed launch, a time-out or a crash keeps the earlier
    // code. A non-zero code still returns true.
    m_exitCode = process.exitCode();
    return true;
}

// Takes the first candidate that is an existing folder; a configured path that does not exist
// falls through to the next one.
QString FindVXDir(const QString& name, const QString& startFolder) {
    const auto withSlash = [](const QString& folder) {
        // cleanPath drops a trailing slash except on the root "/", where adding another would give
        // "//".
        const QString clean = QDir::cleanPath(folder);
        return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
    };
    const QString configured = AppSettings::GetProfileString(QStringLiteral("paths"), name);
    if (!configured.isEmpty() && QFileInfo(DataPaths::MapPath(configured)).isDir())
        return withSlash(DataPaths::MapPath(configured));
    QString start = startFolder;
    start.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty start folder is skipped because QDir would read it as the current directory.
    if (!start.isEmpty() && QFileInfo(QDir(start).filePath(name)).isDir())
        return withSlash(QDir(start).filePath(name));
    const QString inRoot = QDir(DataPaths::DataRoot()).filePath(name);
    if (QFileInfo(inRoot).isDir())
        return withSlash(inRoot);
    return {};
}

QString FindVXExe() {
    const QString configured =
        AppSettings::GetProfileString(QStringLiteral("paths"), QStringLiteral("VXExe"));
    if (configured.isEmpty())
        return {};
    const QString path = DataPaths::MapPath(configured);
    return QFileInfo(path).isFile() ? path : QString();
}

namespace PingCommand {

bool IsValidAddress(const QString& address) {
    // Host names (RFC 1123 letters, digits, dots and hyphens), IPv4, and IPv6
    // with an optional zone; a leading '-' would read as an option.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9.:%_-]{1,253}$"));
    // The pattern allows hyphens anywhere, so a leading one has to be refused separately.
    if (address.isEmpty() || address.startsWith(QLatin1Char('-')))
        return false;
    return allowed.match(address).hasMatch();
}

QStringList Arguments(const QString& address, int count, int timeoutMs) {
    if (!IsValidAddress(address))
        return {};
    const int replies = std::max(1, count);
    // The system's ping takes whole seconds per reply.
    const int seconds = std::max(1, (std::max(0, timeoutMs) + 999) / 1000);
    // The "--" ends ping's options, so what follows is read as the target.
    return {QStringLiteral("-c"),     QString::number(replies), QStringLiteral("-W"),
            QString::number(seconds), QStringLiteral("--"),     address};
}

} // namespace PingCommand

bool PingProgramInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty();
}

bool DoPingCommand(const QString& address, int count, int timeoutMs) {
    const QString target = address.trimmed();
    const QStringList arguments = PingCommand::Arguments(target, count, timeoutMs);
    if (arguments.isEmpty()) {
        AppLog::Warning(QStringLiteral("Ping refused: \"%1\" is not an address.").arg(address));
        return false;
    }
    const QString ping = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (ping.isEmpty()) {
        AppLog::Warning(QStringLiteral("Cannot ping %1: no ping program.").arg(target));
        return false;
    }
    QProcess process;
    process.setProgram(ping);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted()) {
        AppLog::Warning(QStringLiteral("Cannot ping %1: %2").arg(target, process.errorString()));
        return false;
    }
    // Every reply may take its whole time-out, plus a second between requests.
    const int replies = std::max(1, count);
    // For 4 replies at 1500 ms this is 4 * (1500 + 1000) + 2000 = 12000 ms.
    const int limit = replies * (std::max(1000, timeoutMs) + 1000) + 2000;
    if (!WaitForEnd(process, limit)) {
        AppLog::Warning(QStringLiteral("Ping of %1 did not end in time.").arg(target));
        return false;
    }
    // Ping exits with 0 when at least one reply came, so some lost replies still count as
    // answered.
    const bool answered = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    AppLog::Info(
        QStringLiteral("Ping %1: %2")
            .arg(target, answered ? QStringLiteral("answered") : QStringLiteral("no answer")));
    return answered;
}

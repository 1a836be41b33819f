#pragma once
// Outside programs: started with a program and an argument list, never a
// command line for a shell, so no text the operator types can run anything.
#include <QString>
#include <QStringList>

class QWidget;

class CAppLauncher {
public:
    // How Launch treats the started program.
    static constexpr int kLaunchAndWait = 0;  // returns when the program has ended
    static constexpr int kLaunchDetached = 1; // returns once it runs

    // While a program runs with kLaunchAndWait the owner window takes no
    // input, so the operator cannot start it a second time meanwhile.
    explicit CAppLauncher(QWidget* owner = nullptr);

    // Starts `program` (a path or a name; Windows names such as "Discover402IPs.exe"
    // are looked up without their ".exe" beside this program and on the PATH).
    // The show state is the original's window show code; programs place their
    // own windows here. With kLaunchAndWait the events keep flowing until the
    // program ends or `timeoutMs` (0: no limit) has passed; the answer is true
    // when it ended normally, whatever its exit code. With kLaunchDetached the
    // answer is whether it started.
    bool Launch(const QString& program, const QStringList& arguments = {},
                const QString& workingDir = {}, int showState = 5, int launchMode = kLaunchAndWait,
                int timeoutMs = 0);

    // Exit code of the last program that ended; -1 when none did.
    int GetExitCode() const { return m_exitCode; }

    // The executable that `program` stands for here; empty when there is none.
    static QString ResolveProgram(const QString& program);

private:
    QWidget* m_owner;
    int m_exitCode = -1;
};

// Pings `address` `count` times, waiting up to `timeoutMs` for each reply;
// true when it answered. Only a host name or an IP address is accepted.
bool DoPingCommand(const QString& address, int count, int timeoutMs);
// Whether the system's ping program is on the path.
bool PingProgramInstalled();

// The host's folder `name` ("Data Files", "Persistence"): the setting
// "paths/<name>" when it names a folder, else `name` inside `startFolder`,
// else inside the data root. Answered with a trailing '/'; empty when none
// of them exists.
QString FindVXDir(const QString& name, const QString& startFolder = {});
// The host's program: the setting "paths/VXExe" when that file exists; empty
// otherwise (the host does not run on this computer).
QString FindVXExe();

namespace PingCommand {
// A host name, an IPv4 or an IPv6 address; nothing that a program could take
// for an option.
bool IsValidAddress(const QString& address);
// The arguments handed to the system's ping; empty when the address is refused.
QStringList Arguments(const QString& address, int count, int timeoutMs);
} // namespace PingCommand

#pragma once
// Instances of the program itself, run as processes on one computer: each
// with its own host emulator, all on one data root and one settings store.
#include "hostsim.h"
#include "support/pumpuntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>

// Start-up and close each take about a second; a loaded machine takes a few.
inline constexpr double kBoundSeconds = 15.0;

// The environment of instances that share the data root "data" and the
// settings store under `root`, on an off-screen desktop of the screen given.
inline QProcessEnvironment InstanceEnvironment(const QTemporaryDir& root, const QRect& screen) {
    EXPECT_TRUE(root.isValid());
    QFile screens(root.filePath(QStringLiteral("screens.json")));
    EXPECT_TRUE(screens.open(QIODevice::WriteOnly));
    screens.write(QStringLiteral("{\"screens\": [{\"name\": \"Desk\", \"x\": %1, \"y\": %2, "
                                 "\"width\": %3, \"height\": %4}]}")
                      .arg(screen.x())
                      .arg(screen.y())
                      .arg(screen.width())
                      .arg(screen.height())
                      .toUtf8());
    screens.close();
    const QString data = root.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("VEXLAR_DATA"), data);
    environment.insert(QStringLiteral("VEXLAR_DMS_DATA"), root.filePath(QStringLiteral("dms")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + screens.fileName());
    return environment;
}

// One instance: its host, which signs it on, and the process, whose output
// (its log) is kept.
class ProgramInstance {
public:
    explicit ProgramInstance(const QProcessEnvironment& environment) {
        HostSimOptions options;
        options.code = 43;
        options.collection = QStringLiteral("Part A");
        options.fullName = QStringLiteral("Test Tracker");
        options.quiet = true;
        options.timeoutSeconds = kBoundSeconds;
        m_host = std::make_unique<HostSim>(options, [](const QString&) {});
        QString error;
        EXPECT_TRUE(m_host->Listen(&error)) << error.toStdString();
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // A test ended by force (its time-out) leaves no instance behind to
        // hold the program's port for the next.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QObject::connect(&m_process, &QProcess::readyRead,
                         [this] { m_output += m_process.readAll(); });
        m_process.start(QStringLiteral(VANTOREL_PROGRAM),
                        {QStringLiteral("--host=127.0.0.1:%1").arg(m_host->Port()),
                         QStringLiteral("--instrument=Tracker"), QStringLiteral("--simulate")});
        PumpUntil([this] { return m_process.state() != QProcess::Starting; }, kBoundSeconds);
        EXPECT_EQ(m_process.state(), QProcess::Running) << m_process.errorString().toStdString();
        m_pid = m_process.processId();
    }
    ~ProgramInstance() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    ProgramInstance(const ProgramInstance&) = delete;
    ProgramInstance& operator=(const ProgramInstance&) = delete;

    qint64 Pid() const { return m_pid; }
    bool InterfaceReady() const { return m_host->IsInterfaceReady(); }

    // The host's text command, once the instance has ended it (whether done
    // or refused).
    bool Command(const QString& text) {
        const int before = Completed();
        QString error;
        EXPECT_TRUE(
            m_host->Send(QStringLiteral("VXIPMPCommandString command=\"%1\"").arg(text), &error))
            << error.toStdString();
        return PumpUntil([&] { return Completed() > before; }, kBoundSeconds);
    }

    // A packet from the host, as hostsim writes it.
    bool Send(const QString& packet) {
        QString error;
        const bool sent = m_host->Send(packet, &error);
        EXPECT_TRUE(sent) << error.toStdString();
        return sent;
    }

    // The program's own close: the host asks it to close.
    bool Close() {
        RequestClose();
        return Closed();
    }
    // The host asks the program to close; Closed waits for its end.
    void RequestClose() { Send(QStringLiteral("VXIPCloseRequest")); }
    bool Closed() {
        const bool ended = PumpUntil([this] { return Ended(); }, kBoundSeconds);
        m_output += m_process.readAll();
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    bool Ended() const { return m_process.state() == QProcess::NotRunning; }
    // Whether a line of the log holds the text.
    bool Logged(const QString& text) const { return !Log().filter(text).isEmpty(); }

    QStringList Log() const {
        return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    int Completed() const { return m_host->Completions(2) + m_host->Completions(3); }

    std::unique_ptr<HostSim> m_host;
    QProcess m_process;
    QByteArray m_output;
    qint64 m_pid = 0;
};

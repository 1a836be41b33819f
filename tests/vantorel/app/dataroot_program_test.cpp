// The program itself, started in a folder of its own with a data root given
// relative to it: it keeps its files under that root as given, once, saves
// its settings there at its close and reads them back at its next start.
#include "hostsim.h"
#include "support/pumpuntil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>

namespace datarootprogram {

// Start-up and close each take about a second; a loaded machine takes a few.
constexpr double kBoundSeconds = 15.0;
const QString kRelativeRoot = QStringLiteral("out/x/data");

// One run of the program under its host, from start-up to the host's close;
// what it logged.
QStringList RunOnce(const QString& folder, const QProcessEnvironment& environment) {
    HostSimOptions options;
    options.code = 43;
    options.collection = QStringLiteral("Part A");
    options.fullName = QStringLiteral("Test Tracker");
    options.quiet = true;
    options.timeoutSeconds = kBoundSeconds;
    HostSim host(options, [](const QString&) {});
    QString error;
    EXPECT_TRUE(host.Listen(&error)) << error.toStdString();
    QProcess program;
    program.setWorkingDirectory(folder);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QByteArray output;
    QObject::connect(&program, &QProcess::readyRead, [&] { output += program.readAll(); });
    program.start(QStringLiteral(VANTOREL_PROGRAM),
                  {QStringLiteral("--host=127.0.0.1:%1").arg(host.Port()),
                   QStringLiteral("--instrument=Tracker"), QStringLiteral("--simulate")});
    EXPECT_TRUE(PumpUntil([&] { return host.IsInterfaceReady(); }, kBoundSeconds))
        << output.toStdString();
    EXPECT_TRUE(host.Send(QStringLiteral("VXIPCloseRequest"), &error)) << error.toStdString();
    EXPECT_TRUE(PumpUntil([&] { return program.state() == QProcess::NotRunning; }, kBoundSeconds));
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
    output += program.readAll();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(DataRootProgram, ARelativeDataRootKeepsTheSettingsFromOneRunToTheNext) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("VEXLAR_DATA"), kRelativeRoot);
    environment.insert(QStringLiteral("VEXLAR_DMS_DATA"), QStringLiteral("out/x/dms"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString persistence =
        QDir(folder.filePath(kRelativeRoot)).filePath(QStringLiteral("Persistence"));

    const QStringList first = RunOnce(folder.path(), environment);
    const QString joined = first.join(QLatin1Char('\n'));
    EXPECT_FALSE(joined.contains(QStringLiteral("Cannot open"))) << joined.toStdString();
    const QStringList saved = first.filter(QStringLiteral("Settings saved to "));
    ASSERT_EQ(saved.size(), 1) << joined.toStdString();
    const QString path =
        saved[0].mid(saved[0].indexOf(QStringLiteral("Settings saved to ")) + 18).trimmed();
    EXPECT_EQ(QFileInfo(path).absolutePath(), persistence);
    EXPECT_GT(QFileInfo(path).size(), 0);
    const QDateTime written = QFileInfo(path).lastModified();

    // The next start reads them back, whole, from the same file.
    const QStringList second = RunOnce(folder.path(), environment);
    const QString secondJoined = second.join(QLatin1Char('\n'));
    EXPECT_TRUE(second.filter(QStringLiteral("Settings read from ")).join(QString()).endsWith(path))
        << secondJoined.toStdString();
    EXPECT_FALSE(secondJoined.contains(QStringLiteral("could not be read")))
        << secondJoined.toStdString();
    const QStringList savedAgain = second.filter(QStringLiteral("Settings saved to "));
    ASSERT_EQ(savedAgain.size(), 1) << secondJoined.toStdString();
    EXPECT_TRUE(savedAgain[0].trimmed().endsWith(path)) << savedAgain[0].toStdString();
    EXPECT_GE(QFileInfo(path).lastModified(), written);
    // Nothing was written under the root joined to itself.
    EXPECT_FALSE(QDir(folder.filePath(kRelativeRoot + QLatin1Char('/') + kRelativeRoot)).exists());
}

} // namespace datarootprogram

// The hostsim program itself: listens on a free port, runs its script
// against an instrument in this process, prints the summary and ends with
// the exit code.
#include "framework/waits.h"
#include "support/pumpuntil.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/vxinstbase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Signs on and then sends a measurement of the given number of points.
class SigningInstrument : public VXInstBase {
public:
    // Has to be set before the instrument connects, because the sign-on handler reads it; 0 means
    // that only the flags are sent.
    int measuredPoints = 0;

    // The flags go out first and do not depend on measuredPoints, so the runs without a
    // measurement still have a packet from the instrument to look for in the output.
    void OnSignOnAcknowledged(CObject*) override {
        VXIPFlags flags;
        flags.flag1 = 5;
        flags.flag2 = 1;
        GetQuickSock()->SendPacket(flags);
        if (measuredPoints > 0) {
            VXIPMeasurement measurement;
            // The observations keep their default values: only their number matters, and it comes
            // back in the summary as the points measured.
            measurement.data.resize(std::size_t(measuredPoints));
            GetQuickSock()->SendPacket(measurement);
        }
    }
};

// The exit code starts at -1, which is none of the codes the tests expect from the program.
struct SessionResult {
    int exitCode = -1;
    QStringList lines;
};

// Plays one whole session: writes the script, starts the program, learns the port from its output,
// connects the instrument and waits for the program to end. The checks inside are EXPECTs because
// the function returns a value, so a failed step is recorded and the run goes on.
SessionResult RunHostSim(const QStringList& script, const QStringList& extraArguments,
                         int measuredPoints = 0) {
    SessionResult run;
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString scriptPath = dir.filePath(QStringLiteral("session.txt"));
    QFile file(scriptPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(script.join(QLatin1Char('\n')).toUtf8());
    // Closing flushes the buffered text; without it the program could read an empty or partial
    // script.
    file.close();

    QProcess hostsim;
    QByteArray out;
    // Output arrives in pieces of any size, so it is gathered here and searched as a whole.
    QObject::connect(&hostsim, &QProcess::readyReadStandardOutput,
                     [&] { out += hostsim.readAllStandardOutput(); });
    hostsim.start(QStringLiteral(HOSTSIM_PROGRAM),
                  QStringList{QStringLiteral("--code"), QStringLiteral("214"),
                              QStringLiteral("--script"), scriptPath, QStringLiteral("--timeout"),
                              QStringLiteral("5")} +
                      extraArguments);
    static const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    EXPECT_TRUE(PumpUntil([&] { return listening.match(QString::fromUtf8(out)).hasMatch(); }));
    // The port is not known beforehand, so it comes from the printed line. Without a match the
    // captured text is empty and the port becomes 0.
    const int port = listening.match(QString::fromUtf8(out)).captured(1).toInt();

    SigningInstrument instrument;
    instrument.measuredPoints = measuredPoints;
    instrument.m_hostAddress = QStringLiteral("127.0.0.1");
    instrument.m_port = port;
    EXPECT_TRUE(instrument.ConnectToVX());
    EXPECT_TRUE(instrument.ActivateInstQuickSock());
    // The instrument lives in this process, so its events must keep running while the program
    // works through the script; a blocking wait would leave the sign-on unanswered.
    EXPECT_TRUE(PumpUntil([&] { return hostsim.state() == QProcess::NotRunning; }));
    // Takes what was still unread when the process ended, such as the summary. Text already read
    // by the handler is not returned again, so nothing is doubled.
    out += hostsim.readAllStandardOutput();
    run.exitCode = hostsim.exitCode();
    run.lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

TEST(HostSimProgram, ScriptRunsToItsEndWithSummaryAndExitCodeZero) {
    // The first request is refused with code 3, which counts as failed in the summary, but the
    // script expects just that, so the exit code stays 0. The second request has no completion
    // when the script closes, hence #2 in the open list.
    const SessionResult run =
        RunHostSim({QStringLiteral("# sign on, one refused request, one left open"),
                    QStringLiteral("wait ready"), QStringLiteral("VXIPGetMeasProfileList"),
                    QStringLiteral("expect completion 3"), QStringLiteral("VXIPPointAt"),
                    QStringLiteral("close")},
                   {});
    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    // QStringList::contains compares whole lines, so field order and spacing must match exactly.
    EXPECT_TRUE(run.lines.contains(QStringLiteral("<- VXIPFlags flag1=5 flag2=1")));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("<- VXIPProcessCompleted #1 code=3")));
    EXPECT_TRUE(
        run.lines.contains(QStringLiteral("summary: completions done 0, failed 1, negative 0")));
    EXPECT_TRUE(
        run.lines.contains(QStringLiteral("summary: requests left open 1 (#2 VXIPPointAt)")));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("summary: unsolicited completions 0")));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("summary: failed expectations 0")));
}

TEST(HostSimProgram, FailedExpectationGivesExitCodeOneAndJsonLines) {
    // The request completes with 3 while the script expects 2. That mismatch alone turns the exit
    // code to 1, and the message names the third script line.
    const SessionResult run =
        RunHostSim({QStringLiteral("wait ready"), QStringLiteral("VXIPSetUnits"),
                    QStringLiteral("expect completion 2")},
                   {QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1) << run.lines.join('\n').toStdString();
    EXPECT_TRUE(run.lines.contains(
        QStringLiteral("{\"dir\":\"in\",\"class\":\"VXIPProcessCompleted\",\"request\":1,"
                       "\"fields\":{\"code\":3}}")));
    // This message is plain text even though the run asks for JSON.
    EXPECT_TRUE(run.lines.contains(
        QStringLiteral("FAILED line 3: request #1 completed with 3, expected 2")));
}

TEST(HostSimProgram, QuietSessionPrintsNoPacketsButCountsThemInTheSummary) {
    // The last argument makes the instrument send a measurement of three observations, which the
    // summary must count although no packet line is printed.
    const SessionResult run =
        RunHostSim({QStringLiteral("wait ready"), QStringLiteral("VXIPGetMeasProfileList"),
                    QStringLiteral("expect completion 3"), QStringLiteral("close")},
                   {QStringLiteral("--quiet")}, 3);
    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    for (const QString& line : run.lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("<- ")) ||
                     line.startsWith(QStringLiteral("-> ")))
            << line.toStdString();
    }
    EXPECT_TRUE(run.lines.contains(QStringLiteral("connected")));
    EXPECT_TRUE(
        run.lines.contains(QStringLiteral("summary: completions done 0, failed 1, negative 0")));
    // Filters by substring because the counts follow on the same line; exactly one such line may
    // exist.
    const QStringList counts = run.lines.filter(QStringLiteral("summary: packets received "));
    ASSERT_EQ(counts.size(), 1) << run.lines.join('\n').toStdString();
    // Each class is looked for separately, so the test does not fix the order or the separators of
    // the counts.
    for (const char* expected :
         {"VXIPFlags 1", "VXIPMeasurement 1", "VXIPProcessCompleted 1", "VXIPSignOn 1"})
        EXPECT_TRUE(counts.first().contains(QLatin1String(expected))) << expected;
    EXPECT_TRUE(run.lines.contains(QStringLiteral("summary: points measured 3")));
}

TEST(HostSimProgram, ScriptErrorIsReportedWithItsLineAndExitCodeTwo) {
    QProcess hostsim;
    QTemporaryDir dir;
    const QString scriptPath = dir.filePath(QStringLiteral("bad.txt"));
    QFile file(scriptPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("wait ready\nVXIPFlags flag9=1\n");
    file.close();
    // No instrument connects here: the program has to end by itself on the bad script.
    hostsim.start(QStringLiteral(HOSTSIM_PROGRAM), {QStringLiteral("--script"), scriptPath});
    ASSERT_TRUE(PumpUntil([&] { return hostsim.state() == QProcess::NotRunning; }));
    EXPECT_EQ(hostsim.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(hostsim.readAllStandardOutput())
                    .contains(QStringLiteral("line 2: VXIPFlags has no field flag9")));
}

} // namespace

// The host's hostile numbers through the host emulator against the program on
// the simulated tracker: each command that takes a number ends 3, the session
// goes on, and the host's close ends the program even while a command waits
// to retry.
#include "simulatedprogramkit.h"

using namespace apptest;

namespace {

QString TextCommand(const QString& text) {
    return QStringLiteral("VXIPMPCommandString command=\"%1\"").arg(text);
}

} // namespace

using HostNumbersProgramTest = AppTest;

TEST_F(HostNumbersProgramTest, EveryHostileNumberEndsThreeAndTheCloseEndsTheProgram) {
    const QStringList commands = {
        QStringLiteral("Time Out %1"),
        QStringLiteral("Retry Wait %1"),
        QStringLiteral("ADM Timeout %1"),
        QStringLiteral("ADM Search Radius %1"),
        QStringLiteral("ADM Reset %1"),
        QStringLiteral("Jog Up %1"),
        QStringLiteral("API DI iVision Multi-SMR Timeout Seconds %1"),
        QStringLiteral("API DI iVision Teach Meas Iterations %1"),
        QStringLiteral("Send Robot Go %1"),
        QStringLiteral("Wait For Robot Position Reached %1"),
        QStringLiteral("Set Line Scan Thinning Factor %1"),
        QStringLiteral("Go To Sleep, Wake Up From Now %1, 0::0::1"),
        QStringLiteral("Set Profile 'Spatial Scan To VX' 'Increment' to %1"),
    };
    QStringList script = {QStringLiteral("wait ready"), QStringLiteral("wait interface")};
    for (const QString& command : commands)
        for (const char* value : {"inf", "nan", "-1", "abc", "1e308"})
            script << TextCommand(command.arg(QLatin1String(value)))
                   << QStringLiteral("expect completion 3");
    // With retry on and the longest wait, a failing command waits to retry
    // when the host asks to close: the close ends the wait and the program.
    script << TextCommand(QStringLiteral("Retry On")) << QStringLiteral("expect completion 2")
           << TextCommand(QStringLiteral("Retry Wait 3600"))
           << QStringLiteral("expect completion 2")
           << QStringLiteral("VXIPMPCommandString #900 command=\"Set Targ No Such Target\"")
           << QStringLiteral("VXIPCloseRequest #901") << QStringLiteral("expect completion 2 #901")
           << QStringLiteral("expect completion 3 #900") << QStringLiteral("wait closed")
           << QStringLiteral("close");
    Host host(43, script);
    {
        CVantorelApp app;
        // A free remote-control port: the program's own belongs to the program run
        // as itself.
        app.udpServerPort = 0;
        EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    }
    ASSERT_TRUE(host.Finished());
    EXPECT_EQ(host.sim->ExitCode(), 0) << host.sim->Summary().join('\n').toStdString();
    EXPECT_EQ(host.sim->FailedExpectations(), 0);
    EXPECT_TRUE(host.sim->OpenRequests().isEmpty())
        << QStringList(host.sim->OpenRequests().values()).join(' ').toStdString();
    EXPECT_EQ(host.sim->UnsolicitedCompletions(), 0);
    EXPECT_EQ(host.sim->Completions(3), 5 * int(commands.size()) + 1);
}

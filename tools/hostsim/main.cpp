// hostsim: stands in for the host. Listens for the instrument program (or
// starts it with the host link's command line), signs it on, runs a script
// and prints every packet; ends with a summary and an exit code.
#include "hostsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace {

void Print(const QString& line) {
    // Qt strings are UTF-16 and stdio writes bytes, so the line goes out as UTF-8. The temporary
    // byte array lives until the end of this statement, which is long enough for fputs.
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // When stdout is a pipe or a file it is buffered in blocks; flushing after each line lets a
    // reader follow the session live and keeps these lines in order with those of a started
    // program, which writes to the same stdout.
    std::fflush(stdout);
}

} // namespace

// Setup runs in a fixed order: listen, load the script, start the program, connect the handlers,
// enter the event loop. Listening comes first because port 0 becomes a real number only then, and
// the program needs that number on its command line. A setup step that fails prints its reason and
// returns 2.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hostsim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Host emulator for the instrument program"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (default: a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption code(QStringLiteral("code"),
                                  QStringLiteral("Host instrument-type code of the sign-on."),
                                  QStringLiteral("code"), QStringLiteral("0"));
    const QCommandLineOption number(QStringLiteral("number"),
                                    QStringLiteral("Second number of the sign-on."),
                                    QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption text1(QStringLiteral("text1"), QStringLiteral("First sign-on text."),
                                   QStringLiteral("text"));
    const QCommandLineOption text2(QStringLiteral("text2"), QStringLiteral("Second sign-on text."),
                                   QStringLiteral("text"));
    const QCommandLineOption collection(QStringLiteral("collection"),
                                        QStringLiteral("The instrument's collection."),
                                        QStringLiteral("name"));
    const QCommandLineOption index(QStringLiteral("index"),
                                   QStringLiteral("The instrument's array index."),
                                   QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption fullName(QStringLiteral("full-name"),
                                      QStringLiteral("The instrument's full name."),
                                      QStringLiteral("name"));
    const QCommandLineOption instrument(QStringLiteral("instrument"),
                                        QStringLiteral("Instrument name given to --start."),
                                        QStringLiteral("name"), QStringLiteral("Tracker"));
    const QCommandLineOption script(QStringLiteral("script"),
                                    QStringLiteral("Script to run once connected."),
                                    QStringLiteral("file"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Seconds a wait of the script may take."),
                                     QStringLiteral("s"), QStringLiteral("10"));
    // Declared without a value name, this is a plain switch, read with isSet; the options above
    // take a value and are read with value.
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print packets as JSON lines."));
    const QCommandLineOption quiet(
        QStringLiteral("quiet"),
        QStringLiteral("Print no packets, only the session's events, the summary and counts."));
    const QCommandLineOption start(
        QStringLiteral("start"),
        QStringLiteral("Start this instrument program; arguments after -- go to it."),
        QStringLiteral("program"));
    parser.addOptions({port, code, number, text1, text2, collection, index, fullName, instrument,
                       script, timeout, json, quiet, start});
    parser.addPositionalArgument(QStringLiteral("args"),
                                 QStringLiteral("Further arguments of the started program."),
                                 QStringLiteral("[-- args...]"));
    // Ends the process itself on --help or an unknown option, so nothing is opened or started in
    // those cases.
    parser.process(app);

    HostSimOptions options;
    // Text that is not a number reads as 0, which here asks for a free port.
    options.port = quint16(parser.value(port).toUInt());
    options.code = WORD(parser.value(code).toUInt());
    options.number = WORD(parser.value(number).toUInt());
    options.text1 = parser.value(text1);
    options.text2 = parser.value(text2);
    options.collection = parser.value(collection);
    options.arrayIndex = parser.value(index).toInt();
    options.fullName = parser.value(fullName);
    options.json = parser.isSet(json);
    options.quiet = parser.isSet(quiet);
    options.timeoutSeconds = parser.value(timeout).toDouble();

    HostSim sim(options, Print);
    QString error;
    if (!sim.Listen(&error)) {
        Print(QStringLiteral("cannot listen: %1").arg(error));
        return 2;
    }
    Print(QStringLiteral("listening on port %1").arg(sim.Port()));

    if (parser.isSet(script)) {
        QFile file(parser.value(script));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Print(QStringLiteral("cannot read %1").arg(file.fileName()));
            return 2;
        }
        QStringList lines;
        QTextStream in(&file);
        while (!in.atEnd())
            lines.append(in.readLine());
        if (!sim.LoadScript(lines, &error)) {
            Print(QStringLiteral("%1: %2").arg(file.fileName(), error));
            return 2;
        }
    }

    // Exists even without --start; its state is then NotRunning, which the handlers below rely on.
    QProcess program;
    if (parser.isSet(start)) {
        // The instrument program's command line (docs/command-line.md).
        QStringList arguments{QStringLiteral("--host=127.0.0.1:%1").arg(sim.Port()),
                              QStringLiteral("--instrument=%1").arg(parser.value(instrument))};
        // Whatever follows -- on the emulator's command line is positional, so "-- --verbose"
        // reaches the program unread, after the two arguments built here.
        arguments += parser.positionalArguments();
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        // The program ends with the emulator, however the emulator ends: a
        // program left behind would keep its ports from the next.
        program.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // The child process modifier must be set by now: it runs in the child between fork and
        // exec, and the death signal it asks for survives the exec.
        program.start(parser.value(start), arguments);
        // Blocks without running the event loop; a connection made this early waits in the
        // listening socket's queue until app.exec.
        if (!program.waitForStarted()) {
            Print(QStringLiteral("cannot start %1: %2")
                      .arg(parser.value(start), program.errorString()));
            return 2;
        }
        Print(QStringLiteral("started %1 (process %2)")
                  .arg(parser.value(start))
                  .arg(program.processId()));
    }

    // A program that ends before it ever connected ends the session.
    QObject::connect(&program, &QProcess::finished, &app, [&](int exitCode) {
        // The waits in the handler below make the program emit this same signal; once the session
        // is finished, the exit code is that handler's to set.
        if (!sim.IsConnected() && !sim.IsFinished()) {
            Print(QStringLiteral("%1 ended with %2 before connecting")
                      .arg(parser.value(start))
                      .arg(exitCode));
            app.exit(2);
        }
    });
    QObject::connect(&sim, &HostSim::finished, &app, [&] {
        if (program.state() != QProcess::NotRunning) {
            // Taken now because processId returns 0 once the program has ended, and the last
            // message still needs it.
            const qint64 pid = program.processId();
            // Asked to close, the program ends by itself once it has saved
            // its settings; it is stopped only when it does not.
            if (sim.CloseRequested() &&
                program.waitForFinished(int(options.timeoutSeconds * 1000)) &&
                program.exitStatus() == QProcess::NormalExit) {
                Print(QStringLiteral("%1 ended with exit code %2")
                          .arg(parser.value(start))
                          .arg(program.exitCode()));
            } else if (program.state() != QProcess::NotRunning) {
                // SIGTERM first, then SIGKILL if the program is still running after 5 seconds.
                // This branch is reached at once when no close was requested, since the && above
                // then skips the wait, or after a wait that ran out: 10 seconds by default.
                program.terminate();
                if (!program.waitForFinished(5000))
                    program.kill();
                Print(QStringLiteral("stopped process %1").arg(pid));
            }
        }
        // The result comes from the script's expectations alone; the program's own exit code is
        // printed but does not change it.
        app.exit(sim.ExitCode());
    });
    return app.exec();
}

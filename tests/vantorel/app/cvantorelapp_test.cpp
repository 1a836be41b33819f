// The program started in-process against the host emulator over loopback:
// sign-on, the simulated tracker, a measurement the host asks for, closing,
// and what the next start finds in the settings file.
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/tkruserbox.h"
#include "simulatedprogramkit.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace apptest;

namespace {

// The %1 is filled with the profile name. Names are quoted because they may contain spaces, as
// "Part A" does. With wait=true the completion comes after the measurement; a later test sends the
// same request with wait=false.
const QString kMeasure =
    QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" group=\"G1\" target=\"p1\" "
                   "profileName=\"%1\" measure=true wait=true");

// The host's script for one request and an orderly end. The code belongs to the measurement only:
// 2 when it was made, 3 for an unknown profile. The second completion answers the close request
// and is 2 either way.
QStringList MeasureThenClose(const QString& profile, int code) {
    return {QStringLiteral("wait ready"),
            QStringLiteral("wait interface"),
            kMeasure.arg(profile),
            QStringLiteral("expect completion %1").arg(code),
            QStringLiteral("VXIPCloseRequest"),
            QStringLiteral("expect completion 2"),
            QStringLiteral("close")};
}

// A missing or non-array value gives an empty list, and an item that isn't a string gives an empty
// text, so a malformed packet fails a comparison rather than stopping the test here.
QStringList Strings(const QJsonValue& value) {
    QStringList texts;
    for (const QJsonValue& item : value.toArray())
        texts << item.toString();
    return texts;
}

// One code for each packet, in the order given, so comparing with a list such as {2} checks the
// number of packets and the code together. A packet without a code counts as 0.
QList<int> Codes(const QList<QJsonObject>& packets) {
    QList<int> codes;
    for (const QJsonObject& packet : packets)
        codes << packet.value(QStringLiteral("code")).toInt();
    return codes;
}

} // namespace

using StartUpTest = AppTest;

TEST_F(StartUpTest, SignsOnAsTheSimulatorMeasuresForTheHostAndSavesTheSettings) {
    // The host is declared before the program and so outlives it, which keeps the other end of the
    // link there while the program shuts down.
    Host host(43, MeasureThenClose(QStringLiteral("Single Pt. To VX"), 2));
    int trackerType = -1;
    // The service is asked while the main window is up, because the program no longer exists when
    // the checks run. If the window never appeared, the -1 would remain and fail the check.
    DialogScript main(CVantorelDlg::IDD, [&](Dialog&) {
        trackerType = VantorelApp::TrackerService()->GetTrackerType();
    });
    {
        CVantorelApp app;
        // A free remote-control port: the program's own belongs to the program run
        // as itself.
        app.udpServerPort = 0;
        EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    }
    ASSERT_TRUE(host.Finished());
    // The emulator's exit code covers the whole script, including its expected completions. Its
    // summary is printed when a step failed.
    EXPECT_EQ(host.sim->ExitCode(), 0) << host.sim->Summary().join('\n').toStdString();
    // Code 43 is an emScon tracker; the simulate option makes it the simulator.
    EXPECT_EQ(trackerType, 5);

    const QList<QJsonObject> flags = host.Sent(QStringLiteral("VXIPFlags"));
    ASSERT_EQ(flags.size(), 1);
    EXPECT_EQ(flags[0].value(QStringLiteral("flag1")).toInt(), 5);
    EXPECT_EQ(flags[0].value(QStringLiteral("flag2")).toInt(), 1);

    // The hardware report, then the interface is ready.
    const QList<QJsonObject> reports = host.Sent(QStringLiteral("VXIPInstReportItem"));
    // Stops the test before the first report is indexed; an empty list has no element 0.
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_TRUE(reports[0]
                    .value(QStringLiteral("title"))
                    .toString()
                    .startsWith(QStringLiteral("Simulation ")));
    EXPECT_EQ(Strings(reports[0].value(QStringLiteral("lines"))).value(0),
              QStringLiteral("VX Laser Tracker Driver v. 2023.05.12"));
    EXPECT_EQ(host.Sent(QStringLiteral("VXIPInterfaceReady")).size(), 1);
    const QStringList classes = host.Classes();
    // indexOf gives -1 for a class that never came, which would pass as the smaller position. The
    // checks above have already shown that both classes were received.
    EXPECT_LT(classes.indexOf(QStringLiteral("VXIPInstReportItem")),
              classes.indexOf(QStringLiteral("VXIPInterfaceReady")));

    const QList<QJsonObject> initiated = host.Sent(QStringLiteral("VXIPMeasurementInitiated"));
    // The names the host asked for must come back unchanged in the announcement, and again in the
    // point itself, apart from the profile, which is checked here only.
    ASSERT_EQ(initiated.size(), 1);
    EXPECT_EQ(initiated[0].value(QStringLiteral("collection")).toString(),
              QStringLiteral("Part A"));
    EXPECT_EQ(initiated[0].value(QStringLiteral("group")).toString(), QStringLiteral("G1"));
    EXPECT_EQ(initiated[0].value(QStringLiteral("target")).toString(), QStringLiteral("p1"));
    EXPECT_EQ(initiated[0].value(QStringLiteral("profile")).toString(),
              QStringLiteral("Single Pt. To VX"));

    const QList<QJsonObject> points = host.Sent(QStringLiteral("VXIPMeasurement"));
    // A single point for a single request; the size is asserted because the reference below needs
    // an element to refer to.
    ASSERT_EQ(points.size(), 1);
    const QJsonObject& point = points[0];
    EXPECT_EQ(point.value(QStringLiteral("collection")).toString(), QStringLiteral("Part A"));
    EXPECT_EQ(point.value(QStringLiteral("group")).toString(), QStringLiteral("G1"));
    EXPECT_EQ(point.value(QStringLiteral("pointName")).toString(), QStringLiteral("p1"));
    // The note lines of a simulated point, signed on as an emScon tracker:
    // no distance line, the reflector by its name, then the acquisition's
    // description.
    const QStringList golden = {
        QStringLiteral("^Simulation:$"),
        QStringLiteral("^Reflector '1\\.5\" Tkr Nest'$"),
        QStringLiteral("^Target 'SMR: 1\\.5\" Tkr Nest'$"),
        QStringLiteral("^RMS Error \\d+\\.\\d{6} in$"),
        QStringLiteral("^Weather:T=\\d\\d\\.\\dF,P=\\d\\d\\.\\dinHg,H=\\d\\d\\.\\d%$"),
        QStringLiteral("^Level Compensation \\(Sim\\) is OFF$"),
        QStringLiteral("^Discrete Point Parameters:$"),
        QStringLiteral("^Start Trigger= button/delay$"),
        QStringLiteral("^Delay Before Meas=0\\.000000$"),
        QStringLiteral("^Points=1$"),
        QStringLiteral("^Samples/Pt\\.=50$"),
        QStringLiteral("^PPM Tolerance=20\\.000000$"),
        QStringLiteral("^Sample Rate \\(Hz\\)=100\\.000000$"),
        QStringLiteral("^Front/Back=False$"),
        QStringLiteral("^Auto-Outlier Rejection=False$"),
        QStringLiteral("^Auto-Outlier Threshold \\(Sigma\\)=3\\.000000$"),
    };
    const QStringList notes = Strings(point.value(QStringLiteral("notes")));
    // The sizes are compared first, so that the loop, which runs over the expected lines, can't
    // read past the end of the notes. It also catches extra lines that no pattern would look at.
    ASSERT_EQ(notes.size(), golden.size()) << notes.join('|').toStdString();
    // Patterns are used because the error and the weather vary: only their digits and units are
    // fixed, as in "RMS Error 0.000123 in". The anchors make each pattern cover the whole line.
    for (int i = 0; i < golden.size(); ++i)
        EXPECT_TRUE(QRegularExpression(golden[i]).match(notes[i]).hasMatch())
            << "line " << i << ": " << notes[i].toStdString();
    const QJsonArray items = point.value(QStringLiteral("data")).toArray();
    ASSERT_EQ(items.size(), 1);
    // The simulated distance isn't a fixed number, so the test asks only that it is positive. A
    // missing field would read as 0 and fail.
    EXPECT_GT(items[0].toObject().value(QStringLiteral("distance")).toDouble(), 0.0);

    // Each list holds a single 2: the measurement is reported done once and the process completed
    // once, with no second packet of either class.
    EXPECT_EQ(Codes(host.Sent(QStringLiteral("VXIPMeasurementDone"))), QList<int>{2});
    EXPECT_EQ(Codes(host.Sent(QStringLiteral("VXIPProcessCompleted"))), QList<int>{2});
    // The file carries the simulator's name and not the emScon one, which shows that the settings
    // were saved under the type chosen by the simulate option.
    EXPECT_TRUE(
        QFile::exists(data.Persistence() + QStringLiteral("VX_Simulation_TkrSettings.bin")));
}

TEST_F(StartUpTest, ASecondStartRestoresTheNames) {
    {
        // The first start has a block of its own, so the program has ended and saved its settings
        // before the second one is made.
        Host host(43, MeasureThenClose(QStringLiteral("Single Pt. To VX"), 2));
        CVantorelApp app;
        app.udpServerPort = 0;
        ASSERT_EQ(app.Run(SimulatedStart(host)), 0);
    }
    QString group;
    QString target;
    // Declared after the first run, so the names can come only from the second start's window,
    // which measures nothing and is closed once it is ready.
    DialogScript main(CVantorelDlg::IDD, [&](Dialog& dialog) {
        group = dialog.GetDlgItemText(CVantorelDlg::IDC_GROUP);
        target = dialog.GetDlgItemText(CVantorelDlg::IDC_TARGET);
    });
    Host host(43, CloseOnceReady());
    CVantorelApp app;
    app.udpServerPort = 0;
    EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    EXPECT_EQ(group, QStringLiteral("G1"));
    // The point sent went out as p1; the next one is p2.
    EXPECT_EQ(target, QStringLiteral("p2"));
}

TEST_F(StartUpTest, AnUnknownProfileEndsTheRequestOnceWithoutMeasuring) {
    // The same script as for a good measurement, but the first completion is expected to be 3. The
    // close request after it still has to succeed, so a refused request must not end the session.
    Host host(43, MeasureThenClose(QStringLiteral("No Such Profile"), 3));
    CVantorelApp app;
    app.udpServerPort = 0;
    EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    ASSERT_TRUE(host.Finished());
    EXPECT_EQ(host.sim->ExitCode(), 0) << host.sim->Summary().join('\n').toStdString();
    // One entry only: the request is ended once. The checks below add that no measurement was
    // announced, no point was sent and the emulator counted no unsolicited completion.
    EXPECT_EQ(Codes(host.Sent(QStringLiteral("VXIPMeasurementDone"))), QList<int>{3});
    EXPECT_TRUE(host.Sent(QStringLiteral("VXIPMeasurementInitiated")).isEmpty());
    EXPECT_TRUE(host.Sent(QStringLiteral("VXIPMeasurement")).isEmpty());
    EXPECT_EQ(host.sim->UnsolicitedCompletions(), 0);
}

TEST_F(StartUpTest, RunWithoutHardwareWithoutASettingsFileEndsAfterTheWarning) {
    Host host(43);
    CVantorelApp app;
    app.udpServerPort = 0;
    // Set before Run, with no simulate option on the command line. Code 43 then leaves the emScon
    // type, whose name the warning is expected to mention.
    app.runWithoutHardware = true;
    EXPECT_EQ(app.Run({host.Link()}), 1);
    ASSERT_FALSE(boxes.Boxes().isEmpty());
    EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("No Settings File Found"));
    EXPECT_TRUE(boxes.Boxes().last().text.contains(QStringLiteral("Ruvav emScon")));
    // Besides returning 1, the program must have asked its message loop to quit, and the host must
    // never have been told that the interface is ready.
    EXPECT_TRUE(QuitMessagePosted());
    EXPECT_TRUE(host.Sent(QStringLiteral("VXIPInterfaceReady")).isEmpty());
}

TEST_F(StartUpTest, RunWithoutHardwareWithASettingsFileRunsWithoutStartingTheTracker) {
    // Opening a file for writing doesn't create its folder, so the folder is made first.
    QDir().mkpath(data.Persistence());
    QFile file(data.Persistence() + QStringLiteral("VX_Ruvav emScon_TkrSettings.bin"));
    // Opening creates the file and nothing is written to it: an empty settings file is enough to
    // get past the warning of the test above.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Both values start as the opposite of what is expected. The false found at the end must
    // therefore come from the run, and started must have been read in the main window.
    Units::toolBarModeOn = true;
    bool started = true;
    DialogScript main(CVantorelDlg::IDD,
                      [&](Dialog&) { started = VantorelApp::TrackerService()->IsStarted(); });
    Host host(43, CloseOnceReady());
    CVantorelApp app;
    app.udpServerPort = 0;
    app.runWithoutHardware = true;
    EXPECT_EQ(app.Run({host.Link()}), 0);
    ASSERT_TRUE(host.Finished());
    EXPECT_FALSE(started);
    EXPECT_FALSE(Units::toolBarModeOn);
    const QList<QJsonObject> toolbar = host.Sent(QStringLiteral("VXIPToolbarVisible"));
    // The host is told about the toolbar once, with the same false that the program's own flag
    // shows.
    ASSERT_EQ(toolbar.size(), 1);
    EXPECT_FALSE(toolbar[0].value(QStringLiteral("visible")).toBool());
}

TEST_F(StartUpTest, ARequestThatDoesNotWaitCompletesAtOnceWithoutMeasuring) {
    // The request says measure=true but wait=false. Both completions in the script are 2, the
    // first for this request and the second for the close.
    Host host(43, {QStringLiteral("wait ready"), QStringLiteral("wait interface"),
                   QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" group=\"G1\" "
                                  "target=\"p1\" profileName=\"Single Pt. To VX\" measure=true "
                                  "wait=false"),
                   QStringLiteral("expect completion 2"), QStringLiteral("VXIPCloseRequest"),
                   QStringLiteral("expect completion 2"), QStringLiteral("close")});
    CVantorelApp app;
    app.udpServerPort = 0;
    EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    ASSERT_TRUE(host.Finished());
    EXPECT_EQ(host.sim->ExitCode(), 0) << host.sim->Summary().join('\n').toStdString();
    // A completion of 2 alone doesn't prove that a point was taken: here it is sent with no
    // measurement at all.
    EXPECT_TRUE(host.Sent(QStringLiteral("VXIPMeasurement")).isEmpty());
    EXPECT_EQ(Codes(host.Sent(QStringLiteral("VXIPMeasurementDone"))), QList<int>{2});
}

TEST_F(StartUpTest, ANewStationStartsWithoutACollectionInGroupMainAtTarget1) {
    // The collection is expected to be empty, so an empty start value would pass even if the
    // window never opened. The other two are expected to be filled and need no such marker.
    QString collection = QStringLiteral("unread");
    QString group;
    QString target;
    DialogScript main(CVantorelDlg::IDD, [&](Dialog& dialog) {
        collection = dialog.GetDlgItemText(CVantorelDlg::IDC_COLLECTION);
        group = dialog.GetDlgItemText(CVantorelDlg::IDC_GROUP);
        target = dialog.GetDlgItemText(CVantorelDlg::IDC_TARGET);
    });
    Host host(43, CloseOnceReady());
    CVantorelApp app;
    app.udpServerPort = 0;
    // Has to be set before Run, which is where the names shown in the main window are decided.
    app.newStation = true;
    EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    EXPECT_TRUE(collection.isEmpty());
    EXPECT_EQ(group, QStringLiteral("Main"));
    EXPECT_EQ(target, QStringLiteral("1"));
}

TEST_F(StartUpTest, WhileTheMainWindowRunsEscNeverClosesItAndToolbarKeysGoToTheHost) {
    Host host(43, CloseOnceReady());
    bool openAfterEsc = false;
    DialogScript main(CVantorelDlg::IDD, [&](Dialog& dialog) {
        // Switched on only once the window is up, because a value set before Run need not last:
        // the run with a settings file above ends with it off.
        Units::toolBarModeOn = true;
        QTest::keyClick(&dialog, Qt::Key_Escape);
        // Read straight after Esc, before the other keys are sent, so the result can be put down
        // to that key alone.
        openAfterEsc = dialog.isVisible();
        // keyClick sends both a press and a release. A key handled on both would reach the host
        // twice and lengthen the list compared below.
        QTest::keyClick(&dialog, Qt::Key_F5);
        QTest::keyClick(&dialog, Qt::Key_F10);
    });
    {
        CVantorelApp app;
        app.udpServerPort = 0;
        EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    }
    ASSERT_TRUE(host.Finished());
    EXPECT_TRUE(openAfterEsc);
    // Pairs of action code and index, in the order the host received them. The code is the same
    // for both keys and the index tells them apart: 116 for F5, 121 for F10.
    QList<QPair<int, int>> actions;
    for (const QJsonObject& action : host.Sent(QStringLiteral("VXIRCActionTracker")))
        actions << qMakePair(action.value(QStringLiteral("actionCode")).toInt(),
                             action.value(QStringLiteral("index")).toInt());
    // F5 goes on its press, F10 (a system key) on its release; each once.
    EXPECT_EQ(actions, (QList<QPair<int, int>>{{227, 116}, {227, 121}}));
}

TEST_F(StartUpTest, TheHostsCloseRequestEndsTheLinkAsRequested) {
    Host host(43, CloseOnceReady());
    CVantorelApp app;
    app.udpServerPort = 0;
    // Takes what was logged so far, so that the closing lines counted below belong to this run.
    AppLog::TakeRecentLines();
    EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    ASSERT_TRUE(host.Finished());
    EXPECT_EQ(host.sim->ExitCode(), 0) << host.sim->Summary().join('\n').toStdString();
    const QStringList logged = AppLog::TakeRecentLines();
    // The link's end is logged once, as the close the host asked for.
    const QStringList closing =
        logged.filter(QRegularExpression(QStringLiteral("Host link: (closed|link lost)")));
    // Either ending matches the filter, so a lost link reported in addition to the close would
    // make two lines and fail here. The assertion also guards the access to the first line.
    ASSERT_EQ(closing.size(), 1) << logged.join('\n').toStdString();
    EXPECT_TRUE(closing[0].contains(
        QStringLiteral("Host link: closed as requested (the connection closed)")))
        << closing[0].toStdString();
}

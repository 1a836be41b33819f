// The sign-on over loopback with the host emulator: the host's code decides
// the tracker type, a refused code closes the program, and a link that fails
// or is lost ends the start.
#include "apptestkit.h"
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/msinglept.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/dvxconnection.h"
#include "vantorel/app/vxtracker.h"

#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>
#include <optional>

using namespace apptest;

namespace {

// Box texts are compared whole with this constant and the next, so the line breaks and the double
// spaces inside them count towards a match.
const QString kApiText =
    QStringLiteral("This model must be run with\nAPI Device Interface\nInterface will close.");
const QString kIncompatibleText =
    QStringLiteral("Vexlar Closed the port due to\nInstrument compatibility.  Check the "
                   "instrument\ntype in Vexlar.");

struct SignOnCase {
    int code;
    int type;        // decoded at sign-on
    bool result;     // ConnectAndSignOn's answer
    QString refusal; // the box of a refused code, empty when served
    bool quit;       // the quit message was posted
    // The test sets this to 0 before each sign-on, so a 1 here means that the sign-on itself
    // turned it on, as it does for codes 148 and 183.
    int sampleOnController;
};

class SignOnTest : public AppTest {
protected:
    // Signs on with the command-line host link; answers ConnectAndSignOn.
    bool SignOn(CVantorelApp& app, Host& host, const QStringList& options = {}) {
        // ConnectAndSignOn takes no arguments, so the link has to be parsed first. With no host
        // link on the command line it would open the connection dialog instead.
        VXTracker& tracker = *app.GetInstrumentObject();
        tracker.GetCmdLineSocket().ParseCommandLine(QStringList{host.Link()} + options);
        return tracker.ConnectAndSignOn();
    }
};

} // namespace

TEST_F(SignOnTest, TheHostCodeDecidesTheTrackerType) {
    // The two refused codes differ: 183 is still decoded, to type 8, while 7 has no type and
    // leaves -1. Each has its own box text, and both post the quit message.
    const SignOnCase cases[] = {
        {43, 1, true, {}, false, 0},        {89, 1, true, {}, false, 0},
        {108, 4, true, {}, false, 0},       {148, 12, true, {}, false, 1},
        {183, 8, false, kApiText, true, 1}, {7, -1, false, kIncompatibleText, true, 0},
    };
    for (const SignOnCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Row 7 follows row 183, which also posts a quit. Without the reset, a quit missing for
        // code 7 would go unnoticed.
        ResetQuitMessage();
        // A fresh script for each row, so the texts gathered below are those of this sign-on
        // alone.
        MessageBoxScript answers;
        Host host(c.code);
        CVantorelApp app;
        VXTracker& tracker = *app.GetInstrumentObject();
        tracker.GetAutoMeasAcquisition().sampleOnController.SetValue(0);
        EXPECT_EQ(SignOn(app, host), c.result);
        EXPECT_EQ(tracker.GetSignedOnTrackerType(), c.type);
        // The raw code is kept even where no type was found: for 7 the type is -1 and the code is
        // still 7.
        EXPECT_EQ(tracker.GetHostInstrumentCode(), c.code);
        EXPECT_FALSE(tracker.IsWaitingForSignOn());
        // The acknowledgement is answered with (5, 1) whether refused or not.
        ASSERT_TRUE(PumpUntil([&] { return host.sim->IsReady(); }));
        const QList<QJsonObject> flags = host.Sent(QStringLiteral("VXIPFlags"));
        ASSERT_EQ(flags.size(), 1);
        EXPECT_EQ(flags[0].value(QStringLiteral("flag1")).toInt(), 5);
        EXPECT_EQ(flags[0].value(QStringLiteral("flag2")).toInt(), 1);
        QStringList texts;
        for (const MessageBoxRecord& box : answers.Boxes())
            texts << box.text;
        if (c.refusal.isEmpty()) {
            // Other boxes may appear during a served sign-on; only the two refusal texts must be
            // missing.
            EXPECT_FALSE(texts.contains(kApiText) || texts.contains(kIncompatibleText));
        } else {
            EXPECT_TRUE(texts.contains(c.refusal)) << texts.join('|').toStdString();
        }
        // A refused code also closes the link.
        if (!c.refusal.isEmpty()) {
            // The host learns of the closed link through the event loop, so the check has to pump
            // instead of reading the state at once.
            EXPECT_TRUE(PumpUntil([&] { return !host.sim->IsConnected(); }));
        }
        EXPECT_EQ(QuitMessagePosted(), c.quit);
        EXPECT_EQ(tracker.GetAutoMeasAcquisition().sampleOnController.GetValue(),
                  c.sampleOnController);
        // The tracker service is compared only after a served sign-on. The settings file takes its
        // name from the tracker's name, not from the host code.
        if (c.result) {
            TkrUserBox& box = *app.GetTrackerService();
            EXPECT_EQ(box.GetTrackerType(), c.type);
            EXPECT_EQ(tracker.m_settingsFileName,
                      QStringLiteral("VX_%1_TkrSettings.bin").arg(box.GetTrackerName()));
        }
    }
}

TEST_F(SignOnTest, AMitutoyoInstrumentIsNamedByItsCode) {
    // The text given to the host differs from the name expected below, so that name cannot be a
    // plain copy of it.
    Host host(184, {}, QStringLiteral("Mitutoyo SpaceTrac"));
    CVantorelApp app;
    SignOn(app, host);
    EXPECT_EQ(app.GetTrackerService()->GetTrackerName(), QStringLiteral("SpaceTrac-AP"));
}

TEST_F(SignOnTest, TheSimulateOptionDoesNotChangeTheSignedOnType) {
    Host host(43);
    CVantorelApp app;
    // The option follows the host link in the argument list. Code 43 still gives type 1, as in the
    // table of the first test.
    EXPECT_TRUE(SignOn(app, host, {QStringLiteral("--simulate")}));
    EXPECT_EQ(app.GetTrackerService()->GetTrackerType(), 1);
}

TEST_F(SignOnTest, AnUnreachableHostIsOfferedAgainAndNoEndsTheStart) {
    quint16 port = 0;
    {
        QTcpServer probe;
        // Listening without a port lets the system choose a free one. The probe closes at the end
        // of the block, so the port is known but nobody answers on it; the number must be read
        // before that.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    CVantorelApp app;
    VXTracker& tracker = *app.GetInstrumentObject();
    tracker.GetCmdLineSocket().ParseCommandLine({QStringLiteral("--host=127.0.0.1:%1").arg(port)});
    EXPECT_FALSE(tracker.ConnectAndSignOn());
    // Exactly one box: after No the host is not tried a second time.
    ASSERT_EQ(boxes.Boxes().size(), 1);
    const MessageBoxRecord& box = boxes.Boxes().first();
    EXPECT_EQ(box.text, QStringLiteral("Could not connect to Vexlar.  Try Again?"));
    EXPECT_EQ(box.buttons, MB_YESNO);
    // No is the default: a start without an operator ends.
    EXPECT_EQ(box.defaultAnswer, IDNO);
    EXPECT_TRUE(QuitMessagePosted());
}

TEST_F(SignOnTest, YesTriesTheHostAgain) {
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    HostSimOptions options;
    options.code = 43;
    options.port = port;
    // The emulator is built with the port but does not listen yet, so the first attempt finds
    // nobody there.
    HostSim late(options, [](const QString&) {});
    // The answer does the work: the first attempt fails, the box appears, the host starts to
    // listen on that same port, and Yes then sends the program back to a host that is there.
    MessageBoxScript answers([&](const MessageBoxRecord&) {
        QString error;
        EXPECT_TRUE(late.Listen(&error)) << error.toStdString();
        return IDYES;
    });
    CVantorelApp app;
    VXTracker& tracker = *app.GetInstrumentObject();
    tracker.GetCmdLineSocket().ParseCommandLine({QStringLiteral("--host=127.0.0.1:%1").arg(port)});
    EXPECT_TRUE(tracker.ConnectAndSignOn());
    EXPECT_EQ(answers.Boxes().size(), 1);
    EXPECT_EQ(tracker.GetSignedOnTrackerType(), 1);
}

TEST_F(SignOnTest, ALinkLostBeforeTheAcknowledgementEndsTheStartAsAStop) {
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    // This host drops every instrument once it has introduced itself.
    QObject::connect(&host, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = host.nextPendingConnection();
        // The first bytes arrive only once the connection stands, so the loss falls between
        // connecting and the acknowledgement, not in the connection attempt.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->abort(); });
    });
    CVantorelApp app;
    VXTracker& tracker = *app.GetInstrumentObject();
    tracker.GetCmdLineSocket().ParseCommandLine(
        {QStringLiteral("--host=127.0.0.1:%1").arg(host.serverPort())});
    EXPECT_FALSE(tracker.ConnectAndSignOn());
    // Unlike an unreachable host answered with No, a lost link posts no quit message; the false
    // result alone tells the caller.
    EXPECT_FALSE(QuitMessagePosted());
    EXPECT_EQ(tracker.GetSignedOnTrackerType(), -1);
}

TEST_F(SignOnTest, WithoutAHostLinkACancelledConnectionDialogEndsTheStart) {
    CVantorelApp app;
    VXTracker& tracker = *app.GetInstrumentObject();
    tracker.GetCmdLineSocket().ParseCommandLine({});
    bool asked = false;
    DialogScript connection(DVXConnection::IDD, [&](Dialog& dialog) {
        // Shows that the dialog really came up; the false result alone could have another cause.
        asked = true;
        dialog.reject();
    });
    EXPECT_FALSE(tracker.ConnectAndSignOn());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(QuitMessagePosted());
    EXPECT_EQ(tracker.GetSignedOnTrackerType(), -1);
}

TEST_F(SignOnTest, TheConnectionDialogsPickAndTicksReachTheSignOnAndTheApplication) {
    // Stored connection settings are removed before and after: the pick below takes the first
    // entry of the list, which has to be the host added here, and later tests should not find this
    // one.
    AppSettings::Store().remove(QStringLiteral("vxconnection"));
    Host host(43);
    CVantorelApp app;
    VXTracker& tracker = *app.GetInstrumentObject();
    tracker.GetCmdLineSocket().ParseCommandLine({});
    // The sign-on's progress window has the same id: the script answers the
    // connection dialog only and then goes.
    std::optional<DialogScript> connection;
    // Held in an optional so that the callback can end the script while ConnectAndSignOn is still
    // running. A plain local would live to the end of the test and answer the progress window too.
    connection.emplace(DVXConnection::IDD, [&](Dialog& dialog) {
        dialog.SetDlgItemText(DVXConnection::IDC_HOST_ADDRESS, QStringLiteral("127.0.0.1"));
        dialog.SetDlgItemText(DVXConnection::IDC_HOST_PORT, QString::number(host.sim->Port()));
        dialog.SetDlgItemText(DVXConnection::IDC_HOST_INSTRUMENT, QStringLiteral("Tracker"));
        dialog.ClickButton(DVXConnection::IDC_ADD_HOST);
        auto* list = qobject_cast<QTreeWidget*>(dialog.GetDlgItem(DVXConnection::IDC_BROWSE_TREE));
        list->setCurrentItem(list->topLevelItem(0));
        dialog.CheckDlgButton(DVXConnection::IDC_NEW_STATION, 1);
        dialog.CheckDlgButton(DVXConnection::IDC_RUN_WITHOUT_HARDWARE, 1);
        dialog.ClickButton(IDOK);
        connection.reset();
    });
    EXPECT_TRUE(tracker.ConnectAndSignOn());
    EXPECT_EQ(tracker.GetSignedOnTrackerType(), 1);
    EXPECT_EQ(tracker.m_hostAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(tracker.m_port, int(host.sim->Port()));
    EXPECT_EQ(tracker.m_instrumentName, QStringLiteral("Tracker"));
    EXPECT_TRUE(app.newStation);
    // The ticks that were left alone must stay false, which shows that each box reaches its own
    // flag.
    EXPECT_FALSE(app.newJob);
    EXPECT_FALSE(app.restoreAllDefaults);
    EXPECT_TRUE(app.runWithoutHardware);
    AppSettings::Store().remove(QStringLiteral("vxconnection"));
}

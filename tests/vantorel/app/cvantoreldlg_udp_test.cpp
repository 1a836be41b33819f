// The main dialog's UDP text protocol, driven from client sockets on
// 127.0.0.1 while the program runs in-process against the host emulator:
// each message kind, the answers' exact texts and order, malformed and
// unknown messages, the announce, the periodic status and "ON-DESTROY".
#include "framework/settings.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"
#include "simulatedprogramkit.h"
#include "ulvo/hostlink/udpmessagecodec.h"
#include "ulvo/hostlink/udpmessageserver.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHostInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace apptest;

namespace {

// The loopback address serves three ends: a Peer binds to it unless told otherwise, Send writes to
// it, and RunProgram gives it to the program as its broadcast address, so that the announce stays
// on this computer and reaches the listener.
const QHostAddress kLocal(QHostAddress::LocalHost);

// A remote-control client: what it hears is decoded and kept in order.
class Peer {
public:
    // Port 0 has the system pick a free port, so several peers can stand side by side in one test.
    // The check is an EXPECT because a fatal ASSERT returns from its function, which googletest
    // does not allow in a constructor.
    explicit Peer(const QHostAddress& address = kLocal) { EXPECT_TRUE(socket.bind(address, 0)); }

    // A failed write returns -1 and so differs from the size. The ASSERT leaves this helper only:
    // a caller such as Ask goes on to TakeThrough, where the answer that never comes is reported
    // as well.
    void Send(const QByteArray& datagram, quint16 port) {
        ASSERT_EQ(socket.writeDatagram(datagram, kLocal, port), datagram.size());
    }
    // Takes what has already arrived and does not wait, so a check that something was not heard is
    // only worth as much as the waiting done before the call.
    void Read() {
        while (socket.hasPendingDatagrams()) {
            const UDPDecodeResult message = DecodeUDPMessage(socket.receiveDatagram().data());
            EXPECT_TRUE(message.ok) << message.error.toStdString();
            // The fields are appended even when decoding failed, so a message that could not be
            // decoded keeps its place in the order and the count.
            heard.append(message.fields);
        }
    }
    // The messages heard until the first of the kind, that one included;
    // they are taken off the list.
    QList<QStringList> TakeThrough(const QString& kind) {
        // The search starts again at the front of the list on each call, so a message that an
        // earlier Read left there is found too. A message without fields gives an empty kind
        // through value(0) instead of an index out of range.
        auto end = [&] {
            for (qsizetype i = 0; i < heard.size(); ++i)
                if (heard[i].value(0) == kind)
                    return i;
            // Both returns of the lambda must deduce the same type, so the -1 is written as the
            // type of the loop's index.
            return qsizetype(-1);
        };
        // Reading inside the condition empties the socket each time the condition is tried. The
        // result of the wait is not looked at: a wait that ran out shows as -1 in the next search.
        PumpUntil([&] {
            Read();
            return end() >= 0;
        });
        const qsizetype last = end();
        EXPECT_GE(last, 0) << "no " << kind.toStdString();
        // With A, B, C heard and B wanted, last is 1: A and B are returned and C stays for the
        // next call. When nothing was found last is -1, both counts are 0, the result is empty and
        // the list is left as it was.
        const QList<QStringList> taken = heard.mid(0, last + 1);
        heard.remove(0, last + 1);
        return taken;
    }
    // The answer to one accepted or unknown message ends with the status.
    QList<QStringList> Ask(const QByteArray& datagram, quint16 port) {
        // The answer is whatever stands in the list up to the first IS-MEASURING. Messages not yet
        // taken therefore come first in the result, and a leftover IS-MEASURING would end the
        // answer too early; tests take off what they caused before they ask again.
        Send(datagram, port);
        return TakeThrough(QStringLiteral("IS-MEASURING"));
    }

    QUdpSocket socket;
    // Read adds at the back and TakeThrough cuts from the front, so what remains is what came
    // after the last message taken.
    QList<QStringList> heard;
};

// Comparing kinds alone checks number and order at once, without the values that depend on the
// profile or the names. A message without fields still gives an entry, so positions match those of
// the list.
QStringList Kinds(const QList<QStringList>& messages) {
    QStringList kinds;
    for (const QStringList& message : messages)
        kinds << message.value(0);
    return kinds;
}

// Four selections, then three status messages. Because other messages may come before them, tests
// count back from the end of an answer: size - 7 is the profile, size - 6 the target's slot, size
// - 4 the names. The fifth kind holds for an idle program; while a process runs it is
// PROCESS-STARTED.
const QStringList kSelectionsAndStatus = {
    QStringLiteral("CUR-MEAS-PROFILE"),  QStringLiteral("CUR-TARGET-QS"),
    QStringLiteral("CUR-TRAFFIC-LIGHT"), QStringLiteral("CUR-OBS-NAMES"),
    QStringLiteral("PROCESS-STOPPED"),   QStringLiteral("IS-SENDING-UPDATES"),
    QStringLiteral("IS-MEASURING")};

// The program runs with its UDP server on a free port and its broadcasts to
// the listener; the body acts once start-up has ended, then the operator
// closes the window.
class MainDialogUdpTest : public AppTest {
protected:
    // The body runs inside app.Run, from the script of the main dialog. An ASSERT that fails in
    // the body returns from the body's lambda only, so the window is still closed and Run can come
    // to its end. The script is set up before Run because Run is what opens the dialog.
    void RunProgram(const std::function<void(CVantorelDlg&)>& body) {
        DialogScript main(CVantorelDlg::IDD, [&](Dialog& shown) {
            auto& dialog = static_cast<CVantorelDlg&>(shown);
            // A program that never starts is closed all the same: the test fails
            // instead of waiting on an open window.
            if (PumpUntil([&] { return dialog.IsStarted(); })) {
                // With serverPort at 0 the system chooses the number, so the port can only be
                // asked for once the server has been started.
                port = dialog.GetServerPort();
                body(dialog);
            } else {
                ADD_FAILURE() << "the program did not start";
            }
            dialog.CloseAsOperator();
        });
        // The program is a local and is gone when RunProgram returns, while the host and both
        // peers belong to the fixture. A test can therefore still read afterwards what the program
        // sent on closing.
        CVantorelApp app;
        app.udpServerPort = serverPort;
        // Broadcasts go to the listener's own port and the client has another one, so a test can
        // tell a broadcast from an answer by the socket that heard it.
        app.udpBroadcastPort = listener.socket.localPort();
        app.udpBroadcastAddress = kLocal;
        EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
        // If the main dialog had never been shown, the body and all its checks would have been
        // skipped; the count turns that into a failure.
        EXPECT_EQ(main.Runs(), 1);
    }

    // The cast is not checked and the pointer is not tested, so this and Store are for use within
    // the body of RunProgram, while the program and its instrument exist.
    VXTracker& Tracker() { return *static_cast<VXTracker*>(VantorelApp::Instrument()); }
    MeasProfileWrapper& Store() { return *VantorelApp::Link()->GetProfileStore(); }

    // The code 43 given here is the one the program has to go on reporting after a second
    // acknowledgement that carries 207.
    Host host{43};
    Peer listener;
    Peer client;
    // Stays 0 until RunProgram has seen the start-up end, so messages to the program are sent from
    // within the body.
    quint16 port = 0;
    // The port the program's server asks for; 0 takes a free one.
    quint16 serverPort = 0;
};

TEST_F(MainDialogUdpTest, StartUpBroadcastsTheAnnounce) {
    RunProgram([&](CVantorelDlg&) {
        // All that was heard up to the announce is returned, so a size of 1 also shows that no
        // other broadcast came before it.
        const QList<QStringList> heard = listener.TakeThrough(QStringLiteral("ANNOUNCE"));
        ASSERT_EQ(heard.size(), 1);
        const QString name = QHostInfo::localHostName();
        // The expected name follows a rule of its own: 1 to 15 characters are used as they are,
        // but with a hyphen for each comma, since commas separate the fields. "lab,pc" becomes
        // "lab-pc"; an empty name or one of 16 characters becomes UNKNOWN.
        const QString computer = name.size() <= 15 && !name.isEmpty()
                                     ? QString(name).replace(',', '-')
                                     : QStringLiteral("UNKNOWN");
        EXPECT_EQ(heard[0], (QStringList{QStringLiteral("ANNOUNCE"), QStringLiteral("Vantorel"),
                                         QStringLiteral("Simulation Part A::0"), computer,
                                         QString::number(port)}));
    });
}

TEST_F(MainDialogUdpTest, ASecondSignOnAcknowledgementLeavesTheInstrumentAsTheFirstNamedIt) {
    RunProgram([&](CVantorelDlg&) {
        // The start-up announce is taken off first; otherwise the later wait would find that one
        // and not the announce the panel asked for.
        listener.TakeThrough(QStringLiteral("ANNOUNCE"));
        // The sign-on at start-up may already have been answered, so the wait below is for one
        // more than the number counted here.
        const qsizetype answers = host.Sent(QStringLiteral("VXIPFlags")).size();
        QString error;
        // The code, text2, collection, array index and full name all differ from those of the
        // first sign-on, so whichever of them was taken over would show in the checks at the end.
        ASSERT_TRUE(host.sim->Send(
            QStringLiteral("VXIPSignOnAcknowledged code=207 number=9 text1=\"VX 2\" "
                           "text2=\"Signed on again\" collection=\"OTHER\" arrayIndex=9 "
                           "fullName=\"Mitutoyo Other\""),
            &error))
            << error.toStdString();
        // The host hears the acknowledgement answered.
        ASSERT_TRUE(PumpUntil(
            [&] { return host.Sent(QStringLiteral("VXIPFlags")).size() == answers + 1; }));
        // The announce a panel asks for names the instrument of the first.
        client.Send("ANNOUNCE,Panel,hand-held,10001", port);
        const QList<QStringList> announce = listener.TakeThrough(QStringLiteral("ANNOUNCE"));
        ASSERT_EQ(announce.size(), 1);
        EXPECT_EQ(announce[0].value(2), QStringLiteral("Simulation Part A::0"));
        EXPECT_EQ(Tracker().GetInstrumentCollection(), QStringLiteral("Part A"));
        EXPECT_EQ(Tracker().GetInstrumentArrayIndex(), 0);
        EXPECT_EQ(Tracker().GetInstrumentFullName(), QStringLiteral("Test Tracker"));
        EXPECT_EQ(Tracker().GetSignOnText2(), QStringLiteral("Signed on"));
        EXPECT_EQ(Tracker().GetHostInstrumentCode(), 43);
    });
}

TEST_F(MainDialogUdpTest, MalformedAndUnknownMessagesOnlyAnswerWithSelectionsAndStatus) {
    RunProgram([&](CVantorelDlg& dialog) {
        // Both names are noted before the loop and compared after each datagram, so an increment
        // that acted in spite of its extra field would be noticed at once.
        const QString group = dialog.GetGroupName();
        const QString target = dialog.GetTargetName();
        // Known kinds with a field too many or too few, SET-OBS-NAMES with two and with four names
        // around its proper three, an unknown button, an unknown kind, announces that ask for
        // nothing, and a kind in lower case, which shows that kinds are matched by case.
        const QByteArray datagrams[] = {
            "PUSH-BTN,MEAS,EXTRA",
            "PUSH-BTN",
            "PUSH-BTN,NO-SUCH-BUTTON",
            "NO-SUCH-KIND",
            "INCREMENT-GROUP,1",
            "INCREMENT-TARGET,1",
            "SET-OBS-NAMES,a,b",
            "SET-OBS-NAMES,a,b,c,d",
            "ANNOUNCE,Vantorel,x y::1,pc,1",
            "ANNOUNCE,Panel",
            "push-btn,MEAS",
        };
        const QString profile = dialog.ComboGetLBText(
            CVantorelDlg::IDC_PROFILE_LIST, dialog.ComboGetCurSel(CVantorelDlg::IDC_PROFILE_LIST));
        for (const QByteArray& datagram : datagrams) {
            SCOPED_TRACE(datagram.toStdString());
            const QList<QStringList> answer = client.Ask(datagram, port);
            // An ASSERT, because the checks below index the answer from 0 to 6. The comparison is
            // with the whole answer and not with its end: none of these messages may bring
            // anything before the selections.
            ASSERT_EQ(Kinds(answer), kSelectionsAndStatus);
            EXPECT_EQ(answer[0], (QStringList{QStringLiteral("CUR-MEAS-PROFILE"), profile}));
            // The number after the T is the quick-select slot; slot 1 is the active one after
            // start-up.
            EXPECT_EQ(answer[1], (QStringList{QStringLiteral("CUR-TARGET-QS"), "T1"}));
            EXPECT_EQ(answer[2].size(), 2);
            // The colour depends on the simulated instrument's state, so only its being one of the
            // four words is checked.
            EXPECT_TRUE(
                (QStringList{"GREEN", "GREEN-ADM", "RED", "YELLOW"}).contains(answer[2][1]));
            EXPECT_EQ(answer[3], (QStringList{QStringLiteral("CUR-OBS-NAMES"),
                                              dialog.GetCollectionName(), group, target}));
            EXPECT_EQ(answer[4], QStringList{QStringLiteral("PROCESS-STOPPED")});
            EXPECT_EQ(answer[5], (QStringList{QStringLiteral("IS-SENDING-UPDATES"), "0"}));
            EXPECT_EQ(answer[6], (QStringList{QStringLiteral("IS-MEASURING"), "0"}));
            EXPECT_EQ(dialog.GetGroupName(), group);
            EXPECT_EQ(dialog.GetTargetName(), target);
        }
        // Another instance's announce is answered by none.
        listener.Read();
        // Nothing was taken from the listener in this test, so the one announce expected is that
        // of the start-up.
        EXPECT_EQ(Kinds(listener.heard), QStringList{QStringLiteral("ANNOUNCE")});
    });
}

TEST_F(MainDialogUdpTest, AnAnnounceOfAnotherKindIsAnsweredByTheAnnounceAlone) {
    RunProgram([&](CVantorelDlg&) {
        listener.TakeThrough(QStringLiteral("ANNOUNCE"));
        // Any message that is not an announce makes its sender a client. The client is made known
        // first, so that a status wrongly sent along with the announce would reach it and turn up
        // in its next answer.
        client.Ask("NO-SUCH-KIND", port);
        client.Send("ANNOUNCE,Panel,hand-held,10001", port);
        // The announce goes out to the broadcast port and so is heard by the listener, not by the
        // peer that asked for it.
        const QList<QStringList> announce = listener.TakeThrough(QStringLiteral("ANNOUNCE"));
        ASSERT_EQ(announce.size(), 1);
        EXPECT_EQ(announce[0].value(1), QStringLiteral("Vantorel"));
        // What the client hears next is the answer to its next message only.
        EXPECT_EQ(Kinds(client.Ask("NO-SUCH-KIND", port)), kSelectionsAndStatus);
        // A sender of announces alone is no client.
        Peer finder;
        finder.Send("ANNOUNCE,Panel,hand-held,10001", port);
        listener.TakeThrough(QStringLiteral("ANNOUNCE"));
        // Waiting for this answer gives the program the occasion and the time to send to finder
        // too; without it, finding nothing there would prove little.
        client.Ask("NO-SUCH-KIND", port);
        finder.Read();
        EXPECT_TRUE(finder.heard.isEmpty());
    });
}

TEST_F(MainDialogUdpTest, SetObsNamesKeepsSpacesAndCommasAndNamesTheNextPoint) {
    RunProgram([&](CVantorelDlg& dialog) {
        // The quotes keep the comma inside the second name, so the message has three names and not
        // four.
        const QList<QStringList> answer =
            client.Ask("SET-OBS-NAMES,Job 12,\"Left, upper\",P 1", port);
        const QStringList names = {QStringLiteral("CUR-OBS-NAMES"), QStringLiteral("Job 12"),
                                   QStringLiteral("Left, upper"), QStringLiteral("P 1")};
        // The change of names may send messages of its own before the closing seven, hence at
        // least seven and indexes counted from the end.
        ASSERT_GE(answer.size(), 7);
        EXPECT_EQ(answer[answer.size() - 4], names);
        EXPECT_EQ(Kinds(answer.mid(answer.size() - 7)), kSelectionsAndStatus);
        EXPECT_EQ(dialog.GetCollectionName(), QStringLiteral("Job 12"));
        EXPECT_EQ(dialog.GetGroupName(), QStringLiteral("Left, upper"));
        EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("P 1"));
        EXPECT_EQ(Tracker().GetCollectionName(), QStringLiteral("Job 12"));
        EXPECT_EQ(Tracker().GetGroupName(), QStringLiteral("Left, upper"));
        EXPECT_EQ(Tracker().GetTargetName(), QStringLiteral("P 1"));
        EXPECT_EQ(Tracker().GetStartPointName(), QStringLiteral("P 1"));
        // The host was told the new names.
        const auto told = [&] {
            // Several notices may come for one change, so the latest counts. Before the first one
            // an empty object is returned, which lets the wait go on where last() on an empty list
            // would not be allowed.
            const QList<QJsonObject> notices = host.Sent(QStringLiteral("VXIPCGTargetNameChanged"));
            return notices.isEmpty() ? QJsonObject() : notices.last();
        };
        ASSERT_TRUE(PumpUntil([&] {
            return told().value(QStringLiteral("target")).toString() == QStringLiteral("P 1");
        }));
        EXPECT_EQ(told().value(QStringLiteral("collection")).toString(), QStringLiteral("Job 12"));
        EXPECT_EQ(told().value(QStringLiteral("group")).toString(), QStringLiteral("Left, upper"));
    });
}

TEST_F(MainDialogUdpTest, IncrementGroupAndTargetAdvanceTheNames) {
    RunProgram([&](CVantorelDlg& dialog) {
        dialog.SetGroupName(QStringLiteral("G7"));
        dialog.SetTargetName(QStringLiteral("p3"));
        QList<QStringList> answer = client.Ask("INCREMENT-GROUP", port);
        EXPECT_EQ(dialog.GetGroupName(), QStringLiteral("G8"));
        // The names follow the kind as collection, group and target, so the group is field 2 and
        // the target field 3.
        EXPECT_EQ(answer[answer.size() - 4].value(2), QStringLiteral("G8"));
        answer = client.Ask("INCREMENT-TARGET", port);
        EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("p4"));
        EXPECT_EQ(answer[answer.size() - 4].value(3), QStringLiteral("p4"));
    });
}

TEST_F(MainDialogUdpTest, DeleteLastTargetAsksNobodyAndStepsTheTargetBack) {
    QString error;
    // Scripted before the program starts: the host will answer that it did remove a measurement.
    ASSERT_TRUE(host.sim->SetAnswer(QStringLiteral("VXIPRemoveLastMeasurement"),
                                    QStringLiteral("VXIPRemoveLastMeasurement removed=true"),
                                    &error))
        << error.toStdString();
    RunProgram([&](CVantorelDlg& dialog) {
        dialog.SetTargetName(QStringLiteral("p4"));
        // The operator's confirmation is still on, so the absence of a box below is owed to the
        // remote message and not to the setting. The second look at the setting shows that the
        // message does not leave it switched off.
        ASSERT_FALSE(VantorelApp::TrackerService()->GetDeletePtConfirmationOff());
        client.Ask("DELETE-LAST-TARGET", port);
        EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("p3"));
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_FALSE(VantorelApp::TrackerService()->GetDeletePtConfirmationOff());
        EXPECT_EQ(host.Sent(QStringLiteral("VXIPRemoveLastMeasurement")).size(), 1);
    });
}

TEST_F(MainDialogUdpTest, NextTargetQuickSelectMovesToTheNextSlotHoldingATarget) {
    RunProgram([&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.targets.GetSize(), 2);
        // The slots given at start-up are cleared, so that only 1 and 3 are held. From slot 1 the
        // first message passes the empty 2 and ends at 3; the second goes past the end and comes
        // round to 1.
        for (int i = 0; i < store.targets.GetSize(); ++i)
            store.targets.GetAt(i)->SetQSIndex(0);
        store.targets.GetAt(0)->SetQSIndex(1);
        store.targets.GetAt(1)->SetQSIndex(3);
        QList<QStringList> answer = client.Ask("ACTIVATE-NEXT-TARGET-QS", port);
        EXPECT_EQ(Tracker().GetTargetQuickSelect(), 3);
        EXPECT_EQ(store.GetActiveTargetName(), store.targets.GetAt(1)->name);
        EXPECT_EQ(answer[answer.size() - 6], (QStringList{QStringLiteral("CUR-TARGET-QS"), "T3"}));
        client.Ask("ACTIVATE-NEXT-TARGET-QS", port);
        EXPECT_EQ(Tracker().GetTargetQuickSelect(), 1);
        EXPECT_EQ(store.GetActiveTargetName(), store.targets.GetAt(0)->name);
        // No slot held: five tries, nothing changes.
        for (int i = 0; i < store.targets.GetSize(); ++i)
            store.targets.GetAt(i)->SetQSIndex(0);
        client.Ask("ACTIVATE-NEXT-TARGET-QS", port);
        EXPECT_EQ(Tracker().GetTargetQuickSelect(), 1);
    });
}

TEST_F(MainDialogUdpTest, NextQuickSelectMovesTheProfileOrAsksTheHostsToolbar) {
    RunProgram([&](CVantorelDlg& dialog) {
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.profiles.GetSize(), 2);
        for (int i = 0; i < store.profiles.GetSize(); ++i)
            store.profiles.GetAt(i)->SetImageIndex(0);
        // The one profile with a picture must not be the current one, or the move to it could not
        // be seen.
        const int chosen = store.currentProfileIndex == 0 ? 1 : 0;
        MProfile* profile = store.profiles.GetAt(chosen);
        // A profile that is not shown is left out of the list, so it is made visible before the
        // list is filled again.
        profile->show = true;
        profile->SetImageIndex(2);
        dialog.FillProfileCombo();
        const QList<QStringList> answer = client.Ask("ACTIVATE-NEXT-QUICK-SELECT", port);
        EXPECT_EQ(Tracker().GetProfileQuickSelect(), 2);
        EXPECT_EQ(store.currentProfileIndex, chosen);
        EXPECT_EQ(answer[answer.size() - 7],
                  (QStringList{QStringLiteral("CUR-MEAS-PROFILE"), profile->name}));

        // The flag is static and outlasts the program, so it is put back as soon as the answer is
        // in, ahead of the checks. While it is on, the message goes to the host as an action and
        // the profile's quick select stays at 2.
        Units::toolBarModeOn = true;
        client.Ask("ACTIVATE-NEXT-QUICK-SELECT", port);
        Units::toolBarModeOn = false;
        EXPECT_EQ(Tracker().GetProfileQuickSelect(), 2);
        ASSERT_TRUE(
            PumpUntil([&] { return !host.Sent(QStringLiteral("VXIRCActionTracker")).isEmpty(); }));
        EXPECT_EQ(host.Sent(QStringLiteral("VXIRCActionTracker"))[0]
                      .value(QStringLiteral("actionCode"))
                      .toInt(),
                  226);
    });
}

TEST_F(MainDialogUdpTest, MeasStartsAMeasurementAndTheClientsFollowTheProcess) {
    RunProgram([&](CVantorelDlg& dialog) {
        QString message;
        ASSERT_TRUE(Store().SetMeasureProfileByName(QStringLiteral("Single Pt. To VX"), message))
            << message.toStdString();
        dialog.FillProfileCombo();
        dialog.SetGroupName(QStringLiteral("Remote"));
        dialog.SetTargetName(QStringLiteral("r1"));
        // Send and not Ask: the measurement brings status messages of its own, so the first
        // IS-MEASURING need not be the end of the answer.
        client.Send("PUSH-BTN,MEAS", port);
        const QList<QStringList> started = client.TakeThrough(QStringLiteral("PROCESS-STARTED"));
        ASSERT_FALSE(started.isEmpty());
        // The process's end, then the answer's closing selections and status.
        QList<QStringList> rest = client.TakeThrough(QStringLiteral("PROCESS-STOPPED"));
        // The second PROCESS-STOPPED is already the fifth of the closing seven. The next take adds
        // the two that follow it, so the last seven entries are the complete closing answer.
        rest += client.TakeThrough(QStringLiteral("PROCESS-STOPPED"));
        rest += client.TakeThrough(QStringLiteral("IS-MEASURING"));
        EXPECT_EQ(Kinds(rest.mid(rest.size() - 7)), kSelectionsAndStatus);
        ASSERT_TRUE(
            PumpUntil([&] { return !host.Sent(QStringLiteral("VXIPMeasurement")).isEmpty(); }));
        const QJsonObject point = host.Sent(QStringLiteral("VXIPMeasurement"))[0];
        EXPECT_EQ(point.value(QStringLiteral("group")).toString(), QStringLiteral("Remote"));
        EXPECT_EQ(point.value(QStringLiteral("pointName")).toString(), QStringLiteral("r1"));
        EXPECT_FALSE(dialog.IsProcessFlagSet());
    });
}

TEST_F(MainDialogUdpTest, TheClientsFollowTheNamesAsTheOperatorTypes) {
    RunProgram([&](CVantorelDlg& dialog) {
        // Makes the client known; until the program has had a message from it, it would hear
        // nothing of the typing.
        client.Ask("NO-SUCH-KIND", port);
        auto* target = qobject_cast<QLineEdit*>(dialog.GetDlgItem(CVantorelDlg::IDC_TARGET));
        ASSERT_NE(target, nullptr);
        target->clear();
        // Clearing the box is a change too and sends the selections once. They are taken off here,
        // so that the two rounds that follow belong to the two keys: the first to "A", the second
        // to "A7".
        client.TakeThrough(QStringLiteral("CUR-OBS-NAMES"));
        QTest::keyClicks(target, QStringLiteral("A7"));
        client.TakeThrough(QStringLiteral("CUR-OBS-NAMES"));
        const QList<QStringList> typed = client.TakeThrough(QStringLiteral("CUR-OBS-NAMES"));
        EXPECT_EQ(Kinds(typed), (QStringList{"CUR-MEAS-PROFILE", "CUR-TARGET-QS",
                                             "CUR-TRAFFIC-LIGHT", "CUR-OBS-NAMES"}));
        EXPECT_EQ(typed.last().value(3), QStringLiteral("A7"));
    });
}

TEST_F(MainDialogUdpTest, TheStatusTimerSendsTheStatusAndClosingSaysOnDestroy) {
    RunProgram([&](CVantorelDlg& dialog) {
        client.Ask("NO-SUCH-KIND", port);
        EXPECT_TRUE(dialog.IsStatusTimerActive());
        // The handler is called directly, which spares the wait for the timer; that the timer
        // itself runs is checked just above. It sends the three status messages without the
        // selections.
        dialog.OnTimer(CVantorelDlg::kStatusTimer);
        const QList<QStringList> status = client.TakeThrough(QStringLiteral("IS-MEASURING"));
        EXPECT_EQ(status, (QList<QStringList>{{QStringLiteral("PROCESS-STOPPED")},
                                              {QStringLiteral("IS-SENDING-UPDATES"), "0"},
                                              {QStringLiteral("IS-MEASURING"), "0"}}));
        dialog.OnProcessStarted();
        EXPECT_EQ(Kinds(client.TakeThrough(QStringLiteral("IS-MEASURING"))),
                  (QStringList{"PROCESS-STARTED", "IS-SENDING-UPDATES", "IS-MEASURING"}));
        // Undoes the process announced by hand, so that the window closes in an idle state. The
        // status this sends is taken off, so that ON-DESTROY is the only message left to hear.
        dialog.OnProcessStopped();
        client.TakeThrough(QStringLiteral("IS-MEASURING"));
    });
    const QList<QStringList> last = client.TakeThrough(QStringLiteral("ON-DESTROY"));
    EXPECT_EQ(last, QList<QStringList>{{QStringLiteral("ON-DESTROY")}});
}

// Only this address may send, for one test.
struct OnlyPeerAllowed {
    // Goes through the stored settings, so the object is made before RunProgram starts the server.
    // The destructor removes the entry on each way out of the test, and the tests after it are not
    // bound by it.
    explicit OnlyPeerAllowed(const QString& address) {
        AppSettings::SetValue(QStringLiteral("udp"), QStringLiteral("AllowedPeers"), address);
    }
    ~OnlyPeerAllowed() { AppSettings::Store().remove(QStringLiteral("udp/AllowedPeers")); }
};

TEST_F(MainDialogUdpTest, ADatagramFromAPeerNotAllowedIsDroppedAndLogged) {
    OnlyPeerAllowed allowed(QStringLiteral("127.0.0.1"));
    RunProgram([&](CVantorelDlg& dialog) {
        dialog.SetGroupName(QStringLiteral("G1"));
        // The lines are dropped: what was logged during start-up is not to count in the check at
        // the end.
        AppLog::TakeRecentLines();
        // A second loopback address, so the stranger's datagram really comes from another sender
        // address without leaving the computer.
        Peer stranger(QHostAddress(QStringLiteral("127.0.0.2")));
        stranger.Send("INCREMENT-GROUP", port);
        // Sent after the stranger's datagram to the same socket, so once this one is answered the
        // stranger's has had its turn and the unchanged group means it was dropped.
        client.Ask("NO-SUCH-KIND", port);
        EXPECT_EQ(dialog.GetGroupName(), QStringLiteral("G1"));
        stranger.Read();
        EXPECT_TRUE(stranger.heard.isEmpty());
        EXPECT_EQ(dialog.GetClients().size(), 1);
        EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("127.0.0.2")).size(), 1);
    });
}

} // namespace

// The first program on this computer holds the remote port; a second one
// started on the same port cannot take it and tells the operator.
class FirstInstance : public UDPMessageServer {
protected:
    // Only the held port matters here, so a message is marked as handled and nothing else is done
    // with it.
    void HandleRemoteMessage(const QStringList&) override { SetMessageHandled(); }
};

TEST_F(MainDialogUdpTest, ASecondInstanceCannotTakeTheRemotePortAndSaysSo) {
    FirstInstance first;
    ASSERT_TRUE(first.StartUDPMessageServer(0, 0));
    // RunProgram hands this number to the program, which so asks for the very port that is taken.
    serverPort = first.GetServerPort();
    // Where the first instance's window stands, and its frame as every
    // instance keeps it: a process that runs (this test's parent).
    const QRect firstPlace(20, 20, 320, 240);
    AppSettings::SetValue(QStringLiteral("windows"), QString::fromLatin1(CVantorelDlg::kWindowKey),
                          firstPlace);
    // Instances are kept under their process id. The parent's id names a process that surely runs
    // and is not this one.
    const QString firstInstance = QString::number(::getppid());
    // The frame reaches 20 further up than the window, as a title bar would: the window at 20, 20
    // with 320 by 240 gives a frame at 20, 0 with 320 by 260.
    AppSettings::SetValue(QStringLiteral("instances"), firstInstance,
                          firstPlace.adjusted(0, -20, 0, 0));
    const auto forget = qScopeGuard(
        [&] { AppSettings::Store().remove(QStringLiteral("instances/") + firstInstance); });
    // The host hears the interface is ready without the box's answer: the
    // box waits until it has.
    bool readyBeforeTheBox = false;
    MessageBoxScript told([&](const MessageBoxRecord& box) {
        // Messages are pumped while the box still waits for its answer. If the ready notice
        // depended on that answer, the wait would run out and the flag would stay false.
        if (box.text.startsWith(QStringLiteral("UDP port")))
            readyBeforeTheBox = PumpUntil([&] { return host.sim->IsInterfaceReady(); }, 5.0);
        return 0;
    });
    // Starts as true, the value the check refuses, so a body that never ran cannot pass for a
    // server that did not start.
    bool running = true;
    QString caption;
    QRect place;
    RunProgram([&](CVantorelDlg& dialog) {
        running = dialog.IsUDPMessageServerRunning();
        caption = dialog.windowTitle();
        place = dialog.geometry();
    });
    EXPECT_FALSE(running);
    const QString expected = QStringLiteral("UDP port %1 is in use by another program. Remote "
                                            "controls cannot reach this instance.")
                                 .arg(serverPort);
    qsizetype boxes = 0;
    for (const auto& box : told.Boxes())
        boxes += box.text == expected ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(readyBeforeTheBox);
    EXPECT_TRUE(first.IsUDPMessageServerRunning());
    // The caption names the host's instrument; the window stands apart from
    // the first and leaves the stored place to it.
    EXPECT_TRUE(caption.endsWith(QStringLiteral(" - Part A::0"))) << caption.toStdString();
    EXPECT_NE(place.topLeft(), firstPlace.topLeft());
    EXPECT_EQ(AppSettings::GetValue(QStringLiteral("windows"),
                                    QString::fromLatin1(CVantorelDlg::kWindowKey))
                  .toRect(),
              firstPlace);
}

// Counts the raises a window is given.
class RaiseCounter : public QObject {
public:
    // Counting begins with the construction, so raises made before it do not count.
    explicit RaiseCounter(QWidget& window) { window.installEventFilter(this); }
    int raises = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange)
            ++raises;
        // The base class returns false, so the event still reaches the window and counting changes
        // nothing in how it behaves.
        return QObject::eventFilter(watched, event);
    }
};

// The box a second instance opens at start-up comes up above the window of
// another instance that covers this one's main window, its main window with
// it, and takes the operator's click while the main dialog runs its loop.
TEST_F(MainDialogUdpTest, TheStartUpBoxComesUpAboveAnotherInstancesWindow) {
    FirstInstance first;
    ASSERT_TRUE(first.StartUDPMessageServer(0, 0));
    serverPort = first.GetServerPort();
    QWidget otherInstance;
    otherInstance.setWindowTitle(QStringLiteral("Vantorel - Part B::0"));
    std::unique_ptr<RaiseCounter> mainRaises;
    QWidget* mainWindow = nullptr;
    struct Seen {
        bool shown = false;
        bool active = false;
        bool aboveItsOwner = false;
        bool staysOnTop = false;
        int mainRaised = 0;
    } seen;
    // An interval of 0 fires whenever the event loop has nothing else to do. The box runs a loop
    // of its own until it is answered, so the operator's part has to come from a timer within that
    // loop.
    QTimer operatorLooks;
    operatorLooks.setInterval(0);
    QObject::connect(&operatorLooks, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the wait below, which pumps events and would otherwise run this handler
        // again inside itself.
        operatorLooks.stop();
        seen.shown = true;
        // The window system hands the box the focus as it maps it.
        seen.active = PumpUntil([&] { return QApplication::activeWindow() == box; }, 5.0);
        seen.aboveItsOwner = box->parentWidget() == mainWindow;
        // Above its own program's windows only, as its owner's transient
        // window: never above every other program's.
        seen.staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Read while the box is still up, so the raise is known to have come before the click.
        seen.mainRaised = mainRaises->raises;
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    int answer = 0;
    MessageBoxScript told([&](const MessageBoxRecord& box) {
        if (!box.text.startsWith(QStringLiteral("UDP port")))
            return 0;
        // The window system put the other instance's window over this one's
        // main window, and it has the focus.
        mainWindow = QApplication::activeModalWidget();
        EXPECT_NE(mainWindow, nullptr);
        if (!mainWindow)
            return 0;
        // The same geometry covers the main window completely, as the other instance's window
        // would.
        otherInstance.setGeometry(mainWindow->geometry());
        otherInstance.show();
        otherInstance.raise();
        otherInstance.activateWindow();
        // Made only after the other window was raised, so what it counts is the program's own
        // answer to being covered.
        mainRaises = std::make_unique<RaiseCounter>(*mainWindow);
        operatorLooks.start();
        // Has the real box opened instead of a scripted answer; the record then holds what the
        // operator's click gave.
        return MessageBoxScript::kShow;
    });
    // The body is empty because all that is looked at happens during start-up, before the body's
    // turn.
    RunProgram([&](CVantorelDlg&) {});
    for (const auto& box : told.Boxes())
        if (box.text.startsWith(QStringLiteral("UDP port")))
            answer = box.answer;
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.active);
    EXPECT_TRUE(seen.aboveItsOwner);
    EXPECT_FALSE(seen.staysOnTop);
    EXPECT_GE(seen.mainRaised, 1) << "the main window stayed under the other instance's";
    EXPECT_EQ(answer, IDOK);
}

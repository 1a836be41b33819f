#include "ulvo/hostlink/udpmessageserver.h"

#include "framework/clock.h"
#include "framework/fiber.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "framework/waits.h"
#include "support/pumpuntil.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSettings>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const QHostAddress kLocal(QHostAddress::LocalHost);

class RecordingServer : public UDPMessageServer {
public:
    QList<QStringList> received;
    QList<bool> handledOnArrival;
    bool markHandled = true;
    std::function<void(const QStringList&)> onMessage;

    void Meanwhile() { HandleMessagesMeanwhile(); }
    void EndMeanwhile() { EndMessagesMeanwhile(); }

protected:
    void HandleRemoteMessage(const QStringList& fields) override {
        handledOnArrival.append(IsMessageHandled());
        received.append(fields);
        if (onMessage)
            onMessage(fields);
        if (markHandled)
            SetMessageHandled();
    }
};

// A remote program on 127.0.0.1 with a port of the system's choosing.
std::unique_ptr<QUdpSocket> Peer() {
    auto socket = std::make_unique<QUdpSocket>();
    EXPECT_TRUE(socket->bind(kLocal, 0));
    return socket;
}

// Loopback datagrams are queued at once; the event loop then hands them to
// the server. The rounds only bound a failure.
void DeliverUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 1000 && !done(); ++round)
        QCoreApplication::processEvents();
}

void SendTo(QUdpSocket& from, const QByteArray& datagram, const UDPMessageServer& server) {
    ASSERT_EQ(from.writeDatagram(datagram, kLocal, server.GetServerPort()), datagram.size());
}

QList<QByteArray> Take(QUdpSocket& socket) {
    QList<QByteArray> datagrams;
    while (socket.hasPendingDatagrams())
        datagrams.append(socket.receiveDatagram().data());
    return datagrams;
}

// Runs the thread's events until a pass finds none left to do: whatever a
// burst left queued has been read by then, or is never read. The rounds
// only bound a failure.
void Settle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 100000; ++round)
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
}

class UDPMessageServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.StartUDPMessageServer(0, 0));
        ASSERT_NE(server.GetServerPort(), 0);
        server.SetBroadcastAddress(kLocal);
        server.AddNonClientMessageType(QStringLiteral("ANNOUNCE"));
    }

    void SendAndDeliver(QUdpSocket& from, const QByteArray& datagram) {
        const qsizetype before = server.received.size();
        SendTo(from, datagram, server);
        DeliverUntil([&] { return server.received.size() > before; });
    }

    RecordingServer server;
};

TEST(UDPMessageServerDefaults, PortsAreTenThousandOneAndTwo) {
    EXPECT_EQ(UDPMessageServer::kDefaultServerPort, 10001);
    EXPECT_EQ(UDPMessageServer::kDefaultBroadcastPort, 10002);
    RecordingServer server;
    EXPECT_FALSE(server.IsUDPMessageServerRunning());
    EXPECT_EQ(server.GetBroadcastAddress(), QHostAddress(QHostAddress::Broadcast));
}

TEST_F(UDPMessageServerTest, FieldsWithSpacesAndCommasArriveWholeAndTheAnswerIsByteExact) {
    auto remote = Peer();
    SendAndDeliver(*remote, "SET-OBS-NAMES,Job 12,\"Left, upper\",P 1");
    ASSERT_EQ(server.received.size(), 1);
    EXPECT_EQ(server.received[0],
              (QStringList{QStringLiteral("SET-OBS-NAMES"), QStringLiteral("Job 12"),
                           QStringLiteral("Left, upper"), QStringLiteral("P 1")}));
    ASSERT_EQ(server.GetClients().size(), 1);
    EXPECT_EQ(server.GetClients()[0].address, kLocal);
    EXPECT_EQ(server.GetClients()[0].port, remote->localPort());

    ASSERT_TRUE(
        server.SendMessageToClients({QStringLiteral("CUR-OBS-NAMES"), QStringLiteral("Job 12"),
                                     QStringLiteral("Left, upper"), QStringLiteral("say \"hi\"")}));
    EXPECT_EQ(Take(*remote),
              QList<QByteArray>{"CUR-OBS-NAMES,Job 12,\"Left, upper\",\"say \"\"hi\"\"\""});
}

TEST_F(UDPMessageServerTest, NonClientKindsAreHandledButTheirSendersGetNothing) {
    auto announcer = Peer();
    SendAndDeliver(*announcer, "ANNOUNCE,Panel,Cell 4,PC-7,4000");
    ASSERT_EQ(server.received.size(), 1);
    EXPECT_EQ(server.received[0].size(), 5);
    EXPECT_TRUE(server.GetClients().isEmpty());
    EXPECT_TRUE(server.IsNonClientMessageType(QStringLiteral("ANNOUNCE")));
    EXPECT_FALSE(server.IsNonClientMessageType(QStringLiteral("announce")));

    auto remote = Peer();
    SendAndDeliver(*remote, "PUSH-BTN,STOP");
    ASSERT_EQ(server.GetClients().size(), 1);
    EXPECT_EQ(server.GetClients()[0].port, remote->localPort());
    // The same sender again stays one client.
    SendAndDeliver(*remote, "PUSH-BTN,MEAS");
    EXPECT_EQ(server.GetClients().size(), 1);

    ASSERT_TRUE(server.SendMessageToClients({QStringLiteral("IS-MEASURING"), QStringLiteral("0")}));
    EXPECT_EQ(Take(*remote), QList<QByteArray>{"IS-MEASURING,0"});
    EXPECT_TRUE(Take(*announcer).isEmpty());
}

TEST_F(UDPMessageServerTest, BroadcastReachesAClientListeningOnTheBroadcastPort) {
    auto listener = Peer();
    RecordingServer broadcaster;
    ASSERT_TRUE(broadcaster.StartUDPMessageServer(0, listener->localPort()));
    broadcaster.SetBroadcastAddress(kLocal);
    SendTo(*listener, "PUSH-BTN,MEAS", broadcaster);
    DeliverUntil([&] { return !broadcaster.received.isEmpty(); });
    ASSERT_EQ(broadcaster.GetClients().size(), 1);

    ASSERT_TRUE(broadcaster.BroadcastMessage(
        {QStringLiteral("ANNOUNCE"), QStringLiteral("Vantorel"), QStringLiteral("Sim Cell 4::0"),
         QStringLiteral("PC-7"), QStringLiteral("10001")}));
    const QList<QByteArray> heard = Take(*listener);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0], "ANNOUNCE,Vantorel,Sim Cell 4::0,PC-7,10001");
}

TEST_F(UDPMessageServerTest, OversizeAndMalformedDatagramsAreRefused) {
    auto remote = Peer();
    // Each refusal a second after the one before, so each is told.
    quint32 now = 0;
    Clock::SetTickSource([&now] { return now += UDPMessageServer::kRefusalsToldMs; });
    AppLog::TakeRecentLines();
    SendTo(*remote, QByteArray(1401, 'A'), server);
    SendTo(*remote, "A,\"open", server);
    SendTo(*remote, QByteArray(), server);
    SendAndDeliver(*remote, QByteArray(1400, 'B'));
    Clock::SetTickSource({});
    ASSERT_EQ(server.received.size(), 1);
    EXPECT_EQ(server.received[0], QStringList{QString(1400, QLatin1Char('B'))});
    const QString log = AppLog::TakeRecentLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("datagram of 1401 bytes, more than 1400")));
    EXPECT_TRUE(log.contains(QStringLiteral("field 2 has no closing quote")));
    EXPECT_TRUE(log.contains(QStringLiteral("empty datagram")));
    // A refused datagram does not make its sender a client on its own; the
    // valid one did.
    EXPECT_EQ(server.GetClients().size(), 1);

    EXPECT_FALSE(
        server.SendMessageToClients({QStringLiteral("X"), QString(1400, QLatin1Char('x'))}));
    EXPECT_FALSE(server.BroadcastMessage(QStringList(33, QStringLiteral("X"))));
    EXPECT_TRUE(Take(*remote).isEmpty());
}

// A flood of malformed datagrams is told at most once a second; the line
// after counts those between, and the valid messages among them are handled.
TEST_F(UDPMessageServerTest, AFloodOfMalformedDatagramsIsToldOnceASecond) {
    auto remote = Peer();
    quint32 now = 1000;
    Clock::SetTickSource([&now] { return now; });
    AppLog::TakeRecentLines();
    // In bursts the queue holds whole.
    constexpr int kBursts = 10;
    constexpr int kFlood = kBursts * 50;
    for (int burst = 0; burst < kBursts; ++burst) {
        for (int i = 0; i < kFlood / kBursts; ++i)
            SendTo(*remote, "A,\"open", server);
        Settle();
    }
    SendAndDeliver(*remote, "VALID");
    const auto refusals = [] {
        return AppLog::TakeRecentLines().filter(QStringLiteral("UDP datagram from"));
    };
    EXPECT_EQ(refusals().size(), 1);
    now += UDPMessageServer::kRefusalsToldMs;
    SendTo(*remote, QByteArray(), server);
    SendAndDeliver(*remote, "VALID AGAIN");
    const QStringList lines = refusals();
    Clock::SetTickSource({});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(
        QStringLiteral("empty datagram (and %1 more datagram(s) refused").arg(kFlood - 1)))
        << lines[0].toStdString();
    EXPECT_EQ(server.received,
              (QList<QStringList>{{QStringLiteral("VALID")}, {QStringLiteral("VALID AGAIN")}}));
}

TEST_F(UDPMessageServerTest, HandledFlagIsClearedForEachMessageAndAnUnhandledOneIsLogged) {
    auto remote = Peer();
    SendAndDeliver(*remote, "PUSH-BTN,MEAS");
    EXPECT_TRUE(server.IsMessageHandled());
    AppLog::TakeRecentLines();
    server.markHandled = false;
    SendAndDeliver(*remote, "WHATEVER");
    EXPECT_EQ(server.handledOnArrival, (QList<bool>{false, false}));
    EXPECT_FALSE(server.IsMessageHandled());
    EXPECT_TRUE(AppLog::TakeRecentLines()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("not handled: \"WHATEVER\"")));
    // The log quotes a panel's text by its beginning and its length.
    const QByteArray longKind(1300, 'K');
    SendAndDeliver(*remote, longKind);
    const QStringList lines = AppLog::TakeRecentLines().filter(QStringLiteral("not handled"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("...\" (1300 characters)")))
        << lines[0].toStdString();
    EXPECT_LT(lines[0].size(), 400);
}

TEST_F(UDPMessageServerTest, MessagesThatOutlastAPassAreHandedOnWithTheEventLoopBetween) {
    auto remote = Peer();
    constexpr int kBurst = 6;
    for (int i = 0; i < kBurst; ++i)
        SendTo(*remote, "N," + QByteArray::number(i), server);
    // Each message takes the handler longer than a pass's budget.
    server.onMessage = [](const QStringList&) {
        QElapsedTimer spent;
        spent.start();
        while (spent.elapsed() <= UDPMessageServer::kPassBudgetMs) {
        }
    };
    // What the server has handled each time a timer gets its turn.
    QList<qsizetype> seen;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] { seen.append(server.received.size()); });
    turn.start();
    DeliverUntil([&] { return server.received.size() == kBurst && !seen.isEmpty(); });
    turn.stop();
    ASSERT_EQ(server.received.size(), kBurst);
    for (int i = 0; i < kBurst; ++i)
        EXPECT_EQ(server.received[i][1], QString::number(i));
    for (int handled = 1; handled < kBurst; ++handled)
        EXPECT_TRUE(seen.contains(handled)) << "the timer never ran after message " << handled;
}

// A panel's stop read behind messages waiting to be handled, also behind as
// many as fill the queue, is handled first.
TEST_F(UDPMessageServerTest, AnUrgentMessageIsHandledAheadOfThoseWaiting) {
    server.AddUrgentMessage({QStringLiteral("PUSH-BTN"), QStringLiteral("STOP")});
    EXPECT_TRUE(server.IsUrgentMessage("PUSH-BTN,STOP"));
    EXPECT_TRUE(server.IsUrgentMessage("\"PUSH-BTN\",\"STOP\""));
    EXPECT_FALSE(server.IsUrgentMessage("PUSH-BTN,STOP,"));
    EXPECT_FALSE(server.IsUrgentMessage("PUSH-BTN,MEAS"));
    auto remote = Peer();
    auto panel = Peer();
    for (const int waiting : {10, UDPMessageServer::kDatagramsWaiting + 50}) {
        SCOPED_TRACE(testing::Message() << waiting << " waiting");
        server.received.clear();
        for (int i = 0; i < waiting; ++i)
            SendTo(*remote, "N," + QByteArray::number(i), server);
        SendTo(*panel, "\"PUSH-BTN\",STOP", server);
        SendTo(*remote, "AFTER", server);
        Settle();
        ASSERT_FALSE(server.received.isEmpty());
        EXPECT_EQ(server.received[0],
                  (QStringList{QStringLiteral("PUSH-BTN"), QStringLiteral("STOP")}));
        ASSERT_EQ(server.received.size(),
                  1 + std::min<qsizetype>(waiting + 1, UDPMessageServer::kDatagramsWaiting));
        for (qsizetype i = 1; i < server.received.size() && i <= waiting; ++i)
            EXPECT_EQ(server.received[i].value(1), QString::number(i - 1));
    }
}

TEST_F(UDPMessageServerTest, AHandlerWaitingForWhatFollowsHearsWhatArrivesMeanwhile) {
    auto remote = Peer();
    // "WAIT" stands for a measurement the panel started: its handler takes
    // the messages that follow and waits until the panel's "STOP", sent only
    // once the wait has begun.
    bool stopped = false;
    bool returned = false;
    server.onMessage = [&](const QStringList& fields) {
        if (fields.first() == QStringLiteral("STOP"))
            stopped = true;
        if (fields.first() != QStringLiteral("WAIT"))
            return;
        server.Meanwhile();
        SendTo(*remote, "STOP", server);
        EXPECT_TRUE(WaitUntil(
            kNoLimitSeconds, [&] { return stopped; }, nullptr));
        returned = true;
    };
    SendTo(*remote, "WAIT", server);
    ASSERT_TRUE(PumpUntil([&] { return returned; }));
    ASSERT_EQ(server.received.size(), 2);
    EXPECT_EQ(server.received[1], QStringList{QStringLiteral("STOP")});
    EXPECT_EQ(server.DeepestHandlers(), 2);
    // And the server reads on afterwards.
    SendAndDeliver(*remote, "AFTER");
    EXPECT_EQ(server.received.last(), QStringList{QStringLiteral("AFTER")});
    EXPECT_EQ(server.HandlersInProgress(), 0);
}

// A handler that waits holds the next message until it returns: another
// sender's too. An urgent message is handled inside its wait, on a fiber of
// its own.
TEST_F(UDPMessageServerTest, AWaitingHandlerHoldsTheNextMessageButNotAStop) {
    server.AddUrgentMessage({QStringLiteral("PUSH-BTN"), QStringLiteral("STOP")});
    auto remote = Peer();
    auto panel = Peer();
    bool release = false;
    bool returned = false;
    QList<int> inProgress;
    server.onMessage = [&](const QStringList& fields) {
        inProgress.append(server.HandlersInProgress());
        if (fields.first() != QStringLiteral("WAIT"))
            return;
        EXPECT_TRUE(WaitUntil(
            kNoLimitSeconds, [&] { return release; }, nullptr));
        returned = true;
    };
    SendTo(*remote, "WAIT", server);
    ASSERT_TRUE(PumpUntil([&] { return server.received.size() == 1; }));
    SendTo(*panel, "NEXT", server);
    SendTo(*panel, "PUSH-BTN,STOP", server);
    ASSERT_TRUE(PumpUntil([&] { return server.received.size() == 2; }));
    // The stop went ahead of its sender's held message, which was dropped.
    EXPECT_EQ(server.received[1],
              (QStringList{QStringLiteral("PUSH-BTN"), QStringLiteral("STOP")}));
    SendTo(*remote, "AFTER", server);
    // Nothing more is handled while the first waits.
    ASSERT_FALSE(PumpUntil([&] { return server.received.size() > 2; }, 0.2));
    release = true;
    ASSERT_TRUE(PumpUntil([&] { return server.received.size() == 3; }));
    EXPECT_TRUE(returned);
    EXPECT_EQ(server.received[2], QStringList{QStringLiteral("AFTER")});
    EXPECT_EQ(inProgress, (QList<int>{1, 2, 1}));
    EXPECT_EQ(server.DeepestHandlers(), 2);
}

// A panel's sequences, alone and behind another sender's messages waiting:
// the panel's are handled in the order it sent them, its stop ahead of the
// other sender's. "MEAS" stands for a measurement: it takes the messages
// that follow until a stop; a "MEAS" while one runs only marks it.
struct SequenceRow {
    const char* name;
    QList<QByteArray> sent;
    QStringList expected;
    // The last "MEAS" leaves a measurement running, which the test stops.
    bool leftRunning = false;
};

class UDPMessageServerOrderTest : public UDPMessageServerTest,
                                  public testing::WithParamInterface<std::tuple<SequenceRow, int>> {
};

TEST_P(UDPMessageServerOrderTest, EachSendersOrderHoldsAndItsStopGoesAheadOfOthers) {
    const SequenceRow& row = std::get<0>(GetParam());
    const int othersWaiting = std::get<1>(GetParam());
    server.AddUrgentMessage({QStringLiteral("PUSH-BTN"), QStringLiteral("STOP")});
    auto other = Peer();
    auto panel = Peer();
    QStringList events;
    bool measuring = false;
    bool stopped = false;
    int othersBeforeStop = -1;
    int othersHandled = 0;
    server.onMessage = [&](const QStringList& fields) {
        if (fields.first() == QStringLiteral("OTHER")) {
            ++othersHandled;
            return;
        }
        const QString button = fields.value(1);
        if (button == QStringLiteral("STOP")) {
            events << QStringLiteral("stop");
            if (othersBeforeStop < 0)
                othersBeforeStop = othersHandled;
            stopped = true;
            server.EndMeanwhile();
        } else if (button == QStringLiteral("MEAS") && measuring) {
            events << QStringLiteral("meas while measuring");
        } else if (button == QStringLiteral("MEAS")) {
            events << QStringLiteral("measure");
            measuring = true;
            stopped = false;
            server.Meanwhile();
            EXPECT_TRUE(WaitUntil(
                kNoLimitSeconds, [&] { return stopped; }, nullptr));
            measuring = false;
            events << QStringLiteral("measured");
        } else {
            events << fields.join(QLatin1Char(' '));
        }
    };
    for (int i = 0; i < othersWaiting; ++i)
        SendTo(*other, "OTHER," + QByteArray::number(i), server);
    for (const QByteArray& datagram : row.sent)
        SendTo(*panel, datagram, server);
    const auto done = [&] {
        return events.size() == row.expected.size() && !measuring &&
               server.HandlersInProgress() == 0;
    };
    // A measurement left running is stopped once its sequence is through.
    bool stopSent = false;
    ASSERT_TRUE(PumpUntil([&] {
        if (row.leftRunning && !stopSent && events.size() == row.expected.size() - 2) {
            stopSent = true;
            SendTo(*panel, "PUSH-BTN,STOP", server);
        }
        return done();
    })) << events.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(events, row.expected);
    EXPECT_EQ(othersBeforeStop, 0);
    ASSERT_TRUE(PumpUntil([&] { return othersHandled == othersWaiting; }));
}

const SequenceRow kSequences[] = {
    {"MeasStop", {"PUSH-BTN,MEAS", "PUSH-BTN,STOP"}, {"measure", "stop", "measured"}},
    {"StopMeas", {"PUSH-BTN,STOP", "PUSH-BTN,MEAS"}, {"stop", "measure", "stop", "measured"}, true},
    {"NamesMeasStop",
     {"SET-OBS-NAMES,c,g,t", "PUSH-BTN,MEAS", "PUSH-BTN,STOP"},
     {"SET-OBS-NAMES c g t", "measure", "stop", "measured"}},
    {"MeasStopMeas",
     {"PUSH-BTN,MEAS", "PUSH-BTN,STOP", "PUSH-BTN,MEAS"},
     {"measure", "stop", "measured", "measure", "stop", "measured"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Sequences, UDPMessageServerOrderTest,
                         testing::Combine(testing::ValuesIn(kSequences), testing::Values(0, 40)),
                         [](const testing::TestParamInfo<std::tuple<SequenceRow, int>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "BehindAnotherSender" : "Alone");
                         });

TEST_F(UDPMessageServerTest, MessagesArriveInOrder) {
    auto remote = Peer();
    for (int i = 0; i < 20; ++i)
        SendTo(*remote, "N," + QByteArray::number(i), server);
    DeliverUntil([&] { return server.received.size() == 20; });
    ASSERT_EQ(server.received.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(server.received[i][1], QString::number(i));
}

TEST_F(UDPMessageServerTest, TheClientHeardFromLongestAgoLeavesAFullList) {
    std::vector<std::unique_ptr<QUdpSocket>> remotes;
    for (int i = 0; i <= UDPMessageServer::kMaxClients; ++i)
        remotes.push_back(Peer());
    for (int i = 0; i < UDPMessageServer::kMaxClients; ++i)
        SendAndDeliver(*remotes[i], "HELLO");
    ASSERT_EQ(server.GetClients().size(), UDPMessageServer::kMaxClients);
    // The first is heard again, so the second is now the oldest.
    SendAndDeliver(*remotes[0], "HELLO");
    SendAndDeliver(*remotes.back(), "HELLO");
    ASSERT_EQ(server.GetClients().size(), UDPMessageServer::kMaxClients);
    QList<quint16> ports;
    for (const UDPMessageServer::Client& client : server.GetClients())
        ports.append(client.port);
    EXPECT_TRUE(ports.contains(remotes[0]->localPort()));
    EXPECT_FALSE(ports.contains(remotes[1]->localPort()));
    EXPECT_TRUE(ports.contains(remotes.back()->localPort()));
}

TEST(UDPMessageServerLoop, ItsOwnBroadcastComingBackIsIgnored) {
    RecordingServer looped;
    ASSERT_TRUE(looped.StartUDPMessageServer(0, 0));
    // Restarted to broadcast to its own port, so its broadcast comes back.
    const quint16 port = looped.GetServerPort();
    ASSERT_TRUE(looped.StartUDPMessageServer(port, port));
    looped.SetBroadcastAddress(kLocal);
    ASSERT_TRUE(looped.BroadcastMessage({QStringLiteral("ANNOUNCE"), QStringLiteral("Vantorel")}));
    auto remote = Peer();
    SendTo(*remote, "AFTER", looped);
    DeliverUntil([&] { return !looped.received.isEmpty(); });
    ASSERT_EQ(looped.received.size(), 1);
    EXPECT_EQ(looped.received[0], QStringList{QStringLiteral("AFTER")});
}

TEST_F(UDPMessageServerTest, TheHandlerMayStopTheServer) {
    auto remote = Peer();
    server.onMessage = [this](const QStringList&) { server.StopUDPMessageServer(); };
    SendTo(*remote, "FIRST", server);
    SendTo(*remote, "SECOND", server);
    DeliverUntil([&] { return !server.received.isEmpty(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(server.received.size(), 1);
    EXPECT_FALSE(server.IsUDPMessageServerRunning());
    EXPECT_TRUE(server.GetClients().isEmpty());
    EXPECT_FALSE(server.SendMessageToClients({QStringLiteral("X")}));
    EXPECT_FALSE(server.BroadcastMessage({QStringLiteral("X")}));
}

// A handler whose wait cannot be ended is left where it waits when the
// server stops; the server started again handles what comes as it would
// have before.
TEST_F(UDPMessageServerTest, AHandlerLeftWaitingAtAStopHoldsNothingOnceTheServerStartsAgain) {
    auto remote = Peer();
    server.onMessage = [&](const QStringList& fields) {
        if (fields.first() != QStringLiteral("DEAF"))
            return;
        // Deaf to its end: it only ever suspends again.
        for (;;)
            Fiber::Suspend([] {});
    };
    SendTo(*remote, "DEAF", server);
    ASSERT_TRUE(PumpUntil([&] { return server.received.size() == 1; }));
    ASSERT_EQ(server.HandlersInProgress(), 1);
    server.StopUDPMessageServer();
    ASSERT_TRUE(server.StartUDPMessageServer(0, 0));
    EXPECT_EQ(server.HandlersInProgress(), 0);
    SendTo(*remote, "AFTER", server);
    SendTo(*remote, "AGAIN", server);
    ASSERT_TRUE(PumpUntil([&] { return server.received.size() == 3; }));
    EXPECT_EQ(server.received[1], QStringList{QStringLiteral("AFTER")});
    EXPECT_EQ(server.received[2], QStringList{QStringLiteral("AGAIN")});
    EXPECT_EQ(server.DeepestHandlers(), 1);
}

// Sets "udp/AllowedPeers" for one test and removes it afterwards.
class AllowedPeersSetting {
public:
    explicit AllowedPeersSetting(const QVariant& value) {
        AppSettings::SetValue(QStringLiteral("udp"), QStringLiteral("AllowedPeers"), value);
    }
    ~AllowedPeersSetting() { AppSettings::Store().remove(QStringLiteral("udp/AllowedPeers")); }
};

// A remote program on another loopback address (all of 127/8 is this computer).
std::unique_ptr<QUdpSocket> PeerAt(const char* address) {
    auto socket = std::make_unique<QUdpSocket>();
    EXPECT_TRUE(socket->bind(QHostAddress(QString::fromLatin1(address)), 0));
    return socket;
}

TEST(UDPMessageServerPeers, WithoutTheSettingThisComputerMaySendFromAnyOfItsAddresses) {
    RecordingServer server;
    ASSERT_TRUE(server.StartUDPMessageServer(0, 0));
    EXPECT_TRUE(server.GetAllowedPeers().isEmpty());
    auto remote = PeerAt("127.0.0.2");
    SendTo(*remote, "HELLO", server);
    DeliverUntil([&] { return !server.received.isEmpty(); });
    ASSERT_EQ(server.received.size(), 1);
    ASSERT_EQ(server.GetClients().size(), 1);
    EXPECT_EQ(server.GetClients()[0].address, QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_FALSE(server.IsAllowedPeer(QHostAddress(QStringLiteral("192.0.2.7"))));
}

TEST(UDPMessageServerPeers, ASenderOutsideTheSettingIsDroppedBeforeTheHandlerAndLoggedOnce) {
    AllowedPeersSetting allowed(QStringLiteral("127.0.0.1"));
    RecordingServer server;
    ASSERT_TRUE(server.StartUDPMessageServer(0, 0));
    ASSERT_EQ(server.GetAllowedPeers(), QList<QHostAddress>{kLocal});
    AppLog::TakeRecentLines();
    auto stranger = PeerAt("127.0.0.2");
    SendTo(*stranger, "PUSH-BTN,MEAS", server);
    SendTo(*stranger, "PUSH-BTN,STOP", server);
    // A message from an allowed peer after them shows both were read.
    auto friendly = Peer();
    SendTo(*friendly, "AFTER", server);
    DeliverUntil([&] { return !server.received.isEmpty(); });
    ASSERT_EQ(server.received.size(), 1);
    EXPECT_EQ(server.received[0], QStringList{QStringLiteral("AFTER")});
    ASSERT_EQ(server.GetClients().size(), 1);
    EXPECT_EQ(server.GetClients()[0].port, friendly->localPort());
    const QStringList lines = AppLog::TakeRecentLines().filter(QStringLiteral("127.0.0.2"));
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("not an allowed peer")));
}

TEST(UDPMessageServerPeers, TheSettingTakesAListAndSkipsWhatIsNoAddress) {
    AllowedPeersSetting allowed(QStringList{QStringLiteral("127.0.0.2"),
                                            QStringLiteral("10.1.2.3, 192.0.2.9"),
                                            QStringLiteral("panel.local")});
    RecordingServer server;
    AppLog::TakeRecentLines();
    ASSERT_TRUE(server.StartUDPMessageServer(0, 0));
    EXPECT_EQ(server.GetAllowedPeers(),
              (QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.2")),
                                   QHostAddress(QStringLiteral("10.1.2.3")),
                                   QHostAddress(QStringLiteral("192.0.2.9"))}));
    EXPECT_TRUE(AppLog::TakeRecentLines()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("\"panel.local\" in udp/AllowedPeers is no address")));
    // This computer's own loopback is not allowed once the list names others.
    EXPECT_FALSE(server.IsAllowedPeer(kLocal));
    EXPECT_TRUE(server.IsAllowedPeer(QHostAddress(QStringLiteral("::ffff:10.1.2.3"))));
}

// A burst of any size, from an allowed or a refused sender, leaves the server
// reading: one allowed message sent once the burst has been dealt with is
// handled.
TEST(UDPMessageServerBursts, AnAllowedMessageAfterABurstIsHandled) {
    AllowedPeersSetting allowed(QStringLiteral("127.0.0.1"));
    const int bursts[] = {1, 16, 17, 48, 1000};
    for (const bool refused : {false, true}) {
        for (const int burst : bursts) {
            SCOPED_TRACE(testing::Message() << burst << " datagrams from "
                                            << (refused ? "a refused" : "an allowed") << " sender");
            RecordingServer server;
            ASSERT_TRUE(server.StartUDPMessageServer(0, 0));
            auto sender = refused ? PeerAt("127.0.0.2") : Peer();
            auto panel = Peer();
            // What the system's receive buffer holds of a burst is read; the
            // rest it dropped.
            for (int i = 0; i < burst; ++i)
                SendTo(*sender, "N," + QByteArray::number(i), server);
            Settle();
            const qsizetype fromBurst = server.received.size();
            if (refused)
                EXPECT_EQ(fromBurst, 0);
            else
                EXPECT_GT(fromBurst, 0);
            SendTo(*panel, "AFTER", server);
            DeliverUntil([&] { return server.received.size() > fromBurst; });
            ASSERT_EQ(server.received.size(), fromBurst + 1);
            EXPECT_EQ(server.received.last(), QStringList{QStringLiteral("AFTER")});
            // What was read of the burst came whole and in order.
            for (qsizetype i = 0; i < fromBurst; ++i)
                EXPECT_EQ(server.received[i].value(1), QString::number(i));
        }
    }
}

} // namespace

TEST_F(UDPMessageServerTest, ASecondServerCannotTakeThePortAndThePanelStillReachesTheFirst) {
    const quint16 port = server.GetServerPort();
    RecordingServer second;
    AppLog::TakeRecentLines();
    EXPECT_FALSE(second.StartUDPMessageServer(port, 0));
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains(
        QStringLiteral("UDP message server: cannot listen on port %1").arg(port)));
    // A plain socket that asks to share the port is refused as well.
    QUdpSocket sharing;
    EXPECT_FALSE(sharing.bind(QHostAddress::AnyIPv4, port,
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));

    auto panel = Peer();
    SendAndDeliver(*panel, "MEAS");
    ASSERT_EQ(server.received, QList<QStringList>{{QStringLiteral("MEAS")}});

    // Once the first has stopped the port is free for the second.
    server.StopUDPMessageServer();
    ASSERT_TRUE(second.StartUDPMessageServer(port, 0));
    SendTo(*panel, "MEAS", second);
    DeliverUntil([&] { return !second.received.isEmpty(); });
    EXPECT_EQ(second.received, QList<QStringList>{{QStringLiteral("MEAS")}});
}

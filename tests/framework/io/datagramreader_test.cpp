// The bounded datagram reader over real sockets on 127.0.0.1: the socket is
// drained as it announces datagrams, a refused sender's are dropped as they
// are read, the handler is called from passes of the event loop in arrival
// order with urgent datagrams ahead, what waits for the handler is bounded,
// and each pass keeps to its budget of real time.
#include "framework/io/datagramreader.h"

#include "framework/clock.h"
#include "framework/log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <QUdpSocket>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QHostAddress kLocal(QHostAddress::LocalHost);

// Runs the thread's events until a pass finds none left to do.
void Settle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 100000; ++round)
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
}

class DatagramReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(socket.bind(kLocal, 0));
        ASSERT_TRUE(sender.bind(kLocal, 0));
        ASSERT_TRUE(refused.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    }

    void Send(const QByteArray& datagram, QUdpSocket* from = nullptr) {
        ASSERT_EQ((from ? from : &sender)->writeDatagram(datagram, kLocal, socket.localPort()),
                  datagram.size());
    }

    DatagramReader* Start(DatagramReader::Bounds bounds) {
        return new DatagramReader(
            &socket, QStringLiteral("Test reader"), bounds,
            [](const QHostAddress& address, quint16) {
                return address != QHostAddress(QStringLiteral("127.0.0.2"));
            },
            [](const QByteArray& data) { return data.startsWith("URGENT"); },
            [this](const QNetworkDatagram& d) {
                handled.append(d.data());
                senders.append(d.senderPort());
                if (onHandle)
                    onHandle(d.data());
            });
    }

    QUdpSocket socket;
    QUdpSocket sender;
    QUdpSocket refused;
    QList<QByteArray> handled;
    QList<int> senders;
    std::function<void(const QByteArray&)> onHandle;
};

TEST_F(DatagramReaderTest, ARefusedSendersDatagramsAreDroppedAsReadAndTheRestHandedOnInOrder) {
    DatagramReader* reader = Start({});
    for (int i = 0; i < 10; ++i) {
        Send("DROP " + QByteArray::number(i), &refused);
        Send("KEEP " + QByteArray::number(i));
    }
    Settle();
    EXPECT_EQ(reader->ReadCount(), 20u);
    ASSERT_EQ(handled.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(handled[i], "KEEP " + QByteArray::number(i));
        EXPECT_EQ(senders[i], sender.localPort());
    }
}

// A burst from one sender asks the filter once a pass, not once a datagram;
// a verdict holds no longer than its pass, so a filter that changes its mind
// is heard from the next pass on.
TEST_F(DatagramReaderTest, TheFilterIsAskedOncePerSenderAndPassAndAgainInTheNext) {
    int asked = 0;
    bool admitRefused = false;
    auto* reader = new DatagramReader(
        &socket, QStringLiteral("Test reader"), {},
        [&](const QHostAddress& address, quint16) {
            ++asked;
            return admitRefused || address != QHostAddress(QStringLiteral("127.0.0.2"));
        },
        nullptr, [this](const QNetworkDatagram& d) { handled.append(d.data()); });
    constexpr int kBurst = 200;
    for (int i = 0; i < kBurst; ++i)
        Send("DROP " + QByteArray::number(i), &refused);
    Settle();
    EXPECT_EQ(reader->ReadCount(), quint64(kBurst));
    EXPECT_TRUE(handled.isEmpty());
    EXPECT_GE(asked, 1);
    EXPECT_LT(asked, kBurst / 10);
    admitRefused = true;
    Send("NOW KEPT", &refused);
    Settle();
    EXPECT_EQ(handled, QList<QByteArray>{"NOW KEPT"});
}

TEST_F(DatagramReaderTest, WhatIsReadWhileTheHandlerIsBehindIsBoundedAndTheDropsAreLogged) {
    DatagramReader::Bounds bounds;
    bounds.queued = 8;
    DatagramReader* reader = Start(bounds);
    for (int i = 0; i < 40; ++i)
        Send("KEEP " + QByteArray::number(i));
    // The socket is drained at its first announcement, before the handler
    // has had one.
    qsizetype mostWaiting = 0;
    onHandle = [&](const QByteArray&) {
        mostWaiting = std::max(mostWaiting, reader->Waiting() + 1);
    };
    AppLog::TakeRecentLines();
    Settle();
    EXPECT_EQ(reader->ReadCount(), 40u);
    EXPECT_EQ(mostWaiting, bounds.queued);
    const QStringList logged = AppLog::TakeRecentLines();
    ASSERT_EQ(logged.filter(QStringLiteral("Test reader: datagrams dropped")).size(), 1)
        << logged.join('\n').toStdString();
    // The count of the drops is logged once the handler has caught up.
    const QStringList counted = logged.filter(QStringLiteral("were dropped while the handler"));
    ASSERT_EQ(counted.size(), 1) << logged.join('\n').toStdString();
    static const QRegularExpression number(QStringLiteral("Test reader: (\\d+) datagram"));
    EXPECT_EQ(number.match(counted[0]).captured(1).toInt(), 40 - bounds.queued);
    ASSERT_EQ(handled.size(), bounds.queued);
    for (qsizetype i = 0; i < handled.size(); ++i)
        EXPECT_EQ(handled[i], "KEEP " + QByteArray::number(i));
    // And one more after the catch-up is handed on.
    Send("AFTER");
    Settle();
    EXPECT_EQ(handled.last(), "AFTER");
}

// A flood that falls behind and catches up again and again is told at most
// once a second: the drops between are counted on the next line.
TEST_F(DatagramReaderTest, DropsOfBurstsWithinASecondAreToldOnOneLine) {
    quint32 now = 5000;
    Clock::SetTickSource([&now] { return now; });
    DatagramReader::Bounds bounds;
    bounds.queued = 4;
    bounds.passMs = 60'000;
    Start(bounds);
    const auto burst = [&](int count) {
        for (int i = 0; i < count; ++i)
            Send("KEEP " + QByteArray::number(i));
        Settle();
    };
    const auto told = [] {
        return AppLog::TakeRecentLines().filter(
            QRegularExpression(QStringLiteral("datagrams dropped|were dropped while")));
    };
    AppLog::TakeRecentLines();
    burst(10);
    EXPECT_EQ(told().size(), 2);
    burst(10);
    burst(10);
    EXPECT_TRUE(told().isEmpty());
    now += DatagramReader::kDropsToldMs;
    burst(5);
    const QStringList lines = told();
    Clock::SetTickSource({});
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(": 13 datagram(s) were dropped")))
        << lines[0].toStdString();
}

// An urgent datagram goes ahead of another sender's waiting ones, also
// when they fill the queue, up to its own bound.
TEST_F(DatagramReaderTest, AnUrgentDatagramGoesAheadOfAnotherSendersAndAFullQueueKeepsIt) {
    DatagramReader::Bounds bounds;
    bounds.queued = 8;
    bounds.urgentQueued = 2;
    Start(bounds);
    QUdpSocket panel;
    ASSERT_TRUE(panel.bind(kLocal, 0));
    for (int i = 0; i < 20; ++i)
        Send("KEEP " + QByteArray::number(i));
    Send("URGENT 1", &panel);
    Send("KEEP 20");
    for (int i = 2; i <= 4; ++i)
        Send("URGENT " + QByteArray::number(i), &panel);
    Settle();
    // The urgent ones to their own bound, the newest kept, then the others
    // to theirs.
    ASSERT_EQ(handled.size(), bounds.urgentQueued + bounds.queued);
    EXPECT_EQ(handled[0], "URGENT 3");
    EXPECT_EQ(handled[1], "URGENT 4");
    for (int i = 0; i < bounds.queued; ++i)
        EXPECT_EQ(handled[bounds.urgentQueued + i], "KEEP " + QByteArray::number(i));
}

// A sender's urgent datagram never goes ahead of its own earlier ones: they
// go ahead of the other senders' with it, in the order it sent them, and
// what it sends after the urgent one comes after it.
TEST_F(DatagramReaderTest, EachSendersOrderHoldsAndItsUrgentOneTakesItsEarlierOnesAhead) {
    // All is read in one pass, however loaded the machine.
    DatagramReader::Bounds bounds;
    bounds.passMs = 60'000;
    Start(bounds);
    QUdpSocket panel;
    ASSERT_TRUE(panel.bind(kLocal, 0));
    for (int i = 0; i < 5; ++i)
        Send("OTHER " + QByteArray::number(i));
    Send("MEAS", &panel);
    Send("OTHER 5");
    Send("NAMES", &panel);
    Send("URGENT STOP", &panel);
    Send("MEAS AGAIN", &panel);
    Send("OTHER 6");
    Settle();
    EXPECT_EQ(handled,
              (QList<QByteArray>{"MEAS", "NAMES", "URGENT STOP", "OTHER 0", "OTHER 1", "OTHER 2",
                                 "OTHER 3", "OTHER 4", "OTHER 5", "MEAS AGAIN", "OTHER 6"}));
}

// Past the urgent bound the oldest urgent datagram waiting gives way: a
// sender's stop behind a burst of others' still comes after its own
// earlier datagram, and last.
TEST_F(DatagramReaderTest, AStopPastTheUrgentBoundStillFollowsItsSendersEarlierOnes) {
    DatagramReader::Bounds bounds;
    bounds.urgentQueued = 2;
    bounds.passMs = 60'000;
    Start(bounds);
    QUdpSocket panel;
    ASSERT_TRUE(panel.bind(kLocal, 0));
    for (int i = 0; i < bounds.urgentQueued + 1; ++i)
        Send("URGENT OTHER " + QByteArray::number(i));
    Send("MEAS", &panel);
    Send("URGENT STOP", &panel);
    Settle();
    EXPECT_EQ(handled, (QList<QByteArray>{"URGENT OTHER 2", "MEAS", "URGENT STOP"}));
}

// A flood from many ports of one address leaves room for another
// address's datagrams, as a flood from one port does.
TEST_F(DatagramReaderTest, AFloodFromManyPortsOfOneAddressLeavesRoomForAnotherAddress) {
    DatagramReader::Bounds bounds;
    bounds.queued = 8;
    bounds.passMs = 60'000;
    Start(bounds);
    std::vector<std::unique_ptr<QUdpSocket>> ports;
    for (int i = 0; i < 3 * bounds.queued; ++i) {
        ports.push_back(std::make_unique<QUdpSocket>());
        ASSERT_TRUE(ports.back()->bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
        Send("FLOOD " + QByteArray::number(i), ports.back().get());
    }
    Send("MEAS");
    Send("NAMES");
    Settle();
    ASSERT_EQ(handled.size(), bounds.queued);
    EXPECT_EQ(handled.mid(bounds.queued - 2), (QList<QByteArray>{"MEAS", "NAMES"}));
    for (int i = 0; i < bounds.queued - 2; ++i)
        EXPECT_EQ(handled[i], "FLOOD " + QByteArray::number(i));
}

// A queue full of one sender's datagrams makes room for another's: the
// newest of the crowding sender's goes, and the log counts it with the drops.
TEST_F(DatagramReaderTest, AFullQueueMakesRoomForASenderWithFewerWaiting) {
    DatagramReader::Bounds bounds;
    bounds.queued = 8;
    bounds.passMs = 60'000;
    Start(bounds);
    QUdpSocket panel;
    ASSERT_TRUE(panel.bind(kLocal, 0));
    for (int i = 0; i < 20; ++i)
        Send("FLOOD " + QByteArray::number(i));
    Send("MEAS", &panel);
    Send("FLOOD 20");
    Send("NAMES", &panel);
    AppLog::TakeRecentLines();
    Settle();
    EXPECT_EQ(handled, (QList<QByteArray>{"FLOOD 0", "FLOOD 1", "FLOOD 2", "FLOOD 3", "FLOOD 4",
                                          "FLOOD 5", "MEAS", "NAMES"}));
    const QStringList counted =
        AppLog::TakeRecentLines().filter(QStringLiteral("were dropped while the handler"));
    ASSERT_EQ(counted.size(), 1);
    EXPECT_TRUE(counted[0].contains(QStringLiteral(": 15 datagram(s)")))
        << counted[0].toStdString();
}

// The gate holds what is not urgent until the owner hands on again; an
// urgent datagram passes it, and one taken along by it is dropped and
// logged rather than keep it waiting.
TEST_F(DatagramReaderTest, TheGateHoldsTheOthersAndAnUrgentOnePassesWithoutWhatItTookAlong) {
    DatagramReader* reader = Start({});
    bool open = false;
    reader->SetGate([&open](bool urgent) { return urgent || open; });
    QUdpSocket panel;
    ASSERT_TRUE(panel.bind(kLocal, 0));
    Send("OTHER 0");
    Send("MEAS", &panel);
    Send("URGENT STOP", &panel);
    Send("OTHER 1");
    AppLog::TakeRecentLines();
    Settle();
    EXPECT_EQ(handled, QList<QByteArray>{"URGENT STOP"});
    EXPECT_EQ(reader->Waiting(), 2);
    EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("datagrams dropped")).size(), 1);
    // Held until the owner says so.
    open = true;
    Settle();
    EXPECT_EQ(handled.size(), 1);
    reader->HandOnLater();
    Settle();
    EXPECT_EQ(handled, (QList<QByteArray>{"URGENT STOP", "OTHER 0", "OTHER 1"}));
    const QStringList counted =
        AppLog::TakeRecentLines().filter(QStringLiteral("were dropped while the handler"));
    ASSERT_EQ(counted.size(), 1);
    EXPECT_TRUE(counted[0].contains(QStringLiteral(": 1 datagram(s)"))) << counted[0].toStdString();
}

TEST_F(DatagramReaderTest, AnUrgentDatagramArrivingWhileAHandlerWaitsGoesAheadOfThoseWaiting) {
    // A pass hands on one datagram.
    DatagramReader::Bounds bounds;
    bounds.passMs = 0;
    Start(bounds);
    QUdpSocket panel;
    ASSERT_TRUE(panel.bind(kLocal, 0));
    // The first stands for a measurement a panel started: its handler runs a
    // loop of its own until the panel's stop, sent once the wait has begun
    // behind another sender's datagrams already waiting.
    constexpr int kWaiting = 5;
    bool stopped = false;
    onHandle = [&](const QByteArray& data) {
        if (data.startsWith("URGENT"))
            stopped = true;
        if (data != "WAIT")
            return;
        Send("URGENT STOP", &panel);
        for (int round = 0; round < 100000 && !stopped; ++round)
            QCoreApplication::processEvents();
        EXPECT_TRUE(stopped) << "the wait never heard the stop";
    };
    Send("WAIT", &panel);
    for (int i = 0; i < kWaiting; ++i)
        Send("KEEP " + QByteArray::number(i));
    Settle();
    ASSERT_EQ(handled.size(), kWaiting + 2);
    EXPECT_EQ(handled[0], "WAIT");
    // At most the one pass that ran before the stop was read went first.
    const qsizetype stop = handled.indexOf("URGENT STOP");
    EXPECT_GE(stop, 1);
    EXPECT_LE(stop, 2);
    handled.removeAt(stop);
    for (int i = 0; i < kWaiting; ++i)
        EXPECT_EQ(handled[i + 1], "KEEP " + QByteArray::number(i));
}

TEST_F(DatagramReaderTest, APassReadsAndHandsOnWithinItsBudgetAndTheLoopRunsBetween) {
    DatagramReader::Bounds bounds;
    bounds.passMs = 0;
    bounds.queued = 1000;
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1024 * 1024);
    DatagramReader* reader = Start(bounds);
    constexpr int kSent = 100;
    for (int i = 0; i < kSent; ++i)
        Send("KEEP " + QByteArray::number(i));
    QList<quint64> readSeen;
    QList<qsizetype> handledSeen;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        readSeen.append(reader->ReadCount());
        handledSeen.append(handled.size());
    });
    turn.start();
    for (int round = 0; round < 100000 && handled.size() < kSent; ++round)
        QCoreApplication::processEvents();
    turn.stop();
    ASSERT_EQ(handled.size(), kSent);
    for (int i = 0; i < kSent; ++i)
        EXPECT_EQ(handled[i], "KEEP " + QByteArray::number(i));
    // The timer had its turn while the socket was half read and while the
    // handler was half done.
    EXPECT_TRUE(std::any_of(readSeen.begin(), readSeen.end(),
                            [](quint64 count) { return count > 0 && count < kSent; }));
    EXPECT_TRUE(std::any_of(handledSeen.begin(), handledSeen.end(),
                            [](qsizetype count) { return count > 0 && count < kSent - 1; }));
}

TEST_F(DatagramReaderTest, AStoppedReaderHandsOnNothingMore) {
    DatagramReader* reader = Start({});
    onHandle = [&](const QByteArray&) { reader->Stop(); };
    Send("FIRST");
    Send("SECOND");
    Settle();
    EXPECT_EQ(handled, QList<QByteArray>{"FIRST"});
    Send("THIRD");
    Settle();
    EXPECT_EQ(handled, QList<QByteArray>{"FIRST"});
}

// A sender that is refused floods the socket from a thread of its own as
// fast as the system takes its datagrams; an allowed one sends a datagram
// each time the one before was handed on. Every one of them is: the reader
// keeps the system's receive buffer from filling.
TEST_F(DatagramReaderTest, AnAllowedSendersDatagramsAreHeardThroughARefusedFlood) {
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
    DatagramReader* reader = Start({});
    std::atomic<bool> stop = false;
    std::atomic<quint64> flooded = 0;
    const quint16 port = socket.localPort();
    std::thread flood([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7F000002);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0)
            while (!stop)
                if (::sendto(fd, "DROP", 4, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >
                    0)
                    ++flooded;
        if (fd >= 0)
            ::close(fd);
    });
    // A datagram each time the one before was handed on, for two seconds of
    // flood: a lost one would end the exchange.
    QElapsedTimer running;
    int sent = 0;
    onHandle = [&](const QByteArray&) {
        if (running.elapsed() < 2000) {
            Send("KEEP " + QByteArray::number(sent));
            ++sent;
        }
    };
    // Once the flood has reached the socket.
    running.start();
    while (reader->ReadCount() == 0 && running.elapsed() < 10'000)
        QCoreApplication::processEvents();
    running.start();
    Send("KEEP");
    ++sent;
    while (running.elapsed() < 2000)
        QCoreApplication::processEvents();
    const qint64 floodMs = running.elapsed();
    stop = true;
    flood.join();
    Settle();
    EXPECT_EQ(handled.size(), sent);
    EXPECT_GT(sent, 100);
    EXPECT_GT(reader->ReadCount(), 10'000u);
    std::cout << "a flood of " << qint64(double(flooded) * 1000.0 / double(floodMs))
              << " datagrams a second: " << reader->ReadCount() << " read, " << sent
              << " allowed handed on\n";
}

} // namespace

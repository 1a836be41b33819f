// The bounded datagram reader over real sockets on 127.0.0.1: a readyRead
// reads one batch, the filter drops as it reads, the handler is called from
// passes of the event loop in arrival order, and the datagrams read while
// the handler is behind are bounded.
#include "framework/io/datagramreader.h"

#include "framework/log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QUdpSocket>
#include <gtest/gtest.h>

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
    }

    void Send(const QByteArray& datagram) {
        ASSERT_EQ(sender.writeDatagram(datagram, kLocal, socket.localPort()), datagram.size());
    }

    DatagramReader* Start(DatagramReader::Bounds bounds) {
        return new DatagramReader(
            &socket, QStringLiteral("Test reader"), bounds,
            [this](const QNetworkDatagram& d) { return !d.data().startsWith("DROP"); },
            [this](const QNetworkDatagram& d) {
                handled.append(d.data());
                if (onHandle)
                    onHandle(d.data());
            });
    }

    QUdpSocket socket;
    QUdpSocket sender;
    QList<QByteArray> handled;
    std::function<void(const QByteArray&)> onHandle;
};

TEST_F(DatagramReaderTest, TheFilterDropsAsItReadsAndTheRestIsHandedOnInOrder) {
    DatagramReader::Bounds bounds;
    bounds.batch = 4;
    Start(bounds);
    for (int i = 0; i < 10; ++i) {
        Send("DROP " + QByteArray::number(i));
        Send("KEEP " + QByteArray::number(i));
    }
    Settle();
    ASSERT_EQ(handled.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(handled[i], "KEEP " + QByteArray::number(i));
}

TEST_F(DatagramReaderTest, WhatIsReadWhileTheHandlerIsBehindIsBoundedAndTheDropsAreLogged) {
    DatagramReader::Bounds bounds;
    bounds.batch = 4;
    bounds.queued = 8;
    DatagramReader* reader = Start(bounds);
    for (int i = 0; i < 40; ++i)
        Send("KEEP " + QByteArray::number(i));
    // The first handler is behind: the socket announces its datagrams five
    // times over before it returns, each time a batch is read.
    qsizetype mostWaiting = 0;
    onHandle = [&](const QByteArray&) {
        if (handled.size() > 1)
            return;
        for (int i = 0; i < 5; ++i) {
            emit socket.readyRead();
            mostWaiting = std::max(mostWaiting, reader->Waiting());
        }
    };
    AppLog::TakeRecentLines();
    Settle();
    EXPECT_EQ(mostWaiting, bounds.queued);
    const QStringList logged = AppLog::TakeRecentLines();
    ASSERT_EQ(logged.filter(QStringLiteral("Test reader: datagrams dropped")).size(), 1)
        << logged.join('\n').toStdString();
    // The count of the drops is logged once the handler has caught up: what
    // was neither handed on nor dropped was never read.
    const QStringList counted = logged.filter(QStringLiteral("were dropped while the handler"));
    ASSERT_EQ(counted.size(), 1) << logged.join('\n').toStdString();
    static const QRegularExpression number(QStringLiteral("Test reader: (\\d+) datagram"));
    const int dropped = number.match(counted[0]).captured(1).toInt();
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(handled.size() + dropped, 40);
    // What was kept came in order, and one more after the catch-up is handed on.
    for (qsizetype i = 1; i < handled.size(); ++i)
        EXPECT_LT(handled[i - 1].mid(5).toInt(), handled[i].mid(5).toInt());
    Send("AFTER");
    Settle();
    EXPECT_EQ(handled.last(), "AFTER");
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

} // namespace

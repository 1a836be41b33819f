/*
 * Exercises SerialManager on its three kinds of line: a serial port played by a pseudo terminal,
 * the loopback without hardware, and a TCP connection to a local server. On the serial port a
 * reader thread cuts the input into lines and queues them; over TCP they arrive while events are
 * handled. ReadLine, PopLine and GetLineCount work on that queue, and a write first discards what
 * was received before it. Settings or an address must be given before Connect. Tests that check a
 * time limit run under a stepping clock and need not wait in real time.
 */
#include "kestrane/devices/serialmanager.h"
#include "kestrane/devices/serialsocket.h"

#include "framework/log.h"
#include "framework/memoryusage.h"
#include "framework/ui/messagebox.h"
#include "support/memorymargin.h"
#include "support/otherthread.h"
#include "support/processcpu.h"
#include "support/ptyend.h"
#include "support/serialportmap.h"
#include "support/steppingclock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Maps port 41 to the pseudo terminal and sets the manager up for it, but leaves Connect to each
// test, so that a test can act before the port is open or use a manager of its own.
class SerialManagerOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(pty.DevicePath().isEmpty());
        ports.Map(kPort, pty.DevicePath());
        manager.SetPortSettings(kPort, 9600, 8, 0, 0);
    }

    static constexpr int kPort = 41;
    PseudoTerminal pty;
    SerialPortMap ports;
    SerialManager manager;
};

} // namespace

TEST_F(SerialManagerOnPty, WritesTextsAndReadsLinesWithTheirTerminators) {
    ASSERT_EQ(manager.Connect(), 1);
    EXPECT_EQ(manager.connected, 1);
    EXPECT_TRUE(manager.Write(QStringLiteral("GETVALUES\r\n")));
    EXPECT_EQ(PtyRead(pty, 11), QByteArray("GETVALUES\r\n"));

    ASSERT_TRUE(PtyWrite(pty, "ABC\r\n"));
    QString line;
    // With the default terminators CR and LF each end a line, so one "ABC\r\n" takes two reads and
    // leaves the queue empty.
    ASSERT_EQ(manager.ReadLine(line, 5.0f), 1);
    EXPECT_EQ(line, QStringLiteral("ABC\r"));
    ASSERT_EQ(manager.ReadLine(line, 5.0f), 1);
    EXPECT_EQ(line, QStringLiteral("\n"));
    EXPECT_EQ(manager.GetLineCount(), 0);
}

TEST_F(SerialManagerOnPty, ReadLineTimesOutOnTheClockWithoutHandlingEvents) {
    ASSERT_EQ(manager.Connect(), 1);
    bool delivered = false;
    // This posted call is a probe: it would run inside ReadLine if the wait handled events. It has
    // to remain pending until the test delivers it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    const SteppingClock clock(20);
    QString line = QStringLiteral("unchanged");
    EXPECT_EQ(manager.ReadLine(line, 0.5f), 0);
    EXPECT_GT(clock.Now(), 500u);
    // The limit of 0.5 s is 500 on this clock. In steps of 20 the wait may end a few steps later,
    // but not beyond 560. On a timeout the caller's text is left as it was.
    EXPECT_LE(clock.Now(), 560u);
    EXPECT_EQ(line, QStringLiteral("unchanged"));
    EXPECT_FALSE(delivered);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(delivered);
}

TEST_F(SerialManagerOnPty, ALineQueuedBeforeTheCallIsReturnedAtOnce) {
    ASSERT_EQ(manager.Connect(), 1);
    ASSERT_TRUE(PtyWrite(pty, "OK\x03"));
    QString line;
    ASSERT_EQ(manager.ReadLine(line, 5.0f), 1);
    ASSERT_TRUE(PtyWrite(pty, "NEXT\x03"));
    // The line must be queued before the clock starts; otherwise the read would have to wait for
    // the reader thread and the limit of 2 below would mean nothing.
    ASSERT_TRUE(AwaitOtherThread([&] { return manager.GetLineCount() > 0; }));
    const SteppingClock clock(1);
    ASSERT_EQ(manager.ReadLine(line, 0.5f), 1);
    EXPECT_EQ(line, QStringLiteral("NEXT\x03"));
    EXPECT_LE(clock.Now(), 2u);
}

TEST_F(SerialManagerOnPty, ClearLinesDropsQueuedAndPartialLines) {
    ASSERT_EQ(manager.Connect(), 1);
    ASSERT_TRUE(PtyWrite(pty, "ONE\rTWO\rPART"));
    QString line;
    ASSERT_EQ(manager.ReadLine(line, 5.0f), 1);
    ASSERT_TRUE(AwaitOtherThread([&] { return manager.GetLineCount() > 0; }));
    // The partial line may still be on its way; the next line shows whether
    // it was dropped.
    EXPECT_EQ(manager.ClearLines(), 1);
    // This byte ends whatever is pending. It comes alone if PART was dropped by the clear, and as
    // "PART\x03" if those bytes arrived after it.
    ASSERT_TRUE(PtyWrite(pty, "\x03"));
    ASSERT_EQ(manager.ReadLine(line, 5.0f), 1);
    EXPECT_TRUE(line == QStringLiteral("\x03") || line == QStringLiteral("PART\x03"))
        << qPrintable(line);
}

TEST(SerialManager, ClearLinesWhenNotConnectedAnswersMinusOneAndKeepsTheQueue) {
    SerialManager manager;
    // The line is put into the queue by hand, as nothing can be received without a connection.
    // GetLineCount, ReadLine and PopLine all answer 0 although the queue holds it, and ClearLines
    // leaves it there.
    manager.receivedLines = {QStringLiteral("kept\r")};
    EXPECT_EQ(manager.ClearLines(), -1);
    EXPECT_EQ(manager.receivedLines.size(), 1);
    EXPECT_EQ(manager.GetLineCount(), 0);
    QString line;
    EXPECT_EQ(manager.ReadLine(line, 0.0f), 0);
    EXPECT_EQ(manager.PopLine(line), 0);
    EXPECT_FALSE(manager.Write(QStringLiteral("x")));
}

TEST(SerialManager, APortThatDoesNotOpenLeavesItNotConnected) {
    SerialPortMap ports;
    ports.MapMissing(42, 42);
    SerialManager manager;
    manager.SetPortSettings(42, 9600, 8, 0, 0);
    EXPECT_EQ(manager.Connect(), 0);
    EXPECT_EQ(manager.connected, 0);
    // Disconnect answers 1 even though no port was opened.
    EXPECT_EQ(manager.Disconnect(), 1);
}

TEST_F(SerialManagerOnPty, ReconnectsOnAnotherPort) {
    PseudoTerminal other;
    ports.Map(kPort + 1, other.DevicePath());
    ASSERT_EQ(manager.Connect(), 1);
    // New settings take effect with the next Connect, which may be called while the old port is
    // still open. What is written afterwards arrives at the other terminal.
    manager.SetPortSettings(kPort + 1, 19200, 8, 0, 0);
    ASSERT_EQ(manager.Connect(), 1);
    EXPECT_TRUE(manager.Write(QStringLiteral("HI")));
    EXPECT_EQ(PtyRead(other, 2), QByteArray("HI"));
    ASSERT_TRUE(PtyWrite(other, "BACK\r"));
    QString line;
    ASSERT_EQ(manager.ReadLine(line, 5.0f), 1);
    EXPECT_EQ(line, QStringLiteral("BACK\r"));
}

TEST_F(SerialManagerOnPty, DisconnectEndsTheReaderAndFreesThePort) {
    ASSERT_EQ(manager.Connect(), 1);
    EXPECT_EQ(manager.Disconnect(), 1);
    EXPECT_EQ(manager.connected, 0);
    // The port was held exclusively; once free another opener gets it.
    QSerialPort again(pty.DevicePath());
    EXPECT_TRUE(again.open(QIODevice::ReadWrite));
    // The second opener must let go before the manager can have the port again.
    again.close();
    EXPECT_EQ(manager.Connect(), 1);
}

TEST_F(SerialManagerOnPty, TheHookRunsOnTheReaderThreadAndMayPopTheLine) {
    // Records what the hook sees on the reader thread. The line is already queued when the hook is
    // called, so PopLine can take it there. The thread pointer and the counter are atomic because
    // the test reads them while the reader runs; the list is plain and is read only after
    // Disconnect has ended the reader.
    class Hooked : public SerialManager {
    public:
        QString OnLineReceived() override {
            hookThread = QThread::currentThread();
            QString line;
            if (PopLine(line))
                popped.append(line);
            // Counted after the append, so a count of two means that both lines have been handled.
            ++calls;
            return QString();
        }
        std::atomic<QThread*> hookThread = nullptr;
        QStringList popped;
        std::atomic<int> calls = 0;
    };
    Hooked hooked;
    hooked.SetPortSettings(kPort, 9600, 8, 0, 0);
    // With LF as the sole terminator the CR stays inside the line, and "A\r\n" causes one call
    // instead of two.
    hooked.terminators = QByteArray("\n");
    ASSERT_EQ(hooked.Connect(), 1);
    ASSERT_TRUE(PtyWrite(pty, "A\r\nB\n"));
    ASSERT_TRUE(AwaitOtherThread([&] { return hooked.calls >= 2; }));
    EXPECT_NE(hooked.hookThread.load(), QThread::currentThread());
    hooked.Disconnect();
    EXPECT_EQ(hooked.popped, (QStringList{"A\r\n", "B\n"}));
}

TEST(SerialManager, LoopbackEchoesWhatIsWritten) {
    SerialManager manager;
    // Without hardware Connect answers 1 but connected remains 0, and GetLineCount stays 0 even
    // after a write. Reading returns the last text written and does not use it up, so the second
    // read gives it again.
    manager.noHardware = 1;
    EXPECT_EQ(manager.Connect(), 1);
    EXPECT_EQ(manager.connected, 0);
    EXPECT_EQ(manager.GetLineCount(), 0);
    EXPECT_TRUE(manager.Write(QStringLiteral("GETSERIALNO\r\n")));
    EXPECT_EQ(manager.GetLineCount(), 0);
    QString line;
    EXPECT_EQ(manager.ReadLine(line, 1.0f), 1);
    EXPECT_EQ(line, QStringLiteral("GETSERIALNO\r\n"));
    EXPECT_EQ(manager.ReadLine(line, 1.0f), 1);
    EXPECT_EQ(line, QStringLiteral("GETSERIALNO\r\n"));
    // Five bytes are written, but the echoed text stops at the zero byte: "AB" comes back and "CD"
    // does not.
    EXPECT_EQ(manager.WriteBytes("AB\0CD", 5), 1);
    EXPECT_EQ(manager.PopLine(line), 1);
    EXPECT_EQ(line, QStringLiteral("AB"));
}

namespace {

// Connects the manager to a server on the local host and keeps the server's end of the link as
// peer. The server owns that socket, so the tests do not delete it.
class SerialManagerOverTcp : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free port, which is then passed to the manager.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        manager.SetNetworkAddress(QStringLiteral("127.0.0.1"), server.serverPort());
        ASSERT_EQ(manager.Connect(), 1);
        // Both ends live on this thread, so the loop alternates between handling the manager's
        // events and waiting up to 50 ms for the server. A hundred passes bound the wait at about
        // five seconds.
        for (int pass = 0; pass < 100 && !server.hasPendingConnections(); ++pass) {
            QCoreApplication::processEvents();
            server.waitForNewConnection(50);
        }
        peer = server.nextPendingConnection();
        ASSERT_NE(peer, nullptr);
    }
    void Send(const QByteArray& bytes) {
        peer->write(bytes);
        ASSERT_TRUE(peer->waitForBytesWritten(5000));
    }
    QStringList ReadAll(int count) {
        QStringList lines;
        QString line;
        // The first read that times out ends the loop, so a missing line shows up as a shorter
        // list in the comparison and not as an endless wait.
        while (lines.size() < count && manager.ReadLine(line, 5.0f))
            lines.append(line);
        return lines;
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    SerialManager manager;
};

} // namespace

TEST_F(SerialManagerOverTcp, SegmentsJoinIntoLinesEndingInLF) {
    Send("AB");
    QString line;
    {
        const SteppingClock clock(20);
        // "AB" has no LF yet, so this read must time out while the two bytes stay pending for the
        // "C" that follows. The clock is confined to the block, so the later reads are not timed
        // by it.
        EXPECT_EQ(manager.ReadLine(line, 0.1f), 0);
    }
    Send("C\nDE");
    Send("F\n");
    EXPECT_EQ(ReadAll(2), (QStringList{"ABC\n", "DEF\n"}));
}

TEST_F(SerialManagerOverTcp, TwoLineFeedsMakeNoEmptyLine) {
    // The second LF finds nothing pending and gives no line, unlike the serial port, where a lone
    // terminator is a line of its own.
    Send("X\n\nY\n");
    EXPECT_EQ(ReadAll(2), (QStringList{"X\n", "Y\n"}));
    EXPECT_EQ(manager.GetLineCount(), 0);
}

TEST_F(SerialManagerOverTcp, AZeroByteEndsTheChunk) {
    // The explicit length keeps the zero byte and what follows it in the data. "AB" stays pending,
    // "CD\n" is discarded, and the later "G\n" completes "ABG\n". The read in between takes in the
    // first chunk alone; in one chunk with it, "G\n" would stand behind the zero byte too.
    Send(QByteArray("AB\0CD\n", 6));
    QString line;
    {
        const SteppingClock clock(20);
        EXPECT_EQ(manager.ReadLine(line, 0.1f), 0);
    }
    Send("G\n");
    EXPECT_EQ(ReadAll(1), QStringList{"ABG\n"});
}

// A line of up to 4096 bytes before its LF comes whole; a longer one is
// dropped whole with one log line that quotes its head and gives its
// length, and the line after it arrives as it was sent; a peer that does
// not end its line costs no more than the line's room.
TEST_F(SerialManagerOverTcp, ALineLongerThanItsRoomIsDroppedAndLoggedOnce) {
    const struct {
        qsizetype length;
        int sends;
    } cases[] = {
        {SerialSocket::kLongestPending - 1, 1},
        {SerialSocket::kLongestPending, 1},
        {SerialSocket::kLongestPending + 1, 1},
        {5000, 3},
        {1 << 20, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Empties the log, so that lines from the previous case are not counted in this one.
        AppLog::TakeRecentLines();
        const QByteArray line = "HEAD" + QByteArray(c.length - 4, 'A');
        const qsizetype piece = c.length / c.sends;
        // The last piece takes all that is left, because the division may not come out even: 5000
        // in three sends gives 1666, 1666 and 1668 bytes. The longest case goes out in 256 pieces
        // of 4096.
        for (int i = 0; i < c.sends; ++i)
            Send(line.mid(i * piece, i + 1 == c.sends ? -1 : piece));
        Send("\nOK\n");
        const bool whole = c.length <= SerialSocket::kLongestPending;
        const QStringList lines = ReadAll(whole ? 2 : 1);
        const QStringList log = AppLog::TakeRecentLines().filter(QStringLiteral("dropped"));
        if (whole) {
            EXPECT_EQ(lines, (QStringList{QString::fromLatin1(line) + '\n', "OK\n"}));
            EXPECT_TRUE(log.isEmpty());
            continue;
        }
        EXPECT_EQ(lines, QStringList{"OK\n"});
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(
            QStringLiteral("a line of %1 bytes (longer than 4096) dropped: HEADAAA").arg(c.length)))
            << log[0].toStdString();
        EXPECT_LT(log[0].size(), 400);
    }
}

// A write is a request over TCP too: the lines queued and the unended line
// before it are dropped, so the answer read is the one that follows and
// starts on an empty line.
TEST_F(SerialManagerOverTcp, AWriteDropsWhatTheLineHeldBefore) {
    Send("STALE\nQUEUED\nHALF");
    const QDeadlineTimer deadline(5000);
    // Lines are received over TCP while events are handled, so the test has to run them itself
    // until both whole lines are queued.
    while (manager.GetLineCount() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(manager.GetLineCount(), 2);
    EXPECT_TRUE(manager.Write(QStringLiteral("REQ")));
    EXPECT_EQ(manager.GetLineCount(), 0);
    QByteArray got;
    while (got.size() < 4 && peer->waitForReadyRead(5000))
        got += peer->readAll();
    // The fourth byte is the zero that follows a text written over TCP.
    EXPECT_EQ(got, QByteArray("REQ\0", 4));
    Send("FRESH\n");
    // If "HALF" were still pending, this line would read "HALFFRESH\n".
    EXPECT_EQ(ReadAll(1), QStringList{"FRESH\n"});
}

// A peer that went away in the middle of a line leaves nothing of it for the
// next connection's first line, whether the link closed or started again;
// the lines that were whole stay queued.
TEST_F(SerialManagerOverTcp, AnUnfinishedLineEndsWithItsConnection) {
    // The first pass calls Connect on top of the open link, the second closes the link before it.
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst);
        Send("WHOLE\nHALF");
        QString line;
        {
            const SteppingClock clock(20);
            ASSERT_EQ(manager.ReadLine(line, 0.1f), 1);
        }
        EXPECT_EQ(line, QStringLiteral("WHOLE\n"));
        // Completing "HALF2\n" proves that an unfinished line is carried over within one
        // connection. "NO END" is then the pending rest that must not reach the next one.
        Send("2\nNO END");
        {
            const SteppingClock clock(20);
            ASSERT_EQ(manager.ReadLine(line, 0.1f), 1);
        }
        EXPECT_EQ(line, QStringLiteral("HALF2\n"));
        if (closeFirst)
            manager.Disconnect();
        ASSERT_EQ(manager.Connect(), 1);
        ASSERT_TRUE(server.waitForNewConnection(5000));
        // Each Connect makes a new socket on the server's side, so peer has to be replaced before
        // anything is sent.
        peer = server.nextPendingConnection();
        ASSERT_NE(peer, nullptr);
        Send("FRESH\n");
        EXPECT_EQ(ReadAll(1), QStringList{"FRESH\n"});
    }
}

TEST_F(SerialManagerOverTcp, AWrittenTextGoesOutWithAZeroByte) {
    // A line received first proves that the link works before the write is tested.
    Send("ready\n");
    ASSERT_EQ(ReadAll(1), QStringList{"ready\n"});
    EXPECT_TRUE(manager.Write(QStringLiteral("ABC")));
    QByteArray got;
    while (got.size() < 4 && peer->waitForReadyRead(5000))
        got += peer->readAll();
    EXPECT_EQ(got, QByteArray("ABC\0", 4));
    // Over TCP ClearLines answers 0, against 1 on an open serial port and -1 without a connection.
    EXPECT_EQ(manager.ClearLines(), 0);
}

TEST(SerialManagerOverTcpConnecting, ATextWrittenRightAfterConnectGoesOut) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    SerialManager manager;
    manager.SetNetworkAddress(QStringLiteral("127.0.0.1"), server.serverPort());
    ASSERT_EQ(manager.Connect(), 1);
    // The server has not accepted the connection yet and the test does not run the event loop, so
    // the text must be kept or sent without its help. Thirteen bytes are expected: twelve
    // characters and the closing zero.
    EXPECT_TRUE(manager.Write(QStringLiteral("%R1Q,5035:\r\n")));
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* peer = server.nextPendingConnection();
    QByteArray got;
    while (got.size() < 13 && peer->waitForReadyRead(5000))
        got += peer->readAll();
    EXPECT_EQ(got, QByteArray("%R1Q,5035:\r\n\0", 13));
}

TEST(SerialManagerOverTcpRefused, ARefusedConnectShowsItsBoxAndStaysConnected) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        // Listening once and closing again yields a port number on which nobody should be
        // listening now.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    MessageBoxScript boxes;
    SerialManager manager;
    manager.SetNetworkAddress(QStringLiteral("127.0.0.1"), closedPort);
    // Connect answers 1 because the refusal becomes known later, while events are handled. The
    // loop below gives it up to 200 passes of 50 ms, and connected stays 1 even after the box.
    EXPECT_EQ(manager.Connect(), 1);
    for (int pass = 0; pass < 200 && boxes.Boxes().isEmpty(); ++pass)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("The attempt to connect was forcefully rejected.\n"));
    EXPECT_EQ(manager.connected, 1);
}

TEST(SerialSocket, ConnectErrorTexts) {
    EXPECT_EQ(
        SerialSocket::ConnectErrorText(10060),
        QStringLiteral("The attempt to connect timed out without establishing a connection. \n"));
    EXPECT_EQ(SerialSocket::ConnectErrorText(10014),
              QStringLiteral("The lpSockAddrLen argument is incorrect.\n"));
    // A code without a text of its own is reported by its number.
    EXPECT_EQ(SerialSocket::ConnectErrorText(11001), QStringLiteral("OnConnect error: 11001"));
}

// A write is a request: a line and a partial line that stood on the line
// before it are dropped, so the answer read is the one that follows.
TEST_F(SerialManagerOnPty, AWriteDropsWhatTheLineHeldBefore) {
    ASSERT_EQ(manager.Connect(), 1);
    ASSERT_TRUE(PtyWrite(pty, "STALE\rPART"));
    // STALE must be queued before the write; otherwise the test would not show that a queued line
    // is dropped.
    ASSERT_TRUE(AwaitOtherThread([&] { return manager.GetLineCount() > 0; }));
    EXPECT_TRUE(manager.Write(QStringLiteral("REQ")));
    EXPECT_EQ(PtyRead(pty, 3), QByteArray("REQ"));
    ASSERT_TRUE(PtyWrite(pty, "FRESH\r"));
    QString line;
    ASSERT_EQ(manager.ReadLine(line, 5.0f), 1);
    EXPECT_EQ(line, QStringLiteral("FRESH\r"));
}

// The far end closes while a request waits: the wait ends at once, the port
// is closed with one log line, the reader thread stays idle, and later
// requests fail at once.
TEST_F(SerialManagerOnPty, AVanishedPortEndsTheRequestAndIdlesOverOneSecondOfRealTime) {
    ASSERT_EQ(manager.Connect(), 1);
    AppLog::TakeRecentLines();
    std::thread far([this] {
        // The far end takes the three bytes of the request before it closes, so the write succeeds
        // and the loss falls into the wait for the answer.
        PtyRead(pty, 3);
        pty.Close();
    });
    ASSERT_TRUE(manager.Write(QStringLiteral("REQ")));
    QElapsedTimer real;
    real.start();
    QString line = QStringLiteral("unchanged");
    EXPECT_EQ(manager.ReadLine(line, 60.0f), 0);
    // Far below the 60 s allowed to ReadLine, so the loss of the port ended the wait and not the
    // time limit.
    EXPECT_LT(real.elapsed(), 30000);
    far.join();
    EXPECT_EQ(line, QStringLiteral("unchanged"));
    EXPECT_TRUE(manager.IsPortLost());

    // A reader thread that kept polling the lost port would show up here as processor time.
    EXPECT_LT(CpuPerSecondWhileIdle(1000), 0.25);
    EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("the port is closed")).size(), 1);

    const SteppingClock clock(1);
    EXPECT_FALSE(manager.Write(QStringLiteral("NEXT")));
    EXPECT_EQ(manager.WriteBytes("NEXT", 4), 0);
    EXPECT_EQ(manager.ReadLine(line, 5.0f), 0);
    // The read was allowed 5 s, but the clock has hardly moved: after the loss there is no
    // waiting.
    EXPECT_LE(clock.Now(), 2u);
    EXPECT_EQ(manager.Disconnect(), 1);
    EXPECT_EQ(manager.connected, 0);
}

// 64 MiB without a terminator: the line is dropped with one log line,
// memory stays where it was, and the line after its end comes whole.
TEST_F(SerialManagerOnPty, AnEndlessLineLeavesMemoryAsItWas) {
    ASSERT_EQ(manager.Connect(), 1);
    AppLog::TakeRecentLines();
    const MemoryUsage before = MemoryUsage::OfThisProcess();
    ASSERT_TRUE(before.IsKnown());
    // Writing needs its own thread, since this one is held in ReadLine. 1024 chunks of 65536 bytes
    // make 1 << 26 bytes before the CR, the length the log line must give. If a write fails the
    // thread stops early, and the read then ends at its limit.
    std::thread far([this] {
        const QByteArray chunk(1 << 16, 'X');
        for (int i = 0; i < 1024; ++i) {
            if (!PtyWrite(pty, chunk))
                return;
        }
        PtyWrite(pty, "\rEND\r");
    });
    QString line;
    const int got = manager.ReadLine(line, 120.0f);
    // The thread is joined before the first check that can leave the test, because destroying a
    // thread that is still joinable ends the program.
    far.join();
    ASSERT_EQ(got, 1);
    EXPECT_EQ(line, QStringLiteral("END\r"));
    const MemoryUsage after = MemoryUsage::OfThisProcess();
    if (kMemoryComparable) {
        // The allowance is 10 MiB in units of KiB, less than a sixth of what was sent, so keeping
        // the line would exceed it.
        EXPECT_LT(after.currentKb - before.currentKb, 10 * 1024) << qPrintable(after.Text());
    }
    const QStringList dropped =
        AppLog::TakeRecentLines().filter(QStringLiteral("(longer than 4096) dropped"));
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_TRUE(dropped[0].contains(QStringLiteral("a line of %1 bytes").arg(1 << 26)));
}

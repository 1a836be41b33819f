// The blocking serial helper of the Perception II and Thommen stations on a
// pseudo-terminal: a command's answer is what follows it, a reply is held
// up to its room, and a line that hangs up is closed once and leaves the
// thread idle.
#include "ulvo/serialcommhelper.h"

#include "framework/log.h"
#include "framework/memoryusage.h"
#include "support/fakeweatherstation.h"
#include "support/memorymargin.h"
#include "support/otherthread.h"
#include "support/processcpu.h"
#include "support/ptyend.h"
#include "support/serialportmap.h"
#include "support/steppingclock.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int kPort = 43;

class SerialCommHelperOnPty : public ::testing::Test {
protected:
    void Start(const QString& device) {
        ports.Map(kPort, device);
        helper.Initialize({kPort, 9600, 0, 1, 8, 0});
        ASSERT_TRUE(helper.Start());
        helper.SetDataSuffix("\r");
        helper.SetTerminators("\r");
    }

    SerialPortMap ports;
    SerialCommHelper helper;
};

} // namespace

// What stood on the line before a command, whole or without its end, is
// not its answer.
TEST_F(SerialCommHelperOnPty, ACommandDropsWhatTheLineHeldBefore) {
    FakeWeatherStation fake(
        [](const QByteArray& command) -> QByteArray { return command == "REQ" ? "FRESH\r" : ""; });
    Start(fake.DevicePath());
    for (const QByteArray& stale : {QByteArray("STALE\r"), QByteArray("UNENDED")}) {
        SCOPED_TRACE(stale.constData());
        ASSERT_TRUE(fake.Send(stale));
        ASSERT_TRUE(fake.WaitLineReadable(5000));
        ASSERT_TRUE(helper.SendCommand("REQ"));
        QByteArray reply;
        ASSERT_TRUE(helper.ReadToTerminator(reply, 5000));
        EXPECT_EQ(reply, QByteArray("FRESH"));
    }
    // An unended reply that the helper has already read goes too.
    ASSERT_TRUE(fake.Send("UNENDED"));
    ASSERT_TRUE(fake.WaitLineReadable(5000));
    QByteArray reply;
    {
        const SteppingClock clock(20);
        EXPECT_FALSE(helper.ReadToTerminator(reply, 100));
    }
    ASSERT_TRUE(helper.SendCommand("REQ"));
    ASSERT_TRUE(helper.ReadToTerminator(reply, 5000));
    EXPECT_EQ(reply, QByteArray("FRESH"));
}

// The far end closes, while a command waits for its answer or while the
// thread's event loop idles: the port is closed with one log line, the
// thread stays idle, and later commands fail at once.
TEST_F(SerialCommHelperOnPty, AVanishedPortIsClosedOnceAndIdlesOverOneSecondOfRealTime) {
    for (const bool whileWaiting : {true, false}) {
        SCOPED_TRACE(whileWaiting);
        std::atomic<bool> asked = false;
        FakeWeatherStation fake([&asked](const QByteArray& command) -> QByteArray {
            if (command == "WAIT")
                asked = true;
            return command == "REQ" ? "OK\r" : "";
        });
        Start(fake.DevicePath());
        QByteArray reply;
        ASSERT_TRUE(helper.SendCommand("REQ"));
        ASSERT_TRUE(helper.ReadToTerminator(reply, 5000));
        AppLog::TakeRecentLines();
        if (whileWaiting) {
            std::thread far([&] {
                AwaitOtherThread([&asked] { return asked.load(); });
                fake.Vanish();
            });
            ASSERT_TRUE(helper.SendCommand("WAIT"));
            QElapsedTimer real;
            real.start();
            EXPECT_FALSE(helper.ReadToTerminator(reply, 60000));
            EXPECT_LT(real.elapsed(), 30000);
            far.join();
        } else {
            fake.Vanish();
        }
        EXPECT_LT(CpuPerSecondWhileIdle(1000), 0.25);
        EXPECT_TRUE(helper.IsLost());
        EXPECT_FALSE(helper.IsOpen());
        EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("it is closed")).size(), 1);

        const SteppingClock clock(1);
        EXPECT_FALSE(helper.SendCommand("REQ"));
        EXPECT_FALSE(helper.ReadToTerminator(reply, 5000));
        EXPECT_LE(clock.Now(), 2u);
    }
}

// 64 MiB of a reply that never ends: the helper drops it, memory stays
// where it was, and the next command logs it once.
TEST_F(SerialCommHelperOnPty, AnEndlessReplyLeavesMemoryAsItWas) {
    PseudoTerminal pty;
    Start(pty.DevicePath());
    ASSERT_TRUE(helper.SendCommand("GO"));
    EXPECT_EQ(PtyRead(pty, 3), QByteArray("GO\r"));
    AppLog::TakeRecentLines();
    const MemoryUsage before = MemoryUsage::OfThisProcess();
    ASSERT_TRUE(before.IsKnown());
    std::atomic<bool> written = false;
    std::thread far([&] {
        const QByteArray chunk(1 << 16, 'X');
        for (int i = 0; i < 1024 && PtyWrite(pty, chunk); ++i) {
        }
        written = true;
    });
    QByteArray reply;
    while (!written)
        EXPECT_FALSE(helper.ReadToTerminator(reply, 200));
    far.join();
    const MemoryUsage after = MemoryUsage::OfThisProcess();
    if (kMemoryComparable) {
        EXPECT_LT(after.currentKb - before.currentKb, 10 * 1024) << qPrintable(after.Text());
    }
    // The next command starts clean; the line it ends is logged once.
    ASSERT_TRUE(helper.SendCommand("GO"));
    EXPECT_EQ(AppLog::TakeRecentLines()
                  .filter(QStringLiteral("(longer than 4096) dropped unended: XXX"))
                  .size(),
              1);
    EXPECT_EQ(PtyRead(pty, 3), QByteArray("GO\r"));
    ASSERT_TRUE(PtyWrite(pty, "DONE\r"));
    ASSERT_TRUE(helper.ReadToTerminator(reply, 5000));
    EXPECT_EQ(reply, QByteArray("DONE"));
}

// A line holds up to 4096 bytes before its terminator, each line on its own:
// a reply of 4095 or 4096 bytes is read whole and the one after it too; a
// longer one is dropped with one log line that quotes its head and gives
// its length, and the reply after it is read at once.
TEST_F(SerialCommHelperOnPty, EachLineHasItsRoomAndALongerOneIsDropped) {
    PseudoTerminal pty;
    Start(pty.DevicePath());
    for (const qsizetype length : {4095, 4096, 4097, 5000}) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(helper.SendCommand("GO"));
        EXPECT_EQ(PtyRead(pty, 3), QByteArray("GO\r"));
        AppLog::TakeRecentLines();
        const QByteArray line = "HEAD" + QByteArray(length - 4, 'x');
        ASSERT_TRUE(PtyWrite(pty, line + "\rOK\r"));
        QByteArray reply;
        const SteppingClock clock(1);
        if (length <= SerialCommHelper::kLongestReply) {
            ASSERT_TRUE(helper.ReadToTerminator(reply, 5000));
            EXPECT_EQ(reply, line);
        }
        ASSERT_TRUE(helper.ReadToTerminator(reply, 5000));
        EXPECT_EQ(reply, QByteArray("OK"));
        // Read as soon as it came, not after the wait.
        EXPECT_LT(clock.Now(), 5000u);
        const QStringList log = AppLog::TakeRecentLines().filter(QStringLiteral("dropped"));
        if (length <= SerialCommHelper::kLongestReply) {
            EXPECT_TRUE(log.isEmpty());
            continue;
        }
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(
            QStringLiteral("a line of %1 bytes (longer than 4096) dropped: HEADxxx").arg(length)))
            << log[0].toStdString();
        EXPECT_LT(log[0].size(), 400);
    }
}

// A station that stops reading (held off, or busy) lets the line fill, and a
// write then finds no room: that is no loss. The port stays open, and once
// the station reads again the next command is answered.
TEST_F(SerialCommHelperOnPty, ALineThatFillsIsNotLost) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.DevicePath().isEmpty());
    Start(pty.DevicePath());
    AppLog::TakeRecentLines();
    // A pseudo-terminal holds some kilobytes; 64 blocks fill it.
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(helper.SendCommand(block)) << i;
    EXPECT_FALSE(helper.IsLost());
    EXPECT_TRUE(helper.IsOpen());
    EXPECT_TRUE(AppLog::TakeRecentLines().filter(QStringLiteral("it is closed")).isEmpty());

    // The station reads everything, the command last, and answers it.
    std::thread station([&pty] {
        QByteArray read;
        while (!read.endsWith("PING\r")) {
            const QByteArray more = PtyRead(pty, 65536, 5000);
            if (more.isEmpty())
                return;
            read += more;
        }
        PtyWrite(pty, "OK\r");
    });
    ASSERT_TRUE(helper.SendCommand("PING"));
    QByteArray reply;
    EXPECT_TRUE(helper.ReadToTerminator(reply, 10000));
    station.join();
    EXPECT_EQ(reply, QByteArray("OK"));
    EXPECT_FALSE(helper.IsLost());
}

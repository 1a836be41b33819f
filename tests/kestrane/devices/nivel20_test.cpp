/*
 * Talks to a Nivel20 through a pseudo terminal that stands in for its serial port. The fixture
 * maps the sensor's own port number to the terminal and connects, so the tests can compare raw
 * bytes at the far end. The last test uses a sensor that was not connected.
 */
#include "kestrane/devices/nivel20.h"

#include "support/ptyend.h"
#include "support/serialportmap.h"
#include "support/steppingclock.h"

#include <gtest/gtest.h>

namespace {

class Nivel20OnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ports.Map(sensor.portNumber, pty.DevicePath());
        sensor.serial.SetPortSettings(sensor.portNumber, sensor.baudRate, sensor.dataBits,
                                      sensor.parity, sensor.stopBits);
        ASSERT_EQ(sensor.serial.Connect(), 1);
    }

    PseudoTerminal pty;
    SerialPortMap ports;
    Nivel20 sensor;
};

} // namespace

TEST_F(Nivel20OnPty, AFramedCommandTravelsBetweenStxAndEtx) {
    EXPECT_EQ(sensor.SendFramedCommand(QStringLiteral("A")), 1);
    // 02 and 03 enclose the letter 41, and CR LF (0D 0A) follows the closing byte.
    EXPECT_EQ(PtyRead(pty, 5), QByteArray::fromHex("0241030D0A"));
}

TEST_F(Nivel20OnPty, SendWritesTheTextUnchangedAndAReplyKeepsItsTerminator) {
    EXPECT_EQ(sensor.Send(QStringLiteral("N1")), 1);
    EXPECT_EQ(PtyRead(pty, 2), QByteArray("N1"));
    ASSERT_TRUE(PtyWrite(pty, "\x02X:+0.001\x03"));
    EXPECT_EQ(sensor.ReadResponse(5.0), QStringLiteral("\x02X:+0.001\x03"));
}

TEST_F(Nivel20OnPty, NothingReceivedReadsNoData) {
    const SteppingClock clock(50);
    // The 0.5 s limit is 500 on this clock, which must have passed it.
    EXPECT_EQ(sensor.ReadResponse(0.5), QStringLiteral("No Data"));
    EXPECT_GT(clock.Now(), 500u);
}

TEST(Nivel20, AWriteOnAClosedLineFails) {
    Nivel20 sensor;
    EXPECT_EQ(sensor.SendFramedCommand(QStringLiteral("A")), 0);
    EXPECT_EQ(sensor.Send(QStringLiteral("A")), 0);
    EXPECT_EQ(sensor.ReadResponse(0.0), QStringLiteral("No Data"));
}

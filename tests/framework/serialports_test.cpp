/*
 * Checks the mapping between port numbers and device paths in both directions, the list of
 * available devices, and the detection of a closed line. Numbers follow fixed ranges unless a
 * setting in the "serial" section, written here by Map, says otherwise; DevicePath and PortNumber
 * both have to respect it. PseudoTerminal supplies real devices that are not listed until a
 * setting names them. The settings store is shared between tests, so the fixture clears that
 * section after each one.
 */
#include "framework/serialports.h"

#include "framework/settings.h"
#include "support/pseudoterminal.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Settings written by a test are removed again, so the fixed ranges hold for
// the next one.
class SerialPortsTest : public ::testing::Test {
protected:
    // Removing the section takes every portN key under it, so a test need not undo its own
    // mappings.
    void TearDown() override { AppSettings::Store().remove(QStringLiteral("serial")); }
    void Map(int number, const QString& device) {
        AppSettings::WriteProfileString(QStringLiteral("serial"),
                                        QStringLiteral("port%1").arg(number), device);
    }
};

TEST_F(SerialPortsTest, NumbersAndDevicesOfTheFixedRanges) {
    // The cases stand at the ends of each range and just inside. Counting starts at 1 for ttyS, so
    // 99 is ttyS98; ttyUSB is the number less 100 and ttyACM the number less 200, so 215 is
    // ttyACM15.
    const struct {
        int number;
        const char* device;
    } cases[] = {
        {1, "/dev/ttyS0"},     {2, "/dev/ttyS1"},      {99, "/dev/ttyS98"},
        {100, "/dev/ttyUSB0"}, {101, "/dev/ttyUSB1"},  {199, "/dev/ttyUSB99"},
        {200, "/dev/ttyACM0"}, {215, "/dev/ttyACM15"}, {299, "/dev/ttyACM99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(SerialPorts::DevicePath(c.number), QString::fromLatin1(c.device));
        EXPECT_EQ(SerialPorts::PortNumber(QString::fromLatin1(c.device)), c.number);
    }
}

TEST_F(SerialPortsTest, NumbersAndDevicesOutsideTheRangesStandForNothing) {
    // 0 and 300 lie directly outside the ranges on either side.
    for (int number : {0, -1, 300, 1000, 1212}) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(SerialPorts::DevicePath(number).isEmpty());
    }
    // ttyS99 would come to 100, which already stands for ttyUSB0, and ttyUSB100 would likewise
    // collide with ttyACM0. A leading zero, a missing or trailing part and a name without its
    // folder are refused as well, so no two spellings share a number.
    for (const char* device :
         {"/dev/ttyS99", "/dev/ttyUSB100", "/dev/ttyACM100", "/dev/ttyS01", "/dev/ttyS",
          "/dev/ttyS1a", "/dev/ttyAMA0", "/dev/pts/3", "ttyS0", "COM1", ""}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(SerialPorts::PortNumber(QString::fromLatin1(device)), -1);
    }
}

TEST_F(SerialPortsTest, ASettingMapsAnyNumberAndTakesPrecedence) {
    // One number inside the fixed ranges and two outside them: a setting is not bound by the
    // ranges.
    Map(3, QStringLiteral("/dev/pts/9"));
    Map(0, QStringLiteral("/dev/ttyAMA0"));
    Map(4000, QStringLiteral("/dev/serial/by-id/usb-tracker"));
    EXPECT_EQ(SerialPorts::DevicePath(3), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(SerialPorts::PortNumber(QStringLiteral("/dev/pts/9")), 3);
    EXPECT_EQ(SerialPorts::DevicePath(0), QStringLiteral("/dev/ttyAMA0"));
    EXPECT_EQ(SerialPorts::PortNumber(QStringLiteral("/dev/ttyAMA0")), 0);
    EXPECT_EQ(SerialPorts::DevicePath(4000), QStringLiteral("/dev/serial/by-id/usb-tracker"));
    EXPECT_EQ(SerialPorts::PortNumber(QStringLiteral("/dev/serial/by-id/usb-tracker")), 4000);
    // Number 3 no longer stands for /dev/ttyS2, so the device has none.
    EXPECT_EQ(SerialPorts::PortNumber(QStringLiteral("/dev/ttyS2")), -1);
    // Only the overridden number changes; its neighbour keeps the fixed mapping.
    EXPECT_EQ(SerialPorts::PortNumber(QStringLiteral("/dev/ttyS3")), 4);
}

TEST_F(SerialPortsTest, APseudoTerminalMappedBySettingIsAvailableAndReadsBack) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.DevicePath().isEmpty());
    // Checked before Map, so that the later presence in the list can only come from the setting.
    EXPECT_FALSE(SerialPorts::AvailableDevices().contains(pty.DevicePath()));
    Map(42, pty.DevicePath());
    const QStringList devices = SerialPorts::AvailableDevices();
    EXPECT_TRUE(devices.contains(pty.DevicePath()));
    EXPECT_EQ(SerialPorts::PortNumber(pty.DevicePath()), 42);
    EXPECT_EQ(SerialPorts::DevicePath(42), pty.DevicePath());
    // A setting whose device does not exist lists nothing.
    Map(43, QStringLiteral("/dev/no-such-serial-device"));
    EXPECT_FALSE(
        SerialPorts::AvailableDevices().contains(QStringLiteral("/dev/no-such-serial-device")));
}

TEST_F(SerialPortsTest, NumberedDevicesComeFirstByNumber) {
    PseudoTerminal first, second;
    ASSERT_FALSE(first.DevicePath().isEmpty());
    ASSERT_FALSE(second.DevicePath().isEmpty());
    // The first terminal gets the higher number, so a list in order of creation or of mapping
    // would fail the last check.
    Map(250, first.DevicePath());
    Map(7, second.DevicePath());
    const QStringList devices = SerialPorts::AvailableDevices();
    int previous = -1;
    bool unnumbered = false;
    // The machine's own ports may be in the list too, so the loop checks the order and not the
    // exact content.
    for (const QString& device : devices) {
        const int number = SerialPorts::PortNumber(device);
        if (number < 0) {
            // From here on a numbered device is out of place, since those without a number belong
            // at the end.
            unnumbered = true;
            continue;
        }
        EXPECT_FALSE(unnumbered) << device.toStdString();
        // Strictly greater, so a number listed twice fails too. Starting from -1 lets a device
        // mapped to 0 pass.
        EXPECT_GT(number, previous) << device.toStdString();
        previous = number;
    }
    EXPECT_LT(devices.indexOf(second.DevicePath()), devices.indexOf(first.DevicePath()));
}

} // namespace

// The line's own end is there while the far end is; once the far end
// closes, the line reports the hang-up, unread input or not.
TEST(SerialPortHangUp, ALineHangsUpWhenItsFarEndCloses) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.DevicePath().isEmpty());
    // O_NOCTTY keeps the line from becoming the test process's controlling terminal, whose hang-up
    // could send the process a signal.
    const int line = ::open(pty.DevicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(line, 0);
    EXPECT_FALSE(SerialPorts::HungUp(line));
    // The byte is never read here. Waiting input must not pass for a hang-up, nor hide the real
    // one after Close.
    ASSERT_EQ(::write(pty.Controller(), "X", 1), 1);
    EXPECT_FALSE(SerialPorts::HungUp(line));
    pty.Close();
    EXPECT_TRUE(SerialPorts::HungUp(line));
    ::close(line);
}

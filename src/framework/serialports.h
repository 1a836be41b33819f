#pragma once
// Serial port numbers. Records keep a serial port as a number, as the system
// always has; this is the one place that turns a number into a POSIX device
// and back, for the start-parameter dialogs and the serial lines alike.
//
//   1 to 99     /dev/ttyS0 to /dev/ttyS98
//   100 to 199  /dev/ttyUSB0 to /dev/ttyUSB99
//   200 to 299  /dev/ttyACM0 to /dev/ttyACM99
//
// The setting "serial/portN" maps the number N (0 or more) to any device
// path and takes precedence over the fixed ranges (tests map pseudo-terminals
// this way).
#include <QString>
#include <QStringList>

class QSerialPort;

namespace SerialPorts {

// The device a number stands for; empty when it stands for none.
QString DevicePath(int number);

// The number that stands for a device, so that DevicePath gives the same
// device back; -1 when no number does.
int PortNumber(const QString& devicePath);

// The serial devices of this computer (QSerialPortInfo) and every device a
// setting names that exists: numbered devices by number, then the others by
// path.
QStringList AvailableDevices();

// Whether an open port (its descriptor) has hung up or reports an error: its
// far end is gone. A read that came back empty for another reason (input
// flushed between the notice and the read) leaves it false.
bool HungUp(qintptr handle);

// Why a port that reported this error is gone, empty when it is not: a
// resource error or a failed read of a port that hung up. Any other failed
// read, and a write that found the line full, is no loss, and the port's
// error is cleared.
// `error` is a QSerialPort::SerialPortError.
QString LossOf(QSerialPort& port, int error);

} // namespace SerialPorts

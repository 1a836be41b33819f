#pragma once
// What the start-parameter dialogs ask of the computer: its serial ports,
// the AT402 discovery program and ping. Each can be replaced, so the dialogs
// run the same way in tests.
#include <QString>
#include <QStringList>
#include <functional>

class DataExchange;
class Dialog;
class IPAddressField;

namespace StartParamsServices {

using PortLister = std::function<QStringList()>;
using PingRunner = std::function<bool(const QString& address)>;

// The serial devices of this computer (SerialPorts::AvailableDevices), or
// those of the lister set.
QStringList ListSerialPorts();
void SetPortLister(PortLister lister); // empty: back to the system's devices

// The port list's entry for a device and the number it carries (-1 none):
// "7: /dev/ttyS6", or the path alone.
QString PortEntryText(const QString& devicePath, int number);

// Pings the address; true when it answered.
bool Ping(const QString& address);
// Whether Ping can ask the address at all: a runner is set or the system's
// ping program is installed.
bool CanPing();
void SetPingRunner(PingRunner runner); // empty: back to DoPingCommand
// The ping button: takes the address typed into the dialog's control id
// and beeps whether it answered; a text that is no address beeps an error
// and leaves address as it was.
void PingEnteredAddress(Dialog& dialog, int id, IPAddressField& address);
// Shows the discovered-tracker list, enabled while the connect box is
// checked, its drop-down twice as wide as the list.
void ShowTrackerList(Dialog& dialog, int listId, int connectId);

// The discovery program: an absolute path in the setting "paths/Discover402IPs";
// empty when none is configured.
QString DiscoveryProgram();
// Where the program writes its trackers, one a line.
QString DiscoveryResultFile();
// Runs the program and waits for it. The old result file is removed first,
// so only a file this run wrote is read; false when the program is not
// configured, fails to start, or does not end with exit code 0.
bool RunDiscovery(QStringList& lines);

} // namespace StartParamsServices

// The address control: a.b.c.d text. A text that is no address fails the exchange.
void DDX_IPAddress(DataExchange& dx, int id, IPAddressField& address);

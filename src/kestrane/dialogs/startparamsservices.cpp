/*
 * Serves the start-parameter dialogs with port listing, ping, tracker discovery and the exchange
 * of IP addresses. Listing and pinging go through replaceable functions and fall back to the
 * device query and the ping command while none is set. An address typed by the user is parsed into
 * a copy first, so the dialog's own value changes only on success. Discovery runs a configured
 * external program and reads the text file it leaves.
 */
#include "kestrane/dialogs/startparamsservices.h"

#include "framework/serialports.h"
#include "framework/settings.h"
#include "framework/ui/dataexchange.h"
#include "framework/ui/dialog.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/ipaddressfield.h"
#include "ulvo/applauncher.h"
#include "ulvo/ulvolang.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace StartParamsServices {

namespace {
PortLister& portLister() {
    static PortLister lister;
    return lister;
}
PingRunner& pingRunner() {
    static PingRunner runner;
    return runner;
}
constexpr int kPingCount = 4;
constexpr int kPingTimeoutMs = 1000;
} // namespace

QStringList ListSerialPorts() {
    if (portLister())
        return portLister()();
    return SerialPorts::AvailableDevices();
}

void SetPortLister(PortLister lister) {
    portLister() = std::move(lister);
}

QString PortEntryText(const QString& devicePath, int number) {
    // Number 3 gives "3: " followed by the path; a negative number gives the path alone.
    return number < 0 ? devicePath : QStringLiteral("%1: %2").arg(number).arg(devicePath);
}

bool Ping(const QString& address) {
    if (pingRunner())
        return pingRunner()(address);
    return DoPingCommand(address, kPingCount, kPingTimeoutMs);
}

bool CanPing() {
    return pingRunner() || PingProgramInstalled();
}

void SetPingRunner(PingRunner runner) {
    pingRunner() = std::move(runner);
}

void PingEnteredAddress(Dialog& dialog, int id, IPAddressField& address) {
    IPAddressField entered = address;
    if (!entered.SetFromString(dialog.GetDlgItemText(id).trimmed())) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    // The address is stored once it parses, whether or not the ping succeeds; the ping's outcome
    // only picks the sound.
    address = entered;
    MessageBeep(Ping(address.GetAsString()) ? MB_ICONASTERISK : MB_ICONHAND);
}

void ShowTrackerList(Dialog& dialog, int listId, int connectId) {
    dialog.ShowItem(listId, true);
    dialog.EnableItem(listId, dialog.IsDlgButtonChecked(connectId) == 1);
    // The drop-down becomes at least twice as wide as the closed combo: 150 pixels make 300.
    if (auto* list = qobject_cast<QComboBox*>(dialog.GetDlgItem(listId)))
        list->view()->setMinimumWidth(2 * list->width());
}

QString DiscoveryProgram() {
    const QString path =
        AppSettings::GetProfileString(QStringLiteral("paths"), QStringLiteral("Discover402IPs"));
    // A path that is not absolute, an empty one included, counts as no program and makes
    // RunDiscovery fail.
    return QFileInfo(path).isAbsolute() ? path : QString();
}

QString DiscoveryResultFile() {
    return DataPaths::MapPath(QStringLiteral("C:\\Vexlar Data\\402s Discovered.txt"));
}

bool RunDiscovery(QStringList& lines) {
    const QString program = DiscoveryProgram();
    if (program.isEmpty())
        return false;
    const QString resultFile = DiscoveryResultFile();
    // An old result must go first, or its lines could pass for this run's if the program wrote
    // nothing. If it cannot be removed, the search is given up.
    if (QFile::exists(resultFile) && !QFile::remove(resultFile))
        return false;
    CAppLauncher launcher;
    if (!launcher.Launch(program, {}, {}, 5, CAppLauncher::kLaunchAndWait) ||
        launcher.GetExitCode() != 0)
        return false;
    QFile file(resultFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    // Cleared only now, so a failure above leaves the caller's list untouched. Blank lines are
    // dropped, and a file with nothing else still returns true with an empty list.
    lines.clear();
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            lines << line;
    }
    return true;
}

} // namespace StartParamsServices

// On loading, writes the address as text. On saving, text that does not parse is reported through
// Fail and the member keeps its value.
void DDX_IPAddress(DataExchange& dx, int id, IPAddressField& address) {
    dx.PrepareCtrl(id);
    if (!dx.SaveAndValidate()) {
        dx.DialogWnd().SetDlgItemText(id, address.GetAsString());
        return;
    }
    IPAddressField entered = address;
    if (!entered.SetFromString(dx.DialogWnd().GetDlgItemText(id).trimmed())) {
        dx.Fail(UlvoLang.Translate(
            QStringLiteral("Please enter an address of four numbers from 0 to 255.")));
        return;
    }
    address = entered;
}

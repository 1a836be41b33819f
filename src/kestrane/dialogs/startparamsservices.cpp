#include "kestrane/dialogs/startparamsservices.h"

#include "framework/settings.h"
#include "framework/ui/dataexchange.h"
#include "framework/ui/dialog.h"
#include "kestrane/core/ipaddressfield.h"
#include "ulvo/applauncher.h"
#include "ulvo/ulvolang.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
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
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        names << port.portName();
    return names;
}

void SetPortLister(PortLister lister) {
    portLister() = std::move(lister);
}

int PortNumberFromName(const QString& name) {
    if (name.size() <= 3 || !name.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
        return -1;
    int number = 0;
    bool digits = false;
    for (const QChar ch : name.mid(3)) {
        if (ch == u':')
            continue;
        if (ch < u'0' || ch > u'9')
            return -1;
        digits = true;
        number = number * 10 + ch.digitValue();
        if (number > 0xFFFF)
            return -1;
    }
    return digits ? number : -1;
}

bool Ping(const QString& address) {
    if (pingRunner())
        return pingRunner()(address);
    return DoPingCommand(address, kPingCount, kPingTimeoutMs);
}

void SetPingRunner(PingRunner runner) {
    pingRunner() = std::move(runner);
}

QString DiscoveryProgram() {
    const QString path =
        AppSettings::GetProfileString(QStringLiteral("paths"), QStringLiteral("Discover402IPs"));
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
    lines.clear();
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            lines << line;
    }
    return true;
}

} // namespace StartParamsServices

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

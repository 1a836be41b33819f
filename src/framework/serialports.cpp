/*
 * Translates between port numbers and device paths, lists the devices in number order and decides
 * whether a port error means that the line is gone. Settings come before the fixed ranges in both
 * directions, and PortNumber checks a fixed number through DevicePath so that the two agree.
 * LossOf asks HungUp, which polls the descriptor, to tell a lost line from a passing error.
 */
#include "framework/serialports.h"

#include "framework/settings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSettings>
#include <algorithm>
#include <map>
#include <poll.h>
#include <utility>
#include <vector>

namespace SerialPorts {

namespace {

const QString kSection = QStringLiteral("serial");

// The fixed ranges: first number, device prefix, devices in the range.
struct Range {
    int first;
    const char* prefix;
    int count;
};
// A number is the first of its range plus the device's index: 107 is /dev/ttyUSB7. The ttyS range
// starts at 1, so it holds 99 devices before 100 begins the next.
constexpr Range kRanges[] = {
    {1, "/dev/ttyS", 99},
    {100, "/dev/ttyUSB", 100},
    {200, "/dev/ttyACM", 100},
};

// Every "serial/portN" setting, by number.
std::map<int, QString> MappedDevices() {
    // Leading zeros are refused, because DevicePath looks up "port7" and would not find a setting
    // named "port07".
    static const QRegularExpression key(QStringLiteral("^port(0|[1-9][0-9]*)$"));
    std::map<int, QString> mapped;
    QSettings& store = AppSettings::Store();
    store.beginGroup(kSection);
    const QStringList keys = store.childKeys();
    for (const QString& name : keys) {
        const QRegularExpressionMatch match = key.match(name);
        const QString path = store.value(name).toString();
        bool isInt = false;
        // A number too large for int, as in "port99999999999", clears isInt and the setting is
        // skipped.
        const int number = match.captured(1).toInt(&isInt);
        if (match.hasMatch() && isInt && !path.isEmpty())
            mapped.emplace(number, path);
    }
    // The store is shared: with the group left open, later lookups would fall under "serial/".
    store.endGroup();
    return mapped;
}

QString FixedDevicePath(int number) {
    for (const Range& range : kRanges) {
        if (number >= range.first && number < range.first + range.count)
            return QLatin1String(range.prefix) + QString::number(number - range.first);
    }
    return QString();
}

int FixedPortNumber(const QString& devicePath) {
    for (const Range& range : kRanges) {
        const QLatin1String prefix(range.prefix);
        if (!devicePath.startsWith(prefix))
            continue;
        const QString index = devicePath.mid(prefix.size());
        // Accepts 0 to 99 without leading zeros, so "/dev/ttyUSB07" has no number.
        static const QRegularExpression digits(QStringLiteral("^(0|[1-9][0-9]?)$"));
        if (!digits.match(index).hasMatch())
            return -1;
        const int offset = index.toInt();
        // Here /dev/ttyS98 gives 99, while /dev/ttyS99 gives -1, as its offset 99 is not below the
        // count.
        return offset < range.count ? range.first + offset : -1;
    }
    return -1;
}

} // namespace

QString DevicePath(int number) {
    if (number < 0)
        return QString();
    const QString mapped =
        AppSettings::GetProfileString(kSection, QStringLiteral("port%1").arg(number));
    return mapped.isEmpty() ? FixedDevicePath(number) : mapped;
}

int PortNumber(const QString& devicePath) {
    if (devicePath.isEmpty())
        return -1;
    // The map runs in rising order, so of several numbers set to one device the lowest is
    // returned.
    for (const auto& [number, path] : MappedDevices()) {
        if (path == devicePath)
            return number;
    }
    // A fixed number that a setting gives to another device no longer
    // stands for this one.
    const int number = FixedPortNumber(devicePath);
    // With port100 set to /dev/pts/3, /dev/ttyUSB0 first yields 100, but DevicePath(100) is
    // /dev/pts/3, so the answer is -1.
    return number >= 0 && DevicePath(number) == devicePath ? number : -1;
}

QStringList AvailableDevices() {
    QStringList found;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        found << port.systemLocation();
    for (const auto& [number, path] : MappedDevices()) {
        if (QFileInfo::exists(path))
            found << path;
    }
    // A device named by a setting may also have been listed by QSerialPortInfo.
    found.removeDuplicates();
    std::vector<std::pair<int, QString>> numbered;
    for (const QString& path : std::as_const(found))
        numbered.emplace_back(PortNumber(path), path);
    // Devices without a number go last.
    std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
        if ((a.first < 0) != (b.first < 0))
            return a.first >= 0;
        // Pairs compare by number, then by path; devices without a number all carry -1, so their
        // paths order them.
        return a < b;
    });
    QStringList devices;
    for (const auto& entry : numbered)
        devices << entry.second;
    return devices;
}

bool HungUp(qintptr handle) {
    // The timeout of 0 makes poll return at once. It reports hang-up and error conditions without
    // being asked for them, and waiting input alone gives false.
    pollfd port{int(handle), POLLIN, 0};
    return ::poll(&port, 1, 0) > 0 && (port.revents & (POLLHUP | POLLERR | POLLNVAL));
}

QString LossOf(QSerialPort& port, int error) {
    // Other errors also return empty, but stay set on the port.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return QString();
    // A write into a full line (a station that stopped reading) also comes
    // back as a resource error; only a line that hung up is gone.
    if (HungUp(port.handle()))
        return error == QSerialPort::ResourceError ? port.errorString()
                                                   : QStringLiteral("the line hung up");
    port.clearError();
    return QString();
}

} // namespace SerialPorts

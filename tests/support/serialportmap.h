#pragma once
// Maps serial port numbers to devices through the settings while alive:
// pseudo-terminals for the ports a test talks to, a path that does not exist
// for ports that must find nothing. The settings are put back afterwards.
#include "framework/settings.h"

#include <QList>
#include <QSettings>
#include <QString>

class SerialPortMap {
public:
    SerialPortMap() = default;
    ~SerialPortMap() {
        for (int number : m_numbers)
            Settings().remove(Key(number));
    }
    SerialPortMap(const SerialPortMap&) = delete;
    SerialPortMap& operator=(const SerialPortMap&) = delete;

    void Map(int number, const QString& device) {
        Settings().setValue(Key(number), device);
        m_numbers.append(number);
    }
    // Ports first to last stand for no device that opens.
    void MapMissing(int first, int last) {
        for (int number = first; number <= last; ++number)
            Map(number, QStringLiteral("/nonexistent/serial%1").arg(number));
    }

private:
    static QString Key(int number) { return QStringLiteral("serial/port%1").arg(number); }
    static QSettings& Settings() { return AppSettings::Store(); }

    QList<int> m_numbers;
};

#include "kestrane/devices/weatherstation_serial.h"

#include "framework/archive.h"
#include "kestrane/devices/serialportfields.h"

IMPLEMENT_SERIAL(WeatherStation_Serial, WeatherStation, 0)

void WeatherStation_Serial::Serialize(CArchive& ar) {
    SerializeSerialPortFields(ar, *this);
}

bool WeatherStation_Serial::PopSettingsDlg(const QString&) {
    return false;
}

int WeatherStation_Serial::Activate() {
    return 0;
}

int WeatherStation_Serial::ReadWeather() {
    return 0;
}

bool WeatherStation_Serial::Connect() {
    serial.SetPortSettings(portNumber, baudRate, dataBits, parity, stopBits);
    return serial.Connect() == 1;
}

QString WeatherStation_Serial::ReadResponse() {
    QString line;
    if (serial.ReadLine(line, kReplyTimeout))
        return line;
    return QStringLiteral("No Data");
}

int WeatherStation_Serial::Send(const QString& command) {
    if (serial.Write(command))
        return 1;
    serial.ClearLines();
    return 0;
}

#include "kestrane/devices/weatherstation_serial.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(WeatherStation_Serial, WeatherStation, 0)

void WeatherStation_Serial::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << BYTE(0) << portNumber << baudRate << dataBits << parity << stopBits;
        return;
    }
    BYTE version = 0;
    BYTE port = 0;
    WORD baud = 0;
    BYTE data = 0;
    BYTE par = 0;
    BYTE stop = 0;
    ar >> version >> port >> baud >> data >> par >> stop;
    portNumber = port;
    baudRate = baud;
    dataBits = data;
    parity = par;
    stopBits = stop;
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

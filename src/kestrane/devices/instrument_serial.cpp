#include "kestrane/devices/instrument_serial.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(Instrument_Serial, CObject, 0)

void Instrument_Serial::Serialize(CArchive& ar) {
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

int Instrument_Serial::Send(QString command) {
    if (serial.Write(command))
        return 1;
    serial.ClearLines();
    return 0;
}

QString Instrument_Serial::ReadResponse(double seconds) {
    QString line;
    if (serial.ReadLine(line, float(seconds)))
        return line;
    return QStringLiteral("No Data");
}

void Instrument_Serial::ResetPortSettings() {
    portNumber = 1;
    baudRate = 9600;
    dataBits = 8;
    parity = 0;
    stopBits = 0;
}

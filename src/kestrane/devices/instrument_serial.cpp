#include "kestrane/devices/instrument_serial.h"

#include "framework/archive.h"
#include "kestrane/devices/serialportfields.h"

IMPLEMENT_SERIAL(Instrument_Serial, CObject, 0)

void Instrument_Serial::Serialize(CArchive& ar) {
    SerializeSerialPortFields(ar, *this);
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

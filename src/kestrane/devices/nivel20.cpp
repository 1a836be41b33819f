#include "kestrane/devices/nivel20.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(Nivel20, Instrument_Serial, 0)

Nivel20::Nivel20() {
    ResetPortSettings();
}

void Nivel20::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << BYTE(0) << storedSetting;
        return;
    }
    BYTE version = 0;
    qint32 setting = 0;
    ar >> version >> setting;
    storedSetting = setting;
}

int Nivel20::SendFramedCommand(QString command) {
    const QByteArray framed = "\x02" + command.toLatin1() + "\x03\r\n";
    if (serial.WriteBytes(framed.constData(), DWORD(framed.size())))
        return 1;
    serial.ClearLines();
    return 0;
}

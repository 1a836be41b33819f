#pragma once
// The Nivel level sensor on a serial line; its commands travel between STX
// and ETX, followed by CR LF.
#include "kestrane/devices/instrument_serial.h"

class Nivel20 : public Instrument_Serial {
    DECLARE_SERIAL(Nivel20)
public:
    Nivel20();
    ~Nivel20() override = default;

    // Record: version byte 0 and the stored setting only; the port settings
    // are not part of it.
    void Serialize(CArchive& ar) override;

    // STX, the command, ETX, CR, LF; a failed write drops the queued lines
    // and answers 0.
    virtual int SendFramedCommand(QString command);

    bool flag = false;
    qint32 storedSetting = 0;
    qint32 secondValue = 0;
    QString texts[5];
};

#pragma once
// An instrument on a serial line that keeps its port settings in the
// settings archive: sends command texts and reads one reply line.
#include "framework/object.h"
#include "framework/types.h"
#include "kestrane/devices/serialmanager.h"

#include <QString>

class Instrument_Serial : public CObject {
    DECLARE_SERIAL(Instrument_Serial)
public:
    Instrument_Serial() = default;
    ~Instrument_Serial() override = default;

    // Record: version byte 0, port (1 byte), baud (2), data bits, parity,
    // stop bits (1 each).
    void Serialize(CArchive& ar) override;

    // The text unchanged; a failed write drops every queued line (so no
    // later read takes a stale reply) and answers 0.
    virtual int Send(QString command);
    // One line, its terminator kept, or "No Data" when none came in time.
    QString ReadResponse(double seconds);

    SerialManager serial;
    BYTE portNumber = 1;
    WORD baudRate = 9600;
    BYTE dataBits = 8;
    BYTE parity = 0;
    BYTE stopBits = 0;

protected:
    void ResetPortSettings();
};

#pragma once
// A weather station on a serial line with its port settings kept in the
// settings archive.
#include "framework/types.h"
#include "kestrane/devices/serialmanager.h"
#include "kestrane/devices/weatherstation.h"

#include <QString>

class WeatherStation_Serial : public WeatherStation {
    DECLARE_SERIAL(WeatherStation_Serial)
public:
    static constexpr float kReplyTimeout = 2.0f; // seconds

    WeatherStation_Serial() = default;
    ~WeatherStation_Serial() override = default;

    // Record: version byte 0, port (1 byte), baud (2), data bits, parity,
    // stop bits (1 each); the values are not part of it.
    void Serialize(CArchive& ar) override;

    // The settings dialog under this caption; true when the station is active.
    virtual bool PopSettingsDlg(const QString& caption);
    virtual int Activate();
    virtual int ReadWeather();

    // Opens the line with the stored settings.
    bool Connect();
    // One line, or "No Data" when none came within 2 s.
    QString ReadResponse();
    // A failed write drops the queued lines and answers 0.
    int Send(const QString& command);

    SerialManager serial;
    bool active = false;
    BYTE portNumber = 2;
    WORD baudRate = 9600;
    BYTE dataBits = 8;
    BYTE parity = 0;
    BYTE stopBits = 0;
};

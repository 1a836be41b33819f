#pragma once
// The TP-Link driver's Thommen HM30 station: remote mode with its units set
// on activation, "readall" for a reading.
#include "kestrane/devices/weatherstation_serial.h"

class ThommenHM30_TP : public WeatherStation_Serial {
    DECLARE_SERIAL(ThommenHM30_TP)
public:
    ThommenHM30_TP();
    ~ThommenHM30_TP() override = default;

    // Record: the serial part, then version byte 0 and the four stored
    // integers.
    void Serialize(CArchive& ar) override;

    bool PopSettingsDlg(const QString& caption) override;
    // Remote mode, then pressure in mmHg, Celsius, relative humidity and
    // altitude in feet; 1 once active.
    int Activate() override;
    // One reading into the values. A reading without pressure, humidity or
    // temperature answers 0 and leaves every value as it was.
    int ReadWeather() override;
    // Back to local mode; whether "local" was sent.
    bool Deactivate();

    qint32 storedIntegers[4] = {3, 8, 0, 32};
    QString pressureText, temperatureText, temperature2Text, humidityText, altitudeText,
        dewPointText;
};

#pragma once
// The Thommen HM30 weather station as an external source, on a serial port
// at 9600 baud: found by its "OK" to "remote", read with "readall".
#include "kestrane/devices/auxdataweatherstation.h"
#include "kestrane/devices/stationitems.h"

#include <atomic>

class ThommenHM30 : public AuxDataWeatherStation {
    DECLARE_SERIAL(ThommenHM30)
public:
    static constexpr int kReplyTimeoutMs = 1500;
    static constexpr int kAnswerTimeoutMs = 500;

    ThommenHM30();
    // Sends the station back to local operation while its port is open.
    ~ThommenHM30() override;

    // Record: version byte 0, the four stored integers, the stored setting.
    void Serialize(CArchive& ar) override;
    bool SearchAndConnect() override;
    bool GetItems(UlvoObArray<AuxiliaryDataItem>& items, bool& wait) override;
    // "local": true when the station answers.
    bool Disconnect() override;
    bool HasItemList() override { return true; }
    bool ReadWeather(double& temperature, double& pressure, double& humidity,
                     QString& text) override;
    // Pressure in mmHg, Celsius, relative humidity, altitude in feet; true
    // when all four were answered.
    bool SetUnits();

    static inline std::atomic<bool> readingUnderWay = false;

    qint32 storedIntegers[4] = {3, 8, 0, 32};
    // The unit labels the station confirmed: pressure, temperature, humidity,
    // altitude; then four more texts.
    QString texts[8];
    bool listening = false;
    StationItems items;

private:
    bool Probe(int port);
    bool Command(const QByteArray& command, int timeoutMs);
};

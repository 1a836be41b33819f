#pragma once
// The Davis Perception II weather station on a serial port at 2400 baud:
// found by its "!" answer to an unknown command, read through LOOP packets.
#include "kestrane/devices/auxdataweatherstation.h"
#include "kestrane/devices/stationitems.h"

#include <atomic>

class PerceptionII : public AuxDataWeatherStation {
    DECLARE_SERIAL(PerceptionII)
public:
    static constexpr int kReplyTimeoutMs = 2000;

    PerceptionII();

    // Record: version byte 0, the stored setting (double).
    void Serialize(CArchive& ar) override;
    bool SearchAndConnect() override;
    bool GetItems(UlvoObArray<AuxiliaryDataItem>& items, bool& wait) override;
    bool Disconnect() override { return true; }
    bool HasItemList() override { return true; }
    bool ReadWeather(double& temperature, double& pressure, double& humidity,
                     QString& text) override;

    // Set while a reading of any Perception II is under way.
    static inline std::atomic<bool> readingUnderWay = false;

    QString fahrenheitText, percentText, inchesText, temperatureName, humidityName, pressureName;
    bool listening = false;
    StationItems items;

private:
    bool Probe(int port);
};

#pragma once
// The weather values of the TP-Link driver's station.
#include "framework/object.h"

class WeatherStation : public CObject {
    DECLARE_SERIAL(WeatherStation)
public:
    WeatherStation() = default;
    ~WeatherStation() override = default;

    // Record: version byte 0 only.
    void Serialize(CArchive& ar) override;

    double temperature = 20.0; // degrees Celsius
    double pressure = 715.0;   // mmHg
    double humidity = 50.0;    // percent
    double altitude = 550.0;
    double dewPoint = 10.0;
    double temperature2 = 20.0; // degrees Celsius
};

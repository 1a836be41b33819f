#pragma once
// The common base of the external weather stations. A driver creates a
// station by its kind (0 PerceptionII, 1 ThommenHM30, 2 ATMeteoStation);
// each station class registers a maker for its kind, so the driver base
// needs no station header. Readings are degrees Celsius, mmHg and percent.
#include "kestrane/devices/auxdatadeviceinterface.h"

#include <QString>
#include <functional>

class AuxDataWeatherStation : public AuxDataDeviceInterface {
    DECLARE_SERIAL(AuxDataWeatherStation)
public:
    using Maker = std::function<AuxDataWeatherStation*()>;

    AuxDataWeatherStation() = default;
    ~AuxDataWeatherStation() override = default;

    // One reading; text names the station.
    virtual bool ReadWeather(double& temperature, double& pressure, double& humidity,
                             QString& text);

    // Registers the maker of a kind's station; an empty maker removes it.
    static void RegisterKind(int kind, Maker maker);
    // A new station of the kind (the caller owns it), or null when no class
    // of this build makes that kind.
    static AuxDataWeatherStation* CreateKind(int kind);

    QString sourceText;     // the station's name, reported with every reading
    bool connected = false; // set by a successful search
    int stationType = -1;   // the kind; -1 for the base
    int highestPort = 0;    // the search tries COM1 up to this port
};

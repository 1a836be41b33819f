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
    // The maker registered for the kind; empty when none is.
    static Maker MakerOf(int kind);
    // A new station of the kind (the caller owns it), or null when no class
    // registered a maker for that kind.
    static AuxDataWeatherStation* CreateKind(int kind);

    // Psychrometry: temperatures in degrees Celsius, pressure in hPa,
    // humidity in percent.
    static double RelativeHumidityFromWetBulb(const double& dry, const double& wet,
                                              const double& pressure);
    // Newton's iteration from the dry temperature, at most 30 steps.
    static double WetBulbFromRelativeHumidity(const double& dry, const double& humidity,
                                              const double& pressure);

    QString sourceText;     // the station's name, reported with every reading
    bool connected = false; // set by a successful search
    int stationType = -1;   // the kind; -1 for the base
    int highestPort = 0;    // the search tries COM1 up to this port

protected:
    // Tries COM1 up to the highest port under a progress window until
    // `probe` finds the station on one (a probe closes a port that does not
    // answer). Success sets the port name and `connected`.
    bool SearchPorts(const std::function<bool(int port)>& probe);
};

#pragma once
// The LMF objects of the weather: the meteo station, its state, mode,
// manual values and the part-temperature sensor.
#include "vendor/lmf/lmfforward.h"

namespace lmf {

// The meteo station's state: 0 working.
class LmfMeteoState : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeteoState";
    inline static const IID kIid{"{68F7F28B-26FD-48C3-B785-E1C5ED6DC97E}"};
    virtual qint32 Number() = 0;
    virtual QString Text() = 0;
};

// Where the weather comes from (MeteoMode): 0 manual values, 1 the station.
class LmfMeteoMode : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeteoMode";
    inline static const IID kIid{"{CDF9041B-E239-4D25-89DB-258F50C165F8}"};
    virtual qint32 Value() = 0;
    virtual void SetValue(qint32 value) = 0;
};

// One manually entered weather quantity, within the station's limits; a
// value outside them is refused.
class LmfMeteoValue : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeteoValue";
    inline static const IID kIid{"{DE541CEA-9FE3-4D8E-8B7B-05A4A5135E5A}"};
    virtual double Value() = 0;
    virtual void SetValue(double value) = 0;
    virtual double MinValue() = 0;
    virtual double MaxValue() = 0;
};

// The part-temperature sensor; Value fails while it is not connected.
class LmfObjectTemperature : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfObjectTemperature";
    inline static const IID kIid{"{6149CE47-878E-4268-A604-E52ECD5D3380}"};
    virtual double Value() = 0;
    virtual LmfPtr<LmfStateFlag> Connected() = 0;
};

// The tracker's weather station; raises LmfMeteoStationEvents. The live
// sensors are Temperature, Pressure and Humidity; the manual values are used
// while Mode is 0. State's number is 0 in manual mode.
class LmfMeteoStation : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeteoStation";
    inline static const IID kIid{"{6ACD9435-4659-43FC-BEFC-8C178BC5D726}"};
    virtual LmfPtr<LmfBoolSetting> Enabled() = 0;
    virtual LmfPtr<LmfMeteoState> State() = 0;
    virtual LmfPtr<LmfMeteoMode> Mode() = 0;
    virtual LmfPtr<LmfDoubleReading> Temperature() = 0;
    virtual LmfPtr<LmfDoubleReading> Pressure() = 0;
    virtual LmfPtr<LmfDoubleReading> Humidity() = 0;
    virtual LmfPtr<LmfMeteoValue> ManualTemperature() = 0;
    virtual LmfPtr<LmfMeteoValue> ManualPressure() = 0;
    virtual LmfPtr<LmfMeteoValue> ManualHumidity() = 0;
    virtual LmfPtr<LmfObjectTemperature> ObjectTemperature() = 0;
};

} // namespace lmf

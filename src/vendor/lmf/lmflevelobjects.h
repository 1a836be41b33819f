#pragma once
// The LMF objects of the level: the inclination sensor, its gravity result,
// the level monitor and the bubble-level stream.
#include "vendor/lmf/lmfforward.h"

namespace lmf {

// The last inclination-to-gravity measurement, degrees.
class LmfGravityResult : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfGravityResult";
    inline static const IID kIid{"{785E984D-8DB9-415A-9FE5-9790EB09EDA0}"};
    virtual LmfPtr<LmfDoubleReading> FirstAngle() = 0;
    virtual LmfPtr<LmfDoubleReading> SecondAngle() = 0;
};

// A current inclination, degrees, with its range flags.
class LmfInclinationReading : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfInclinationReading";
    inline static const IID kIid{"{32556433-ACB4-4E4D-AF1E-EDCD4DF37401}"};
    virtual LmfPtr<LmfDoubleReading> FirstAngle() = 0;
    virtual LmfPtr<LmfDoubleReading> SecondAngle() = 0;
    virtual LmfPtr<LmfStateFlag> OutsideAccurateRange() = 0;
    virtual LmfPtr<LmfStateFlag> OutsideMeasurableRange() = 0;
};

// The level monitor; raises LmfInclinationMonitoringEvents.
class LmfInclinationMonitoring : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfInclinationMonitoring";
    inline static const IID kIid{"{CAE0A630-648D-45DD-BC6B-440C3AF8952E}"};
    virtual LmfPtr<LmfBoolSetting> Active() = 0;
    virtual LmfPtr<LmfInclinationReading> CurrentInclination() = 0;
    virtual LmfPtr<LmfStateFlag> ThresholdExceeded() = 0;
    virtual LmfPtr<LmfStateFlag> WorkingRangeExceeded() = 0;
    virtual LmfPtr<LmfDoubleSetting> Threshold() = 0;
    virtual LmfPtr<LmfDoubleSetting> SecondLimit() = 0;
    virtual void Reset() = 0;
};

// One reading of the bubble-level stream.
class LmfBubbleReadout : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfBubbleReadout";
    inline static const IID kIid{"{C9B75A59-C45E-46B2-B061-15F72B3B8E06}"};
    virtual qint32 FirstValue() = 0;
    virtual qint32 SecondValue() = 0;
    virtual double TimeStamp() = 0;
    virtual VARIANT_BOOL FirstFlag() = 0;
    virtual VARIANT_BOOL SecondFlag() = 0;
};

// The bubble-level stream; raises LmfBubbleReadoutEvents while started.
class LmfBubbleReadoutSource : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfBubbleReadoutSource";
    inline static const IID kIid{"{D3A339A4-1890-4550-A022-B3E381111A07}"};
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

// The inclination sensor; raises LmfInclinationSensorEvents.
class LmfInclinationSensor : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfInclinationSensor";
    inline static const IID kIid{"{63068BA7-E6B4-4D7E-801B-997E127E7120}"};
    virtual LmfPtr<LmfBoolSetting> InclinedToGravity() = 0;
    virtual LmfPtr<LmfGravityResult> InclinationToGravityResult() = 0;
    virtual LmfPtr<LmfGravityResult> GetInclinationToGravity() = 0;
    virtual LmfPtr<LmfInclinationMonitoring> Monitoring() = 0;
    virtual LmfPtr<LmfBubbleReadoutSource> ReadoutSource() = 0;
};

} // namespace lmf

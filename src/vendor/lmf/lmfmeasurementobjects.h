#pragma once
// The LMF objects of measuring: the preconditions, the status, the
// profiles, the results of every kind and the triggered points.
#include "vendor/lmf/lmfforward.h"

namespace lmf {

// One unmet precondition of measuring.
class LmfMeasurementCondition : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeasurementCondition";
    inline static const IID kIid{"{1C72AEB4-E5AE-4742-984F-6DD326648DA6}"};
    virtual qint32 Number() = 0;
    virtual QString Title() = 0;
    virtual QString Description() = 0;
    virtual QString Hint() = 0;
};

// The unmet preconditions; raises LmfMeasurementConditionsEvents.
class LmfMeasurementConditions : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeasurementConditions";
    inline static const IID kIid{"{F52111C9-8B4A-433D-8D2A-F5DD62D26AA1}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfMeasurementCondition> Item(int index) = 0;
};

// The measurement state: 0 ready, 1 measuring, 2 and 3 not ready; raises
// LmfMeasurementStatusEvents.
class LmfMeasurementStatus : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeasurementStatus";
    inline static const IID kIid{"{8BC54B7F-C51C-4BA8-99CF-C4F9026040A3}"};
    virtual short Value() = 0;
    virtual LmfPtr<LmfMeasurementConditions> Conditions() = 0;
};

// A measurement profile; its kind is found by query.
class LmfMeasurementProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeasurementProfile";
    inline static const IID kIid{"{2703CCF4-9C1C-4E84-9C0E-0A2281E84987}"};
    virtual QString Name() = 0;
    virtual void Select() = 0;
};

// "Stationary": Accuracy 0 precise, 1 standard, 2 fast.
class LmfStationaryProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfStationaryProfile";
    inline static const IID kIid{"{B8713532-5F32-4439-B9CD-6F2E79E37737}"};
    virtual LmfPtr<LmfEnumSetting> Accuracy() = 0;
};

// "Continuous Time": one result every TemporalPeriod milliseconds.
class LmfContinuousTimeProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfContinuousTimeProfile";
    inline static const IID kIid{"{95BBE934-1DD1-4CD7-968E-A34823C2BBB4}"};
    virtual LmfPtr<LmfRangedDouble> TemporalPeriod() = 0;
};

// "Continuous Distance": one result every SpatialIncrement metres.
class LmfContinuousDistanceProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfContinuousDistanceProfile";
    inline static const IID kIid{"{CF6740A2-7AC8-4CF4-AC5E-2A8253515772}"};
    virtual LmfPtr<LmfRangedDouble> SpatialIncrement() = 0;
};

// "Custom Trigger"; raises LmfCustomTriggerProfileEvents.
class LmfCustomTriggerProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfCustomTriggerProfile";
    inline static const IID kIid{"{D810CF83-67B3-404D-A449-136B4A35A930}"};
    virtual LmfPtr<LmfEnumSetting> ClockSource() = 0;
    virtual LmfPtr<LmfEnumSetting> StartStopActiveLevel() = 0;
    virtual LmfPtr<LmfEnumSetting> StartStopSource() = 0;
    virtual LmfPtr<LmfEnumSetting> ClockTransmission() = 0;
    virtual LmfPtr<LmfRangedDouble> MinimalTimeDelay() = 0;
    virtual LmfPtr<LmfRangedInt> PacketRate() = 0;
};

// "Touch Trigger": only its kind is asked for.
class LmfTouchTriggerProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTouchTriggerProfile";
    inline static const IID kIid{"{A11B1461-F475-4BE7-9702-DB8F33C1BFE9}"};
};

// The profiles; raises LmfMeasurementProfilesEvents.
class LmfMeasurementProfiles : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeasurementProfiles";
    inline static const IID kIid{"{453BA83A-03E1-45F0-BF8E-F24B8D0A47BA}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfMeasurementProfile> Item(int index) = 0;
    virtual LmfPtr<LmfMeasurementProfile> Selected() = 0;
};

// A result's precise time stamp; its five fields are the result's flags.
class LmfTimeStamp : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTimeStamp";
    inline static const IID kIid{"{0D205CC2-2457-49D5-8F66-332F40A02809}"};
    virtual qint32 Hours() = 0;
    virtual qint32 Minutes() = 0;
    virtual qint32 Seconds() = 0;
    virtual qint32 Milliseconds() = 0;
    virtual qint32 Microseconds() = 0;
};

// A result's state.
class LmfResultState : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfResultState";
    inline static const IID kIid{"{F810A242-D304-45A7-AA59-99456C6A7957}"};
    virtual qint32 Flag() = 0;
};

// What a result is (Type, LmfMeasurementType) and, for a scan point, where in
// the scan it lies and the two signal values; Flag is 0 for a plain point.
class LmfScanPointInfo : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanPointInfo";
    inline static const IID kIid{"{5AAF7A52-AB7D-4BE5-AEC3-151DBC933FB4}"};
    virtual qint32 Type() = 0;
    virtual qint32 Flag() = 0;
    virtual qint32 StripeNumber() = 0;
    virtual qint32 RegionNumber() = 0;
    virtual LmfPtr<LmfDoubleReading> FirstValue() = 0;
    virtual LmfPtr<LmfDoubleReading> SecondValue() = 0;
};

// One result; its kind is found by query, and a result with a precise time stamp answers
// LmfTimeStamp.
class LmfMeasurementResult : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeasurementResult";
    inline static const IID kIid{"{79D6C298-B09B-4E8A-A46D-22AD338B8255}"};
    virtual LmfPtr<LmfResultState> State() = 0;
    virtual LmfPtr<LmfScanPointInfo> ScanInfo() = 0;
};

// A stationary position: angles in the angle unit, distance in the length unit.
class LmfPrecisePosition : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPrecisePosition";
    inline static const IID kIid{"{8B6EAB25-65B9-4FBB-B336-5FCB7B63B05C}"};
    virtual LmfPtr<LmfPreciseValue> HorizontalAngle() = 0;
    virtual LmfPtr<LmfPreciseValue> VerticalAngle() = 0;
    virtual LmfPtr<LmfPreciseValue> Distance() = 0;
    virtual LmfPtr<LmfDoubleReading> RmsError() = 0;
};

// A stationary orientation.
class LmfPreciseAngles : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPreciseAngles";
    inline static const IID kIid{"{06DA05E0-346E-4D67-9801-BCC75EAACB78}"};
    virtual LmfPtr<LmfPreciseValue> FirstAngle() = 0;
    virtual LmfPtr<LmfPreciseValue> SecondAngle() = 0;
    virtual LmfPtr<LmfPreciseValue> ThirdAngle() = 0;
};

// A streamed position.
class LmfPosition : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPosition";
    inline static const IID kIid{"{9F542033-8845-469F-B156-C6B400007C4B}"};
    virtual LmfPtr<LmfDoubleReading> HorizontalAngle() = 0;
    virtual LmfPtr<LmfDoubleReading> VerticalAngle() = 0;
    virtual LmfPtr<LmfDoubleReading> Distance() = 0;
};

// A streamed orientation.
class LmfAngles : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfAngles";
    inline static const IID kIid{"{E1D076A8-8B46-4C78-8FA1-77B02CDC1B2C}"};
    virtual LmfPtr<LmfDoubleReading> FirstAngle() = 0;
    virtual LmfPtr<LmfDoubleReading> SecondAngle() = 0;
    virtual LmfPtr<LmfDoubleReading> ThirdAngle() = 0;
};

// A stationary 3D point.
class LmfPointResult3D : public LmfMeasurementResult {
public:
    static constexpr const char* kName = "LmfPointResult3D";
    inline static const IID kIid{"{AE4D4E75-C5A1-4FF3-84FC-9F7AA3C9D506}"};
    virtual LmfPtr<LmfPrecisePosition> Position() = 0;
};

// A stationary 6D point.
class LmfPointResult6D : public LmfMeasurementResult {
public:
    static constexpr const char* kName = "LmfPointResult6D";
    inline static const IID kIid{"{C73A5156-3D74-4BA8-969F-032E04523B80}"};
    virtual LmfPtr<LmfPrecisePosition> Position() = 0;
    virtual LmfPtr<LmfPreciseAngles> Orientation() = 0;
};

// A streamed 3D point.
class LmfStreamResult3D : public LmfMeasurementResult {
public:
    static constexpr const char* kName = "LmfStreamResult3D";
    inline static const IID kIid{"{DF93EE33-A2B7-4816-8031-DF3833B589A7}"};
    virtual DATE TimeStamp() = 0;
    virtual LmfPtr<LmfPosition> Position() = 0;
};

// A streamed 6D point.
class LmfStreamResult6D : public LmfMeasurementResult {
public:
    static constexpr const char* kName = "LmfStreamResult6D";
    inline static const IID kIid{"{3B3AB613-0289-414C-AB45-84C11256B16E}"};
    virtual DATE TimeStamp() = 0;
    virtual LmfPtr<LmfPosition> Position() = 0;
    virtual LmfPtr<LmfAngles> Orientation() = 0;
};

// A direction of a feature: three components.
class LmfDirectionVector : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDirectionVector";
    inline static const IID kIid{"{C382DC3E-EA03-44EF-AEB3-30B7549CEB3A}"};
    virtual LmfPtr<LmfDoubleReading> First() = 0;
    virtual LmfPtr<LmfDoubleReading> Second() = 0;
    virtual LmfPtr<LmfDoubleReading> Third() = 0;
};

// A circle the tracker measured: weather at its time, centre, normal,
// diameter (length unit), the points it was fitted to, its name.
class LmfCircleResult : public LmfMeasurementResult {
public:
    static constexpr const char* kName = "LmfCircleResult";
    inline static const IID kIid{"{8566E17F-25D1-418A-810B-C8CDBB913D36}"};
    virtual DATE Time() = 0;
    virtual LmfPtr<LmfDoubleReading> Temperature() = 0;
    virtual LmfPtr<LmfDoubleReading> Pressure() = 0;
    virtual LmfPtr<LmfDoubleReading> Humidity() = 0;
    virtual LmfPtr<LmfPrecisePosition> Center() = 0;
    virtual LmfPtr<LmfDirectionVector> Normal() = 0;
    virtual LmfPtr<LmfDoubleReading> Diameter() = 0;
    virtual LmfPtr<LmfMeasurementResults> Points() = 0;
    virtual QString Name() = 0;
};

// A sphere the tracker measured.
class LmfSphereResult : public LmfMeasurementResult {
public:
    static constexpr const char* kName = "LmfSphereResult";
    inline static const IID kIid{"{B632BF6F-B66C-448D-B726-327429E563E3}"};
    virtual DATE Time() = 0;
    virtual LmfPtr<LmfDoubleReading> Temperature() = 0;
    virtual LmfPtr<LmfDoubleReading> Pressure() = 0;
    virtual LmfPtr<LmfDoubleReading> Humidity() = 0;
    virtual LmfPtr<LmfPrecisePosition> Center() = 0;
    virtual LmfPtr<LmfDoubleReading> Diameter() = 0;
    virtual LmfPtr<LmfMeasurementResults> Points() = 0;
    virtual QString Name() = 0;
};

// A slot the tracker measured: its two axes and two lengths (length unit).
class LmfSlotResult : public LmfMeasurementResult {
public:
    static constexpr const char* kName = "LmfSlotResult";
    inline static const IID kIid{"{6ABF78C2-218E-41A9-B993-D5234FCBCBF6}"};
    virtual DATE Time() = 0;
    virtual LmfPtr<LmfDoubleReading> Temperature() = 0;
    virtual LmfPtr<LmfDoubleReading> Pressure() = 0;
    virtual LmfPtr<LmfDoubleReading> Humidity() = 0;
    virtual LmfPtr<LmfPrecisePosition> Center() = 0;
    virtual LmfPtr<LmfDirectionVector> FirstDirection() = 0;
    virtual LmfPtr<LmfDirectionVector> SecondDirection() = 0;
    virtual LmfPtr<LmfDoubleReading> FirstLength() = 0;
    virtual LmfPtr<LmfDoubleReading> SecondLength() = 0;
    virtual LmfPtr<LmfMeasurementResults> Points() = 0;
    virtual QString Name() = 0;
};

// A point feature the tracker measured.
class LmfPointFeatureResult : public LmfMeasurementResult {
public:
    static constexpr const char* kName = "LmfPointFeatureResult";
    inline static const IID kIid{"{4893A9E2-3679-411F-AAFF-15208C292016}"};
    virtual LmfPtr<LmfPrecisePosition> Position() = 0;
    virtual LmfPtr<LmfMeasurementResults> Points() = 0;
};

// The results one event delivers.
class LmfMeasurementResults : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeasurementResults";
    inline static const IID kIid{"{B2E33C6F-0304-4B3E-87D9-8A3B0F7C26DB}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfMeasurementResult> Item(int index) = 0;
};

// One triggered point: angles in radians whatever the units, quaternion scalar first.
class LmfTriggeredMeasurement : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTriggeredMeasurement";
    inline static const IID kIid{"{66476660-DFEA-4C27-80B1-8AE72C9C296E}"};
    virtual DATE TimeStamp() = 0;
    virtual double HorizontalAngle() = 0;
    virtual double VerticalAngle() = 0;
    virtual double Distance() = 0;
    virtual double Q0() = 0;
    virtual double Q1() = 0;
    virtual double Q2() = 0;
    virtual double Q3() = 0;
};

// The triggered points one event delivers.
class LmfTriggeredMeasurements : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTriggeredMeasurements";
    inline static const IID kIid{"{C46428E0-376A-4086-BBFD-DB0A96FD47B9}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfTriggeredMeasurement> Item(int index) = 0;
};

// Measuring; raises LmfMeasurementEvents.
class LmfMeasurement : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfMeasurement";
    inline static const IID kIid{"{845DD079-FAEA-4AF5-BC6F-ACC6E2513B2B}"};
    virtual LmfPtr<LmfMeasurementProfiles> Profiles() = 0;
    virtual LmfPtr<LmfMeasurementStatus> Status() = 0;
    virtual void StartMeasurement() = 0;
    virtual void StopMeasurement() = 0;
    virtual VARIANT_BOOL IsMeasuring() = 0;
    virtual LmfPtr<LmfMeasurementResult>
    GoAndMeasureStationary(double horizontalAngle, double verticalAngle, double distance,
                           const LmfPtr<LmfTarget>& target) = 0;
};

} // namespace lmf

#pragma once
// The LMF automation object model: one interface per object role, each with
// its identifier. Properties are getters (Set... where the callers write
// them), methods are members; an object's other roles are found by query
// (LmfPtr::Query). Lengths, angles, temperatures and pressures come in the
// units chosen through LmfSettings::Units; times are OLE dates. Every call
// may throw LmfComError, LmfPtr<ILmfExceptionCOM> or another exception.
#include "vendor/lmf/lmfcom.h"

namespace lmf {

// The class identifiers the components are created from.
inline const IID kConnectionClsid{"{D06FD15A-9D96-4E8D-93B6-AF5958C5F1B3}"};
inline const IID kTrackerFinderClsid{"{FF13CB44-AD0C-458D-80AF-BB6166238541}"};

class ILmfExceptionCOM;
class LmfError;
class LmfWarning;
class LmfInformation;
class LmfDoubleReading;
class LmfDoubleValue;
class LmfDoubleSetting;
class LmfRangedDouble;
class LmfRangedInt;
class LmfIntValue;
class LmfEnumSetting;
class LmfBoolSetting;
class LmfStateFlag;
class LmfPreciseValue;
class LmfTrackerInfo;
class LmfFoundTrackers;
class LmfTrackerFinder;
class LmfConnection;
class LmfUnits;
class LmfSettings;
class LmfSupplyKind;
class LmfBattery;
class LmfPowerSupply;
class LmfPowerSource;
class LmfMeteoState;
class LmfMeteoMode;
class LmfMeteoValue;
class LmfObjectTemperature;
class LmfMeteoStation;
class LmfGravityResult;
class LmfInclinationReading;
class LmfInclinationMonitoring;
class LmfBubbleReadout;
class LmfBubbleReadoutSource;
class LmfInclinationSensor;
class LmfMeasurementCondition;
class LmfMeasurementConditions;
class LmfMeasurementStatus;
class LmfMeasurementProfile;
class LmfStationaryProfile;
class LmfContinuousTimeProfile;
class LmfContinuousDistanceProfile;
class LmfCustomTriggerProfile;
class LmfTouchTriggerProfile;
class LmfMeasurementProfiles;
class LmfTimeStamp;
class LmfResultState;
class LmfScanPointInfo;
class LmfMeasurementResult;
class LmfPrecisePosition;
class LmfPreciseAngles;
class LmfPosition;
class LmfAngles;
class LmfPointResult3D;
class LmfPointResult6D;
class LmfStreamResult3D;
class LmfStreamResult6D;
class LmfDirectionVector;
class LmfCircleResult;
class LmfSphereResult;
class LmfSlotResult;
class LmfPointFeatureResult;
class LmfMeasurementResults;
class LmfTriggeredMeasurement;
class LmfTriggeredMeasurements;
class LmfMeasurement;
class LmfTarget;
class LmfReflector;
class LmfSurfaceTarget;
class LmfSphereTarget;
class LmfPlainScanTarget;
class LmfValueScanTarget;
class LmfCameraScanTarget;
class LmfTip;
class LmfSelectableTip;
class LmfTipType2;
class LmfTipType3;
class LmfTips;
class LmfProbeFace;
class LmfProbeFaces;
class LmfProbeGeometry;
class LmfProbe;
class LmfTargets;
class LmfTargetSearch;
class LmfTriggerEvent;
class LmfTrigger;
class LmfTriggers;
class LmfTargetDirection;
class LmfDirections;
class LmfPowerLock;
class LmfFace;
class LmfCameraDialog;
class LmfDialogs;
class LmfCompensation;
class LmfCompensations;
class LmfDirection;
class LmfTracker;
class LmfAT500Tracker;
class LmfAT9x0Tracker;
class LmfQuickRelease;
class LmfTrackerAts600;
class LmfDuration;
class LmfShapePoint;
class LmfShapePoints;
class LmfScanPerimeter;
class LmfPerimeterPolygon;
class LmfScanPerimeters;
class LmfScanFilter;
class LmfScanFilters;
class LmfAngleOfIncidenceFilter;
class LmfSignalFilter;
class LmfScanRegion;
class LmfScanRegions;
class LmfPolyline;
class LmfPolylines;
class LmfScanLine;
class LmfScanLines;
class LmfAreaScanProfile;
class LmfLineScanProfile;
class LmfRingScanProfile;
class LmfScanFeatures;
class LmfFeatureScanProfile;
class LmfIoChannel;
class LmfDigitalInput;
class LmfPositionReachedInput;
class LmfDigitalOutput;
class LmfIoChannels;
class LmfIoControlBox;
class LmfIoConnector;

// The LMF's own exception, thrown by a failed call or carried by an event.
class ILmfExceptionCOM : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "ILmfExceptionCOM";
    inline static const IID kIid{"{C0F1C844-8DA2-4EC3-84AE-D6C5C004C954}"};
    virtual qint32 Number() = 0;
    virtual QString Title() = 0;
    virtual QString Description() = 0;
    virtual QString Hint() = 0;
};

// An error the tracker reports, or the description of a failure number.
class LmfError : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfError";
    inline static const IID kIid{"{39D5FC15-FC71-4367-8126-EF30E5A5A1F0}"};
    virtual QString Title() = 0;
    virtual QString Description() = 0;
    virtual QString Hint() = 0;
    virtual qint32 Number() = 0;
};

// A warning the tracker reports.
class LmfWarning : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfWarning";
    inline static const IID kIid{"{E1523081-197C-42DC-8F13-E92F0D1C2908}"};
    virtual QString Title() = 0;
    virtual QString Description() = 0;
    virtual QString Hint() = 0;
    virtual qint32 Number() = 0;
};

// A notice the tracker reports.
class LmfInformation : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfInformation";
    inline static const IID kIid{"{1BF8318B-CD86-404C-8694-4DF954ADB35A}"};
    virtual QString Title() = 0;
    virtual QString Description() = 0;
    virtual QString Hint() = 0;
};

// A measured or reported number, read only.
class LmfDoubleReading : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDoubleReading";
    inline static const IID kIid{"{BE3B4085-F7C1-4478-9B06-846D4C51119D}"};
    virtual double Value() = 0;
};

// A number the caller may change.
class LmfDoubleValue : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDoubleValue";
    inline static const IID kIid{"{194D36FC-0D5B-48BA-9887-BBEA510549D5}"};
    virtual double Value() = 0;
    virtual void SetValue(double value) = 0;
};

// A named number setting.
class LmfDoubleSetting : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDoubleSetting";
    inline static const IID kIid{"{2BCCF9DD-51F0-44FC-BECE-752B45DA41C0}"};
    virtual QString Name() = 0;
    virtual double Value() = 0;
    virtual void SetValue(double value) = 0;
};

// A number setting within limits; a value outside them is refused.
class LmfRangedDouble : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfRangedDouble";
    inline static const IID kIid{"{05B930A9-1188-4326-BFD1-0873E938BF77}"};
    virtual double MinValue() = 0;
    virtual double MaxValue() = 0;
    virtual double Value() = 0;
    virtual void SetValue(double value) = 0;
};

// A whole-number setting within limits; a value outside them is refused.
class LmfRangedInt : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfRangedInt";
    inline static const IID kIid{"{EB42AC47-4D4A-4046-9433-74BD89DF3697}"};
    virtual qint32 MinValue() = 0;
    virtual qint32 MaxValue() = 0;
    virtual qint32 Value() = 0;
    virtual void SetValue(qint32 value) = 0;
};

// A whole number, read only.
class LmfIntValue : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfIntValue";
    inline static const IID kIid{"{AC60B1E4-F324-48C5-AB2D-AF41A94C9402}"};
    virtual qint32 Value() = 0;
};

// A setting with a few numbered choices.
class LmfEnumSetting : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfEnumSetting";
    inline static const IID kIid{"{A375335F-3F05-4942-A870-8BB200FD4055}"};
    virtual qint32 Value() = 0;
    virtual void SetValue(qint32 value) = 0;
};

// A named on/off setting; raises LmfBoolSettingEvents.
class LmfBoolSetting : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfBoolSetting";
    inline static const IID kIid{"{91E0E628-BE85-4E7C-99C1-9A510DB20134}"};
    virtual QString Name() = 0;
    virtual VARIANT_BOOL Value() = 0;
    virtual void SetValue(VARIANT_BOOL value) = 0;
};

// A named on/off state the tracker sets; raises LmfStateFlagEvents.
class LmfStateFlag : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfStateFlag";
    inline static const IID kIid{"{D83ED4F4-CEDA-443C-BA33-91221A308DAB}"};
    virtual QString Name() = 0;
    virtual VARIANT_BOOL Value() = 0;
};

// A measured number with its standard deviation.
class LmfPreciseValue : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPreciseValue";
    inline static const IID kIid{"{F10A8403-561F-4297-80BB-14F1B7805683}"};
    virtual double Value() = 0;
    virtual LmfPtr<LmfDoubleReading> StandardDeviation() = 0;
};

// One reachable tracker.
class LmfTrackerInfo : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTrackerInfo";
    inline static const IID kIid{"{A8E213C5-3BDE-46D2-BC99-9A308EEEE57C}"};
    virtual QString Address() = 0;
    virtual QString Name() = 0;
    virtual QString SerialNumber() = 0;
};

// The trackers the finder found.
class LmfFoundTrackers : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfFoundTrackers";
    inline static const IID kIid{"{4702BD85-8ABD-4A1F-B857-5FC763B83CE3}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfTrackerInfo> Item(int index) = 0;
};

// The trackers reachable from here: the finder itself counts them, and hands
// out the same list as a collection of its own.
class LmfTrackerFinder : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTrackerFinder";
    inline static const IID kIid{"{521C6F95-8594-47B8-82CF-6A97B71F962E}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfTrackerInfo> Item(int index) = 0;
    virtual LmfPtr<LmfFoundTrackers> Trackers() = 0;
    virtual void Refresh() = 0;
};

// Connects to a tracker by address or simulator name; null when nothing answers.
class LmfConnection : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfConnection";
    inline static const IID kIid{"{374D9561-9826-43E7-8B19-F2C4DDDA0A23}"};
    virtual LmfPtr<LmfTracker> Connect(const QString& address) = 0;
};

// The units the tracker reports in, in the interface's order.
class LmfUnits : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfUnits";
    inline static const IID kIid{"{02EDAF0B-1C27-4D22-8716-48922D4BA2D1}"};
    virtual qint32 LengthUnit() = 0;
    virtual void SetLengthUnit(qint32 value) = 0;
    virtual qint32 AngleUnit() = 0;
    virtual void SetAngleUnit(qint32 value) = 0;
    virtual qint32 TemperatureUnit() = 0;
    virtual void SetTemperatureUnit(qint32 value) = 0;
    virtual qint32 PressureUnit() = 0;
    virtual void SetPressureUnit(qint32 value) = 0;
    virtual qint32 HumidityUnit() = 0;
    virtual void SetHumidityUnit(qint32 value) = 0;
    virtual qint32 TimeUnit() = 0;
    virtual void SetTimeUnit(qint32 value) = 0;
    virtual qint32 PercentUnit() = 0;
    virtual void SetPercentUnit(qint32 value) = 0;
};

// The tracker's settings.
class LmfSettings : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfSettings";
    inline static const IID kIid{"{98F2C62C-F588-4AFC-94D8-BED9B0E76040}"};
    virtual LmfPtr<LmfUnits> Units() = 0;
    virtual qint32 DateTimeFormat() = 0;
    virtual void SetDateTimeFormat(qint32 value) = 0;
    virtual qint32 OrientationFormat() = 0;
    virtual void SetOrientationFormat(qint32 value) = 0;
};

// What powers the tracker (SupplyKind); raises LmfPowerSupplyKindEvents.
class LmfSupplyKind : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfSupplyKind";
    inline static const IID kIid{"{2E93D21A-7068-4B94-B4BA-C5E6B75FADF5}"};
    virtual qint32 Value() = 0;
};

// The battery's charge in percent; raises LmfBatteryEvents.
class LmfBattery : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfBattery";
    inline static const IID kIid{"{B59E3B5D-6C6C-476F-A128-2C94E4E0279A}"};
    virtual double Value() = 0;
};

// A power state: its supply kind and battery as event sources, and the same
// two numbers read directly (Level: percent; State: the supply kind).
class LmfPowerSupply : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPowerSupply";
    inline static const IID kIid{"{6C80BA05-E670-4649-8DF7-F9A9DE7C9B63}"};
    virtual LmfPtr<LmfSupplyKind> SupplyKind() = 0;
    virtual LmfPtr<LmfBattery> Battery() = 0;
    virtual double Level() = 0;
    virtual qint32 State() = 0;
};

// The tracker's power source: two power states of the same kind, the
// tracker's and the second one that the AT500 reads.
class LmfPowerSource : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPowerSource";
    inline static const IID kIid{"{72601DF9-9D79-4AE6-9589-6529FFD0E820}"};
    virtual LmfPtr<LmfPowerSupply> PowerSupply() = 0;
    virtual LmfPtr<LmfPowerSupply> SecondPowerSupply() = 0;
};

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

// A target the tracker knows; its kind is found by query. MeasurementTarget is
// the object a measurement or a positioning command takes for it.
class LmfTarget : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTarget";
    inline static const IID kIid{"{F7870B5C-FAA7-40C3-882B-FEA3EB846C54}"};
    virtual QString Name() = 0;
    virtual LmfPtr<LmfTarget> MeasurementTarget() = 0;
};

// A surface measured without a reflector.
class LmfSurfaceTarget : public LmfTarget {
public:
    static constexpr const char* kName = "LmfSurfaceTarget";
    inline static const IID kIid{"{C4F2498B-0A69-4E03-BD6F-9C75C53504BF}"};
    virtual void Select() = 0;
};

// A sphere of known diameter (length unit).
class LmfSphereTarget : public LmfTarget {
public:
    static constexpr const char* kName = "LmfSphereTarget";
    inline static const IID kIid{"{5C68156E-9573-4D3E-9A4B-76B4DB947C57}"};
    virtual LmfPtr<LmfDoubleReading> Diameter() = 0;
    virtual void Select() = 0;
};

// A scan target known by its name only.
class LmfPlainScanTarget : public LmfTarget {
public:
    static constexpr const char* kName = "LmfPlainScanTarget";
    inline static const IID kIid{"{1CD9F146-9F10-4CF2-B52C-A74167F13A22}"};
};

// A scan target with one numeric parameter.
class LmfValueScanTarget : public LmfTarget {
public:
    static constexpr const char* kName = "LmfValueScanTarget";
    inline static const IID kIid{"{480299CA-1F87-46D7-ABF2-EBFAAF01E111}"};
    virtual LmfPtr<LmfDoubleValue> Parameter() = 0;
};

// The target the feature scan works with.
class LmfCameraScanTarget : public LmfTarget {
public:
    static constexpr const char* kName = "LmfCameraScanTarget";
    inline static const IID kIid{"{53A59B85-4CEB-469C-8FF6-3FD1D1CFE08D}"};
};

// A reflector.
class LmfReflector : public LmfTarget {
public:
    static constexpr const char* kName = "LmfReflector";
    inline static const IID kIid{"{123F643C-A54C-494E-8323-C97A7278B246}"};
    virtual QString ProductName() = 0;
    virtual VARIANT_BOOL Selectable() = 0;
    virtual LmfPtr<LmfDoubleValue> Radius() = 0;
    virtual LmfPtr<LmfDoubleValue> AdmOffset() = 0;
    virtual void Select() = 0;
};

// A probe tip; kinds 2 and 3 answer LmfTipType2 and LmfTipType3. Diameters
// are in the length unit.
class LmfTip : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTip";
    inline static const IID kIid{"{4793FBED-D91D-4BCD-B411-AEE39CFCE9A6}"};
    virtual QString Name() = 0;
    virtual LmfPtr<LmfIntValue> Number() = 0;
    virtual void Select() = 0;
    virtual LmfPtr<LmfStateFlag> Selectable() = 0;
    virtual QString SerialNumber() = 0;
    virtual LmfPtr<LmfDoubleValue> Diameter() = 0;
    virtual LmfPtr<LmfStateFlag> HasShank() = 0;
    virtual LmfPtr<LmfDoubleValue> ShankDiameter() = 0;
};

// A tip the operator selects on the probe (kind 999 to the callers); IsActive
// while it is the probe's selected tip.
class LmfSelectableTip : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfSelectableTip";
    inline static const IID kIid{"{E014F50E-6C09-4667-8834-6BCC320B325A}"};
    virtual QString Name() = 0;
    virtual LmfPtr<LmfStateFlag> IsActive() = 0;
    virtual void Select() = 0;
    virtual void Deactivate() = 0;
};

// Marks a tip of kind 2.
class LmfTipType2 : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTipType2";
    inline static const IID kIid{"{080CCF8F-A4A3-4998-80A5-329368E8715D}"};
};

// Marks a tip of kind 3.
class LmfTipType3 : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTipType3";
    inline static const IID kIid{"{B68ACEB7-4FFB-43FE-8A11-F1E8B8C23353}"};
};

// A probe's tips.
class LmfTips : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTips";
    inline static const IID kIid{"{542EDE51-FD78-448E-A890-D04DA9B1743D}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfTip> Item(int index) = 0;
    virtual LmfPtr<LmfTip> Selected() = 0;
};

// A probe's face.
class LmfProbeFace : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfProbeFace";
    inline static const IID kIid{"{C8524EC1-58A8-4BC0-8A42-7BB98CFD4E86}"};
    virtual LmfPtr<LmfIntValue> Id() = 0;
};

// A probe's faces.
class LmfProbeFaces : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfProbeFaces";
    inline static const IID kIid{"{93508599-B4A5-43E9-9A28-B4CC171D549A}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfProbeFace> Item(int index) = 0;
    virtual LmfPtr<LmfProbeFace> Selected() = 0;
};

// A probe's geometry: its ball radius in the length unit.
class LmfProbeGeometry : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfProbeGeometry";
    inline static const IID kIid{"{E6E4818D-861D-4576-813D-2629F0B223FB}"};
    virtual LmfPtr<LmfDoubleValue> Radius() = 0;
};

// A probe.
class LmfProbe : public LmfTarget {
public:
    static constexpr const char* kName = "LmfProbe";
    inline static const IID kIid{"{E46075B2-C598-4BA0-846E-0A82BF9ACB3D}"};
    virtual QString ProductName() = 0;
    virtual QString SerialNumber() = 0;
    virtual VARIANT_BOOL Selectable() = 0;
    virtual LmfPtr<LmfIntValue> Status() = 0;
    virtual LmfPtr<LmfTips> Tips() = 0;
    virtual LmfPtr<LmfProbeFaces> Faces() = 0;
    virtual LmfPtr<LmfProbeGeometry> Geometry() = 0;
    virtual void Select() = 0;
};

// The tracker's targets; raises LmfTargetsEvents.
class LmfTargets : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTargets";
    inline static const IID kIid{"{8577E078-7AEC-4171-BAAA-5DE164233891}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfTarget> Item(int index) = 0;
    virtual LmfPtr<LmfTarget> Selected() = 0;
    virtual LmfPtr<LmfTarget> PreSelected() = 0;
    virtual LmfPtr<LmfTarget> FindByName(const QString& name) = 0;
    // The target the tracker falls back on (its standard reflector), or null.
    virtual LmfPtr<LmfTarget> Fallback() = 0;
    // The measurement target of the target of that name, or null; the key is
    // passed on to the controller.
    virtual LmfPtr<LmfTarget> GetMeasurementTarget(const QString& name, const QString& key) = 0;
};

// Searches for a target around the head's direction, the seed distance and radius in
// the length unit, the time-out in milliseconds; raises LmfTargetSearchEvents.
class LmfTargetSearch : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTargetSearch";
    inline static const IID kIid{"{0D8EB859-3C00-4457-AF7F-E0E9E81339FF}"};
    virtual LmfPtr<LmfRangedDouble> SeedDistance() = 0;
    virtual LmfPtr<LmfRangedDouble> Radius() = 0;
    virtual LmfPtr<LmfRangedDouble> Timeout() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

// What a trigger reports: State 2 pressed, the button's index.
class LmfTriggerEvent : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTriggerEvent";
    inline static const IID kIid{"{1EF47644-EC1C-4176-9F17-C27A21F4E93D}"};
    virtual qint32 State() = 0;
    virtual qint32 ButtonIndex() = 0;
};

// A trigger source.
class LmfTrigger : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTrigger";
    inline static const IID kIid{"{26E8427E-05B2-46D0-94FA-DE96C424304E}"};
    virtual QString Name() = 0;
    virtual LmfPtr<LmfBoolSetting> Enabled() = 0;
};

// The trigger sources; raises LmfTriggersEvents.
class LmfTriggers : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTriggers";
    inline static const IID kIid{"{311E3539-8CBC-42DD-9F9B-2BE05BC9B98C}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfTrigger> Item(int index) = 0;
};

// A direction to a target, degrees.
class LmfTargetDirection : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTargetDirection";
    inline static const IID kIid{"{82C39793-946C-4680-9408-692E7A245563}"};
    virtual LmfPtr<LmfDoubleReading> HorizontalAngle() = 0;
    virtual LmfPtr<LmfDoubleReading> VerticalAngle() = 0;
};

// Target directions.
class LmfDirections : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDirections";
    inline static const IID kIid{"{6E77DBAE-0BB7-4861-BFB2-BC64851B370A}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfTargetDirection> Item(int index) = 0;
};

// Power lock.
class LmfPowerLock : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPowerLock";
    inline static const IID kIid{"{5BEB1FAD-5007-4966-A629-5AD22CCF645A}"};
    virtual LmfPtr<LmfBoolSetting> Enabled() = 0;
    virtual LmfPtr<LmfDirections> GetTargetDirections() = 0;
};

// The tracker's face: 0 face 1. Change answers the face it changed to.
class LmfFace : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfFace";
    inline static const IID kIid{"{1CB23546-708E-47C5-9166-1038D308BAED}"};
    virtual qint32 Value() = 0;
    virtual qint32 Change() = 0;
};

// The camera view; raises LmfCameraDialogEvents when it closes.
class LmfCameraDialog : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfCameraDialog";
    inline static const IID kIid{"{5564E3F1-0C70-4554-8429-F3E19E64F0A6}"};
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual VARIANT_BOOL IsOpen() = 0;
};

// The tracker's dialogs.
class LmfDialogs : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDialogs";
    inline static const IID kIid{"{FB7A8D4C-CA02-444D-A2F0-BFFD7ECB52FF}"};
    virtual LmfPtr<LmfCameraDialog> CameraViewDialog() = 0;
};

// A stored compensation.
class LmfCompensation : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfCompensation";
    inline static const IID kIid{"{B5F4C2B1-A5EC-4D76-A64E-DF3FC8FF39F1}"};
    virtual QString Name() = 0;
    virtual DATE Date() = 0;
    virtual QString Guid() = 0;
    virtual void Select() = 0;
};

// The tracker's compensations.
class LmfCompensations : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfCompensations";
    inline static const IID kIid{"{0F20CF98-E17D-46A8-ACB7-0CD772A337B3}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfCompensation> Item(int index) = 0;
    virtual LmfPtr<LmfCompensation> Selected() = 0;
};

// The head's direction, angles in the angle unit.
class LmfDirection : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDirection";
    inline static const IID kIid{"{3D85A580-A0A2-4D82-AA7F-644AEA61A350}"};
    virtual LmfPtr<LmfDoubleReading> HorizontalAngle() = 0;
    virtual LmfPtr<LmfDoubleReading> VerticalAngle() = 0;
};

// The connected tracker; raises its model's LmfTrackerEvents.
class LmfTracker : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTracker";
    inline static const IID kIid{"{DB97F548-E91E-4214-9440-195666FA0AF9}"};
    virtual QString Name() = 0;
    virtual QString SerialNumber() = 0;
    virtual QString ProductName() = 0;
    virtual QString FirmwareVersion() = 0;
    virtual QString ExpectedFirmwareVersion() = 0;
    virtual VARIANT_BOOL IsCompatibleWithInstalledFirmware() = 0;
    virtual LmfPtr<LmfSettings> Settings() = 0;
    virtual LmfPtr<LmfPowerSource> PowerSource() = 0;
    virtual LmfPtr<LmfMeteoStation> MeteoStation() = 0;
    virtual LmfPtr<LmfMeasurement> Measurement() = 0;
    virtual LmfPtr<LmfTargetSearch> TargetSearch() = 0;
    virtual LmfPtr<LmfTargets> Targets() = 0;
    virtual LmfPtr<LmfTriggers> Triggers() = 0;
    virtual LmfPtr<LmfInclinationSensor> InclinationSensor() = 0;
    virtual LmfPtr<LmfPowerLock> PowerLock() = 0;
    virtual LmfPtr<LmfFace> Face() = 0;
    virtual LmfPtr<LmfDialogs> Dialogs() = 0;
    virtual LmfPtr<LmfCompensations> Compensations() = 0;
    virtual void Initialize() = 0;
    virtual void GoHomePosition() = 0;
    virtual void PositionTo(bool searchTarget, bool isRelative, double horizontalAngle,
                            double verticalAngle, double distance) = 0;
    // Answers the direction the head is sent to, or null when the tracker
    // takes no move.
    virtual LmfPtr<LmfDirection> PositionToTarget(const LmfPtr<LmfTarget>& target,
                                                  double horizontalAngle, double verticalAngle,
                                                  double distance) = 0;
    virtual void GetDirection() = 0;
    virtual LmfPtr<LmfDirection> Direction() = 0;
    // The result the tracker measured last, or null.
    virtual LmfPtr<LmfMeasurementResult> LastMeasurement() = 0;
    virtual QString GenerateLogFile() = 0;
    virtual void ShutDown() = 0;
    virtual void SleepUntil(DATE wakeTime) = 0;
    virtual void Disconnect() = 0;
    virtual LmfPtr<LmfError> GetErrorDescription(qint32 number) = 0;
};

// The AT500's view of the tracker.
class LmfAT500Tracker : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfAT500Tracker";
    inline static const IID kIid{"{BC3F03F5-BCB7-4520-BE44-66943EE3F1D7}"};
};

// The AT9x0's view of the tracker.
class LmfAT9x0Tracker : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfAT9x0Tracker";
    inline static const IID kIid{"{561F0669-ECD9-4AC5-920B-B7594E085E2C}"};
    virtual LmfPtr<LmfStateFlag> QuickRelease() = 0;
};

// The ATS600's quick release.
class LmfQuickRelease : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfQuickRelease";
    inline static const IID kIid{"{CB68F65F-80EF-48D9-BBBA-E2038573A237}"};
    virtual VARIANT_BOOL IsClosed() = 0;
};

// The ATS view of the tracker.
class LmfTrackerAts600 : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTrackerAts600";
    inline static const IID kIid{"{D7576A27-5A29-409D-9081-50D611F8C519}"};
    virtual LmfPtr<LmfQuickRelease> QuickRelease() = 0;
};

// How long a scan is expected to take.
class LmfDuration : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDuration";
    inline static const IID kIid{"{D273CCDD-104D-4AF5-BFDE-7A505E5A4962}"};
    virtual double TotalHours() = 0;
    virtual qint32 Minutes() = 0;
    virtual qint32 Seconds() = 0;
    virtual qint32 Milliseconds() = 0;
    virtual double TotalSeconds() = 0;
};

// A point of a perimeter or polyline: Hz, V in the angle unit, Distance in the length unit.
class LmfShapePoint : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfShapePoint";
    inline static const IID kIid{"{EBC0C46D-6CDB-413D-B2DA-5748576A5208}"};
    virtual LmfPtr<LmfDoubleReading> Hz() = 0;
    virtual LmfPtr<LmfDoubleReading> V() = 0;
    virtual LmfPtr<LmfDoubleReading> Distance() = 0;
};

// The points of a perimeter or polyline.
class LmfShapePoints : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfShapePoints";
    inline static const IID kIid{"{0C826D99-CA80-4A1F-97A6-EED1EAE0C1B6}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfShapePoint> Item(int index) = 0;
    virtual LmfPtr<LmfShapePoint> Add(double hz, double v, double distance) = 0;
};

// A perimeter of a scan region; its points are those of its polygon kind.
class LmfScanPerimeter : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanPerimeter";
    inline static const IID kIid{"{4F6A98F3-2352-43DB-87FD-28ED5BF4B507}"};
    virtual VARIANT_BOOL Flag() = 0;
    virtual void SetFlag(VARIANT_BOOL value) = 0;
};

// A perimeter seen as a closed polygon.
class LmfPerimeterPolygon : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPerimeterPolygon";
    inline static const IID kIid{"{CB62229F-3984-466A-B9D9-F02006DEC91E}"};
    virtual LmfPtr<LmfShapePoints> Points() = 0;
};

// A region's perimeters; Add returns the new one as its polygon.
class LmfScanPerimeters : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanPerimeters";
    inline static const IID kIid{"{C6C985F5-7BC4-4D66-AD7D-B58CAAA17D97}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfScanPerimeter> Item(int index) = 0;
    virtual LmfPtr<LmfPerimeterPolygon> Add() = 0;
};

// A filter of the area scan; its kind is found by query.
class LmfScanFilter : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanFilter";
    inline static const IID kIid{"{ABEA2C12-F117-407E-843B-07F58232647A}"};
    virtual QString Name() = 0;
};

// The area scan's filters.
class LmfScanFilters : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanFilters";
    inline static const IID kIid{"{6CB4A5C1-9032-44EF-986A-F0BE30428997}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfScanFilter> Item(int index) = 0;
};

// Drops points seen at a flatter angle than its limit (angle unit).
class LmfAngleOfIncidenceFilter : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfAngleOfIncidenceFilter";
    inline static const IID kIid{"{B8AE9D87-0635-4ABC-AEF0-5A213C92AC15}"};
    virtual LmfPtr<LmfRangedDouble> Limit() = 0;
};

// Drops points whose signal is below its level, when enabled.
class LmfSignalFilter : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfSignalFilter";
    inline static const IID kIid{"{AB997995-9059-40E8-A864-5A64089823EA}"};
    virtual LmfPtr<LmfBoolSetting> Enabled() = 0;
    virtual LmfPtr<LmfRangedDouble> Level() = 0;
};

// A scan region and its settings, metres.
class LmfScanRegion : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanRegion";
    inline static const IID kIid{"{D6067EBE-5340-400F-B9D9-1441B4262E46}"};
    virtual LmfPtr<LmfScanPerimeters> Perimeters() = 0;
    virtual LmfPtr<LmfRangedDouble> PointSpacing() = 0;
    virtual LmfPtr<LmfRangedDouble> LineSpacing() = 0;
    virtual VARIANT_BOOL Flag() = 0;
    virtual void SetFlag(VARIANT_BOOL value) = 0;
    virtual LmfPtr<LmfRangedDouble> GrowShrinkWidth() = 0;
};

// The regions of the "Area Scan" profile; Add returns the new region, Commit stores the list;
// raises LmfScanRegionsEvents.
class LmfScanRegions : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanRegions";
    inline static const IID kIid{"{760EFBFA-A69C-4B0D-B3D7-657428A56E87}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfScanRegion> Item(int index) = 0;
    virtual void Clear() = 0;
    virtual LmfPtr<LmfScanRegion> Add() = 0;
    virtual void Commit() = 0;
};

// One polyline of a scan line.
class LmfPolyline : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPolyline";
    inline static const IID kIid{"{B6462DF6-496E-46AA-BEC4-F9665BE65C05}"};
    virtual LmfPtr<LmfShapePoints> Points() = 0;
};

// A scan line's polylines; Add returns the new one.
class LmfPolylines : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPolylines";
    inline static const IID kIid{"{08CF1131-5AA1-48BA-9B42-5E16ADC44A37}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfPolyline> Item(int index) = 0;
    virtual LmfPtr<LmfPolyline> Add() = 0;
};

// A scan line and its settings, metres; LineToLineMode 1 when a line-to-line distance is in use.
class LmfScanLine : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanLine";
    inline static const IID kIid{"{90F9AD0F-20C6-4498-96C7-BA3EDDFE6D09}"};
    virtual LmfPtr<LmfPolylines> Polylines() = 0;
    virtual LmfPtr<LmfEnumSetting> LineToLineMode() = 0;
    virtual LmfPtr<LmfRangedDouble> PointSpacing() = 0;
    virtual LmfPtr<LmfRangedDouble> LineToLineDistance() = 0;
    virtual LmfPtr<LmfRangedDouble> LineWidth() = 0;
    virtual VARIANT_BOOL Flag() = 0;
    virtual void SetFlag(VARIANT_BOOL value) = 0;
};

// The lines of the "Line Scan" profile; Add returns the new line, Commit stores the list; raises
// LmfScanLinesEvents.
class LmfScanLines : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanLines";
    inline static const IID kIid{"{D8DEAF2F-8520-45E8-8CAF-07BCA5209B95}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfScanLine> Item(int index) = 0;
    virtual void Clear() = 0;
    virtual LmfPtr<LmfScanLine> Add() = 0;
    virtual void Commit() = 0;
};

// "Area Scan"; Accuracy 0 precise, 1 standard, 2 fast.
class LmfAreaScanProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfAreaScanProfile";
    inline static const IID kIid{"{C7B8BEEA-2267-4EB7-929E-29C5D9BC8889}"};
    virtual LmfPtr<LmfScanRegions> Regions() = 0;
    virtual LmfPtr<LmfDuration> EstimatedDuration() = 0;
    virtual LmfPtr<LmfEnumSetting> Accuracy() = 0;
    virtual LmfPtr<LmfScanFilters> Filters() = 0;
};

// "Line Scan".
class LmfLineScanProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfLineScanProfile";
    inline static const IID kIid{"{AFFD57B7-E30B-4F95-806D-765E41B679DB}"};
    virtual LmfPtr<LmfScanLines> Lines() = 0;
    virtual LmfPtr<LmfDuration> EstimatedDuration() = 0;
};

// "Ring Scan": zenith limits in the angle unit, spacings and reference
// distance in the length unit.
class LmfRingScanProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfRingScanProfile";
    inline static const IID kIid{"{DE949260-547A-4530-9B70-9CE841E8ED06}"};
    virtual LmfPtr<LmfRangedDouble> MinimumZenith() = 0;
    virtual LmfPtr<LmfRangedDouble> MaximumZenith() = 0;
    virtual LmfPtr<LmfRangedDouble> RingSpacing() = 0;
    virtual LmfPtr<LmfRangedDouble> PointSpacing() = 0;
    virtual LmfPtr<LmfRangedDouble> ReferenceDistance() = 0;
    virtual LmfPtr<LmfDuration> EstimatedDuration() = 0;
};

// The features a "Feature Scan" profile scans; only their count is asked for.
class LmfScanFeatures : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanFeatures";
    inline static const IID kIid{"{6F1C2E4B-3A7D-4E21-9B58-0D2C7A4F1E63}"};
    virtual qint32 Count() = 0;
};

// "Feature Scan": its features and its estimated duration.
class LmfFeatureScanProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfFeatureScanProfile";
    inline static const IID kIid{"{0A6A16BA-6FA0-4789-9D3F-2B487454F79E}"};
    virtual LmfPtr<LmfScanFeatures> Features() = 0;
    virtual LmfPtr<LmfDuration> EstimatedDuration() = 0;
};

// A named channel of the I/O Control Box; its kind is found by query.
class LmfIoChannel : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfIoChannel";
    inline static const IID kIid{"{359C0A9A-5D82-4DE3-87AF-6E4F8FAA0715}"};
    virtual QString Name() = 0;
};

// A digital input channel.
class LmfDigitalInput : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDigitalInput";
    inline static const IID kIid{"{100F59B8-37CD-47E7-BB73-DC6D637C4BE0}"};
    virtual VARIANT_BOOL State() = 0;
};

// The robot's position-reached input.
class LmfPositionReachedInput : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPositionReachedInput";
    inline static const IID kIid{"{7F92F0E3-0E48-455D-ADB8-3396D785AE06}"};
    virtual VARIANT_BOOL State() = 0;
};

// A digital output channel.
class LmfDigitalOutput : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDigitalOutput";
    inline static const IID kIid{"{A555A986-9AE8-4D79-9F5F-B90B6273BDA8}"};
    virtual VARIANT_BOOL State() = 0;
    virtual void SetState(VARIANT_BOOL value) = 0;
};

// The I/O Control Box's channels.
class LmfIoChannels : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfIoChannels";
    inline static const IID kIid{"{449DDC7C-7655-4AB2-866D-6760394F4485}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfIoChannel> Item(int index) = 0;
};

// The I/O Control Box that hand-shakes with a robot.
class LmfIoControlBox : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfIoControlBox";
    inline static const IID kIid{"{93BE610E-A141-4D93-802E-A7DFE3330CF0}"};
    virtual QString Name() = 0;
    virtual QString SerialNumber() = 0;
    virtual VARIANT_BOOL IsCompatibleWithInstalledFirmware() = 0;
    virtual LmfPtr<LmfIoChannels> Channels() = 0;
    // The box's success code (S_OK when it let go); a failure code throws.
    virtual HRESULT Disconnect() = 0;
};

// Connects to an I/O Control Box by address; null when none answers.
class LmfIoConnector : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfIoConnector";
    inline static const IID kIid{"{D6A34C2D-0189-45BA-AF27-D45537F2C86E}"};
    virtual LmfPtr<LmfIoControlBox> Connect(const QString& address, qint32 options) = 0;
};

// Creates the LMF components; null when creation fails.
LmfPtr<LmfConnection> CreateConnection();
LmfPtr<LmfTrackerFinder> CreateTrackerFinder();
LmfPtr<LmfIoConnector> CreateIoConnector();

} // namespace lmf

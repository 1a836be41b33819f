#pragma once
// The LMF objects of the tracker itself: its exceptions and messages, the
// value and setting objects, the finder and the connection, units and
// settings, the power supply, its moves, faces, dialogs and compensations,
// and the tracker with its model views.
#include "vendor/lmf/lmfforward.h"

namespace lmf {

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

} // namespace lmf

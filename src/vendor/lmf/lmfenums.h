#pragma once
// The LMF's enumeration values that callers pass or compare.
#include <QtGlobal>

namespace lmf {

// LmfUnits, in the interface's order. The writes 0, 3, 2, 0, 0, 0, 0 select
// metres, degrees, Celsius, mmHg, percent humidity, milliseconds and percent.
struct LmfLengthUnit {
    enum : qint32 { Meter = 0, Millimeter = 1, Inch = 2, Foot = 3 };
};
struct LmfAngleUnit {
    enum : qint32 { Radian = 0, Gon = 1, ArcSecond = 2, Degree = 3 };
};
struct LmfTemperatureUnit {
    enum : qint32 { Fahrenheit = 0, Kelvin = 1, Celsius = 2 };
};
struct LmfPressureUnit {
    enum : qint32 { MmHg = 0, HectoPascal = 1, InchHg = 2 };
};
struct LmfHumidityUnit {
    enum : qint32 { RelativeHumidity = 0 };
};
struct LmfTimeUnit {
    enum : qint32 { Millisecond = 0, Second = 1 };
};
struct LmfPercentUnit {
    enum : qint32 { Percent = 0, Fraction = 1 };
};
// LmfSettings' two settings after the units: 0, 0 give OLE-date times and
// orientations as three angles.
struct LmfDateTimeFormat {
    enum : qint32 { OleDate = 0, Iso8601Text = 1 };
};
struct LmfOrientationFormat {
    enum : qint32 { Angles = 0, Quaternion = 1 };
};

struct LmfMeasurementStatusValue {
    enum : short { Ready = 0, Measuring = 1, NotReady = 2, Stopped = 3 };
};
struct LmfAccuracy {
    enum : qint32 { Precise = 0, Standard = 1, Fast = 2 };
};
struct LmfSupplyKindValue {
    enum : qint32 { Mains = 0, Battery = 1, PowerOverEthernet = 2, BatteryProblem = 3 };
};
// What a result is (LmfScanPointInfo::Type).
struct LmfMeasurementType {
    enum : qint32 {
        Stream3D = 0,
        Stream6D = 1,
        Point3D = 2,
        Point6D = 3,
        ScanPoint = 4,
        Feature = 5
    };
};
struct LmfMeteoModeValue {
    enum : qint32 { Manual = 0, Station = 1 };
};
struct LmfTriggerState {
    enum : qint32 { Idle = 0, Released = 1, Pressed = 2 };
};

// Numbers of unmet measurement preconditions and tracker reports.
struct LmfConditionNumber {
    enum : qint32 { NotInitialized = 200004, LaserWarmingUp = 200018, NoTarget = 200071 };
};

} // namespace lmf

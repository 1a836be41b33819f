#pragma once
// The LMF event interfaces: each interface's identifier and its events'
// dispatch numbers. A sink that several interfaces feed receives each event
// at the number its interface gives it, so the numbers of the level and power
// interfaces follow on from one another. Sinks bind these names, never bare
// numbers or argument positions.
#include "vendor/lmf/lmfcom.h"

namespace lmf {

// The tracker's own events; each model raises them on its own interface.
struct LmfTrackerEvents {
    inline static const IID kAt500Iid{"{C16EB0C6-C6FA-4F60-9E1D-BA434AE160C8}"};
    inline static const IID kAt9x0Iid{"{3EE4BA96-8473-438D-AAB9-683916F5309A}"};
    inline static const IID kAtsLIid{"{F9F7DFA0-0CD8-45D8-AF70-9D4E65540C96}"};
    inline static const IID kAts600Iid{"{5B0E7A3C-2F41-4C8E-9D36-71A4E0C2B915}"};
    enum : int {
        InitializeFinished = 1,   // sender, exception
        PositionToFinished,       // sender, result, exception
        PositionToTargetFinished, // sender, result, exception
        GoHomePositionFinished,   // sender, exception
        Disconnected,             // sender, data
        GetDirectionFinished,     // sender, result, exception
        InformationArrived,       // sender, information
        WarningArrived,           // sender, warning
        ErrorArrived,             // sender, error
    };
};

struct LmfMeasurementEvents {
    inline static const IID kIid{"{86480974-FEF7-418F-BE1E-6ADD64E58211}"};
    enum : int { MeasurementArrived = 1 }; // sender, results, exception
};

// The unmet preconditions of measuring; they share the measurement sink.
struct LmfMeasurementConditionsEvents {
    inline static const IID kIid{"{133AC4C1-ADB3-48BB-933A-4006DAE15B66}"};
    enum : int { Changed = 2 }; // list
};

struct LmfMeasurementStatusEvents {
    inline static const IID kIid{"{E873FC31-8FAC-4B80-943C-7D20A6B88D49}"};
    enum : int { Changed = 1 }; // sender, short status
};

struct LmfMeasurementProfilesEvents {
    inline static const IID kIid{"{FD68478A-58EB-491C-A5EA-1CA9B916F52C}"};
    enum : int { SelectedChanged = 1 }; // sender, profile
};

struct LmfCustomTriggerProfileEvents {
    inline static const IID kIid{"{27C1DA08-0F56-4926-A10E-8CE4E6AB3460}"};
    enum : int { TriggeredMeasurementsArrived = 1 }; // sender, measurements
};

struct LmfScanRegionsEvents {
    inline static const IID kIid{"{CFC6C5E2-0E2B-43D8-BE82-743F8B64EC4F}"};
    enum : int { Changed = 1 }; // sender, region
};

struct LmfScanLinesEvents {
    inline static const IID kIid{"{3885BF2C-48C1-47D8-A13F-C344BF30D9F6}"};
    enum : int { Changed = 1 }; // sender, line
};

struct LmfTargetsEvents {
    inline static const IID kIid{"{6BAF00F8-B2BB-4668-BCF1-2ED7D45A23D9}"};
    enum : int {
        SelectedChanged = 1,   // targets, target
        PreSelectedChanged,    // targets, target
        TargetPositionChanged, // sender, target position
        ActiveTipChanged,      // sender, tip
    };
};

struct LmfTargetSearchEvents {
    inline static const IID kIid{"{CB8D5F7C-E8D8-4A48-BC6F-E9F61643F94E}"};
    enum : int { Finished = 1 }; // sender, result, exception
};

struct LmfMeteoStationEvents {
    inline static const IID kIid{"{A4F60B23-D741-455D-8E55-8A48D0A4F434}"};
    // station, temperature, humidity, pressure
    enum : int { EnvironmentalValuesChanged = 1 };
};

struct LmfTriggersEvents {
    inline static const IID kIid{"{C91D36B2-7AD4-4F15-9481-346D82AE5882}"};
    enum : int { TriggerHappened = 1 }; // trigger, trigger event
};

// The five level interfaces share one sink.
struct LmfInclinationMonitoringEvents {
    inline static const IID kIid{"{16B522C0-5E47-4CAD-BE63-F38F092905DE}"};
    enum : int { InclinationChanged = 1 }; // monitoring
};

struct LmfBubbleReadoutEvents {
    inline static const IID kIid{"{94148DA2-C250-48CD-B9AB-CF73220A7A1E}"};
    enum : int { BubbleReadoutArrived = 2 }; // sender, readout
};

// An on/off setting (the inclination sensor's inclined-to-gravity switch).
struct LmfBoolSettingEvents {
    inline static const IID kIid{"{85714307-005E-4047-9459-4E00830B0CE3}"};
    enum : int { Changed = 3 }; // setting, bool
};

// A state flag (the level monitor's threshold and working-range flags).
struct LmfStateFlagEvents {
    inline static const IID kIid{"{F267303D-75D7-4799-AC7C-DE83D9F2C2FE}"};
    enum : int { Changed = 4 }; // flag, bool
};

struct LmfInclinationSensorEvents {
    inline static const IID kIid{"{B8221A59-CEB9-4C1E-B60E-CAD07F241FEC}"};
    enum : int { GetInclinationToGravityFinished = 5 }; // sender, result, exception
};

// The two power interfaces share one sink.
struct LmfBatteryEvents {
    inline static const IID kIid{"{84237BB8-E583-448B-AF4A-A1751AE42CD4}"};
    enum : int { Changed = 1 }; // sender, double charge
};

struct LmfPowerSupplyKindEvents {
    inline static const IID kIid{"{2E752238-AAFB-4EFD-904F-BC800CB3E5ED}"};
    enum : int { Changed = 2 }; // sender, long kind
};

struct LmfCameraDialogEvents {
    inline static const IID kIid{"{6918E8D4-0A65-43A3-A0BB-801E70EE9644}"};
    enum : int { Closed = 1 }; // sender
};

} // namespace lmf

#pragma once
// The host toolbar: its button presses, the instrument's status and
// attributes for it, and the tracker service's reports to it.
#include "ulvo/hostlink/packet.h"
#include "ulvo/weatherman.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// A toolbar button pressed in the host, or an action the instrument tells
// the host of (unsolicited measurement, next quick select, auto-homing).
class VXIRCActionTracker : public VXIPPacket {
    DECLARE_SERIAL(VXIRCActionTracker)
public:
    std::int32_t actionCode = 0;
    // A quick-select slot 1 to 4, a count, or a virtual-key code.
    std::int32_t index = 0;
    // A measuring time (s), an increment or a sample count.
    double value = 0.0;
    // A sample rate or a radius.
    double secondValue = 0.0;
    bool firstFlag = false;
    bool secondFlag = false;
    // A profile or target name, or a key word.
    QString actionName;
    // A key word choosing a variant of the action.
    QString stringValue;
};

class VXIRCVisibility : public VXIPPacket {
    DECLARE_SERIAL(VXIRCVisibility)
public:
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
};

// The host asks for the toolbar attributes.
class VXIPAttributesRequest : public VXIPPacket {
    DECLARE_SERIAL(VXIPAttributesRequest)
};

// The host enters (leave false) or leaves toolbar mode.
class VXIPToolbarModeChanged : public VXIPPacket {
    DECLARE_SERIAL(VXIPToolbarModeChanged)
public:
    bool leave = false;
};

// The overview-camera scan button: the profile to scan with.
class VXIPOVCScan : public VXIPPacket {
    DECLARE_SERIAL(VXIPOVCScan)
public:
    QString profileName;
    // Only load the profile's scan regions or lines, do not measure.
    bool loadOnly = false;
};

// The instrument's state for the host toolbar.
class VXIRCStatusTracker : public VXIPPacket {
    DECLARE_SERIAL(VXIRCStatusTracker)
public:
    // 0 no target, 1 on a reflector without distance, 2 valid IFM distance,
    // 3 valid distance without IFM, 4 measuring with distance, 5 busy
    // without distance.
    std::int32_t trafficLight = 0;
    QStringList impediments;
    bool alarm = false;
    bool levelCompensation = false;
    bool changed = false;
    bool motors = false;
    WeatherMan weather;
    bool measureStopped = false;
    bool beamLocked = false;
    double rms = 0.0; // inches
    // 1 within the thresholds, 2 above the first, 3 above the second.
    std::int32_t rmsState = 0;
    double battery1 = 0.0;
    double battery2 = 0.0;
    // Tracker-specific flags (level compensation valid, ATR, tracking,
    // angles only on total stations).
    bool statusFlag0 = false;
    bool statusFlag1 = false;
    bool statusFlag2 = false;
    bool statusFlag3 = false;
    bool error = false;
    QString errorText;
    // The measure button's text and its prism diameter (total stations, in
    // millimetres; 0 otherwise).
    QString measureText;
    double probeDiameter = 0.0;
};

// A target or a profile as the toolbar lists it.
struct VXIRCAttributeItem {
    QString name;
    std::int32_t imageIndex = 0;
    std::int32_t number = 0;
    float planarOffset = 0.0f; // inches
    float radialOffset = 0.0f; // inches

    static const FieldTable& Fields();
};

// What the host toolbar offers: targets, profiles and the tracker's abilities.
class VXIRCAttributesTracker : public VXIPPacket {
    DECLARE_SERIAL(VXIRCAttributesTracker)
public:
    std::vector<VXIRCAttributeItem> targets;
    std::vector<VXIRCAttributeItem> profiles;
    std::int32_t activeTargetIndex = -1;
    std::int32_t currentProfileIndex = -1;
    // The active target's reflector is 6D, and its second flag.
    bool sixD = false;
    bool sixDSecond = false;
    // The settings of the toolbar's profiles. "Single Pt. To VX": its
    // measuring time (s; -1 while the stationary measuring mode is on), its
    // samples per point and sample rate (Hz).
    double singlePointTime = 0.0;
    std::int32_t singlePointSamples = 0;
    double singlePointRate = 0.0;
    // "Stable Pt. To VX": measuring time (s), points, samples, rate (Hz).
    double stablePointTime = 0.0;
    std::int32_t stablePoints = 0;
    std::int32_t stablePointSamples = 0;
    double stablePointRate = 0.0;
    // "Spatial Scan To VX": increment (inches), started by the trigger,
    // looping.
    double spatialScanIncrement = 0.0;
    bool spatialScanStartTrigger = false;
    bool spatialScanLoop = false;
    // "Tooling Ball": points (where a stable point measures it), increment
    // (inches, where a spatial scan does), started by the trigger, the
    // sphere's locked radius (inches) and whether it is locked.
    std::int32_t toolingBallPoints = 0;
    double toolingBallIncrement = 0.0;
    bool toolingBallStartTrigger = false;
    double toolingBallLockRadius = 0.0;
    bool toolingBallLockRadiusOn = false;
    bool capability1 = false;
    bool capability2 = false;
    bool capability3 = false;
    bool capability4 = false;
    bool capability5 = false;
};

// The tracker service's reports to the host toolbar.
class VXIRCMeasureStoppedAndUpdateBeamState : public VXIPPacket {
    DECLARE_SERIAL(VXIRCMeasureStoppedAndUpdateBeamState)
};

class VXIRCBeamStateWaiting : public VXIPPacket {
    DECLARE_SERIAL(VXIRCBeamStateWaiting)
};

class VXIRCLevelCompStatus : public VXIPPacket {
    DECLARE_SERIAL(VXIRCLevelCompStatus)
public:
    bool on = false;
};

class VXIRCStatusErrorMsg : public VXIPPacket {
    DECLARE_SERIAL(VXIRCStatusErrorMsg)
public:
    QString text;
    bool error = false;
};

class VXIRCStatusFlag : public VXIPPacket {
    DECLARE_SERIAL(VXIRCStatusFlag)
public:
    bool value = false;
    std::int32_t index = 0;
};

class VXIRCStatus : public VXIPPacket {
    DECLARE_SERIAL(VXIRCStatus)
};

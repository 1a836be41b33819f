/*
 * Turns a driver's status flags into translated report lines and copies the flags from one status
 * object to another. A derived MakeReport calls the base first, which contributes to the full
 * report only, and then adds the lines of its own kind. CopyFrom works the same way: shared flags
 * first, then the kind's own if the source proves to be of that kind. Reports append to the
 * caller's list without clearing it and return true in every case.
 */
#include "kestrane/core/tkrstatus.h"

#include "ulvo/ulvolang.h"

#include <iterator>

namespace {

// Chooses before translating, so the two wordings are separate texts for Tr and neither is pieced
// together.
void AddLine(QStringList& lines, bool flag, const char* whenSet, const char* whenClear) {
    lines.append(Tr(flag ? whenSet : whenClear));
}

// A line that reports only a fault unless the full report is asked for.
void AddProblemLine(QStringList& lines, bool problemsOnly, bool ok, const char* whenOk,
                    const char* whenFault) {
    // With problemsOnly set, an ok flag adds nothing and a fault adds whenFault; in the full
    // report one of the two texts is added either way.
    if (!ok || !problemsOnly)
        AddLine(lines, ok, whenOk, whenFault);
}

} // namespace

bool TkrStatus::MakeReport(QStringList& lines, bool problemsOnly) const {
    // The general flags count as state, not as faults: even a tracker that is not started adds
    // nothing to the short form. The heading is dropped with them, so a kind without a report of
    // its own yields no lines there.
    if (problemsOnly)
        return true;
    lines.append(UlvoLang.Translate(QStringLiteral("Tracker Status:")));
    AddLine(lines, started, "Tracker IS Started", "Tracker IS NOT Started");
    AddLine(lines, laserWarmedUp, "Laser IS Warmed Up", "Laser is NOT Warmed Up");
    AddLine(lines, ifmLaserOn, "IFM Laser is ON", "IFM Laser is OFF");
    AddLine(lines, admLaserOn, "ADM Laser is ON", "ADM Laser is OFF");
    AddLine(lines, motorsOn, "Motors are ON", "Motors are OFF");
    AddLine(lines, tracking, "Tracker IS Tracking", "Tracker IS NOT Tracking");
    AddLine(lines, onRetro, "On Retro", "NOT On Retro");
    AddLine(lines, validDistance, "Valid Distance", "NOT Valid Distance");
    AddLine(lines, distanceLastSetWithADM, "Distance last set with ADM",
            "Distance last set with IFM");
    AddLine(lines, admOK, "ADM IS OK", "ADM IS NOT OK");
    return true;
}

// Assigns field by field, and what is not listed keeps the target's value: serverBusy and
// validPeripheralStarted, for example. The battery, level and initialized flags are left to
// RuvavLittleESStatus, which reports them.
void TkrStatus::CopyFrom(const TkrStatus& other) {
    started = other.started;
    secondStateFlag = other.secondStateFlag;
    laserWarmedUp = other.laserWarmedUp;
    ifmLaserOn = other.ifmLaserOn;
    admLaserOn = other.admLaserOn;
    onRetro = other.onRetro;
    validDistance = other.validDistance;
    distanceLastSetWithADM = other.distanceLastSetWithADM;
    motorsOn = other.motorsOn;
    tracking = other.tracking;
    admOK = other.admOK;
}

bool RuvavESStatus::MakeReport(QStringList& lines, bool problemsOnly) const {
    TkrStatus::MakeReport(lines, problemsOnly);
    // Readiness goes into both forms, so it is the first line this kind adds to the short one.
    AddLine(lines, ready, "Ready", "Not Ready");
    AddProblemLine(lines, problemsOnly, calibrationSet, "Calibration Set", "Calibration NOT Set");
    AddProblemLine(lines, problemsOnly, encodersOK, "Encoders OK", "Encoder ERROR");
    // Indexed by laserProcessorState, so the order of the texts must stay that of the codes 0 to
    // 5.
    static const char* const laserStates[] = {
        "Laser Processor: LCPCommFailed",     "Laser Processor: LCPNotAvail",
        "Laser Processor: LaserHeatingUp",    "Laser Processor: LaserReady",
        "Laser Processor: UnableToStabilize", "Laser Processor: LaserOff"};
    // A code outside the table adds no line instead of reading past its end. The default 2 gives
    // the LaserHeatingUp text, and the line is added in both forms.
    if (laserProcessorState >= 0 && laserProcessorState < int(std::size(laserStates)))
        lines.append(Tr(laserStates[laserProcessorState]));
    if (!problemsOnly) {
        AddLine(lines, reflectorFound, "Reflector Found", "Reflector NOT Found");
        AddLine(lines, status6DValid, "6D Status IS Valid", "6D Status NOT Valid");
    }
    return true;
}

void RuvavESStatus::CopyFrom(const TkrStatus& other) {
    TkrStatus::CopyFrom(other);
    // The pointer form of dynamic_cast gives null for another kind instead of throwing. Copying
    // from a RuvavTPStatus, for instance, brings over the shared flags and leaves the ones below
    // untouched.
    if (const auto* es = dynamic_cast<const RuvavESStatus*>(&other)) {
        ready = es->ready;
        calibrationSet = es->calibrationSet;
        reflectorFound = es->reflectorFound;
        encodersOK = es->encodersOK;
        status6DValid = es->status6DValid;
        laserProcessorState = es->laserProcessorState;
    }
}

// Battery, level, calibration and initialization can appear as problems here, while the encoder
// state is kept for the full report. The battery, level and initialized flags are base class
// members that the base report does not mention.
bool RuvavLittleESStatus::MakeReport(QStringList& lines, bool problemsOnly) const {
    TkrStatus::MakeReport(lines, problemsOnly);
    AddLine(lines, ready, "Ready", "Not Ready");
    AddProblemLine(lines, problemsOnly, sensorBatteryMounted, "Sensor Battery Mounted OK",
                   "Sensor Battery NOT Mounted");
    AddProblemLine(lines, problemsOnly, levelInWorkingRange, "Level In Working Range",
                   "Level NOT In Working Range");
    AddProblemLine(lines, problemsOnly, calibrationSet, "Calibration Set", "Calibration NOT Set");
    AddProblemLine(lines, problemsOnly, initialized, "Initialized", "NOT Initialized");
    if (!problemsOnly) {
        AddLine(lines, reflectorFound, "Reflector Found", "Reflector NOT Found");
        AddLine(lines, encodersOK, "Encoders OK", "Encoder ERROR");
    }
    return true;
}

// Besides its own flags this copies three base members that TkrStatus::CopyFrom leaves out, so
// they travel only between two objects of this kind.
void RuvavLittleESStatus::CopyFrom(const TkrStatus& other) {
    TkrStatus::CopyFrom(other);
    if (const auto* little = dynamic_cast<const RuvavLittleESStatus*>(&other)) {
        ready = little->ready;
        calibrationSet = little->calibrationSet;
        reflectorFound = little->reflectorFound;
        encodersOK = little->encodersOK;
        initialized = little->initialized;
        sensorBatteryMounted = little->sensorBatteryMounted;
        levelInWorkingRange = little->levelInWorkingRange;
    }
}

// The problemsOnly flag matters only to the base call; the three lines added here go into both
// forms.
bool RuvavTPStatus::MakeReport(QStringList& lines, bool problemsOnly) const {
    TkrStatus::MakeReport(lines, problemsOnly);
    AddLine(lines, calibrationSet, "Calibration Set", "Calibration NOT Set");
    AddLine(lines, reflectorFound, "Reflector Found", "Reflector NOT Found");
    AddLine(lines, encodersOK, "Encoders OK", "Encoder ERROR");
    return true;
}

// The base call also overwrites distanceLastSetWithADM, which the constructor of this kind sets to
// true, with the source's value.
void RuvavTPStatus::CopyFrom(const TkrStatus& other) {
    TkrStatus::CopyFrom(other);
    if (const auto* tp = dynamic_cast<const RuvavTPStatus*>(&other)) {
        calibrationSet = tp->calibrationSet;
        reflectorFound = tp->reflectorFound;
        encodersOK = tp->encodersOK;
    }
}

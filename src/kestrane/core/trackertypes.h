#pragma once
// The tracker types and what each of them decides. Every choice that depends
// on the type asks a named trait of its row; no code compares type numbers.
// The facade and the wrapper keep their own type (the wrapper holds 5 for
// every simulator and 25 for the ATS-L); both index this one table, whose
// rows only trackertypes.cpp and the table's tests include.
#include <array>
#include <cstddef>

enum TrackerType : int {
    kTypeTPLink = 0,
    kTypeEmScon = 1,
    // Trackers reached through the API Device Interface; no driver here.
    kTypeApi = 2,
    kTypeSimulatorBasic = 3,
    // Known by its number only; no driver here. Parks before homing.
    kTypeParkBeforeHome = 4,
    kTypeSimulator = 5,
    kTypeApi6 = 6,
    kTypeApi7 = 7,
    // The two models that run only under the API Device Interface: refused.
    kTypeApiDeviceOnlyA = 8,
    kTypeEmSconAT401 = 9,
    // The simulator behaving as an API tracker.
    kTypeSimulatorApi = 10,
    // The tracker with Active Seek and probe management; no driver here.
    kTypeActiveSeek = 11,
    kTypeEmSconAT402 = 12,
    kTypeApiDeviceOnlyB = 13,
    kTypeLmfAT9x0 = 14,
    kTypeEmSconAT403 = 15,
    // The facade's code for the ATS-L tracker: it makes the ATS-L driver.
    kTypeATSLFacade = 16,
    kTypeTotalStation17 = 17,
    kTypeTotalStation18 = 18,
    kTypeTotalStation19 = 19,
    kTypeTotalStation20 = 20,
    kTypeTotalStation21 = 21,
    kTypeTotalStation22 = 22,
    kTypeLmfAT500 = 23,
    kTypeTotalStationSimulator = 24,
    // The wrapper's code for the ATS-L tracker, accepted by the facade too.
    kTypeATSL = 25,
};

inline constexpr int kTrackerTypeCount = kTypeATSL + 1;

// The level compensation a tracker offers (the facade's level-comp name).
enum class LevelComp { None, Level, OrientToGravity, VirtualLevel, Simulated };

// What the facade runs after a successful start (PerformPostInitOperations).
enum class PostInitStep {
    Nothing,
    HomeOrBeamState,     // home if asked at start-up, else the beam-state update
    HomeIfAsked,         // home if asked at start-up
    ParkThenHome,        // drive to the park position and home, else the driver's step
    ModeThenHome,        // the measurement mode, then home if asked
    ModeThenBeamState,   // the measurement mode, then the beam-state update
    HomeUnless6DIfAsked, // only with home at start-up: home unless a 6D target is active
    BeamState,           // the beam-state update
};

// The host's kind codes for data the driver callback forwards outside a
// process.
enum class HostDataKind : int {
    None = 0,
    SixDInline = 3,   // a 6D probe's point, answered inline
    CameraView = 7,   // a point taken from the camera view
    SixDStream = 8,   // a 6D probe's stream; 3D points go on as a set
    TotalStation = 9, // a total station's point
};

// How the alarms recheck the level readings.
enum class LevelAlarms { None, Both, YAfterX };

// The level rows of the alarms dialog: level X and Y (X labelled "Level X"),
// level X alone (labelled "Level"), or none.
enum class AlarmsLevelRows { XAndY, X, None };
// The alarms dialog's level-monitor state row and its label.
enum class AlarmsLevelMonitorRow { Hidden, LevelRange, TiltSensor };
// The alarms dialog's sensor-battery row and its label.
enum class AlarmsSensorBatteryRow { Hidden, PowerSource, SensorBattery };

// The program's default acquisition catalogue: the standard set appended to
// the list, the list kept as it is, or one of the timed sets that replace it
// (T is the total stations', chosen by asking the tracker).
enum class DefaultAcquisitionSet { Standard, Kept, TimedE, TimedD, TimedL, TimedS, TimedR, TimedT };

// The program's default profile set: the probe and common sets, or the set
// of one tracker model.
enum class DefaultProfileSet { Common, AT401, EmScon, LmfAT9x0, AT402, AT403, ATS, ATSL };

// The program's default button assignments of its remotes: by the remote's
// kind, or the same four buttons for every kind, labelled "A" to "D" or "1"
// to "4".
enum class DefaultRemoteButtons { ByKind, Lettered, Numbered };

// Which targets the main window's four target quick selects go to when no
// target holds one: the targets of reflectors that are no probe, every
// target, or (the ATS and ATS-L) the first non-probe targets and then one
// target of each reflector type the window wants represented.
enum class DefaultTargetQuickSelects { NonProbe, Every, TwoThenTypes11And10, ThreeThenTypes };

struct TrackerTypeTraits {
    // ---- The facade's decisions ----
    // A home nest: homing sets a closure baseline and the closure check runs.
    bool hasHome = true;
    LevelComp levelComp = LevelComp::None;
    PostInitStep postInit = PostInitStep::Nothing;
    // The automation layer underneath needs .NET 4.5 or later.
    bool needsDotNet = false;

    // ---- The wrapper's decisions ----
    // The driver reports its status itself; the last report stands.
    bool reportsStatusItself = false;
    // The driver streams positions to the host itself once started.
    bool streamsPositionsAfterStart = false;
    // Initialises at start-up without being told (restart).
    bool initialisesItself = false;
    // Keeps its connection over a restart.
    bool keepsConnectionOverRestart = false;
    // A short pause after the start before the first status.
    bool settlesAfterStart = false;
    // The position timer runs after the start when the host asks for updates.
    bool startsPositionTimer = true;
    // The position timer stays off after a measurement under a profile ...
    bool positionTimerOffAfterMeasurement = false;
    // ... and after a discrete point measured for the host ...
    bool positionTimerOffAfterDiscretePoint = false;
    // ... and after the tracker's own go-and-measure.
    bool positionTimerOffAfterGoAndMeasure = false;
    // Half a second of events after a measurement ends.
    bool waitsAfterMeasurement = true;
    // Positions are polled and updated while a measurement runs.
    bool pollsWhileMeasuring = false;
    // The driver polls its own positions for the host; no position timer.
    bool pollsOwnPositions = false;
    // Reflector positions are switched on and off with the host's updates.
    bool togglesReflectorPositions = false;
    // A moment after a measurement before the automatic home.
    bool pausesBeforeAutoHome = false;
    // A second after an automatic home under a process.
    bool settlesAfterAutoHome = false;
    // A too short ADM search seed distance is raised.
    bool raisesShortADMSeed = false;
    // The weather dialog's values are applied to the tracker after OK.
    bool appliesManualWeather = true;
    // A camera view whose points the callback forwards.
    bool cameraView = false;
    // How a 6D probe's data reaches the host (the callback's kind code).
    HostDataKind sixDData = HostDataKind::None;

    // ---- The processes' decisions ----
    // After a beam break the acquisition resumes by its recovery flags.
    bool recoversByFlags = false;
    // A beam break under "Pause @ BeamBreak" stops the tracker.
    bool stopsTrackerAtBeamBreak = false;
    // The beam found again resumes the acquisition at once.
    bool resumesAtBeamFound = false;
    // Pausing a process leaves the tracker running.
    bool keepsTrackerRunningOnPause = false;
    // A reflector of type 3 lets discrete points resume by themselves.
    bool resumesOnReflectorType3 = false;
    // Discrete points resume by themselves, without waiting for completion.
    bool resumesDiscretePoint = false;
    // Stable and timed points go on without waiting for a point's samples.
    bool pointStepSkipsCompletionWait = false;
    // A stable point switches the host's position updates on.
    bool stablePointUpdatesHost = false;
    // A one-face stable point takes no notice of tracker events.
    bool stablePointIgnoresOneFaceBeamEvents = false;
    // A second more before the home's closure baseline.
    bool waitsBeforeBaseline = false;
    // One sample makes the home's closure baseline.
    bool samplesBaselineOnce = false;
    // The remote position needs no closure baseline.
    bool remoteNeedsNoBaseline = false;
    // The start shows the manual weather values.
    bool showsManualWeatherValues = true;
    // Scans buffer as the instrument batches: a spatial scan hands on every
    // batch, a cloud buffer ages 3 s, a temporal scan follows its rate from
    // 100 Hz.
    bool scanBuffersFollowDevice = false;
    // A spatial scan's buffer is sized from its increment in thousandths of
    // an inch and ages 250 ms.
    bool spatialScanBufferInInches = false;
    // Half a second of events before a scan handles a beam loss ...
    bool waitsBeforeScanBeamLoss = true;
    // ... and a tenth after it.
    bool settlesAfterScanBeamLoss = true;
    // A scan's fitted plane empties the buffer bar and waits half a second.
    bool clearsBufferBarAfterPlane = false;
    // The high point's scan start waits while the scan runs, and a beam
    // break without pause ends it by its stop trigger.
    bool highPointScanWaits = false;
    // A beam break stops the tracker during an edge measurement.
    bool edgeBeamBreakStopsTracker = false;
    // A station of the ADM check dialog jogs away before its ADM search.
    bool admCheckJogsBeforeSearch = true;
    // A hidden point's Bottom is measured when the beam is found again
    // (the operator blocks the beam at the Top) ...
    bool hiddenBottomAtBeamFound = false;
    // ... or after both retros were blocked and the Bottom exposed ...
    bool hiddenBottomBlocksBothRetros = false;
    // A Bottom retried for being too near the Top waits for move and
    // stability first.
    bool hiddenRetryWaitsForMove = false;

    // ---- The alarms' decisions ----
    bool checksControllerBattery = false;
    bool checksSensorBattery = false;
    LevelAlarms levelAlarms = LevelAlarms::YAfterX;
    // The level monitor's status raises the alarm condition.
    bool levelMonitorAlarm = false;
    // ---- The alarms dialog's rows ----
    AlarmsLevelRows alarmsLevelRows = AlarmsLevelRows::X;
    bool alarmsControllerBatteryRow = false;
    AlarmsLevelMonitorRow alarmsLevelMonitorRow = AlarmsLevelMonitorRow::Hidden;
    AlarmsSensorBatteryRow alarmsSensorBatteryRow = AlarmsSensorBatteryRow::Hidden;
    // ---- The profile store's decisions ----
    // An active 6D probe refuses profiles that do not measure standing still.
    bool sixDProbeNeedsStationaryProfile = false;
    // Making a profile current sets the hardware acquisition mode.
    bool setsHardwareModeOnProfileSelect = false;
    // Applying the current profile sets the hardware acquisition mode.
    bool setsHardwareModeOnProfileApply = false;
    // A reloaded 6D reflector hands its offsets to the targets using it.
    bool copies6DReflectorOffsetsToTargets = false;
    // The active reflector's kind code 4 or 5 makes its target active.
    bool syncsTargetBySixDofKind = false;
    // An active reflector of type 12 makes its target active.
    bool syncsTargetByReflectorType12 = false;
    // The tracker manages the tips of its probe (reflector type 12) in a
    // window of its own, opened from the Reflectors and Targets dialog.
    bool managesProbeTips = false;
    // A user copy of a maker's definition keeps the maker's nest position,
    // without homing, and no definition is measured in the nest.
    bool copiesNestPositionWithoutHoming = false;

    // ---- The program's default profiles ----
    DefaultAcquisitionSet defaultAcquisitions = DefaultAcquisitionSet::Standard;
    DefaultProfileSet defaultProfiles = DefaultProfileSet::Common;
    // The type's own defaults are chosen before asking for a total station.
    bool defaultsBeforeTotalStation = false;
    // Probe and line-scanner profiles; discrete and stable points sample on
    // the controller.
    bool probeDefaults = false;
    // The point profiles measure for a time ("Fast Pt" and its siblings).
    bool measureTimeDefaults = false;
    // Points only: the short operation list, no spatial-scan profile, and
    // no auto-collimation point profile.
    bool pointOnlyDefaults = false;
    // Area, line, ring and patch scan profiles.
    bool regionScanDefaults = false;
    // Shank-point and touch-trigger profiles.
    bool shankDefaults = false;
    // The "Custom Profile" of the external trigger.
    bool customTriggerDefault = false;
    // The 6D 3-plane point and the probed hole.
    bool probeHoleDefaults = false;
    // The cloud scan samples at 10 Hz instead of 200 Hz.
    bool slowCloudScanDefault = false;
    // "Stable Time" of the measure-time "Stable Pt. To VX", seconds.
    double stableProfileSeconds = 0.75;
    // A cloud operation's scan batch goes to the host whole, with only its
    // last sample as the update.
    bool sendsWholeCloudBatches = false;

    // Reloaded manufacturer reflectors bring the 6D profiles back.
    bool adds6DProfilesOnReflectorReload = false;

    // ---- The program's remotes ----
    DefaultRemoteButtons defaultRemoteButtons = DefaultRemoteButtons::ByKind;
    // The remote dialog's help explains the probe's and scanner's button
    // events instead of opening the help pages.
    bool probeButtonsHelpBox = false;

    // ---- The program's host link ----
    // A total station (the simulated one among them).
    bool totalStation = false;
    // The host's point requests sample on the controller from the sign-on on.
    bool signOnSamplesOnController = false;
    // Simulation is the driver's own mode: the type stays and its driver
    // simulates, instead of the simulator taking over.
    bool simulatesInDriver = false;
    // Under simulation the scanner service the driver hands the tracker to
    // is simulated as well, so the scanner link runs in the program too.
    bool simulatesScannerService = false;
    // Points go to the host marked "Simulation:" instead of the tracker's
    // name and serial.
    bool notesAsSimulation = false;
    // The tracker measures absolute distances only: no IFM/ADM note line.
    bool absoluteDistanceOnly = false;
    // The note names the reflector alone, without its ADM offset.
    bool reflectorNoteByName = false;
    // A stable point is refused while a 6D probe is the active target.
    bool stablePointRefusesSixDProbe = false;
    // A busy tracker refuses a measurement without a report.
    bool refusesMeasureWhileBusy = false;
    // The simulated tracker's data are the host's auto-proximity features.
    bool simulatesProximityFeatures = false;
    // The host's arm-controlled profile is refused: no point scans.
    bool lacksPointScans = false;
    // The host's request for the update stream lets the tracker update the
    // host while no measurement runs, instead of starting a watch.
    bool updatesHostWhenIdleOnRequest = false;
    // Frame updates to the host go without the 6D probe model's fields.
    bool frameUpdatesOmitProbeModel = false;
    // The host's text commands for the outdoor mode act; other types
    // accept them without acting.
    bool outdoorMode = false;
    // A position found along a host vector is measured there by the
    // tracker's go-and-measure when the facade's settings ask for it.
    bool goAndMeasuresAlongVectors = false;

    // ---- The program's host toolbar ----
    // The capability flags of the toolbar attributes; what they mean is the
    // host's. The answer to the host's request and the attributes sent as
    // the profiles and targets change differ in flags 1 and 5.
    bool toolbarFlag1OffOnRequest = false;
    bool toolbarFlag1Off = false;
    bool toolbarFlag3Off = false;
    bool toolbarFlag4 = false;
    bool toolbarFlag5OnRequest = false;
    bool toolbarFlag5 = false;
    // Targets of probe reflectors are offered for the target quick selects.
    bool probeTargetsInQuickSelects = false;
    // The toolbar's tooling-ball settings change a stable point rather than
    // a spatial scan.
    bool toolingBallByStablePoint = false;
    // ---- The program's main window ----
    // The "Bubble " item of the level menu.
    bool bubbleLevel = false;
    // The level compensation's state at start-up is reported to the host.
    bool reportsLevelCompAtStartUp = true;
    // A probe refuses a continuous profile already before start-up ends
    // (the types asked once it ends have sixDProbeNeedsStationaryProfile).
    bool probeGuardsProfileBeforeStart = false;
    DefaultTargetQuickSelects defaultTargetQuickSelects = DefaultTargetQuickSelects::NonProbe;
    // The host toolbar's default target slots go to probe targets as well.
    bool toolbarQuickSelectsIncludeProbes = false;
    // The lock button switches Active Seek instead of PowerLock.
    bool lockIsActiveSeek = false;
    // The hold-position menu items redraw the lock button.
    bool holdPositionShowsLockIcon = false;
    // The host's hold-position text commands redraw the lock button.
    bool holdPositionCommandShowsLockIcon = false;
    // The host's point request samples on the controller once its parameters
    // are edited.
    bool pointRequestSamplesOnController = false;
};

constexpr bool IsTrackerType(int type) {
    return type >= 0 && type < kTrackerTypeCount;
}

// The type's row; any number outside the table answers the row of no type
// (trackertypetable.h holds the rows).
const TrackerTypeTraits& TrackerTraits(int type);

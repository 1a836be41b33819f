#pragma once
// The rows of the tracker-type trait table. Only the table's definition and
// the tests that walk it include this; every other file asks TrackerTraits.
#include "kestrane/core/trackertypes.h"

#include <array>

namespace trackertraits {

// Rows shared by several types.
inline constexpr TrackerTypeTraits kApi{
    .levelComp = LevelComp::VirtualLevel,
    .postInit = PostInitStep::HomeIfAsked,
    .waitsBeforeScanBeamLoss = false,
};
inline constexpr TrackerTypeTraits kApiDeviceOnly{
    .levelComp = LevelComp::VirtualLevel,
    .postInit = PostInitStep::ModeThenHome,
    .pollsWhileMeasuring = true,
    .recoversByFlags = true,
    .keepsTrackerRunningOnPause = true,
    .resumesOnReflectorType3 = true,
    .scanBuffersFollowDevice = true,
    .waitsBeforeScanBeamLoss = false,
    .clearsBufferBarAfterPlane = true,
    .sendsWholeCloudBatches = true,
};
inline constexpr TrackerTypeTraits kEmSconAT40x{
    .hasHome = false,
    .levelComp = LevelComp::Level,
    .postInit = PostInitStep::ModeThenBeamState,
    .reportsStatusItself = true,
    .streamsPositionsAfterStart = true,
    .initialisesItself = true,
    .positionTimerOffAfterMeasurement = true,
    .positionTimerOffAfterDiscretePoint = true,
    .positionTimerOffAfterGoAndMeasure = true,
    .waitsAfterMeasurement = false,
    .pollsOwnPositions = true,
    .togglesReflectorPositions = true,
    .resumesAtBeamFound = true,
    .resumesDiscretePoint = true,
    .stablePointUpdatesHost = true,
    .stablePointIgnoresOneFaceBeamEvents = true,
    .remoteNeedsNoBaseline = true,
    .checksControllerBattery = true,
    .checksSensorBattery = true,
    .levelAlarms = LevelAlarms::None,
    .levelMonitorAlarm = true,
};
inline constexpr TrackerTypeTraits kAT401 = kEmSconAT40x;
inline constexpr TrackerTypeTraits kAT402 = [] {
    TrackerTypeTraits row = kEmSconAT40x;
    row.sixDData = HostDataKind::SixDInline;
    return row;
}();
inline constexpr TrackerTypeTraits kLmf{
    .hasHome = false,
    .levelComp = LevelComp::OrientToGravity,
    .needsDotNet = true,
    .reportsStatusItself = true,
    .streamsPositionsAfterStart = true,
    .initialisesItself = true,
    .keepsConnectionOverRestart = true,
    .positionTimerOffAfterMeasurement = true,
    .positionTimerOffAfterDiscretePoint = true,
    .positionTimerOffAfterGoAndMeasure = true,
    .pollsOwnPositions = true,
    .togglesReflectorPositions = true,
    .cameraView = true,
    .recoversByFlags = true,
};
inline constexpr TrackerTypeTraits kNoSteps{};
inline constexpr TrackerTypeTraits kHostDriven{
    .startsPositionTimer = false,
    .positionTimerOffAfterMeasurement = true,
    .positionTimerOffAfterDiscretePoint = true,
    .positionTimerOffAfterGoAndMeasure = true,
    .pollsOwnPositions = true,
    .togglesReflectorPositions = true,
    .recoversByFlags = true,
    .stopsTrackerAtBeamBreak = true,
    .pointStepSkipsCompletionWait = true,
    .showsManualWeatherValues = false,
    .spatialScanBufferInInches = true,
    .waitsBeforeScanBeamLoss = false,
    .settlesAfterScanBeamLoss = false,
    .highPointScanWaits = true,
    .edgeBeamBreakStopsTracker = true,
};

// One row per tracker type, in type order, before the profile store's traits.
inline constexpr std::array<TrackerTypeTraits, kTrackerTypeCount> kRows{{
    // 0 TP-Link
    {.postInit = PostInitStep::HomeOrBeamState, .admCheckJogsBeforeSearch = false},
    // 1 emScon
    {.postInit = PostInitStep::HomeOrBeamState,
     .reportsStatusItself = true,
     .streamsPositionsAfterStart = true,
     .initialisesItself = true,
     .positionTimerOffAfterMeasurement = true,
     .positionTimerOffAfterDiscretePoint = true,
     .positionTimerOffAfterGoAndMeasure = true,
     .pollsOwnPositions = true,
     .togglesReflectorPositions = true,
     .settlesAfterAutoHome = true,
     .recoversByFlags = true,
     .levelAlarms = LevelAlarms::Both},
    // 2 API
    [] {
        TrackerTypeTraits row = kApi;
        row.settlesAfterStart = true;
        row.waitsBeforeBaseline = true;
        return row;
    }(),
    // 3 simulator
    kNoSteps,
    // 4
    [] {
        TrackerTypeTraits row = kHostDriven;
        row.postInit = PostInitStep::ParkThenHome;
        row.pausesBeforeAutoHome = true;
        row.raisesShortADMSeed = true;
        row.appliesManualWeather = false;
        return row;
    }(),
    // 5 simulator
    {.levelComp = LevelComp::Simulated, .postInit = PostInitStep::HomeIfAsked},
    // 6, 7 API
    kApi,
    kApi,
    // 8 API Device Interface only
    [] {
        TrackerTypeTraits row = kApiDeviceOnly;
        row.settlesAfterStart = true;
        return row;
    }(),
    // 9 emScon AT401
    kAT401,
    // 10 simulator as an API tracker
    {.levelComp = LevelComp::VirtualLevel,
     .recoversByFlags = true,
     .keepsTrackerRunningOnPause = true,
     .resumesOnReflectorType3 = true,
     .clearsBufferBarAfterPlane = true},
    // 11 Active Seek
    [] {
        TrackerTypeTraits row = kHostDriven;
        row.postInit = PostInitStep::HomeUnless6DIfAsked;
        return row;
    }(),
    // 12 emScon AT402
    kAT402,
    // 13 API Device Interface only
    [] {
        TrackerTypeTraits row = kApiDeviceOnly;
        row.checksSensorBattery = true;
        return row;
    }(),
    // 14 LMF AT9x0
    [] {
        TrackerTypeTraits row = kLmf;
        row.postInit = PostInitStep::HomeIfAsked;
        row.reportsStatusItself = false;
        row.sixDData = HostDataKind::SixDStream;
        row.samplesBaselineOnce = true;
        row.levelMonitorAlarm = true;
        return row;
    }(),
    // 15 emScon AT403
    [] {
        TrackerTypeTraits row = kAT402;
        row.postInit = PostInitStep::BeamState;
        row.positionTimerOffAfterMeasurement = false;
        row.waitsAfterMeasurement = true;
        row.recoversByFlags = true;
        row.resumesAtBeamFound = false;
        row.resumesDiscretePoint = false;
        row.stablePointUpdatesHost = false;
        row.stablePointIgnoresOneFaceBeamEvents = false;
        row.levelAlarms = LevelAlarms::YAfterX;
        row.levelMonitorAlarm = false;
        return row;
    }(),
    // 16 ATS-L (the facade's type)
    [] {
        TrackerTypeTraits row = kLmf;
        row.samplesBaselineOnce = true;
        return row;
    }(),
    // 17 to 22 total stations
    kNoSteps,
    kNoSteps,
    kNoSteps,
    kNoSteps,
    kNoSteps,
    kNoSteps,
    // 23 LMF AT500
    [] {
        TrackerTypeTraits row = kLmf;
        row.positionTimerOffAfterGoAndMeasure = false;
        return row;
    }(),
    // 24 total-station simulator
    kNoSteps,
    // 25 ATS-L (the wrapper's type)
    [] {
        TrackerTypeTraits row = kLmf;
        row.pollsOwnPositions = false;
        row.samplesBaselineOnce = true;
        return row;
    }(),
}};

// The rows with the profile store's traits set.
inline constexpr std::array<TrackerTypeTraits, kTrackerTypeCount> kTable = [] {
    std::array<TrackerTypeTraits, kTrackerTypeCount> table = kRows;
    for (const TrackerType type : {kTypeEmSconAT403, kTypeLmfAT500})
        table[type].sixDProbeNeedsStationaryProfile = true;
    table[kTypeATSLFacade].setsHardwareModeOnProfileSelect = true;
    for (const TrackerType type : {kTypeATSLFacade, kTypeATSL})
        table[type].setsHardwareModeOnProfileApply = true;
    for (const TrackerType type : {kTypeEmScon, kTypeActiveSeek, kTypeEmSconAT402, kTypeLmfAT9x0,
                                   kTypeEmSconAT403, kTypeATSLFacade, kTypeLmfAT500, kTypeATSL})
        table[type].copies6DReflectorOffsetsToTargets = true;
    table[kTypeEmScon].syncsTargetBySixDofKind = true;
    for (const TrackerType type : {kTypeEmScon, kTypeLmfAT9x0, kTypeATSLFacade, kTypeATSL})
        table[type].hiddenBottomAtBeamFound = true;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402})
        table[type].hiddenBottomBlocksBothRetros = true;
    for (const TrackerType type : {kTypeEmScon, kTypeEmSconAT401, kTypeEmSconAT402, kTypeLmfAT9x0,
                                   kTypeEmSconAT403, kTypeATSLFacade, kTypeLmfAT500, kTypeATSL})
        table[type].hiddenRetryWaitsForMove = true;
    table[kTypeEmScon].alarmsLevelRows = AlarmsLevelRows::XAndY;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403}) {
        table[type].alarmsLevelRows = AlarmsLevelRows::None;
        table[type].alarmsControllerBatteryRow = true;
    }
    for (const TrackerType type : {kTypeEmScon, kTypeLmfAT9x0, kTypeATSLFacade, kTypeATSL})
        table[type].alarmsLevelMonitorRow = AlarmsLevelMonitorRow::LevelRange;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402})
        table[type].alarmsLevelMonitorRow = AlarmsLevelMonitorRow::TiltSensor;
    for (const TrackerType type : {kTypeLmfAT9x0, kTypeATSLFacade, kTypeATSL})
        table[type].alarmsSensorBatteryRow = AlarmsSensorBatteryRow::PowerSource;
    for (const TrackerType type :
         {kTypeEmSconAT401, kTypeEmSconAT402, kTypeApiDeviceOnlyB, kTypeEmSconAT403})
        table[type].alarmsSensorBatteryRow = AlarmsSensorBatteryRow::SensorBattery;
    table[kTypeActiveSeek].syncsTargetByReflectorType12 = true;
    table[kTypeActiveSeek].managesProbeTips = true;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403})
        table[type].copiesNestPositionWithoutHoming = true;

    const auto defaults = [&table](TrackerType type, DefaultAcquisitionSet acquisitions,
                                   DefaultProfileSet profiles) {
        table[type].defaultAcquisitions = acquisitions;
        table[type].defaultProfiles = profiles;
        table[type].measureTimeDefaults = true;
    };
    defaults(kTypeEmSconAT401, DefaultAcquisitionSet::Kept, DefaultProfileSet::AT401);
    defaults(kTypeEmScon, DefaultAcquisitionSet::TimedE, DefaultProfileSet::EmScon);
    defaults(kTypeLmfAT9x0, DefaultAcquisitionSet::TimedL, DefaultProfileSet::LmfAT9x0);
    defaults(kTypeEmSconAT402, DefaultAcquisitionSet::Kept, DefaultProfileSet::AT402);
    defaults(kTypeEmSconAT403, DefaultAcquisitionSet::TimedD, DefaultProfileSet::AT403);
    defaults(kTypeLmfAT500, DefaultAcquisitionSet::TimedD, DefaultProfileSet::AT403);
    defaults(kTypeATSLFacade, DefaultAcquisitionSet::TimedS, DefaultProfileSet::ATS);
    defaults(kTypeATSL, DefaultAcquisitionSet::TimedR, DefaultProfileSet::ATSL);
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmScon, kTypeLmfAT9x0})
        table[type].defaultsBeforeTotalStation = true;
    for (const TrackerType type : {kTypeApiDeviceOnlyA, kTypeApiDeviceOnlyB})
        table[type].probeDefaults = true;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402})
        table[type].pointOnlyDefaults = true;
    for (const TrackerType type : {kTypeATSLFacade, kTypeATSL})
        table[type].regionScanDefaults = true;
    table[kTypeLmfAT9x0].shankDefaults = true;
    for (const TrackerType type : {kTypeLmfAT9x0, kTypeATSLFacade, kTypeLmfAT500, kTypeATSL})
        table[type].customTriggerDefault = true;
    table[kTypeEmScon].probeHoleDefaults = true;
    table[kTypeEmScon].stableProfileSeconds = 1.0;
    table[kTypeEmSconAT403].slowCloudScanDefault = true;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402})
        table[type].defaultRemoteButtons = DefaultRemoteButtons::Lettered;
    table[kTypeActiveSeek].defaultRemoteButtons = DefaultRemoteButtons::Numbered;
    for (const TrackerType type : {kTypeApiDeviceOnlyA, kTypeApiDeviceOnlyB})
        table[type].probeButtonsHelpBox = true;

    for (const TrackerType type :
         {kTypeTotalStation17, kTypeTotalStation18, kTypeTotalStation19, kTypeTotalStation20,
          kTypeTotalStation21, kTypeTotalStation22, kTypeTotalStationSimulator})
        table[type].totalStation = true;
    for (TrackerTypeTraits& row : table)
        row.signOnSamplesOnController = row.totalStation;
    for (const TrackerType type :
         {kTypeApiDeviceOnlyA, kTypeEmSconAT401, kTypeEmSconAT402, kTypeApiDeviceOnlyB,
          kTypeLmfAT9x0, kTypeEmSconAT403, kTypeATSLFacade, kTypeLmfAT500, kTypeATSL})
        table[type].signOnSamplesOnController = true;
    for (const TrackerType type : {kTypeLmfAT9x0, kTypeATSLFacade, kTypeLmfAT500, kTypeATSL})
        table[type].simulatesInDriver = true;
    table[kTypeLmfAT9x0].simulatesScannerService = true;
    table[kTypeSimulator].notesAsSimulation = true;
    table[kTypeSimulator].simulatesProximityFeatures = true;
    for (const TrackerType type : {kTypeEmScon, kTypeEmSconAT401, kTypeEmSconAT402, kTypeLmfAT9x0,
                                   kTypeEmSconAT403, kTypeATSLFacade, kTypeLmfAT500, kTypeATSL})
        table[type].absoluteDistanceOnly = true;
    for (const TrackerType type :
         {kTypeEmScon, kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403})
        table[type].reflectorNoteByName = true;
    for (const TrackerType type : {kTypeEmSconAT402, kTypeEmSconAT403})
        table[type].stablePointRefusesSixDProbe = true;
    for (const TrackerType type : {kTypeParkBeforeHome, kTypeActiveSeek})
        table[type].refusesMeasureWhileBusy = true;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402})
        table[type].lacksPointScans = true;
    for (const TrackerType type :
         {kTypeEmScon, kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403})
        table[type].updatesHostWhenIdleOnRequest = true;
    for (const TrackerType type : {kTypeATSLFacade, kTypeATSL})
        table[type].goAndMeasuresAlongVectors = true;
    for (const TrackerType type : {kTypeApiDeviceOnlyA, kTypeActiveSeek, kTypeApiDeviceOnlyB})
        table[type].adds6DProfilesOnReflectorReload = true;

    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403,
                                   kTypeLmfAT9x0, kTypeATSLFacade, kTypeLmfAT500, kTypeATSL})
        table[type].toolbarFlag1OffOnRequest = true;
    for (const TrackerType type :
         {kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403, kTypeLmfAT9x0, kTypeLmfAT500})
        table[type].toolbarFlag1Off = true;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402})
        table[type].toolbarFlag3Off = true;
    for (const TrackerType type :
         {kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403, kTypeApiDeviceOnlyB, kTypeLmfAT9x0,
          kTypeATSLFacade, kTypeLmfAT500, kTypeATSL})
        table[type].toolbarFlag4 = true;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403})
        table[type].toolbarFlag5OnRequest = true;
    for (const TrackerType type :
         {kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403, kTypeLmfAT500})
        table[type].toolbarFlag5 = true;
    for (const TrackerType type : {kTypeEmSconAT402, kTypeEmSconAT403, kTypeLmfAT500})
        table[type].probeTargetsInQuickSelects = true;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402})
        table[type].toolingBallByStablePoint = true;
    table[kTypeLmfAT500].bubbleLevel = true;
    for (const TrackerType type :
         {kTypeApi, kTypeApi6, kTypeApi7, kTypeApiDeviceOnlyA, kTypeApiDeviceOnlyB})
        table[type].reportsLevelCompAtStartUp = false;
    table[kTypeLmfAT500].probeGuardsProfileBeforeStart = true;
    for (const TrackerType type : {kTypeEmSconAT402, kTypeEmSconAT403, kTypeLmfAT500})
        table[type].defaultTargetQuickSelects = DefaultTargetQuickSelects::Every;
    table[kTypeATSLFacade].defaultTargetQuickSelects =
        DefaultTargetQuickSelects::TwoThenTypes11And10;
    table[kTypeATSL].defaultTargetQuickSelects = DefaultTargetQuickSelects::ThreeThenTypes;
    table[kTypeEmSconAT402].toolbarQuickSelectsIncludeProbes = true;
    table[kTypeActiveSeek].lockIsActiveSeek = true;
    for (const TrackerType type :
         {kTypeEmScon, kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403, kTypeLmfAT500})
        table[type].holdPositionShowsLockIcon = true;
    for (const TrackerType type :
         {kTypeEmScon, kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403})
        table[type].holdPositionCommandShowsLockIcon = true;
    table[kTypeApi].frameUpdatesOmitProbeModel = true;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402, kTypeEmSconAT403})
        table[type].outdoorMode = true;
    for (TrackerTypeTraits& row : table)
        row.pointRequestSamplesOnController = row.totalStation;
    for (const TrackerType type : {kTypeEmSconAT401, kTypeEmSconAT402, kTypeLmfAT9x0,
                                   kTypeEmSconAT403, kTypeATSLFacade, kTypeLmfAT500, kTypeATSL})
        table[type].pointRequestSamplesOnController = true;
    return table;
}();

// Any number outside the table: what every list of types left out.
inline constexpr TrackerTypeTraits kOther{};

} // namespace trackertraits

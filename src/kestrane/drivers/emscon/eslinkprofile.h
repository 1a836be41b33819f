#pragma once
// What differs between the four emScon driver classes, one record per class.
#include "framework/types.h"

#include <QtGlobal>

// The four driver classes. What differs between them is a named field of
// their profile below, never a test of the model.
enum class EsModel { at9xx, at403, at401, at402 };

// The status window: the AT9xx's modal one or the modeless window of each
// AT40x.
enum class EsStatusWindow { modal, at403, at4xx, at402 };

// What differs between the driver classes: the link's names, messages and
// time-outs first, then one named field per difference of behaviour.
struct EsLinkProfile {
    EsModel model;
    const char* trackerName;
    // The caption of the general settings dialog.
    const char* settingsCaption;
    // The controller type the tracker must report, until it has answered.
    qint32 trackerTypeCode;
    double stationaryMeasTime; // seconds
    const char* messengerName;
    UINT socketNotice;
    UINT dataReady;
    const char* windowFailureText;
    // The highest packet type the driver handles; higher and negative types
    // are consumed and ignored.
    qint32 lastPacketType;
    // Closing the link parks the head first (command 10) when the stored
    // setting asks for it.
    bool parksHeadOnClose;
    // Stop, the overrun recovery and the stop command wait for the stop's
    // answer and the busy server (AT401, AT402).
    bool waitsForStop;
    // The waits of commands 24, 96 and 115 end on status events, command 47
    // is confirmed by the answer to 48, and the initialisation waits on a
    // flag rather than a tri-state (the AT9xx driver).
    bool eventsEndSettingWaits;
    // Commands refused to an emScon server older than 2.0.
    bool trackerStatusNeedsVersion2;
    bool measurementStatusNeedsVersion2;
    // Senders that answer true, unsent, while there is no socket.
    bool setSystemParameterTrueWithoutSocket;
    bool setSystemSettingsTrueWithoutSocket;
    // A failed set-probe answer ends its wait (not on the AT401).
    bool setProbeFailureEndsWait;
    // Time-outs in seconds that differ between the drivers.
    double weatherSetTimeout;       // 20, 22
    double setReflectorTimeout;     // 40
    double searchParametersTimeout; // 43
    double changeFaceTimeout;       // 53
    double jogTimeout;              // 57
    double findReflectorTimeout;    // 63
    double directionTimeout;        // 66
    double stopCommandTimeout;      // 52 when waited
    // Command 122; below 0 the command time-out setting.
    double measurementStatusTimeout;
    // Live socket objects of the class; a second one is refused.
    int* socketInstances;
    // The camera view: the seconds its opening (command 9) is waited for,
    // and whether the control shows the colour camera.
    double cameraViewTimeout;
    bool colourCamera;
    EsStatusWindow statusWindow;
    // The start-up and initialisation check the laser's warm-up and wait for it
    // (the AT9xx form); otherwise they set the level compensation and the
    // hardware switches (the AT40x form).
    bool startUpChecksLaser;
    // A failed window or a wrong tracker type at start-up shows its box in
    // every interaction mode and tells the host nothing.
    bool startFailuresAlwaysBoxed;
    // The tracker must report the AT400 controller; otherwise that controller
    // and an undefined one are refused.
    bool needsAT400Controller;
    // Takes the newer firmware's paths whatever the version says.
    bool alwaysNewerFirmware;
    // The initialisation checks the meteo station first and goes no further
    // with it when the station is off.
    bool initStopsWithoutMeteoStation;
    // The initialisation pauses after the units and statistics mode.
    bool initPausesAfterUnits;
    // The initialisation sets the hardware switches, the camera always on,
    // before it reads them back.
    bool initSetsHardwareFirst;
    // The initialisation ends by reading the measurement status.
    bool initReadsMeasurementStatus;
    // A waited re-initialisation succeeds when its answer came, not when the
    // tracker reports itself initialised.
    bool reInitEndsOnAnswer;
    // Measurement modes 1 and 2 set the stationary time to 0.
    bool fastModesClearStationaryTime;
    // The measurement mode is applied as the driver base does it.
    bool usesBaseMeasurementMode;
    // The tracker counts as idle until it is started.
    bool idleUntilStarted;
    // Reading the system settings takes the weather station as installed.
    bool weatherStationAlwaysInstalled;
    // The trigger source and external trigger parameters are kept as read.
    bool keepsTriggerSetUp;
    // The firmware generation is read from the version text's first digit.
    bool firmwareGenerationFromVersion;
    // Controller and sensor batteries: their levels are kept and their change
    // events read.
    bool hasBatteries;
    // System parameter 5003 gives the tilt detection.
    bool hasTiltDetection;
    // System parameter 5020 says whether an initialise refused for the level
    // may be retried.
    bool knowsInitRetry;
    // The system information names the AT401 and AT402 sensors.
    bool knowsAT40xSensors;
    // The system status answer reports the laser state to the host and gives
    // the weather monitor and the serial number.
    bool statusReportsLaserAndWeather;
    // A tracker state of not ready clears the server's busy flag.
    bool notReadyClearsBusy;
    // The 6D status follows the tracker state and the beam and 6D events.
    bool tracks6DStatus;
    // The tracker state and the measurement status bits are kept and read.
    bool keepsTrackerState;
    // A refused part-temperature request marks the temperature as missing.
    bool partTemperatureFailureMarksNoSensor;
    // A connection refused for an earlier one is shown on the remote status.
    bool remoteShowsPriorConnection;
    // A beam break event or error 37 reports the break to the tracker service
    // at once.
    bool reportsBeamBreakDirectly;
    // A measurement stopped for an error or a lost distance waits for the
    // stop command's answer.
    bool stopWaitsForAnswer;
    // Points at a target and measures there with one command.
    bool goAndMeasure;
    // A refused start pauses, ends a probe measurement and beeps.
    bool startFailureEndsProbeMeasurement;
    // A refused initialise ends the start and the program.
    bool initFailureEndsProgram;
    // A beam-locked event counts once the measurement status confirms it, and
    // reports the beam only when it was not locked.
    bool lockConfirmedByMeasurementStatus;
    // The laser's warm-up is reported to the host.
    bool reportsLaserWarmUp;
    // A weather-monitor change event reads the system settings again.
    bool weatherMonitorFromEvents;
    // A target-mismatch event is handled (not only marked busy).
    bool handlesTargetMismatch;
    // A target mismatch measures as a probe's button press does.
    bool measuresOnProbeButton;
    // A probe button triggers with a 6D reflector too.
    bool probeButtonAlwaysTriggers;
    // Part-temperature events are read while the server is busy too.
    bool partTemperatureWhileBusy;
    // Nivel change events read the Nivel.
    bool nivelEvents;
    // Level state events are handled.
    bool levelStateEvents;
    // The quick release's opening and closing show boxes.
    bool quickReleaseBoxes;
    // A level out of range needs no re-initialisation when warmed up.
    bool levelRecoversWithoutReInit;
    // The server wait before a move watches the busy flag rather than the
    // tracker's working state.
    bool serverWaitWatchesBusy;
    // A move records whether it ended locked on a reflector.
    bool tracksMoveEndedLocked;
    // A pointing move clears the beam flags and shows red first.
    bool clearsBeamBeforeMove;
    // An ADM move marks the distance as not set by the ADM until it locks.
    bool marksAdmDistance;
    // The ADM search is the server's find-reflector command.
    bool searchesWithFindReflector;
    // An interferometer: the IFM moves drive the tracker; otherwise they are
    // the base's, and the waiting IFM move is an ADM search.
    bool hasIfm;
    // A home position; otherwise a home run succeeds without moving.
    bool hasHome;
    // A face change succeeds on its answer rather than when locked again.
    bool changeFaceEndsOnAnswer;
    // The opposite face is named from the stored face.
    bool namesFacesByNumber;
    // Position polls and the beam-reset centre ask the reflector position;
    // otherwise the polls answer from the streamed position.
    bool pollsAskReflectorPosition;
    // The motors can be switched off.
    bool hasMotorSwitch;
    // A power lock that was set is kept as on or off.
    bool keepsPowerLockSet;
    // The spiral search can be switched by the host.
    bool spiralSearchSwitchable;
    // A start that waits for its answer marks the measurement started.
    bool waitedStartMarksStarted;
    // A start that does not wait marks the measurement started.
    bool startMarksStarted;
    // A discrete point is one stationary measurement on the controller.
    bool onlyControllerMeasurement;
    // The stationary time is a measurement mode or parameter on the server.
    bool setsStationaryModeOnServer;
    // Results subtract the reflector's ADM offset always, not only from a
    // user definition.
    bool alwaysSubtractsAdmOffset;
    // The weather alarms of a result check the stored values.
    bool alarmsFromStoredWeather;
    // A single result adds the level and laser texts, ends the measurement
    // and the go-and-measure wait, and beeps.
    bool singleResultEndsGoAndMeasure;
    // The second single-measurement packet carries results.
    bool hasSecondSingleMeasurement;
    // The second single result's texts show the level compensation, and the
    // result ends the measurement.
    bool resultTextsShowLevelComp;
    // A probe result dropped for a stop or a failure beeps.
    bool beepsOnDroppedProbeResult;
    // A plain orientation model's rotations turn as a target's, not a probe's.
    bool plainOrientationInHostFrame;
    // Probe results carry the weather.
    bool probeResultsCarryWeather;
    // Probe result texts name the face.
    bool probeTextsShowFace;
    // Probe result texts name the B-Probe and the laser state.
    bool probeTextsNameBProbe;
    // A probe result replaces what the point buffer held.
    bool probeResultReplacesBuffer;
    // A probe result ends the measurement.
    bool probeResultEndsMeasurement;
    // 6D results update the host while it is not measuring.
    bool sixDResultsUpdateHost;
    // Reloading the reflectors asks the probe list too.
    bool listsProbes;
    // The reflector placeholder comes before the tracker's reflectors.
    bool placeholderFirst;
    // Without an active reflector the CCR of the configured size becomes
    // active; otherwise the 1.5 inch one.
    bool defaultReflectorIsCcr;
    // The active tip adapter counts as answered once its wait state is set.
    bool activeTipAnsweredByState;
    // 6D reflectors are set as 3D ones.
    bool sixDReflectorsAs3D;
    // A 3D reflector sets measurement mode 1 first.
    bool threeDSetsMeasurementMode;
    // A 6D reflector is set with the set-probe command rather than through the
    // trigger source and tip adapter.
    bool setsProbeDirectly;
    // The no-tip switch (system parameter 52).
    bool hasNoTipSwitch;
    // The active tip adapter answer sets the no-tip switch.
    bool tipAdapterSetsNoTip;
    // An unknown tip adapter shows a box.
    bool boxesUnknownTipAdapter;
    // An unknown tip adapter sets an active orientation tip again and ends there.
    bool resendsOrientationTip;
    // A probe switch keeps the active probe or orientation tip.
    bool probeSwitchKeepsOrientationTip;
    // A probe missing from the library is reported to the host, with a box
    // unless in interaction mode 2.
    bool reportsProbeSwitchError;
    // A probe missing from the library shows a box.
    bool boxesProbeSwitchError;
    // A listed T-Probe is named with its serial number.
    bool tProbeNamedWithSerial;
    // Type-3 probes are listed.
    bool listsType3Probes;
    // A type-5 probe is listed as a multi-face probe.
    bool namesType5MultiFace;
    // The Nivel's tilts come in milliradians rather than radians.
    bool nivelInMilliradians;
    // The Nivel is read only from a started tracker.
    bool nivelNeedsStartedTracker;
    // A Nivel reading waits 4 s rather than 2 s.
    bool nivelReadWaitsLonger;
    // The Nivel's texts call it the level.
    bool nivelTextsSayLevel;
    // A missing level pauses 3.5 s rather than 1.5 s.
    bool levelMissingPausesLong;
    // A level compensator references every measurement to gravity.
    bool hasLevelCompensator;
    // The level monitor is modeless.
    bool levelMonitorModeless;
    // Setting the level compensation reads it back for its button.
    bool levelCompRefreshesButton;
    // Setting the level compensation updates the remote status.
    bool levelCompUpdatesRemote;
    // A scan is refused while a B-Probe is active.
    bool bProbeCannotScan;
    // Scans run on the server; otherwise they are the base's, and multi
    // results always subtract the ADM offset, do not turn face 2 and carry no
    // weather.
    bool scansOnServer;
    // A scan's results stop on a lost distance only, not on an abort.
    bool scanHaltsOnlyOnLostDistance;
    // A multi result ends the measurement.
    bool scanResultEndsMeasurement;
    // The second multi-measurement packet carries results.
    bool hasSecondMultiMeasurement;
    // A triggered probe point goes alone to the automation client.
    bool triggeredPointsAlone;
    // Position streaming is switched by a system parameter and remembered;
    // otherwise it is a system-settings switch, always on when the driver
    // sends them.
    bool streamingByParameter;
    // The pose query sets the 6D continuous-time mode first.
    bool poseQuerySetsMode;
    // A poll waits for its start's answer.
    bool pollWaitsForStart;
    // The record keeps the ADM front/back switch and the stationary time;
    // otherwise the battery warnings.
    bool recordKeepsFrontBack;
    // The tracker may run without its initialisation requirements.
    bool canRunWithoutInit;
    // The start parameters offer the discovery of the tracker's address.
    bool offersIPDiscovery;
    // The driver state flag is whether the firmware is the newer one.
    bool driverStateIsNewerFirmware;
    // A status update reads the measurement status first.
    bool statusUpdateReadsMeasurementStatus;
    // The system information reads the settings and the module versions;
    // otherwise the status, settings, tracker status and version text.
    bool systemInfoReadsModules;
    // The system information ends with the system information command.
    bool systemInfoAsksSystemInformation;
    // A 6D target may be set active only in a measurement mode that allows it.
    bool checks6DByMeasurementMode;
    // The tracker always holds its position at a beam break.
    bool alwaysHoldsPosition;
    // The tracker-specific settings are the ADM and trigger ones; otherwise
    // the batteries, level compensation and power lock.
    bool settingsHaveAdmParameters;
    // A changed level compensation is set before the other settings.
    bool levelCompSetBeforeSettings;
    // A changed level compensation is set after the other settings, with a
    // re-initialisation when needed.
    bool levelCompSetAfterSettings;
    // The camera view is the video dialog and the drive dialog the mouse drive
    // dialog; otherwise both are the 4xx camera dialog.
    bool hasMouseDrive;
    // Opening the camera view switches the camera on when it is off.
    bool cameraViewSwitchesCameraOn;
    // The Tracker Pilot check and compensation wizards.
    bool hasAT40xWizards;
    // The tip check and compensation wizards.
    bool hasTipWizards;
    // The restart after the check menu pauses 3 s, without the pause before
    // its box.
    bool longRestartAfterCheckMenu;
    // A wizard's result shows no box when quiet or in interaction mode 2.
    bool wizardResultQuietable;
    // The T-Mac wizards and the T-Mac Tracker Pilot.
    bool hasTMacWizards;
    // The check menu offers the server's web application.
    bool hasWebApp;
    // The external trigger for a touch probe or the automation interface.
    bool hasExternalTrigger;
    // A utilities menu; otherwise the Tracker Pilot checks stand in its place.
    bool hasUtilitiesMenu;
    // The meteo station comes up slowly: its activation pauses and reads the
    // settings back, and its first reading waits 2.5 s rather than 2 s.
    bool slowMeteoStation;
    // A part-temperature sensor that answered once is missed when it goes.
    bool tracksPartSensor;
};

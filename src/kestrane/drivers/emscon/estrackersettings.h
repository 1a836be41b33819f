#pragma once
// The fields of the emScon tracker-specific settings dialogs: what the driver
// fills in before the dialog runs and reads back after OK. The AT9xx dialog
// uses the first group, the AT40x dialog the second; the power-lock fields
// belong to both.

struct EsTrackerSettings {
    bool powerLockAvailable = false;
    bool powerLock = false;

    // AT9xx.
    double admTolerance = 0.0; // display length units
    int admRetryTimeFrameMs = 0;
    int admRetries = 0;
    // 0 +41 to +68 F, 1 +50 to +86 F, 2 +68 to +104 F, 3 automatic.
    int laserTemperatureRange = 0;
    bool nivel = false;
    bool camera = false;
    bool weatherStation = false;
    // 0 "Go to Safe Position", 1 "Hold Last Position".
    int beamBreak = 0;
    bool homeCounterClockwise = false;
    bool parkHead = false;
    bool measureWithNoTip = false;
    bool spiralSearch = true;
    bool useAdmForFrontBack = false;
    // 0 "Internal (Default)", 1 "External", 2 "ExternalEventMessage".
    int trigger = 0;
    // 0 "Event Trigger", 1 "External StartStop", 2 "Internal Ext. StartStop".
    int externalMode = 0;
    int minimalDelayMs = 100;
    // 0 negative, 1 positive.
    int clockTransition = 0;
    // 0 low, 1 high.
    int startSignal = 0;

    // AT40x.
    bool levelComp = false;
    bool tiltDetection = false;
    int sensorBatteryWarning = 0;     // per cent
    int controllerBatteryWarning = 0; // per cent
    // 0 indoor, 1 outdoor standard (<80 m), 2 outdoor long range (>80 m);
    // -1 unknown. Offered while the firmware has no outdoor measure mode.
    int powerLockMode = -1;
    // The outdoor measure mode of the newer firmware.
    bool outdoor = false;
};

#pragma once
// The settings an emScon driver keeps in its record, in the record's order.
#include <QtGlobal>

struct EsStoredSettings {
    bool holdPositionOnBeamBreak = true;
    double admTargetStabilityTolerance = 7.62e-05; // metres
    qint32 admRetryTimeFrameMs = 5000;
    qint32 admNumberOfRetries = 5;
    // 0 +41 to +68 F, 1 +50 to +86 F, 2 +68 to +104 F, 3 automatic.
    qint32 laserTemperatureRange = 1;
    bool homeExitDirection = true; // counter-clockwise
    bool parkHeadAtShutDown = false;
    bool measureWithNoTip = false;
    bool cameraInstalled = false;
    bool nivelInstalled = false;
    bool weatherStationInstalled = true;
    bool spiralSearchEnabled = true;
    // AT9xx only.
    bool useAdmForFrontBack = false;
    // AT40x only: battery levels in per cent at or below which a change
    // shows the status.
    qint32 controllerBatteryWarning = 20;
    qint32 sensorBatteryWarning = 25;
};

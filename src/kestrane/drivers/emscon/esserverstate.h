#pragma once
// What an emScon tracker and its server last reported to the driver: the
// server's version, the tracker's identity, its switches, batteries and
// camera values.
#include "kestrane/drivers/emscon/escodec.h"

#include <QString>
#include <array>

struct EsServerState {
    // The server's ADM is on and ready.
    bool admReady = false;
    bool weatherMonitorOn = false;
    bool face1 = true;
    bool powerLockAvailable = false;
    bool powerLockOn = false;
    // System parameter 5020: whether an initialise refused for the level
    // may be retried (1) or not (0).
    int initRetryParameter = -1;
    bool sensorBatteryPresent = false;
    bool initializedOnServer = true;
    qint32 trackerState = 0;
    qint32 measurementStatusBits = 0;
    qint32 controllerBatteryLevel = -1;
    qint32 sensorBatteryLevel = -1;
    double partTemperature = 0.0;
    double admStabilityToleranceOnServer = 0.0;
    qint32 admRetryTimeFrameOnServer = 0, admRetriesOnServer = 0;
    std::array<qint32, 3> cameraValues{};

    int firmwareGeneration = -1;
    bool newerFirmware = false;

    // The controller type the tracker reported; the profile's until it has.
    qint32 trackerTypeCode = 0;
    QString trackerNumberText;
    double emsconVersion = -1.0;
    int emsconVersionMajor = -1, emsconVersionMinor = -1, emsconVersionBuild = -1;
    int powerLockMode = -1;
    EsCodec::SystemSettings systemSettings;
};

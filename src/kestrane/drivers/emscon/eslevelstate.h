#pragma once
// An emScon driver's level state: the compensation's progress, the tilt
// detection and the last Nivel result.

struct EsLevelState {
    bool levelCompPending = false;
    bool levelInRange = true;
    bool tiltDetection = false;
    double referenceDistance = 0.0;
    bool setCompensationDone = false;
    bool intermediateCompensationDone = false;
    bool intermediateCompensationFailed = false;

    // The last Nivel result: its status (0 valid, 1 not accurate, 2 out of
    // range, 3 no Nivel) and the last valid tilts (arc seconds) and temperature.
    // Up from the Nivel request until a result packet arrives; a refused
    // request leaves the reading to its time-out.
    bool nivelPending = false;
    int nivelStatus = 0;
    double nivelX = 0.0;
    double nivelY = 0.0;
    double nivelTemperature = 0.0;
};

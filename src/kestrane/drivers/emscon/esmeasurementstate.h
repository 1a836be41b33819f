#pragma once
// An emScon driver's measurement and pointing state: the mode, the counts
// of a running measurement, the streamed positions and the search.
#include "ulvo/criticalsection.h"
#include "ulvo/vector.h"

#include <QtGlobal>

struct EsMeasurementState {
    int measurementMode = -1;
    int expectedResults = 0;
    int receivedResults = 0;
    // Set when a result of the running measurement was refused and nothing
    // of it remained: the measurement has failed.
    bool resultRefused = false;
    // Whether the running measurement has said in the log that a result's
    // weather, or a standard deviation, was dropped: each once a measurement.
    bool weatherDropSaid = false;
    bool deviationDropSaid = false;
    bool measurementRunning = false;
    // A scan the server ends itself after the point count it was given (0:
    // no count): the records of it taken so far, and whether its end is
    // still to be reported once its last records were handed on.
    int scanPointLimit = 0;
    int scanRecords = 0;
    bool scanEndPending = false;
    double stationaryMeasTime = 0.0;
    double searchRadius = 0.0;
    double searchSeconds = 0.0;

    // While set, results update the current position and are not collected.
    bool pollOnly = false;
    // Set when a start is sent (AT403, AT402); the status events read it.
    bool measurementStarted = false;
    // AT9xx: triggered probe results go one by one to the automation client.
    bool automationMode = false;
    // AT9xx: what the server was last told about streaming positions.
    bool streamingPositions = false;
    // The rotations (degrees) of the latest 6D result and its observation
    // as measured: no reflector offset, the horizontal angle not mirrored.
    Vector lastProbeOrientation;
    Vector lastRawProbeObservation;
    // Clock ticks of the last streamed position passed on, and (AT40x) of
    // the last streamed position taken.
    quint32 lastUpdateTick = 0;
    quint32 lastPositionTick = 0;
    // AT40x: held while a streamed position updates the current position.
    CriticalSectionWrapper positionLock;

    // Up while a home run is in progress; the status events read it.
    bool homing = false;
    bool homeSucceeded = true;
    // Reflector-position requests found still unanswered in a row.
    int fastPollCount = 0;
};

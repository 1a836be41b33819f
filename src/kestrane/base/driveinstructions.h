#pragma once
// What a drive process is to do: where to point, whether and how to lock on,
// and the ADM search parameters. Lengths in metres, in the tracker frame.
#include "framework/object.h"
#include "ulvo/vector.h"

class DriveInstructions : public CObject {
public:
    DriveInstructions() = default;
    DriveInstructions(const DriveInstructions&) = default;
    DriveInstructions& operator=(const DriveInstructions&) = default;
    ~DriveInstructions() override = default;

    // Logged before every drive.
    void Debug() const { target.Debug(); }

    VectorNamed target;
    // After pointing, lock on with the IFM (when the ADM search is off).
    bool ifmLock = false;
    // With the IFM lock: wait for the target first; with the ADM search at a
    // target: the driver's wait flag.
    bool waitForTarget = false;
    double searchRadius = 0.0381;
    bool admSearch = false;
    double seedDistance = 7.62;
    int timeOut = 10; // seconds of ADM search
    // With the ADM search: search where the beam points instead of driving first.
    bool searchAroundCurrentDirection = false;
    // Do not drive; let the driver service the process that runs.
    bool serviceRunningProcess = false;
    // Handed to the driver's PointAt when the drive only points.
    bool pointAtOption = false;
};

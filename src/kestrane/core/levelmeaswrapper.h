#pragma once
// The readings of one gravity-frame (level) measurement: the level sensor
// read at one azimuth position per quadrant of a turn. Their mean is the
// tracker's tilt at its home position; the readings turned into a common
// frame and compared with the mean show whether the level can be trusted.
// Tilts are arc seconds.
#include "framework/object.h"
#include "kestrane/base/levelmeas.h"
#include "ulvo/transform.h"
#include "ulvo/ulvoobarray.h"
#include "ulvo/vector.h"

#include <QStringList>

class TrackerLowLevel;

class LevelMeasWrapper : public CObject {
public:
    // Mode 1 doubles the averaged tilt (the simulator); the emScon and
    // TP-Link drivers use 2. The driver gives the deviation tolerance and
    // the sign of the tilt.
    LevelMeasWrapper(TrackerLowLevel* driver, int mode);
    ~LevelMeasWrapper() override;
    LevelMeasWrapper(const LevelMeasWrapper&) = delete;
    LevelMeasWrapper& operator=(const LevelMeasWrapper&) = delete;

    // Deletes every reading.
    void Clear();
    // Sets the frame's rotation from the mean tilt (and stores the mean);
    // with no reading the frame stays as it is.
    void GetGravityFrame(Transform& frame);
    // Appends the "GRAVITY FRAME MEASUREMENT" report; true.
    bool MakeReport(QStringList& lines);

    void ComputeMean(Vector2D& meanOut) const;
    // Each reading's deviation from the mean in the common frame, with the
    // largest magnitude and the count beyond the tolerance; false, nothing
    // changed, with fewer than two readings.
    bool ComputeDeviations();

    // The driver appends a new copy of each reading it takes.
    UlvoObArray<LevelMeas> readings{RUNTIME_CLASS(CObject)};
    Vector2D mean;
    double maxDeviation = 0.0;
    int outsideCount = 0;

private:
    TrackerLowLevel* m_driver;
    int m_mode;
};

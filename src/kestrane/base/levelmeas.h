#pragma once
// One reading of the tracker's level sensor, taken at one of four azimuth
// positions of a gravity-frame measurement. Tilts are arc seconds.
#include "framework/object.h"
#include "ulvo/vector.h"

class LevelMeas : public CObject {
public:
    LevelMeas() = default;
    LevelMeas(const LevelMeas& other) = default;
    LevelMeas& operator=(const LevelMeas& other) = default;
    ~LevelMeas() override = default;

    Vector2D reading;         // tilt about X and Y
    Vector2D deviation;       // reading in the common frame minus the mean; set by the report
    double magnitude = 0.0;   // length of the deviation
    double temperature = 0.0; // at the level, degrees Celsius
    int quadrant = 0;         // 1 to 4: the azimuth position of the reading
};

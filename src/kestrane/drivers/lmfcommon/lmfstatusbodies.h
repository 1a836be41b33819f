#pragma once
// The part-temperature sensor, read the same way by every LMF family.
#include "vendor/lmf/lmfobjects.h"

class TrackerLowLevel;

// Reads the meteo station's part-temperature sensor into `value` and checks
// it; once any sensor was seen (`seen`), a missing one is checked as -100.
// A failure is logged and gives false.
bool ReadLmfPartTemperature(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                            double& value, bool& seen);

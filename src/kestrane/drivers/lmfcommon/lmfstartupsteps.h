#pragma once
// Steps of the start-up every LMF family takes the same way on its tracker:
// the units the drivers read in, the weather the meteo station holds, and
// the wait for a stable laser.
#include "vendor/lmf/lmfobjects.h"

class TrackerLowLevel;

// Metres, degrees, Celsius, mmHg, percent, milliseconds; OLE dates and
// three angles.
void SetLmfDriverUnits(const lmf::LmfPtr<lmf::LmfTracker>& tracker);

// Takes the station's mode as the driver's weather source and its values as
// that source's weather; with the tracker's station the part temperature is
// read too.
void ReadLmfInitialWeather(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker);

// Asks the operator whether to wait (without one: waits), then waits until
// the driver's status says the laser is warm; false when the operator
// declines or stops.
bool WaitForLmfLaser(TrackerLowLevel& driver);

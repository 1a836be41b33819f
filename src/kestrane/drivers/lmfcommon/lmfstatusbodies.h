#pragma once
// The readiness and sensor readings the LMF families keep the same way: the
// measurement's unmet preconditions and the part-temperature sensor.
#include "vendor/lmf/lmfobjects.h"

class RuvavLMFStatus;
class TrackerLowLevel;

// The numbers of the preconditions the drivers act on besides reporting them.
namespace LmfPrecondition {
inline constexpr qint32 kNotOnTarget = 200001;
inline constexpr qint32 kNotInitialized = 200004;
inline constexpr qint32 kLaserNotStable = 200018;
inline constexpr qint32 kMeteoStationFailed = 200066;
inline constexpr qint32 kNoDistance = 200071;
} // namespace LmfPrecondition

// Walks the tracker's unmet preconditions (the count read afresh before each),
// clears the status flags they speak of and reports them. A failed live meteo
// station switches to manual weather with humidity 51 %. LMF failures are
// left to the caller.
void ReportLmfPreconditions(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                            RuvavLMFStatus& status);

// Reads the meteo station's part-temperature sensor into `value` and checks
// it; once any sensor was seen (`seen`), a missing one is checked as -100.
// A failure is logged and gives false.
bool ReadLmfPartTemperature(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                            double& value, bool& seen);

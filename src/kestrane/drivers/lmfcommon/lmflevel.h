#pragma once
// The level operations every LMF family runs the same way on its tracker's
// inclination sensor: the orient-to-gravity switch with its read-back, the
// level monitor's threshold, reset and stop, the threshold dialog and the
// current inclination. Angles on the tracker are degrees; the driver shows
// and compares arc seconds (degrees * 3600). Level X is minus the second
// angle, level Y the first.
#include "vendor/lmf/lmfobjects.h"

#include <functional>
#include <optional>

class TrackerLowLevel;

inline constexpr double kArcSecondsPerDegree = 3600.0;

// The orient-to-gravity switch: false without a sensor or switch; empty when
// the reading failed (reported without report lines).
std::optional<bool> ReadLmfOtgState(TrackerLowLevel& driver,
                                    const lmf::LmfPtr<lmf::LmfTracker>& tracker);

// Switches orient-to-gravity after the checks (sensor, level measured,
// the driver's cached flag), then reads it back with readBack after a
// pause. A read-back that failed answers false without a result line. The
// driver's cached flag is not written here.
bool SetLmfLevelCompOn(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                       bool on, const std::function<std::optional<bool>()>& readBack);

// Writes the threshold (degrees) and the second limit, each only when above
// zero; a failed threshold write leaves the second limit alone.
bool SetLmfLevelMonitorThreshold(TrackerLowLevel& driver,
                                 const lmf::LmfPtr<lmf::LmfTracker>& tracker, double secondLimit,
                                 double thresholdDegrees);

// Re-arms the monitor when it is on; true whether or not it was.
bool ResetLmfLevelMonitor(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker);

// The driver's ToggleLevelMonitor(false).
bool StopLmfLevelMonitor(TrackerLowLevel& driver);

// The threshold dialog: reads the tracker's threshold in arc seconds for the
// "Level Measure Parameters" dialog, which is not part of this build, so
// nothing is written. A tracker without sensor or monitor is reported.
void LmfLevelSetUp(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker);

// The dialog's write on OK: the threshold in arc seconds to the tracker in
// degrees, its failure reported as the level monitor reports.
void WriteLmfLevelSetUpThreshold(TrackerLowLevel& driver,
                                 const lmf::LmfPtr<lmf::LmfTracker>& tracker, double arcSeconds);

// The current inclination in arc seconds and its range flags; the magnitude
// goes to the level-X alarm. False, outputs untouched, without a tracker.
bool ReadLmfNivel(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker, double& x,
                  double& y, bool& inAccurateRange, bool& outOfMeasurableRange);

#pragma once
// The level operations every LMF family runs the same way on its tracker's
// inclination sensor: the orient-to-gravity switch with its read-back, the
// level monitor's threshold, reset and stop, the threshold dialog and the
// current inclination. Angles on the tracker are degrees; the driver shows
// and compares arc seconds (degrees * 3600). Level X is minus the second
// angle, level Y the first.
#include "ulvo/modelessdialog.h"
#include "vendor/lmf/lmfobjects.h"

#include <functional>
#include <list>
#include <optional>

class TrackerLowLevel;
class Transform;

inline constexpr double kArcSecondsPerDegree = 3600.0;

// The orient-to-gravity switch: false without a sensor or switch; empty when
// the reading failed (reported without report lines). Some families count
// any value but false as on, others only true.
std::optional<bool> ReadLmfOtgState(TrackerLowLevel& driver,
                                    const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                                    bool anyNonZeroIsOn = false);

// Asks the tracker for its inclination to gravity. A failed request is
// reported as a level measurement reports it (the COM error with its box in
// every interaction mode) and answers false.
bool RequestLmfGravityMeasurement(TrackerLowLevel& driver,
                                  const lmf::LmfPtr<lmf::LmfTracker>& tracker);

// ---- Where the families differ ----------------------------------------------------------

// The two level values a family makes of the first and second inclination
// angle, signs included: the AT families' (-second, first), the ATS-L's
// current inclination (first, second), the ATS's level frame (-first,
// second).
enum class LmfLevelAxes { MinusSecondFirst, FirstSecond, MinusFirstSecond };

// How a family's orient-to-gravity switch goes: the AT families skip a
// switch their cached flag already shows; the ATS families read the switch
// first instead, and the LMF's own exception on that read ends the switch
// (a null one silently).
struct LmfOtgSwitchStyle {
    bool skipWhenCachedFlagMatches = true;
    bool readSwitchFirst = false;
};

// ---- The operations every family shares -----------------------------------------------------

// The level frame's rotation from the tracker's inclination to gravity:
// (-second, first, 0) unless the family's axes differ. False when it cannot
// be read.
bool ReadLmfLevelFrame(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                       Transform& frame, LmfLevelAxes axes = LmfLevelAxes::MinusSecondFirst);

// Switches orient-to-gravity after the checks (sensor, level measured,
// then the family's style), then reads it back with readBack after a
// pause. A read-back that failed answers false without a result line. The
// driver's cached flag is not written here.
bool SetLmfLevelCompOn(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                       bool on, const std::function<std::optional<bool>()>& readBack,
                       const LmfOtgSwitchStyle& style = {});

// Writes the threshold (degrees) and the second limit, each only when above
// zero; a failed threshold write leaves the second limit alone.
bool SetLmfLevelMonitorThreshold(TrackerLowLevel& driver,
                                 const lmf::LmfPtr<lmf::LmfTracker>& tracker, double secondLimit,
                                 double thresholdDegrees);

// Re-arms the monitor when it is on; true whether or not it was.
bool ResetLmfLevelMonitor(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker);

// The driver's ToggleLevelMonitor(false).
bool StopLmfLevelMonitor(TrackerLowLevel& driver);

// Switches the driver's level monitor on and opens one more monitor window
// for it, kept in `windows`: each closes when its keeper goes.
void OpenLmfLevelMonitor(TrackerLowLevel& driver, std::list<ModelessDialogTracker>& windows,
                         bool resetOptions);

// Switches the level compensation through the driver's own SetLevelCompOn,
// whatever the driver's flag says.
bool SetLmfLevelCompAndReInitIfNeeded(TrackerLowLevel& driver, bool on);

// The threshold dialog: the tracker's threshold in arc seconds in the
// "Level Measure Parameters" dialog, written back after OK. A tracker
// without sensor or monitor is reported.
void LmfLevelSetUp(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker);

// The dialog's write on OK: the threshold in arc seconds to the tracker in
// degrees, its failure reported as the level monitor reports.
void WriteLmfLevelSetUpThreshold(TrackerLowLevel& driver,
                                 const lmf::LmfPtr<lmf::LmfTracker>& tracker, double arcSeconds);

// The current inclination in arc seconds, in the family's axes, and its
// range flags; the magnitude goes to the level-X alarm. False, outputs
// untouched, without a tracker.
bool ReadLmfNivel(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker, double& x,
                  double& y, bool& inAccurateRange, bool& outOfMeasurableRange,
                  LmfLevelAxes axes = LmfLevelAxes::MinusSecondFirst);

#pragma once
// The steps every LMF family takes with an arriving result before it hands
// the point on: the observation from the LMF's position, the reflector's
// distance correction, the orientation in the host's frame, the face offset,
// the time within the run, the counted append, the sampling text and the
// pace of target positions. Each works on the driver given; what differs
// between the families comes in as a parameter.
#include "ulvo/vector.h"
#include "vendor/lmf/lmfobjects.h"

#include <functional>

class CriticalSectionWrapper;
class FaceOffset;
class TrackerLowLevel;

// Distance, 360 less the horizontal angle, vertical angle: the LMF's values
// (metres, degrees) as the driver's observation.
Vector LmfObservation(double horizontal, double vertical, double distance);
Vector LmfObservation(const lmf::LmfPtr<lmf::LmfPosition>& position);
Vector LmfObservation(const lmf::LmfPtr<lmf::LmfPrecisePosition>& position);

// Takes the active reflector's ADM offset off the distance, unless the
// reflector is one of the maker's definitions.
void CorrectLmfDistance(TrackerLowLevel& driver, Vector& dhv);

// The rotation values, in the host's frame, of the three orientation angles
// (degrees): the active reflector's tip kind tells whether the probe's turn
// is taken out.
// With `probeTracker` a probe's turn follows the tip the tracker has active.
Vector LmfOrientation(TrackerLowLevel& driver, double first, double second, double third,
                      const lmf::LmfPtr<lmf::LmfTracker>& probeTracker = nullptr);
Vector LmfOrientation(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfAngles>& angles,
                      const lmf::LmfPtr<lmf::LmfTracker>& probeTracker = nullptr);
Vector LmfOrientation(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfPreciseAngles>& angles,
                      const lmf::LmfPtr<lmf::LmfTracker>& probeTracker = nullptr);

// A probe's orientation (degrees) in the host's frame: a quarter turn about
// X, or a half turn when the tracker's active target is a probe whose active
// tip is numbered above 1. A failed LMF read is reported and the turn taken
// as far as it was found.
Vector& LmfProbeOrientationToHostFrame(TrackerLowLevel& driver,
                                       const lmf::LmfPtr<lmf::LmfTracker>& tracker, Vector& out,
                                       double a, double b, double c);

// Whether the time stamp carries a precise time: any of its five fields set.
// A null stamp raises the invalid-pointer error.
bool AnyLmfMeasurementFlagSet(const lmf::LmfPtr<lmf::LmfTimeStamp>& stamp);

// The time of a streamed point within its run: from the precise stamp
// (seconds since midnight, the run's base 0) when `precise` is given, else
// from the date as LmfRunTime counts it.
double LmfStreamTime(bool& firstPoint, double& runTimeBase,
                     const lmf::LmfPtr<lmf::LmfTimeStamp>& precise, lmf::DATE stamp);

// Moves observation and orientation into the frame of the active
// reflector's face offset in use, when that offset has been measured; the
// offset applied is copied to `applied`. False, both untouched, otherwise.
bool ApplyLmfFaceOffset(TrackerLowLevel& driver, Vector& dhv, Vector& orientation,
                        FaceOffset* applied = nullptr);

// Seconds from the run's first time-stamped point to this one. The first
// point of a run (`firstPoint` set) clears the flag, becomes the run's base
// and gets 0. Whole days count, so a run through midnight keeps counting
// up; a stamp that is no date gets 0 and leaves the run as it was.
double LmfRunTime(bool& firstPoint, double& runTimeBase, lmf::DATE stamp);

// The running measurement's point count against its limit (0 or less: no
// limit), the lock held around each append and what stops the run when the
// count reaches the limit (run under the lock).
struct LmfPointLimit {
    CriticalSectionWrapper& lock;
    int& count;
    int limit;
    std::function<void()> stopRun;

    bool Reached() const { return limit > 0 && count >= limit; }
};

// Appends the record to the driver's point set under the lock and counts
// it; the orientation is left out when null. True when this point reached
// the limit, after the run has been stopped.
bool AppendCountedLmfPoint(TrackerLowLevel& driver, const LmfPointLimit& limit, const Vector& dhv,
                           const Vector* orientation, double time);

// The driver's sampling text of a stationary point: the standard deviations
// of the position (the distance's in the display unit), headed by the face
// in use when `faceId` is given, then the level compensation.
void SetLmfSamplingText(TrackerLowLevel& driver,
                        const lmf::LmfPtr<lmf::LmfPrecisePosition>& position, const int* faceId);

// Whether a target position may go to the host now, `rate` being positions
// per second: below 10 per second only when 1000 / rate milliseconds have
// passed since `lastTick`, which then becomes now; at 10 and above always.
// A rate of 0 lets none through.
bool LmfPositionUpdateDue(double rate, quint32& lastTick);

#pragma once
// What every LMF family does with an arriving result: stationary points,
// streams, triggered points and the streamed target position become
// observations for the tracker service. The family's members and hand-offs
// come in through LmfPointArrival's fields.
#include "kestrane/drivers/lmfcommon/lmfresultarrival.h"
#include "vendor/lmf/lmfobjects.h"

#include <functional>

class CriticalSectionWrapper;
class TkrData;
class TrackerLowLevel;

struct LmfPointArrival {
    TrackerLowLevel& driver;
    lmf::LmfPtr<lmf::LmfTracker> tracker;
    CriticalSectionWrapper& lock;
    int& pointCount;
    int& pointLimit;
    bool& measuring;
    // The run's first time-stamped point is still to come, and its base.
    bool& firstPoint;
    double& runTimeBase;
    // Triggered points go to the host at once instead of being posted.
    const bool& noBuffering;
    // The family's latest target position and the tick it last went out.
    TkrData& lastObservation;
    quint32& lastPositionTick;
    // Posts the point hand-off; stops the hand-off timer; posts the latest
    // target position.
    std::function<void()> postPoints;
    std::function<void()> stopPointTimer;
    std::function<void()> postPosition;
    // Hands the point set over at once (a stationary point while the camera
    // view is open).
    std::function<void()> deliverNow;
    // Streams read the results' precise time stamps.
    bool preciseTime = false;
    // A probe's orientation follows the tip the tracker has active.
    bool probeTipTurn = false;
    // A 6D stream position goes out at once when the messenger window is
    // gone as well as under the touch trigger.
    std::function<bool()> messengerMissing;
    // The flag that keeps a position from the host (with the host's
    // measure-with-update) is the scan information's, not the state's.
    bool updateFlagInScanInfo = false;
    // Stationary points leave the sampling text alone.
    bool noSamplingText = false;
    // The family's own result kinds, asked before the stationary points;
    // true when the first result was one of them.
    std::function<bool(const lmf::LmfPtr<lmf::LmfMeasurementResult>&)> familyResult = nullptr;
    // A collection is tried for the streams whatever its first result was.
    bool streamsAfterSingleKinds = false;
    // True when a 3D stream belongs to the family's running scan, which
    // then has taken it.
    std::function<bool(const lmf::LmfPtr<lmf::LmfMeasurementResults>&)> scanTakesStream3D = nullptr;
    // The active reflector's type whose streamed 3D positions are dropped;
    // 0 drops none.
    std::int32_t noStreamed3DPositionType = 0;

    // The collection, or one result of the go-and-measure; results beyond
    // the limit are dropped.
    void OnMeasurementArrived(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results,
                              const lmf::LmfPtr<lmf::LmfMeasurementResult>& single) const;
    void OnTriggeredMeasurementsArrived(
        const lmf::LmfPtr<lmf::LmfTriggeredMeasurements>& measurements) const;
    // False when the position was not taken (none of a point's kinds, or the
    // zeros a stream reports without a target); else the record is filled
    // and, when due, sent or posted.
    bool OnTargetPositionChanged(const lmf::LmfPtr<lmf::LmfMeasurementResult>& position) const;

private:
    LmfPointLimit Limit() const;
    lmf::LmfPtr<lmf::LmfTracker> ProbeTracker() const;
    void OnStationaryPoint6D(const lmf::LmfPtr<lmf::LmfPointResult6D>& point) const;
    void OnStationaryPoint3D(const lmf::LmfPtr<lmf::LmfPointResult3D>& point) const;
    // A 6D stream fails at an item of another kind; a 3D stream skips it.
    void OnStream(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results, bool sixD,
                  bool hasPreciseTime) const;
    double StreamTime(const lmf::LmfPtr<lmf::LmfTimeStamp>& precise, lmf::DATE stamp,
                      bool hasPreciseTime) const;
    bool HasPreciseTime(const lmf::LmfPtr<lmf::LmfTimeStamp>& first) const;
    // One point of an event's run appended and counted; false once it
    // reached the limit, which stopped the run.
    bool AddRunPoint(const LmfPointLimit& limit, const Vector& dhv, const Vector* orientation,
                     double time, Vector& last, bool& appended) const;
    // After the event's last point: handed over at once or posted, and the
    // last point becomes the last good position.
    void EndRun(bool appended, const Vector& last, bool direct) const;
    bool TakeTargetPosition(const lmf::LmfPtr<lmf::LmfMeasurementResult>& position) const;
};

// How the AT960/930's results reach the host: stationary points, streams,
// triggered points and the target's live position.
#include "kestrane/base/tkrdata.h"
#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"

using namespace lmf;

LmfPointArrival RuvavLMFLowLevel::PointArrival() {
    return {*this,
            lmfTracker,
            bufferLock,
            receivedPointCount,
            expectedPointCount,
            measuring,
            timeBaseResetPending,
            timeBase,
            noBufferingFlag,
            *lastObservation,
            lastPositionUpdateTick,
            [this] { PostPointHandOff(); },
            [this] { StopPointTimer(); },
            [this] { messenger->PostMessage(LMFWindowsMessenger::kDeliverPosition); },
            [this] { DeliverPointBuffer(true); },
            true,
            true,
            [this] { return !messenger || !messenger->IsWindow(); },
            true};
}

void RuvavLMFLowLevel::OnMeasurementArrived(const LmfPtr<LmfMeasurementResults>& results) {
    OnMeasurementArrived(results, nullptr);
}

void RuvavLMFLowLevel::OnMeasurementArrived(const LmfPtr<LmfMeasurementResults>& results,
                                            const LmfPtr<LmfMeasurementResult>& single) {
    PointArrival().OnMeasurementArrived(results, single);
}

void RuvavLMFLowLevel::OnTriggeredMeasurementsArrived(
    const LmfPtr<LmfTriggeredMeasurements>& results) {
    PointArrival().OnTriggeredMeasurementsArrived(results);
}

void RuvavLMFLowLevel::OnTargetPositionChanged(const LmfPtr<LmfMeasurementResult>& position) {
    if (!position || terminating)
        return;
    PointArrival().OnTargetPositionChanged(position);
}

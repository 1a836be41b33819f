// The AT500's measurement results: stationary points, streams, triggered
// points and the streamed target position become observations for the
// tracker service.
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"

using namespace lmf;

// Built anew for each event, with the values matched by position, so their order has to follow
// what LmfPointArrival expects. The callbacks capture this and must not outlive the driver. Two of
// them post a message to the messenger window, while the one calling DeliverLmfPointBuffer(true)
// delivers directly.
LmfPointArrival RuvavLMFAT500LowLevel::PointArrival() {
    return {*this,
            m_pTracker,
            m_pPointLock,
            m_nMeasPointCount,
            m_nMeasPointLimit,
            m_bMeasuring,
            timeBaseResetPending,
            timeBase,
            m_bTriggeredNoBuffering,
            *m_pLastMeasurement,
            m_dwLastUpdateTick,
            [this] { m_pMessenger->PostMessage(LMFWindowsMessengerBase::kDeliverPoints); },
            [this] { StopLmfPollTimer(); },
            [this] { m_pMessenger->PostMessage(LMFWindowsMessengerBase::kDeliverPosition); },
            [this] { DeliverLmfPointBuffer(true); },
            false,
            false,
            nullptr,
            false};
}

void RuvavLMFAT500LowLevel::OnMeasurementArrived(LmfPtr<LmfMeasurementResults> results,
                                                 LmfPtr<LmfMeasurementResult> single) {
    PointArrival().OnMeasurementArrived(results, single);
}

void RuvavLMFAT500LowLevel::OnTriggeredMeasurementsArrived(
    LmfPtr<LmfTriggeredMeasurements> measurements) {
    PointArrival().OnTriggeredMeasurementsArrived(measurements);
}

void RuvavLMFAT500LowLevel::OnTargetPositionChanged(LmfPtr<LmfMeasurementResult> position) {
    // Once TerminateTracker has set m_bTerminating, positions are dropped until the next
    // RunStartUp clears it.
    if (m_bTerminating || !position)
        return;
    // The flag is only raised here. A position that PointArrival turns down leaves an earlier true
    // in place.
    if (PointArrival().OnTargetPositionChanged(position))
        m_bPositionArrived = true;
}

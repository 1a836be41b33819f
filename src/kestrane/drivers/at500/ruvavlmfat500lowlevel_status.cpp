// The AT500's picture of its readiness to measure and of its power supply:
// the measurement status, the unmet conditions and the battery.
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"

using namespace lmf;

// Called for status events and once by RunStartUp. Status 0 means ready to measure, 1 a
// measurement in progress, 2 and 3 not ready; other values change nothing.
void RuvavLMFAT500LowLevel::OnMeasurementStatusChanged(short status) {
    switch (status) {
    case 1:
        m_bLmfMeasurementInProgress = true;
        return;
    case 2:
    case 3:
        // Stops the measurement only if one was marked as running. After 1, 2, 2 the first 2 stops
        // it and the second merely refreshes the status.
        if (m_bLmfMeasurementInProgress) {
            m_pMessenger->KillTimer(LMFWindowsMessengerBase::kPointTimer);
            m_pTracker->Measurement()->StopMeasurement();
        }
        m_bLmfMeasurementInProgress = false;
        m_Status.validDistance = false;
        UpdateBeamState();
        return;
    case 0:
        m_bLmfMeasurementInProgress = false;
        m_Status.validDistance = true;
        // Readiness implies a lock on a target, which completes a search or a position-to move.
        // The home move's state is left alone here.
        EndLmfMoveOnLock(m_nTargetSearchState);
        EndLmfMoveOnLock(m_nPositionToState);
        UpdateBeamState();
        return;
    default:
        return;
    }
}

void RuvavLMFAT500LowLevel::ReportLmfMeasurementPreconditions() {
    // The conditions are passed as a function, so they are read when ReportLmfUnmetConditions asks
    // for them and not beforehand.
    ReportLmfUnmetConditions(
        *this, m_Status, [this] { return m_pTracker->Measurement()->Status()->Conditions(); },
        true);
}

// ConnectOwnSinks and UpdateLmfPowerSupplyStatus both come through here, so the events and the
// readings concern the same supply. m_pTracker must be set.
LmfPtr<LmfPowerSupply> RuvavLMFAT500LowLevel::ReadPowerSupply() {
    return m_pTracker->PowerSource()->SecondPowerSupply();
}

void RuvavLMFAT500LowLevel::UpdateLmfPowerSupplyStatus() {
    ::UpdateLmfPowerSupplyStatus(*this, [this] { return ReadPowerSupply(); });
}

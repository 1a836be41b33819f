// The events the ATS-L and ATS drivers take the same way, and the readiness
// and power readings they keep.
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmfeventbodies.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "kestrane/drivers/lmfcommon/lmftriggerhappened.h"

using namespace lmf;

// Receives the LMF events and passes them to function bodies shared with other drivers, adding
// this driver's own state. The handlers for finished commands go through CompleteLmfCommand, each
// with its own state variable, so that the end of a search is not taken for the end of a move.
// They differ further in the failure step they choose. Condition and power events lead to the two
// reporting methods at the end, which read the current values from the tracker.
void LmfAtsDriverBase::OnPositionToFinished(const LmfPtr<ILmfExceptionCOM>& exception) {
    CompleteLmfCommand(*this, exception, m_moveState, LmfCommandFailureStep::BoxWithOperator);
}

void LmfAtsDriverBase::OnGoHomePositionFinished(const LmfPtr<ILmfExceptionCOM>& exception) {
    CompleteLmfCommand(*this, exception, m_homeState, LmfCommandFailureStep::Pause);
}

void LmfAtsDriverBase::OnGetDirectionFinished(const LmfPtr<ILmfExceptionCOM>& exception) {
    CompleteLmfCommand(*this, exception, m_pollState, LmfCommandFailureStep::Pause);
}

void LmfAtsDriverBase::OnTargetSearchFinished(const LmfPtr<ILmfExceptionCOM>& exception) {
    CompleteLmfCommand(*this, exception, m_searchState, LmfCommandFailureStep::BoxWithOperator);
}

void LmfAtsDriverBase::OnInformationArrived(const LmfPtr<LmfInformation>& information) {
    OnLmfInformationArrived(*this, information);
}

void LmfAtsDriverBase::OnWarningArrived(const LmfPtr<LmfWarning>& warning) {
    OnLmfWarningArrived(*this, warning);
}

void LmfAtsDriverBase::OnErrorArrived(const LmfPtr<LmfError>& error) {
    OnLmfErrorArrived(*this, error, true);
}

void LmfAtsDriverBase::OnPreconditionsChanged(const LmfPtr<LmfMeasurementConditions>& list) {
    // The callback does not reuse the list of this event: ReportLmfMeasurementPreconditions
    // fetches the conditions from the tracker again.
    OnLmfPreconditionsChanged(list, m_status.statusText, m_status.laserWarmedUp,
                              [this] { ReportLmfMeasurementPreconditions(); });
}

void LmfAtsDriverBase::OnTriggerHappened(const LmfPtr<LmfTrigger>& trigger,
                                         const LmfPtr<LmfTriggerEvent>& event) {
    OnLmfProbeButtonHappened(*this, trigger, event);
}

void LmfAtsDriverBase::OnEnvironmentalValuesChanged(const LmfPtr<LmfMeteoStation>& station,
                                                    double temperature, double humidity,
                                                    double pressure) {
    // Without a source setting the values count as the station's.
    int kind = 1;
    if (station) {
        if (const LmfPtr<LmfMeteoMode> source = station->Mode())
            kind = source->Value() == 0 ? 0 : 1;
    }
    // The event delivers humidity before pressure, but this call takes pressure first. All three
    // are doubles, so the compiler would not notice a swap.
    OnLmfEnvironmentalValuesChanged(*this, temperature, pressure, humidity, kind);
}

void LmfAtsDriverBase::OnLevelCompensationChanged(const LmfPtr<LmfUnknown>& sender) {
    // The last argument is what separates this event from OnInclinationStatusChanged, which passes
    // false to the same function.
    OnLmfLevelSettingChanged(*this, sender, true);
}

void LmfAtsDriverBase::OnInclinationStatusChanged(const LmfPtr<LmfUnknown>& sender) {
    OnLmfLevelSettingChanged(*this, sender, false);
}

void LmfAtsDriverBase::OnPowerSupplyChanged() {
    UpdateLmfPowerSupplyStatus();
}

void LmfAtsDriverBase::ReportLmfMeasurementPreconditions() {
    ReportLmfUnmetConditions(
        *this, m_status, [this] { return m_pLmfTracker->Measurement()->Status()->Conditions(); },
        true);
}

// The :: inside reaches the free function of the same name rather than this member, and the power
// supply is looked up when that function asks for it.
void LmfAtsDriverBase::UpdateLmfPowerSupplyStatus() {
    ::UpdateLmfPowerSupplyStatus(*this,
                                 [this] { return m_pLmfTracker->PowerSource()->PowerSupply(); });
}

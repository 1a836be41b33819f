#include "kestrane/drivers/lmfats/lmfatseventsinks.h"

#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfcommon/lmfeventbodies.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;

namespace {

LmfPtr<ILmfExceptionCOM> ExceptionArg(const EventArgs& args, int position) {
    return LmfEventArg<ILmfExceptionCOM>(args, position);
}

} // namespace

// ---- The tracker's events -------------------------------------------------------------

LMFATSLAT9x0EventSink::LMFATSLAT9x0EventSink(LmfAtsDriverBase* driver, const IID& trackerEvents)
    : LmfAtsSinkBase(driver, {trackerEvents}, "LMFATSLAT9x0EventSink") {}

void LMFATSLAT9x0EventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    LmfAtsDriverBase& driver = *m_pDriver;
    switch (dispid) {
    case LmfTrackerEvents::InitializeFinished:
        driver.OnInitializeFinished(ExceptionArg(args, 1));
        return;
    case LmfTrackerEvents::PositionToFinished:
    case LmfTrackerEvents::PositionToTargetFinished:
        driver.OnPositionToFinished(ExceptionArg(args, 2));
        return;
    case LmfTrackerEvents::GoHomePositionFinished:
        driver.OnGoHomePositionFinished(ExceptionArg(args, 1));
        return;
    case LmfTrackerEvents::Disconnected:
        driver.OnDisconnected();
        return;
    case LmfTrackerEvents::GetDirectionFinished:
        driver.OnGetDirectionFinished(ExceptionArg(args, 2));
        return;
    case LmfTrackerEvents::InformationArrived:
        driver.OnInformationArrived(LmfEventArg<LmfInformation>(args, 1));
        return;
    case LmfTrackerEvents::WarningArrived:
        driver.OnWarningArrived(LmfEventArg<LmfWarning>(args, 1));
        return;
    case LmfTrackerEvents::ErrorArrived:
        driver.OnErrorArrived(LmfEventArg<LmfError>(args, 1));
        return;
    default:
        return;
    }
}

// ---- Measurement, its preconditions, profiles and status ------------------------------------

LMFATSLMeasEventSink::LMFATSLMeasEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfMeasurementEvents::kIid, LmfMeasurementConditionsEvents::kIid},
                     "LMFATSLMeasEventSink") {}

void LMFATSLMeasEventSink::Handle(const IID& iid, int dispid, const EventArgs& args) {
    if (iid == LmfMeasurementEvents::kIid && dispid == LmfMeasurementEvents::MeasurementArrived)
        m_pDriver->OnLmfMeasurementArrived(LmfEventArg<LmfMeasurementResults>(args, 1),
                                           ExceptionArg(args, 2));
    else if (iid == LmfMeasurementConditionsEvents::kIid &&
             dispid == LmfMeasurementConditionsEvents::Changed)
        m_pDriver->OnPreconditionsChanged(LmfEventArg<LmfMeasurementConditions>(args, 0));
}

LMFATSLCustomTriggerEventSink::LMFATSLCustomTriggerEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfCustomTriggerProfileEvents::kIid},
                     "LMFATSLCustomTriggerEventSink") {}

void LMFATSLCustomTriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfCustomTriggerProfileEvents::TriggeredMeasurementsArrived)
        m_pDriver->OnLmfTriggeredMeasurementsArrived(
            LmfEventArg<LmfTriggeredMeasurements>(args, 1));
}

LMFATSLAreaScanChangedEventSink::LMFATSLAreaScanChangedEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfScanRegionsEvents::kIid}, "LMFATSLAreaScanChangedEventSink") {}

void LMFATSLAreaScanChangedEventSink::Handle(const IID&, int dispid, const EventArgs&) {
    if (dispid == LmfScanRegionsEvents::Changed)
        m_pDriver->OnAreaScanChanged();
}

LMFATSLLineScanChangedEventSink::LMFATSLLineScanChangedEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfScanLinesEvents::kIid}, "LMFATSLLineScanChangedEventSink") {}

void LMFATSLLineScanChangedEventSink::Handle(const IID&, int dispid, const EventArgs&) {
    if (dispid == LmfScanLinesEvents::Changed)
        m_pDriver->OnLineScanChanged();
}

LMFATSLMeasStatusEventSink::LMFATSLMeasStatusEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfMeasurementStatusEvents::kIid}, "LMFATSLMeasStatusEventSink") {}

void LMFATSLMeasStatusEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfMeasurementStatusEvents::Changed)
        m_pDriver->OnMeasStatusChanged(short(LmfEventNumber(args, 1)));
}

LMFATSLMeasProfileEventSink::LMFATSLMeasProfileEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfMeasurementProfilesEvents::kIid}, "LMFATSLMeasProfileEventSink") {}

// ---- Targets and the target search ----------------------------------------------------------

LMFATSLTargetEventSink::LMFATSLTargetEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfTargetsEvents::kIid}, "LMFATSLTargetEventSink") {}

void LMFATSLTargetEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    switch (dispid) {
    case LmfTargetsEvents::SelectedChanged:
    case LmfTargetsEvents::PreSelectedChanged:
        m_pDriver->OnTargetSelectedChanged(LmfEventArg<LmfTargets>(args, 0),
                                           LmfEventArg<LmfTarget>(args, 1));
        return;
    case LmfTargetsEvents::TargetPositionChanged:
        m_pDriver->OnLmfTargetPositionChanged(LmfEventObject(args, 1));
        return;
    case LmfTargetsEvents::ActiveTipChanged:
        m_pDriver->OnActiveTipChanged(LmfEventObject(args, 1));
        return;
    default:
        return;
    }
}

LMFATSLTargetSearchEventSink::LMFATSLTargetSearchEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfTargetSearchEvents::kIid}, "LMFATSLTargetSearchEventSink") {}

void LMFATSLTargetSearchEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfTargetSearchEvents::Finished)
        m_pDriver->OnTargetSearchFinished(ExceptionArg(args, 2));
}

// ---- Weather, triggers, level, power and the camera dialog -------------------------------------

LMFATSLWeatherEventSink::LMFATSLWeatherEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfMeteoStationEvents::kIid}, "LMFATSLWeatherEventSink") {}

void LMFATSLWeatherEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    // The event gives the humidity before the pressure.
    if (dispid == LmfMeteoStationEvents::EnvironmentalValuesChanged)
        m_pDriver->OnEnvironmentalValuesChanged(LmfEventArg<LmfMeteoStation>(args, 0),
                                                LmfEventNumber(args, 1), LmfEventNumber(args, 2),
                                                LmfEventNumber(args, 3));
}

LMFATSLTriggerEventSink::LMFATSLTriggerEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfTriggersEvents::kIid}, "LMFATSLTriggerEventSink") {}

void LMFATSLTriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfTriggersEvents::TriggerHappened)
        m_pDriver->OnTriggerHappened(LmfEventArg<LmfTrigger>(args, 0),
                                     LmfEventArg<LmfTriggerEvent>(args, 1));
}

LMFATSLLevelMontiorEventSink::LMFATSLLevelMontiorEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver,
                     {LmfBoolSettingEvents::kIid, LmfStateFlagEvents::kIid,
                      LmfInclinationMonitoringEvents::kIid, LmfInclinationSensorEvents::kIid,
                      LmfBubbleReadoutEvents::kIid},
                     "LMFATSLLevelMontiorEventSink") {}

void LMFATSLLevelMontiorEventSink::Handle(const IID& iid, int dispid, const EventArgs& args) {
    if (iid == LmfInclinationMonitoringEvents::kIid &&
        dispid == LmfInclinationMonitoringEvents::InclinationChanged)
        m_pDriver->OnInclinationChanged(LmfEventArg<LmfInclinationMonitoring>(args, 0));
    else if (iid == LmfBoolSettingEvents::kIid && dispid == LmfBoolSettingEvents::Changed)
        m_pDriver->OnLevelCompensationChanged(LmfEventObject(args, 0));
    else if (iid == LmfStateFlagEvents::kIid && dispid == LmfStateFlagEvents::Changed)
        m_pDriver->OnInclinationStatusChanged(LmfEventObject(args, 0));
    else if (iid == LmfInclinationSensorEvents::kIid &&
             dispid == LmfInclinationSensorEvents::GetInclinationToGravityFinished)
        m_pDriver->OnInclinationToGravityFinished(ExceptionArg(args, 2));
}

LMFATSLPowerSupplyEventSink::LMFATSLPowerSupplyEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfPowerSupplyKindEvents::kIid, LmfBatteryEvents::kIid},
                     "LMFATSLPowerSupplyEventSink") {}

void LMFATSLPowerSupplyEventSink::Handle(const IID& iid, int dispid, const EventArgs&) {
    // Either reading runs the same update; the value it brings is not used.
    if ((iid == LmfBatteryEvents::kIid && dispid == LmfBatteryEvents::Changed) ||
        (iid == LmfPowerSupplyKindEvents::kIid && dispid == LmfPowerSupplyKindEvents::Changed))
        m_pDriver->OnPowerSupplyChanged();
}

LMFATSLDlgEventSink::LMFATSLDlgEventSink(LmfAtsDriverBase* driver)
    : LmfAtsSinkBase(driver, {LmfCameraDialogEvents::kIid}, "LMFATSLDlgEventSink") {}

void LMFATSLDlgEventSink::Handle(const IID&, int dispid, const EventArgs&) {
    if (dispid == LmfCameraDialogEvents::Closed)
        m_pDriver->OnCameraDialogClosed();
}

#include "kestrane/drivers/lmfcommon/lmfsinkbodies.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfeventbodies.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "kestrane/drivers/lmfcommon/lmftriggerhappened.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;

void HandleLmfTargetsEvent(TrackerLowLevel& driver, int dispid, const EventArgs& args,
                           const LmfTargetRoutes& routes) {
    switch (dispid) {
    case LmfTargetsEvents::SelectedChanged:
    case LmfTargetsEvents::PreSelectedChanged: {
        const auto target = LmfEventArg<LmfTarget>(args, 1);
        if (!target)
            driver.OnBeamBroken();
        else
            routes.selected(LmfEventArg<LmfTargets>(args, 0), target);
        return;
    }
    case LmfTargetsEvents::TargetPositionChanged:
        routes.position(LmfEventArg<LmfMeasurementResult>(args, 1));
        return;
    case LmfTargetsEvents::ActiveTipChanged:
        routes.activeTip(LmfEventObject(args, 1));
        return;
    default:
        return;
    }
}

void HandleLmfMeasurementEvent(const IID& iid, int dispid, const EventArgs& args,
                               const LmfMeasurementRoutes& routes) {
    if (iid == LmfMeasurementEvents::kIid && dispid == LmfMeasurementEvents::MeasurementArrived) {
        if (const auto exception = LmfEventArg<ILmfExceptionCOM>(args, 2)) {
            routes.failed(exception);
            return;
        }
        const auto results = LmfEventArg<LmfMeasurementResults>(args, 1);
        if (results && results->Count() > 0)
            routes.arrived(results);
        return;
    }
    if (iid == LmfMeasurementConditionsEvents::kIid &&
        dispid == LmfMeasurementConditionsEvents::Changed)
        OnLmfPreconditionsChanged(LmfEventArg<LmfMeasurementConditions>(args, 0), routes.statusText,
                                  routes.laserWarmedUp, routes.reportPreconditions);
}

void HandleLmfTriggeredMeasurementsEvent(
    int dispid, const EventArgs& args,
    const std::function<void(const LmfPtr<LmfTriggeredMeasurements>&)>& arrived) {
    if (dispid != LmfCustomTriggerProfileEvents::TriggeredMeasurementsArrived)
        return;
    const auto measurements = LmfEventArg<LmfTriggeredMeasurements>(args, 1);
    if (measurements && measurements->Count() > 0)
        arrived(measurements);
}

void HandleLmfTargetSearchEvent(TrackerLowLevel& driver, int dispid, const EventArgs& args,
                                int& state) {
    if (dispid == LmfTargetSearchEvents::Finished)
        CompleteLmfCommand(driver, LmfEventArg<ILmfExceptionCOM>(args, 2), state,
                           LmfCommandFailureStep::BoxWithOperator);
}

void HandleLmfTriggerEvent(TrackerLowLevel& driver, int dispid, const EventArgs& args) {
    if (dispid == LmfTriggersEvents::TriggerHappened)
        OnLmfTriggerHappened(driver, LmfEventArg<LmfTrigger>(args, 0),
                             LmfEventArg<LmfTriggerEvent>(args, 1));
}

bool IsLmfPowerSupplyChange(int dispid) {
    return dispid == LmfBatteryEvents::Changed || dispid == LmfPowerSupplyKindEvents::Changed;
}

std::optional<LmfWeatherReading> ReadLmfWeatherEvent(int dispid, const EventArgs& args) {
    if (dispid != LmfMeteoStationEvents::EnvironmentalValuesChanged)
        return std::nullopt;
    LmfWeatherReading reading{
        LmfEventNumber(args, 1), LmfEventNumber(args, 3), LmfEventNumber(args, 2), 1, {}};
    if (const auto station = LmfEventArg<LmfMeteoStation>(args, 0)) {
        if (const auto state = station->State()) {
            reading.kind = state->Number() == 0 ? 0 : 1;
            reading.stateText = state->Text();
        }
    }
    return reading;
}

bool HandleLmfMessageEvent(TrackerLowLevel& driver, int dispid, const EventArgs& args) {
    switch (dispid) {
    case LmfTrackerEvents::InformationArrived:
        OnLmfInformationArrived(driver, LmfEventArg<LmfInformation>(args, 1));
        return true;
    case LmfTrackerEvents::ErrorArrived:
        OnLmfErrorArrived(driver, LmfEventArg<LmfError>(args, 1));
        return true;
    default:
        return false;
    }
}

bool HandleLmfLevelSettingEvent(TrackerLowLevel& driver, int dispid, const EventArgs& args) {
    switch (dispid) {
    case LmfBoolSettingEvents::Changed:
        OnLmfLevelSettingChanged(driver, LmfEventObject(args, 0), true);
        return true;
    case LmfStateFlagEvents::Changed:
        OnLmfLevelSettingChanged(driver, LmfEventObject(args, 0), false);
        return true;
    default:
        return false;
    }
}

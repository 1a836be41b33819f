#include "kestrane/drivers/at500/lmfeventsinks.h"

#include "framework/waits.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/at500/ruvavlmfbase.h"
#include "kestrane/drivers/lmfcommon/lmfeventbodies.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "kestrane/drivers/lmfcommon/lmftriggerhappened.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;

namespace {

constexpr double kAbortedMeasurementPause = 3.0;
constexpr int kNoEndState = 0;

} // namespace

// ---- The tracker's events -------------------------------------------------------------

TkrEventSink::TkrEventSink(RuvavLMFBase* driver, const IID& trackerEvents)
    : LmfSinkBase(driver, {trackerEvents}, "TkrEventSink") {}

void TkrEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    RuvavLMFBase& driver = *m_pDriver;
    switch (dispid) {
    case LmfTrackerEvents::InitializeFinished:
        OnLmfInitializeFinished(driver, LmfEventArg<ILmfExceptionCOM>(args, 1),
                                driver.m_Status.initialized, driver.m_bInitializePending);
        return;
    case LmfTrackerEvents::PositionToFinished:
    case LmfTrackerEvents::PositionToTargetFinished:
        CompleteLmfCommand(driver, LmfEventArg<ILmfExceptionCOM>(args, 2),
                           driver.m_nPositionToState, LmfCommandFailureStep::BoxWithOperator);
        return;
    case LmfTrackerEvents::GoHomePositionFinished:
        CompleteLmfCommand(driver, LmfEventArg<ILmfExceptionCOM>(args, 1), driver.m_nGoHomeState,
                           LmfCommandFailureStep::Pause);
        return;
    case LmfTrackerEvents::GetDirectionFinished:
        CompleteLmfCommand(driver, LmfEventArg<ILmfExceptionCOM>(args, 2),
                           driver.m_nGetDirectionState, LmfCommandFailureStep::Pause);
        return;
    case LmfTrackerEvents::Disconnected:
        OnLmfDisconnected(driver, driver.m_Status.started,
                          driver.m_bTerminating || driver.m_bShuttingDown, driver.m_pTracker);
        return;
    case LmfTrackerEvents::InformationArrived:
        OnLmfInformationArrived(driver, LmfEventArg<LmfInformation>(args, 1));
        return;
    case LmfTrackerEvents::WarningArrived:
        OnLmfWarningArrived(driver, LmfEventArg<LmfWarning>(args, 1));
        return;
    case LmfTrackerEvents::ErrorArrived:
        OnLmfErrorArrived(driver, LmfEventArg<LmfError>(args, 1));
        return;
    default:
        return;
    }
}

// ---- Measurement and its preconditions ----------------------------------------------------

MeasEventSink::MeasEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfMeasurementEvents::kIid, LmfMeasurementConditionsEvents::kIid},
                  "MeasEventSink") {}

void MeasEventSink::Handle(const IID& iid, int dispid, const EventArgs& args) {
    RuvavLMFBase& driver = *m_pDriver;
    if (iid == LmfMeasurementEvents::kIid && dispid == LmfMeasurementEvents::MeasurementArrived) {
        const auto exception = LmfEventArg<ILmfExceptionCOM>(args, 2);
        if (!exception) {
            const auto results = LmfEventArg<LmfMeasurementResults>(args, 1);
            if (results && results->Count() > 0)
                driver.OnMeasurementArrived(results, nullptr);
            return;
        }
        driver.m_bMeasurementFailed = true;
        driver.StopLmfPollTimer();
        ReportLmfMeasurementFailure(driver, exception);
        if (exception->Number() == kMeasurementAborted) {
            Delay(kAbortedMeasurementPause, 1);
            driver.Stop(kNoEndState);
            driver.AbortProcessDelayed();
        }
        return;
    }
    if (iid == LmfMeasurementConditionsEvents::kIid &&
        dispid == LmfMeasurementConditionsEvents::Changed) {
        OnLmfPreconditionsChanged(LmfEventArg<LmfMeasurementConditions>(args, 0),
                                  driver.m_Status.statusText, driver.m_Status.laserWarmedUp,
                                  [&] { driver.ReportLmfMeasurementPreconditions(); });
    }
}

CustomTriggerEventSink::CustomTriggerEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfCustomTriggerProfileEvents::kIid}, "CustomTriggerEventSink") {}

void CustomTriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid != LmfCustomTriggerProfileEvents::TriggeredMeasurementsArrived)
        return;
    const auto measurements = LmfEventArg<LmfTriggeredMeasurements>(args, 1);
    if (measurements && measurements->Count() > 0)
        m_pDriver->OnTriggeredMeasurementsArrived(measurements);
}

MeasStatusEventSink::MeasStatusEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfMeasurementStatusEvents::kIid}, "MeasStatusEventSink") {}

void MeasStatusEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfMeasurementStatusEvents::Changed)
        m_pDriver->OnMeasurementStatusChanged(short(LmfEventNumber(args, 1)));
}

MeasProfileEventSink::MeasProfileEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfMeasurementProfilesEvents::kIid}, "MeasProfileEventSink") {}

// ---- Targets and the target search ----------------------------------------------------------

TargetEventSink::TargetEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfTargetsEvents::kIid}, "TargetEventSink") {}

void TargetEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    RuvavLMFBase& driver = *m_pDriver;
    switch (dispid) {
    case LmfTargetsEvents::SelectedChanged:
    case LmfTargetsEvents::PreSelectedChanged: {
        const auto target = LmfEventArg<LmfTarget>(args, 1);
        if (!target)
            driver.OnBeamBroken();
        else
            driver.OnTargetSelectedChanged(LmfEventArg<LmfTargets>(args, 0), target);
        return;
    }
    case LmfTargetsEvents::TargetPositionChanged:
        driver.OnTargetPositionChanged(LmfEventArg<LmfMeasurementResult>(args, 1));
        return;
    case LmfTargetsEvents::ActiveTipChanged:
        driver.ProcessActiveTipChanged(LmfEventObject(args, 1));
        return;
    default:
        return;
    }
}

TargetSearchEventSink::TargetSearchEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfTargetSearchEvents::kIid}, "TargetSearchEventSink") {}

void TargetSearchEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfTargetSearchEvents::Finished)
        CompleteLmfCommand(*m_pDriver, LmfEventArg<ILmfExceptionCOM>(args, 2),
                           m_pDriver->m_nTargetSearchState, LmfCommandFailureStep::BoxWithOperator);
}

// ---- Weather, triggers, level and power ---------------------------------------------------------

WeatherEventSink::WeatherEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfMeteoStationEvents::kIid}, "WeatherEventSink") {}

void WeatherEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid != LmfMeteoStationEvents::EnvironmentalValuesChanged)
        return;
    int status = 1;
    QString text;
    if (const auto station = LmfEventArg<LmfMeteoStation>(args, 0)) {
        if (const auto state = station->State()) {
            status = state->Number() == 0 ? 0 : 1;
            text = state->Text();
        }
    }
    // The event gives the humidity before the pressure.
    m_pDriver->OnLmfEnvironmentalValuesChanged(LmfEventNumber(args, 1), LmfEventNumber(args, 3),
                                               LmfEventNumber(args, 2), status, text);
}

TriggerEventSink::TriggerEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfTriggersEvents::kIid}, "TriggerEventSink") {}

void TriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid != LmfTriggersEvents::TriggerHappened)
        return;
    OnLmfTriggerHappened(*m_pDriver, LmfEventArg<LmfTrigger>(args, 0),
                         LmfEventArg<LmfTriggerEvent>(args, 1));
}

LevelMontiorEventSink::LevelMontiorEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver,
                  {LmfInclinationMonitoringEvents::kIid, LmfBubbleReadoutEvents::kIid,
                   LmfBoolSettingEvents::kIid, LmfStateFlagEvents::kIid,
                   LmfInclinationSensorEvents::kIid},
                  "LevelMontiorEventSink") {}

void LevelMontiorEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    RuvavLMFBase& driver = *m_pDriver;
    switch (dispid) {
    case LmfInclinationMonitoringEvents::InclinationChanged: {
        const auto monitor = LmfEventArg<LmfInclinationMonitoring>(args, 0);
        bool secondFlagUp = IsVariantTrue(monitor->WorkingRangeExceeded()->Value());
        bool firstFlagDown = !IsVariantTrue(monitor->ThresholdExceeded()->Value());
        const auto reading = monitor->CurrentInclination();
        const double x = reading->FirstAngle()->Value() * 3600.0;
        const double y = reading->SecondAngle()->Value() * 3600.0;
        driver.OnInclinationChanged(x, y, &secondFlagUp, &firstFlagDown);
        return;
    }
    case LmfBubbleReadoutEvents::BubbleReadoutArrived: {
        const auto readout = LmfEventArg<LmfBubbleReadout>(args, 1);
        driver.OnBubbleReadoutArrived(double(readout->FirstValue()), double(readout->SecondValue()),
                                      readout->TimeStamp(), IsVariantTrue(readout->SecondFlag()),
                                      IsVariantTrue(readout->FirstFlag()));
        return;
    }
    case LmfBoolSettingEvents::Changed:
        OnLmfLevelSettingChanged(driver, LmfEventObject(args, 0), true);
        return;
    case LmfStateFlagEvents::Changed:
        OnLmfLevelSettingChanged(driver, LmfEventObject(args, 0), false);
        return;
    default:
        return;
    }
}

PowerSupplyEventSink::PowerSupplyEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfBatteryEvents::kIid, LmfPowerSupplyKindEvents::kIid},
                  "PowerSupplyEventSink") {}

void PowerSupplyEventSink::Handle(const IID&, int dispid, const EventArgs&) {
    if (dispid == LmfBatteryEvents::Changed || dispid == LmfPowerSupplyKindEvents::Changed)
        m_pDriver->UpdateLmfPowerSupplyStatus();
}

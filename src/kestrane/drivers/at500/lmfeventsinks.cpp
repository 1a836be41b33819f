#include "kestrane/drivers/at500/lmfeventsinks.h"

#include "framework/waits.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/at500/ruvavlmfbase.h"
#include "kestrane/drivers/lmfcommon/lmfeventbodies.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "kestrane/drivers/lmfcommon/lmfsinkbodies.h"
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
    case LmfTrackerEvents::WarningArrived:
        OnLmfWarningArrived(driver, LmfEventArg<LmfWarning>(args, 1));
        return;
    default:
        HandleLmfMessageEvent(driver, dispid, args);
        return;
    }
}

// ---- Measurement and its preconditions ----------------------------------------------------

MeasEventSink::MeasEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfMeasurementEvents::kIid, LmfMeasurementConditionsEvents::kIid},
                  "MeasEventSink") {}

void MeasEventSink::Handle(const IID& iid, int dispid, const EventArgs& args) {
    RuvavLMFBase& driver = *m_pDriver;
    HandleLmfMeasurementEvent(iid, dispid, args,
                              {[&](const LmfPtr<LmfMeasurementResults>& results) {
                                   driver.OnMeasurementArrived(results, nullptr);
                               },
                               [&](const LmfPtr<ILmfExceptionCOM>& exception) {
                                   driver.m_bMeasurementFailed = true;
                                   driver.StopLmfPollTimer();
                                   ReportLmfMeasurementFailure(driver, exception);
                                   if (exception->Number() == kMeasurementAborted) {
                                       Delay(kAbortedMeasurementPause, 1);
                                       driver.Stop(kNoEndState);
                                       driver.AbortProcessDelayed();
                                   }
                               },
                               driver.m_Status.statusText, driver.m_Status.laserWarmedUp,
                               [&] { driver.ReportLmfMeasurementPreconditions(); }});
}

CustomTriggerEventSink::CustomTriggerEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfCustomTriggerProfileEvents::kIid}, "CustomTriggerEventSink") {}

void CustomTriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    HandleLmfTriggeredMeasurementsEvent(dispid, args, [this](const auto& measurements) {
        m_pDriver->OnTriggeredMeasurementsArrived(measurements);
    });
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
    HandleLmfTargetsEvent(driver, dispid, args,
                          {[&](const auto& targets, const auto& target) {
                               driver.OnTargetSelectedChanged(targets, target);
                           },
                           [&](const auto& position) { driver.OnTargetPositionChanged(position); },
                           [&](const auto& tip) { driver.ProcessActiveTipChanged(tip); }});
}

TargetSearchEventSink::TargetSearchEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfTargetSearchEvents::kIid}, "TargetSearchEventSink") {}

void TargetSearchEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    HandleLmfTargetSearchEvent(*m_pDriver, dispid, args, m_pDriver->m_nTargetSearchState);
}

// ---- Weather, triggers, level and power ---------------------------------------------------------

WeatherEventSink::WeatherEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfMeteoStationEvents::kIid}, "WeatherEventSink") {}

void WeatherEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (const auto weather = ReadLmfWeatherEvent(dispid, args))
        m_pDriver->OnLmfEnvironmentalValuesChanged(weather->temperature, weather->pressure,
                                                   weather->humidity, weather->kind,
                                                   weather->stateText);
}

TriggerEventSink::TriggerEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfTriggersEvents::kIid}, "TriggerEventSink") {}

void TriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    HandleLmfTriggerEvent(*m_pDriver, dispid, args);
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
    default:
        HandleLmfLevelSettingEvent(driver, dispid, args);
        return;
    }
}

PowerSupplyEventSink::PowerSupplyEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfBatteryEvents::kIid, LmfPowerSupplyKindEvents::kIid},
                  "PowerSupplyEventSink") {}

void PowerSupplyEventSink::Handle(const IID&, int dispid, const EventArgs&) {
    if (IsLmfPowerSupplyChange(dispid))
        m_pDriver->UpdateLmfPowerSupplyStatus();
}

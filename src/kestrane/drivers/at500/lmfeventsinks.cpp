#include "kestrane/drivers/at500/lmfeventsinks.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/at500/ruvavlmfbase.h"
#include "kestrane/drivers/lmfcommon/lmfeventargs.h"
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
    case LmfTrackerEvents::InitializeFinished: {
        const auto exception = LmfArgAs<ILmfExceptionCOM>(args, 1);
        if (!exception) {
            driver.m_Status.initialized = true;
            driver.m_bInitializePending = false;
            return;
        }
        ReportLmfCompletionFailure(driver, exception, LmfCompletionDisplay::Box);
        driver.m_bInitializePending = false;
        return;
    }
    case LmfTrackerEvents::PositionToFinished:
    case LmfTrackerEvents::PositionToTargetFinished:
        CompleteLmfCommand(driver, args, 2, driver.m_nPositionToState,
                           LmfCompletionDisplay::BoxWithOperator);
        return;
    case LmfTrackerEvents::GoHomePositionFinished:
        CompleteLmfCommand(driver, args, 1, driver.m_nGoHomeState, LmfCompletionDisplay::Pause);
        return;
    case LmfTrackerEvents::GetDirectionFinished:
        CompleteLmfCommand(driver, args, 2, driver.m_nGetDirectionState,
                           LmfCompletionDisplay::Pause);
        return;
    case LmfTrackerEvents::Disconnected:
        driver.m_Status.started = false;
        if (driver.m_bTerminating || driver.m_bShuttingDown) {
            driver.m_pTracker = nullptr;
            return;
        }
        ReportLmfConnectionLost(driver);
        return;
    case LmfTrackerEvents::InformationArrived:
        OnLmfInformationArrived(driver, LmfArgAs<LmfInformation>(args, 1));
        return;
    case LmfTrackerEvents::WarningArrived:
        OnLmfWarningArrived(driver, LmfArgAs<LmfWarning>(args, 1));
        return;
    case LmfTrackerEvents::ErrorArrived:
        OnLmfErrorArrived(driver, LmfArgAs<LmfError>(args, 1));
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
        const auto exception = LmfArgAs<ILmfExceptionCOM>(args, 2);
        if (!exception) {
            const auto results = LmfArgAs<LmfMeasurementResults>(args, 1);
            if (results && results->Count() > 0)
                driver.OnMeasurementArrived(results, nullptr);
            return;
        }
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
        dispid == LmfMeasurementConditionsEvents::Changed)
        OnLmfConditionsChanged(driver.m_Status, LmfArgAs<LmfMeasurementConditions>(args, 0),
                               [&driver] { driver.ReportLmfMeasurementPreconditions(); });
}

CustomTriggerEventSink::CustomTriggerEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfCustomTriggerProfileEvents::kIid}, "CustomTriggerEventSink") {}

void CustomTriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid != LmfCustomTriggerProfileEvents::TriggeredMeasurementsArrived)
        return;
    const auto measurements = LmfArgAs<LmfTriggeredMeasurements>(args, 1);
    if (measurements && measurements->Count() > 0)
        m_pDriver->OnTriggeredMeasurementsArrived(measurements);
}

MeasStatusEventSink::MeasStatusEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfMeasurementStatusEvents::kIid}, "MeasStatusEventSink") {}

void MeasStatusEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfMeasurementStatusEvents::Changed)
        m_pDriver->OnMeasurementStatusChanged(short(LmfNumberArg(args, 1)));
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
        const auto target = LmfArgAs<LmfTarget>(args, 1);
        if (!target)
            driver.OnBeamBroken();
        else
            driver.OnTargetSelectedChanged(LmfArgAs<LmfTargets>(args, 0), target);
        return;
    }
    case LmfTargetsEvents::TargetPositionChanged:
        driver.OnTargetPositionChanged(LmfArgAs<LmfMeasurementResult>(args, 1));
        return;
    case LmfTargetsEvents::ActiveTipChanged:
        driver.ProcessActiveTipChanged(LmfObjectArg(args, 1));
        return;
    default:
        return;
    }
}

TargetSearchEventSink::TargetSearchEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfTargetSearchEvents::kIid}, "TargetSearchEventSink") {}

void TargetSearchEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfTargetSearchEvents::Finished)
        CompleteLmfCommand(*m_pDriver, args, 2, m_pDriver->m_nTargetSearchState,
                           LmfCompletionDisplay::BoxWithOperator);
}

// ---- Weather, triggers, level and power ---------------------------------------------------------

WeatherEventSink::WeatherEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfMeteoStationEvents::kIid}, "WeatherEventSink") {}

void WeatherEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid != LmfMeteoStationEvents::EnvironmentalValuesChanged)
        return;
    int status = 1;
    QString text;
    if (const auto station = LmfArgAs<LmfMeteoStation>(args, 0)) {
        if (const auto state = station->State()) {
            status = state->Number() == 0 ? 0 : 1;
            text = state->Text();
        }
    }
    // The event gives the humidity before the pressure.
    m_pDriver->OnLmfEnvironmentalValuesChanged(LmfNumberArg(args, 1), LmfNumberArg(args, 3),
                                               LmfNumberArg(args, 2), status, text);
}

TriggerEventSink::TriggerEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfTriggersEvents::kIid}, "TriggerEventSink") {}

void TriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid != LmfTriggersEvents::TriggerHappened)
        return;
    OnLmfTriggerHappened(*m_pDriver, LmfArgAs<LmfTrigger>(args, 0),
                         LmfArgAs<LmfTriggerEvent>(args, 1));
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
        const auto monitor = LmfArgAs<LmfInclinationMonitoring>(args, 0);
        bool secondFlagUp = IsVariantTrue(monitor->WorkingRangeExceeded()->Value());
        bool firstFlagDown = !IsVariantTrue(monitor->ThresholdExceeded()->Value());
        const auto reading = monitor->CurrentInclination();
        const double x = reading->FirstAngle()->Value() * 3600.0;
        const double y = reading->SecondAngle()->Value() * 3600.0;
        driver.OnInclinationChanged(x, y, &secondFlagUp, &firstFlagDown);
        return;
    }
    case LmfBubbleReadoutEvents::BubbleReadoutArrived: {
        const auto readout = LmfArgAs<LmfBubbleReadout>(args, 1);
        driver.OnBubbleReadoutArrived(double(readout->FirstValue()), double(readout->SecondValue()),
                                      readout->TimeStamp(), IsVariantTrue(readout->SecondFlag()),
                                      IsVariantTrue(readout->FirstFlag()));
        return;
    }
    case LmfBoolSettingEvents::Changed:
        OnLmfLevelSettingChanged(driver, LmfObjectArg(args, 0), true);
        return;
    case LmfStateFlagEvents::Changed:
        OnLmfLevelSettingChanged(driver, LmfObjectArg(args, 0), false);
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

#include "kestrane/drivers/lmf9x0/lmf9x0eventsinks.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfeventbodies.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "kestrane/drivers/lmfcommon/lmfsinkbodies.h"
#include "kestrane/drivers/lmfcommon/lmftriggerhappened.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;

namespace {

constexpr UINT kWarningBox = MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST;
constexpr int kErrorBeep = 16;
constexpr int kFinished = 1;
constexpr int kFailed = 2;
constexpr int kNoOperator = 2;
constexpr int kLevelOutOfGoodRange = 1;

QString Lines(const QString& a, const QString& b) {
    return QString::asprintf("%s\n%s", qUtf8Printable(a), qUtf8Printable(b));
}

} // namespace

// ---- The sink base ------------------------------------------------------------------------

void Lmf9x0SinkBase::RunHandler(const QString& where, const std::function<void()>& handler) {
    const QByteArray name = where.toUtf8();
    m_pDriver->Unguarded(name.constData(), [&] {
        handler();
        return true;
    });
}

// ---- Level -------------------------------------------------------------------------------------

LMFLevelMontiorEventSink::LMFLevelMontiorEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver,
                     {LmfInclinationMonitoringEvents::kIid, LmfBubbleReadoutEvents::kIid,
                      LmfBoolSettingEvents::kIid, LmfStateFlagEvents::kIid,
                      LmfInclinationSensorEvents::kIid},
                     "LMFLevelMontiorEventSink") {}

void LMFLevelMontiorEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    RuvavLMFLowLevel& driver = *m_pDriver;
    switch (dispid) {
    case LmfInclinationMonitoringEvents::InclinationChanged: {
        const auto reading = LmfEventArg<LmfInclinationMonitoring>(args, 0)->CurrentInclination();
        bool outOfMeasurableRange = IsVariantTrue(reading->OutsideMeasurableRange()->Value());
        bool inAccurateRange = !IsVariantTrue(reading->OutsideAccurateRange()->Value());
        const double levelX = reading->FirstAngle()->Value() * 3600.0;
        const double levelY = reading->SecondAngle()->Value() * 3600.0;
        driver.OnInclinationChanged(levelX, levelY, outOfMeasurableRange, inAccurateRange);
        return;
    }
    case LmfInclinationSensorEvents::GetInclinationToGravityFinished:
        driver.gravityState = LmfEventArg<ILmfExceptionCOM>(args, 2) ? kFailed : kFinished;
        return;
    default:
        // A bubble readout needs nothing of the driver.
        HandleLmfLevelSettingEvent(driver, dispid, args);
        return;
    }
}

// ---- The tracker's events -------------------------------------------------------------------

LMFAT9x0EventSink::LMFAT9x0EventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfTrackerEvents::kAt9x0Iid}, "LMFAT9x0EventSink") {}

void LMFAT9x0EventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    RuvavLMFLowLevel& driver = *m_pDriver;
    switch (dispid) {
    case LmfTrackerEvents::InitializeFinished:
        OnLmfInitializeFinished(driver, LmfEventArg<ILmfExceptionCOM>(args, 1),
                                driver.m_Status.initialized, driver.initializePending, true);
        return;
    case LmfTrackerEvents::PositionToFinished:
        CompleteLmfCommand(driver, LmfEventArg<ILmfExceptionCOM>(args, 2), driver.positionToState,
                           LmfCommandFailureStep::BoxWithOperator);
        return;
    case LmfTrackerEvents::PositionToTargetFinished:
        // Success waits for the tracking state that says the tracker locked on.
        CompleteLmfCommand(driver, LmfEventArg<ILmfExceptionCOM>(args, 2), driver.positionToState,
                           LmfCommandFailureStep::BoxWithOperator, false);
        return;
    case LmfTrackerEvents::GoHomePositionFinished:
        CompleteLmfCommand(driver, LmfEventArg<ILmfExceptionCOM>(args, 1), driver.goHomeState,
                           LmfCommandFailureStep::Pause);
        return;
    case LmfTrackerEvents::GetDirectionFinished:
        CompleteLmfCommand(driver, LmfEventArg<ILmfExceptionCOM>(args, 2), driver.getDirectionState,
                           LmfCommandFailureStep::Pause);
        return;
    case LmfTrackerEvents::Disconnected:
        OnLmfDisconnected(driver, driver.m_Status.started,
                          driver.terminating || driver.shuttingDown, driver.lmfTracker);
        return;
    case LmfTrackerEvents::WarningArrived:
        OnWarningArrived(args);
        return;
    default:
        HandleLmfMessageEvent(driver, dispid, args);
        return;
    }
}

void LMFAT9x0EventSink::OnWarningArrived(const EventArgs& args) {
    RuvavLMFLowLevel& driver = *m_pDriver;
    const auto warning = LmfEventArg<LmfWarning>(args, 1);
    const QString title = warning->Title();
    const QString message = warning->Description();
    const QString detail = warning->Hint();
    driver.SetPromptText(title);
    driver.SetStatusText(detail);
    driver.BeepUser(kErrorBeep);
    driver.UpdateVXIRCStatusErrorMsg(title, true);
    if (warning->Number() == LmfMessageNumber::kLevelChanged) {
        driver.alarms->levelMonitorStatus = kLevelOutOfGoodRange;
        driver.UpdateVXIRCStatus();
    }
    QString extra;
    if (warning->Number() == LmfMessageNumber::kReleaseOpened) {
        if (driver.levelCompOn)
            extra = Tr("OTG was on when the release was opened.\nIf you have measured from this "
                       "plant, you should make a new one!");
        if (driver.GetUserInteractionMode() != kNoOperator)
            MessageBox(QString::asprintf("%s\n%s\n%s", qUtf8Printable(message),
                                         qUtf8Printable(detail), qUtf8Printable(extra)),
                       title, kWarningBox);
        if (driver.levelCompOn)
            driver.SetLevelCompOn(false, false, true);
    }
    if (warning->Number() == LmfMessageNumber::kTrackerNotice &&
        driver.GetUserInteractionMode() != kNoOperator)
        MessageBox(Lines(message, detail), title, kWarningBox);
    driver.OnReportDataAvailable({title, message, extra, detail});
}

// ---- Measurement ----------------------------------------------------------------------------

LMFMeasEventSink::LMFMeasEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfMeasurementEvents::kIid, LmfMeasurementConditionsEvents::kIid},
                     "LMFMeasEventSink") {}

void LMFMeasEventSink::Handle(const IID& iid, int dispid, const EventArgs& args) {
    RuvavLMFLowLevel& driver = *m_pDriver;
    HandleLmfMeasurementEvent(iid, dispid, args,
                              {[&](const LmfPtr<LmfMeasurementResults>& results) {
                                   driver.OnMeasurementArrived(results);
                               },
                               [&](const LmfPtr<ILmfExceptionCOM>& exception) {
                                   // The waiting point ends with the failure.
                                   driver.measurementFailed = true;
                                   driver.StopPointTimer();
                                   ReportLmfMeasurementFailure(driver, exception);
                               },
                               driver.m_Status.statusText, driver.m_Status.laserWarmedUp,
                               [&driver] { driver.ReportLmfMeasurementPreconditions(); }});
}

LMFCustomTriggerEventSink::LMFCustomTriggerEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfCustomTriggerProfileEvents::kIid}, "LMFCustomTriggerEventSink") {}

void LMFCustomTriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    HandleLmfTriggeredMeasurementsEvent(dispid, args, [this](const auto& measurements) {
        m_pDriver->OnTriggeredMeasurementsArrived(measurements);
    });
}

LMFMeasStatusEventSink::LMFMeasStatusEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfMeasurementStatusEvents::kIid}, "LMFMeasStatusEventSink") {}

void LMFMeasStatusEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfMeasurementStatusEvents::Changed)
        m_pDriver->OnLmfTrackingStateChanged(qint32(LmfEventNumber(args, 1)));
}

LMFMeasProfileEventSink::LMFMeasProfileEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfMeasurementProfilesEvents::kIid}, "LMFMeasProfileEventSink") {}

// ---- Targets --------------------------------------------------------------------------------

LMFTargetEventSink::LMFTargetEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfTargetsEvents::kIid}, "LMFTargetEventSink") {}

void LMFTargetEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    RuvavLMFLowLevel& driver = *m_pDriver;
    HandleLmfTargetsEvent(driver, dispid, args,
                          {[&](const auto& targets, const auto& target) {
                               driver.OnLmfTargetSelected(targets, target);
                           },
                           [&](const auto& position) { driver.OnTargetPositionChanged(position); },
                           [&](const auto& tip) { driver.OnLmfActiveTipChanged(tip); }});
}

LMFTargetSearchEventSink::LMFTargetSearchEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfTargetSearchEvents::kIid}, "LMFTargetSearchEventSink") {}

void LMFTargetSearchEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    HandleLmfTargetSearchEvent(*m_pDriver, dispid, args, m_pDriver->targetSearchState);
}

// ---- Weather, triggers, power and the camera dialog -----------------------------------------

LMFWeatherEventSink::LMFWeatherEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfMeteoStationEvents::kIid}, "LMFWeatherEventSink") {}

void LMFWeatherEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (const auto weather = ReadLmfWeatherEvent(dispid, args))
        OnLmfEnvironmentalValuesChanged(*m_pDriver, weather->temperature, weather->pressure,
                                        weather->humidity, weather->kind);
}

LMFTriggerEventSink::LMFTriggerEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfTriggersEvents::kIid}, "LMFTriggerEventSink") {}

void LMFTriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    HandleLmfTriggerEvent(*m_pDriver, dispid, args);
}

LMFPowerSupplyEventSink::LMFPowerSupplyEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfBatteryEvents::kIid, LmfPowerSupplyKindEvents::kIid},
                     "LMFPowerSupplyEventSink") {}

void LMFPowerSupplyEventSink::Handle(const IID&, int dispid, const EventArgs&) {
    if (IsLmfPowerSupplyChange(dispid))
        m_pDriver->UpdateLmfPowerSupplyStatus();
}

LMF9x0DlgEventSink::LMF9x0DlgEventSink(RuvavLMFLowLevel* driver)
    : Lmf9x0SinkBase(driver, {LmfCameraDialogEvents::kIid}, "LMF9x0DlgEventSink") {}

void LMF9x0DlgEventSink::Handle(const IID&, int dispid, const EventArgs&) {
    if (dispid == LmfCameraDialogEvents::Closed)
        m_pDriver->OnCameraViewClosed();
}

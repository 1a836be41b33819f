#include "kestrane/drivers/at500/lmfeventsinks.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/at500/ruvavlmfbase.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "kestrane/drivers/lmfcommon/lmftriggerhappened.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;

namespace {

constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr double kCompletionFailurePause = 1.5;
constexpr double kAbortedMeasurementPause = 3.0;
constexpr int kFinished = 1;
constexpr int kFailed = 2;
constexpr int kNoEndState = 0;

LmfPtr<LmfUnknown> ObjectArg(const EventArgs& args, int position) {
    if (position >= args.size())
        return {};
    if (const auto* object = std::get_if<LmfPtr<LmfUnknown>>(&args.at(position)))
        return *object;
    return {};
}

template <class T> LmfPtr<T> ArgAs(const EventArgs& args, int position) {
    const LmfPtr<LmfUnknown> object = ObjectArg(args, position);
    return object ? object.Query<T>() : LmfPtr<T>();
}

double NumberArg(const EventArgs& args, int position) {
    if (position >= args.size())
        return 0.0;
    return std::visit(
        [](const auto& value) -> double {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_arithmetic_v<V>)
                return double(value);
            else
                return 0.0;
        },
        args.at(position));
}

// The first steps of a command's failed completion: prompt, status and host.
struct ExceptionTexts {
    QString first, second, third;
};

ExceptionTexts AnnounceCompletionFailure(RuvavLMFBase& driver,
                                         const LmfPtr<ILmfExceptionCOM>& exception) {
    ExceptionTexts texts{exception->Title(), exception->Description(), exception->Hint()};
    driver.SetPromptText(texts.second);
    driver.SetStatusText(texts.third);
    driver.UpdateVXIRCStatusErrorMsg(texts.first, true);
    return texts;
}

void ShowCompletionBox(const ExceptionTexts& texts) {
    MessageBox(
        QString::asprintf("%s\n%s", qUtf8Printable(texts.second), qUtf8Printable(texts.third)),
        texts.first, kErrorBox);
}

void ReportCompletionFailure(RuvavLMFBase& driver, const ExceptionTexts& texts) {
    driver.OnReportDataAvailable({texts.first, texts.second, texts.third});
}

enum class FailureStep { Box, BoxWithOperator, Pause };

// A command's completion: the state becomes finished, or failed after the
// report with the command's own step.
void CompleteCommand(RuvavLMFBase& driver, const EventArgs& args, int exceptionPosition, int& state,
                     FailureStep step) {
    const auto exception = ArgAs<ILmfExceptionCOM>(args, exceptionPosition);
    if (!exception) {
        state = kFinished;
        return;
    }
    const ExceptionTexts texts = AnnounceCompletionFailure(driver, exception);
    if (step == FailureStep::Box ||
        (step == FailureStep::BoxWithOperator && driver.GetUserInteractionMode() != 2))
        ShowCompletionBox(texts);
    else if (step == FailureStep::Pause)
        Delay(kCompletionFailurePause, 1);
    ReportCompletionFailure(driver, texts);
    state = kFailed;
}

} // namespace

// ---- The sink base ------------------------------------------------------------------

LmfSinkBase::LmfSinkBase(RuvavLMFBase* driver, QList<IID> interfaces, const char* name)
    : m_pDriver(driver), m_interfaces(std::move(interfaces)), m_name(name) {}

bool LmfSinkBase::AnswersInterface(const IID& iid) const {
    return m_interfaces.contains(iid);
}

void LmfSinkBase::Invoke(const IID& iid, int dispid, const EventArgs& args) {
    if (!m_pDriver)
        return;
    AtHandlerBoundary(QStringLiteral("%1 event %2").arg(QString::fromLatin1(m_name)).arg(dispid),
                      [&] { Handle(iid, dispid, args); });
}

// ---- The tracker's events -------------------------------------------------------------

TkrEventSink::TkrEventSink(RuvavLMFBase* driver, const IID& trackerEvents)
    : LmfSinkBase(driver, {trackerEvents}, "TkrEventSink") {}

void TkrEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    RuvavLMFBase& driver = *m_pDriver;
    switch (dispid) {
    case LmfTrackerEvents::InitializeFinished: {
        const auto exception = ArgAs<ILmfExceptionCOM>(args, 1);
        if (!exception) {
            driver.m_Status.initialized = true;
            driver.m_bInitializePending = false;
            return;
        }
        const ExceptionTexts texts = AnnounceCompletionFailure(driver, exception);
        ShowCompletionBox(texts);
        ReportCompletionFailure(driver, texts);
        driver.m_bInitializePending = false;
        return;
    }
    case LmfTrackerEvents::PositionToFinished:
    case LmfTrackerEvents::PositionToTargetFinished:
        CompleteCommand(driver, args, 2, driver.m_nPositionToState, FailureStep::BoxWithOperator);
        return;
    case LmfTrackerEvents::GoHomePositionFinished:
        CompleteCommand(driver, args, 1, driver.m_nGoHomeState, FailureStep::Pause);
        return;
    case LmfTrackerEvents::GetDirectionFinished:
        CompleteCommand(driver, args, 2, driver.m_nGetDirectionState, FailureStep::Pause);
        return;
    case LmfTrackerEvents::Disconnected:
        driver.m_Status.started = false;
        if (driver.m_bTerminating || driver.m_bShuttingDown) {
            driver.m_pTracker = nullptr;
            return;
        }
        if (driver.GetUserInteractionMode() != 2)
            MessageBox(Tr("Check cable or WiFi connection, and try re-connecting."),
                       Tr("Tracker Connection Lost"), kErrorBox);
        driver.UpdateVXIRCStatusErrorMsg(Tr("Tracker Sensor Disconnected!"), true);
        driver.OnReportDataAvailable(
            {Tr("Tracker Connection Lost"), Tr("Cable or WiFi connection should be checked.")});
        PostQuitMessage(0);
        return;
    case LmfTrackerEvents::InformationArrived:
        OnLmfInformationArrived(driver, ArgAs<LmfInformation>(args, 1));
        return;
    case LmfTrackerEvents::WarningArrived:
        OnLmfWarningArrived(driver, ArgAs<LmfWarning>(args, 1));
        return;
    case LmfTrackerEvents::ErrorArrived:
        OnLmfErrorArrived(driver, ArgAs<LmfError>(args, 1));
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
        const auto exception = ArgAs<ILmfExceptionCOM>(args, 2);
        if (!exception) {
            const auto results = ArgAs<LmfMeasurementResults>(args, 1);
            if (results && results->Count() > 0)
                driver.OnMeasurementArrived(results, nullptr);
            return;
        }
        driver.StopLmfPollTimer();
        const QString first = exception->Title();
        const QString second = exception->Description();
        const QString third = exception->Hint();
        driver.SetPromptText(second);
        driver.SetStatusText(third);
        driver.UpdateVXIRCStatusErrorMsg(first, true);
        driver.SendUnsolicitedMeasurementNotificationToVXIRC(false);
        driver.OnReportDataAvailable({first, second, third});
        if (exception->Number() == kMeasurementAborted) {
            Delay(kAbortedMeasurementPause, 1);
            driver.Stop(kNoEndState);
            driver.AbortProcessDelayed();
        }
        return;
    }
    if (iid == LmfMeasurementConditionsEvents::kIid &&
        dispid == LmfMeasurementConditionsEvents::Changed) {
        driver.m_Status.statusText.clear();
        const auto conditions = ArgAs<LmfMeasurementConditions>(args, 0);
        if (!conditions)
            return;
        const qint32 count = conditions->Count();
        if (count > 0)
            driver.ReportLmfMeasurementPreconditions();
        bool warmingUp = false;
        for (qint32 i = 0; i < count; ++i)
            warmingUp |= conditions->Item(i)->Number() == LmfConditionNumber::LaserWarmingUp;
        driver.m_Status.laserWarmedUp = !warmingUp;
    }
}

CustomTriggerEventSink::CustomTriggerEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfCustomTriggerProfileEvents::kIid}, "CustomTriggerEventSink") {}

void CustomTriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid != LmfCustomTriggerProfileEvents::TriggeredMeasurementsArrived)
        return;
    const auto measurements = ArgAs<LmfTriggeredMeasurements>(args, 1);
    if (measurements && measurements->Count() > 0)
        m_pDriver->OnTriggeredMeasurementsArrived(measurements);
}

MeasStatusEventSink::MeasStatusEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfMeasurementStatusEvents::kIid}, "MeasStatusEventSink") {}

void MeasStatusEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfMeasurementStatusEvents::Changed)
        m_pDriver->OnMeasurementStatusChanged(short(NumberArg(args, 1)));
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
        const auto target = ArgAs<LmfTarget>(args, 1);
        if (!target)
            driver.OnBeamBroken();
        else
            driver.OnTargetSelectedChanged(ArgAs<LmfTargets>(args, 0), target);
        return;
    }
    case LmfTargetsEvents::TargetPositionChanged:
        driver.OnTargetPositionChanged(ArgAs<LmfMeasurementResult>(args, 1));
        return;
    case LmfTargetsEvents::ActiveTipChanged:
        driver.ProcessActiveTipChanged(ObjectArg(args, 1));
        return;
    default:
        return;
    }
}

TargetSearchEventSink::TargetSearchEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfTargetSearchEvents::kIid}, "TargetSearchEventSink") {}

void TargetSearchEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid == LmfTargetSearchEvents::Finished)
        CompleteCommand(*m_pDriver, args, 2, m_pDriver->m_nTargetSearchState,
                        FailureStep::BoxWithOperator);
}

// ---- Weather, triggers, level and power ---------------------------------------------------------

WeatherEventSink::WeatherEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfMeteoStationEvents::kIid}, "WeatherEventSink") {}

void WeatherEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid != LmfMeteoStationEvents::EnvironmentalValuesChanged)
        return;
    int status = 1;
    QString text;
    if (const auto station = ArgAs<LmfMeteoStation>(args, 0)) {
        if (const auto state = station->State()) {
            status = state->Number() == 0 ? 0 : 1;
            text = state->Text();
        }
    }
    // The event gives the humidity before the pressure.
    m_pDriver->OnLmfEnvironmentalValuesChanged(NumberArg(args, 1), NumberArg(args, 3),
                                               NumberArg(args, 2), status, text);
}

TriggerEventSink::TriggerEventSink(RuvavLMFBase* driver)
    : LmfSinkBase(driver, {LmfTriggersEvents::kIid}, "TriggerEventSink") {}

void TriggerEventSink::Handle(const IID&, int dispid, const EventArgs& args) {
    if (dispid != LmfTriggersEvents::TriggerHappened)
        return;
    OnLmfTriggerHappened(*m_pDriver, ArgAs<LmfTrigger>(args, 0), ArgAs<LmfTriggerEvent>(args, 1));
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
        const auto monitor = ArgAs<LmfInclinationMonitoring>(args, 0);
        bool secondFlagUp = IsVariantTrue(monitor->WorkingRangeExceeded()->Value());
        bool firstFlagDown = !IsVariantTrue(monitor->ThresholdExceeded()->Value());
        const auto reading = monitor->CurrentInclination();
        const double x = reading->FirstAngle()->Value() * 3600.0;
        const double y = reading->SecondAngle()->Value() * 3600.0;
        driver.OnInclinationChanged(x, y, &secondFlagUp, &firstFlagDown);
        return;
    }
    case LmfBubbleReadoutEvents::BubbleReadoutArrived: {
        const auto readout = ArgAs<LmfBubbleReadout>(args, 1);
        driver.OnBubbleReadoutArrived(double(readout->FirstValue()), double(readout->SecondValue()),
                                      readout->TimeStamp(), IsVariantTrue(readout->SecondFlag()),
                                      IsVariantTrue(readout->FirstFlag()));
        return;
    }
    case LmfBoolSettingEvents::Changed:
        OnLmfLevelSettingChanged(driver, ObjectArg(args, 0), true);
        return;
    case LmfStateFlagEvents::Changed:
        OnLmfLevelSettingChanged(driver, ObjectArg(args, 0), false);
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

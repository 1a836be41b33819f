// Each sink's events as the driver and its callback receive them, and the
// tracker's own events: completions, messages and the lost connection.
#include "at500fixture.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/at500/lmfeventsinks.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simtrackerobject.h"

using namespace lmf;

class At500EventTest : public At500Fixture {
public:
    SimObjects& Objects() const { return *sim->State()->objects; }
    // Raises the event on the source and delivers it.
    void Raise(const std::shared_ptr<LmfUnknown>& source, const IID& iid, int dispid,
               const EventArgs& args) {
        sim->RaiseEvent(LmfPtr<LmfUnknown>(source), iid, dispid, args);
        Deliver();
    }
    void RaiseTracker(int dispid, const EventArgs& args) {
        Raise(Objects().tracker, LmfTrackerEvents::kAt500Iid, dispid, args);
    }
    EventArg TrackerArg() const { return sim::Obj(Objects().tracker); }
    static EventArg Exception(qint32 number) {
        return EventArg(LmfPtr<LmfUnknown>(MakeException(number).shared()));
    }
};

// ---- Each sink's events ------------------------------------------------------------------------

TEST_F(At500EventTest, RemoteControlButtonsReachTheirCallbacks) {
    ConnectDriver();
    struct Case {
        const char* trigger;
        qint32 state;
        int button;
        bool dialogOpen;
        bool enabled;
        const char* expected; // null: nothing
    };
    const Case cases[] = {
        {"Remote Control", LmfTriggerState::Pressed, 0, false, true, "OnTriggerButton1Pressed"},
        {"Remote Control", LmfTriggerState::Pressed, 1, false, true, "OnTriggerButton2Pressed"},
        {"Remote Control", LmfTriggerState::Pressed, 2, false, true, "OnTriggerButton3Pressed"},
        {"Remote Control", LmfTriggerState::Pressed, 3, false, true, "OnTriggerButton4Pressed"},
        {"Remote Control", LmfTriggerState::Pressed, 4, false, true, nullptr},
        {"Remote Control", LmfTriggerState::Released, 1, false, true, nullptr},
        {"Remote Control", LmfTriggerState::Idle, 1, false, true, nullptr},
        {"Remote Control", LmfTriggerState::Pressed, 1, true, true, nullptr},
        {"Remote Control", LmfTriggerState::Pressed, 1, false, false, nullptr},
        {"B-Probe Button", LmfTriggerState::Released, 7, false, true, "OnTriggerButtonPressed"},
        {"B-Probe Button", LmfTriggerState::Pressed, 0, false, false, nullptr},
        {"Probe Button", LmfTriggerState::Pressed, 0, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 state %2 button %3 dialog %4 enabled %5")
                         .arg(c.trigger)
                         .arg(c.state)
                         .arg(c.button)
                         .arg(c.dialogOpen)
                         .arg(c.enabled)
                         .toStdString());
        std::shared_ptr<sim::Trigger> trigger;
        for (const auto& item : Objects().triggers->items)
            if (item->Name() == QString::fromUtf8(c.trigger))
                trigger = item;
        ASSERT_TRUE(trigger);
        trigger->enabled->value = c.enabled;
        driver->alarms->dialogOpen = c.dialogOpen;
        const int before = int(callback.calls.size());
        Raise(
            Objects().triggers, LmfTriggersEvents::kIid, LmfTriggersEvents::TriggerHappened,
            {sim::Obj(trigger), sim::Obj(std::make_shared<sim::TriggerEvent>(c.state, c.button))});
        const QStringList names = callback.Names().mid(before);
        if (c.expected)
            EXPECT_EQ(names, QStringList{QString::fromUtf8(c.expected)});
        else
            EXPECT_TRUE(names.isEmpty()) << names.join(' ').toStdString();
        trigger->enabled->value = true;
        driver->alarms->dialogOpen = false;
    }
}

TEST_F(At500EventTest, TheLevelSinksChangedEventsFollowTheStateFlagRule) {
    ConnectDriver();
    const auto& monitoring = Objects().inclination->monitoring;
    struct Case {
        std::shared_ptr<sim::StateFlag> flag;
        bool value;
        int levelState; // -1: unchanged
        const char* driverCall;
    };
    const Case cases[] = {
        {monitoring->thresholdExceeded, true, 1, "ResetLevelMonitor"},
        {monitoring->thresholdExceeded, false, -1, nullptr},
        {monitoring->workingRangeExceeded, true, 2, "ToggleLevelMonitor 0"},
        {monitoring->workingRangeExceeded, false, -1, nullptr},
        {monitoring->outsideAccurate, true, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.flag->Name()).arg(c.value).toStdString());
        driver->alarms->levelMonitorStatus = 0;
        driver->calls.clear();
        c.flag->value = c.value;
        const int before = int(callback.calls.size());
        // The event's own value is not read: the flag's is.
        Raise(monitoring->thresholdExceeded, LmfStateFlagEvents::kIid, LmfStateFlagEvents::Changed,
              {sim::Obj(c.flag), EventArg(!c.value)});
        const QStringList names = callback.Names().mid(before);
        if (c.levelState < 0) {
            EXPECT_EQ(driver->alarms->levelMonitorStatus, 0);
            EXPECT_TRUE(names.isEmpty());
            EXPECT_TRUE(driver->calls.isEmpty());
        } else {
            EXPECT_EQ(driver->alarms->levelMonitorStatus, c.levelState);
            EXPECT_EQ(names, QStringList{QStringLiteral("UpdateVXIRCStatus")});
            EXPECT_EQ(driver->calls, QStringList{QString::fromUtf8(c.driverCall)});
        }
        c.flag->value = false;
    }
}

TEST_F(At500EventTest, TheInclinedToGravitySwitchSetsAndReportsLevelCompensation) {
    ConnectDriver();
    Objects().tracker->InclinationSensor()->InclinedToGravity()->SetValue(VARIANT_TRUE);
    Deliver();
    EXPECT_TRUE(driver->levelCompOn);
    ASSERT_EQ(callback.Count(QStringLiteral("SetLevelCompButtonStatus")), 1);
    EXPECT_EQ(callback.CallsOf(QStringLiteral("SetLevelCompButtonStatus"))[0].args,
              QStringList({"true", "true"}));
    EXPECT_EQ(callback.CallsOf(QStringLiteral("UpdateVXIRCLevelCompStatus"))[0].args,
              QStringList{"true"});

    // The same switch seen through the state-flag interface sets it silently.
    const int before = int(callback.calls.size());
    Objects().inclination->inclinedToGravity->value = false;
    Raise(Objects().inclination->monitoring->thresholdExceeded, LmfStateFlagEvents::kIid,
          LmfStateFlagEvents::Changed,
          {sim::Obj(Objects().inclination->inclinedToGravity), EventArg(false)});
    EXPECT_FALSE(driver->levelCompOn);
    EXPECT_TRUE(callback.Names().mid(before).isEmpty());
}

TEST_F(At500EventTest, InclinationAndBubbleReadingsReachTheDriver) {
    ConnectDriver();
    sim->SetWorkingRangeExceeded(true);
    sim->SetInclination(0.001, -0.002);
    Deliver();
    EXPECT_EQ(driver->calls, QStringList{QStringLiteral("OnInclinationChanged 3.6 -7.2 1 1")});

    driver->calls.clear();
    Raise(Objects().inclination->readout, LmfBubbleReadoutEvents::kIid,
          LmfBubbleReadoutEvents::BubbleReadoutArrived,
          {sim::Obj(Objects().inclination->readout),
           sim::Obj(std::make_shared<sim::BubbleReadout>(10, -20, 4500.25, true, false))});
    EXPECT_EQ(driver->calls, QStringList{QStringLiteral("OnBubbleReadoutArrived 10 -20 0 1")});
    EXPECT_EQ(driver->m_dInclinationThird, 4500.25);
    EXPECT_FALSE(driver->m_bInclinationFlagA);
    EXPECT_TRUE(driver->m_bInclinationFlagB);
}

TEST_F(At500EventTest, WeatherArrivesWithPressureBeforeHumidity) {
    ConnectDriver();
    Objects().meteo->mode->value = LmfMeteoModeValue::Station;
    sim->SetWeather(21.5, 750.0, 40.0);
    Deliver();
    ASSERT_EQ(driver->Count(QStringLiteral("OnLmfEnvironmentalValuesChanged")), 1);
    EXPECT_TRUE(driver->calls.first().startsWith(
        QStringLiteral("OnLmfEnvironmentalValuesChanged 21.5 750 40 1")))
        << driver->calls.first().toStdString();
    EXPECT_FLOAT_EQ(driver->internalWeather.GetPressure(), 750.0f);
    EXPECT_FLOAT_EQ(driver->internalWeather.GetHumidity(), 40.0f);
}

TEST_F(At500EventTest, BothPowerEventsUpdateThePowerStatus) {
    ConnectDriver();
    auto power = std::make_shared<PowerSupplyEventSink>(driver.get());
    const auto& supply = Objects().power->supplies[0];
    driver->Advise(RuvavLMFBase::kDriverConnection, supply->battery, LmfBatteryEvents::kIid, power,
                   true);
    driver->Advise(RuvavLMFBase::kDriverConnection, supply->kind, LmfPowerSupplyKindEvents::kIid,
                   power, true);
    sim->SetBattery(55.0);
    Deliver();
    EXPECT_EQ(driver->calls, QStringList{QStringLiteral("UpdateLmfPowerSupplyStatus")});
    sim->SetSupplyKind(LmfSupplyKindValue::Battery);
    Deliver();
    EXPECT_EQ(driver->Count(QStringLiteral("UpdateLmfPowerSupplyStatus")), 2);
}

TEST_F(At500EventTest, TargetEventsReachTheirOperations) {
    ConnectDriver();
    const auto& targets = Objects().targets;
    const auto reflector = targets->items.first();
    struct Case {
        int dispid;
        EventArg target;
        const char* driverCall; // null: the callback's beam break
    };
    const Case cases[] = {
        {LmfTargetsEvents::SelectedChanged, sim::Obj(reflector),
         "OnTargetSelectedChanged targets RRR 1.5in"},
        {LmfTargetsEvents::PreSelectedChanged, sim::Obj(reflector),
         "OnTargetSelectedChanged targets RRR 1.5in"},
        {LmfTargetsEvents::SelectedChanged, sim::NoObj(), nullptr},
        {LmfTargetsEvents::PreSelectedChanged, sim::NoObj(), nullptr},
        {LmfTargetsEvents::TargetPositionChanged, sim::NoObj(), "OnTargetPositionChanged null"},
        {LmfTargetsEvents::TargetPositionChanged, sim::Obj(reflector),
         "OnTargetPositionChanged null"},
        {LmfTargetsEvents::ActiveTipChanged, sim::Obj(reflector), "ProcessActiveTipChanged tip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dispid);
        driver->calls.clear();
        const int before = int(callback.calls.size());
        Raise(targets, LmfTargetsEvents::kIid, c.dispid, {sim::Obj(targets), c.target});
        if (c.driverCall) {
            EXPECT_EQ(driver->calls, QStringList{QString::fromUtf8(c.driverCall)});
            EXPECT_TRUE(callback.Names().mid(before).isEmpty());
        } else {
            EXPECT_TRUE(driver->calls.isEmpty());
            EXPECT_EQ(callback.Names().mid(before), QStringList{QStringLiteral("OnBeamBroken")});
        }
    }
    driver->calls.clear();
    sim->DeliverPosition();
    Deliver();
    EXPECT_EQ(driver->calls, QStringList{QStringLiteral("OnTargetPositionChanged position")});
}

TEST_F(At500EventTest, MeasurementStatusResultsAndTriggeredPointsReachTheDriver) {
    ConnectDriver();
    Objects().measurement->status->Change(LmfMeasurementStatusValue::Measuring);
    Deliver();
    EXPECT_EQ(driver->calls, QStringList{QStringLiteral("OnMeasurementStatusChanged 1")});

    driver->calls.clear();
    sim->DeliverMeasurements(3, 3);
    Deliver();
    EXPECT_EQ(driver->calls, QStringList{QStringLiteral("OnMeasurementArrived 3 null")});

    driver->calls.clear();
    Raise(Objects().measurement, LmfMeasurementEvents::kIid,
          LmfMeasurementEvents::MeasurementArrived,
          {sim::Obj(Objects().measurement), sim::Obj(std::make_shared<sim::Results>()),
           sim::NoObj()});
    EXPECT_TRUE(driver->calls.isEmpty()) << "an empty collection is not handed on";

    sim->DeliverTriggeredPoints(4);
    Deliver();
    EXPECT_EQ(driver->calls, QStringList{QStringLiteral("OnTriggeredMeasurementsArrived 4")});
}

TEST_F(At500EventTest, UnmetConditionsClearTheStatusTextAndSetLaserWarmedUp) {
    ConnectDriver();
    const auto& conditions = Objects().measurement->status->conditions;
    driver->m_Status.statusText = QStringLiteral("stale");
    conditions->Set(LmfConditionNumber::LaserWarmingUp, true);
    Deliver();
    EXPECT_TRUE(driver->m_Status.statusText.isEmpty());
    EXPECT_FALSE(driver->m_Status.laserWarmedUp);
    EXPECT_EQ(driver->calls, QStringList{QStringLiteral("ReportLmfMeasurementPreconditions")});

    driver->calls.clear();
    conditions->Set(LmfConditionNumber::LaserWarmingUp, false);
    Deliver();
    EXPECT_TRUE(driver->m_Status.laserWarmedUp);
    EXPECT_TRUE(driver->calls.isEmpty()) << "an empty list reports nothing";
}

TEST_F(At500EventTest, AnAbortedMeasurementStopsTheProcessAfterThreeSeconds) {
    ConnectDriver();
    struct Case {
        qint32 number;
        bool stops;
    };
    for (const Case& c : {Case{MeasEventSink::kMeasurementAborted, true}, Case{200060, false}}) {
        SCOPED_TRACE(c.number);
        driver->calls.clear();
        const int before = int(callback.calls.size());
        quint32 stoppedAt = 0;
        driver->onCall = [&](const QString& call) {
            if (call.startsWith(QStringLiteral("Stop")))
                stoppedAt = Now();
        };
        const quint32 start = Now();
        Raise(Objects().measurement, LmfMeasurementEvents::kIid,
              LmfMeasurementEvents::MeasurementArrived,
              {sim::Obj(Objects().measurement), sim::NoObj(), Exception(c.number)});
        driver->onCall = nullptr;
        const SimErrorText texts = SimErrorTexts(c.number);
        QStringList expected{"SetPromptText", "SetStatusText", "UpdateVXIRCStatusErrorMsg",
                             "SendUnsolicitedMeasurementNotificationToVXIRC",
                             "OnReportDataAvailable"};
        if (c.stops)
            expected.append("AbortProcessDelayed");
        EXPECT_EQ(callback.Names().mid(before), expected);
        EXPECT_EQ(ReportLines().last(), texts.title + "|" + texts.description + "|" + texts.hint);
        EXPECT_EQ(driver->calls.first(), QStringLiteral("StopLmfPollTimer"));
        EXPECT_EQ(driver->Count(QStringLiteral("Stop ")), c.stops ? 1 : 0);
        if (c.stops) {
            EXPECT_GE(stoppedAt - start, 3000u);
            EXPECT_TRUE(driver->stopFlag);
            EXPECT_TRUE(driver->abortFlag);
        }
    }
}

// ---- The tracker's own events ------------------------------------------------------------------

TEST_F(At500EventTest, TrackerEventsSetTheirStatesReportAndEndTheProgram) {
    enum class Then { Nothing, Quit, Release };
    struct Case {
        const char* name;
        int mode;
        bool otg;
        std::function<void(At500EventTest&)> raise;
        // Checked after the event.
        std::function<bool(RecordingAT500&)> state;
        const char* boxCaption; // null: no box
        int reports;            // report entries
        quint32 waitMs;
        Then then;
    };
    const auto tracker = [](int dispid, QList<EventArg> more) {
        return [dispid, more](At500EventTest& t) {
            EventArgs args{t.TrackerArg()};
            args.append(more);
            t.RaiseTracker(dispid, args);
        };
    };
    const auto warning = [](qint32 number) {
        return [number](At500EventTest& t) {
            t.sim->RaiseWarning(number);
            t.Deliver();
        };
    };
    const auto error = [](qint32 number) {
        return [number](At500EventTest& t) {
            t.sim->RaiseError(number);
            t.Deliver();
        };
    };
    const Case cases[] = {
        {"initialize finished", 0, false,
         tracker(LmfTrackerEvents::InitializeFinished, {sim::NoObj()}),
         [](RecordingAT500& d) { return d.m_Status.initialized && !d.m_bInitializePending; },
         nullptr, 0, 0, Then::Nothing},
        {"initialize failed, mode 2", 2, false,
         tracker(LmfTrackerEvents::InitializeFinished, {Exception(200060)}),
         [](RecordingAT500& d) { return !d.m_Status.initialized && !d.m_bInitializePending; },
         "Target not found", 1, 0, Then::Nothing},
        {"position to finished", 0, false,
         tracker(LmfTrackerEvents::PositionToFinished, {sim::NoObj(), sim::NoObj()}),
         [](RecordingAT500& d) { return d.m_nPositionToState == 1; }, nullptr, 0, 0, Then::Nothing},
        {"position to failed", 0, false,
         tracker(LmfTrackerEvents::PositionToFinished, {sim::NoObj(), Exception(200060)}),
         [](RecordingAT500& d) { return d.m_nPositionToState == 2; }, "Target not found", 1, 0,
         Then::Nothing},
        {"position to target failed, mode 2", 2, false,
         tracker(LmfTrackerEvents::PositionToTargetFinished, {sim::NoObj(), Exception(200060)}),
         [](RecordingAT500& d) { return d.m_nPositionToState == 2; }, nullptr, 1, 0, Then::Nothing},
        {"go home finished", 0, false,
         tracker(LmfTrackerEvents::GoHomePositionFinished, {sim::NoObj()}),
         [](RecordingAT500& d) { return d.m_nGoHomeState == 1; }, nullptr, 0, 0, Then::Nothing},
        {"go home failed", 0, false,
         tracker(LmfTrackerEvents::GoHomePositionFinished, {Exception(200060)}),
         [](RecordingAT500& d) { return d.m_nGoHomeState == 2; }, nullptr, 1, 1500, Then::Nothing},
        {"get direction failed", 0, false,
         tracker(LmfTrackerEvents::GetDirectionFinished, {sim::NoObj(), Exception(200060)}),
         [](RecordingAT500& d) { return d.m_nGetDirectionState == 2; }, nullptr, 1, 1500,
         Then::Nothing},
        {"target search finished", 0, false,
         [](At500EventTest& t) {
             t.Raise(t.Objects().search, LmfTargetSearchEvents::kIid,
                     LmfTargetSearchEvents::Finished,
                     {sim::Obj(t.Objects().search), sim::NoObj(), sim::NoObj()});
         },
         [](RecordingAT500& d) { return d.m_nTargetSearchState == 1; }, nullptr, 0, 0,
         Then::Nothing},
        {"target search failed", 0, false,
         [](At500EventTest& t) {
             t.Raise(t.Objects().search, LmfTargetSearchEvents::kIid,
                     LmfTargetSearchEvents::Finished,
                     {sim::Obj(t.Objects().search), sim::NoObj(), Exception(200060)});
         },
         [](RecordingAT500& d) { return d.m_nTargetSearchState == 2; }, "Target not found", 1, 0,
         Then::Nothing},
        {"information", 0, false,
         [](At500EventTest& t) {
             t.sim->RaiseInformation(QStringLiteral("Note"));
             t.Deliver();
         },
         [](RecordingAT500&) { return true; }, nullptr, 1, 0, Then::Nothing},
        {"warning level changed", 0, false, warning(LmfMessageNumber::kLevelChanged),
         [](RecordingAT500& d) { return d.alarms->levelMonitorStatus == 1; }, nullptr, 1, 0,
         Then::Nothing},
        {"warning release opened, OTG off", 0, false, warning(LmfMessageNumber::kReleaseOpened),
         [](RecordingAT500& d) { return d.Count(QStringLiteral("SetLevelCompOn")) == 0; },
         "Close the release.", 1, 0, Then::Nothing},
        {"warning release opened, OTG on", 0, true, warning(LmfMessageNumber::kReleaseOpened),
         [](RecordingAT500& d) { return d.calls == QStringList{"SetLevelCompOn 0 0 1"}; },
         "Close the release.", 1, 0, Then::Nothing},
        {"warning release opened, OTG on, mode 2", 2, true,
         warning(LmfMessageNumber::kReleaseOpened),
         [](RecordingAT500& d) { return d.calls == QStringList{"SetLevelCompOn 0 0 1"}; }, nullptr,
         1, 0, Then::Nothing},
        {"warning notice", 0, false, warning(LmfMessageNumber::kTrackerNotice),
         [](RecordingAT500&) { return true; }, "", 1, 0, Then::Nothing},
        {"warning notice, mode 2", 2, false, warning(LmfMessageNumber::kTrackerNotice),
         [](RecordingAT500&) { return true; }, nullptr, 1, 0, Then::Nothing},
        {"error level out of range", 0, false, error(LmfMessageNumber::kLevelOutOfRange),
         [](RecordingAT500& d) { return d.alarms->levelMonitorStatus == 2; }, nullptr, 1, 3500,
         Then::Nothing},
        {"error level out of working range", 0, false,
         error(LmfMessageNumber::kLevelOutOfWorkingRange),
         [](RecordingAT500& d) { return d.alarms->levelMonitorStatus == 2; }, nullptr, 1, 3500,
         Then::Nothing},
        {"error level threshold", 0, false, error(LmfMessageNumber::kLevelThreshold),
         [](RecordingAT500& d) { return d.alarms->levelMonitorStatus == 1; }, nullptr, 1, 3500,
         Then::Nothing},
        {"error level not measured, mode 2", 2, false, error(LmfMessageNumber::kLevelNotMeasured),
         [](RecordingAT500&) { return true; }, "Level not measured", 1, 0, Then::Nothing},
        {"connection lost", 0, false, tracker(LmfTrackerEvents::Disconnected, {sim::NoObj()}),
         [](RecordingAT500& d) { return !d.m_Status.started && d.m_pTracker; },
         "Tracker Connection Lost", 1, 0, Then::Quit},
        {"connection lost, mode 2", 2, false,
         tracker(LmfTrackerEvents::Disconnected, {sim::NoObj()}),
         [](RecordingAT500& d) { return !d.m_Status.started; }, nullptr, 1, 0, Then::Quit},
        {"disconnected while terminating", 0, false,
         [](At500EventTest& t) {
             t.driver->m_bTerminating = true;
             t.RaiseTracker(LmfTrackerEvents::Disconnected, {t.TrackerArg(), sim::NoObj()});
         },
         [](RecordingAT500& d) { return !d.m_Status.started && !d.m_pTracker; }, nullptr, 0, 0,
         Then::Release},
        {"disconnected while shutting down", 2, false,
         [](At500EventTest& t) {
             t.driver->m_bShuttingDown = true;
             t.RaiseTracker(LmfTrackerEvents::Disconnected, {t.TrackerArg(), sim::NoObj()});
         },
         [](RecordingAT500& d) { return !d.m_pTracker; }, nullptr, 0, 0, Then::Release},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetQuitMessage();
        callback.calls.clear();
        callback.userInteractionMode = c.mode;
        ConnectDriver();
        driver->levelCompOn = c.otg;
        driver->m_Status.started = true;
        driver->m_Status.initialized = false;
        driver->m_bInitializePending = true;
        driver->m_nPositionToState = driver->m_nGoHomeState = driver->m_nGetDirectionState =
            driver->m_nTargetSearchState = 0;
        MessageBoxScript boxes;
        const quint32 start = Now();
        c.raise(*this);
        EXPECT_TRUE(c.state(*driver));
        if (c.boxCaption) {
            ASSERT_EQ(boxes.Boxes().size(), 1);
            if (*c.boxCaption) {
                EXPECT_EQ(boxes.Boxes()[0].caption, QString::fromUtf8(c.boxCaption));
            }
        } else {
            EXPECT_TRUE(boxes.Boxes().isEmpty());
        }
        EXPECT_EQ(ReportLines().size(), c.reports);
        if (c.waitMs) {
            EXPECT_GE(Now() - start, c.waitMs);
        }
        EXPECT_EQ(QuitMessagePosted(), c.then == Then::Quit);
        driver.reset();
    }
    callback.userInteractionMode = 0;
}

TEST_F(At500EventTest, EveryTrackerMessageBeepsAndMarksTheHostStatusAsAnError) {
    ConnectDriver();
    struct Case {
        const char* name;
        std::function<void()> raise;
        SimErrorText texts;
    };
    const Case cases[] = {
        {"information", [&] { sim->RaiseInformation(QStringLiteral("Note")); },
         SimErrorText{"Note", "Note", QString()}},
        {"warning", [&] { sim->RaiseWarning(200023); }, SimErrorTexts(200023)},
        {"error", [&] { sim->RaiseError(11066); }, SimErrorTexts(11066)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.calls.clear();
        c.raise();
        Deliver();
        ASSERT_GE(callback.calls.size(), 4);
        EXPECT_EQ(callback.calls[0].name, "SetPromptText");
        EXPECT_EQ(callback.calls[0].args, QStringList{c.texts.title});
        EXPECT_EQ(callback.calls[1].name, "SetStatusText");
        EXPECT_EQ(callback.calls[1].args, QStringList{c.texts.hint});
        EXPECT_EQ(callback.calls[2].name, "BeepUser");
        EXPECT_EQ(callback.calls[2].args, QStringList{"16"});
        EXPECT_EQ(callback.calls[3].name, "UpdateVXIRCStatusErrorMsg");
        EXPECT_EQ(callback.calls[3].args, QStringList({c.texts.title, "true"}));
        EXPECT_EQ(ReportLines().last(),
                  c.texts.title + "|" + c.texts.description + "|" + c.texts.hint);
    }
}

TEST_F(At500EventTest, AReleaseWarningWithOtgOnAddsTheOtgSentence) {
    struct Case {
        bool otg;
        bool sentence;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.otg);
        ConnectDriver();
        driver->levelCompOn = c.otg;
        MessageBoxScript boxes;
        sim->RaiseWarning(LmfMessageNumber::kReleaseOpened);
        Deliver();
        ASSERT_EQ(boxes.Boxes().size(), 1);
        const SimErrorText texts = SimErrorTexts(LmfMessageNumber::kReleaseOpened);
        const QString expected =
            texts.description + "\n" + texts.title + "\n" +
            (c.sentence ? QStringLiteral("OTG was on when the release was opened.\nIf you have "
                                         "measured from this plant, you should make a new one!")
                        : QString());
        EXPECT_EQ(boxes.Boxes()[0].text, expected);
        EXPECT_EQ(boxes.Boxes()[0].type, 0x50030u);
        driver.reset();
    }
}

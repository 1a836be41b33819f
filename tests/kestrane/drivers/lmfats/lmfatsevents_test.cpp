// The events the ATS-L and ATS sinks bring, fired on the simulated tracker
// and delivered through the event loop: command ends, initialisation,
// messages, measurements, preconditions, targets, triggers, weather, level
// and power, and the readiness and power pictures they keep.
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "lmfatsstartfixture.h"
#include "vendor/lmf/simmeasurement.h"

using namespace lmf;

namespace {

// The driver's completion state of each command.
int& StateOf(LmfAtsDriverBase& driver, const QString& command) {
    // A reference is returned so that a test can reset the state before an event and read it
    // afterwards. A name other than move, home or poll selects the search state.
    if (command == QStringLiteral("move"))
        return driver.m_moveState;
    if (command == QStringLiteral("home"))
        return driver.m_homeState;
    if (command == QStringLiteral("poll"))
        return driver.m_pollState;
    return driver.m_searchState;
}

// The host's beam calls as the one update of the beam state they stand for.
QStringList BeamAsOne(const QStringList& names) {
    // Order and number of the calls are kept; only the names change, so OnBeamBroken becomes
    // UpdateBeamState. Tests can then expect one beam update at a given place without fixing which
    // beam call it was.
    QStringList out;
    for (const QString& name : names)
        out.append(name.startsWith(QStringLiteral("OnBeam")) ? QStringLiteral("UpdateBeamState")
                                                             : name);
    return out;
}

} // namespace

class LmfAtsEventTest : public LmfAtsStartTest {
public:
    // A failed start ends the test here. The loop is run once before the record is cleared, or the
    // start's own late calls would be counted as results of the first event.
    void SetUp() override {
        LmfAtsStartTest::SetUp();
        ASSERT_TRUE(StartOnSimulator());
        // The start's reload tells the host of the active reflector.
        QCoreApplication::sendPostedEvents();
        callback.calls.clear();
        // The log is drained too, because the test of the positionless target expects no lines at
        // all.
        AppLog::TakeRecentLines();
    }
    // An existing trigger of that name is reused, otherwise a new one joins the simulator's list.
    // Later calls with the same name get the same object, so a change to it lasts until it is
    // undone.
    std::shared_ptr<sim::Trigger> TriggerNamed(const QString& name) {
        for (const auto& item : Objects().triggers->items)
            if (item->Name() == name)
                return item;
        const auto made = std::make_shared<sim::Trigger>(sim->State(), name);
        Objects().triggers->items.append(made);
        return made;
    }
};

// One way a command can end: the event that is raised, the state it must set, the user interaction
// mode, whether a failure shows a box, and the least time the handling of a failure must take.
struct CommandEndCase {
    const char* event;
    const char* state;
    int mode;
    bool box;
    quint32 pauseMs;
};

TEST_P(LmfAtsEventTest, CommandEndsSetTheirStateAndReportAFailure) {
    // Move and search failures show a box in mode 0 and none in mode 2. Home and direction
    // failures show none even in mode 0, but hold the message for at least 1500 ms.
    const CommandEndCase cases[] = {
        {"PositionToFinished", "move", 0, true, 0},
        {"PositionToTargetFinished", "move", 0, true, 0},
        {"PositionToFinished", "move", 2, false, 0},
        {"GoHomePositionFinished", "home", 0, false, 1500},
        {"GetDirectionFinished", "poll", 0, false, 1500},
        {"Finished", "search", 0, true, 0},
        {"Finished", "search", 2, false, 0},
    };
    for (const CommandEndCase& c : cases) {
        // Every row runs as a success and as a failure, as the same event reports both and differs
        // just in its exception argument.
        for (const bool failed : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 mode %2 failed %3")
                             .arg(c.event)
                             .arg(c.mode)
                             .arg(failed)
                             .toStdString());
            callback.calls.clear();
            callback.userInteractionMode = c.mode;
            const QString event = QString::fromLatin1(c.event);
            int& state = StateOf(*driver, QString::fromLatin1(c.state));
            // Starting from 0 makes sure that the 1 for done or the 2 for failed was set by this
            // event.
            state = 0;
            // A null exception object is how the event says that the command succeeded.
            const EventArg exception = failed ? Exception(200004) : sim::NoObj();
            MessageBoxScript boxes;
            const quint32 start = Now();
            // The search event comes from the search object under its own interface id, while the
            // others come from the tracker. Its argument list is also different, with the search
            // as the sender.
            if (event == QStringLiteral("Finished"))
                Raise(Objects().search, LmfTargetSearchEvents::kIid,
                      LmfTargetSearchEvents::Finished,
                      {sim::Obj(Objects().search), sim::NoObj(), exception});
            else if (event == QStringLiteral("GoHomePositionFinished"))
                RaiseTracker(LmfTrackerEvents::GoHomePositionFinished, {TrackerArg(), exception});
            else
                RaiseTracker(event == QStringLiteral("PositionToFinished")
                                 ? LmfTrackerEvents::PositionToFinished
                             : event == QStringLiteral("PositionToTargetFinished")
                                 ? LmfTrackerEvents::PositionToTargetFinished
                                 : LmfTrackerEvents::GetDirectionFinished,
                             {TrackerArg(), sim::NoObj(), exception});
            EXPECT_EQ(state, failed ? 2 : 1);
            EXPECT_EQ(boxes.Boxes().size(), failed && c.box ? 1 : 0);
            EXPECT_EQ(callback.Count("OnReportDataAvailable"), failed ? 1 : 0);
            EXPECT_EQ(callback.Count("SetPromptText"), failed ? 1 : 0);
            // The pause belongs to the failure alone, so the time is not checked for a success. It
            // is a lower bound, as a slow machine may take longer.
            if (failed) {
                EXPECT_GE(Now() - start, c.pauseMs);
            }
        }
    }
}

TEST_P(LmfAtsEventTest, InitializeFinishedSetsInitialisedOrReportsWithItsBoxAlways) {
    // Both flags start opposite to the expected result, so the event has to change each of them.
    driver->m_status.initialized = false;
    driver->m_bInitInProgress = true;
    RaiseTracker(LmfTrackerEvents::InitializeFinished, {TrackerArg(), sim::NoObj()});
    EXPECT_TRUE(driver->m_status.initialized);
    EXPECT_FALSE(driver->m_bInitInProgress);

    driver->m_status.initialized = false;
    driver->m_bInitInProgress = true;
    // Mode 2 keeps the box away when a move or search fails; a failed initialisation must show it
    // all the same.
    callback.userInteractionMode = 2;
    MessageBoxScript boxes;
    RaiseTracker(LmfTrackerEvents::InitializeFinished, {TrackerArg(), Exception(200004)});
    EXPECT_FALSE(driver->m_status.initialized);
    // A failure also ends the running initialisation; were the flag left set, the driver would
    // still count as initialising.
    EXPECT_FALSE(driver->m_bInitInProgress);
    EXPECT_EQ(boxes.Boxes().size(), 1) << "also without an operator";
    EXPECT_EQ(callback.Count("OnReportDataAvailable"), 1);
}

// Whether the driver is itself terminating decides the outcome: an unexpected loss posts the quit
// message, an expected one does not. The mode decides just about the box, so without an operator
// the program still ends.
TEST_P(LmfAtsEventTest, ALostConnectionTellsTheOperatorAndEndsTheProgram) {
    struct Case {
        const char* name;
        int mode;
        bool terminating;
        bool box;
        bool quits;
    };
    const Case cases[] = {
        {"lost", 0, false, true, true},
        {"lost without an operator", 2, false, false, true},
        {"after terminate", 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A handled disconnect leaves the driver stopped, so each row needs a new driver and a new
        // start.
        Fresh();
        ASSERT_TRUE(StartOnSimulator());
        callback.calls.clear();
        callback.userInteractionMode = c.mode;
        driver->m_bTerminating = c.terminating;
        MessageBoxScript boxes;
        RaiseTracker(LmfTrackerEvents::Disconnected, {TrackerArg(), sim::NoObj()});
        EXPECT_FALSE(driver->m_status.started);
        EXPECT_EQ(QuitMessagePosted(), c.quits);
        // After a loss the tracker object is kept; when the driver is terminating, the event
        // releases it.
        EXPECT_EQ(bool(driver->m_pLmfTracker), !c.terminating) << "lost: the object stays";
        ASSERT_EQ(boxes.Boxes().size(), c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Tracker Connection Lost"));
        }
        // The status line goes out with the quit, also when no box is shown, so it is tied to
        // quits and not to box.
        EXPECT_EQ(Lines("UpdateVXIRCStatusErrorMsg"),
                  c.quits ? QStringList{QStringLiteral("Tracker Sensor Disconnected!|true")}
                          : QStringList{});
    }
}

// One error number with the settings that change its handling. A levelState of -1 means that the
// level status must stay at the 0 the test sets.
struct ErrorCase {
    qint32 number;
    bool toolBar;
    int mode;
    int boxes;
    int levelState; // -1: unchanged
    quint32 pauseMs;
};

TEST_P(LmfAtsEventTest, ErrorsReportAndActOnTheirNumbers) {
    // 11062 and 200003 set the level status to 2, 11066 sets it to 1, and each is held for 3500
    // ms. 200109 depends on the settings: held in tool bar mode, a box in mode 0, neither in mode
    // 2. 12345 has no handling of its own and gets just the common report.
    const ErrorCase cases[] = {
        {11062, false, 0, 0, 2, 3500},  {200003, false, 0, 0, 2, 3500},
        {11066, false, 0, 0, 1, 3500},  {11063, false, 0, 1, -1, 0},
        {200109, true, 0, 0, -1, 3500}, {200109, false, 0, 1, -1, 0},
        {200109, false, 2, 0, -1, 0},   {12345, false, 0, 0, -1, 0},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 toolbar %2 mode %3")
                         .arg(c.number)
                         .arg(c.toolBar)
                         .arg(c.mode)
                         .toStdString());
        callback.calls.clear();
        callback.userInteractionMode = c.mode;
        // This setting is static and outlives the driver, so it is switched off again right after
        // delivery, before a check could be affected by it.
        Units::toolBarModeOn = c.toolBar;
        driver->alarms->levelMonitorStatus = 0;
        MessageBoxScript boxes;
        // The clock starts before the error is raised, because the handling and its pause run
        // inside Deliver.
        const quint32 start = Now();
        sim->RaiseError(c.number);
        Deliver();
        Units::toolBarModeOn = false;
        EXPECT_EQ(boxes.Boxes().size(), c.boxes);
        EXPECT_EQ(driver->alarms->levelMonitorStatus, c.levelState < 0 ? 0 : c.levelState);
        // The beep and the report are common to all the numbers, so they are expected once
        // whatever else a number does.
        EXPECT_EQ(callback.Count("BeepUser"), 1);
        EXPECT_EQ(callback.Count("OnReportDataAvailable"), 1);
        EXPECT_GE(Now() - start, c.pauseMs);
        // In tool bar mode 200109 writes a status line of its own besides the common one, which
        // makes two.
        EXPECT_EQ(callback.Count("UpdateVXIRCStatusErrorMsg"),
                  c.number == 200109 && c.toolBar ? 2 : 1);
    }
}

TEST_P(LmfAtsEventTest, InformationAndWarningsAreReported) {
    // The information and the warning are raised before a single Deliver, so the count of 2 stands
    // for one report each.
    sim->RaiseInformation(QStringLiteral("Note"));
    sim->RaiseWarning(200023);
    Deliver();
    EXPECT_EQ(callback.Count("OnReportDataAvailable"), 2);
    EXPECT_EQ(driver->alarms->levelMonitorStatus, 1);
}

// A measurement error number and the least time its message is held; 0 means that it must not be
// held.
struct FailedMeasurementCase {
    qint32 number;
    quint32 pauseMs;
};

TEST_P(LmfAtsEventTest, AFailedMeasurementStopsAndAbortsTheProcess) {
    for (const FailedMeasurementCase c :
         {FailedMeasurementCase{1841400, 3000}, FailedMeasurementCase{1841402, 3000},
          FailedMeasurementCase{309989, 3000}, FailedMeasurementCase{1840741, 3000},
          FailedMeasurementCase{200071, 0}}) {
        SCOPED_TRACE(c.number);
        callback.calls.clear();
        // The driver is put in the middle of a measurement with three kinds of scan running, so
        // each flag has something to lose.
        driver->m_bMeasuring = true;
        driver->m_bAreaScanActive = driver->m_bLineScanActive = driver->m_bRingScanActive = true;
        // The ATS-L's feature scan is no scan these events end.
        auto* atsl = dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get());
        if (atsl)
            atsl->m_bFeatureScanActive = true;
        driver->abortFlag = false;
        // With an empty log, a StopMeasurement found later can only come from this event.
        sim->ClearLog();
        const quint32 start = Now();
        Raise(Objects().measurement, LmfMeasurementEvents::kIid,
              LmfMeasurementEvents::MeasurementArrived,
              {sim::Obj(Objects().measurement), sim::NoObj(), Exception(c.number)});
        // The time is taken once, before the checks, so that the lower and the upper bound judge
        // the same span.
        const quint32 took = Now() - start;
        EXPECT_GE(took, c.pauseMs);
        // 200071 is the row without a pause. The limit of one second lies well below the 3000 ms
        // of the others, so a pause added by mistake would show.
        if (c.pauseMs == 0) {
            EXPECT_LT(took, 1000u);
        }
        EXPECT_FALSE(driver->m_bMeasuring);
        EXPECT_FALSE(driver->m_bAreaScanActive || driver->m_bLineScanActive ||
                     driver->m_bRingScanActive);
        if (atsl) {
            EXPECT_TRUE(atsl->m_bFeatureScanActive) << "the feature scan keeps its flag";
        }
        EXPECT_TRUE(driver->stopFlag);
        EXPECT_TRUE(driver->abortFlag) << "stopped with end state 0";
        EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfMeasurement.StopMeasurement")));
        // The waiting remote side is told once, with false, that no measurement came, and the
        // process is aborted once.
        EXPECT_EQ(Lines("SendUnsolicitedMeasurementNotificationToVXIRC"), QStringList{"false"});
        EXPECT_EQ(callback.Count("AbortProcessDelayed"), 1);
        EXPECT_EQ(callback.Count("OnReportDataAvailable"), 1);
    }
}

TEST_P(LmfAtsEventTest, APositionlessTargetEventDoesNothing) {
    const auto position = [this] {
        Raise(Objects().targets, LmfTargetsEvents::kIid, LmfTargetsEvents::TargetPositionChanged,
              {sim::Obj(Objects().targets), sim::NoObj()});
    };
    // The event is raised twice, so that a repeat is covered as well. Neither may log a line or
    // call the host, both of which the set-up left empty.
    position();
    position();
    EXPECT_TRUE(AppLog::TakeRecentLines().isEmpty());
    EXPECT_TRUE(callback.calls.isEmpty());
}

TEST_P(LmfAtsEventTest, ANullSelectedTargetIsABrokenBeam) {
    // The null object stands where the newly selected target would be. The whole list of names is
    // compared, so a further host call would fail the test.
    Raise(Objects().targets, LmfTargetsEvents::kIid, LmfTargetsEvents::SelectedChanged,
          {sim::Obj(Objects().targets), sim::NoObj()});
    EXPECT_EQ(callback.Names(), QStringList{QStringLiteral("OnBeamBroken")});
}

TEST_P(LmfAtsEventTest, TheProbeButtonsReachTheirCallbacks) {
    // One trigger event and the conditions around it. A callback is expected when the probe's own
    // trigger is pressed and enabled, no dialog is open and the button is one of the first four.
    struct Case {
        const char* trigger;
        qint32 state;
        int button;
        bool dialogOpen;
        bool enabled;
        const char* expected; // null: nothing
    };
    // Buttons count from 0 and callbacks from 1: button 0 reaches OnTriggerButton1Pressed, button
    // 3 reaches OnTriggerButton4Pressed, and button 4 has no callback. Each later row breaks one
    // condition: released, dialog open, disabled, or another trigger's name.
    const Case cases[] = {
        {"Probe Button", LmfTriggerState::Pressed, 0, false, true, "OnTriggerButton1Pressed"},
        {"Probe Button", LmfTriggerState::Pressed, 1, false, true, "OnTriggerButton2Pressed"},
        {"Probe Button", LmfTriggerState::Pressed, 2, false, true, "OnTriggerButton3Pressed"},
        {"Probe Button", LmfTriggerState::Pressed, 3, false, true, "OnTriggerButton4Pressed"},
        {"Probe Button", LmfTriggerState::Pressed, 4, false, true, nullptr},
        {"Probe Button", LmfTriggerState::Released, 1, false, true, nullptr},
        {"Probe Button", LmfTriggerState::Pressed, 1, true, true, nullptr},
        {"Probe Button", LmfTriggerState::Pressed, 1, false, false, nullptr},
        {"Remote Control", LmfTriggerState::Pressed, 0, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 state %2 button %3 dialog %4 enabled %5")
                         .arg(c.trigger)
                         .arg(c.state)
                         .arg(c.button)
                         .arg(c.dialogOpen)
                         .arg(c.enabled)
                         .toStdString());
        const auto trigger = TriggerNamed(QString::fromLatin1(c.trigger));
        trigger->enabled->value = c.enabled;
        driver->alarms->dialogOpen = c.dialogOpen;
        callback.calls.clear();
        Raise(
            Objects().triggers, LmfTriggersEvents::kIid, LmfTriggersEvents::TriggerHappened,
            {sim::Obj(trigger), sim::Obj(std::make_shared<sim::TriggerEvent>(c.state, c.button))});
        if (c.expected)
            EXPECT_EQ(callback.Names(), QStringList{QString::fromUtf8(c.expected)});
        else
            EXPECT_TRUE(callback.calls.isEmpty());
        // The next row with this name gets the same trigger object, and the alarms belong to the
        // same driver, so both are put back or a disabled row would silence those after it.
        trigger->enabled->value = true;
        driver->alarms->dialogOpen = false;
    }
}

TEST_P(LmfAtsEventTest, WeatherEventsTakeTheKindFromTheStationSource) {
    // Mode 1 is the station's own sensors and mode 0 is manual input; the driver must file the
    // same readings under the matching source and record.
    for (const qint32 mode : {1, 0}) {
        SCOPED_TRACE(mode);
        Objects().meteo->Mode()->SetValue(mode);
        // The mode change is delivered before the values are raised, so the readings meet the new
        // mode.
        Deliver();
        // The event brings temperature, humidity, pressure in that order. SetWeather takes
        // pressure before humidity, so the values cannot be passed on by position.
        Raise(Objects().meteo, LmfMeteoStationEvents::kIid,
              LmfMeteoStationEvents::EnvironmentalValuesChanged,
              {sim::Obj(Objects().meteo), EventArg(22.0), EventArg(40.0), EventArg(755.0)});
        EXPECT_EQ(driver->weatherSource, mode == 1 ? int(TrackerLowLevel::weatherInternal)
                                                   : int(TrackerLowLevel::weatherManual));
        const WeatherMan& record = mode == 1 ? driver->internalWeather : driver->manualWeather;
        EXPECT_FLOAT_EQ(record.GetTemperature(), 22.0f);
        EXPECT_FLOAT_EQ(record.GetHumidity(), 40.0f);
        EXPECT_FLOAT_EQ(record.GetPressure(), 755.0f);
    }
}

TEST_P(LmfAtsEventTest, ThePreconditionsListSetsTheLaserFlagAndEmptiesTheText) {
    // Old text is put in first to show that the list replaces the text: afterwards it holds the
    // one title and not "old" before it.
    driver->m_status.statusText = QStringLiteral("old\n");
    sim->SetLaserWarmedUp(false);
    Deliver();
    EXPECT_FALSE(driver->m_status.laserWarmedUp);
    EXPECT_EQ(driver->m_status.statusText, QStringLiteral("%1\n").arg(SimErrorTexts(200018).title));
    // With the laser warm again the list is empty, and an empty list must also clear the text and
    // not leave the last message standing.
    sim->SetLaserWarmedUp(true);
    Deliver();
    EXPECT_TRUE(driver->m_status.laserWarmedUp);
    EXPECT_TRUE(driver->m_status.statusText.isEmpty());
}

// One precondition number with the weather state that matters for it, and the host calls expected
// in exact order, beam calls counted as UpdateBeamState.
struct PreconditionCase {
    qint32 number;
    int weatherSource;
    bool setUpOpen;
    QStringList calls; // the callback's calls, in order
};

TEST_P(LmfAtsEventTest, EachPreconditionNumberActsAsItsTableSays) {
    // An unknown number such as 12345 gets the four common calls. 200001 updates the beam alone,
    // and 200004 stops after the prompt and the report. 200071 adds a buffer text, a second status
    // text and a beam update. 200066 adds its buffer text only when the weather source is 1.
    const QList<PreconditionCase> cases = {
        {200001, 1, false, {"UpdateBeamState"}},
        {200004, 1, false, {"SetPromptText", "OnReportDataAvailable"}},
        {200018,
         1,
         false,
         {"SetPromptText", "OnReportDataAvailable", "SetStatusText", "UpdateVXIRCStatusErrorMsg"}},
        {200071,
         1,
         false,
         {"SetPromptText", "OnReportDataAvailable", "SetStatusText", "UpdateVXIRCStatusErrorMsg",
          "SetBufferText", "SetStatusText", "UpdateBeamState"}},
        {200066,
         0,
         false,
         {"SetPromptText", "OnReportDataAvailable", "SetStatusText", "UpdateVXIRCStatusErrorMsg"}},
        {200066,
         1,
         true,
         {"SetPromptText", "OnReportDataAvailable", "SetStatusText", "UpdateVXIRCStatusErrorMsg",
          "SetBufferText"}},
        {12345,
         1,
         false,
         {"SetPromptText", "OnReportDataAvailable", "SetStatusText", "UpdateVXIRCStatusErrorMsg"}},
    };
    for (const PreconditionCase& c : cases) {
        SCOPED_TRACE(c.number);
        // A reference is needed: the simulator's own list is changed, which the driver then reads.
        auto& conditions = *Objects().measurement->status->conditions;
        conditions.numbers = {c.number};
        // The status is made new and its flags set to good, so a flag found false afterwards was
        // cleared by this number.
        driver->m_status = RuvavLMFStatus();
        driver->m_status.onRetro = driver->m_status.validDistance = true;
        driver->m_status.initialized = driver->m_status.laserWarmedUp = true;
        driver->weatherSource = c.weatherSource;
        // In the last 200066 row the weather set-up counts as already open. The box is still
        // expected there; the switch to manual weather has its own test below.
        driver->SetWeatherSetUpInProgress(c.setUpOpen);
        callback.calls.clear();
        MessageBoxScript boxes;
        driver->ReportLmfMeasurementPreconditions();
        EXPECT_EQ(BeamAsOne(callback.Names()), c.calls);
        EXPECT_EQ(driver->m_status.initialized, c.number != 200004);
        EXPECT_EQ(driver->m_status.laserWarmedUp, c.number != 200018);
        EXPECT_EQ(driver->m_status.validDistance, c.number != 200001 && c.number != 200071);
        // 200001 and 200004 have flags of their own and leave no line in the status text; the
        // other numbers add one.
        EXPECT_EQ(driver->m_status.statusText.isEmpty(), c.number == 200001 || c.number == 200004);
        EXPECT_EQ(boxes.Boxes().size(), c.number == 200066 && c.weatherSource == 1 ? 1 : 0);
        driver->SetWeatherSetUpInProgress(false);
        // The list belongs to the simulator, so a number left in it would be reported again by a
        // later read.
        conditions.numbers.clear();
    }
}

// The ATS-L with its weather operations recorded, the switch answering as told.
class WeatherRecordingAtsl : public RuvavLMFATSLLowLevel {
public:
    using RuvavLMFATSLLowLevel::RuvavLMFATSLLowLevel;
    // The requested kind is recorded and left unchanged, and the answer comes from switches, so a
    // refusal can be played without a station that really refuses.
    bool SetWeatherSource(int& kind, QString&) override {
        calls.append(QStringLiteral("SetWeatherSource %1").arg(kind));
        return switches;
    }
    // The arguments come as temperature, pressure, humidity, and the record keeps that order:
    // "SetWeather 18.5 745 51" means humidity 51.
    bool SetWeather(const double& t, const double& p, const double& h, QStringList&) override {
        calls.append(QStringLiteral("SetWeather %1 %2 %3").arg(t).arg(p).arg(h));
        return true;
    }
    // Recording in place of the real dialog keeps the test from waiting for an operator.
    void PopWeatherManualInputDlg() override { calls.append(QStringLiteral("manual dialog")); }

    bool switches = true;
    QStringList calls;
};

TEST_P(LmfAtsEventTest, AFailedStationSwitchesToManualWeatherWithHumidity51) {
    // The failed station is set up once for both passes and removed after the loop.
    Objects().measurement->status->conditions->numbers = {200066};
    for (const bool switches : {true, false}) {
        SCOPED_TRACE(switches);
        // A new ATS-L is made for each pass, whatever driver the row names, so its calls start
        // empty. It gets its own tracker connection, which it needs to read the preconditions.
        WeatherRecordingAtsl atsl(&callback);
        atsl.m_pLmfTracker = ConnectInDriverUnits(QString::fromLatin1(GetParam().simulator));
        atsl.switches = switches;
        // The switch is tried because the driver relies on the station; 200066 under manual
        // weather has no such follow-up in the table above.
        atsl.weatherSource = TrackerLowLevel::weatherInternal;
        // Temperature and pressure of the manual record must come back in SetWeather, which shows
        // that just the humidity is replaced, by 51.
        atsl.manualWeather.SetTemperature(18.5f);
        atsl.manualWeather.SetPressure(745.0f);
        MessageBoxScript boxes;
        atsl.ReportLmfMeasurementPreconditions();
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].icon, UINT(MB_ICONERROR));
        // Values are set only after the switch succeeded. The dialog opens either way, so the
        // operator can still enter the weather when the switch was refused.
        const QStringList expected = switches
                                         ? QStringList{QStringLiteral("SetWeatherSource 0"),
                                                       QStringLiteral("SetWeather 18.5 745 51"),
                                                       QStringLiteral("manual dialog")}
                                         : QStringList{QStringLiteral("SetWeatherSource 0"),
                                                       QStringLiteral("manual dialog")};
        EXPECT_EQ(atsl.calls, expected);
    }
    Objects().measurement->status->conditions->numbers.clear();
}

// One status value with the driver's flags before it, and what must hold after it;
// stopsMeasurement and closingCloud tell which further actions are expected.
struct StatusCase {
    short status;
    bool measuring;
    bool scanning;
    bool validDistance; // after
    bool stopsMeasurement;
    bool closingCloud;
};

TEST_P(LmfAtsEventTest, TheMeasurementStatusSetsTheFlagsAndClosesAScan) {
    // Status 1 starts measuring. Status 2 stops the measurement and, like 3, makes the distance
    // invalid. Status 0 closes a scan with a cloud, but sends none if no scan was running. Status
    // 7 is unknown and must change nothing.
    const StatusCase cases[] = {
        {1, false, false, true, false, false}, {2, true, false, false, true, false},
        {3, false, true, false, false, false}, {0, false, true, true, false, true},
        {0, false, false, true, false, false}, {7, true, true, true, false, false},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("status %1 measuring %2 scanning %3")
                         .arg(c.status)
                         .arg(c.measuring)
                         .arg(c.scanning)
                         .toStdString());
        // The distance starts valid, so the false expected for 2 and 3 has to come from the event.
        driver->m_status.validDistance = true;
        driver->m_bMeasuring = c.measuring;
        driver->m_bAreaScanActive = c.scanning;
        driver->m_searchState = 0;
        sim->ClearLog();
        callback.calls.clear();
        Raise(Objects().measurement->status, LmfMeasurementStatusEvents::kIid,
              LmfMeasurementStatusEvents::Changed,
              {sim::Obj(Objects().measurement->status), EventArg(c.status)});
        EXPECT_EQ(driver->m_status.validDistance, c.validDistance);
        // Status 7 keeps the flag as it was, here true; 2 must take it down, and 1 must raise it
        // from false.
        EXPECT_EQ(driver->m_bMeasuring, c.status == 1 || (c.status == 7 && c.measuring));
        EXPECT_EQ(sim->Log().contains(QStringLiteral("LmfMeasurement.StopMeasurement")),
                  c.stopsMeasurement);
        EXPECT_EQ(callback.Count("OnScannerMeasurementForVX"), c.closingCloud ? 1 : 0);
        // Status 0 also marks the search as done, with the same 1 that a successful command end
        // sets; the other values leave it at 0.
        EXPECT_EQ(driver->m_searchState, c.status == 0 ? 1 : 0);
        // Statuses 0, 2 and 3 update the beam once each, while 1 and 7 leave the beam alone.
        EXPECT_EQ(BeamAsOne(callback.Names()).count(QStringLiteral("UpdateBeamState")),
                  c.status == 0 || c.status == 2 || c.status == 3 ? 1 : 0);
        if (c.status != 7) {
            // The rows with status 3 and 0 begin with a scan running and expect it ended, though
            // only 0 sends the closing cloud.
            EXPECT_EQ(driver->m_bAreaScanActive, c.status == 1 && c.scanning);
        }
    }
}

struct SupplyCase {
    qint32 kind;
    double battery;
    QString reported;
};

TEST_P(LmfAtsEventTest, ThePowerSupplyReportsItsLevelAndMainsAs110) {
    // Kind 0 is mains and is reported as 110, a value above any real percentage, whatever the
    // battery holds: 42 gives "110|110". The other kinds pass the battery's level through,
    // fractions included, as 57.5 shows.
    const SupplyCase cases[] = {
        {0, 42.0, QStringLiteral("110|110")},
        {1, 42.0, QStringLiteral("42|42")},
        {2, 57.5, QStringLiteral("57.5|57.5")},
        {3, 5.0, QStringLiteral("5|5")},
    };
    for (const SupplyCase& c : cases) {
        SCOPED_TRACE(c.kind);
        sim->SetBattery(c.battery);
        // The battery's own event is delivered and its report cleared first, so the one line
        // expected below comes from the change of supply.
        Deliver();
        callback.calls.clear();
        sim->SetSupplyKind(c.kind);
        Deliver();
        EXPECT_EQ(Lines("OnBatteryStatus"), QStringList{c.reported});
    }
    callback.calls.clear();
    // The last row left the supply at kind 3, which reports the battery, so the new level arrives
    // as 30 and not as 110.
    sim->SetBattery(30.0);
    Deliver();
    EXPECT_EQ(Lines("OnBatteryStatus"), QStringList{QStringLiteral("30|30")})
        << "the battery's event runs the same update";
}

// Every row of the driver table runs all the event tests; differences between the drivers are
// handled inside the tests, as with the feature scan.
INSTANTIATE_TEST_SUITE_P(Rows, LmfAtsEventTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

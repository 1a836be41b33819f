// The AT960/930's event sinks as the driver and its host receive them, the
// connections the start-up makes and ends, the initialisation's wait, and
// LMF failures that no handler of an operation catches.
#include "kestrane/core/alarms.h"
#include "lmf9x0fixture.h"

#include <cmath>

using namespace lmf;

namespace {

constexpr qint32 kNotInitialized = 200004;

struct SinkCase {
    const char* name;
    int mode; // the host's interaction mode
    std::function<void(Lmf9x0Test&, RuvavLMFLowLevel&)> before;
    std::function<void(Lmf9x0Test&)> raise;
    std::function<void(Lmf9x0Test&, RuvavLMFLowLevel&, const MessageBoxScript&)> check;
};

// The tracker's own event with its sender first.
std::function<void(Lmf9x0Test&)> TrackerEvent(int dispid, EventArgs more) {
    return [=](Lmf9x0Test& t) {
        EventArgs args{sim::Obj(t.Objects().tracker)};
        args.append(more);
        t.Raise(t.Objects().tracker, LmfTrackerEvents::kAt9x0Iid, dispid, args);
    };
}

std::function<void(Lmf9x0Test&)> TrackingState(short state) {
    return [=](Lmf9x0Test& t) {
        const auto status = t.Objects().measurement->status;
        t.Raise(status, LmfMeasurementStatusEvents::kIid, LmfMeasurementStatusEvents::Changed,
                {sim::Obj(status), EventArg(state)});
    };
}

std::function<void(Lmf9x0Test&)> Inclination(double firstArcSeconds, double secondArcSeconds) {
    return [=](Lmf9x0Test& t) {
        t.sim->SetInclination(firstArcSeconds / 3600.0, secondArcSeconds / 3600.0);
        Lmf9x0Test::Deliver();
    };
}

void ExpectBoxes(const MessageBoxScript& boxes, int count) {
    EXPECT_EQ(int(boxes.Boxes().size()), count);
}

} // namespace

TEST_F(Lmf9x0Test, EachSinkEventReachesTheDriverAsDescribed) {
    const EventArg none = sim::NoObj();
    const EventArg failed = Exception(kNotInitialized);
    const auto noBefore = [](Lmf9x0Test&, RuvavLMFLowLevel&) {};
    const auto completion = [](int RuvavLMFLowLevel::*state, int expected, int boxes) {
        return [=](Lmf9x0Test&, RuvavLMFLowLevel& d, const MessageBoxScript& script) {
            EXPECT_EQ(d.*state, expected);
            ExpectBoxes(script, boxes);
        };
    };
    const auto running = [](int RuvavLMFLowLevel::*state) {
        return [=](Lmf9x0Test&, RuvavLMFLowLevel& d) { d.*state = 0; };
    };
    const auto levelState = [](int expected, double levelX) {
        return [=](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript& boxes) {
            EXPECT_EQ(d.alarms->levelMonitorStatus, expected);
            if (!std::isnan(levelX)) {
                EXPECT_DOUBLE_EQ(std::round(d.alarms->GetLevelX() * 1e6) / 1e6, levelX);
                EXPECT_EQ(t.callback.Count("UpdateVXIRCStatus"), 1);
            } else {
                EXPECT_FALSE(d.alarms->HasReading(Alarms::levelX));
                EXPECT_EQ(t.callback.Count("UpdateVXIRCStatus"), 0);
            }
            ExpectBoxes(boxes, 0);
        };
    };
    const auto warning = [](qint32 number) {
        return [=](Lmf9x0Test& t) {
            t.sim->RaiseWarning(number);
            Lmf9x0Test::Deliver();
        };
    };
    const double noLevelCheck = std::nan("");
    const QList<SinkCase> cases = {
        {"InitializeFinished", 0,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) {
             d.initializePending = true;
             d.m_Status.initialized = false;
         },
         TrackerEvent(LmfTrackerEvents::InitializeFinished, {none}),
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript& boxes) {
             EXPECT_FALSE(d.initializePending);
             EXPECT_TRUE(d.m_Status.initialized);
             EXPECT_EQ(t.ReportLines(), QStringList{"Tracker Initialization Completed"});
             ExpectBoxes(boxes, 0);
         }},
        {"InitializeFinished with an exception, mode 2", 2,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) {
             d.initializePending = true;
             d.m_Status.initialized = false;
         },
         TrackerEvent(LmfTrackerEvents::InitializeFinished, {failed}),
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript& boxes) {
             EXPECT_FALSE(d.initializePending);
             EXPECT_FALSE(d.m_Status.initialized);
             EXPECT_EQ(t.ReportLines(),
                       QStringList({"Not initialized", "The tracker has not been initialized.",
                                    "Initialize the tracker."}));
             ExpectBoxes(boxes, 1);
         }},
        {"PositionToFinished", 0, running(&RuvavLMFLowLevel::positionToState),
         TrackerEvent(LmfTrackerEvents::PositionToFinished, {EventArg(0.0), none}),
         completion(&RuvavLMFLowLevel::positionToState, 1, 0)},
        {"PositionToFinished with an exception", 0, running(&RuvavLMFLowLevel::positionToState),
         TrackerEvent(LmfTrackerEvents::PositionToFinished, {EventArg(0.0), failed}),
         completion(&RuvavLMFLowLevel::positionToState, 2, 1)},
        {"PositionToFinished with an exception, mode 2", 2,
         running(&RuvavLMFLowLevel::positionToState),
         TrackerEvent(LmfTrackerEvents::PositionToFinished, {EventArg(0.0), failed}),
         completion(&RuvavLMFLowLevel::positionToState, 2, 0)},
        {"PositionToTargetFinished", 0, running(&RuvavLMFLowLevel::positionToState),
         TrackerEvent(LmfTrackerEvents::PositionToTargetFinished, {EventArg(0.0), none}),
         completion(&RuvavLMFLowLevel::positionToState, 0, 0)},
        {"PositionToTargetFinished with an exception", 0,
         running(&RuvavLMFLowLevel::positionToState),
         TrackerEvent(LmfTrackerEvents::PositionToTargetFinished, {EventArg(0.0), failed}),
         completion(&RuvavLMFLowLevel::positionToState, 2, 1)},
        {"GoHomePositionFinished", 0, running(&RuvavLMFLowLevel::goHomeState),
         TrackerEvent(LmfTrackerEvents::GoHomePositionFinished, {none}),
         completion(&RuvavLMFLowLevel::goHomeState, 1, 0)},
        {"GoHomePositionFinished with an exception", 0, running(&RuvavLMFLowLevel::goHomeState),
         TrackerEvent(LmfTrackerEvents::GoHomePositionFinished, {failed}),
         completion(&RuvavLMFLowLevel::goHomeState, 2, 0)},
        {"GetDirectionFinished with an exception", 0, running(&RuvavLMFLowLevel::getDirectionState),
         TrackerEvent(LmfTrackerEvents::GetDirectionFinished, {EventArg(0.0), failed}),
         completion(&RuvavLMFLowLevel::getDirectionState, 2, 0)},
        {"target search Finished", 0, running(&RuvavLMFLowLevel::targetSearchState),
         [&](Lmf9x0Test& t) {
             t.Raise(t.Objects().search, LmfTargetSearchEvents::kIid,
                     LmfTargetSearchEvents::Finished,
                     {sim::Obj(t.Objects().search), EventArg(0.0), none});
         },
         completion(&RuvavLMFLowLevel::targetSearchState, 1, 0)},
        {"target search Finished with an exception", 0,
         running(&RuvavLMFLowLevel::targetSearchState),
         [&](Lmf9x0Test& t) {
             t.Raise(t.Objects().search, LmfTargetSearchEvents::kIid,
                     LmfTargetSearchEvents::Finished,
                     {sim::Obj(t.Objects().search), EventArg(0.0), failed});
         },
         completion(&RuvavLMFLowLevel::targetSearchState, 2, 1)},
        {"GetInclinationToGravityFinished with an exception", 0,
         running(&RuvavLMFLowLevel::gravityState),
         [&](Lmf9x0Test& t) {
             const auto sensor = t.Objects().inclination;
             t.Raise(sensor, LmfInclinationSensorEvents::kIid,
                     LmfInclinationSensorEvents::GetInclinationToGravityFinished,
                     {sim::Obj(sensor), none, failed});
         },
         completion(&RuvavLMFLowLevel::gravityState, 2, 0)},
        {"warning 200023", 0, noBefore, warning(200023),
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript& boxes) {
             EXPECT_EQ(d.alarms->levelMonitorStatus, 1);
             EXPECT_EQ(t.callback.Count("UpdateVXIRCStatus"), 1);
             EXPECT_EQ(t.callback.CallsOf("BeepUser")[0].args, QStringList{"16"});
             ExpectBoxes(boxes, 0);
         }},
        {"warning 200037, level compensation off", 0, noBefore, warning(200037),
         [](Lmf9x0Test& t, RuvavLMFLowLevel&, const MessageBoxScript& boxes) {
             ASSERT_EQ(boxes.Boxes().size(), 1);
             EXPECT_TRUE(boxes.Boxes()[0].text.endsWith('\n')) << "an empty third line";
             EXPECT_EQ(boxes.Boxes()[0].icon, UINT(MB_ICONWARNING));
             EXPECT_EQ(t.ReportLines().size(), 4);
             EXPECT_FALSE(AppLog::TakeRecentLines().join('\n').contains("SetLevelCompOn"));
         }},
        {"warning 200037, level compensation on", 0,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) { d.levelCompOn = true; }, warning(200037),
         [](Lmf9x0Test& t, RuvavLMFLowLevel&, const MessageBoxScript& boxes) {
             ASSERT_EQ(boxes.Boxes().size(), 1);
             EXPECT_TRUE(boxes.Boxes()[0].text.contains("OTG was on when the release was opened."));
             EXPECT_TRUE(t.ReportLines()[2].startsWith("OTG was on"));
             EXPECT_TRUE(t.sim->Log().contains("LmfInclinationSensor.InclinationToGravityResult"))
                 << "the level compensation switched off";
         }},
        {"warning 200037, mode 2", 2, noBefore, warning(200037),
         [](Lmf9x0Test&, RuvavLMFLowLevel&, const MessageBoxScript& boxes) {
             ExpectBoxes(boxes, 0);
         }},
        {"warning 200097", 0, noBefore, warning(200097),
         [](Lmf9x0Test&, RuvavLMFLowLevel&, const MessageBoxScript& boxes) {
             ExpectBoxes(boxes, 1);
         }},
        {"warning 200097, mode 2", 2, noBefore, warning(200097),
         [](Lmf9x0Test& t, RuvavLMFLowLevel&, const MessageBoxScript& boxes) {
             ExpectBoxes(boxes, 0);
             EXPECT_EQ(t.ReportLines().size(), 4);
         }},
        {"preconditions with 200018", 0, noBefore,
         [](Lmf9x0Test& t) {
             t.sim->SetLaserWarmedUp(false);
             Lmf9x0Test::Deliver();
         },
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript&) {
             EXPECT_FALSE(d.m_Status.laserWarmedUp);
             EXPECT_TRUE(t.ReportLines().contains("Laser warming up"));
             EXPECT_EQ(d.m_Status.statusText, QStringLiteral("Laser warming up\n"));
         }},
        {"preconditions without 200018", 0,
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d) {
             t.sim->SetLaserWarmedUp(false);
             Lmf9x0Test::Deliver();
             t.callback.calls.clear();
             ASSERT_FALSE(d.m_Status.laserWarmedUp);
         },
         [](Lmf9x0Test& t) {
             t.sim->SetLaserWarmedUp(true);
             Lmf9x0Test::Deliver();
         },
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript&) {
             EXPECT_TRUE(d.m_Status.laserWarmedUp);
             EXPECT_TRUE(d.m_Status.statusText.isEmpty());
             EXPECT_TRUE(t.ReportLines().isEmpty());
         }},
        {"tracking state 1", 0, noBefore, TrackingState(1),
         [](Lmf9x0Test&, RuvavLMFLowLevel& d, const MessageBoxScript&) {
             EXPECT_TRUE(d.continuousMeasuring);
         }},
        {"tracking state 2 while measuring", 0,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) { d.continuousMeasuring = true; }, TrackingState(2),
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript&) {
             EXPECT_FALSE(d.continuousMeasuring);
             EXPECT_FALSE(d.m_Status.validDistance);
             EXPECT_TRUE(t.sim->Log().contains("LmfMeasurement.StopMeasurement"));
             EXPECT_EQ(t.callback.Count("OnBeamBroken"), 1);
         }},
        {"tracking state 3", 0, noBefore, TrackingState(3),
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript&) {
             EXPECT_FALSE(d.m_Status.validDistance);
             EXPECT_FALSE(t.sim->Log().contains("LmfMeasurement.StopMeasurement"));
             EXPECT_EQ(t.callback.Count("OnBeamBroken"), 1);
         }},
        {"tracking state 0", 0,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) {
             d.m_Status.validDistance = false;
             d.targetSearchState = 0;
             d.positionToState = 0;
         },
         TrackingState(0),
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript&) {
             EXPECT_TRUE(d.m_Status.validDistance);
             EXPECT_EQ(d.targetSearchState, 1);
             EXPECT_EQ(d.positionToState, 1);
             EXPECT_EQ(t.callback.Count("OnBeamValidIFMDistance"), 1);
         }},
        {"inclination on firmware 1.0", 0,
         [](Lmf9x0Test& t, RuvavLMFLowLevel&) {
             t.sim->SetFirmware(QStringLiteral("1.0.0.9"), QStringLiteral("1.0"), true);
         },
         Inclination(3, 4), levelState(3, noLevelCheck)},
        {"inclination out of the measurable range", 0,
         [](Lmf9x0Test& t, RuvavLMFLowLevel&) {
             t.Objects().inclination->monitoring->outsideMeasurable->value = true;
             t.Objects().inclination->monitoring->outsideAccurate->value = true;
         },
         Inclination(3, 4), levelState(2, noLevelCheck)},
        {"inclination out of the accurate range", 0,
         [](Lmf9x0Test& t, RuvavLMFLowLevel&) {
             t.Objects().inclination->monitoring->outsideAccurate->value = true;
         },
         Inclination(3, 4), levelState(1, noLevelCheck)},
        {"inclination of 3 and 4 arc seconds", 0, noBefore, Inclination(3, 4), levelState(0, 5.0)},
        {"MeasurementArrived with an exception", 0,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) {
             d.Messenger().SetTimer(LMFWindowsMessenger::kPointTimer, 100);
         },
         [&](Lmf9x0Test& t) {
             const auto measurement = t.Objects().measurement;
             t.Raise(measurement, LmfMeasurementEvents::kIid,
                     LmfMeasurementEvents::MeasurementArrived,
                     {sim::Obj(measurement), none, Exception(200071)});
         },
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript& boxes) {
             EXPECT_FALSE(d.Messenger().KillTimer(LMFWindowsMessenger::kPointTimer));
             EXPECT_EQ(t.ReportLines(),
                       QStringList({"No target", "The beam does not reach a target.",
                                    "Check the line of sight."}));
             EXPECT_EQ(t.callback.CallsOf("SendUnsolicitedMeasurementNotificationToVXIRC").size(),
                       1);
             ExpectBoxes(boxes, 0);
         }},
        {"MeasurementArrived without results", 0,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) {
             d.Messenger().SetTimer(LMFWindowsMessenger::kPointTimer, 100);
         },
         [&](Lmf9x0Test& t) {
             const auto measurement = t.Objects().measurement;
             t.Raise(measurement, LmfMeasurementEvents::kIid,
                     LmfMeasurementEvents::MeasurementArrived, {sim::Obj(measurement), none, none});
         },
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript& boxes) {
             // The waiting point goes on waiting for its result.
             EXPECT_FALSE(d.measurementFailed);
             EXPECT_TRUE(d.Messenger().KillTimer(LMFWindowsMessenger::kPointTimer));
             EXPECT_TRUE(t.callback.calls.isEmpty());
             ExpectBoxes(boxes, 0);
         }},
        {"the meteo station's values", 0, noBefore,
         [](Lmf9x0Test& t) {
             t.sim->SetWeather(22.0, 755.0, 48.0);
             Lmf9x0Test::Deliver();
         },
         [](Lmf9x0Test&, RuvavLMFLowLevel& d, const MessageBoxScript&) {
             EXPECT_EQ(d.weatherSource, TrackerLowLevel::weatherInternal);
             EXPECT_FLOAT_EQ(d.internalWeather.GetTemperature(), 22.0f);
             EXPECT_FLOAT_EQ(d.internalWeather.GetPressure(), 755.0f);
             EXPECT_FLOAT_EQ(d.internalWeather.GetHumidity(), 48.0f);
         }},
        {"the remote control's second button", 0, noBefore,
         [](Lmf9x0Test& t) {
             t.sim->PressTrigger(QStringLiteral("Remote Control"), 1);
             Lmf9x0Test::Deliver();
         },
         [](Lmf9x0Test& t, RuvavLMFLowLevel&, const MessageBoxScript&) {
             EXPECT_EQ(t.callback.Count("OnTriggerButton2Pressed"), 1);
         }},
        {"a null target", 0, noBefore,
         [](Lmf9x0Test& t) {
             const auto targets = t.Objects().targets;
             t.Raise(targets, LmfTargetsEvents::kIid, LmfTargetsEvents::SelectedChanged,
                     {sim::Obj(targets), sim::NoObj()});
         },
         [](Lmf9x0Test& t, RuvavLMFLowLevel&, const MessageBoxScript&) {
             EXPECT_EQ(t.callback.Names(), QStringList{"OnBeamBroken"});
         }},
        {"the connection lost while terminating", 0,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) { d.terminating = true; },
         TrackerEvent(LmfTrackerEvents::Disconnected, {none}),
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript& boxes) {
             EXPECT_FALSE(d.lmfTracker);
             EXPECT_FALSE(d.m_Status.started);
             EXPECT_FALSE(QuitMessagePosted());
             EXPECT_TRUE(t.ReportLines().isEmpty());
             ExpectBoxes(boxes, 0);
         }},
        {"the connection lost unexpectedly", 0, noBefore,
         TrackerEvent(LmfTrackerEvents::Disconnected, {none}),
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d, const MessageBoxScript& boxes) {
             EXPECT_TRUE(d.lmfTracker);
             EXPECT_FALSE(d.m_Status.started);
             EXPECT_TRUE(QuitMessagePosted());
             EXPECT_EQ(t.ReportLines(),
                       QStringList({"Tracker Connection Lost",
                                    "Cable or WiFi connection should be checked."}));
             ASSERT_EQ(boxes.Boxes().size(), 1);
             EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Tracker Connection Lost"));
         }},
        {"the connection lost unexpectedly, mode 2", 2, noBefore,
         TrackerEvent(LmfTrackerEvents::Disconnected, {none}),
         [](Lmf9x0Test& t, RuvavLMFLowLevel&, const MessageBoxScript& boxes) {
             EXPECT_TRUE(QuitMessagePosted());
             EXPECT_EQ(t.ReportLines().size(), 2);
             ExpectBoxes(boxes, 0);
         }},
    };
    for (const SinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartOnSimulator();
        callback.userInteractionMode = c.mode;
        c.before(*this, *driver);
        callback.calls.clear();
        sim->ClearLog();
        AppLog::TakeRecentLines();
        MessageBoxScript boxes;
        c.raise(*this);
        c.check(*this, *driver, boxes);
    }
}

// ---- The start-up's connections --------------------------------------------------------------

TEST_F(Lmf9x0Test, DisconnectEndsEachConnectionWithItsOwnCookieAndNothingHearsAfter) {
    StartOnSimulator();
    const auto made = driver->SinkConnections();
    ASSERT_EQ(made.size(), 19u);
    EXPECT_TRUE(driver->DisconnectTracker());
    EXPECT_TRUE(driver->DisconnectTracker());
    EXPECT_EQ(Advised(QStringLiteral("unadvise")),
              Iids({LmfTargetsEvents::kIid, LmfTrackerEvents::kAt9x0Iid,
                    LmfMeasurementConditionsEvents::kIid, LmfMeasurementEvents::kIid,
                    LmfCustomTriggerProfileEvents::kIid, LmfMeasurementStatusEvents::kIid,
                    LmfMeasurementProfilesEvents::kIid, LmfTargetSearchEvents::kIid,
                    LmfMeteoStationEvents::kIid, LmfTriggersEvents::kIid,
                    LmfBoolSettingEvents::kIid, LmfStateFlagEvents::kIid, LmfStateFlagEvents::kIid,
                    LmfInclinationMonitoringEvents::kIid, LmfInclinationSensorEvents::kIid,
                    LmfBubbleReadoutEvents::kIid, LmfPowerSupplyKindEvents::kIid,
                    LmfBatteryEvents::kIid}));
    QList<int> expected(18, 0);
    expected.append(1); // the camera dialog's stays until the driver goes
    EXPECT_EQ(SinksAtSources(made), expected);
    EXPECT_TRUE(driver->sinksAdvised);

    sim->RaiseWarning(200097);
    sim->SetBattery(40.0);
    sim->SetInclination(0.001, 0.001);
    Deliver();
    EXPECT_TRUE(callback.calls.isEmpty());
}

TEST_F(Lmf9x0Test, ARestartJoinsEachSinkOnce) {
    StartOnSimulator();
    ASSERT_TRUE(driver->StartTracker()) << "again, without a disconnection";
    EXPECT_EQ(SinksAtSources(driver->SinkConnections()),
              QList<int>(int(driver->SinkConnections().size()), 1));
    EXPECT_TRUE(driver->DisconnectTracker());
    ASSERT_TRUE(driver->StartTracker());
    const auto made = driver->SinkConnections();
    EXPECT_EQ(made.size(), 19u);
    EXPECT_EQ(SinksAtSources(made), QList<int>(int(made.size()), 1));

    callback.calls.clear();
    callback.userInteractionMode = 2;
    sim->RaiseWarning(200097);
    Deliver();
    EXPECT_EQ(callback.Count("SetPromptText"), 1);
}

TEST_F(Lmf9x0Test, TheDestructorEndsEveryConnectionTheCameraDialogsToo) {
    StartOnSimulator();
    const auto made = driver->SinkConnections();
    driver.reset();
    EXPECT_EQ(SinksAtSources(made), QList<int>(int(made.size()), 0));
    sim->CloseCameraDialog();
    sim->RaiseWarning(200097);
    Deliver();
    EXPECT_TRUE(callback.calls.isEmpty());
}

// ---- The initialisation ----------------------------------------------------------------------

struct InitCase {
    const char* name;
    std::function<void(Lmf9x0Test&)> arrange;
    bool result;
    bool waited;
    bool pending; // initializePending afterwards
    int boxes;
};

TEST_F(Lmf9x0Test, InitTrackerWaitsForItsEventUnlessStoppedOrFailed) {
    const QList<InitCase> cases = {
        {"ended by the event",
         [](Lmf9x0Test& t) { t.sim->SetDuration(QStringLiteral("Initialize"), 2000); }, true, true,
         false, 0},
        {"ended by the event with an exception",
         [](Lmf9x0Test& t) {
             t.sim->FailNextCompletion(QStringLiteral("Initialize"), kNotInitialized);
         },
         true, true, false, 1},
        {"ended by the operator", [](Lmf9x0Test& t) { t.callback.operatorStops = true; }, false,
         true, true, 0},
        {"after a null exception",
         [](Lmf9x0Test& t) {
             t.sim->FailNext(QStringLiteral("LmfTracker.Initialize"), SimFailure::NullException);
             t.callback.operatorStops = true;
         },
         false, true, true, 0},
        {"an LMF exception",
         [](Lmf9x0Test& t) {
             t.sim->FailNext(QStringLiteral("LmfTracker.Initialize"), SimFailure::LmfException,
                             E_FAIL, kNotInitialized);
         },
         false, false, true, 0},
        {"a COM error",
         [](Lmf9x0Test& t) {
             t.sim->FailNext(QStringLiteral("LmfTracker.Initialize"), SimFailure::ComError);
         },
         false, false, true, 1},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartOnSimulator();
        c.arrange(*this);
        MessageBoxScript boxes;
        EXPECT_EQ(driver->InitTracker(), c.result);
        EXPECT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), c.waited ? 1 : 0);
        EXPECT_EQ(driver->initializePending, c.pending);
        EXPECT_EQ(int(boxes.Boxes().size()), c.boxes);
    }
}

// ---- LMF failures no handler of the operation catches -------------------------------------------

struct UnguardedCase {
    const char* name;
    const char* member;
    SimFailure kind;
    std::function<bool(Lmf9x0Test&, RuvavLMFLowLevel&)> operation;
    int reportLines;
};

TEST_F(Lmf9x0Test, AnLmfFailureNoHandlerCatchesIsReportedAndAnswersFalse) {
    const QList<UnguardedCase> cases = {
        {"FetchControllerData, COM error", "LmfTracker.PowerSource", SimFailure::ComError,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) {
             int level = 0, state = 0;
             return d.FetchControllerData(level, state);
         },
         3},
        {"ReadPartTemperature, LMF exception", "LmfTracker.MeteoStation", SimFailure::LmfException,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) {
             double value = 0.0;
             const bool read = d.ReadPartTemperature(value);
             EXPECT_DOUBLE_EQ(value, -42.0);
             return read;
         },
         3},
        {"GetSysInfo, another failure", "LmfTracker.SerialNumber", SimFailure::Other,
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) {
             QStringList lines;
             return d.GetSysInfo(lines);
         },
         0},
        {"an event handler, COM error", "LmfInclinationMonitoring.CurrentInclination",
         SimFailure::ComError,
         [](Lmf9x0Test& t, RuvavLMFLowLevel& d) {
             t.sim->SetInclination(0.001, 0.001);
             Lmf9x0Test::Deliver();
             EXPECT_EQ(d.alarms->levelMonitorStatus, 0);
             return false;
         },
         3},
    };
    for (const UnguardedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartOnSimulator();
        AppLog::TakeRecentLines();
        sim->FailNext(QString::fromUtf8(c.member), c.kind, E_FAIL, kNotInitialized);
        EXPECT_FALSE(c.operation(*this, *driver));
        EXPECT_EQ(ReportLines().size(), c.reportLines);
        if (c.reportLines == 0) {
            EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("GetSysInfo failed"));
        }
        EXPECT_FALSE(QuitMessagePosted());
    }
}

TEST_F(Lmf9x0Test, ReadPartTemperatureTellsTheAlarmsOfALostSensor) {
    StartOnSimulator();
    double value = 0.0;
    sim->SetPartTemperature(21.0, true);
    EXPECT_TRUE(driver->ReadPartTemperature(value));
    EXPECT_DOUBLE_EQ(value, 21.0);
    sim->SetPartTemperature(21.0, false);
    EXPECT_FALSE(driver->ReadPartTemperature(value));
    EXPECT_DOUBLE_EQ(value, -42.0);
    EXPECT_DOUBLE_EQ(driver->alarms->GetPartTemperature(), -100.0);
}

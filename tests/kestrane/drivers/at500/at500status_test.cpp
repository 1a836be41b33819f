// The AT500's measurement status, unmet conditions and power supply, driven
// by the simulated tracker's events after a start-up, and its short
// operations: initialisation, stop, power lock and the level monitor.
#include "at500startfixture.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "vendor/lmf/lmfenums.h"

// Adds a started driver to the start-up fixture. The tests change the simulator's state, deliver
// the events, and then compare the driver's flags with the host's calls.
class At500StatusTest : public At500StartTest {
protected:
    void Start() {
        driver->SetRunInSimulation();
        ASSERT_TRUE(driver->StartTracker());
        // Calls and log entries of the start are dropped, so the counts in the tests begin at
        // zero.
        callback.calls.clear();
        sim->ClearLog();
    }
    // Two steps are needed: the first delivers the simulator's queued events, and the second runs
    // what their handling has posted to Qt objects.
    static void Deliver() {
        DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    // Gathers the beam reports by their common prefix, so a test can count them without naming the
    // kind.
    QStringList BeamReports() const {
        QStringList names;
        for (const QString& name : callback.Names())
            if (name.startsWith(QStringLiteral("OnBeam")))
                names.append(name);
        return names;
    }
};

TEST_F(At500StatusTest, TheMeasurementStatusFollowsTheTrackersEvents) {
    struct Case {
        const char* name;
        short from, to;
        bool running; // an LMF measurement runs
        bool runningAfter, validDistance, stopped;
    };
    // Each from differs from its to, so that the second Change is a real one. Statuses 2 and 3
    // behave alike: the distance becomes invalid, and a measurement is stopped only if one was
    // running.
    const Case cases[] = {
        {"0, running", 2, 0, true, false, true, false},
        {"1", 0, 1, false, true, true, false},
        {"2, running", 0, 2, true, false, false, true},
        {"2, idle", 0, 2, false, false, false, false},
        {"3, running", 0, 3, true, false, false, true},
        {"3, idle", 0, 3, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Start();
        Status().Change(c.from);
        Deliver();
        // Set only after the first status has been delivered, because handling that event changes
        // the same fields. The values checked below are then the work of the second change.
        driver->m_bLmfMeasurementInProgress = c.running;
        driver->m_nTargetSearchState = 0;
        driver->m_nPositionToState = 0;
        callback.calls.clear();
        sim->ClearLog();
        Status().Change(c.to);
        Deliver();
        EXPECT_EQ(driver->m_bLmfMeasurementInProgress, c.runningAfter);
        EXPECT_EQ(driver->m_Status.validDistance, c.validDistance);
        EXPECT_EQ(sim->Log().contains(QStringLiteral("LmfMeasurement.StopMeasurement")), c.stopped);
        // Status 1 reports no beam state; each other status reports exactly one.
        EXPECT_EQ(BeamReports().size(), c.to == 1 ? 0 : 1);
        // Status 0 moves both motion states from 0 to 1, the value that marks them as done; the
        // other statuses leave them alone.
        EXPECT_EQ(driver->m_nTargetSearchState, c.to == 0 ? 1 : 0);
        EXPECT_EQ(driver->m_nPositionToState, c.to == 0 ? 1 : 0);
    }
    // A lock ends no end a stopped move still owes: only that end does.
    Status().Change(2);
    Deliver();
    // Status 0 would otherwise write 1 here, as in the table above. This value has to survive it,
    // although the distance becomes valid all the same.
    driver->m_nPositionToState = kLmfMoveCompletionOwed;
    Status().Change(0);
    Deliver();
    EXPECT_TRUE(driver->m_Status.validDistance);
    EXPECT_EQ(driver->m_nPositionToState, kLmfMoveCompletionOwed);
}

TEST_F(At500StatusTest, UnmetConditionsAreReportedAndAdjustTheStatus) {
    Start();
    // A reference, so that assigning numbers below changes the simulator's own list. No event is
    // raised by that; the test calls the reporting method itself.
    auto& conditions = *Status().conditions;
    struct Case {
        const char* name;
        QList<qint32> numbers;
        QStringList report;
        QString impediments;
        int hostErrors;
    };
    const QStringList notInitialized = {"Not initialized", "The tracker has not been initialized.",
                                        "Initialize the tracker."};
    const QStringList noTarget = {"No target", "The beam does not reach a target.",
                                  "Check the line of sight."};
    const QStringList laser = {"Laser warming up", "The laser is not yet ready to measure.",
                               "Wait until it is warm."};
    // 200001 reports nothing, and 200004 is reported but is neither an impediment nor a host
    // error. Every other number adds three report lines, puts its title into the status text and
    // counts one host error, so two conditions give six lines and two errors.
    const QList<Case> cases = {
        {"200001 alone", {200001}, {}, "", 0},
        {"200004", {200004}, notInitialized, "", 0},
        {"200018", {200018}, laser, "Laser warming up\n", 1},
        {"200071", {200071}, noTarget, "No target\n", 1},
        {"T1 and T2",
         {11062, 200037},
         {"Level out of range", "The tracker is not level.", "Level the tracker.",
          "Quick release open", "The quick release was opened.", "Close the release."},
         "Level out of range\nQuick release open\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conditions.numbers = c.numbers;
        // The text grows from call to call, so each case needs a new status. The two flags are
        // then raised so that clearing them can be seen.
        driver->m_Status = RuvavLMFStatus();
        driver->m_Status.onRetro = true;
        driver->m_Status.validDistance = true;
        callback.calls.clear();
        driver->ReportLmfMeasurementPreconditions();
        QStringList report;
        for (const auto& call : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            report.append(call.args.join(QString()).split(QLatin1Char('|')));
        EXPECT_EQ(report, c.report);
        EXPECT_EQ(driver->m_Status.statusText, c.impediments);
        EXPECT_EQ(callback.Count("UpdateVXIRCStatusErrorMsg"), c.hostErrors);
        EXPECT_EQ(driver->m_Status.initialized, !c.numbers.contains(200004));
        EXPECT_EQ(driver->m_Status.laserWarmedUp, !c.numbers.contains(200018));
        // Only these two numbers take the valid distance away, and each time the host gets one
        // beam report for it.
        const bool clearsDistance = c.numbers.contains(200001) || c.numbers.contains(200071);
        EXPECT_EQ(driver->m_Status.validDistance, !clearsDistance);
        EXPECT_EQ(BeamReports().size(), clearsDistance ? 1 : 0);
    }
}

TEST_F(At500StatusTest, AFailedMeteoStationFallsBackToManualWeatherOnlyFromTheStation) {
    Start();
    auto& conditions = *Status().conditions;
    conditions.numbers = {200066};
    // Source 1 is the station, and only then does its failure bring the box and the message about
    // the fallback. With source 0 the weather is already manual, so the condition is merely
    // reported.
    for (const int source : {1, 0}) {
        SCOPED_TRACE(source);
        driver->weatherSource = source;
        callback.calls.clear();
        MessageBoxScript boxes;
        driver->ReportLmfMeasurementPreconditions();
        EXPECT_EQ(boxes.Boxes().size(), source == 1 ? 1 : 0);
        EXPECT_EQ(callback.Count("SetBufferText"), source == 1 ? 1 : 0);
        EXPECT_EQ(callback.Count("OnReportDataAvailable"), 1);
        // The second pass finds two lines because a direct call adds to the text and does not
        // empty it first. The event path does empty it, as the test of the condition list's event
        // shows.
        EXPECT_EQ(driver->m_Status.statusText.count(QLatin1Char('\n')), source == 1 ? 1 : 2);
    }
}

TEST_F(At500StatusTest, PowerEventsReportTheLevelAndMainsAs110) {
    Start();
    struct Case {
        qint32 kind;
        double reported;
    };
    // Kind 0 is mains, reported as 110 whatever the level is; kind 1 reports the level itself,
    // here 80.
    for (const Case& c : {Case{0, 110.0}, Case{1, 80.0}}) {
        SCOPED_TRACE(c.kind);
        sim->SetBattery(80.0, 1);
        sim->SetSupplyKind(c.kind, 1);
        Deliver();
        callback.calls.clear();
        // The level goes to 80.5 and back, so it really changes after the calls were cleared, and
        // the last report belongs to 80.0.
        sim->SetBattery(80.5, 1);
        sim->SetBattery(80.0, 1);
        Deliver();
        const auto reports = callback.CallsOf(QStringLiteral("OnBatteryStatus"));
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last().args,
                  QStringList({QString::number(c.reported), QString::number(c.reported)}));
    }
}

TEST_F(At500StatusTest, ReInitialisationPlainAndFullInToolBarMode) {
    Start();
    sim->SetDuration(QStringLiteral("Initialize"), 1500);
    EXPECT_TRUE(driver->ReInitTracker(false));
    EXPECT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), 0) << "sent, not waited for";
    // Lets the 1500 ms initialisation that was only sent run to its end, so that it cannot overlap
    // the full one below.
    RunFor(2000);

    Units::toolBarModeOn = true;
    callback.calls.clear();
    const quint32 start = Now();
    EXPECT_TRUE(driver->ReInitTracker(true));
    // The switch is shared by the whole program. It goes back right after the call, and since an
    // EXPECT does not return on failure this line is reached either way.
    Units::toolBarModeOn = false;
    EXPECT_GE(Now() - start, 2000u) << "initialisation 1.5 s, then 0.5 s";
    const QStringList names = callback.Names();
    EXPECT_EQ(names.first(), QStringLiteral("OnSetVXIRCBeamStateWaiting"));
    EXPECT_TRUE(names.contains(QStringLiteral("OnBeamValidIFMDistance")));
    EXPECT_TRUE(names.contains(QStringLiteral("ResetStatusPollCount")));
}

TEST_F(At500StatusTest, StopLmfMeasurementAndPowerLock) {
    EXPECT_FALSE(driver->StopLmfMeasurement(true)) << "not connected";
    EXPECT_FALSE(driver->TogglePowerLock(true));
    Start();
    driver->m_bMeasuring = true;
    driver->m_bLmfMeasurementInProgress = true;
    // True asks to keep running: the stop flag goes up and the abort flag stays down. The call
    // with false further below raises the abort flag too.
    EXPECT_TRUE(driver->StopLmfMeasurement(true));
    EXPECT_TRUE(driver->stopFlag);
    EXPECT_FALSE(driver->abortFlag) << "kept running";
    EXPECT_FALSE(driver->m_bLmfMeasurementInProgress);
    EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfMeasurement.StopMeasurement")));
    EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfTargetSearch.Stop")));
    EXPECT_TRUE(driver->StopLmfMeasurement(false));
    EXPECT_TRUE(driver->abortFlag);

    // The third step turns the lock on again after off, so both directions are tested whatever the
    // state at the start was.
    for (const bool on : {true, false, true}) {
        EXPECT_TRUE(driver->TogglePowerLock(on));
        EXPECT_EQ(driver->IsPowerLockOn(), on);
    }
}

TEST_F(At500StatusTest, VelocityDriveOnlyResetsTheMotionStates) {
    Start();
    // Raised by hand so that its reset can be seen. The method returns false even though it has
    // reset the states.
    driver->m_bInitializePending = true;
    int h = 3, v = 4;
    EXPECT_FALSE(driver->VelocityDrive(h, v, false));
    EXPECT_FALSE(driver->m_bInitializePending);
    EXPECT_EQ(driver->m_nGoHomeState, 0);
    EXPECT_EQ(driver->m_nPositionToState, 0);
    EXPECT_EQ(driver->m_nGetDirectionState, 0);
    EXPECT_TRUE(sim->Log().isEmpty()) << "the tracker is not moved";
    // The end a stopped move still owes stays owed: the head may still turn.
    driver->m_nGoHomeState = kLmfMoveCompletionOwed;
    EXPECT_FALSE(driver->VelocityDrive(h, v, false));
    EXPECT_EQ(driver->m_nGoHomeState, kLmfMoveCompletionOwed);
    EXPECT_EQ(driver->m_nPositionToState, 0);
}

// A driver whose level measurement answers as the test says.
class LevelDriver : public RuvavLMFAT500LowLevel {
public:
    using RuvavLMFAT500LowLevel::RuvavLMFAT500LowLevel;
    int measurements = 0;
    bool measures = true;
    // Replaces the real measurement with a fixed answer and leaves its three output arguments
    // untouched, so the test decides whether measuring succeeds.
    bool MeasureLevel(Transform&, QString&, QStringList&) override {
        ++measurements;
        return measures;
    }
};

TEST_F(At500StatusTest, ToggleLevelMonitorSwitchesAndAsksToMeasureFirst) {
    bool notConnected = false;
    EXPECT_FALSE(driver->ToggleLevelMonitor(true, notConnected));
    // One switch of the monitor. In every row result equals endsOn: the method returns the state
    // the monitor ends in, not whether the call succeeded. The out flag measured is true only when
    // a measurement was made on the way.
    struct Case {
        const char* name;
        bool startOn;
        bool everMeasured;
        bool on;
        int answer; // to "Must Measure First", 0 when not asked
        bool measures;
        bool result, endsOn, measured;
    };
    // The question comes only when the monitor goes from off to on and the sensor has not measured
    // yet. Declining, or a measurement that fails, leaves it off.
    const Case cases[] = {
        {"already on", true, true, true, 0, true, true, true, false},
        {"already off", false, true, false, 0, true, true, false, false},
        {"on, measured before", false, true, true, 0, true, true, true, false},
        {"off, never measured", true, false, false, 0, true, true, false, false},
        {"on, never measured, declined", false, false, true, IDNO, true, false, false, false},
        {"on, never measured, measured", false, false, true, IDYES, true, true, true, true},
        {"on, never measured, measuring fails", false, false, true, IDYES, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        auto level = std::make_unique<LevelDriver>(&callback);
        // The tracker is given to the driver directly, without a start, since the toggle needs no
        // more than a connection.
        level->m_pTracker = Connect(QStringLiteral("at500simulator"));
        level->measures = c.measures;
        const auto sensor = level->m_pTracker->InclinationSensor();
        if (c.everMeasured) {
            // One finished measurement is what counts as measured before, so the clock runs 5000
            // ms to let it complete.
            sensor->GetInclinationToGravity();
            RunFor(5000);
        }
        sensor->Monitoring()->Active()->SetValue(ToVariantBool(c.startOn));
        MessageBoxScript boxes(QList<int>{c.answer});
        bool measured = false;
        EXPECT_EQ(level->ToggleLevelMonitor(c.on, measured), c.result);
        // Read from the sensor and not from the driver, so that the tracker itself must have been
        // switched.
        EXPECT_EQ(IsVariantTrue(sensor->Monitoring()->Active()->Value()), c.endsOn);
        EXPECT_EQ(measured, c.measured);
        EXPECT_EQ(boxes.Boxes().size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Must Measure First"));
        }
    }
}

TEST_F(At500StatusTest, TheConditionListsEventReportsIntoAnEmptiedImpedimentText) {
    Start();
    // Text left over from before: the first event must empty it, otherwise "stale" would stand in
    // front of the new title.
    driver->m_Status.statusText = QStringLiteral("stale\n");
    Status().conditions->Set(11062, true);
    Deliver();
    EXPECT_EQ(driver->m_Status.statusText, QStringLiteral("Level out of range\n"));
    Status().conditions->Set(200037, true);
    Deliver();
    // The first condition still holds and is listed again, but the text was emptied before, so it
    // stands there once.
    EXPECT_EQ(driver->m_Status.statusText,
              QStringLiteral("Level out of range\nQuick release open\n"));
    // The whole list is reported at each event: one condition at the first and two at the second,
    // 1 + 2 = 3.
    EXPECT_EQ(callback.Count("OnReportDataAvailable"), 3);
}

TEST_F(At500StatusTest, ManualMeteoModeStartsWithTheManualWeather) {
    // A connection of the test's own, used to set the station before the driver starts, because
    // the driver takes over mode and weather during its start.
    const auto tracker = Connect(QStringLiteral("at500simulator"));
    const auto units = tracker->Settings()->Units();
    // The units come before the values, so that 18.0 is written as degrees Celsius and 750.0 as
    // millimetres of mercury.
    units->SetTemperatureUnit(LmfTemperatureUnit::Celsius);
    units->SetPressureUnit(LmfPressureUnit::MmHg);
    const auto station = tracker->MeteoStation();
    station->Mode()->SetValue(0);
    station->ManualTemperature()->SetValue(18.0);
    station->ManualPressure()->SetValue(750.0);
    station->ManualHumidity()->SetValue(40.0);
    Start();
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherManual);
    EXPECT_FLOAT_EQ(driver->manualWeather.GetTemperature(), 18.0f);
    EXPECT_FLOAT_EQ(driver->manualWeather.GetPressure(), 750.0f);
    EXPECT_FLOAT_EQ(driver->manualWeather.GetHumidity(), 40.0f);
}

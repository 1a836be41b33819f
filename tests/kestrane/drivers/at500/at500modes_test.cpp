// The AT500's measurement modes on the simulated AT500: the started modes'
// profiles, range checks, writes and starts, the custom trigger's clock,
// the discrete point and its end, go-and-measure, the acquisition modes and
// the measurement at every target the power lock sees.
#include "at500motionfixture.h"

#include "kestrane/base/units.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/simscheduler.h"

#include <functional>

using namespace lmf;

namespace {

// Turns distance, horizontal and vertical angle into the Cartesian point that go-and-measure
// expects. The vertical angle counts from the zenith, so At(5.0, 0.0, 90.0) lies level with the
// tracker at x = 5. Mind the order: PlaceTarget takes the two angles first and the distance last.
Vector At(double distance, double horizontal, double vertical) {
    return Vector(distance, horizontal, vertical).RTPtoXYZ();
}

// A measurement failure the tracker reports with the beam still on.
constexpr qint32 kFailedMeasurement = 200113;

} // namespace

// Each test begins with a tracker locked on a target, because the modes check their conditions
// before they start. A started mode finds its profile by name, checks that it is of the right
// kind, checks the value against the profile's limits, writes the settings and starts. The tests
// follow that order through the simulator's log, the message boxes and the simulated clock, which
// also measures how long a message holds the call up. Fresh() replaces the simulated state, so a
// test that needs the beam again has to call Lock() after it.
class At500ModesTest : public At500MotionTest {
public:
    void SetUp() override {
        At500MotionTest::SetUp();
        Lock();
    }
    // Puts a target in the level direction 0 degrees at distance 5 and marks the distance as valid
    // in the driver's status. Deliver() then passes on what the simulator has queued, so that it
    // does not arrive in the middle of a test.
    void Lock() {
        sim->PlaceTarget(0.0, 90.0, 5.0);
        driver->m_Status.validDistance = true;
        Deliver();
    }
    // Asks the tracker, not the driver, which profile is selected, so a driver that merely
    // believed in its selection would be found out.
    LmfPtr<LmfMeasurementProfile> Selected() {
        return driver->m_pTracker->Measurement()->Profiles()->Selected();
    }
    LmfPtr<LmfMeasurementProfile> Profile(const QString& name) {
        return ProfileNamed(driver->m_pTracker, name);
    }
    // Reads the Stationary profile by name, whichever profile is selected. The tests below expect
    // 0 for the longest measure times and 2 for the shortest.
    qint32 Accuracy() {
        return Profile(QStringLiteral("Stationary"))
            .Query<LmfStationaryProfile>()
            ->Accuracy()
            ->Value();
    }
    // The settings written, in order.
    QStringList Writes() const {
        // The log names the kind of a setting and not the setting itself, so four enum writes look
        // alike here. The list proves number, kind and order; the values need a check of their
        // own.
        QStringList writes;
        for (const QString& entry : sim->Log())
            if (entry.endsWith(QStringLiteral(".SetValue")))
                writes.append(entry);
        return writes;
    }
    bool Measuring() { return IsVariantTrue(driver->m_pTracker->Measurement()->IsMeasuring()); }
};

// One started mode as the table drives it: the value checked against the
// profile's limits, which the case scripts.
struct ModeUnderTest {
    const char* name;
    QString profile;
    QString missingText;
    // The sim's setting whose limits are scripted, empty for none.
    QString limitedSetting;
    // These limits are in the profile's unit, while the four values below are what the caller
    // passes. For the temporal scan the two run in opposite directions.
    double min, max;
    // The value that lands exactly on the limit, below and above it.
    double atMin, atMax, below, above;
    QString rangeText;
    // What a successful start must write, in the order of Writes(). An empty list means that the
    // mode starts with the settings its profile already has.
    QStringList writes;
    int limit;
    std::function<bool(RuvavLMFAT500LowLevel&, double)> run;
};

TEST_F(At500ModesTest, EveryStartedModeSelectsChecksWritesAndStarts) {
    // Unit 2 is metres, the unit of the limits themselves, so the spatial scan's message shows
    // 0.001 and 1 unconverted. Conversion has its own test further down.
    Units::distunit = 2;
    const QString metres = Units::DistUnitNames[2];
    const ModeUnderTest modes[] = {
        {"custom trigger, external clock", "Custom Trigger",
         "Could not locate a Custom Trigger mode on the controller.", "MinimalTimeDelay", 1.0,
         100.0, 1.0, 100.0, 0.5, 100.5, "Minimal Time Delay Min,Max = 1.000000,100.000000 ms",
         QStringList{"LmfRangedDouble.SetValue", "LmfEnumSetting.SetValue",
                     "LmfEnumSetting.SetValue", "LmfEnumSetting.SetValue",
                     "LmfEnumSetting.SetValue", "LmfRangedInt.SetValue"},
         0,
         [](RuvavLMFAT500LowLevel& d, double value) {
             // The first argument, 1, chooses the external clock, so the rate of 0.0 is not
             // checked. The value under test is the minimal time delay; the writes are that delay,
             // four enum settings and the packet rate.
             return d.MeasureCustomTrigger(1, 1, 0, 1, value, 0.0, 20, true);
         }},
        {"temporal scan", "Continuous Time",
         "Could not locate a Continuous Time mode on the controller.", "TemporalPeriod", 10.0,
         1000.0, 100.0, 1.0, 200.0, 0.5, "Temporal Period Min,Max = 10.000000,1000.000000 ms",
         QStringList{"LmfRangedDouble.SetValue"}, 25,
         [](RuvavLMFAT500LowLevel& d, double value) {
             // The caller gives points per second and the profile holds milliseconds, so the value
             // becomes 1000 / value. 100 gives 10 ms, the minimum, and 1 gives 1000 ms, the
             // maximum; 200 gives 5 ms, too short, and 0.5 gives 2000 ms, too long.
             return d.MeasureTemporalScan(value, 3, 25, false);
         }},
        {"spatial scan", "Continuous Distance",
         "Could not locate a Continuous Distance mode on the controller.", "SpatialIncrement",
         0.001, 1.0, 0.001, 1.0, 0.0005, 1.5,
         "Spatial Increment Min,Max = 0.001000,1.000000 " + metres,
         QStringList{"LmfRangedDouble.SetValue"}, 40,
         [](RuvavLMFAT500LowLevel& d, double value) {
             // The increment goes into the check as it is, so 0.0005 falls below 0.001 and 1.5
             // lies above 1. The fourth argument, 40, is the point limit expected in the driver.
             return d.MeasureSpatialScan(value, 10.0, 5, 40, false);
         }},
        {"touch trigger",
         "Touch Trigger",
         "Could not locate a Touch Trigger mode on the controller.",
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         QStringList{},
         7,
         [](RuvavLMFAT500LowLevel& d, double) { return d.MeasureTouchTrigger(7); }},
    };
    // NoProfile means that the controller has nothing under the mode's name. WrongKind means that
    // the name is there, but the profile does not offer the interface the mode needs.
    enum class Scenario { NoProfile, WrongKind, Below, AtMin, AtMax, Above };
    for (const ModeUnderTest& mode : modes) {
        for (const Scenario scenario : {Scenario::NoProfile, Scenario::WrongKind, Scenario::Below,
                                        Scenario::AtMin, Scenario::AtMax, Scenario::Above}) {
            const bool limited = !mode.limitedSetting.isEmpty();
            // A mode without a limited setting has nothing to be below or above. It keeps AtMin as
            // its one successful run, and AtMax would only repeat that.
            if (!limited && (scenario == Scenario::Below || scenario == Scenario::Above ||
                             scenario == Scenario::AtMax))
                continue;
            SCOPED_TRACE(testing::Message() << mode.name << " scenario " << int(scenario));
            Fresh();
            // Lock() has to follow Fresh(), and the limits and profiles below have to be scripted
            // after both, since Fresh() would discard them.
            Lock();
            const MessageBoxScript script;
            if (limited)
                sim->SetLimits(mode.limitedSetting, mode.min, mode.max);
            if (scenario == Scenario::NoProfile || scenario == Scenario::WrongKind)
                sim->RemoveProfile(mode.profile);
            // The genuine profile has been removed just above, so the plain one is the only one
            // left with that name.
            if (scenario == Scenario::WrongKind)
                sim->AddPlainProfile(mode.profile);
            // Leftovers of an earlier measurement: a stored point and a count of 9. A successful
            // start must clear both, which the checks for the limits look at.
            driver->dataReady.AddPt(Vector(1.0, 2.0, 3.0), 0.0);
            driver->m_nMeasPointCount = 9;
            callback.calls.clear();
            sim->ClearLog();
            // The two profile scenarios fall through to atMin, a value the range check accepts, so
            // their refusal can come from the profile alone.
            const double value = scenario == Scenario::Below   ? mode.below
                                 : scenario == Scenario::Above ? mode.above
                                 : scenario == Scenario::AtMax ? mode.atMax
                                                               : mode.atMin;
            const quint32 start = Now();
            const bool result = mode.run(*driver, value);
            const quint32 elapsed = Now() - start;
            switch (scenario) {
            case Scenario::NoProfile:
                EXPECT_FALSE(result);
                // A name that is not found holds the call for 3.5 s of simulated time, with
                // neither a box nor a report. A profile of the wrong kind gets a box instead.
                EXPECT_EQ(elapsed, 3500u);
                EXPECT_TRUE(script.Boxes().isEmpty());
                EXPECT_TRUE(Reports().isEmpty());
                break;
            case Scenario::WrongKind:
                EXPECT_FALSE(result);
                ASSERT_EQ(script.Boxes().size(), 1);
                EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("Measurement Error"));
                EXPECT_EQ(script.Boxes()[0].text, mode.missingText);
                EXPECT_EQ(script.Boxes()[0].icon, MB_ICONERROR);
                EXPECT_TRUE(Writes().isEmpty());
                break;
            case Scenario::Below:
            case Scenario::Above:
                EXPECT_FALSE(result);
                ASSERT_EQ(script.Boxes().size(), 1);
                EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("Range Error"));
                EXPECT_EQ(script.Boxes()[0].text, mode.rangeText);
                // The range is checked before the first write, so a refused value leaves the
                // profile's settings as they were.
                EXPECT_TRUE(Writes().isEmpty());
                EXPECT_FALSE(Measuring());
                break;
            case Scenario::AtMin:
            case Scenario::AtMax:
                // Both limits belong to the permitted range: a value exactly on one of them must
                // start the mode.
                EXPECT_TRUE(result);
                EXPECT_TRUE(script.Boxes().isEmpty());
                EXPECT_EQ(Writes(), mode.writes);
                EXPECT_EQ(Selected()->Name(), mode.profile);
                EXPECT_EQ(driver->m_nMeasPointLimit, mode.limit);
                EXPECT_EQ(driver->m_nMeasPointCount, 0);
                EXPECT_EQ(driver->dataReady.GetSize(), 0);
                // The start returns while the measurement is still running; its points come in
                // later.
                EXPECT_TRUE(Measuring());
                break;
            }
        }
    }
}

TEST_F(At500ModesTest, TheCustomTriggerWritesItsSettingsAndClocksThroughContinuousTime) {
    // The first four arguments are the clock source, the active level, the start/stop source and
    // the clock transmission. The 5 given for the last of these is written as 1. The source 0 is
    // the internal clock, which makes the rate of 100 count.
    EXPECT_TRUE(driver->MeasureCustomTrigger(0, 1, 0, 5, 2.5, 100.0, 20, true));
    const auto trigger = Profile(QStringLiteral("Custom Trigger")).Query<LmfCustomTriggerProfile>();
    EXPECT_DOUBLE_EQ(trigger->MinimalTimeDelay()->Value(), 2.5);
    EXPECT_EQ(trigger->ClockSource()->Value(), 0);
    EXPECT_EQ(trigger->StartStopActiveLevel()->Value(), 1);
    EXPECT_EQ(trigger->StartStopSource()->Value(), 0);
    EXPECT_EQ(trigger->ClockTransmission()->Value(), 1);
    EXPECT_EQ(trigger->PacketRate()->Value(), 20);
    EXPECT_TRUE(driver->m_bTriggeredNoBuffering);
    const auto clock = Profile(QStringLiteral("Continuous Time")).Query<LmfContinuousTimeProfile>();
    // The internal clock takes its period from the Continuous Time profile: 1000 / 100 per second
    // = 10 ms.
    EXPECT_DOUBLE_EQ(clock->TemporalPeriod()->Value(), 10.0);
    // Setting the clock's period must not leave Continuous Time selected, or the start would run
    // that mode instead of the trigger.
    EXPECT_EQ(Selected()->Name(), QStringLiteral("Custom Trigger"));

    // An external clock never looks at the continuous-time profile.
    Fresh();
    // The rate of 0.0 is accepted here because the external clock makes it irrelevant. The last
    // argument arrives in m_bTriggeredNoBuffering, true in the call above and false in this one.
    EXPECT_TRUE(driver->MeasureCustomTrigger(1, 0, 0, 0, 2.5, 0.0, 20, false));
    EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfContinuousTimeProfile.TemporalPeriod")));
    EXPECT_FALSE(driver->m_bTriggeredNoBuffering);

    // 0 Hz is refused after the trigger's settings are written.
    Fresh();
    const MessageBoxScript script;
    EXPECT_FALSE(driver->MeasureCustomTrigger(0, 0, 0, 0, 2.5, 0.0, 33, true));
    // The unusual packet rate of 33 serves as a marker: found in the profile after the refusal, it
    // shows that the trigger's settings were written before the clock was checked and were not
    // taken back.
    EXPECT_EQ(Profile(QStringLiteral("Custom Trigger"))
                  .Query<LmfCustomTriggerProfile>()
                  ->PacketRate()
                  ->Value(),
              33);
    ASSERT_EQ(script.Boxes().size(), 1);
    EXPECT_EQ(script.Boxes()[0].text,
              QStringLiteral("Internal Clock Temporal Period Min,Max = 1.000000,100000.000000 ms"));

    // The last profile of that name decides: one of another kind finds none.
    sim->AddPlainProfile(QStringLiteral("Continuous Time"));
    // The rate is valid this time, so the refusal comes from the plain profile added above. The
    // boxes add up from here on because the script stays in place.
    EXPECT_FALSE(driver->MeasureCustomTrigger(0, 0, 0, 0, 2.5, 100.0, 20, true));
    ASSERT_EQ(script.Boxes().size(), 2);
    EXPECT_EQ(script.Boxes()[1].caption, QStringLiteral("Measurement Error"));
    EXPECT_EQ(script.Boxes()[1].text,
              QStringLiteral("Could not locate a Continuous Time mode on the controller, needed "
                             "for Custom Trigger's internal clock."));

    // A packet rate outside its whole-number limits.
    EXPECT_FALSE(driver->MeasureCustomTrigger(1, 0, 0, 0, 2.5, 0.0, 0, true));
    ASSERT_EQ(script.Boxes().size(), 3);
    EXPECT_EQ(script.Boxes()[2].text, QStringLiteral("Packet Rate Min,Max = 1,1000 per sec"));
}

TEST_F(At500ModesTest, ScansWriteTheirPeriodAndShowLimitsInTheDisplayUnit) {
    // Two points per second give a period of 1000 / 2 = 500 ms.
    EXPECT_TRUE(driver->MeasureTemporalScan(2.0, 1, 0, false));
    EXPECT_DOUBLE_EQ(Profile(QStringLiteral("Continuous Time"))
                         .Query<LmfContinuousTimeProfile>()
                         ->TemporalPeriod()
                         ->Value(),
                     500.0);
    // A started mode leaves the measurement running.
    EXPECT_TRUE(Measuring());

    Fresh();
    Lock();
    Units::distunit = 1;
    // With inches as the display unit, the limits of 0.0254 and 0.254 metres must appear as 1 and
    // 10 in.
    sim->SetLimits(QStringLiteral("SpatialIncrement"), 0.0254, 0.254);
    const MessageBoxScript script;
    EXPECT_FALSE(driver->MeasureSpatialScan(0.3, 10.0, 5, 0, false));
    ASSERT_EQ(script.Boxes().size(), 1);
    EXPECT_EQ(script.Boxes()[0].text,
              QStringLiteral("Spatial Increment Min,Max = 1.000000,10.000000 in"));

    // In tool-bar mode the host's status shows it for 3.5 s instead.
    Units::toolBarModeOn = true;
    // Clears the calls so that the status message checked below belongs to the second refusal. The
    // number of boxes must stay at one, since the status line takes the place of the box.
    callback.calls.clear();
    const quint32 start = Now();
    EXPECT_FALSE(driver->MeasureSpatialScan(0.3, 10.0, 5, 0, false));
    EXPECT_EQ(Now() - start, 3500u);
    EXPECT_EQ(script.Boxes().size(), 1);
    EXPECT_EQ(ArgsOf(QStringLiteral("UpdateVXIRCStatusErrorMsg")),
              QStringList{"Spatial Increment Min,Max = 1.000000,10.000000 in,true"});
}

TEST_F(At500ModesTest, UnmetConditionsAreReportedAndAFailedStartIsReportedShort) {
    sim->SetInitialized(false);
    Deliver();
    callback.calls.clear();
    const quint32 start = Now();
    EXPECT_FALSE(driver->MeasureTouchTrigger(0));
    // An unmet condition holds the call for 3 s, not the 3.5 s of a profile that was not found.
    EXPECT_EQ(Now() - start, 3000u);
    // The condition's own report, then the start's: no report lines of its own.
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1);
    // The report must begin with the text shown in the status line. ArgsOf joins the arguments
    // with commas, so section() cuts the text off at the first one to drop the flag behind it.
    EXPECT_TRUE(reports[0].startsWith(ArgsOf(QStringLiteral("UpdateVXIRCStatusErrorMsg"))
                                          .constFirst()
                                          .section(QLatin1Char(','), 0, 0)));
    EXPECT_EQ(ArgsOf(QStringLiteral("SetPromptText")).size(), 2);
}

TEST_F(At500ModesTest, TheStationaryAccuracyFollowsTheMeasureTime) {
    // All three durations are set to the same short time, so the accuracy the driver chooses does
    // not change how long the test runs.
    for (const char* duration : {"StationaryPrecise", "StationaryStandard", "StationaryFast"})
        sim->SetDuration(QString::fromLatin1(duration), 20);
    struct Case {
        int samples;
        qint32 accuracy;
    };
    // More samples mean a longer measurement and therefore a lower accuracy number: 3 samples give
    // 2, 40 give 1 and 100 give 0. The point limit stays 1 whatever the number of samples.
    for (const Case& c : {Case{3, 2}, Case{40, 1}, Case{100, 0}}) {
        SCOPED_TRACE(c.samples);
        EXPECT_TRUE(driver->MeasureDiscretePt(10.0, c.samples, false));
        EXPECT_EQ(Accuracy(), c.accuracy);
        EXPECT_EQ(driver->m_nMeasPointLimit, 1);
    }

    // Go-and-measure needs an active target; the end of this test takes it away again and expects
    // CanDoRuvavGoAndMeasure to refuse.
    driver->m_pActiveTarget = driver->m_pTracker->Targets()->Item(0);
    ASSERT_TRUE(driver->CanDoRuvavGoAndMeasure());
    struct GoCase {
        double seconds;
        qint32 accuracy;
    };
    // The pair 1.99 and 2.0 marks the step: exactly two seconds already belong to the middle
    // accuracy. Five seconds reach the finest one.
    for (const GoCase& c : {GoCase{1.99, 2}, GoCase{2.0, 1}, GoCase{5.0, 0}}) {
        SCOPED_TRACE(c.seconds);
        // Emptied before each run, so a size of 1 means that this run stored exactly one point.
        driver->dataReady.Clear();
        EXPECT_TRUE(driver->RuvavGoAndMeasure(At(5.0, 0.0, 90.0), c.seconds, 20.0));
        EXPECT_EQ(Accuracy(), c.accuracy);
        EXPECT_EQ(driver->dataReady.GetSize(), 1);
    }

    // A zero target fails after the profile's accuracy is written.
    sim->ClearLog();
    EXPECT_FALSE(driver->RuvavGoAndMeasure(Vector(), 5.0, 20.0));
    // One enum write and no go-and-measure call: the driver sets the accuracy first and only then
    // turns down the zero vector.
    EXPECT_EQ(Writes(), QStringList{"LmfEnumSetting.SetValue"});
    EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfMeasurement.GoAndMeasureStationary")));

    // The tracker's refusal goes unreported.
    LoseTarget();
    callback.calls.clear();
    EXPECT_FALSE(driver->RuvavGoAndMeasure(At(5.0, 0.0, 90.0), 1.0, 20.0));
    EXPECT_TRUE(Reports().isEmpty());
    driver->m_pActiveTarget = nullptr;
    EXPECT_FALSE(driver->CanDoRuvavGoAndMeasure());
}

TEST_F(At500ModesTest, TheDiscretePointEndsOnThePointTheLostDistanceOrAStop) {
    sim->SetDuration(QStringLiteral("StationaryFast"), 200);

    // The point: stored, and the answer true.
    EXPECT_TRUE(driver->MeasureDiscretePt(10.0, 3, false));
    EXPECT_FALSE(driver->m_bMeasuring);
    EXPECT_NEAR(driver->lastGoodPosition.x, 5.0, 0.01);
    Deliver();
    EXPECT_EQ(callback.Count("OnDataReady"), 1);

    // The distance lost: false at once, the measurement left running.
    During([this] { sim->BreakBeam(); });
    EXPECT_FALSE(driver->MeasureDiscretePt(10.0, 3, false));
    // The broken beam has left a measurement running on the tracker, so the next part starts from
    // a new state.
    Fresh();
    Lock();

    // A Stop once the measurement runs: false, no point.
    sim->SetDuration(QStringLiteral("StationaryFast"), 200);
    // The nesting sets the moment: the outer step runs in the first wait and queues the inner one
    // for a later wait. By then the measurement is running, so Stop has something to end and
    // StopMeasurement is logged.
    During([this] { During([this] { driver->Stop(0); }); });
    EXPECT_FALSE(driver->MeasureDiscretePt(10.0, 3, false));
    EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfMeasurement.StopMeasurement")));
    EXPECT_EQ(driver->dataReady.GetSize(), 0);

    // A Stop before the measurement's first status: the wait ends as well.
    Fresh();
    Lock();
    // A duration of 5000 makes the check below meaningful: a return in under 100 ms can come from
    // the Stop and not from a finished measurement.
    sim->SetDuration(QStringLiteral("StationaryFast"), 5000);
    // One level of During() brings the Stop before the first status. The driver gives up waiting
    // without sending StopMeasurement to the tracker.
    During([this] { driver->Stop(0); });
    const quint32 start = Now();
    EXPECT_FALSE(driver->MeasureDiscretePt(10.0, 3, false));
    EXPECT_LT(Now() - start, 100u);
    EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfMeasurement.StopMeasurement")));

    // The tracker reports the measurement failed, the beam still on: false
    // as soon as the report is made, no point, and no Stop needed; the next
    // point measures.
    Fresh();
    Lock();
    sim->SetDuration(QStringLiteral("StationaryFast"), 200);
    sim->FailNextCompletion(QStringLiteral("StartMeasurement"), kFailedMeasurement);
    // A way out in case the driver goes on waiting after the failure: the Stop after 60 s would
    // end the call, and the time check would then fail instead of the test hanging. It is
    // cancelled below so that it cannot hit the next measurement.
    const auto guard = SimScheduler::Instance().After(60000, [this] { driver->Stop(0); });
    const quint32 failedAt = Now();
    EXPECT_FALSE(driver->MeasureDiscretePt(10.0, 3, false));
    EXPECT_LT(Now() - failedAt, 1000u);
    SimScheduler::Instance().Cancel(guard);
    // The flag still being off proves that the call ended by the failure report and not by the
    // guard's Stop.
    EXPECT_FALSE(driver->stopFlag);
    EXPECT_TRUE(driver->m_Status.validDistance) << "the beam stays on";
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
    EXPECT_TRUE(driver->MeasureDiscretePt(10.0, 3, false));
}

TEST_F(At500ModesTest, AcquisitionModesSelectTheirProfiles) {
    // The position in this list is the mode number, so the order must match the driver's; several
    // modes share a profile.
    const QStringList names = {"Stationary",          "Stationary",          "Continuous Distance",
                               "Continuous Time",     "Continuous Distance", "Continuous Distance",
                               "Continuous Distance", "Stationary",          "Continuous Distance",
                               "Continuous Distance", "Continuous Distance", "Stationary",
                               "Custom Trigger",      "Touch Trigger"};
    for (const bool withoutHardware : {false, true}) {
        callback.withoutHardware = withoutHardware;
        // Runs one step past both ends of the 14 names: -1 and 14 must be refused, with or without
        // hardware.
        for (int mode = -1; mode <= 14; ++mode) {
            SCOPED_TRACE(testing::Message() << mode << (withoutHardware ? " no hardware" : ""));
            sim->ClearLog();
            const bool known = mode >= 0 && mode < names.size();
            EXPECT_EQ(driver->SetHardwareAcquisitionMode(mode), known);
            // Without hardware a known mode is accepted on its number alone. The empty log shows
            // that the tracker was not asked, so there is no selection to compare.
            if (!known || withoutHardware) {
                EXPECT_TRUE(sim->Log().isEmpty());
                continue;
            }
            EXPECT_EQ(Selected()->Name(), names[mode]);
        }
    }
    // Without a tracker the lookup fails.
    callback.withoutHardware = false;
    driver->m_pTracker = nullptr;
    EXPECT_FALSE(driver->SetHardwareAcquisitionMode(0));
}

TEST_F(At500ModesTest, AFailedProfileSelectionIsReportedOrSkipped) {
    sim->FailNext(QStringLiteral("LmfMeasurementProfile.Select"), SimFailure::Other);
    const quint32 start = Now();
    // This kind of failure ends the search: the driver reports it, waits 3.5 s and answers false.
    EXPECT_FALSE(driver->FindLmfMeasurementProfile(QStringLiteral("Continuous Time")));
    EXPECT_EQ(Now() - start, 3500u);
    EXPECT_EQ(Reports(), QStringList{"Measurement Profile Selection Failed|Exception when trying "
                                     "to select a measurement profile"});

    // A null exception object skips to the next profile of that name.
    sim->AddPlainProfile(QStringLiteral("Continuous Time"));
    sim->FailNext(QStringLiteral("LmfMeasurementProfile.Select"), SimFailure::NullException);
    // The name is given in lower case with spaces around it and must still match. The first
    // profile of that name meets the null exception, so the search goes on to the plain one.
    EXPECT_TRUE(driver->FindLmfMeasurementProfile(QStringLiteral(" continuous time ")));
    // The selected profile is not a continuous-time one, which shows that the search ended on the
    // plain profile added above and not on the genuine one.
    EXPECT_FALSE(Selected().Query<LmfContinuousTimeProfile>());
    EXPECT_FALSE(driver->FindLmfMeasurementProfile(QStringLiteral("Ring Scan")));
}

TEST_F(At500ModesTest, TheTouchProbesTriggerStartsTheTouchTriggerWithoutALimit) {
    // Both values of the argument must have the same effect: the touch trigger is started, and the
    // earlier limit of 5 gives way to 0, no limit.
    for (const bool on : {true, false}) {
        driver->m_nMeasPointLimit = 5;
        // Ends the measurement that the previous pass has left running, so that the second start
        // meets an idle tracker.
        driver->m_pTracker->Measurement()->StopMeasurement();
        EXPECT_TRUE(driver->SetExternalTriggerForTMACTouchProbe(on));
        EXPECT_EQ(driver->m_nMeasPointLimit, 0);
        EXPECT_EQ(Selected()->Name(), QStringLiteral("Touch Trigger"));
    }
}

TEST_F(At500ModesTest, MeasureAllYouCanSeeMeasuresAtEveryDirection) {
    sim->SetDuration(QStringLiteral("PositionTo"), 10);
    // The first direction is where Lock() has put the target; at 40 degrees there is nothing to
    // lock on. The false below is therefore the answer of the last direction, although the first
    // one was measured.
    sim->SetTargetDirections({{0.0, 0.0}, {40.0, 0.0}});
    // The beam looks along the tracker's 0 degrees, horizontally.
    driver->lastGoodPosition = Vector(5.0, 360.0, 90.0);
    const quint32 start = Now();
    EXPECT_FALSE(driver->MeasureAllYouCanSee());
    // Both directions driven to; the first locks and is measured, the second
    // finds nothing, and the answer is the last measurement's.
    EXPECT_EQ(sim->Log().count(QStringLiteral("LmfTracker.PositionTo")), 2);
    EXPECT_EQ(callback.Count("GetPtUsingVXIPParamsAndSendToVX"), 1);
    // Two drives of 10 ms each, so at least 20 ms must pass: the driver waits for one drive to end
    // before it begins the next.
    EXPECT_GE(Now() - start, 20u);

    // None: false, the beam left where it was.
    Fresh();
    Lock();
    sim->SetTargetDirections({});
    EXPECT_FALSE(driver->MeasureAllYouCanSee());
    EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfTracker.PositionTo")));
    EXPECT_EQ(callback.Count("GetPtUsingVXIPParamsAndSendToVX"), 0);
}

TEST_F(At500ModesTest, AFamilyMayAskTheControllerWithoutHardwareAndReportItsOwnStartFailure) {
    callback.withoutHardware = true;
    // Calls the free function behind the driver's method of the same name. By default it reports a
    // profile as found when there is no hardware, and the empty log shows that the controller was
    // not asked.
    EXPECT_TRUE(::FindLmfMeasurementProfile(*driver, driver->m_pTracker,
                                            QStringLiteral("Continuous Time")));
    EXPECT_TRUE(sim->Log().isEmpty());
    // The last argument turns that shortcut off. The controller is then searched even without
    // hardware, and a name it does not know is refused.
    EXPECT_FALSE(::FindLmfMeasurementProfile(*driver, driver->m_pTracker,
                                             QStringLiteral("Ring Scan"), false));
    EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfMeasurementProfiles.Count")));

    LmfModeDriver mode{*driver, driver->m_pTracker, [] {}, driver->m_nMeasPointLimit,
                       driver->m_nMeasPointCount};
    // The callback still says that there is no hardware. Without this setting the profile would
    // count as found without being selected, and the check of Selected() below would prove
    // nothing.
    mode.profileFoundWithoutHardware = false;
    // The message comes first and the title second; the report shows them the other way round,
    // title before message.
    mode.temporalStartGuard.texts = {"Exception calling StartMeasurement() in Temporal Scan",
                                     "StartMeasurement Failed"};
    sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), SimFailure::Other);
    const quint32 start = Now();
    EXPECT_FALSE(MeasureLmfTemporalScan(mode, 2.0, 0));
    EXPECT_EQ(Now() - start, 3500u);
    EXPECT_EQ(Selected()->Name(), QStringLiteral("Continuous Time"));
    EXPECT_EQ(Reports(), QStringList{"StartMeasurement Failed|Exception calling "
                                     "StartMeasurement() in Temporal Scan"});

    // The same failure of the AT500's own start: its general texts.
    callback.calls.clear();
    sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), SimFailure::Other);
    EXPECT_FALSE(driver->MeasureTemporalScan(2.0, 1, 0, false));
    EXPECT_EQ(Reports(), QStringList{"Measurement Failed|Exception when trying to measure"});
}

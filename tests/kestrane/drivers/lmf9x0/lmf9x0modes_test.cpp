// The AT960/930's measurement modes on the simulated AT960: the stationary
// accuracy, the discrete point's ends, go-and-measure and when it may run,
// the custom trigger's limits and clock, the touch trigger, the measurement
// at every target the power lock sees and the two target checks.
#include "lmf9x0measurefixture.h"
#include "vendor/lmf/simscheduler.h"

using namespace lmf;

namespace {

// The distance comes first here, unlike in the simulator's PlaceTarget(0.0, 90.0, 5.0). At(5.0,
// 0.0, 90.0) is the place of the locked target, 5 m along x.
Vector At(double distance, double horizontal, double vertical) {
    return Vector(distance, horizontal, vertical).RTPtoXYZ();
}

// A measurement failure the tracker reports with the beam still on.
constexpr qint32 kFailedMeasurement = 200113;

} // namespace

// A test begins with the driver locked on the target and with the log and the host's record empty.
// Fresh() brings that state back with a new driver and simulator, so durations, limits and
// versions set before it have to be set again.
class Lmf9x0ModesTest : public Lmf9x0MeasureTest {
public:
    // The running measurement ended, as a process ends it.
    void EndRun() {
        driver->lmfTracker->Measurement()->StopMeasurement();
        Deliver();
        sim->ClearLog();
    }
    // Versions new enough for the target-driven moves, and a target.
    void AllowGoAndMeasure() {
        // Both values are written straight into the driver, and both are needed: an assembly
        // version of 1.2 or an empty target makes go-and-measure refuse.
        driver->lmfAssemblyVersion = QStringLiteral("1.3.0.7");
        driver->activeLmfTarget = driver->lmfTracker->Targets()->Item(0);
    }
};

TEST_F(Lmf9x0ModesTest, TheStationaryAccuracyFollowsTheMeasureTime) {
    // Short runs at each accuracy, so the simulated measuring time does not depend on which one
    // the driver picks.
    for (const char* duration : {"StationaryPrecise", "StationaryStandard", "StationaryFast"})
        sim->SetDuration(QString::fromLatin1(duration), 20);
    struct Case {
        int samples;
        qint32 accuracy;
    };
    // 1 sample at 10 Hz is the 0.5 s floor; 30 is 3 s, 50 is 5 s.
    for (const Case& c : {Case{1, 2}, Case{30, 1}, Case{50, 0}}) {
        SCOPED_TRACE(c.samples);
        EXPECT_TRUE(driver->MeasureDiscretePt(10.0, c.samples, false));
        EXPECT_EQ(Accuracy(), c.accuracy);
        // A discrete point is complete after one stored point, however many samples go into it.
        EXPECT_EQ(driver->expectedPointCount, 1);
    }

    AllowGoAndMeasure();
    // Checked first, because go-and-measure refuses without a message and the cause of a failure
    // in the loop would be hard to see.
    ASSERT_TRUE(driver->CanDoRuvavGoAndMeasure());
    struct GoCase {
        double seconds;
        qint32 accuracy;
    };
    // No floor here: 0.3 s is fast.
    for (const GoCase& c : {GoCase{0.3, 2}, GoCase{2.0, 1}, GoCase{5.0, 0}}) {
        SCOPED_TRACE(c.seconds);
        // Points stay in dataReady, so it is emptied to make the size of 1 below count this run's
        // point alone.
        driver->dataReady.Clear();
        EXPECT_TRUE(driver->RuvavGoAndMeasure(At(5.0, 0.0, 90.0), c.seconds, 20.0));
        EXPECT_EQ(Accuracy(), c.accuracy);
        EXPECT_EQ(driver->dataReady.GetSize(), 1);
    }
}

TEST_F(Lmf9x0ModesTest, GoAndMeasureNeedsFirmwareAssemblyAndATarget) {
    struct Case {
        const char* name;
        const char* assembly;
        bool target;
        bool scanner;
        bool connected;
        bool answer;
    };
    const Case cases[] = {
        {"all there", "1.3.0.7", true, false, true, true},
        {"all there while the scanner link holds the tracker", "1.3.0.7", true, true, true, true},
        {"assembly 1.2", "1.2.9", true, false, true, false},
        {"no target", "1.3", false, false, true, false},
        {"no tracker", "1.3", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->lmfAssemblyVersion = QString::fromLatin1(c.assembly);
        driver->activeLmfTarget = c.target ? driver->lmfTracker->Targets()->Item(0) : nullptr;
        // The scanner flag does not change this answer: the second row expects true with the flag
        // up.
        driver->scannerActive = c.scanner;
        // Holds the tracker while the driver's pointer is null. It is put back after the check
        // because the code below the loop takes a target from it.
        const auto tracker = driver->lmfTracker;
        if (!c.connected)
            driver->lmfTracker = nullptr;
        EXPECT_EQ(driver->CanDoRuvavGoAndMeasure(), c.answer);
        driver->lmfTracker = tracker;
        driver->scannerActive = false;
    }
    // Go-and-measure itself refuses without a message when it cannot run.
    driver->lmfAssemblyVersion = QStringLiteral("1.2");
    driver->activeLmfTarget = driver->lmfTracker->Targets()->Item(0);
    EXPECT_FALSE(driver->RuvavGoAndMeasure(At(5.0, 0.0, 90.0), 1.0, 0.0));
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfMeasurement.GoAndMeasureStationary")).isEmpty());
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_F(Lmf9x0ModesTest, TheDiscretePointIsTrueOnlyWhenAPointWasStored) {
    // Three samples at 10 Hz make 0.3 s, which the floor raises to 0.5 s. That selects the fast
    // accuracy, so this is the duration that counts.
    sim->SetDuration(QStringLiteral("StationaryFast"), 200);

    // The point: stored, announced, true.
    EXPECT_TRUE(driver->MeasureDiscretePt(10.0, 3, false));
    EXPECT_FALSE(driver->measuring);
    EXPECT_NEAR(driver->lastGoodPosition.x, 5.0, 0.01);
    // The hand-off to the host is posted, not made inside the measurement, so it has to be
    // delivered before it can be counted.
    Deliver();
    ASSERT_EQ(callback.handOffs.size(), 1);

    // The target lost: false at once.
    During([this] { sim->BreakBeam(); });
    EXPECT_FALSE(driver->MeasureDiscretePt(10.0, 3, false));
    // The beam is broken and the driver has lost its target, so the next case needs a new start.
    Fresh();

    // A Stop while the tracker reports measuring: false, nothing stored.
    sim->SetDuration(QStringLiteral("StationaryFast"), 200);
    // The outer timer fires on one turn of the event loop and sets the inner one for a later turn.
    // By then the tracker has reported measuring, which a single timer, as in the next case, would
    // come too early for.
    During([this] { During([this] { driver->Stop(0); }); });
    EXPECT_FALSE(driver->MeasureDiscretePt(10.0, 3, false));
    EXPECT_FALSE(LmfCalls(QStringLiteral("LmfMeasurement.StopMeasurement")).isEmpty());
    EXPECT_EQ(driver->dataReady.GetSize(), 0);

    // A Stop before the tracker reports measuring ends the wait as well.
    Fresh();
    // The run is made long so that the limit of 100 below can be met by the Stop alone, not by the
    // measurement ending.
    sim->SetDuration(QStringLiteral("StationaryFast"), 5000);
    During([this] { driver->Stop(0); });
    const quint32 start = Now();
    EXPECT_FALSE(driver->MeasureDiscretePt(10.0, 3, false));
    EXPECT_LT(Now() - start, 100u);

    // The tracker reports the measurement failed, the beam still on: false
    // as soon as the report is made, no point, and no Stop needed; the next
    // point measures.
    Fresh();
    sim->SetDuration(QStringLiteral("StationaryFast"), 200);
    sim->FailNextCompletion(QStringLiteral("StartMeasurement"), kFailedMeasurement);
    // A way out in case the wait does not end: the Stop at 60000 turns a hang into failed checks.
    // It is cancelled afterwards so that it cannot stop a later measurement, and the clear
    // stopFlag confirms that it did not fire.
    const auto guard = SimScheduler::Instance().After(60000, [this] { driver->Stop(0); });
    const quint32 failedAt = Now();
    EXPECT_FALSE(driver->MeasureDiscretePt(10.0, 3, false));
    EXPECT_LT(Now() - failedAt, 1000u);
    SimScheduler::Instance().Cancel(guard);
    EXPECT_FALSE(driver->stopFlag);
    EXPECT_TRUE(driver->m_Status.validDistance) << "the beam stays on";
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
    EXPECT_TRUE(driver->MeasureDiscretePt(10.0, 3, false));
}

TEST_F(Lmf9x0ModesTest, TheCustomTriggerChecksWritesAndClocksAsEachCaseSays) {
    const QString trigger = QStringLiteral("Custom Trigger");
    struct Case {
        const char* name;
        std::function<void(Lmf9x0ModesTest&)> arrange;
        int clock;
        double delay;
        double frequency;
        bool accepted;
        bool triggerWritten;
        bool clockAsked;
        QString box; // empty: none
    };
    // Narrow limits make both edges easy to test: 1.0 and 100.0 are accepted, 0.5 and 100.5 are
    // refused.
    const auto limits = [](Lmf9x0ModesTest& t) {
        t.sim->SetLimits(QStringLiteral("MinimalTimeDelay"), 1.0, 100.0);
    };
    const auto none = [](Lmf9x0ModesTest&) {};
    // Clock 1 leaves the Continuous Time profile alone, clock 0 takes its period from it. The
    // delay is checked before the trigger is written, but the internal clock after it, so a
    // refused clock leaves the trigger's settings already written. In the last row the added
    // profile has the right name but the wrong kind, and the earlier, proper one is not used
    // instead.
    const Case cases[] = {
        {"delay at the minimum", limits, 1, 1.0, 0.0, true, true, false, {}},
        {"delay at the maximum", limits, 1, 100.0, 0.0, true, true, false, {}},
        {"delay below: refused before any write", limits, 1, 0.5, 0.0, false, false, false,
         "Minimal Time Delay Min,Max = 1.000000,100.000000 ms"},
        {"delay above: refused before any write", limits, 1, 100.5, 0.0, false, false, false,
         "Minimal Time Delay Min,Max = 1.000000,100.000000 ms"},
        {"internal 100 Hz: 10 ms on Continuous Time", none, 0, 2.5, 100.0, true, true, true, {}},
        {"internal 0 Hz: the internal clock's range, the trigger written", none, 0, 2.5, 0.0, false,
         true, true, "Internal Clock Temporal Period Min,Max = 1.000000,100000.000000 ms"},
        {"the last Continuous Time of another kind finds none",
         [](Lmf9x0ModesTest& t) { t.sim->AddPlainProfile(QStringLiteral("Continuous Time")); }, 0,
         2.5, 100.0, false, true, false,
         "Could not locate a Continuous Time mode on the controller, needed for Custom "
         "Trigger's internal clock."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this);
        sim->ClearLog();
        // The box script belongs to the fixture and Fresh() does not empty it, so boxes are
        // counted from here.
        const int before = int(boxes.Boxes().size());
        EXPECT_EQ(driver->MeasureCustomTrigger(c.clock, 1, 0, 5, c.delay, c.frequency, 33, true),
                  c.accepted);
        EXPECT_EQ(!LmfCalls(QStringLiteral("LmfRangedInt.SetValue")).isEmpty(), c.triggerWritten);
        EXPECT_EQ(!LmfCalls(QStringLiteral("LmfContinuousTimeProfile")).isEmpty(), c.clockAsked);
        // Holds for the refused rows too: the profile is selected before the delay is checked.
        EXPECT_EQ(driver->lmfTracker->Measurement()->Profiles()->Selected()->Name(), trigger);
        if (c.box.isEmpty()) {
            EXPECT_EQ(int(boxes.Boxes().size()), before);
        } else {
            ASSERT_EQ(int(boxes.Boxes().size()), before + 1);
            EXPECT_EQ(boxes.Boxes().last().text, c.box);
        }
        if (c.accepted) {
            EXPECT_TRUE(driver->noBufferingFlag);
            EXPECT_EQ(driver->expectedPointCount, 0);
            // No mode starts the point hand-off timer.
            EXPECT_FALSE(driver->Messenger().KillTimer(LMFWindowsMessenger::kPointTimer));
        }
        if (c.accepted && c.clockAsked) {
            // The period in milliseconds is 1000 divided by the frequency, so 100 Hz gives 10.
            EXPECT_DOUBLE_EQ(Profile(QStringLiteral("Continuous Time"))
                                 .Query<LmfContinuousTimeProfile>()
                                 ->TemporalPeriod()
                                 ->Value(),
                             1000.0 / c.frequency);
        }
    }
}

TEST_F(Lmf9x0ModesTest, EveryModeRefusesWhileTheScannerLinkHoldsTheTracker) {
    driver->scannerActive = true;
    EXPECT_FALSE(driver->MeasureDiscretePt(10.0, 1, false));
    EXPECT_FALSE(driver->MeasureCustomTrigger(1, 0, 0, 0, 2.5, 0.0, 20, false));
    EXPECT_FALSE(driver->MeasureTouchTrigger(0));
    EXPECT_FALSE(driver->MeasureAllYouCanSee());
    EXPECT_FALSE(driver->RuvavGoAndMeasure(At(5.0, 0.0, 90.0), 1.0, 0.0));
    // An empty log shows that the refusals come before any call to the tracker.
    EXPECT_TRUE(sim->Log().isEmpty());
}

TEST_F(Lmf9x0ModesTest, TheTouchTriggerRunsWithoutLimitAndAMissingProfileWaits) {
    EXPECT_TRUE(driver->MeasureTouchTrigger(0));
    // Zero stands for no limit on the number of points, where a discrete point sets 1.
    EXPECT_EQ(driver->expectedPointCount, 0);
    EXPECT_FALSE(LmfCalls(QStringLiteral("LmfMeasurement.StartMeasurement")).isEmpty());

    // Without a "Stationary" profile the point waits 3.5 s, go-and-measure 2 s.
    sim->RemoveProfile(QStringLiteral("Stationary"));
    quint32 start = Now();
    EXPECT_FALSE(driver->MeasureDiscretePt(10.0, 1, false));
    // The time passes on the virtual clock, so the whole wait can be checked without the test
    // taking that long.
    EXPECT_NEAR(double(Now() - start), 3500.0, 20.0);
    // Version and target are set so that the missing profile is what go-and-measure fails on.
    driver->lmfAssemblyVersion = QStringLiteral("1.3");
    driver->activeLmfTarget = driver->lmfTracker->Targets()->Item(0);
    start = Now();
    EXPECT_FALSE(driver->RuvavGoAndMeasure(At(5.0, 0.0, 90.0), 1.0, 0.0));
    EXPECT_NEAR(double(Now() - start), 2000.0, 20.0);
}

TEST_F(Lmf9x0ModesTest, MeasureAllYouCanSeeReportsTheDirectionsAndNamesEachPoint) {
    sim->SetTargetDirections({});
    EXPECT_FALSE(driver->MeasureAllYouCanSee());
    EXPECT_EQ(Texts("OnReportDataAvailable"),
              QStringList{"MeasureAllYouCanSee - Ruvav GetTargetDirections returned 0 directions"});

    callback.calls.clear();
    sim->SetTargetDirections({{0.0, 0.0}, {10.0, 0.0}});
    driver->MeasureAllYouCanSee();
    ASSERT_FALSE(Texts("OnReportDataAvailable").isEmpty());
    // Looks at the first report alone, since later ones may follow from measuring at the targets.
    EXPECT_EQ(
        Texts("OnReportDataAvailable")[0],
        QStringLiteral("MeasureAllYouCanSee - Ruvav GetTargetDirections returned 2 directions"));
    // One move for each of the two directions.
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).size(), 2);
    EXPECT_TRUE(driver->promptText.isEmpty());
}

TEST_F(Lmf9x0ModesTest, TheTargetChecksAskTheSelectedTarget) {
    // The simulator's first target is a reflector.
    driver->lmfTracker->Targets()->Item(0).Query<LmfReflector>()->Select();
    // Lets the driver receive what the selection posted before it is asked about the target.
    Deliver();
    EXPECT_TRUE(driver->IsOKtoSet3dTargetActive());
    EXPECT_FALSE(driver->IsOKToSend6DProbeModel());
    // The reflector is still selected, so the flag alone turns the answer to false.
    driver->scannerActive = true;
    EXPECT_FALSE(driver->IsOKtoSet3dTargetActive());
}

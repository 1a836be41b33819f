// The triggered measurements of the started drivers on the shared base: the
// custom trigger's checks and writes against the profile's limits, its
// refusals on the host's status line, the failed starts, the touch trigger
// counted on the simulated tracker, and the triggered points' count, stop,
// hand-off, orientation and time.
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/lmfcommon/lmfresultarrival.h"
#include "lmfatsstartedfixture.h"
#include "support/lmf/lmftestkit.h"
#include "vendor/lmf/simmeasurement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using namespace lmf;

namespace {

// The quaternion, scalar first, of Rz(z) Ry(y) Rx(x), angles in degrees.
std::array<double, 4> QuaternionOf(double z, double y, double x) {
    // Turns degrees into radians and halves the angle in one factor, as a quaternion takes half
    // angles: 30 degrees becomes about 0.2618, which is 15 degrees in radians.
    const double half = std::numbers::pi / 360.0;
    const double cz = std::cos(z * half), sz = std::sin(z * half);
    const double cy = std::cos(y * half), sy = std::sin(y * half);
    const double cx = std::cos(x * half), sx = std::sin(x * half);
    return {cz * cy * cx + sz * sy * sx, cz * cy * sx - sz * sy * cx, cz * sy * cx + sz * cy * sx,
            sz * cy * cx - cz * sy * sx};
}

// The custom trigger's arguments, the acquisition's defaults unless a case
// changes them.
struct CustomTrigger {
    // 0 selects the internal clock, which also needs a Continuous Time profile; 1 selects the
    // external one, which does not.
    int clockSource = 1;
    double minimalDelayMs = 0.5;
    // In hertz. The driver turns it into a period in milliseconds, so 250 gives 4.0, and it
    // matters only with the internal clock.
    double internalFrequency = 250.0;
    int packetRate = 10;
    bool noBuffering = false;

    bool Run(LmfAtsDriverBase& driver) const {
        // The literal 1, 0, 1 are the same for all the tests here; just the values held as fields
        // vary.
        return driver.MeasureCustomTrigger(clockSource, 1, 0, 1, minimalDelayMs, internalFrequency,
                                           packetRate, noBuffering);
    }
};

} // namespace

// Fixture for triggered measurements on a started driver. Its helpers reach the simulator's
// profiles directly, so a test can change limits or swap a profile without the driver taking part,
// and read back what the driver wrote. Results take two steps: the queued events put points into
// dataReady, and a hand-off to the host follows, either within the event or posted for later.
class LmfAtsTriggerTest : public LmfAtsStartedTest {
public:
    sim::Profiles& Profiles() const { return *Objects().measurement->profiles; }
    // Null when the profile of that name is of another kind, so callers use it while the standard
    // profile is still in place.
    std::shared_ptr<sim::CustomTriggerProfile> TriggerProfile() const {
        return std::dynamic_pointer_cast<sim::CustomTriggerProfile>(
            Profiles().Find(QStringLiteral("Custom Trigger")));
    }
    // Every "Continuous Time" profile of its kind, in the list's order.
    QList<std::shared_ptr<sim::ContinuousTimeProfile>> ClockProfiles() const {
        QList<std::shared_ptr<sim::ContinuousTimeProfile>> clocks;
        for (const auto& item : Profiles().items)
            if (const auto clock = std::dynamic_pointer_cast<sim::ContinuousTimeProfile>(item))
                clocks.append(clock);
        return clocks;
    }
    // The settings written, as "member=value" in their order.
    QStringList Writes() const {
        // The entries name the type and the member without the value, as in
        // "LmfRangedInt.SetValue". Comparing them proves the order and kind of the writes; values
        // have to be read from the profiles.
        QStringList writes;
        for (const QString& entry : sim->Log())
            if (entry.endsWith(QStringLiteral(".SetValue")))
                writes.append(entry);
        return writes;
    }
    // Asks through the driver's own tracker object, so it shows the selection as the driver would
    // see it.
    QString SelectedProfile() const {
        return driver->m_pLmfTracker->Measurement()->Profiles()->Selected()->Name();
    }
    // Replaces the whole list, leaving one active reflector. Whether that one is 6D decides if
    // triggered points get a rotation.
    void UseReflector(bool sixD) {
        Reflector reflector;
        reflector.name = sixD ? QStringLiteral("Probe~Tip") : QStringLiteral("RRR 1.5");
        reflector.reflectorType = 1;
        reflector.is6D = sixD;
        reflector.isActive = true;
        driver->reflectors->Clear();
        driver->reflectors->AddReflector(reflector);
    }
    void RaiseScanFlags() {
        driver->m_bAreaScanActive = driver->m_bLineScanActive = driver->m_bRingScanActive = true;
        // The feature scan flag exists on this one driver class; for the other drivers the cast
        // gives null and the flag is skipped.
        if (auto* atsl = dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get()))
            atsl->m_bFeatureScanActive = true;
    }
    bool AnyScanFlag() const {
        const auto* atsl = dynamic_cast<const RuvavLMFATSLLowLevel*>(driver.get());
        return driver->m_bAreaScanActive || driver->m_bLineScanActive ||
               driver->m_bRingScanActive || (atsl && atsl->m_bFeatureScanActive);
    }
    // Counts since the callback's calls were last cleared, so tests that loop clear them before
    // each round.
    int HandOffs() const { return callback.Count(QStringLiteral("OnDataReady")); }
    bool Measuring() const {
        return IsVariantTrue(driver->m_pLmfTracker->Measurement()->IsMeasuring());
    }
};

// ---- The custom trigger -----------------------------------------------------------------------

TEST_P(LmfAtsTriggerTest, TheCustomTriggerChecksItsLimitsThenWritesInOrder) {
    // The expected order is one ranged double, four enumerations and one ranged integer. The
    // internal clock adds its period as a last ranged double, after the trigger's own settings.
    const QStringList triggerWrites = {"LmfRangedDouble.SetValue", "LmfEnumSetting.SetValue",
                                       "LmfEnumSetting.SetValue",  "LmfEnumSetting.SetValue",
                                       "LmfEnumSetting.SetValue",  "LmfRangedInt.SetValue"};
    const QStringList withClock = triggerWrites + QStringList{"LmfRangedDouble.SetValue"};
    const auto delayLimits = [](LmfAtsTriggerTest& t) {
        t.sim->SetLimits(QStringLiteral("MinimalTimeDelay"), 0.1, 10.0);
    };
    const auto nothing = [](LmfAtsTriggerTest&) {};
    struct Case {
        const char* name;
        std::function<void(LmfAtsTriggerTest&)> arrange;
        CustomTrigger arguments;
        QString box; // "caption: text"; empty: the run starts
        QStringList writes;
    };
    // The trigger's own limits are checked before anything is written, so those refusals leave no
    // writes. The clock is handled after them, so a refused period or a missing clock profile
    // leaves the six trigger settings written. A period of 1 to 100000 ms corresponds to 1000 down
    // to 0.01 Hz.
    const Case cases[] = {
        {"delay at the maximum", delayLimits, {.minimalDelayMs = 10.0}, {}, triggerWrites},
        {"delay above the maximum",
         delayLimits,
         {.minimalDelayMs = 10.001},
         "Range Error: Minimal Time Delay Min,Max = 0.100000,10.000000 ms",
         {}},
        {"packet rate below the minimum",
         [](LmfAtsTriggerTest& t) {
             // The limits are set on the profile object itself; 0 then lies just below the minimum
             // of 1.
             t.TriggerProfile()->packetRate->low = 1;
             t.TriggerProfile()->packetRate->high = 100;
         },
         {.packetRate = 0},
         "Range Error: Packet Rate Min,Max = 1,100 per sec",
         {}},
        {"internal clock at 0 Hz: the range before any division, the trigger written",
         nothing,
         {.clockSource = 0, .internalFrequency = 0.0},
         "Range Error: Internal Clock Temporal Period Min,Max = 1.000000,100000.000000 ms",
         triggerWrites},
        {"internal clock at 250 Hz", nothing, {.clockSource = 0}, {}, withClock},
        {"internal clock without a Continuous Time profile",
         [](LmfAtsTriggerTest& t) { t.sim->RemoveProfile(QStringLiteral("Continuous Time")); },
         {.clockSource = 0},
         "Measurement Error: Could not locate a Continuous Time mode on the controller, needed "
         "for Custom Trigger's internal clock.",
         triggerWrites},
        {"external clock needs no Continuous Time profile",
         [](LmfAtsTriggerTest& t) { t.sim->RemoveProfile(QStringLiteral("Continuous Time")); },
         {.clockSource = 1},
         {},
         triggerWrites},
        {"a Custom Trigger of another kind",
         [](LmfAtsTriggerTest& t) {
             // The replacement has the right name but the wrong kind. It can still be found and
             // selected, while none of its settings can be written.
             t.sim->RemoveProfile(QStringLiteral("Custom Trigger"));
             t.sim->AddPlainProfile(QStringLiteral("Custom Trigger"));
         },
         {},
         "Measurement Error: Could not locate a Custom Trigger mode on the controller.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this);
        // Raised so that their clearing can be seen; it is expected for the refused runs as well
        // as for those that start.
        RaiseScanFlags();
        driver->dataReady.AddPt(Vector(1.0, 2.0, 3.0), 0.0);
        // A leftover target and a leftover point tell the two outcomes apart: a start resets the
        // target to 0 and empties the set, a refusal leaves the 7.
        driver->m_pointTarget = 7;
        // Comes after the case's own changes, so that the log holds just what the driver did.
        sim->ClearLog();
        MessageBoxScript boxes;
        EXPECT_EQ(c.arguments.Run(*driver), c.box.isEmpty());
        EXPECT_FALSE(AnyScanFlag());
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_EQ(ShownBoxes(boxes), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        // Holds for refusals too: the profile is selected before its limits are checked.
        EXPECT_EQ(SelectedProfile(), QStringLiteral("Custom Trigger"));
        const bool started = sim->Log().contains(QStringLiteral("LmfMeasurement.StartMeasurement"));
        EXPECT_EQ(started, c.box.isEmpty());
        if (started) {
            EXPECT_EQ(driver->m_pointTarget, 0);
            EXPECT_EQ(driver->m_pointCount, 0);
            EXPECT_TRUE(driver->dataReady.IsEmpty());
        } else {
            EXPECT_EQ(driver->m_pointTarget, 7) << "refused before the counters";
        }
    }
    // The period goes to the clock's time separation.
    Fresh();
    ASSERT_TRUE(CustomTrigger{.clockSource = 0}.Run(*driver));
    // 250 Hz is 1000 / 250 = 4 ms.
    EXPECT_DOUBLE_EQ(ClockProfiles().constLast()->period->value, 4.0);
}

TEST_P(LmfAtsTriggerTest, TheLastOfTwoContinuousTimeProfilesTakesThePeriod) {
    // Appended, so it becomes the last in the list, the one expected to take the period.
    Profiles().items.append(sim::Make<sim::ContinuousTimeProfile>(sim->State()));
    ASSERT_EQ(ClockProfiles().size(), 2);
    // Kept for comparison, because the first profile must come out unchanged.
    const double before = ClockProfiles().constFirst()->period->value;
    // 1000 / 50 gives the 20 ms expected below, a different value from the 4 ms of the default
    // frequency.
    const CustomTrigger internalAt50{.clockSource = 0, .internalFrequency = 50.0};
    ASSERT_TRUE(internalAt50.Run(*driver));
    EXPECT_DOUBLE_EQ(ClockProfiles().constFirst()->period->value, before);
    EXPECT_DOUBLE_EQ(ClockProfiles().constLast()->period->value, 20.0);
    EXPECT_EQ(SelectedProfile(), QStringLiteral("Custom Trigger")) << "the clock is not selected";
}

TEST_P(LmfAtsTriggerTest, InToolBarModeARefusalGoesToTheHostAfterItsPause) {
    sim->SetLimits(QStringLiteral("MinimalTimeDelay"), 0.1, 10.0);
    Units::toolBarModeOn = true;
    MessageBoxScript boxes;
    const quint32 start = Now();
    // A delay of 20 ms lies above the limit of 10 set above. The refusal waits in the call itself,
    // so the elapsed time can be measured around it.
    EXPECT_FALSE(CustomTrigger{.minimalDelayMs = 20.0}.Run(*driver));
    EXPECT_NEAR(double(Now() - start), 3500.0, 30.0);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    // The host gets the bare text, without the "Range Error" caption that the message box carries.
    EXPECT_EQ(Lines("UpdateVXIRCStatusErrorMsg"),
              QStringList{"Minimal Time Delay Min,Max = 0.100000,10.000000 ms|true"});
}

TEST_P(LmfAtsTriggerTest, TheNoBufferingChoiceIsKeptUntilTheNextCustomTrigger) {
    ASSERT_TRUE(CustomTrigger{.noBuffering = true}.Run(*driver));
    EXPECT_TRUE(driver->m_bNoBuffering);
    // The first run is still measuring, so it is stopped before the next trigger starts.
    driver->m_pLmfTracker->Measurement()->StopMeasurement();
    ASSERT_TRUE(driver->MeasureTouchTrigger(3));
    // The touch trigger does not take this choice as an argument and leaves the earlier one in
    // force for its own points.
    EXPECT_TRUE(driver->m_bNoBuffering);
    driver->m_pLmfTracker->Measurement()->StopMeasurement();
    ASSERT_TRUE(CustomTrigger{.noBuffering = false}.Run(*driver));
    EXPECT_FALSE(driver->m_bNoBuffering);
}

TEST_P(LmfAtsTriggerTest, AFailedStartOfEitherTriggerIsReportedByItsKind) {
    struct Case {
        const char* name;
        SimFailure failure;
        int prompts;
        int reportLines;
        // Milliseconds, checked in both directions within 30, so a 0 also demands that the call
        // returns without a pause.
        quint32 pause;
    };
    // The kinds differ in what the host hears: the null exception gives no message at all, and the
    // LMF exception prompts without a report line. In every case the start returns false.
    const Case cases[] = {
        {"LMF exception", SimFailure::LmfException, 1, 0, 3000},
        {"COM error", SimFailure::ComError, 1, 1, 0},
        {"other", SimFailure::Other, 1, 1, 3500},
        {"null exception", SimFailure::NullException, 0, 0, 0},
    };
    // Both triggers go through the same table, so a change to the failure handling of one has to
    // be matched in the other.
    const std::pair<const char*, std::function<bool(LmfAtsDriverBase&)>> modes[] = {
        {"custom", [](LmfAtsDriverBase& d) { return CustomTrigger{}.Run(d); }},
        {"touch", [](LmfAtsDriverBase& d) { return d.MeasureTouchTrigger(5); }},
    };
    for (const auto& [mode, run] : modes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << mode << ": " << c.name);
            // The counts below are exact, so calls left from the previous round would spoil them.
            Settle();
            // The set is emptied before the start is tried; this point shows that it stays empty
            // when the start fails.
            driver->dataReady.AddPt(Vector(1.0, 2.0, 3.0), 0.0);
            sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), c.failure,
                          HRESULT(-200060), 200060);
            const quint32 start = Now();
            EXPECT_FALSE(run(*driver));
            EXPECT_NEAR(double(Now() - start), double(c.pause), 30.0);
            EXPECT_EQ(callback.Count(QStringLiteral("SetPromptText")), c.prompts);
            EXPECT_EQ(callback.Count(QStringLiteral("OnReportDataAvailable")), c.reportLines);
            if (c.failure == SimFailure::Other) {
                EXPECT_EQ(Lines("SetPromptText"), QStringList{"Measurement Failed"});
            }
            EXPECT_TRUE(driver->dataReady.IsEmpty()) << "the counters and the set stay as set";
            EXPECT_FALSE(Measuring());
        }
    }
}

TEST_P(LmfAtsTriggerTest, TheTriggersRefuseAtOnceWhileTheTrackerIsNotTheirs) {
    for (const bool switching : {false, true}) {
        SCOPED_TRACE(switching);
        // One condition at a time: the first round has the scanner active, the second has a
        // hand-over running. Either alone must be enough to refuse.
        driver->m_bScannerActive = !switching;
        LmfAtsDriverBase::s_bSwitchingLmfLas = switching;
        RaiseScanFlags();
        Settle();
        EXPECT_FALSE(CustomTrigger{}.Run(*driver));
        EXPECT_FALSE(AnyScanFlag()) << "the flags are cleared first";
        // The custom trigger has just cleared the flags, so they are raised again to test the
        // touch trigger by itself.
        RaiseScanFlags();
        EXPECT_FALSE(driver->MeasureTouchTrigger(0));
        EXPECT_FALSE(AnyScanFlag());
        // The refusal comes before any logged call to the tracker, and the host is not told
        // either.
        EXPECT_TRUE(sim->Log().isEmpty());
        EXPECT_TRUE(callback.calls.isEmpty());
    }
}

// ---- The touch trigger ------------------------------------------------------------------------

TEST_P(LmfAtsTriggerTest, ATouchTriggerOfFiveStopsAfterTheFifthPoint) {
    UseReflector(false);
    ASSERT_TRUE(driver->MeasureTouchTrigger(5));
    EXPECT_EQ(SelectedProfile(), QStringLiteral("Touch Trigger"));
    EXPECT_EQ(driver->m_pointTarget, 5);
    ASSERT_TRUE(Measuring());
    sim->ClearLog();
    // Seven points arrive for a target of five. The two extra ones must be dropped and must not
    // cause a second stop.
    sim->DeliverMeasurements(7, 1);
    Deliver();
    EXPECT_EQ(driver->dataReady.GetSize(), 5);
    EXPECT_EQ(driver->m_pointCount, 5);
    EXPECT_EQ(sim->Log().count(QStringLiteral("LmfMeasurement.StopMeasurement")), 1);
    EXPECT_FALSE(Measuring());
    EXPECT_GE(HandOffs(), 1);
}

TEST_P(LmfAtsTriggerTest, ATouchTriggerWithoutACountRunsUntilTheStop) {
    UseReflector(false);
    // A count of 0 means no limit, so the seven points below are all kept and the run goes on.
    ASSERT_TRUE(driver->MeasureTouchTrigger(0));
    sim->DeliverMeasurements(7, 2);
    Deliver();
    EXPECT_EQ(driver->dataReady.GetSize(), 7);
    EXPECT_TRUE(Measuring());
    driver->Stop(0);
    Deliver();
    EXPECT_FALSE(Measuring());
}

TEST_P(LmfAtsTriggerTest, TheTouchProbesTriggerStartsTheTouchTriggerWithoutALimit) {
    // An old limit of five is left in place to show that the start replaces it with 0.
    driver->m_pointTarget = 5;
    EXPECT_TRUE(driver->SetExternalTriggerForTMACTouchProbe(true));
    EXPECT_EQ(driver->m_pointTarget, 0);
    EXPECT_EQ(SelectedProfile(), QStringLiteral("Touch Trigger"));
    EXPECT_TRUE(Measuring());
}

// ---- Triggered points -------------------------------------------------------------------------

TEST_P(LmfAtsTriggerTest, ATriggeredListStopsTheRunWhenTheCountIsReached) {
    UseReflector(false);
    // Two of four points are already counted, so a list of ten has room for two more: the set gets
    // 2 records, the count ends at 4, and the other eight are dropped.
    driver->m_pointTarget = 4;
    driver->m_pointCount = 2;
    driver->m_bNoBuffering = true;
    QList<SimTriggeredPoint> points;
    for (int i = 0; i < 10; ++i)
        points.append(SimTriggeredPoint{.distance = 2.0 + i});
    sim->ClearLog();
    sim->DeliverTriggered(points);
    // Runs the queued events without the posted hand-off. This keeps the two steps apart: the
    // count is still 0 here, although buffering is off, and becomes 1 once the posted events are
    // sent.
    DeliverQueuedEvents();
    EXPECT_EQ(driver->dataReady.GetSize(), 2);
    EXPECT_EQ(driver->m_pointCount, 4);
    EXPECT_EQ(sim->Log().count(QStringLiteral("LmfMeasurement.StopMeasurement")), 1);
    EXPECT_EQ(HandOffs(), 0) << "the stop posts the hand-off";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(HandOffs(), 1);
    // The distances run 2, 3, 4 and so on, so 3.0 in the second record shows that the first two
    // points were kept, in order.
    EXPECT_DOUBLE_EQ(driver->dataReady.GetAt(1)->dhv.x, 3.0);
}

TEST_P(LmfAtsTriggerTest, NoBufferingHandsTheSetOverWithinTheEvent) {
    UseReflector(false);
    for (const bool noBuffering : {true, false}) {
        SCOPED_TRACE(noBuffering);
        callback.calls.clear();
        driver->dataReady.Clear();
        driver->m_bNoBuffering = noBuffering;
        sim->DeliverTriggered({{.horizontalAngle = 10.0, .distance = 2.0}, {.distance = 3.0}});
        DeliverQueuedEvents();
        // Without buffering the set is handed over inside the event and the later posted events
        // add nothing; with buffering the one hand-off comes with them. Both rounds therefore end
        // at 1.
        EXPECT_EQ(HandOffs(), noBuffering ? 1 : 0);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(HandOffs(), 1);
        // The horizontal angle is counted the other way round: 10 degrees becomes 360 - 10 = 350.
        // The assertion on the size protects the indexed reads.
        ASSERT_EQ(driver->dataReady.GetSize(), 2);
        // Radians come back as degrees, the horizontal angle turned.
        EXPECT_NEAR(driver->dataReady.GetAt(0)->dhv.y, 350.0, 1e-9);
        EXPECT_NEAR(driver->dataReady.GetAt(0)->dhv.z, 90.0, 1e-9);
        EXPECT_FALSE(driver->dataReady.GetAt(0)->hasRotation);
        // The last point of the list wins, here the one at distance 3.0.
        EXPECT_NEAR(driver->lastGoodPosition.x, 3.0, 1e-12);
    }
}

TEST_P(LmfAtsTriggerTest, ASixDQuaternionGoesToTheOrientationRuleAsZYX) {
    UseReflector(true);
    // Rz(30) Ry(20) Rx(10): its XYZ Euler angles are (10, 20, 30).
    const auto q = QuaternionOf(30.0, 20.0, 10.0);
    SimTriggeredPoint triggered{.distance = 2.0};
    // The simulated point takes the numbers in the order the helper returns them, scalar first.
    std::copy(q.begin(), q.end(), triggered.quaternion);
    sim->DeliverTriggered({triggered});
    Deliver();
    ASSERT_EQ(driver->dataReady.GetSize(), 1);
    const TkrData& point = *driver->dataReady.GetAt(0);
    EXPECT_TRUE(point.hasRotation);
    // The expected rotation comes from the same rule the driver uses, given the angles as Z, Y, X,
    // so this test pins the order of the angles and not the rule itself.
    const Vector expected = LmfOrientation(*driver, 30.0, 20.0, 10.0, driver->m_pLmfTracker);
    EXPECT_NEAR(point.r1, expected.x, 1e-9);
    EXPECT_NEAR(point.r2, expected.y, 1e-9);
    EXPECT_NEAR(point.r3, expected.z, 1e-9);
    // With the outer angles exchanged the result has to be clearly different; if it were not, the
    // checks above would pass for either order.
    const Vector swapped = LmfOrientation(*driver, 10.0, 20.0, 30.0, driver->m_pLmfTracker);
    EXPECT_GT(std::abs(point.r1 - swapped.x) + std::abs(point.r3 - swapped.z), 1e-3)
        << "the order matters";
}

TEST_P(LmfAtsTriggerTest, TheFirstTriggeredPointOfARunIsTheTimeOrigin) {
    UseReflector(false);
    // A DATE counts days, so the half is noon and a second is 1 / 86400.
    const DATE noon = 45000.5;
    driver->timeBaseResetPending = true;
    sim->DeliverTriggered({{.time = noon}, {.time = noon + 1.5 / 86400.0}});
    // A separate delivery: its point has to be 4 seconds from the first list's origin, not start
    // again from 0.
    sim->DeliverTriggered({{.time = noon + 4.0 / 86400.0}});
    Deliver();
    ASSERT_EQ(driver->dataReady.GetSize(), 3);
    EXPECT_NEAR(driver->dataReady.GetAt(0)->timeStamp, 0.0, 1e-9);
    // A double near 45000 days resolves to less than a microsecond, so the millisecond allowed
    // here covers the rounding.
    EXPECT_NEAR(driver->dataReady.GetAt(1)->timeStamp, 1.5, 1e-3);
    EXPECT_NEAR(driver->dataReady.GetAt(2)->timeStamp, 4.0, 1e-3);
    EXPECT_FALSE(driver->timeBaseResetPending);
}

TEST_P(LmfAtsTriggerTest, ABatchSkipsAMissingItemAndTakesOffsetAnglesAndDays) {
    // One second before midnight. Two seconds later the day number has changed, and the time must
    // still read 2.0 and not jump back.
    const DATE late = 45000.0 + 86399.0 / 86400.0;
    struct Case {
        const char* name;
        double offset; // metres, of a user's definition
        QList<SimTriggeredPoint> points;
        QList<Vector> dhv;
        QList<double> times;
    };
    // A horizontal angle of 0 comes out as 360 and is not folded back to 0, while 90 gives 270.
    // The offset is subtracted along the beam: 5.0 - 0.01 = 4.99. A missing item is left out
    // without a gap, so the records behind it move up.
    const Case cases[] = {
        {"three items, three records",
         0.0,
         {{.distance = 2.0}, {.distance = 3.0}, {.distance = 4.0}},
         {Vector(2.0, 360.0, 90.0), Vector(3.0, 360.0, 90.0), Vector(4.0, 360.0, 90.0)},
         {0.0, 0.0, 0.0}},
        {"the second item missing",
         0.0,
         {{.distance = 2.0}, {.null = true}, {.distance = 4.0}},
         {Vector(2.0, 360.0, 90.0), Vector(4.0, 360.0, 90.0)},
         {0.0, 0.0}},
        {"the offset taken off the distance",
         0.01,
         {{.horizontalAngle = 90.0, .verticalAngle = 80.0, .distance = 5.0}},
         {Vector(4.99, 270.0, 80.0)},
         {0.0}},
        {"a run through midnight counts on",
         0.0,
         {{.distance = 2.0, .time = late}, {.distance = 2.0, .time = late + 2.0 / 86400.0}},
         {Vector(2.0, 360.0, 90.0), Vector(2.0, 360.0, 90.0)},
         {0.0, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reflector user = User3D(c.offset);
        user.isActive = true;
        driver->reflectors->Clear();
        driver->reflectors->AddReflector(user);
        callback.calls.clear();
        driver->dataReady.Clear();
        // A target of 0 means no limit, so no stop interferes and the hand-off comes from the
        // event itself.
        driver->m_pointTarget = driver->m_pointCount = 0;
        driver->m_bNoBuffering = true;
        // Makes the first point of the case its time origin; otherwise the times would run on from
        // the case before.
        driver->timeBaseResetPending = true;
        sim->DeliverTriggered(c.points);
        DeliverQueuedEvents();
        EXPECT_EQ(HandOffs(), 1);
        ASSERT_EQ(driver->dataReady.GetSize(), c.dhv.size());
        for (int i = 0; i < c.dhv.size(); ++i) {
            const TkrData& point = *driver->dataReady.GetAt(i);
            EXPECT_TRUE(point.dhv.IsEqual(c.dhv[i], 1e-9))
                << i << ": " << point.dhv.x << " " << point.dhv.y << " " << point.dhv.z;
            EXPECT_NEAR(point.timeStamp, c.times[i], 1e-3) << i;
        }
        QCoreApplication::sendPostedEvents();
        // Sending the posted events must not hand the same set over again.
        EXPECT_EQ(HandOffs(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsTriggerTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

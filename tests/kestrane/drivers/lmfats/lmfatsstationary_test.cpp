// The stationary measurements of each row's driver on its simulated tracker: the
// discrete point and what ends its wait, the accuracy of the measure time,
// the profile choice, the go-and-measure, the point at a world point, the
// survey of every target the tracker sees and the conversion of a position.
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "lmfatsmotionfixture.h"
#include "vendor/lmf/lmfenums.h"

#include <limits>
#include <stdexcept>

using namespace lmf;

namespace {

// The tolerance applies to each coordinate by itself, not to the distance between the points.
void ExpectNear(const Vector& actual, const Vector& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

// The motion fixture with short, equal measuring times and a tracker free of noise, plus readers
// for the selected profile, its accuracy and the scan flags.
class LmfAtsStationaryTest : public LmfAtsMotionTest {
public:
    void SetUp() override {
        LmfAtsMotionTest::SetUp();
        // The three accuracies take the same 300 ms, so a test's timing does not depend on which
        // one the driver picks.
        for (const char* accuracy : {"StationaryFast", "StationaryStandard", "StationaryPrecise"})
            sim->SetDuration(QString::fromLatin1(accuracy), 300);
        sim->SetDuration(QStringLiteral("PositionTo"), 50);
        // Without noise a measured point can be compared to within 1e-9 of where the target
        // stands.
        sim->SetNoise(0.0, 0.0);
    }
    // Read from the controller's own selection, so it shows what the driver really selected there.
    LmfPtr<LmfMeasurementProfile> Selected() const {
        return driver->m_pLmfTracker->Measurement()->Profiles()->Selected();
    }
    // Finds the profile by its name, whichever one is selected at the moment. It cannot be used
    // once the test has removed that profile, as the result is used unchecked.
    qint32 Accuracy() const {
        return ProfileNamed(driver->m_pLmfTracker, QStringLiteral("Stationary"))
            .Query<LmfStationaryProfile>()
            ->Accuracy()
            ->Value();
    }
    // The ATS-L's feature scan beside the three scans both drivers have.
    bool* FeatureScanFlag() const {
        // The cast fails for the ATS, whose driver lacks this flag; callers take the null as "no
        // such scan".
        auto* atsl = dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get());
        return atsl ? &atsl->m_bFeatureScanActive : nullptr;
    }
    void RaiseScanFlags() {
        driver->m_bAreaScanActive = driver->m_bLineScanActive = driver->m_bRingScanActive = true;
        if (bool* feature = FeatureScanFlag())
            *feature = true;
    }
    bool IsAtsL() const { return FeatureScanFlag() != nullptr; }
    // The null test comes before the read, so for the ATS the answer rests on the three shared
    // flags.
    bool AnyScanFlag() const {
        const bool* feature = FeatureScanFlag();
        return driver->m_bAreaScanActive || driver->m_bLineScanActive ||
               driver->m_bRingScanActive || (feature && *feature);
    }
};

TEST_P(LmfAtsStationaryTest, ADiscretePointReachesTheHostThroughTheMessengerWindow) {
    // The flags are raised first so that the check after the call shows the mode clearing them,
    // not merely finding them down.
    RaiseScanFlags();
    driver->promptText = QStringLiteral("Point 7");
    EXPECT_TRUE(driver->MeasureDiscretePt(100.0, 10, true));
    EXPECT_FALSE(AnyScanFlag());
    EXPECT_FALSE(driver->m_bMeasurementPending);
    EXPECT_EQ(driver->m_pointTarget, 1);
    EXPECT_EQ(Args("SetPromptText"), QStringList{QStringLiteral("Point 7")});
    // The point waits in its posted message: delivered, it reaches the host.
    EXPECT_TRUE(host.handOffs.isEmpty());
    // One delivery must bring exactly one hand-over with exactly one point in it; the ASSERTs
    // protect the indexing that follows.
    Deliver();
    ASSERT_EQ(host.handOffs.size(), 1);
    ASSERT_EQ(host.handOffs[0].size(), 1);
    EXPECT_NEAR(host.handOffs[0][0].dhv.x, 5.0, 1e-9);

    // A refused mode has cleared the scan flags all the same.
    RaiseScanFlags();
    driver->m_bScannerActive = true;
    // Empties the tracker's log, so that an empty log after the refusal proves the tracker was not
    // called.
    Settle();
    EXPECT_FALSE(driver->MeasureDiscretePt(100.0, 10, true));
    EXPECT_FALSE(AnyScanFlag());
    EXPECT_TRUE(sim->Log().isEmpty());
}

// Each ending strikes while MeasureDiscretePt is blocked in its wait. The result must be false,
// and no point may reach the host afterwards.
TEST_P(LmfAtsStationaryTest, ADiscretePointEndsFalseWhenTheBeamBreaksOrAStopComes) {
    struct Ending {
        const char* name;
        // The stationary time, what comes after 200 ms, and how long the
        // whole may take.
        quint32 stationaryMs;
        std::function<void()> end;
        quint32 withinMs;
    };
    // The actions capture the fixture, not the simulator or driver of the moment, so after Fresh
    // they act on the new ones.
    const Ending endings[] = {
        {"beam lost", 5000, [this] { sim->BreakBeam(); }, 400},
        {"Stop", 5000, [this] { driver->Stop(0); }, 400},
        // The tracker reports the point failed at 300 ms, the beam still on:
        // the wait ends by itself.
        {"measurement failed", 300,
         [this] { sim->FailNextCompletion(QStringLiteral("StartMeasurement"), 200113); }, 600},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        Fresh();
        // Must come after Fresh, whose SetUp puts the time back to 300 ms.
        sim->SetDuration(QStringLiteral("StationaryFast"), e.stationaryMs);
        After(200, e.end);
        const quint32 start = Now();
        EXPECT_FALSE(driver->MeasureDiscretePt(100.0, 10, true));
        // With a 5000 ms measurement, returning within 400 ms shows that the event at 200 ms ended
        // the wait. The failed point completes at 300 ms and so has until 600.
        EXPECT_LT(Now() - start, e.withinMs);
        // Delivered before the check, because a wrongly posted point would otherwise still sit
        // unseen in the queue.
        Deliver();
        EXPECT_TRUE(host.handOffs.isEmpty());
    }
}

// The time is samples divided by rate: 200 at 100 gives 2.0 s and accuracy 1, 199 at 100 gives
// 1.99 s and accuracy 2, 500 at 100 gives 5.0 s and accuracy 0. The limits thus belong to the
// longer side, and 200 and 400 samples at different rates show that the quotient counts.
TEST_P(LmfAtsStationaryTest, TheMeasureTimeChoosesTheAccuracy) {
    struct Case {
        double rate;
        int samples;
        qint32 accuracy;
    };
    // 0.1 s is raised to 0.5 s; no rate makes the time endless.
    for (const Case& c :
         {Case{1000.0, 100, 2}, Case{100.0, 200, 1}, Case{100.0, 500, 0}, Case{100.0, 199, 2},
          Case{0.0, 10, 0}, Case{100.0, 10, 2}, Case{200.0, 400, 1}, Case{200.0, 1000, 0}}) {
        SCOPED_TRACE(testing::Message() << c.samples << " at " << c.rate);
        EXPECT_TRUE(driver->MeasureDiscretePt(c.rate, c.samples, true));
        EXPECT_EQ(Accuracy(), c.accuracy);
        // Takes the point out of the queue, so that it does not arrive during the next case.
        Deliver();
    }
    // The go-and-measure has no minimum.
    struct Timed {
        double seconds;
        qint32 accuracy;
    };
    // 1.999 and 2.0 lie on the two sides of the first limit. The row with 1.0 comes last so that
    // the accuracy stands at 2 for the check after the loop.
    for (const Timed& t :
         {Timed{1.999, 2}, Timed{0.0, 2}, Timed{2.0, 1}, Timed{5.0, 0}, Timed{1.0, 2}}) {
        SCOPED_TRACE(t.seconds);
        EXPECT_TRUE(driver->RuvavGoAndMeasure(At(5.0, 0.0, 90.0), t.seconds, 20.0));
        EXPECT_EQ(Accuracy(), t.accuracy);
    }
    // A time that is no number leaves the accuracy as it is.
    EXPECT_TRUE(driver->RuvavGoAndMeasure(At(5.0, 0.0, 90.0),
                                          std::numeric_limits<double>::quiet_NaN(), 20.0));
    // Still the 2 left by the last row. Comparisons with a NaN are false, so a chain of limits
    // ending in a default would have changed it.
    EXPECT_EQ(Accuracy(), 2);
}

// A missing profile shows only in the false result and the pause: no box, no status message and no
// prompt reach the host, and no measurement is begun.
TEST_P(LmfAtsStationaryTest, WithoutAStationaryProfileTheModesFailAfterTheirPauseUnannounced) {
    sim->RemoveProfile(QStringLiteral("Stationary"));
    Settle();
    quint32 start = Now();
    EXPECT_FALSE(driver->MeasureDiscretePt(100.0, 10, true));
    // The two modes pause for different times, 3500 ms here and 2000 ms for the go-and-measure,
    // measured on the virtual clock with 30 ms to spare.
    EXPECT_NEAR(double(Now() - start), 3500.0, 30.0);
    start = Now();
    EXPECT_FALSE(driver->RuvavGoAndMeasure(At(5.0, 0.0, 90.0), 1.0, 20.0));
    EXPECT_NEAR(double(Now() - start), 2000.0, 30.0);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_EQ(host.Count(QStringLiteral("UpdateVXIRCStatusErrorMsg")), 0);
    EXPECT_EQ(host.Count(QStringLiteral("SetPromptText")), 0);
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfMeasurement.GoAndMeasureStationary")).isEmpty());
}

TEST_P(LmfAtsStationaryTest, FindLmfMeasurementProfileSelectsTheFirstOfItsName) {
    // Without hardware: true, and the controller is not asked.
    host.withoutHardware = true;
    EXPECT_TRUE(driver->FindLmfMeasurementProfile(QStringLiteral("Nothing")));
    EXPECT_TRUE(sim->Log().isEmpty());
    host.withoutHardware = false;

    // Two of the name: the first, the stationary one, is selected.
    sim->AddPlainProfile(QStringLiteral("Stationary"));
    // Moves the selection elsewhere first; otherwise an untouched selection could pass for a
    // correct one.
    EXPECT_TRUE(driver->FindLmfMeasurementProfile(QStringLiteral("Continuous Time")));
    EXPECT_TRUE(driver->FindLmfMeasurementProfile(QStringLiteral("Stationary")));
    EXPECT_TRUE(Selected().Query<LmfStationaryProfile>());
    // None of the name: false, the selection as it was.
    EXPECT_FALSE(driver->FindLmfMeasurementProfile(QStringLiteral("Nothing")));
    EXPECT_TRUE(Selected().Query<LmfStationaryProfile>());

    // What a failing Select on the first "Stationary" must lead to: the result, the lines reported
    // and the time spent before returning.
    struct Case {
        const char* name;
        SimFailure failure;
        bool result;
        int reportLines;
        quint32 pause;
    };
    const Case cases[] = {
        {"COM error", SimFailure::ComError, false, 1, 0},
        {"LMF exception", SimFailure::LmfException, false, 1, 3000},
        // The walk goes on: the second profile of the name is selected.
        {"null exception", SimFailure::NullException, true, 0, 0},
        {"other", SimFailure::Other, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from this profile, so a failed search has a known selection to leave in
        // place.
        EXPECT_TRUE(driver->FindLmfMeasurementProfile(QStringLiteral("Continuous Time")));
        Settle();
        // Fails one Select. The search calls it on the first match, so after a null exception the
        // second match is selected without trouble.
        sim->FailNext(QStringLiteral("LmfMeasurementProfile.Select"), c.failure, HRESULT(-200060),
                      200060);
        const quint32 start = Now();
        EXPECT_EQ(driver->FindLmfMeasurementProfile(QStringLiteral("Stationary")), c.result);
        EXPECT_NEAR(double(Now() - start), double(c.pause), 20.0);
        EXPECT_EQ(ReportLines().size(), c.reportLines);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_EQ(Selected()->Name(),
                  c.result ? QStringLiteral("Stationary") : QStringLiteral("Continuous Time"));
        if (c.result) {
            // The selected profile bears the name but lacks the stationary interface, so it is the
            // plain one added above.
            EXPECT_FALSE(Selected().Query<LmfStationaryProfile>());
        }
    }
}

TEST_P(LmfAtsStationaryTest, SetHardwareAcquisitionModeSelectsTheModesProfile) {
    const QString stationary = QStringLiteral("Stationary");
    const QString time = QStringLiteral("Continuous Time");
    const QString distance = QStringLiteral("Continuous Distance");
    const QString area = QStringLiteral("Area Scan");
    // Indexed by mode, 0 to 17. Several modes share a profile: 0, 1, 7 and 11 all use the
    // stationary one.
    const QStringList expected = {stationary,
                                  stationary,
                                  distance,
                                  time,
                                  distance,
                                  distance,
                                  distance,
                                  stationary,
                                  distance,
                                  distance,
                                  distance,
                                  stationary,
                                  QStringLiteral("Custom Trigger"),
                                  QStringLiteral("Touch Trigger"),
                                  area,
                                  QStringLiteral("Line Scan"),
                                  QStringLiteral("Ring Scan"),
                                  area};
    // Begins one below and ends one above the known modes, so both ends of the range are tried.
    for (int mode = -1; mode <= 18; ++mode) {
        SCOPED_TRACE(mode);
        // Also keeps -1 and 18 from being used as an index into the list.
        const bool known = mode >= 0 && mode < expected.size();
        // Another profile first, so that the choice shows.
        const QString touch = QStringLiteral("Touch Trigger");
        // Mode 13 itself selects the touch trigger, so that round starts from the stationary
        // profile instead.
        EXPECT_TRUE(driver->FindLmfMeasurementProfile(known && expected[mode] == touch ? stationary
                                                                                       : touch));
        Settle();
        EXPECT_EQ(driver->SetHardwareAcquisitionMode(mode), known);
        if (!known) {
            // An unknown mode must be turned down before the tracker is called, which also leaves
            // its selection alone.
            EXPECT_TRUE(sim->Log().isEmpty());
            continue;
        }
        EXPECT_EQ(Selected()->Name(), expected[mode]);
    }
}

TEST_P(LmfAtsStationaryTest, TheGoAndMeasureHandsItsPointOnAndRefusesTheOrigin) {
    // The simulated ATS has a new enough firmware and a measurement target.
    EXPECT_TRUE(driver->CanDoRuvavGoAndMeasure());
    // A default vector is the origin, which gives no direction to aim in; it must be refused
    // before the tracker is asked.
    EXPECT_FALSE(driver->RuvavGoAndMeasure(Vector(), 1.0, 20.0));
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfMeasurement.GoAndMeasureStationary")).isEmpty());

    EXPECT_TRUE(driver->RuvavGoAndMeasure(At(5.0, 0.0, 90.0), 1.0, 20.0));
    // Exactly one call in the log, which also confirms that the refused origin added none.
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfMeasurement.GoAndMeasureStationary")).size(), 1);
    Deliver();
    // Checked after Deliver, because the point comes through a posted message and the position is
    // not to be expected before it.
    EXPECT_EQ(driver->lastGoodPosition.x, 5.0);

    // Nothing to lock on there: the tracker's refusal goes unreported.
    Settle();
    // Same distance, but turned 90 degrees away from the reflector. The call ends false, and the
    // host's report stays empty.
    EXPECT_FALSE(driver->RuvavGoAndMeasure(At(5.0, 90.0, 90.0), 1.0, 20.0));
    EXPECT_TRUE(ReportLines().isEmpty());
}

TEST_P(LmfAtsStationaryTest, APointMeasuredAtAWorldPointComesBackInTheWorld) {
    // A frame turned and moved against the tracker's, so a conversion left out on the way in or
    // out would show in the result.
    host.tkrToWorld = Transform(0.0, 0.0, 90.0, 100.0, 50.0, 20.0);
    sim->AddScanTarget(QStringLiteral("Surface"), SimTargetKind::Surface);
    sim->SetSelectedTarget(QStringLiteral("Surface"));
    // The target 4 m out at the tracker's 30 and 80 degrees.
    sim->PlaceTarget(30.0, 80.0, 4.0);
    Deliver();
    // The expected point in the host's terms: 4 m / 0.0254 is about 157.48 inches, and the
    // horizontal angle runs the other way, so 30 becomes 360 - 30 = 330. The 80 degrees stay as
    // they are.
    const Vector inTracker = Vector(4.0 / 0.0254, 330.0, 80.0).RTPtoXYZ();
    const Vector world = host.tkrToWorld * inTracker;
    Vector measured;
    double distance = 0.0;
    EXPECT_TRUE(driver->MeasureStationaryAtWorldPoint(world, 0.5, &measured, &distance));
    // The distance comes back in metres, while the point itself is in the inches of the world
    // frame.
    EXPECT_NEAR(distance, 4.0, 1e-9);
    ExpectNear(measured, world, 1e-6);
    EXPECT_TRUE(driver->m_pActiveTarget);
    // Half a second lies below the 2 s limit, hence accuracy 2.
    EXPECT_EQ(Accuracy(), 2);

    // A selected target of another kind: false before anything is measured.
    UseReflector(Plain(3));
    // Takes the surface target away after a reflector has been made active, so the selection no
    // longer suits this measurement.
    sim->SetSelectedTarget(QString());
    // Clears the call logged by the successful measurement; the check for an empty list below
    // depends on it.
    Settle();
    EXPECT_FALSE(driver->MeasureStationaryAtWorldPoint(world, 0.5, &measured, &distance));
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfMeasurement.GoAndMeasureStationary")).isEmpty());
}

TEST_P(LmfAtsStationaryTest, AnLmfPositionBecomesTheHostsPointInInches) {
    Vector out;
    // The input is horizontal angle, vertical angle, metres; the expected vector puts the distance
    // first. 1 m / 0.0254 is 39.37 inches, 90 becomes 360 - 90 = 270, and the vertical 90 is
    // unchanged.
    LmfAtsDriverBase::LmfSphericalToHostXYZ(Vector(90.0, 90.0, 1.0), &out);
    ExpectNear(out, Vector(39.37007874015748, 270.0, 90.0).RTPtoXYZ(), 1e-12);
}

// Covers an empty list of directions, a run in which one of two directions locks, a host that
// throws in the middle, and a run in which nothing locks.
TEST_P(LmfAtsStationaryTest, AllYouCanSeeVisitsEachDirectionAndRestoresPromptAndReflector) {
    // The head's direction is the host's 0, 0: the offsets are the angles.
    driver->lastGoodPosition = Vector(5.0, 360.0, 0.0);
    // With nothing to visit the call fails with one report line, but the scan flags must have been
    // dropped already.
    sim->SetTargetDirections({});
    RaiseScanFlags();
    EXPECT_FALSE(driver->MeasureAllYouCanSee());
    EXPECT_FALSE(AnyScanFlag());
    EXPECT_EQ(ReportLines(), QStringList{QStringLiteral(
                                 "MeasureAllYouCanSee - Ruvav GetTargetDirections returned 0 "
                                 "directions")});

    // Nothing is found behind the tracker; the reflector in front locks.
    sim->SetTargetDirections({{180.0, 90.0}, {0.0, 90.0}});
    // The active reflector's type decides what is used during the run: type 3 keeps the active
    // one, while type 6 measures with the one named in m_activeReflectorName.
    for (const std::int32_t type : {3, 6}) {
        SCOPED_TRACE(type);
        // The driver is kept between the two rounds, so the reflectors of the first must be
        // removed.
        driver->reflectors->Clear();
        Reflector active = Plain(type, "Active");
        active.isActive = true;
        driver->reflectors->AddReflector(active);
        Reflector substitute = Plain(3, "Substitute");
        driver->reflectors->AddReflector(substitute);
        driver->m_activeReflectorName = QStringLiteral("Substitute");
        driver->promptText.clear();
        Settle();
        QStringList prompts, reflectors;
        // Looks at prompt and reflector at the moment the host is asked for a point, since both
        // are put back before the call returns. It refers to lists local to this round and must be
        // replaced before they go.
        host.onPoint = [&] {
            prompts.append(driver->promptText);
            reflectors.append(driver->reflectors->GetActiveReflectorName());
        };
        EXPECT_TRUE(driver->MeasureAllYouCanSee());
        // A single prompt with the number 2: the number follows the direction, not the count of
        // points found, and the first direction asked the host for nothing.
        EXPECT_EQ(prompts, QStringList{QStringLiteral("All-You-Can-See Pt 2 of 2")});
        EXPECT_EQ(reflectors,
                  QStringList{type == 3 ? QStringLiteral("Active") : QStringLiteral("Substitute")});
        // The head was sent to both directions, including the one where the search failed.
        EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionToTarget")).size(), 2);
        EXPECT_TRUE(driver->promptText.isEmpty());
        // For type 6 this is the real restoring, as the substitute was active during the run.
        EXPECT_EQ(driver->reflectors->GetActiveReflectorName(), QStringLiteral("Active"));

        // A failure within the run: prompt and reflector as they were.
        driver->promptText = QStringLiteral("Before");
        // The exception comes from inside the driver's loop. It must end there as a false result,
        // with the same restoring as after a good run.
        host.onPoint = [] { throw std::runtime_error("the host's measurement failed"); };
        EXPECT_FALSE(driver->MeasureAllYouCanSee());
        EXPECT_EQ(driver->promptText, QStringLiteral("Before"));
        EXPECT_EQ(driver->reflectors->GetActiveReflectorName(), QStringLiteral("Active"));
    }
    // No search locks: false.
    host.onPoint = nullptr;
    sim->SetTargetDirections({{180.0, 90.0}, {90.0, 90.0}});
    Settle();
    EXPECT_FALSE(driver->MeasureAllYouCanSee());
    // Without a lock the host is not asked to take a point at all.
    EXPECT_EQ(host.Count(QStringLiteral("GetPtUsingVXIPParamsAndSendToVX")), 0);
}

// The same error takes one of two routes: a box that must be shown at once, or a status message to
// the host followed by a pause.
TEST_P(LmfAtsStationaryTest, AModeErrorGoesToTheHostInToolBarModeElseToAnErrorBox) {
    driver->ShowModeError(QStringLiteral("Range Error"), QStringLiteral("Spatial Increment"));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Range Error"));
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Spatial Increment"));
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(0x50010));
    EXPECT_EQ(host.Count(QStringLiteral("UpdateVXIRCStatusErrorMsg")), 0);

    Units::toolBarModeOn = true;
    const quint32 start = Now();
    driver->ShowModeError(QStringLiteral("Range Error"), QStringLiteral("Spatial Increment"));
    // Static, and therefore reset before the checks, so that later tests do not inherit the mode.
    Units::toolBarModeOn = false;
    EXPECT_NEAR(double(Now() - start), 3500.0, 30.0);
    // Still the one box from the first call; the tool-bar route must not add another.
    EXPECT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"), QStringList{QStringLiteral("Spatial Increment")});
}

// The start of the measurement fails in four ways on the same driver without Fresh, so each later
// case also shows that the failure before it left the driver usable.
TEST_P(LmfAtsStationaryTest, AFailedStartOfTheDiscretePointIsReportedByItsKind) {
    struct Case {
        const char* name;
        SimFailure failure;
        // The exact prompts expected; an empty list here means that the host must get none.
        QStringList prompts;
        int reportLines;
        quint32 pause;
    };
    const Case cases[] = {
        // The tracker's exception: its texts, its report lines for the host, 3 s.
        {"LMF exception",
         SimFailure::LmfException,
         {QStringLiteral("No target was found in the search area.")},
         1,
         3000},
        {"COM error",
         SimFailure::ComError,
         {QStringLiteral("No target was found in the search area.")},
         1,
         0},
        {"other", SimFailure::Other, {QStringLiteral("Measurement Failed")}, 1, 3500},
        {"null exception", SimFailure::NullException, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        // Applies to the next StartMeasurement alone, so it has to be scripted again for each
        // case.
        sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), c.failure,
                      HRESULT(-200060), 200060);
        const quint32 start = Now();
        EXPECT_FALSE(driver->MeasureDiscretePt(100.0, 10, true));
        // The pause belongs to the kind of failure: 3000 ms for the tracker's own exception, 3500
        // for an unknown one, and none for a COM error or a null exception.
        EXPECT_NEAR(double(Now() - start), double(c.pause), 30.0);
        EXPECT_EQ(Args("SetPromptText"), c.prompts);
        EXPECT_EQ(ReportLines().size(), c.reportLines);
        // The flag must be down after each kind of failure, including the null exception that
        // tells the host nothing.
        EXPECT_FALSE(driver->m_bMeasurementPending);
    }
}

// Runs each test above once for each driver row, which is why the fixture has to allow for the
// ATS-L's extra scan flag.
INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsStationaryTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

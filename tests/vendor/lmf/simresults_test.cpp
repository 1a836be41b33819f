// What the simulated tracker hands its callers as results: scan points with
// their scan information, features, triggered points of a probe and the
// position updates' flag.
#include "vendor/lmf/simtracker.h"

#include "support/lmf/simfixture.h"
#include "ulvo/transform.h"
#include "ulvo/ulvomath.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simmeasurement.h"
#include "vendor/lmf/simstate.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <numbers>

using namespace lmf;
using lmf::test::LmfSimFixture;

namespace {

// Lets a typed pointer convert to the base pointer on the way in, so that calls to Listen can pass
// objects of different types.
LmfPtr<LmfUnknown> U(const LmfPtr<LmfUnknown>& object) {
    return object;
}

// The collection travels as the event's argument at index 1, behind a base pointer, and has to be
// queried for its interface before it can be read.
LmfPtr<LmfMeasurementResults> ResultsOf(const test::ReceivedEvent& event) {
    return event.Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResults>();
}

// One scan point as the test reads it: where it lies and in which stripe.
struct ScannedPoint {
    // Together these tell where a point belongs: area scans start their stripe numbers again in
    // each region, so a stripe number alone does not identify a stripe there.
    qint32 region, stripe;
    // Horizontal angle, vertical angle and distance, in degrees and metres under the units these
    // tests connect with.
    double h, v, d;
};

// Gives the first profile that answers the wanted interface, but as the general profile pointer,
// because that is what RunScan takes. It is null when there is none, so callers assert it before
// use.
template <class Profile>
LmfPtr<LmfMeasurementProfile> ProfileOf(const LmfPtr<LmfTracker>& tracker) {
    const auto profiles = tracker->Measurement()->Profiles();
    for (int i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i).Query<Profile>())
            return profiles->Item(i);
    return nullptr;
}

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

} // namespace

class SimResultsTest : public LmfSimFixture {
protected:
    // Runs the profile's scan to its end: every point delivered, in order,
    // and the clock time it took.
    QList<ScannedPoint> RunScan(const LmfPtr<LmfTracker>& tracker,
                                const LmfPtr<LmfMeasurementProfile>& scan, quint32* took) {
        // StartMeasurement runs whichever profile is selected, so this must come first. The
        // selection stays in place after the scan.
        scan->Select();
        const auto measurement = tracker->Measurement();
        // Listening starts before the scan does, or its first stripe could be missed. The sink is
        // new for each run, so a second scan in the same test does not count the first one's
        // points again.
        const auto arrived = Listen(U(measurement), LmfMeasurementEvents::kIid);
        // Both clock readings are unsigned 32-bit numbers, so their difference stays right even if
        // the clock wraps round between them.
        const quint32 start = Now();
        measurement->StartMeasurement();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one. A scan still busy after 5000 ms is recorded as a
        // failure and the points so far are still gathered.
        EXPECT_TRUE(RunUntil([&] { return measurement->IsMeasuring() == VARIANT_FALSE; }, 5000));
        *took = Now() - start;
        // The scan may have ended with events still queued, so they are flushed before the points
        // are counted.
        QCoreApplication::sendPostedEvents();
        QList<ScannedPoint> points;
        // Flattens the events into one list in the order of arrival. The split into events is lost
        // here, so tests that care about it listen for themselves.
        for (const auto& event : arrived->events) {
            const auto results = ResultsOf(event);
            for (int i = 0; i < results->Count(); ++i) {
                // The position needs the stream interface, while region and stripe hang on the
                // result itself through its scan information.
                const auto point = results->Item(i).Query<LmfStreamResult3D>();
                const auto info = results->Item(i)->ScanInfo();
                points.append({info->RegionNumber(), info->StripeNumber(),
                               point->Position()->HorizontalAngle()->Value(),
                               point->Position()->VerticalAngle()->Value(),
                               point->Position()->Distance()->Value()});
            }
        }
        return points;
    }
};

TEST_F(SimResultsTest, ScanPointsCarryStripeRegionSignalsAndFlag) {
    const auto sim = SimTracker::Find("ats800simulator");
    const auto tracker = ConnectInDriverUnits("ats800simulator");
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
    // The fields run horizontal angle, vertical angle, distance, stripe, region, two signals and
    // flag. The 2 at the end is the number of points per event, so three points arrive as one
    // event of two and one of one.
    sim->DeliverScanPoints({{10.0, 80.0, 2.5, 0, 1, 0.0005, -0.075, 0},
                            {10.5, 80.0, 2.5, 1, 1, 0.0001, 0.3, 0},
                            {11.0, 80.0, 60.0, 1, 2, 1e-6, 0.0, 7}},
                           2);
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(sink->events.size(), 2);
    const auto first = ResultsOf(sink->events[0]);
    const auto second = ResultsOf(sink->events[1]);
    ASSERT_EQ(first->Count(), 2);
    ASSERT_EQ(second->Count(), 1);
    // Follows the order of the scripted points but leaves out the vertical angle, which is 80 in
    // all three and is not checked.
    struct Expected {
        LmfPtr<LmfMeasurementResult> result;
        double h, d;
        qint32 stripe, region;
        double firstSignal, secondSignal;
        qint32 flag;
    };
    const Expected cases[] = {
        {first->Item(0), 10.0, 2.5, 0, 1, 0.0005, -0.075, 0},
        {first->Item(1), 10.5, 2.5, 1, 1, 0.0001, 0.3, 0},
        {second->Item(0), 11.0, 60.0, 1, 2, 1e-6, 0.0, 7},
    };
    for (const auto& c : cases) {
        // The horizontal angle differs in each case, so it is enough to name the one that failed.
        SCOPED_TRACE(c.h);
        const auto point = c.result.Query<LmfStreamResult3D>();
        ASSERT_TRUE(point);
        EXPECT_DOUBLE_EQ(point->Position()->HorizontalAngle()->Value(), c.h);
        EXPECT_DOUBLE_EQ(point->Position()->Distance()->Value(), c.d);
        const auto info = c.result->ScanInfo();
        EXPECT_EQ(info->Type(), LmfMeasurementType::ScanPoint);
        EXPECT_EQ(info->StripeNumber(), c.stripe);
        EXPECT_EQ(info->RegionNumber(), c.region);
        // The signals must come through untouched, including the negative one, -0.075, and the
        // very small one, 1e-6.
        EXPECT_DOUBLE_EQ(info->FirstValue()->Value(), c.firstSignal);
        EXPECT_DOUBLE_EQ(info->SecondValue()->Value(), c.secondSignal);
        EXPECT_EQ(info->Flag(), c.flag);
    }
}

TEST_F(SimResultsTest, EveryResultTellsItsKindThroughItsScanInformation) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = ConnectInDriverUnits("at500simulator");
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
    // One event with one result. The same call is made again after the probe is selected, so the
    // change from 3D to 6D comes from the selected target alone.
    sim->DeliverMeasurements(1, 1);
    sim->AddProbe("T-Probe", {{"Tip", 1}}, 1);
    tracker->Targets()->FindByName("T-Probe").Query<LmfProbe>()->Select();
    sim->DeliverMeasurements(1, 1);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(sink->events.size(), 2);
    EXPECT_EQ(ResultsOf(sink->events[0])->Item(0)->ScanInfo()->Type(),
              LmfMeasurementType::Stream3D);
    EXPECT_EQ(ResultsOf(sink->events[1])->Item(0)->ScanInfo()->Type(),
              LmfMeasurementType::Stream6D);
    // Nothing was scripted for the flag, so it has to be 0.
    EXPECT_EQ(ResultsOf(sink->events[0])->Item(0)->ScanInfo()->Flag(), 0);

    // This measurement hands its result straight back to the caller, so it is read from the return
    // value and not from the sink.
    const auto point = tracker->Measurement()->GoAndMeasureStationary(0.0, 90.0, 5.0, nullptr);
    EXPECT_EQ(point->ScanInfo()->Type(), LmfMeasurementType::Point3D);
}

TEST_F(SimResultsTest, PositionUpdatesCarryTheScriptedFlag) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    const auto sink = Listen(U(tracker->Targets()), LmfTargetsEvents::kIid);
    // Called without an argument the flag is 0; the second call passes 1. Two updates in a row
    // also show that a flag belongs to its own update.
    sim->DeliverPosition();
    sim->DeliverPosition(1);
    QCoreApplication::sendPostedEvents();
    const auto updates = sink->Of(LmfTargetsEvents::kIid, LmfTargetsEvents::TargetPositionChanged);
    ASSERT_EQ(updates.size(), 2);
    // Reads the flag through the scan information of the general result interface, so no position
    // interface is needed.
    const auto flagOf = [](const test::ReceivedEvent& e) {
        return e.Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResult>()->ScanInfo()->Flag();
    };
    EXPECT_EQ(flagOf(updates[0]), 0);
    EXPECT_EQ(flagOf(updates[1]), 1);
}

TEST_F(SimResultsTest, FeaturesArriveWithWeatherGeometryNameAndPoints) {
    const auto sim = SimTracker::Find("ats800simulator");
    const auto tracker = ConnectInDriverUnits("ats800simulator");
    // The weather is set before the features are delivered, since each one carries its own
    // temperature, pressure and humidity.
    sim->SetWeather(20.0, 760.0, 45.0);
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);

    SimFeature circle;
    circle.kind = SimFeature::Circle;
    circle.name = QStringLiteral("Bore 1");
    circle.horizontalAngle = 30.0;
    circle.verticalAngle = 85.0;
    circle.distance = 4.0;
    circle.diameter = 0.0254;
    circle.points = 12;
    sim->DeliverFeature(circle);
    // The sphere, slot and point start as copies of the circle, so whatever is not set again keeps
    // the circle's value. The slot, for example, still has 12 points and the point feature is
    // still named Bore 1.
    SimFeature sphere = circle;
    sphere.kind = SimFeature::Sphere;
    sphere.name = QStringLiteral("Ball");
    sphere.points = 0;
    sim->DeliverFeature(sphere);
    SimFeature slot = circle;
    slot.kind = SimFeature::Slot;
    slot.name = QStringLiteral("Slot A");
    slot.firstLength = 0.1;
    slot.secondLength = 0.02;
    // The slot's first direction is the third axis and its second the first axis. They are at
    // right angles and have their 1 in different places, so the checks on Third and First below
    // would catch the two being swapped.
    slot.first[0] = 0;
    slot.first[1] = 0;
    slot.first[2] = 1;
    slot.second[0] = 1;
    slot.second[1] = 0;
    slot.second[2] = 0;
    sim->DeliverFeature(slot);
    SimFeature point = circle;
    point.kind = SimFeature::Point;
    point.points = 3;
    sim->DeliverFeature(point);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(sink->events.size(), 4);

    const auto circleResult = ResultsOf(sink->events[0])->Item(0).Query<LmfCircleResult>();
    ASSERT_TRUE(circleResult);
    // A feature is not a stream result. A listener that expects streams gets null here and has to
    // check for it.
    EXPECT_FALSE(ResultsOf(sink->events[0])->Item(0).Query<LmfStreamResult3D>());
    EXPECT_EQ(circleResult->ScanInfo()->Type(), LmfMeasurementType::Feature);
    EXPECT_EQ(circleResult->Name(), QStringLiteral("Bore 1"));
    EXPECT_DOUBLE_EQ(circleResult->Diameter()->Value(), 0.0254);
    EXPECT_DOUBLE_EQ(circleResult->Temperature()->Value(), 20.0);
    EXPECT_DOUBLE_EQ(circleResult->Pressure()->Value(), 760.0);
    EXPECT_DOUBLE_EQ(circleResult->Humidity()->Value(), 45.0);
    // The time comes from the simulator and not from the test, so all that is asked is that it was
    // filled in.
    EXPECT_GT(circleResult->Time(), 0.0);
    EXPECT_DOUBLE_EQ(circleResult->Center()->HorizontalAngle()->Value(), 30.0);
    EXPECT_DOUBLE_EQ(circleResult->Center()->Distance()->Value(), 4.0);
    // No normal was set on the circle, so this is the default one, along the third axis.
    EXPECT_DOUBLE_EQ(circleResult->Normal()->Third()->Value(), 1.0);
    const auto points = circleResult->Points();
    ASSERT_EQ(points->Count(), 12);
    for (int i = 0; i < points->Count(); ++i) {
        const auto p = points->Item(i).Query<LmfStreamResult3D>();
        ASSERT_TRUE(p);
        // The points lie close round the centre and not on the rim: the radius of 12.7 mm at 4 m
        // would be about 0.18 degrees, far more than the 0.011 allowed here.
        EXPECT_NEAR(p->Position()->HorizontalAngle()->Value(), 30.0, 0.011);
        EXPECT_DOUBLE_EQ(p->Position()->Distance()->Value(), 4.0);
    }

    const auto sphereResult = ResultsOf(sink->events[1])->Item(0).Query<LmfSphereResult>();
    ASSERT_TRUE(sphereResult);
    EXPECT_EQ(sphereResult->Name(), QStringLiteral("Ball"));
    // A feature without points still answers a collection, just an empty one, so its count can be
    // read without a null check.
    EXPECT_EQ(sphereResult->Points()->Count(), 0);

    const auto slotResult = ResultsOf(sink->events[2])->Item(0).Query<LmfSlotResult>();
    ASSERT_TRUE(slotResult);
    EXPECT_DOUBLE_EQ(slotResult->FirstLength()->Value(), 0.1);
    EXPECT_DOUBLE_EQ(slotResult->SecondLength()->Value(), 0.02);
    EXPECT_DOUBLE_EQ(slotResult->FirstDirection()->Third()->Value(), 1.0);
    EXPECT_DOUBLE_EQ(slotResult->SecondDirection()->First()->Value(), 1.0);

    const auto pointResult = ResultsOf(sink->events[3])->Item(0).Query<LmfPointFeatureResult>();
    ASSERT_TRUE(pointResult);
    // The point feature was copied from a circle, diameter included, yet must not answer as one:
    // the kind decides, not the fields that happen to be filled.
    EXPECT_FALSE(ResultsOf(sink->events[3])->Item(0).Query<LmfCircleResult>());
    EXPECT_DOUBLE_EQ(pointResult->Position()->VerticalAngle()->Value(), 85.0);
    EXPECT_EQ(pointResult->Points()->Count(), 3);
}

TEST_F(SimResultsTest, TriggeredPointsOfAProbeCarryItsOrientation) {
    const auto sim = SimTracker::Find("AT960Simulator");
    const auto tracker = ConnectInDriverUnits("AT960Simulator");
    sim->AddProbe("T-Probe", {{"Tip", 1}}, 1);
    LmfPtr<LmfCustomTriggerProfile> custom;
    const auto profiles = tracker->Measurement()->Profiles();
    // The condition on custom ends the loop at the first match; otherwise the next profile's null
    // answer would overwrite it.
    for (int i = 0; i < profiles->Count() && !custom; ++i)
        custom = profiles->Item(i).Query<LmfCustomTriggerProfile>();
    ASSERT_TRUE(custom);
    const auto sink = Listen(U(custom), LmfCustomTriggerProfileEvents::kIid);

    // The reflector's points carry no rotation.
    sim->SetProbeOrientation(90.0, 0.0, 0.0);
    sim->DeliverTriggeredPoints(1);
    tracker->Targets()->FindByName("T-Probe").Query<LmfProbe>()->Select();
    struct Case {
        double first, second, third;
    };
    // First each angle alone, which shows the axis it turns about, then two mixed cases, which
    // show the order in which the turns are combined.
    const Case cases[] = {{90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {30, -20, 45}, {-120, 10, 170}};
    for (const auto& c : cases) {
        // Orientation and delivery alternate, so each point must keep the orientation of its own
        // moment although the events are read after the loop has ended.
        sim->SetProbeOrientation(c.first, c.second, c.third);
        sim->DeliverTriggeredPoints(1);
    }
    QCoreApplication::sendPostedEvents();
    // One point from the reflector and five from the probe, each in an event of its own.
    ASSERT_EQ(sink->events.size(), 6);
    const auto pointOf = [&](int i) {
        return sink->events[i].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfTriggeredMeasurements>()->Item(
            0);
    };
    const auto plain = pointOf(0);
    EXPECT_DOUBLE_EQ(plain->Q0(), 1.0);
    EXPECT_DOUBLE_EQ(plain->Q3(), 0.0);
    const double half = std::sqrt(0.5);
    // A quarter turn has the half-angle 45 degrees, so 0.7071 appears in Q0 and in the component
    // of the axis turned about. The first angle shows in Q3, the second in Q2 and the third in Q1.
    EXPECT_NEAR(pointOf(1)->Q0(), half, 1e-12);
    EXPECT_NEAR(pointOf(1)->Q3(), half, 1e-12);
    EXPECT_NEAR(pointOf(2)->Q2(), half, 1e-12);
    EXPECT_NEAR(pointOf(3)->Q1(), half, 1e-12);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Shifted by one, because event 0 belongs to the reflector and the cases start at event 1.
        const auto p = pointOf(i + 1);
        const double w = p->Q0(), x = p->Q1(), y = p->Q2(), z = p->Q3();
        // Only a quaternion of length 1 gives a pure rotation in the matrix below.
        EXPECT_NEAR(w * w + x * x + y * y + z * z, 1.0, 1e-12);
        // The callers' reading: the rotation of the quaternion, its X-Y-Z Euler
        // angles taken in reverse order.
        Transform r;
        // The usual matrix of a unit quaternion, for column vectors. With w and z both 0.7071 the
        // first row starts 0, -1 and the second 1, 0: a positive quarter turn about the third
        // axis, as in the first case.
        r.SetElement(0, 0, 1 - 2 * (y * y + z * z));
        r.SetElement(0, 1, 2 * (x * y - w * z));
        r.SetElement(0, 2, 2 * (x * z + w * y));
        r.SetElement(1, 0, 2 * (x * y + w * z));
        r.SetElement(1, 1, 1 - 2 * (x * x + z * z));
        r.SetElement(1, 2, 2 * (y * z - w * x));
        r.SetElement(2, 0, 2 * (x * z - w * y));
        r.SetElement(2, 1, 2 * (y * z + w * x));
        r.SetElement(2, 2, 1 - 2 * (x * x + y * y));
        const Vector euler = r.GetXYZEulerRotation();
        // The first angle is compared with z and the third with x. In the second case the middle
        // angle is 90, where the outer two cannot be told apart from the matrix alone, so the
        // check also relies on GetXYZEulerRotation settling on zero for both.
        EXPECT_NEAR(euler.z, cases[i].first, 1e-9);
        EXPECT_NEAR(euler.y, cases[i].second, 1e-9);
        EXPECT_NEAR(euler.x, cases[i].third, 1e-9);
    }
}

TEST_F(SimResultsTest, ProbeStreamsAndTriggeredPointsKeepPreciseTimeStamps) {
    const auto sim = SimTracker::Find("AT960Simulator");
    const auto tracker = ConnectInDriverUnits("AT960Simulator");
    sim->AddProbe("T-Probe", {{"Tip", 1}}, 1);
    tracker->Targets()->FindByName("T-Probe").Query<LmfProbe>()->Select();
    sim->SetProbeOrientation(10.0, 20.0, 30.0);
    // Five different numbers, so that fields in the wrong order would show: the first is the hours
    // and the last the microseconds. They are set before the deliveries that are to carry them.
    sim->SetPreciseTimeStamps(true, {1, 2, 3, 4, 5});
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
    LmfPtr<LmfUnknown> custom;
    const auto profiles = tracker->Measurement()->Profiles();
    for (int i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i).Query<LmfCustomTriggerProfile>())
            custom = profiles->Item(i);
    // Two sinks are needed: streams are announced by the measurement object, triggered points by
    // the custom trigger profile.
    const auto triggered = Listen(custom, LmfCustomTriggerProfileEvents::kIid);
    sim->DeliverMeasurements(1, 1);
    sim->DeliverTriggeredPoints(1);
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(sink->events.size(), 1);
    const auto stream = ResultsOf(sink->events[0])->Item(0).Query<LmfStreamResult6D>();
    ASSERT_TRUE(stream);
    EXPECT_DOUBLE_EQ(stream->Orientation()->FirstAngle()->Value(), 10.0);
    EXPECT_DOUBLE_EQ(stream->Orientation()->ThirdAngle()->Value(), 30.0);
    ASSERT_EQ(triggered->events.size(), 1);
    const auto point =
        triggered->events[0].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfTriggeredMeasurements>()->Item(0);
    // The precise stamp is a further interface of the triggered point itself, so it is asked for
    // with Query and can be null.
    const auto stamp = point.Query<LmfTimeStamp>();
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->Hours(), 1);
    EXPECT_EQ(stamp->Microseconds(), 5);
}

TEST_F(SimResultsTest, AFeatureScanStaysBusyForItsDurationAndDeliversNothing) {
    const auto sim = SimTracker::Find("ats800simulator");
    const auto tracker = ConnectInDriverUnits("ats800simulator");
    sim->SetDuration("FeatureScan", 1200);
    sim->BreakBeam();
    LmfPtr<LmfFeatureScanProfile> feature;
    const auto profiles = tracker->Measurement()->Profiles();
    // Two pointers to the same profile are used: the feature interface is kept for the checks, and
    // the general one does the selecting.
    for (int i = 0; i < profiles->Count(); ++i)
        if (const auto found = profiles->Item(i).Query<LmfFeatureScanProfile>()) {
            feature = found;
            profiles->Item(i)->Select();
        }
    ASSERT_TRUE(feature);
    // The test adds no feature, so this one comes with the profile.
    EXPECT_EQ(feature->Features()->Count(), 1);
    // The estimate follows the scripted duration: 1200 ms is 1.2 seconds.
    EXPECT_DOUBLE_EQ(feature->EstimatedDuration()->TotalSeconds(), 1.2);
    const auto measurement = tracker->Measurement();
    const auto arrived = Listen(U(measurement), LmfMeasurementEvents::kIid);

    // It needs no reflector in the beam.
    const quint32 start = Now();
    measurement->StartMeasurement();
    ASSERT_TRUE(RunUntil([&] { return measurement->IsMeasuring() == VARIANT_FALSE; }, 3000));
    EXPECT_GE(Now() - start, 1200u);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(arrived->events.isEmpty());
    // Scripts a null answer for the next call of the named method, so that callers can be tested
    // against a feature list that is missing and not merely empty.
    sim->AnswerNothingNext("LmfFeatureScanProfile.Features");
    EXPECT_FALSE(feature->Features());
}

TEST_F(SimResultsTest, AnAreaScanDeliversStripesRegionByRegionThenEnds) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    // The time for one region. The two regions give three stripes each below, which makes one
    // stripe per 100 ms.
    sim->SetDuration("AreaScanRegion", 300);
    sim->BreakBeam();
    LmfPtr<LmfMeasurementProfile> scan;
    const auto profiles = tracker->Measurement()->Profiles();
    for (int i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i).Query<LmfAreaScanProfile>())
            scan = profiles->Item(i);
    ASSERT_TRUE(scan);
    // The regions belong to the area scan interface, while selecting is done on the general
    // profile pointer; both lead to the same profile.
    const auto regions = scan.Query<LmfAreaScanProfile>()->Regions();
    regions->Add();
    regions->Add();
    regions->Commit();
    scan->Select();
    const auto measurement = tracker->Measurement();
    const auto arrived = Listen(U(measurement), LmfMeasurementEvents::kIid);
    const auto status = Listen(U(measurement->Status()), LmfMeasurementStatusEvents::kIid);

    // A scan needs no reflector in the beam.
    measurement->StartMeasurement();
    ASSERT_TRUE(RunUntil([&] { return measurement->IsMeasuring() == VARIANT_FALSE; }, 2000));
    QCoreApplication::sendPostedEvents();

    // Two regions of three stripes, one event per stripe. Each event holds ten points, although no
    // perimeter or spacing was given.
    ASSERT_EQ(arrived->events.size(), 6);
    QList<QPair<qint32, qint32>> stripes; // region, stripe
    for (const auto& event : arrived->events) {
        const auto points = ResultsOf(event);
        ASSERT_EQ(points->Count(), 10);
        const auto info = points->Item(0)->ScanInfo();
        EXPECT_EQ(info->Type(), LmfMeasurementType::ScanPoint);
        // The first and the last point of an event agree on the stripe, which is what allows the
        // event to be listed below by its first point alone.
        EXPECT_EQ(points->Item(9)->ScanInfo()->StripeNumber(), info->StripeNumber());
        stripes.append({info->RegionNumber(), info->StripeNumber()});
    }
    // Regions without a perimeter each give a stripe per tick of their time.
    EXPECT_EQ(stripes,
              (QList<QPair<qint32, qint32>>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
    const auto changes =
        status->Of(LmfMeasurementStatusEvents::kIid, LmfMeasurementStatusEvents::Changed);
    ASSERT_GE(changes.size(), 2);
    // The number of changes on the way is left open beyond two; what matters is that a listener is
    // left with Ready once the scan is over.
    EXPECT_EQ(changes.last().Arg<short>(1), LmfMeasurementStatusValue::Ready);
}

TEST_F(SimResultsTest, AnAreaScanFillsEachRegionOnTheGridOfItsSpacing) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    // Without noise the points lie exactly on the grid, so the checks can allow as little as 1e-9
    // degrees.
    sim->SetNoise(0.0, 0.0);
    sim->SetDuration("AreaScanRegion", 1000);
    const auto scan = ProfileOf<LmfAreaScanProfile>(tracker);
    ASSERT_TRUE(scan);
    const auto regions = scan.Query<LmfAreaScanProfile>()->Regions();
    // A degree square at 5 m (87 mm): lines 20 mm apart, points 10 mm apart.
    const auto square = regions->Add();
    square->LineSpacing()->SetValue(0.02);
    square->PointSpacing()->SetValue(0.01);
    // The corners go round the outline in order, and the last one joins back to the first without
    // being repeated.
    const auto squarePoints = square->Perimeters()->Add()->Points();
    for (const auto& [h, v] : {std::pair{0.0, 90.0}, {1.0, 90.0}, {1.0, 91.0}, {0.0, 91.0}})
        squarePoints->Add(h, v, 5.0);
    // The half of it below its diagonal, on the same grid.
    const auto triangle = regions->Add();
    triangle->LineSpacing()->SetValue(0.02);
    triangle->PointSpacing()->SetValue(0.01);
    const auto trianglePoints = triangle->Perimeters()->Add()->Points();
    for (const auto& [h, v] : {std::pair{0.0, 90.0}, {1.0, 90.0}, {0.0, 91.0}})
        trianglePoints->Add(h, v, 5.0);
    // The regions are filled in completely before they are committed, and the scan is started
    // after that.
    regions->Commit();

    quint32 took = 0;
    const QList<ScannedPoint> points = RunScan(tracker, scan, &took);
    // Two regions at 1000 ms each.
    EXPECT_GE(took, 2000u);
    // The spacing along the surface becomes an angle at 5 m: 20 mm is about 0.2292 degrees and 10
    // mm about 0.1146. A degree then holds 4.36 line steps and 8.73 point steps, which gives five
    // lines of nine points with the starting edge counted in.
    const double lineStep = 0.02 / 5.0 * 180.0 / std::numbers::pi;
    const double pointStep = 0.01 / 5.0 * 180.0 / std::numbers::pi;
    QMap<QPair<qint32, qint32>, int> perStripe; // region, stripe: points
    for (const ScannedPoint& p : points) {
        perStripe[{p.region, p.stripe}] += 1;
        // Stripe 1 lies on the edge at 90 degrees, and each further stripe is one line step on.
        EXPECT_NEAR(p.v, 90.0 + (p.stripe - 1) * lineStep, 1e-9);
        // The column must be a whole number in the triangle as well, so both regions share one
        // grid measured from horizontal 0.
        const double column = p.h / pointStep;
        EXPECT_NEAR(column, std::round(column), 1e-6);
        EXPECT_DOUBLE_EQ(p.d, 5.0);
        // The triangle's slanted edge is the line where the horizontal angle and the rise above 90
        // add up to 1, so no point may exceed that sum.
        if (p.region == 2) {
            EXPECT_LE(p.h + (p.v - 90.0), 1.0 + 1e-9);
        }
    }
    // Five lines of nine points over the square; the triangle's lines grow
    // shorter up its diagonal. Stripes come in order, region by region.
    for (qint32 stripe = 1; stripe <= 5; ++stripe)
        EXPECT_EQ(perStripe.value({1, stripe}), 9) << stripe;
    // The first line runs along the triangle's full base and has as many points as the square's.
    // The following ones have 1 - 0.2292 = 0.7708 degrees and less to cover, which works out at 7,
    // 5, 3 and 1 points; the test asks just that they keep shrinking.
    EXPECT_EQ(perStripe.value({2, 1}), 9);
    for (qint32 stripe = 2; stripe <= 5; ++stripe)
        EXPECT_LT(perStripe.value({2, stripe}), perStripe.value({2, stripe - 1})) << stripe;
    // Reading with value adds no entries to the map, so its size still counts just the stripes
    // that had points: five for each region.
    EXPECT_EQ(perStripe.size(), 10);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return std::pair{a.region, a.stripe} < std::pair{b.region, b.stripe};
    }));
    // The simulator's own counter must agree with what the listener received, so nothing was
    // counted but lost on the way.
    EXPECT_EQ(sim->State()->scanPointsDelivered, quint64(points.size()));
}

// A large region starts at once: its first stripe is handed over at the
// scan's first look, before the rest is made, and every stripe comes in an
// event of its own as the scan reaches it; the scan still takes its time.
TEST_F(SimResultsTest, ALargeRegionHandsOverItsFirstStripeAtOnceAndEachStripeAlone) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    sim->SetNoise(0.0, 0.0);
    sim->SetDuration("AreaScanRegion", 1000);
    const auto scan = ProfileOf<LmfAreaScanProfile>(tracker);
    ASSERT_TRUE(scan);
    const auto regions = scan.Query<LmfAreaScanProfile>()->Regions();
    // Two degrees square at 5 m (175 mm), lines and points 1 mm apart.
    const auto square = regions->Add();
    square->LineSpacing()->SetValue(0.001);
    square->PointSpacing()->SetValue(0.001);
    const auto points = square->Perimeters()->Add()->Points();
    for (const auto& [h, v] : {std::pair{0.0, 90.0}, {2.0, 90.0}, {2.0, 92.0}, {0.0, 92.0}})
        points->Add(h, v, 5.0);
    regions->Commit();
    scan->Select();
    const auto measurement = tracker->Measurement();
    const auto arrived = Listen(U(measurement), LmfMeasurementEvents::kIid);

    const quint32 start = Now();
    measurement->StartMeasurement();
    // Stops at the first event while the scan is still running, so that the time to the first
    // stripe can be measured apart from the whole.
    ASSERT_TRUE(RunUntil([&] { return !arrived->events.isEmpty(); }, 1000));
    // One tick of the scan, with a millisecond of slack for the step of the clock.
    EXPECT_LE(Now() - start, sim::Measurement::kScanTickMs + 1);
    ASSERT_TRUE(RunUntil([&] { return measurement->IsMeasuring() == VARIANT_FALSE; }, 2000));
    // Measured from the same start, so handing over the first stripe early does not shorten the
    // scan.
    EXPECT_GE(Now() - start, 1000u);
    QCoreApplication::sendPostedEvents();

    // Two degrees over a step of about 0.01146 is 174.5, so 174 whole steps and 175 lines. The
    // 1e-9 keeps a quotient that should be whole from being rounded down by a tiny error.
    const qint32 lines = qint32(std::floor(2.0 / (0.001 / 5.0 * kDegreesPerRadian) + 1e-9)) + 1;
    ASSERT_EQ(arrived->events.size(), lines);
    quint64 delivered = 0;
    for (qsizetype e = 0; e < arrived->events.size(); ++e) {
        const auto results = ResultsOf(arrived->events[e]);
        // The region is square and both spacings are the same, so a stripe has as many points as
        // there are stripes: 175 by 175, or 30625 in all.
        ASSERT_EQ(results->Count(), lines) << e;
        for (int i = 0; i < results->Count(); ++i)
            EXPECT_EQ(results->Item(i)->ScanInfo()->StripeNumber(), qint32(e) + 1);
        delivered += quint64(results->Count());
    }
    EXPECT_EQ(sim->State()->scanPointsDelivered, delivered);
}

TEST_F(SimResultsTest, ALineScanWalksEachPolylineAtItsPointSpacing) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    sim->SetNoise(0.0, 0.0);
    // The time for one line, so the two lines must take at least 1000 ms together.
    sim->SetDuration("LineScanLine", 500);
    const auto scan = ProfileOf<LmfLineScanProfile>(tracker);
    ASSERT_TRUE(scan);
    const auto lines = scan.Query<LmfLineScanProfile>()->Lines();
    // A degree across at 5 m (87 mm) every 10 mm, then a bent line of two
    // such legs at 20 mm.
    const auto straight = lines->Add();
    straight->PointSpacing()->SetValue(0.01);
    const auto straightPoints = straight->Polylines()->Add()->Points();
    straightPoints->Add(0.0, 90.0, 5.0);
    straightPoints->Add(1.0, 90.0, 5.0);
    const auto bent = lines->Add();
    bent->PointSpacing()->SetValue(0.02);
    const auto bentPoints = bent->Polylines()->Add()->Points();
    bentPoints->Add(0.0, 90.0, 5.0);
    bentPoints->Add(1.0, 90.0, 5.0);
    bentPoints->Add(1.0, 91.0, 5.0);
    lines->Commit();

    quint32 took = 0;
    const QList<ScannedPoint> points = RunScan(tracker, scan, &took);
    EXPECT_GE(took, 1000u);
    // The length on the surface of one degree at 5 m, about 0.0873 m.
    const double leg = std::numbers::pi / 180.0 * 5.0;
    QList<ScannedPoint> first, second;
    for (const ScannedPoint& p : points)
        (p.stripe == 1 ? first : second).append(p);
    // 0.0873 / 0.01 is 8.7, so eight steps and the starting point make nine. The bent line is
    // twice as long at twice the spacing and also comes to nine.
    ASSERT_EQ(first.size(), int(std::floor(leg / 0.01)) + 1);
    ASSERT_EQ(second.size(), int(std::floor(2 * leg / 0.02)) + 1);
    // Unlike the stripes of an area scan, which start again at 1 in each region, the lines of a
    // line scan are counted on.
    EXPECT_EQ(second.first().stripe, 2) << "stripes are numbered through the scan";
    for (int i = 0; i < first.size(); ++i)
        EXPECT_NEAR(first[i].h, i * 0.01 / 5.0 * 180.0 / std::numbers::pi, 1e-9);
    // Along the bend the points keep their spacing along the line.
    for (int i = 0; i < second.size(); ++i) {
        // Adds the way along both legs: on the first the vertical angle stays at 90, on the second
        // the horizontal stays at 1. Point 5 lies 0.1 m along, about 1.146 degrees, so it has
        // turned the corner and sits near 90.146 vertically.
        const double along = (second[i].h + (second[i].v - 90.0)) * std::numbers::pi / 180.0 * 5.0;
        EXPECT_NEAR(along, i * 0.02, 1e-9);
    }
}

// A region and a line across the zero direction are scanned where they lie,
// a degree wide, not the long way round.
TEST_F(SimResultsTest, ShapesAcrossTheZeroDirectionAreScannedWhereTheyLie) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    sim->SetNoise(0.0, 0.0);
    // Kept short because the time is not under test here; what RunScan reports as taken is
    // ignored.
    sim->SetDuration("AreaScanRegion", 100);
    sim->SetDuration("LineScanLine", 100);
    const auto area = ProfileOf<LmfAreaScanProfile>(tracker);
    const auto line = ProfileOf<LmfLineScanProfile>(tracker);
    ASSERT_TRUE(area && line);
    const auto regions = area.Query<LmfAreaScanProfile>()->Regions();
    const auto square = regions->Add();
    square->LineSpacing()->SetValue(0.02);
    square->PointSpacing()->SetValue(0.01);
    const auto corners = square->Perimeters()->Add()->Points();
    // From 359.5 to 0.5 is one degree through zero but 359 degrees as plain numbers. Taking the
    // numbers at face value would scan nearly the whole circle.
    for (const auto& [h, v] : {std::pair{359.5, 90.0}, {0.5, 90.0}, {0.5, 91.0}, {359.5, 91.0}})
        corners->Add(h, v, 5.0);
    regions->Commit();
    const auto lines = line.Query<LmfLineScanProfile>()->Lines();
    const auto across = lines->Add();
    across->PointSpacing()->SetValue(0.01);
    const auto ends = across->Polylines()->Add()->Points();
    ends->Add(359.5, 90.0, 5.0);
    ends->Add(0.5, 90.0, 5.0);
    lines->Commit();

    // A degree at 5 m is 87 mm: nine points 10 mm apart on each line, five
    // lines 20 mm apart over the square.
    const auto expectNearZero = [](const QList<ScannedPoint>& points, int count) {
        EXPECT_EQ(points.size(), count);
        for (const ScannedPoint& p : points)
            EXPECT_LE(std::abs(AngleDifference(p.h, 0.0)), 0.5 + 1e-9) << p.h;
    };
    quint32 took = 0;
    expectNearZero(RunScan(tracker, area, &took), 5 * 9);
    expectNearZero(RunScan(tracker, line, &took), 9);
}

// Each edge runs the shorter way round. A region or line with an edge from
// H 10 to 200 (more than half a turn as written, 170 degrees the other way)
// could be meant either way: the scan does not start, and says why. Split at
// H 100, the same shapes are scanned where they are written.
TEST_F(SimResultsTest, AnEdgeMeantEitherWayRoundIsRefusedAndItsSplitIsScannedWhereWritten) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    sim->SetNoise(0.0, 0.0);
    sim->SetDuration("AreaScanRegion", 100);
    sim->SetDuration("LineScanLine", 100);
    const auto area = ProfileOf<LmfAreaScanProfile>(tracker);
    const auto line = ProfileOf<LmfLineScanProfile>(tracker);
    ASSERT_TRUE(area && line);
    const auto regions = area.Query<LmfAreaScanProfile>()->Regions();
    const auto lines = line.Query<LmfLineScanProfile>()->Lines();
    // Builds both shapes anew, with or without the extra corners at 100, so that the refused and
    // the accepted form differ in nothing else. The split makes edges of 90 and 100 degrees, both
    // under half a turn.
    const auto define = [&](bool split) {
        // Without clearing, the second call would add to the refused shapes, and the scan would
        // still contain an edge of 190 degrees.
        regions->Clear();
        const auto band = regions->Add();
        // 0.1 m at 5 m is about 1.15 degrees, coarse enough to keep the wide band to few points.
        band->LineSpacing()->SetValue(0.1);
        band->PointSpacing()->SetValue(0.1);
        const auto corners = band->Perimeters()->Add()->Points();
        corners->Add(10.0, 90.0, 5.0);
        if (split)
            corners->Add(100.0, 90.0, 5.0);
        corners->Add(200.0, 90.0, 5.0);
        corners->Add(200.0, 92.0, 5.0);
        if (split)
            corners->Add(100.0, 92.0, 5.0);
        corners->Add(10.0, 92.0, 5.0);
        regions->Commit();
        lines->Clear();
        const auto wide = lines->Add();
        wide->PointSpacing()->SetValue(0.1);
        const auto ends = wide->Polylines()->Add()->Points();
        ends->Add(10.0, 90.0, 5.0);
        if (split)
            ends->Add(100.0, 90.0, 5.0);
        ends->Add(200.0, 90.0, 5.0);
        lines->Commit();
    };
    // True just when starting threw and the tracker is not measuring afterwards. A start that goes
    // through falls out of the try block and gives false.
    const auto refused = [&](const LmfPtr<LmfMeasurementProfile>& scan) {
        scan->Select();
        try {
            tracker->Measurement()->StartMeasurement();
        } catch (const LmfPtr<ILmfExceptionCOM>& e) {
            // Callers can rely on the number and the hint, so a change to either has to be made
            // here too.
            EXPECT_EQ(e->Number(), 200201);
            EXPECT_EQ(e->Hint(), QStringLiteral("Split the edge in two."));
            return tracker->Measurement()->IsMeasuring() == VARIANT_FALSE;
        }
        return false;
    };
    define(false);
    EXPECT_TRUE(refused(area));
    EXPECT_TRUE(refused(line));

    define(true);
    const auto expectWhereWritten = [](const QList<ScannedPoint>& points) {
        EXPECT_FALSE(points.isEmpty());
        // Starting from the far ends, so that the first point replaces both.
        double lowest = 360.0, highest = 0.0;
        for (const ScannedPoint& p : points) {
            EXPECT_GE(p.h, 10.0 - 1e-9) << p.h;
            EXPECT_LE(p.h, 200.0 + 1e-9) << p.h;
            lowest = std::min(lowest, p.h);
            highest = std::max(highest, p.h);
        }
        // The range alone would also hold for a scan of a small piece. Points near both ends,
        // within about one step of 1.15 degrees, show that the width was covered; the way round
        // through zero would already have failed the range.
        EXPECT_LT(lowest, 11.0);
        EXPECT_GT(highest, 190.0);
    };
    quint32 took = 0;
    expectWhereWritten(RunScan(tracker, area, &took));
    expectWhereWritten(RunScan(tracker, line, &took));
}

TEST_F(SimResultsTest, AScanWithNothingDefinedEndsAtOnce) {
    const auto tracker = ConnectInDriverUnits("ats800simulator");
    const auto profiles = tracker->Measurement()->Profiles();
    for (int i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i).Query<LmfLineScanProfile>())
            profiles->Item(i)->Select();
    const auto measurement = tracker->Measurement();
    // No line was ever added, so there is nothing to run. The state is checked straight after the
    // call, without letting the clock run, because the scan must be over by the time this returns.
    measurement->StartMeasurement();
    EXPECT_EQ(measurement->IsMeasuring(), VARIANT_FALSE);
    // An empty scan must leave the tracker ready for the next measurement and not stuck as busy.
    EXPECT_EQ(measurement->Status()->Value(), LmfMeasurementStatusValue::Ready);
}

// What the simulated tracker hands its callers as results: scan points with
// their scan information, features, triggered points of a probe and the
// position updates' flag.
#include "vendor/lmf/simtracker.h"

#include "support/lmf/simfixture.h"
#include "ulvo/transform.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"

#include <cmath>

using namespace lmf;
using lmf::test::LmfSimFixture;

namespace {

LmfPtr<LmfUnknown> U(const LmfPtr<LmfUnknown>& object) {
    return object;
}

LmfPtr<LmfMeasurementResults> ResultsOf(const test::ReceivedEvent& event) {
    return event.Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResults>();
}

} // namespace

class SimResultsTest : public LmfSimFixture {};

TEST_F(SimResultsTest, ScanPointsCarryStripeRegionSignalsAndFlag) {
    const auto sim = SimTracker::Find("ats800simulator");
    const auto tracker = ConnectInDriverUnits("ats800simulator");
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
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
        SCOPED_TRACE(c.h);
        const auto point = c.result.Query<LmfStreamResult3D>();
        ASSERT_TRUE(point);
        EXPECT_DOUBLE_EQ(point->Position()->HorizontalAngle()->Value(), c.h);
        EXPECT_DOUBLE_EQ(point->Position()->Distance()->Value(), c.d);
        const auto info = c.result->ScanInfo();
        EXPECT_EQ(info->Type(), LmfMeasurementType::ScanPoint);
        EXPECT_EQ(info->StripeNumber(), c.stripe);
        EXPECT_EQ(info->RegionNumber(), c.region);
        EXPECT_DOUBLE_EQ(info->FirstValue()->Value(), c.firstSignal);
        EXPECT_DOUBLE_EQ(info->SecondValue()->Value(), c.secondSignal);
        EXPECT_EQ(info->Flag(), c.flag);
    }
}

TEST_F(SimResultsTest, EveryResultTellsItsKindThroughItsScanInformation) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = ConnectInDriverUnits("at500simulator");
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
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
    EXPECT_EQ(ResultsOf(sink->events[0])->Item(0)->ScanInfo()->Flag(), 0);

    const auto point = tracker->Measurement()->GoAndMeasureStationary(0.0, 90.0, 5.0, nullptr);
    EXPECT_EQ(point->ScanInfo()->Type(), LmfMeasurementType::Point3D);
}

TEST_F(SimResultsTest, PositionUpdatesCarryTheScriptedFlag) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    const auto sink = Listen(U(tracker->Targets()), LmfTargetsEvents::kIid);
    sim->DeliverPosition();
    sim->DeliverPosition(1);
    QCoreApplication::sendPostedEvents();
    const auto updates = sink->Of(LmfTargetsEvents::kIid, LmfTargetsEvents::TargetPositionChanged);
    ASSERT_EQ(updates.size(), 2);
    const auto flagOf = [](const test::ReceivedEvent& e) {
        return e.Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResult>()->ScanInfo()->Flag();
    };
    EXPECT_EQ(flagOf(updates[0]), 0);
    EXPECT_EQ(flagOf(updates[1]), 1);
}

TEST_F(SimResultsTest, FeaturesArriveWithWeatherGeometryNameAndPoints) {
    const auto sim = SimTracker::Find("ats800simulator");
    const auto tracker = ConnectInDriverUnits("ats800simulator");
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
    EXPECT_FALSE(ResultsOf(sink->events[0])->Item(0).Query<LmfStreamResult3D>());
    EXPECT_EQ(circleResult->ScanInfo()->Type(), LmfMeasurementType::Feature);
    EXPECT_EQ(circleResult->Name(), QStringLiteral("Bore 1"));
    EXPECT_DOUBLE_EQ(circleResult->Diameter()->Value(), 0.0254);
    EXPECT_DOUBLE_EQ(circleResult->Temperature()->Value(), 20.0);
    EXPECT_DOUBLE_EQ(circleResult->Pressure()->Value(), 760.0);
    EXPECT_DOUBLE_EQ(circleResult->Humidity()->Value(), 45.0);
    EXPECT_GT(circleResult->Time(), 0.0);
    EXPECT_DOUBLE_EQ(circleResult->Center()->HorizontalAngle()->Value(), 30.0);
    EXPECT_DOUBLE_EQ(circleResult->Center()->Distance()->Value(), 4.0);
    EXPECT_DOUBLE_EQ(circleResult->Normal()->Third()->Value(), 1.0);
    const auto points = circleResult->Points();
    ASSERT_EQ(points->Count(), 12);
    for (int i = 0; i < points->Count(); ++i) {
        const auto p = points->Item(i).Query<LmfStreamResult3D>();
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->Position()->HorizontalAngle()->Value(), 30.0, 0.011);
        EXPECT_DOUBLE_EQ(p->Position()->Distance()->Value(), 4.0);
    }

    const auto sphereResult = ResultsOf(sink->events[1])->Item(0).Query<LmfSphereResult>();
    ASSERT_TRUE(sphereResult);
    EXPECT_EQ(sphereResult->Name(), QStringLiteral("Ball"));
    EXPECT_EQ(sphereResult->Points()->Count(), 0);

    const auto slotResult = ResultsOf(sink->events[2])->Item(0).Query<LmfSlotResult>();
    ASSERT_TRUE(slotResult);
    EXPECT_DOUBLE_EQ(slotResult->FirstLength()->Value(), 0.1);
    EXPECT_DOUBLE_EQ(slotResult->SecondLength()->Value(), 0.02);
    EXPECT_DOUBLE_EQ(slotResult->FirstDirection()->Third()->Value(), 1.0);
    EXPECT_DOUBLE_EQ(slotResult->SecondDirection()->First()->Value(), 1.0);

    const auto pointResult = ResultsOf(sink->events[3])->Item(0).Query<LmfPointFeatureResult>();
    ASSERT_TRUE(pointResult);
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
    const Case cases[] = {{90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {30, -20, 45}, {-120, 10, 170}};
    for (const auto& c : cases) {
        sim->SetProbeOrientation(c.first, c.second, c.third);
        sim->DeliverTriggeredPoints(1);
    }
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(sink->events.size(), 6);
    const auto pointOf = [&](int i) {
        return sink->events[i].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfTriggeredMeasurements>()->Item(
            0);
    };
    const auto plain = pointOf(0);
    EXPECT_DOUBLE_EQ(plain->Q0(), 1.0);
    EXPECT_DOUBLE_EQ(plain->Q3(), 0.0);
    const double half = std::sqrt(0.5);
    EXPECT_NEAR(pointOf(1)->Q0(), half, 1e-12);
    EXPECT_NEAR(pointOf(1)->Q3(), half, 1e-12);
    EXPECT_NEAR(pointOf(2)->Q2(), half, 1e-12);
    EXPECT_NEAR(pointOf(3)->Q1(), half, 1e-12);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto p = pointOf(i + 1);
        const double w = p->Q0(), x = p->Q1(), y = p->Q2(), z = p->Q3();
        EXPECT_NEAR(w * w + x * x + y * y + z * z, 1.0, 1e-12);
        // The callers' reading: the rotation of the quaternion, its X-Y-Z Euler
        // angles taken in reverse order.
        Transform r;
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
    sim->SetPreciseTimeStamps(true, {1, 2, 3, 4, 5});
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
    LmfPtr<LmfUnknown> custom;
    const auto profiles = tracker->Measurement()->Profiles();
    for (int i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i).Query<LmfCustomTriggerProfile>())
            custom = profiles->Item(i);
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
    for (int i = 0; i < profiles->Count(); ++i)
        if (const auto found = profiles->Item(i).Query<LmfFeatureScanProfile>()) {
            feature = found;
            profiles->Item(i)->Select();
        }
    ASSERT_TRUE(feature);
    EXPECT_EQ(feature->Features()->Count(), 1);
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
    sim->AnswerNothingNext("LmfFeatureScanProfile.Features");
    EXPECT_FALSE(feature->Features());
}

TEST_F(SimResultsTest, AnAreaScanDeliversStripesRegionByRegionThenEnds) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    sim->SetDuration("AreaScanRegion", 300);
    sim->BreakBeam();
    LmfPtr<LmfMeasurementProfile> scan;
    const auto profiles = tracker->Measurement()->Profiles();
    for (int i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i).Query<LmfAreaScanProfile>())
            scan = profiles->Item(i);
    ASSERT_TRUE(scan);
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

    ASSERT_EQ(arrived->events.size(), 6);
    QList<QPair<qint32, qint32>> stripes; // region, stripe
    for (const auto& event : arrived->events) {
        const auto points = ResultsOf(event);
        ASSERT_EQ(points->Count(), 10);
        const auto info = points->Item(0)->ScanInfo();
        EXPECT_EQ(info->Type(), LmfMeasurementType::ScanPoint);
        EXPECT_EQ(points->Item(9)->ScanInfo()->StripeNumber(), info->StripeNumber());
        stripes.append({info->RegionNumber(), info->StripeNumber()});
    }
    EXPECT_EQ(stripes,
              (QList<QPair<qint32, qint32>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {2, 4}}));
    const auto changes =
        status->Of(LmfMeasurementStatusEvents::kIid, LmfMeasurementStatusEvents::Changed);
    ASSERT_GE(changes.size(), 2);
    EXPECT_EQ(changes.last().Arg<short>(1), LmfMeasurementStatusValue::Ready);
}

TEST_F(SimResultsTest, AScanWithNothingDefinedEndsAtOnce) {
    const auto tracker = ConnectInDriverUnits("ats800simulator");
    const auto profiles = tracker->Measurement()->Profiles();
    for (int i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i).Query<LmfLineScanProfile>())
            profiles->Item(i)->Select();
    const auto measurement = tracker->Measurement();
    measurement->StartMeasurement();
    EXPECT_EQ(measurement->IsMeasuring(), VARIANT_FALSE);
    EXPECT_EQ(measurement->Status()->Value(), LmfMeasurementStatusValue::Ready);
}

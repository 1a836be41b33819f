// Results the tests give value by value: each kind arrives as given, in the
// units the caller chose, with its deviations, RMS error, time stamp and
// state flag; target positions and triggered points (radians, null entries)
// the same.
#include "vendor/lmf/simtracker.h"

#include "support/lmf/simfixture.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"

#include <numbers>

using namespace lmf;
using lmf::test::LmfSimFixture;

namespace {

// The parameter type does the work: a typed pointer converts to LmfPtr<LmfUnknown> on the way in
// and comes back as that base pointer, ready for Listen.
LmfPtr<LmfUnknown> U(const LmfPtr<LmfUnknown>& object) {
    return object;
}

} // namespace

class SimGivenResultsTest : public LmfSimFixture {};

// Four results go out in one call and must come back as one event holding four items in the order
// given. Reading by index then ties each item to the SimResult it was made from.
TEST_F(SimGivenResultsTest, EachKindArrivesAsGivenInOneCollection) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = ConnectInDriverUnits("at500simulator");
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
    // The numbers differ from field to field, so a deviation or angle that lands in the wrong
    // place shows up. Lengths are metres and angles degrees here. Fields left out of the other
    // three results keep SimResult's defaults, some of which are checked below.
    SimResult point6D{.kind = SimResult::Point6D,
                      .horizontalAngle = 30.0,
                      .verticalAngle = 80.0,
                      .distance = 5.0,
                      .orientation = {1.0, 2.0, 3.0},
                      .distanceDeviation = 0.00002,
                      .horizontalDeviation = 0.0001,
                      .verticalDeviation = 0.0002,
                      .rmsError = 0.00003,
                      .stateFlag = 4};
    SimResult point3D{.kind = SimResult::Point3D, .horizontalAngle = 10.0, .distance = 2.0};
    SimResult stream6D{.kind = SimResult::Stream6D,
                       .horizontalAngle = 20.0,
                       .orientation = {4.0, 5.0, 6.0},
                       .time = 46000.25};
    SimResult stream3D{.kind = SimResult::Stream3D, .distance = 7.5, .time = 46000.5};
    sim->DeliverResults({point6D, point3D, stream6D, stream3D});
    // Flushes whatever is still queued in Qt's event loop, so that the sink is complete before it
    // is read.
    QCoreApplication::sendPostedEvents();

    // A fatal check, because the next line indexes the first event and would run past an empty
    // list.
    ASSERT_EQ(sink->events.size(), 1);
    const auto results = sink->events[0].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResults>();
    ASSERT_EQ(results->Count(), 4);

    // The kind of a result is told by which interface it answers: Query gives a null pointer for
    // one the object does not have, so the result is asserted before it is used.
    const auto first = results->Item(0).Query<LmfPointResult6D>();
    ASSERT_TRUE(first);
    const auto precise = first->Position();
    EXPECT_DOUBLE_EQ(precise->HorizontalAngle()->Value(), 30.0);
    EXPECT_DOUBLE_EQ(precise->VerticalAngle()->Value(), 80.0);
    EXPECT_DOUBLE_EQ(precise->Distance()->Value(), 5.0);
    EXPECT_DOUBLE_EQ(precise->Distance()->StandardDeviation()->Value(), 0.00002);
    EXPECT_DOUBLE_EQ(precise->HorizontalAngle()->StandardDeviation()->Value(), 0.0001);
    EXPECT_DOUBLE_EQ(precise->VerticalAngle()->StandardDeviation()->Value(), 0.0002);
    EXPECT_DOUBLE_EQ(precise->RmsError()->Value(), 0.00003);
    EXPECT_DOUBLE_EQ(first->Orientation()->ThirdAngle()->Value(), 3.0);
    EXPECT_EQ(first->State()->Flag(), 4);

    const auto second = results->Item(1).Query<LmfPointResult3D>();
    ASSERT_TRUE(second);
    // A point without orientation must not pass as a 6D one, or a caller that tries the 6D
    // interface first would read angles that were never measured.
    EXPECT_FALSE(results->Item(1).Query<LmfPointResult6D>());
    EXPECT_DOUBLE_EQ(second->Position()->Distance()->Value(), 2.0);
    // No deviation was given for this point, so 1e-6 is the value that stands in when the field is
    // left out. The flag of 0 below is a default in the same way.
    EXPECT_DOUBLE_EQ(second->Position()->Distance()->StandardDeviation()->Value(), 1e-6);
    EXPECT_EQ(second->State()->Flag(), 0);

    const auto third = results->Item(2).Query<LmfStreamResult6D>();
    ASSERT_TRUE(third);
    EXPECT_DOUBLE_EQ(third->Position()->HorizontalAngle()->Value(), 20.0);
    EXPECT_DOUBLE_EQ(third->Orientation()->FirstAngle()->Value(), 4.0);
    EXPECT_DOUBLE_EQ(third->TimeStamp(), 46000.25);

    const auto fourth = results->Item(3).Query<LmfStreamResult3D>();
    ASSERT_TRUE(fourth);
    EXPECT_FALSE(results->Item(3).Query<LmfStreamResult6D>());
    EXPECT_DOUBLE_EQ(fourth->Position()->Distance()->Value(), 7.5);
    EXPECT_DOUBLE_EQ(fourth->TimeStamp(), 46000.5);
}

// SimResult is always written in metres here, whatever the caller has chosen; the conversion shows
// in the values read back.
TEST_F(SimGivenResultsTest, GivenValuesFollowTheUnitsChosen) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = ConnectInDriverUnits("at500simulator");
    // The unit is set before the delivery and not changed again, so this test does not settle
    // whether the conversion is made on delivery or on reading.
    tracker->Settings()->Units()->SetLengthUnit(LmfLengthUnit::Millimeter);
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
    sim->DeliverResults(
        {{.kind = SimResult::Point3D, .distance = 5.0, .distanceDeviation = 0.00002}});
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(sink->events.size(), 1);
    const auto position = sink->events[0]
                              .Arg<LmfPtr<LmfUnknown>>(1)
                              .Query<LmfMeasurementResults>()
                              ->Item(0)
                              .Query<LmfPointResult3D>()
                              ->Position();
    // 5.0 m times 1000 is 5000 mm. The deviation has to be scaled by the same factor, 0.00002 m to
    // 0.02 mm, or it would no longer fit the value it belongs to.
    EXPECT_DOUBLE_EQ(position->Distance()->Value(), 5000.0);
    EXPECT_DOUBLE_EQ(position->Distance()->StandardDeviation()->Value(), 0.02);
}

// Position updates travel through the Targets object and its own events, not through Measurement,
// and carry one result instead of a collection.
TEST_F(SimGivenResultsTest, TargetPositionArrivesAsGivenWithItsStateFlag) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = ConnectInDriverUnits("at500simulator");
    const auto sink = Listen(U(tracker->Targets()), LmfTargetsEvents::kIid);
    // The zeros are written out so that the test does not lean on defaults. A position of nothing
    // but zeros with a flag of 1 has to pass through unchanged and not be dropped or filled in.
    sim->DeliverPositionResult({.kind = SimResult::Stream6D,
                                .horizontalAngle = 0.0,
                                .verticalAngle = 0.0,
                                .distance = 0.0,
                                .stateFlag = 1});
    QCoreApplication::sendPostedEvents();
    // Picks out this one kind of event, so that another target event arriving in the same sink
    // would not upset the count.
    const auto updates = sink->Of(LmfTargetsEvents::kIid, LmfTargetsEvents::TargetPositionChanged);
    ASSERT_EQ(updates.size(), 1);
    // The flag is read through the general result interface, which needs no knowledge of the kind;
    // the position then needs the 6D stream interface of the same object.
    const auto result = updates[0].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResult>();
    EXPECT_EQ(result->State()->Flag(), 1);
    const auto stream = result.Query<LmfStreamResult6D>();
    ASSERT_TRUE(stream);
    EXPECT_DOUBLE_EQ(stream->Position()->Distance()->Value(), 0.0);
    EXPECT_DOUBLE_EQ(stream->Position()->VerticalAngle()->Value(), 0.0);
}

TEST_F(SimGivenResultsTest, TriggeredPointsArriveInRadiansWithNullEntriesKept) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = ConnectInDriverUnits("at500simulator");
    LmfPtr<LmfUnknown> custom;
    const auto profiles = tracker->Measurement()->Profiles();
    // The profile is found by the interface it answers, so the test depends neither on its name
    // nor on its place in the list.
    for (int i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i).Query<LmfCustomTriggerProfile>())
            custom = profiles->Item(i);
    const auto sink = Listen(custom, LmfCustomTriggerProfileEvents::kIid);
    // About 0.7071, the cosine and sine of 45 degrees. With it in the first and last places the
    // quaternion has length 1, since 0.5 + 0.5 = 1, and stands for a quarter turn about the third
    // axis.
    const double half = std::sqrt(0.5);
    sim->DeliverTriggered({{.horizontalAngle = 90.0,
                            .verticalAngle = 45.0,
                            .distance = 3.0,
                            .time = 46000.75,
                            .quaternion = {half, 0.0, 0.0, half}},
                           {.null = true}});
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(sink->events.size(), 1);
    const auto list = sink->events[0].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfTriggeredMeasurements>();
    ASSERT_EQ(list->Count(), 2);
    const auto point = list->Item(0);
    ASSERT_TRUE(point);
    // Triggered points hand out bare numbers, with no value objects that follow the chosen units.
    // The 90 degrees given arrive as pi / 2, about 1.5708, and the 45 as pi / 4, while the
    // distance stays 3.0.
    EXPECT_DOUBLE_EQ(point->HorizontalAngle(), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(point->VerticalAngle(), std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(point->Distance(), 3.0);
    EXPECT_DOUBLE_EQ(point->TimeStamp(), 46000.75);
    EXPECT_DOUBLE_EQ(point->Q0(), half);
    EXPECT_DOUBLE_EQ(point->Q3(), half);
    // The null entry still counts and keeps its index, so callers must test an item before they
    // use it.
    EXPECT_FALSE(list->Item(1));
}

// The simulator's scripting for moves and measurement modes: the faces a
// change answers, the power lock's directions, the profiles taken away or
// added by name only, and the readiness a lock brings.
#include "vendor/lmf/simtracker.h"

#include "support/lmf/simfixture.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;
using lmf::test::LmfSimFixture;

namespace {

// Fetches the profiles afresh on each call and keeps their order, so a list taken after a change
// shows both what is there and where it stands.
QStringList ProfileNames(const LmfPtr<LmfTracker>& tracker) {
    QStringList names;
    const auto profiles = tracker->Measurement()->Profiles();
    for (int i = 0; i < profiles->Count(); ++i)
        names.append(profiles->Item(i)->Name());
    return names;
}

} // namespace

class SimModesTest : public LmfSimFixture {};

// Without a script, Change flips between 1 and 0. Scripted answers are used up one by one, and
// then the flipping resumes from the last face: 1, 0, then 2 and 1 from the script, then 0.
TEST_F(SimModesTest, AFaceChangeAnswersTheFaceItChangedTo) {
    const auto tracker = ConnectInDriverUnits(QStringLiteral("at500simulator"));
    const auto face = tracker->Face();
    EXPECT_EQ(face->Change(), 1);
    EXPECT_EQ(face->Change(), 0);
    SimTracker::Find(QStringLiteral("at500simulator"))->ScriptFaceChanges({2, 1});
    EXPECT_EQ(face->Change(), 2);
    // The scripted answer also becomes the current face, even a 2, which plain flipping does not
    // produce here.
    EXPECT_EQ(face->Value(), 2);
    EXPECT_EQ(face->Change(), 1);
    EXPECT_EQ(face->Change(), 0);
}

TEST_F(SimModesTest, ScriptedDirectionsStandForTheTargetsInTheUnitsChosen) {
    const auto sim = SimTracker::Find(QStringLiteral("at500simulator"));
    const auto tracker = ConnectInDriverUnits(QStringLiteral("at500simulator"));
    const auto lock = tracker->PowerLock();
    // Before anything is scripted the lock sees one target. This is the state that an empty script
    // further down must not fall back to.
    ASSERT_EQ(lock->GetTargetDirections()->Count(), 1);
    sim->SetTargetDirections({{10.0, 80.0}, {-20.0, 95.0}});
    auto directions = lock->GetTargetDirections();
    ASSERT_EQ(directions->Count(), 2);
    // The negative angle is handed back as written and not turned into 340.
    EXPECT_DOUBLE_EQ(directions->Item(1)->HorizontalAngle()->Value(), -20.0);
    EXPECT_DOUBLE_EQ(directions->Item(1)->VerticalAngle()->Value(), 95.0);
    // The script stays in degrees while the answers follow the unit. A full circle is 400 gon, so
    // 10 degrees read as 10 * 400 / 360, about 11.11. The directions are fetched again after the
    // change.
    tracker->Settings()->Units()->SetAngleUnit(LmfAngleUnit::Gon);
    directions = lock->GetTargetDirections();
    EXPECT_DOUBLE_EQ(directions->Item(0)->HorizontalAngle()->Value(), 10.0 * 400.0 / 360.0);
    // An empty list is a script of its own and means that no target is seen.
    sim->SetTargetDirections({});
    EXPECT_EQ(lock->GetTargetDirections()->Count(), 0);
}

TEST_F(SimModesTest, ProfilesAreTakenAwayOrAddedByName) {
    const auto sim = SimTracker::Find(QStringLiteral("at500simulator"));
    const auto tracker = ConnectInDriverUnits(QStringLiteral("at500simulator"));
    // Takes away the real profile and puts back one that has just the name. The new one goes to
    // the end of the list, not to the old place.
    sim->RemoveProfile(QStringLiteral("Stationary"));
    sim->AddPlainProfile(QStringLiteral("Stationary"));
    EXPECT_EQ(ProfileNames(tracker),
              (QStringList{"Continuous Time", "Continuous Distance", "Custom Trigger",
                           "Touch Trigger", "Stationary"}));
    const auto profiles = tracker->Measurement()->Profiles();
    // The selected profile went with it: the first one left is selected.
    EXPECT_EQ(profiles->Selected()->Name(), QStringLiteral("Continuous Time"));
    // Index 4 is the last of the five. It can be selected like the others but does not answer the
    // stationary interface, so code that goes by the name alone would be misled.
    const auto plain = profiles->Item(4);
    EXPECT_FALSE(plain.Query<LmfStationaryProfile>());
    plain->Select();
    EXPECT_EQ(profiles->Selected()->Name(), QStringLiteral("Stationary"));
}

TEST_F(SimModesTest, ALockAfterASearchingMoveMakesTheTrackerReady) {
    const auto sim = SimTracker::Find(QStringLiteral("at500simulator"));
    const auto tracker = ConnectInDriverUnits(QStringLiteral("at500simulator"));
    const auto status = tracker->Measurement()->Status();
    const auto sink = Listen(status, LmfMeasurementStatusEvents::kIid);
    // The move takes 100 ms of the simulator's clock, so the runs of 150 ms below outlast it.
    sim->SetDuration(QStringLiteral("PositionTo"), 100);
    sim->PlaceTarget(40.0, 90.0, 5.0);
    // Breaking and restoring the beam leaves the tracker without a lock: not ready, with one
    // condition open. The two assertions below make sure the test starts from there.
    sim->BreakBeam();
    sim->RestoreBeam();
    ASSERT_EQ(status->Value(), LmfMeasurementStatusValue::NotReady);
    ASSERT_EQ(status->Conditions()->Count(), 1);

    // Without a search the head only moves: a degree beside the target its
    // beam does not fall on it.
    tracker->PositionTo(false, false, 41.0, 90.0, 5.0);
    RunFor(150);
    EXPECT_FALSE(sim->IsLocked());
    EXPECT_EQ(status->Value(), LmfMeasurementStatusValue::NotReady);

    // A search from there finds it within its range.
    tracker->PositionTo(true, false, 41.0, 90.0, 5.0);
    RunFor(150);
    EXPECT_TRUE(sim->IsLocked());
    EXPECT_EQ(status->Value(), LmfMeasurementStatusValue::Ready);
    EXPECT_EQ(status->Conditions()->Count(), 0);
    const auto changes =
        sink->Of(LmfMeasurementStatusEvents::kIid, LmfMeasurementStatusEvents::Changed);
    ASSERT_FALSE(changes.isEmpty());
    // Looks at the last change, since others may come before it; what counts is that listeners end
    // on the same state that Value reports.
    EXPECT_EQ(std::get<short>(changes.last().args.at(1)), LmfMeasurementStatusValue::Ready);
}

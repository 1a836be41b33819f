// The AT500 through the facade on the simulated AT500: a started type 23
// measures a discrete point on its controller, and the point reaches the
// recording processor in the host's inches.
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "support/lmf/facadefixture.h"

using namespace lmf;

namespace {

constexpr double kMetresPerInch = 0.0254;

using At500FacadeTest = lmf::test::LmfFacadeFixture<RuvavLMFAT500LowLevel>;

} // namespace

TEST_F(At500FacadeTest, AStartedType23MeasuresADiscretePointInInches) {
    const auto sim = SimTracker::Find(QStringLiteral("at500simulator"));
    sim->SetDuration(QStringLiteral("StationaryStandard"), 300);
    sim->SetDuration(QStringLiteral("StationaryFast"), 300);
    TkrUserBox box;
    auto* at500 = StartThroughFacade(box, kTypeLmfAT500);
    ASSERT_NE(at500, nullptr);
    // The reflector where the head looks: the beam locks on it.
    sim->PlaceTarget(0.0, 90.0, 5.0);
    ASSERT_TRUE(sim->IsLocked());
    ASSERT_TRUE(at500->m_Status.validDistance);

    const auto point = MeasureOnePoint(box);
    ASSERT_TRUE(point);
    // 5 m straight ahead of the tracker, as the host's inches.
    EXPECT_NEAR(point->dhvInches.x, 5.0 / kMetresPerInch, 0.01);
    EXPECT_NEAR(point->xyz.x, 5.0 / kMetresPerInch, 0.01);
    EXPECT_NEAR(point->xyz.y, 0.0, 0.01);
    EXPECT_NEAR(point->xyz.z, 0.0, 0.01);
    EXPECT_TRUE(box.TerminateTracker());
    EXPECT_FALSE(QuitMessagePosted());
}

TEST_F(At500FacadeTest, APointLimitedScanWithoutAProcessEndsAndTheNextMeasurementRuns) {
    const auto sim = SimTracker::Find(QStringLiteral("at500simulator"));
    sim->SetDuration(QStringLiteral("StationaryStandard"), 300);
    sim->SetDuration(QStringLiteral("StationaryFast"), 300);
    TkrUserBox box;
    ASSERT_NE(StartThroughFacade(box, kTypeLmfAT500), nullptr);
    ExpectPointLimitedScansLeaveTheTrackerFree(box, *sim);
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(At500FacadeTest, EachTemporalScanOfASessionStartsAtTimeZero) {
    const auto sim = SimTracker::Find(QStringLiteral("at500simulator"));
    TkrUserBox box;
    ASSERT_NE(StartThroughFacade(box, kTypeLmfAT500), nullptr);
    ExpectEachTemporalScanStartsAtTimeZero(box, *sim);
    EXPECT_TRUE(box.TerminateTracker());
}

// The ATS-L through the facade on its simulated tracker: a stationary point
// the tracker delivers reaches the program's messenger as one observation,
// a discrete point of a process reaches the processor in inches, and an
// area scan's stripes and closing cloud reach the program.
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "support/kestrane/recordingmessenger.h"
#include "support/lmf/facadefixture.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>

using namespace lmf;

namespace {

constexpr double kMetresPerInch = 0.0254;

using AtslFacadeTest = lmf::test::LmfFacadeFixture<RuvavLMFATSLLowLevel>;
using lmf::test::CloudMessenger;

} // namespace

TEST_F(AtslFacadeTest, AStationaryPointReachesTheMessengerAsOneObservation) {
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(sim);
    auto* messenger = new RecordingMessenger;
    TkrUserBox box(messenger);
    auto* atsl = StartThroughFacade(box, kTypeATSL);
    ASSERT_NE(atsl, nullptr);
    ExpectStationaryPointObservation(*atsl, *sim, *messenger);
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(AtslFacadeTest, ADiscretePointOfASinglePointProcessReachesTheProcessorInInches) {
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(sim);
    sim->SetDuration(QStringLiteral("StationaryFast"), 300);
    sim->SetNoise(0.0, 0.0);
    TkrUserBox box;
    auto* atsl = StartThroughFacade(box, kTypeATSL);
    ASSERT_NE(atsl, nullptr);
    // The reflector where the head looks: the beam locks on it.
    sim->PlaceTarget(0.0, 90.0, 5.0);
    lmf::DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(sim->IsLocked());
    ASSERT_TRUE(atsl->m_status.validDistance);

    const auto point = MeasureOnePoint(box);
    ASSERT_TRUE(point);
    // 5 m straight ahead of the tracker, as the host's inches.
    EXPECT_NEAR(point->dhvInches.x, 5.0 / kMetresPerInch, 1e-6);
    EXPECT_NEAR(point->xyz.x, 5.0 / kMetresPerInch, 1e-6);
    EXPECT_NEAR(point->xyz.y, 0.0, 1e-6);
    EXPECT_NEAR(point->xyz.z, 0.0, 1e-6);
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(AtslFacadeTest, AnAreaScanLoadsItsRegionsAndSendsItsStripesAndClosingCloud) {
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(sim);
    CloudMessenger* messenger = PrepareAreaScan(*sim);
    TkrUserBox box(messenger);
    auto* atsl = StartThroughFacade(box, kTypeATSL);
    ASSERT_NE(atsl, nullptr);
    lmf::DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();

    ExpectAreaScanReachesHost(box, *atsl, *sim, *messenger);
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(AtslFacadeTest, APointLimitedScanWithoutAProcessEndsAndTheNextMeasurementRuns) {
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(sim);
    sim->SetDuration(QStringLiteral("StationaryFast"), 300);
    TkrUserBox box;
    ASSERT_NE(StartThroughFacade(box, kTypeATSL), nullptr);
    ExpectPointLimitedScansLeaveTheTrackerFree(box, *sim);
    EXPECT_TRUE(box.TerminateTracker());
}

// Each temporal scan of the session starts at time 0, and stripe delivery
// does not depend on what ran before the area scan.
TEST_F(AtslFacadeTest, TemporalScansStartAtZeroAndTheAreaScanAfterThemStillSendsStripes) {
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(sim);
    CloudMessenger* messenger = PrepareAreaScan(*sim);
    TkrUserBox box(messenger);
    auto* atsl = StartThroughFacade(box, kTypeATSL);
    ASSERT_NE(atsl, nullptr);
    ExpectEachTemporalScanStartsAtTimeZero(box, *sim);
    ExpectAreaScanReachesHost(box, *atsl, *sim, *messenger);
    EXPECT_TRUE(box.TerminateTracker());
}

// The area scan after a camera scan delivers as on a fresh driver.
TEST_F(AtslFacadeTest, AnAreaScanAfterACameraScanStillSendsItsStripesAndOneClosingCloud) {
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(sim);
    CloudMessenger* messenger = PrepareAreaScan(*sim);
    TkrUserBox box(messenger);
    auto* atsl = StartThroughFacade(box, kTypeATSL);
    ASSERT_NE(atsl, nullptr);
    ExpectCameraScanReachesHost(box, *atsl, *sim, *messenger, SimTargetKind::CameraScan);
    ExpectAreaScanReachesHost(box, *atsl, *sim, *messenger);
    EXPECT_TRUE(box.TerminateTracker());
}

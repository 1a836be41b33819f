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
#include <algorithm>
#include <cmath>
#include <vector>

using namespace lmf;

namespace {

constexpr double kMetresPerInch = 0.0254;

using AtslFacadeTest = lmf::test::LmfFacadeFixture<RuvavLMFATSLLowLevel>;
using lmf::test::CloudMessenger;

// Keeps the horizontal direction (degrees counter-clockwise from +X, in
// -180 to 180) of every scan point that reaches the host.
class DirectionMessenger : public CloudMessenger {
public:
    std::vector<double> directions;
    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                          bool advanceGroup) override {
        for (const auto& stripe : stripes.stripes)
            for (const auto& point : stripe.points)
                directions.push_back(std::atan2(point.y, point.x) * 180.0 / M_PI);
        CloudMessenger::OnLineScannerMeasurementE57ForVX(stripes, advanceGroup);
    }
};

// The host's point 5 m out in the horizontal direction (degrees), `up`
// metres above the tracker, in inches.
Vector HostPointAt(double direction, double up) {
    const double radians = direction * M_PI / 180.0;
    return Vector(std::cos(radians), std::sin(radians), 0.0) * (5.0 / kMetresPerInch) +
           Vector(0.0, 0.0, up / kMetresPerInch);
}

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

// Host regions across the tracker's zero direction, from -60 to 60 degrees,
// and one wider than half a turn, from -100 to 100 degrees with a corner at
// 0 on its upper and lower edge: each is scanned whole where the host drew
// it, from edge to edge and nothing the other way round.
TEST_F(AtslFacadeTest, RegionsAcrossTheZeroDirectionAreScannedWhole) {
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(sim);
    sim->SetDuration(QStringLiteral("AreaScanRegion"), 1000);
    sim->SetNoise(0.0, 0.0);
    sim->PlaceTarget(0.0, 90.0, 5.0);
    auto* messenger = new DirectionMessenger;
    messenger->answers.insert(QStringLiteral("IsRunWithoutHardwareSet"), false);
    TkrUserBox box(messenger);
    ASSERT_NE(StartThroughFacade(box, kTypeATSL), nullptr);
    lmf::DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    const struct {
        const char* what;
        QList<double> corners;
    } rows[] = {{"-60 to 60 degrees", {-60.0, 60.0}},
                {"-100 to 100 degrees", {-100.0, 0.0, 100.0}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MAreaScan acquisition;
        ScanPerimeter& perimeter = acquisition.scanRegions.AddRegion().AddPerimeter();
        for (const double direction : row.corners)
            perimeter.points.Add(HostPointAt(direction, -0.5));
        for (auto it = row.corners.crbegin(); it != row.corners.crend(); ++it)
            perimeter.points.Add(HostPointAt(*it, 0.5));
        lmf::test::CloudProcessor processor;
        TkrProcessEndState endState;
        endState.ProcessEndCode = -1;
        messenger->directions.clear();
        box.DoMeasurement(&acquisition, &processor, endState, 0);
        EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
        const std::vector<double>& directions = messenger->directions;
        ASSERT_FALSE(directions.empty());
        const double from = row.corners.first();
        const double to = row.corners.last();
        // A point every inch along a line at 5 m is a third of a degree; a
        // line may end up to two points past its edge.
        constexpr double kPastAnEdge = 0.7;
        const auto [least, most] = std::minmax_element(directions.begin(), directions.end());
        EXPECT_NEAR(*least, from, kPastAnEdge);
        EXPECT_NEAR(*most, to, kPastAnEdge);
        EXPECT_EQ(
            std::count_if(directions.begin(), directions.end(),
                          [&](double d) { return d < from - kPastAnEdge || d > to + kPastAnEdge; }),
            0);
        // The whole width, not two pieces at its edges: points straight ahead too.
        EXPECT_TRUE(std::any_of(directions.begin(), directions.end(),
                                [](double d) { return std::abs(d) < 0.5; }));
    }
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(AtslFacadeTest, ARefusedScanStartEndsTheMeasurementAsFailed) {
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(sim);
    CloudMessenger* messenger = PrepareAreaScan(*sim);
    TkrUserBox box(messenger);
    auto* atsl = StartThroughFacade(box, kTypeATSL);
    ASSERT_NE(atsl, nullptr);
    lmf::DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    ExpectARefusedScanStartEndsTheMeasurement(box, *atsl, *sim, *messenger);
    EXPECT_TRUE(box.TerminateTracker());
}

// The ATS-L through the facade on its simulated tracker: a stationary point
// the tracker delivers reaches the program's messenger as one observation,
// a discrete point of a process reaches the processor in inches, and an
// area scan's stripes and closing cloud reach the program.
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/model/mareascan.h"
#include "ostwick/scanregions.h"
#include "support/kestrane/recordingmessenger.h"
#include "support/lmf/facadefixture.h"
#include "support/lmf/lmftestkit.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>

using namespace lmf;

namespace {

constexpr double kMetresPerInch = 0.0254;

using AtslFacadeTest = lmf::test::LmfFacadeFixture<RuvavLMFATSLLowLevel>;

// Keeps the points of each stripe cloud and each point cloud it is sent.
class CloudMessenger : public RecordingMessenger {
public:
    QList<std::size_t> stripePoints;
    QList<std::size_t> clouds;
    QList<bool> cloudFlags;

    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                          bool advanceGroup) override {
        RecordingMessenger::OnLineScannerMeasurementE57ForVX(stripes, advanceGroup);
        std::size_t points = 0;
        for (const auto& stripe : stripes.stripes)
            points += stripe.points.size();
        stripePoints.append(points);
    }
    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) override {
        RecordingMessenger::OnScannerMeasurementForVX(cloud, advanceGroup);
        clouds.append(cloud.GetPointCount());
        cloudFlags.append(advanceGroup);
    }
};

// A processor whose host takes the scan as cloud points.
class CloudProcessor : public UBProcessor {
public:
    CloudProcessor() : UBProcessor(true, false, 0.0) {}
    bool SendingCloudPts() override { return true; }
};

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
    sim->SetDuration(QStringLiteral("AreaScanRegion"), 1000);
    sim->SetNoise(0.0, 0.0);
    // The surface the scan sees, 5 m straight ahead.
    sim->PlaceTarget(0.0, 90.0, 5.0);
    auto* messenger = new CloudMessenger;
    // The tracker is there: the controller's profiles are chosen on it.
    messenger->answers.insert(QStringLiteral("IsRunWithoutHardwareSet"), false);
    TkrUserBox box(messenger);
    auto* atsl = StartThroughFacade(box, kTypeATSL);
    ASSERT_NE(atsl, nullptr);
    lmf::DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();

    MAreaScan acquisition;
    ScanPerimeter& perimeter = acquisition.scanRegions.AddRegion().AddPerimeter();
    for (const double y : {-10.0, 10.0})
        for (const double z : {-10.0, 10.0})
            perimeter.points.Add(Vector(5.0 / kMetresPerInch, y, y < 0 ? z : -z));
    CloudProcessor processor;
    TkrProcessEndState endState;
    endState.ProcessEndCode = -1;
    box.DoMeasurement(&acquisition, &processor, endState, 0);
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);

    // The regions went to the controller before the scan.
    const auto regions = ProfileNamed(atsl->m_pLmfTracker, QStringLiteral("Area Scan"))
                             .Query<LmfAreaScanProfile>()
                             ->Regions();
    ASSERT_EQ(regions->Count(), 1);
    EXPECT_EQ(
        regions->Item(0)->Perimeters()->Item(0).Query<LmfPerimeterPolygon>()->Points()->Count(), 4);
    // Its points came as stripes, and the closing cloud came last.
    std::size_t points = 0;
    for (const std::size_t n : messenger->stripePoints)
        points += n;
    EXPECT_GT(points, 0u);
    ASSERT_FALSE(messenger->clouds.isEmpty());
    EXPECT_EQ(messenger->clouds.last(), 0u);
    EXPECT_FALSE(atsl->m_bAreaScanActive);
    EXPECT_TRUE(atsl->m_pStripeCloud->stripes.empty());
    EXPECT_TRUE(box.TerminateTracker());
}

// The ATS-L through the facade on its simulated tracker: a stationary point
// the tracker delivers reaches the program's messenger as one observation,
// and a discrete point of a process reaches the processor in inches.
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "support/kestrane/recordingmessenger.h"
#include "support/lmf/facadefixture.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>

using namespace lmf;

namespace {

constexpr double kMetresPerInch = 0.0254;

using AtslFacadeTest = lmf::test::LmfFacadeFixture<RuvavLMFATSLLowLevel>;

} // namespace

TEST_F(AtslFacadeTest, AStationaryPointReachesTheMessengerAsOneObservation) {
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(sim);
    auto* messenger = new RecordingMessenger;
    TkrUserBox box(messenger);
    auto* atsl = StartThroughFacade(box, kTypeATSL);
    ASSERT_NE(atsl, nullptr);
    lmf::DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    Reflector plain;
    plain.name = QStringLiteral("RRR 1.5");
    plain.isActive = true;
    atsl->reflectors->Clear();
    atsl->reflectors->AddReflector(plain);
    // The camera view hands the point over within the event.
    atsl->cameraViewOpen = true;
    messenger->calls.clear();

    sim->DeliverResults({{.kind = SimResult::Point3D, .distance = 5.0}});
    lmf::DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    const auto observations = messenger->CallsOf(QStringLiteral("OnMeasurementForVX"));
    ASSERT_EQ(observations.size(), 1);
    // 5 m straight ahead, as the host's inches.
    EXPECT_TRUE(observations[0].startsWith(QStringLiteral("OnMeasurementForVX((196.850393700787,")))
        << observations[0].toStdString();
    EXPECT_TRUE(atsl->dataReady.IsEmpty());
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

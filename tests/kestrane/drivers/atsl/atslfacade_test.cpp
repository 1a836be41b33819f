// The ATS-L through the facade on its simulated tracker: a stationary point
// the tracker delivers reaches the program's messenger as one observation.
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "support/kestrane/recordingmessenger.h"
#include "support/lmf/facadefixture.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>

using namespace lmf;

namespace {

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

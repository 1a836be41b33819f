// The ATS through the tracker service, in the wrapper in place of the
// ATS-L: the host's choice of reflector selects the controller's target, a
// target the operator selects on the controller reaches the host, and a
// point the controller measures reaches the program in inches, and an
// area scan process reaches the program as stripes and a closing cloud.
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"
#include "support/kestrane/recordingmessenger.h"
#include "support/lmf/facadefixture.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>

using namespace lmf;
using lmf::test::CloudMessenger;

namespace {

class AtsFacadeTest : public lmf::test::LmfFacadeFixture<RuvavLMFATSLowLevel> {
protected:
    void TearDown() override {
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        LmfFacadeFixture::TearDown();
    }
    // The ATS started on its simulator in the wrapper of the ATS-L's type.
    RuvavLMFATSLowLevel* StartAts(TkrUserBox& box) {
        if (!box.SetTrackerType(kTypeATSL) ||
            !box.GetTrackerWrapper()->ReplaceDriver(
                [](TrackerLLCallBack* cb) { return new RuvavLMFATSLowLevel(cb); }, kTypeATSL)) {
            ADD_FAILURE() << "no wrapper for the ATS";
            return nullptr;
        }
        auto* ats = dynamic_cast<RuvavLMFATSLowLevel*>(box.GetTrackerWrapper()->GetDriver());
        ats->SetRunInSimulation();
        if (!box.StartTracker()) {
            ADD_FAILURE() << "the start failed";
            return nullptr;
        }
        Deliver();
        return ats;
    }
    static void Deliver() {
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace

TEST_F(AtsFacadeTest, TheStartLoadsTheControllersTargetsAndTheHostsChoiceSelectsOne) {
    const auto sim = SimTracker::Find(QStringLiteral("ats600simulator"));
    ASSERT_TRUE(sim);
    sim->AddReflector(QStringLiteral("RRR 0.5in"), 0.00635);
    sim->AddScanTarget(QStringLiteral("Surf A"), SimTargetKind::Surface);
    auto* messenger = new RecordingMessenger;
    // With the tracker's hardware: the choice goes to the controller.
    messenger->answers.insert(QStringLiteral("IsRunWithoutHardwareSet"), false);
    TkrUserBox box(messenger);
    auto* ats = StartAts(box);
    ASSERT_NE(ats, nullptr);
    EXPECT_EQ(box.GetActiveReflectorName(), QStringLiteral("RRR 1.5in"));
    EXPECT_EQ(messenger->Count(QStringLiteral("OnMfcrRetrosReloaded")), 1);

    struct Case {
        const char* name;
        const char* selection; // the controller's call
    };
    const Case cases[] = {
        {"RRR 0.5in", "LmfReflector.Select"},
        {"Surf A", "LmfSurfaceTarget.Select"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim->ClearLog();
        EXPECT_TRUE(box.SetActiveReflectorByName(QString::fromLatin1(c.name)));
        Deliver();
        EXPECT_EQ(sim->Log().count(QString::fromLatin1(c.selection)), 1);
        EXPECT_EQ(ats->m_pLmfTracker->Targets()->Selected()->Name(), QString::fromLatin1(c.name));
        EXPECT_EQ(box.GetActiveReflectorName(), QString::fromLatin1(c.name));
    }
    EXPECT_EQ(ats->m_activeReflectorName, QStringLiteral("RRR 0.5in"));
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(AtsFacadeTest, ATargetSelectedOnTheControllerReachesTheHost) {
    const auto sim = SimTracker::Find(QStringLiteral("ats600simulator"));
    ASSERT_TRUE(sim);
    sim->AddScanTarget(QStringLiteral("Surf A"), SimTargetKind::Surface);
    auto* messenger = new RecordingMessenger;
    messenger->answers.insert(QStringLiteral("IsRunWithoutHardwareSet"), false);
    TkrUserBox box(messenger);
    auto* ats = StartAts(box);
    ASSERT_NE(ats, nullptr);
    messenger->calls.clear();

    // The operator picks the reflectorless target on the controller.
    ats->m_pLmfTracker->Targets()
        ->FindByName(QStringLiteral("Surf A"))
        .Query<LmfSurfaceTarget>()
        ->Select();
    Deliver();
    EXPECT_EQ(box.GetActiveReflectorName(), QStringLiteral("Surf A"));
    EXPECT_EQ(messenger->CallsOf(QStringLiteral("SetActiveTargetToMatchActiveReflector")).size(),
              1);
    const QStringList changed = messenger->CallsOf(QStringLiteral("OnActiveReflectorChanged"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed[0].contains(QStringLiteral("Surf A"))) << changed[0].toStdString();
    EXPECT_EQ(ats->m_pActiveTarget->Name(), QStringLiteral("Surf A"));
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(AtsFacadeTest, AStationaryPointReachesTheMessengerAsOneObservationWithoutFeatures) {
    const auto sim = SimTracker::Find(QStringLiteral("ats600simulator"));
    ASSERT_TRUE(sim);
    auto* messenger = new RecordingMessenger;
    TkrUserBox box(messenger);
    auto* ats = StartAts(box);
    ASSERT_NE(ats, nullptr);
    ExpectStationaryPointObservation(*ats, *sim, *messenger);
    for (const char* feature : {"OnCircleForVX", "OnSphereForVX", "OnSlotForVX"})
        EXPECT_EQ(messenger->Count(QString::fromLatin1(feature)), 0);
    EXPECT_TRUE(ats->controllerSamplingOutputParams.startsWith(QStringLiteral("std components: ")));
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(AtsFacadeTest, ADiscretePointOfASinglePointProcessReachesTheProcessorInInches) {
    const auto sim = SimTracker::Find(QStringLiteral("ats600simulator"));
    ASSERT_TRUE(sim);
    sim->SetDuration(QStringLiteral("StationaryFast"), 300);
    sim->SetNoise(0.0, 0.0);
    TkrUserBox box;
    auto* ats = StartAts(box);
    ASSERT_NE(ats, nullptr);
    // The reflector where the head looks: the beam locks on it.
    sim->PlaceTarget(0.0, 90.0, 5.0);
    Deliver();
    ASSERT_TRUE(sim->IsLocked());
    ASSERT_TRUE(ats->m_status.validDistance);

    const auto point = MeasureOnePoint(box);
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->dhvInches.x, 5.0 / 0.0254, 1e-6);
    EXPECT_NEAR(point->xyz.x, 5.0 / 0.0254, 1e-6);
    EXPECT_NEAR(point->xyz.y, 0.0, 1e-6);
    EXPECT_NEAR(point->xyz.z, 0.0, 1e-6);
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(AtsFacadeTest, AnAreaScanProcessSendsItsStripesAndClosingCloud) {
    const auto sim = SimTracker::Find(QStringLiteral("ats600simulator"));
    ASSERT_TRUE(sim);
    CloudMessenger* messenger = PrepareAreaScan(*sim);
    TkrUserBox box(messenger);
    auto* ats = StartAts(box);
    ASSERT_NE(ats, nullptr);
    // A region the controller held before is replaced by the host's.
    ProfileNamed(ats->m_pLmfTracker, QStringLiteral("Area Scan"))
        .Query<LmfAreaScanProfile>()
        ->Regions()
        ->Add();
    ExpectAreaScanReachesHost(box, *ats, *sim, *messenger);
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(AtsFacadeTest, ARefusedScanStartEndsTheMeasurementAsFailed) {
    const auto sim = SimTracker::Find(QStringLiteral("ats600simulator"));
    ASSERT_TRUE(sim);
    CloudMessenger* messenger = PrepareAreaScan(*sim);
    TkrUserBox box(messenger);
    auto* ats = StartAts(box);
    ASSERT_NE(ats, nullptr);
    ExpectARefusedScanStartEndsTheMeasurement(box, *ats, *sim, *messenger);
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(AtsFacadeTest, APointLimitedScanWithoutAProcessEndsAndTheNextMeasurementRuns) {
    const auto sim = SimTracker::Find(QStringLiteral("ats600simulator"));
    ASSERT_TRUE(sim);
    sim->SetDuration(QStringLiteral("StationaryFast"), 300);
    TkrUserBox box;
    ASSERT_NE(StartAts(box), nullptr);
    ExpectPointLimitedScansLeaveTheTrackerFree(box, *sim);
    EXPECT_TRUE(box.TerminateTracker());
}

// Each temporal scan of the session starts at time 0, and stripe delivery
// does not depend on what ran before the area scan.
TEST_F(AtsFacadeTest, TemporalScansStartAtZeroAndTheAreaScanAfterThemStillSendsStripes) {
    const auto sim = SimTracker::Find(QStringLiteral("ats600simulator"));
    ASSERT_TRUE(sim);
    CloudMessenger* messenger = PrepareAreaScan(*sim);
    TkrUserBox box(messenger);
    auto* ats = StartAts(box);
    ASSERT_NE(ats, nullptr);
    ExpectEachTemporalScanStartsAtTimeZero(box, *sim);
    ExpectAreaScanReachesHost(box, *ats, *sim, *messenger);
    EXPECT_TRUE(box.TerminateTracker());
}

// The area scan after a camera scan delivers as on a fresh driver.
TEST_F(AtsFacadeTest, AnAreaScanAfterACameraScanStillSendsItsStripesAndOneClosingCloud) {
    const auto sim = SimTracker::Find(QStringLiteral("ats600simulator"));
    ASSERT_TRUE(sim);
    CloudMessenger* messenger = PrepareAreaScan(*sim);
    TkrUserBox box(messenger);
    auto* ats = StartAts(box);
    ASSERT_NE(ats, nullptr);
    ExpectCameraScanReachesHost(box, *ats, *sim, *messenger, SimTargetKind::Surface);
    ExpectAreaScanReachesHost(box, *ats, *sim, *messenger);
    EXPECT_TRUE(box.TerminateTracker());
}

// The AT960/930 through the facade on the simulated AT960: a discrete point
// reaches the recording processor in the host's inches, the host hands the
// tracker to a line scanner and back, and it drives the robot cell.
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/model/msinglept.h"
#include "support/lmf/facadefixture.h"
#include "vendor/rds/rdsservice.h"

using namespace lmf;

namespace {

constexpr double kMetresPerInch = 0.0254;

using Lmf9x0FacadeTest = lmf::test::LmfFacadeFixture<RuvavLMFLowLevel>;

} // namespace

// The profile's "Sample On Controller" does not matter: the tracker always
// averages on the controller and hands over one point per face.
struct FacadeCase {
    const char* name;
    bool sampleOnController;
    bool frontBack;
    int points;
};

class Lmf9x0FacadeCases : public Lmf9x0FacadeTest,
                          public ::testing::WithParamInterface<FacadeCase> {};

TEST_P(Lmf9x0FacadeCases, ADiscretePointReachesTheProcessorInInches) {
    const FacadeCase& c = GetParam();
    const auto sim = SimTracker::Find(QStringLiteral("AT960Simulator"));
    ASSERT_TRUE(sim);
    TkrUserBox box;
    auto* at960 = StartThroughFacade(box, kTypeLmfAT9x0);
    ASSERT_NE(at960, nullptr);
    // The reflector where the head looks: the beam locks on it.
    sim->PlaceTarget(0.0, 90.0, 5.0);
    ASSERT_TRUE(sim->IsLocked());

    MSinglePt acquisition;
    acquisition.sampleOnController.SetValue(c.sampleOnController);
    acquisition.samplesPerPt.SetValue(3);
    acquisition.points.SetValue(1);
    acquisition.frontBack.SetValue(c.frontBack);
    // Each face sends its own point.
    acquisition.sendFtBkPointsAs.SetValue(0);
    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    endState.ProcessEndCode = -1;
    box.DoMeasurement(&acquisition, &processor, endState, 0);
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    ASSERT_EQ(processor.GetStoredDataSet().GetSize(), c.points);
    // Each face sees the reflector 5 m straight ahead, as the host's inches.
    for (int i = 0; i < c.points; ++i) {
        const Vector xyz = processor.GetStoredDataSet().GetAt(i)->Getxyz();
        EXPECT_NEAR(xyz.x, 5.0 / kMetresPerInch, 0.01) << i;
        EXPECT_NEAR(xyz.y, 0.0, 0.01) << i;
        EXPECT_NEAR(xyz.z, 0.0, 0.01) << i;
    }
    EXPECT_TRUE(box.TerminateTracker());
    EXPECT_FALSE(QuitMessagePosted());
}

INSTANTIATE_TEST_SUITE_P(Faces, Lmf9x0FacadeCases,
                         ::testing::Values(FacadeCase{"OneFaceOnController", true, false, 1},
                                           FacadeCase{"OneFaceSampledByTheHost", false, false, 1},
                                           FacadeCase{"FrontAndBack", true, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The host's scanner requests reach the scanner service through the facade.
TEST_F(Lmf9x0FacadeTest, TheHostHandsTheTrackerToTheScannerAndBack) {
    const auto service = Ruvav::Rds::Sim::Service::Start();
    service->profiles = {QStringLiteral("Fine")};
    TkrUserBox box;
    auto* at960 = StartThroughFacade(box, kTypeLmfAT9x0);
    ASSERT_NE(at960, nullptr);
    Reflector scanner;
    scanner.name = QStringLiteral("AP21 12345");
    scanner.reflectorType = RuvavLMFLowLevel::kAreaScannerType;
    at960->reflectors->AddReflector(scanner);
    ASSERT_TRUE(at960->reflectors->SetActiveReflectorInUI(scanner.name));

    EXPECT_TRUE(box.SwitchToRDS());
    EXPECT_TRUE(box.IsScannerActive());
    EXPECT_TRUE(box.SetScannerProfile(QStringLiteral("Fine ")));
    EXPECT_TRUE(box.StartScannerMeasurement());
    EXPECT_TRUE(service->Measuring());
    EXPECT_TRUE(box.SetWRTLChannel(2));
    EXPECT_TRUE(box.SwitchToLMF());
    EXPECT_FALSE(box.IsScannerActive());
    EXPECT_FALSE(service->Measuring()) << "the link ended";
    EXPECT_TRUE(box.TerminateTracker());
    EXPECT_FALSE(QuitMessagePosted());
    Ruvav::Rds::Sim::Service::Stop();
}

// The host connects the I/O Control Box, starts a robot move and waits for
// the robot to reach its position.
TEST_F(Lmf9x0FacadeTest, TheHostDrivesTheRobotCell) {
    const auto sim = SimTracker::Find(QStringLiteral("AT960Simulator"));
    ASSERT_TRUE(sim);
    sim->SetDuration(QStringLiteral("RobotMoveStart"), 300);
    sim->SetDuration(QStringLiteral("RobotMove"), 1800);
    TkrUserBox box;
    ASSERT_NE(StartThroughFacade(box, kTypeLmfAT9x0), nullptr);
    EXPECT_FALSE(box.SendRobotGo(5.0));
    ASSERT_TRUE(box.ConnectLMFIO(QStringLiteral("AT960Simulator")));
    EXPECT_TRUE(box.IsRobotProgActive());
    EXPECT_TRUE(box.SendRobotGo(5.0));
    EXPECT_FALSE(sim->RobotPositionReached());
    EXPECT_TRUE(box.WaitForRobotPosReached(5.0));
    EXPECT_TRUE(sim->RobotPositionReached());
    EXPECT_FALSE(sim->RobotGo());
    EXPECT_TRUE(box.DisconnectLMFIO());
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_F(Lmf9x0FacadeTest, APointLimitedScanWithoutAProcessEndsAndTheNextMeasurementRuns) {
    const auto sim = SimTracker::Find(QStringLiteral("AT960Simulator"));
    ASSERT_TRUE(sim);
    TkrUserBox box;
    ASSERT_NE(StartThroughFacade(box, kTypeLmfAT9x0), nullptr);
    ExpectPointLimitedScansLeaveTheTrackerFree(box, *sim);
    EXPECT_TRUE(box.TerminateTracker());
    EXPECT_FALSE(QuitMessagePosted());
}

TEST_F(Lmf9x0FacadeTest, EachTemporalScanOfASessionStartsAtTimeZero) {
    const auto sim = SimTracker::Find(QStringLiteral("AT960Simulator"));
    ASSERT_TRUE(sim);
    TkrUserBox box;
    ASSERT_NE(StartThroughFacade(box, kTypeLmfAT9x0), nullptr);
    ExpectEachTemporalScanStartsAtTimeZero(box, *sim);
    EXPECT_TRUE(box.TerminateTracker());
}

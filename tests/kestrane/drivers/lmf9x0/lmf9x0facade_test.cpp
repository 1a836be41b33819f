// The AT960/930 through the facade on the simulated AT960: a discrete point
// reaches the recording processor in the host's inches.
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/model/msinglept.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/simfixture.h"

using namespace lmf;

namespace {

constexpr double kMetresPerInch = 0.0254;

class Lmf9x0FacadeTest : public lmf::test::LmfSimFixture {
protected:
    void SetUp() override {
        LmfSimFixture::SetUp();
        ResetQuitMessage();
    }
    void TearDown() override {
        ResetQuitMessage();
        LmfSimFixture::TearDown();
    }
    UnitsGuard units;
    MessageBoxScript boxes;
};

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
    ASSERT_TRUE(box.SetTrackerType(kTypeLmfAT9x0));
    auto* at960 = dynamic_cast<RuvavLMFLowLevel*>(box.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(at960, nullptr);
    at960->SetRunInSimulation();
    ASSERT_TRUE(box.StartTracker());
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

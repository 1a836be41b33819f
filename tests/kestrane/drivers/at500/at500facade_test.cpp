// The AT500 through the facade on the simulated AT500: a started type 23
// measures a discrete point on its controller, and the point reaches the
// recording processor in the host's inches.
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/model/msinglept.h"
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

    MSinglePt acquisition;
    acquisition.sampleOnController.SetValue(true);
    acquisition.samplesPerPt.SetValue(3);
    acquisition.points.SetValue(1);
    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    endState.ProcessEndCode = -1;
    box.DoMeasurement(&acquisition, &processor, endState, 0);
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    ASSERT_EQ(processor.GetStoredDataSet().GetSize(), 1);
    // 5 m straight ahead of the tracker, as the host's inches.
    const TkrData& point = *processor.GetStoredDataSet().GetAt(0);
    EXPECT_NEAR(point.GetVXdhvInches().x, 5.0 / kMetresPerInch, 0.01);
    const Vector xyz = point.Getxyz();
    EXPECT_NEAR(xyz.x, 5.0 / kMetresPerInch, 0.01);
    EXPECT_NEAR(xyz.y, 0.0, 0.01);
    EXPECT_NEAR(xyz.z, 0.0, 0.01);
    EXPECT_TRUE(box.TerminateTracker());
    EXPECT_FALSE(QuitMessagePosted());
}

// The ATS-L's level through the facade on its simulated tracker: the level
// process hands the program the tracker's inclination as a named frame, and
// the level compensation the host asks for reaches the tracker's switch.
#include "kestrane/base/units.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "support/lmf/facadefixture.h"
#include "ulvo/transform.h"
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simstate.h"
#include "vendor/lmf/simtracker.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QCoreApplication>

using namespace lmf;

namespace {

using AtslLevelFacadeTest = lmf::test::LmfFacadeFixture<RuvavLMFATSLLowLevel>;

// Keeps the frames the level process hands over.
class FrameProcessor : public UBProcessor {
public:
    FrameProcessor() : UBProcessor(true, false, 0.0) {}
    bool ProcessFrame(Transform& frame, QString& name, QStringList&, int, bool) override {
        frames.append({frame, name});
        return true;
    }
    QList<QPair<Transform, QString>> frames;
};

} // namespace

TEST_F(AtslLevelFacadeTest, TheLevelProcessHandsTheInclinationOnAsANamedFrame) {
    const auto sim = SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(sim);
    TkrUserBox box;
    auto* atsl = StartThroughFacade(box, kTypeATSL);
    ASSERT_NE(atsl, nullptr);
    lmf::DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    atsl->m_sysInfo.serial = QStringLiteral("ATS800-7");
    sim->SetInclination(0.001, -0.002);

    FrameProcessor processor;
    Transform frame;
    QString name;
    QStringList lines;
    EXPECT_TRUE(box.MeasureLevel(frame, name, lines, &processor));
    ASSERT_EQ(processor.frames.size(), 1);
    EXPECT_EQ(processor.frames[0].second, QStringLiteral("LMF ATS800-7 Level Meas"));
    const Vector rotation = processor.frames[0].first.GetRotation();
    EXPECT_NEAR(rotation.x, 0.002, 1e-9);
    EXPECT_NEAR(rotation.y, 0.001, 1e-9);
    EXPECT_NEAR(rotation.z, 0.0, 1e-12);

    // Measured now, the level compensation follows the host.
    EXPECT_TRUE(box.SetLevelCompAndReInitIfNeeded(true));
    EXPECT_TRUE(sim->State()->objects->inclination->inclinedToGravity->value);
    lmf::DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(box.LevelCompFlagIsOn());
    EXPECT_TRUE(box.TerminateTracker());
}

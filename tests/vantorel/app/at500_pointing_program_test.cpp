// The simulated AT500 driven by the host emulator: after the host points the
// beam back at a reflector at rest, the tracker locks onto it and "Fast Pt.
// To VX" measures there.
#include "simulatedprogramkit.h"
#include "support/virtualclock.h"
#include "vendor/lmf/simtracker.h"

using namespace apptest;

namespace {

// The host code of the AT500.
constexpr int kAt500Code = 207;

const QString kFastPoint =
    QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" group=\"G1\" target=\"p%1\" "
                   "profileName=\"Fast Pt. To VX\" measure=true wait=true");

class At500PointingTest : public AppTest {
protected:
    At500PointingTest() {
        lmf::SimTracker::ResetAll();
        lmf::SimTracker::Find(QStringLiteral("at500simulator"))->PlaceTarget(0.0, 90.0, 5.0);
    }
    ~At500PointingTest() override { lmf::SimTracker::ResetAll(); }

    void Run(Host& host) {
        VirtualClock clock(1, Clock::GetTickCount());
        {
            CVantorelApp app;
            EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
        }
        ASSERT_TRUE(host.Finished());
        EXPECT_EQ(host.sim->ExitCode(), 0) << host.sim->Summary().join('\n').toStdString();
        EXPECT_EQ(host.sim->UnsolicitedCompletions(), 0);
    }
};

// The two points of "Fast Pt. To VX" around the middle.
QStringList Script(const QStringList& middle) {
    QStringList script = {QStringLiteral("wait ready"), QStringLiteral("wait interface"),
                          kFastPoint.arg(1), QStringLiteral("expect completion 2")};
    script << middle;
    script << kFastPoint.arg(2) << QStringLiteral("expect completion 2")
           << QStringLiteral("expect points 2") << QStringLiteral("VXIPCloseRequest")
           << QStringLiteral("expect completion 2") << QStringLiteral("close");
    return script;
}

} // namespace

TEST_F(At500PointingTest, AfterPointingAtTheReflectorsOwnPositionAPointIsMeasuredThere) {
    Host host(kAt500Code,
              Script({QStringLiteral("VXIPDynamicBeamRecovery kind=1 axisPoint2=[0,0,1] "
                                     "circlePoint=[196.850214,-0.000404,0.000401]"),
                      QStringLiteral("pause 2"),
                      QStringLiteral("VXIPMPCommandString command=\"Valid Distance\""),
                      QStringLiteral("expect completion 2")}));
    Run(host);
}

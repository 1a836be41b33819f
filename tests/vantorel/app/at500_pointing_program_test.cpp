// The simulated AT500 driven by the host emulator: after the host points the
// beam away and back at a reflector at rest, the tracker locks onto it and
// "Fast Pt. To VX" measures there; a point the tracker refuses ends refused,
// and the host hears why.
#include "simulatedprogramkit.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/simtracker.h"

using namespace apptest;

namespace {

// The host code of the AT500.
constexpr int kAt500Code = 207;

// The reflector rests 5 m (196.850394 in) straight ahead, where the head
// looks after homing.
const QString kFastPoint =
    QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" group=\"G1\" target=\"p%1\" "
                   "profileName=\"Fast Pt. To VX\" measure=true wait=true");
const QString kPointAtReflector =
    QStringLiteral("VXIPPointAt distance=196.850394 horizontalAngle=0 verticalAngle=90");

class At500PointingTest : public AppTest {
protected:
    At500PointingTest() {
        lmf::SimTracker::ResetAll();
        lmf::SimTracker::Find(QStringLiteral("at500simulator"))->PlaceTarget(0.0, 90.0, 5.0);
    }
    ~At500PointingTest() override { lmf::SimTracker::ResetAll(); }

    // The program on a virtual clock that goes on from the real one, the
    // host's heartbeat on that clock too: the program's watch of the
    // heartbeat reads the clock, so a heartbeat on real time alone would
    // seem lost whenever the clock runs ahead of real time.
    void Run(Host& host) {
        VirtualClock clock(1, Clock::GetTickCount());
        clock.onTick = [&host](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host.sim->SendHeartbeat();
        };
        {
            CVantorelApp app;
            EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
        }
        ASSERT_TRUE(host.Finished());
        EXPECT_EQ(host.sim->ExitCode(), 0) << host.sim->Summary().join('\n').toStdString();
        EXPECT_EQ(host.sim->UnsolicitedCompletions(), 0);
    }
};

// A point of "Fast Pt. To VX", the middle, then the second point; the host
// closes the program after them.
QStringList Script(const QStringList& middle, int points) {
    QStringList script = {QStringLiteral("wait ready"), QStringLiteral("wait interface"),
                          kFastPoint.arg(1), QStringLiteral("expect completion 2")};
    script << middle;
    script << kFastPoint.arg(2) << QStringLiteral("expect completion 2")
           << QStringLiteral("expect points %1").arg(points) << QStringLiteral("VXIPCloseRequest")
           << QStringLiteral("expect completion 2") << QStringLiteral("close");
    return script;
}

} // namespace

TEST_F(At500PointingTest, AfterPointingAtTheReflectorsOwnPositionAPointIsMeasuredThere) {
    Host host(kAt500Code,
              Script({QStringLiteral("VXIPDynamicBeamRecovery kind=1 axisPoint2=[0,0,1] "
                                     "circlePoint=[196.850214,-0.000404,0.000401]"),
                      // The pointing swings the head off and back: three moves.
                      QStringLiteral("pause 4"),
                      QStringLiteral("VXIPMPCommandString command=\"Valid Distance\""),
                      QStringLiteral("expect completion 2")},
                     2));
    Run(host);
}

TEST_F(At500PointingTest, AfterPointingBeyondSearchingAndPointingBackAPointIsMeasuredThere) {
    Host host(kAt500Code,
              Script({QStringLiteral(
                          "VXIPPointAt distance=201.850394 horizontalAngle=0 verticalAngle=90"),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPADMSearchLock collection=\"Part A\" group=\"G1\" "
                                     "target=\"s1\""),
                      QStringLiteral("expect completion 2"), kPointAtReflector,
                      QStringLiteral("expect completion 2")},
                     3));
    Run(host);
}

TEST_F(At500PointingTest, APointTheTrackerRefusesEndsRefusedAndTheHostHearsWhy) {
    // The tracker refuses the first point's start: no target in the beam.
    lmf::SimTracker::Find(QStringLiteral("at500simulator"))
        ->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), lmf::SimFailure::LmfException,
                   lmf::E_FAIL, lmf::LmfConditionNumber::NoTarget);
    Host host(kAt500Code,
              {QStringLiteral("wait ready"), QStringLiteral("wait interface"), kFastPoint.arg(1),
               QStringLiteral("expect completion 3"), QStringLiteral("expect points 0"),
               kFastPoint.arg(2), QStringLiteral("expect completion 2"),
               QStringLiteral("expect points 1"), QStringLiteral("VXIPCloseRequest"),
               QStringLiteral("expect completion 2"), QStringLiteral("close")});
    Run(host);
    QStringList reasons;
    for (const QJsonObject& report : host.Sent(QStringLiteral("VXIPInstReportItem")))
        if (report.value(QStringLiteral("title"))
                .toString()
                .startsWith(QStringLiteral("No target")))
            reasons << report.value(QStringLiteral("lines")).toVariant().toStringList().join('|');
    EXPECT_EQ(reasons,
              QStringList{QStringLiteral(
                  "No target|The beam does not reach a target.|Check the line of sight.")});
}

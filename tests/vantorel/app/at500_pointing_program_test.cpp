// The simulated AT500 driven by the host emulator: after the host points the
// beam away and back at a reflector at rest, the tracker locks onto it and
// "Fast Pt. To VX" measures there; a point the tracker refuses ends refused,
// and the host hears why.
#include "simulatedprogramkit.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"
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
        const auto sim = lmf::SimTracker::Find(QStringLiteral("at500simulator"));
        sim->PlaceTarget(0.0, 90.0, 5.0);
        // Short moves: a pointing swings the head three times, and the
        // program's watch of the host's heartbeat goes on meanwhile.
        sim->SetDuration(QStringLiteral("PositionTo"), 200);
    }
    ~At500PointingTest() override { lmf::SimTracker::ResetAll(); }

    // The program on a virtual clock that goes on from the real one, the
    // host's heartbeat on that clock too: the program's watch of the
    // heartbeat reads the clock, so a heartbeat on real time alone would
    // seem lost whenever the clock runs ahead of real time.
    void Run(Host& host, const std::function<void()>& onEachPass = {}) {
        {
            VirtualClock clock(1, Clock::GetTickCount());
            // The host's packets cross a socket in real time: the clock runs
            // at most ten times faster, so a heartbeat on its way arrives
            // long before the program would miss it.
            clock.LimitRate(10);
            clock.onTick = [&host](quint32 now) {
                if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                    host.sim->SendHeartbeat();
            };
            QTimer pass;
            if (onEachPass) {
                QObject::connect(&pass, &QTimer::timeout, onEachPass);
                pass.start(0);
            }
            QUdpSocket listener;
            {
                CVantorelApp app;
                app.udpServerPort = 0;
                EXPECT_TRUE(listener.bind(QHostAddress(QHostAddress::LocalHost), 0));
                app.udpBroadcastPort = listener.localPort();
                app.udpBroadcastAddress = QHostAddress(QHostAddress::LocalHost);
                EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
            }
        }
        // The session runs to its end on real time: on the virtual clock the
        // wait for it would run out while the host still reads the close.
        ASSERT_TRUE(host.Finished());
        EXPECT_EQ(host.sim->ExitCode(), 0) << host.sim->Summary().join('\n').toStdString() << '\n'
                                           << host.Classes().join(' ').toStdString();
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
    // The recovery ends with nothing sent to the host: the host holds until
    // the program has run it to its end, then goes on.
    QStringList first = Script({}, 0).mid(0, 4);
    first << QStringLiteral("VXIPDynamicBeamRecovery kind=1 axisPoint2=[0,0,1] "
                            "circlePoint=[196.850214,-0.000404,0.000401]")
          << QStringLiteral("hold");
    const QStringList rest =
        Script({QStringLiteral("VXIPMPCommandString command=\"Valid Distance\""),
                QStringLiteral("expect completion 2")},
               2)
            .mid(4);
    Host host(kAt500Code, first);
    bool recovering = false;
    bool resumed = false;
    Run(host, [&] {
        auto* tracker = static_cast<VXTracker*>(VantorelApp::Instrument());
        if (!tracker || resumed)
            return;
        if (tracker->IsBeamRecoveryRunning()) {
            recovering = true;
            return;
        }
        if (recovering && host.sim->IsHeld()) {
            resumed = true;
            QString error;
            EXPECT_TRUE(host.sim->LoadScript(rest, &error)) << error.toStdString();
        }
    });
    EXPECT_TRUE(resumed);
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

// The simulated AT500 driven by the host emulator: after the host points the
// beam away and back at a reflector at rest, the tracker locks onto it and
// "Fast Pt. To VX" measures there; a point the tracker refuses ends refused,
// and the host hears why. The simulated AT500 and AT9x0 alike keep the
// reflector that rests at the zero direction when the host points at it from
// just across that direction, and every request after the pointing ends as
// asked. The AT500, AT9x0 and ATS-L keep the resting reflector through a beam
// recovery that points at it, and measure the next point there; a recovery
// that points where no reflector is leaves them free for the next point,
// and a stop during its move lets its start return at once.
#include "framework/clock.h"
#include "framework/fiber.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/notificationobject.h"
#include "simulatedprogramkit.h"
#include "support/operatorinput.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/ulvomath.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/simtracker.h"

#include <optional>

using namespace apptest;

namespace {

// The host codes of the AT500, the AT9x0 and the ATS-L.
constexpr int kAt500Code = 207;
constexpr int kAt9x0Code = 154;
constexpr int kAtsLCode = 182;

// The reflector rests 5 m (196.850394 in) straight ahead, where the head
// looks after homing.
const QString kFastPoint =
    QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" group=\"G1\" target=\"p%1\" "
                   "profileName=\"Fast Pt. To VX\" measure=true wait=true");
const QString kPointAtReflector =
    QStringLiteral("VXIPPointAt distance=196.850394 horizontalAngle=0 verticalAngle=90");

class LmfPointingTest : public AppTest {
protected:
    explicit LmfPointingTest(const char* simulator) {
        lmf::SimTracker::ResetAll();
        const auto sim = lmf::SimTracker::Find(QString::fromLatin1(simulator));
        sim->PlaceTarget(0.0, 90.0, 5.0);
        // Short moves: a pointing swings the head three times, and the
        // program's watch of the host's heartbeat goes on meanwhile.
        sim->SetDuration(QStringLiteral("PositionTo"), 200);
    }
    ~LmfPointingTest() override { lmf::SimTracker::ResetAll(); }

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

class At500PointingTest : public LmfPointingTest {
protected:
    At500PointingTest() : LmfPointingTest("at500simulator") {}
};

// An LMF family as the host signs it on, and its simulated tracker.
struct SimulatedFamily {
    const char* name;
    int code;
    const char* simulator;
};

class LmfRestingReflectorTest : public LmfPointingTest,
                                public ::testing::WithParamInterface<SimulatedFamily> {
protected:
    LmfRestingReflectorTest() : LmfPointingTest(GetParam().simulator) {}
};

using LmfBeamRecoveryTest = LmfRestingReflectorTest;

// The host points at the reflector as it received its first point: at
// H -0.000163, V 90.000161, which the host's pointing convention writes
// mirrored. The tracker's head goes to H 359.9998, a hair beside the
// reflector at H 0.
const QString kPointAcrossZero = QStringLiteral(
    "VXIPPointAt distance=196.850272 horizontalAngle=0.000163 verticalAngle=89.999839");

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

TEST_P(LmfRestingReflectorTest,
       PointingAcrossTheZeroDirectionKeepsTheReflectorAndEveryRequestEnds) {
    Host host(GetParam().code,
              Script({kPointAcrossZero, QStringLiteral("expect completion 2"),
                      // The search finds the reflector at home and measures one point.
                      QStringLiteral("VXIPADMSearchLock"), QStringLiteral("expect completion 2"),
                      QStringLiteral("expect points 2"), kFastPoint.arg(2),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPADMPointCheck target=\"c1\" "
                                     "positions=[[196.850394,0,90]]"),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPMPCommandString command=\"Home\""),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPMPCommandString command=\"Is Measuring\""),
                      QStringLiteral("expect completion 3")},
                     3));
    Run(host);
}

// A day at the simulated AT500: after the host points at the reflector at
// rest, one request of every kind the host sends (measurement, data,
// profiles and weather, measurement here, auto-proximity, text commands,
// selections, pointing, ADM and updates) ends as asked. Requests that end
// without a completion of their own are followed by a pause on the program's
// clock, so the next one finds the tracker idle.
TEST_F(At500PointingTest, ADayOfRequestsAfterPointingEndsEachAsAsked) {
    const QString home = QStringLiteral("[196.850394,0,90]");
    const QString batchPoint =
        QStringLiteral(R"({"group":"B","target":"b%1","position":[196.850394,0,0]})");
    Host host(kAt500Code,
              Script({kPointAcrossZero,
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPADMPointCheck target=\"c1\" positions=[%1]").arg(home),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPInstrumentAction actionCode=1 position=%1").arg(home),
                      QStringLiteral("pause 3"),
                      QStringLiteral("VXIPInstrumentAction actionCode=2 position=%1").arg(home),
                      QStringLiteral("pause 3"),
                      QStringLiteral("VXIPInstrumentAction actionCode=6 position=%1").arg(home),
                      QStringLiteral("pause 5"),
                      QStringLiteral("VXIP6DStreamUpdates requestCode=2"),
                      QStringLiteral("pause 1"),
                      QStringLiteral("VXIPDynamicBeamRecovery kind=1 axisPoint2=[0,0,1] "
                                     "circlePoint=[196.850214,-0.000404,0.000401]"),
                      QStringLiteral("pause 5"),
                      QStringLiteral("VXIPUpdateRequest requestCode=1"),
                      QStringLiteral("pause 1"),
                      QStringLiteral("expect points 3"),
                      kFastPoint.arg(3),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPMeasureBatchOfPoints tolerance=0.5 points=[%1,%2,%3]")
                          .arg(batchPoint.arg(1), batchPoint.arg(2), batchPoint.arg(3)),
                      QStringLiteral("pause 2"),
                      QStringLiteral("VXIPTriggerProbeMeasurement kind=1"),
                      QStringLiteral("pause 2"),
                      QStringLiteral("VXIPTriggerProbeMeasurement kind=1"),
                      QStringLiteral("pause 2"),
                      QStringLiteral("VXIPTriggerProbeMeasurement kind=1"),
                      QStringLiteral("expect completion 2 #11"),
                      QStringLiteral("VXIPMultiMeasVectorInput target=\"h1\" measureHere=1"),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("expect points 5"),
                      QStringLiteral("VXIPGetAirTemperature"),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPGetMeasProfileList"),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPAutoMeasProximity stop=true"),
                      QStringLiteral("pause 1"),
                      QStringLiteral("VXIPRequestPerimeters"),
                      QStringLiteral("pause 1"),
                      QStringLiteral("VXIPMPCommandString command=\"Home\""),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPMPCommandString command=\"Valid Distance\""),
                      QStringLiteral("expect completion 2"),
                      QStringLiteral("VXIPMPCommandString command=\"Is Measuring\""),
                      QStringLiteral("expect completion 3")},
                     1));
    Run(host);
    // The home position was measured where the reflector rests, not 360° off.
    for (const QJsonObject& point : host.Sent(QStringLiteral("VXIPMeasurement"))) {
        const QJsonObject item = point.value(QStringLiteral("data")).toArray().first().toObject();
        EXPECT_LT(std::abs(AngleDifference(item.value(QStringLiteral("horizontalAngle")).toDouble(),
                                           0.0)),
                  0.01)
            << QJsonDocument(point).toJson().toStdString();
    }
}

// A point asked for where no reflector is waits for one: the host hears why
// its request stays open, and a stop ends the wait, the request and the
// measuring.
TEST_F(At500PointingTest, APointWaitingForAReflectorSaysSoAndEndsAtAStop) {
    Host host(
        kAt500Code,
        {QStringLiteral("wait ready"), QStringLiteral("wait interface"),
         QStringLiteral("VXIPPointAt distance=196.850394 horizontalAngle=90 verticalAngle=90"),
         QStringLiteral("expect completion 2"), kFastPoint.arg(1), QStringLiteral("pause 3"),
         QStringLiteral("VXIPTriggerProbeMeasurement kind=0"),
         QStringLiteral("expect completion 2"), QStringLiteral("expect completion 3 #2"),
         QStringLiteral("expect points 0"),
         QStringLiteral("VXIPMPCommandString command=\"Is Measuring\""),
         QStringLiteral("expect completion 3"), QStringLiteral("VXIPCloseRequest"),
         QStringLiteral("expect completion 2"), QStringLiteral("close")});
    Run(host);
    QStringList waits;
    for (const QJsonObject& report : host.Sent(QStringLiteral("VXIPInstReportItem")))
        if (report.value(QStringLiteral("title"))
                .toString()
                .startsWith(QStringLiteral("Waiting for distance set")))
            waits << report.value(QStringLiteral("lines")).toVariant().toStringList().join('|');
    EXPECT_EQ(waits, QStringList{QStringLiteral(
                         "Waiting for distance set...|No reflector in the beam: the measurement "
                         "waits until the beam locks on a reflector, or until it is stopped.")});
}

// The host asks to recover the beam on a circle through the reflector where
// it rests (its position as the tracker measured it, inches): the pointing
// finds it there, and the instrument is free for the next point, which is
// measured where the reflector rests.
TEST_P(LmfBeamRecoveryTest, PointingAtTheRestingReflectorLeavesTheInstrumentFree) {
    QStringList first = Script({}, 0).mid(0, 4);
    first << QStringLiteral("VXIPDynamicBeamRecovery kind=1 axisPoint1=[0,0,0] axisPoint2=[0,0,1] "
                            "circlePoint=[196.850548,0.000139,0.000654]")
          << QStringLiteral("hold");
    const QStringList rest = Script({}, 2).mid(4);
    Host host(GetParam().code, first);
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
    const QList<QJsonObject> points = host.Sent(QStringLiteral("VXIPMeasurement"));
    ASSERT_EQ(points.size(), 2);
    for (const QJsonObject& point : points) {
        const QJsonObject item = point.value(QStringLiteral("data")).toArray().first().toObject();
        EXPECT_NEAR(item.value(QStringLiteral("distance")).toDouble(), 196.8504, 0.01);
        EXPECT_LT(std::abs(AngleDifference(item.value(QStringLiteral("horizontalAngle")).toDouble(),
                                           0.0)),
                  0.01);
    }
    for (const QJsonObject& report : host.Sent(QStringLiteral("VXIPInstReportItem")))
        EXPECT_FALSE(report.value(QStringLiteral("title"))
                         .toString()
                         .startsWith(QStringLiteral("No target")))
            << QJsonDocument(report).toJson().toStdString();
}

// The host asks to recover the beam by pointing where no reflector is: the
// recovery ends with the head at rest, so the next "Fast Pt. To VX" sent
// as soon as the recovery has ended is taken and waits for a reflector
// (never "Instrument is busy"); a stop ends it, and after pointing back at
// the resting reflector the next point is measured there.
TEST_P(LmfBeamRecoveryTest, PointingWhereNoReflectorIsLeavesTheInstrumentFree) {
    QStringList first = Script({}, 0).mid(0, 4);
    first << QStringLiteral("VXIPDynamicBeamRecovery kind=1 axisPoint1=[0,0,0] axisPoint2=[0,0,1] "
                            "circlePoint=[0,196.850394,0]")
          << QStringLiteral("hold");
    // Requests 1 and 2 were the first point and the recovery.
    const QStringList rest = {kFastPoint.arg(2),
                              QStringLiteral("pause 2"),
                              QStringLiteral("VXIPMPMultiMeasure stop=true"),
                              QStringLiteral("expect completion 2"),
                              QStringLiteral("expect completion 3 #3"),
                              QStringLiteral("expect points 1"),
                              kPointAtReflector,
                              QStringLiteral("expect completion 2"),
                              kFastPoint.arg(3),
                              QStringLiteral("expect completion 2"),
                              QStringLiteral("expect points 1"),
                              QStringLiteral("VXIPCloseRequest"),
                              QStringLiteral("expect completion 2"),
                              QStringLiteral("close")};
    // The pointing's moves take the simulated tracker's own time.
    lmf::SimTracker::Find(QString::fromLatin1(GetParam().simulator))
        ->SetDuration(QStringLiteral("PositionTo"), 1000);
    Host host(GetParam().code, first);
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
    // The point after the recovery was taken and waited for a reflector.
    int waits = 0;
    for (const QJsonObject& report : host.Sent(QStringLiteral("VXIPInstReportItem"))) {
        const QString title = report.value(QStringLiteral("title")).toString();
        waits += title.startsWith(QStringLiteral("Waiting for distance set")) ? 1 : 0;
    }
    ExpectNoReportSaysBusy(host);
    EXPECT_EQ(waits, 1);
    const QList<QJsonObject> points = host.Sent(QStringLiteral("VXIPMeasurement"));
    ASSERT_EQ(points.size(), 2);
    for (const QJsonObject& point : points) {
        const QJsonObject item = point.value(QStringLiteral("data")).toArray().first().toObject();
        EXPECT_NEAR(item.value(QStringLiteral("distance")).toDouble(), 196.8504, 0.01);
    }
}

// The host asks to recover the beam by pointing where no reflector is, and
// sends "Fast Pt. To VX" 1 s later, while the head still moves: the
// recovery's move is the program's own work, which the host cannot wait for
// (the request has no completion), so the point waits for the move's end and
// is taken (never "Instrument is busy"); it waits for a reflector until a
// stop ends it, and after pointing back at the resting reflector the next
// point is measured there.
TEST_P(LmfBeamRecoveryTest, APointSentWhileTheRecoveryStillMovesIsTaken) {
    QStringList first = Script({}, 0).mid(0, 4);
    // Requests 1 and 2 are the first point and the recovery.
    first << QStringLiteral("VXIPDynamicBeamRecovery kind=1 axisPoint1=[0,0,0] "
                            "axisPoint2=[0,0,1] circlePoint=[0,196.850394,0]")
          << QStringLiteral("pause 1") << kFastPoint.arg(2) << QStringLiteral("hold");
    // Once the point waits for a reflector, the host stops it.
    const QStringList rest = {QStringLiteral("VXIPMPMultiMeasure stop=true"),
                              QStringLiteral("expect completion 2"),
                              QStringLiteral("expect completion 3 #3"),
                              QStringLiteral("expect points 1"),
                              kPointAtReflector,
                              QStringLiteral("expect completion 2"),
                              kFastPoint.arg(3),
                              QStringLiteral("expect completion 2"),
                              QStringLiteral("expect points 1"),
                              QStringLiteral("VXIPCloseRequest"),
                              QStringLiteral("expect completion 2"),
                              QStringLiteral("close")};
    // The recovery's move outlasts the second 1 s after it.
    lmf::SimTracker::Find(QString::fromLatin1(GetParam().simulator))
        ->SetDuration(QStringLiteral("PositionTo"), 3000);
    Host host(GetParam().code, first);
    const auto waitsForAReflector = [&host] {
        int waits = 0;
        for (const QJsonObject& report : host.Sent(QStringLiteral("VXIPInstReportItem")))
            waits += report.value(QStringLiteral("title"))
                             .toString()
                             .startsWith(QStringLiteral("Waiting for distance set"))
                         ? 1
                         : 0;
        return waits;
    };
    // A point refused at once ends before it could wait: the rest goes on
    // then too, and the checks below tell.
    const auto pointEnded = [&host] {
        for (const QJsonObject& object : host.received)
            if (object.value(QStringLiteral("class")).toString() ==
                    QStringLiteral("VXIPMeasurementDone") &&
                object.value(QStringLiteral("request")).toInt() == 3)
                return true;
        return false;
    };
    bool pointDuringTheMove = false;
    bool resumed = false;
    Run(host, [&] {
        auto* tracker = static_cast<VXTracker*>(VantorelApp::Instrument());
        if (!tracker || resumed)
            return;
        // The recovery's handler and the point's run side by side.
        if (tracker->IsBeamRecoveryRunning() && tracker->RunningHandlers() > 1)
            pointDuringTheMove = true;
        if (host.sim->IsHeld() && (waitsForAReflector() > 0 || pointEnded())) {
            resumed = true;
            QString error;
            EXPECT_TRUE(host.sim->LoadScript(rest, &error)) << error.toStdString();
        }
    });
    EXPECT_TRUE(pointDuringTheMove);
    EXPECT_TRUE(resumed);
    ExpectNoReportSaysBusy(host);
    EXPECT_EQ(waitsForAReflector(), 1);
    const QList<QJsonObject> points = host.Sent(QStringLiteral("VXIPMeasurement"));
    ASSERT_EQ(points.size(), 2);
    for (const QJsonObject& point : points) {
        const QJsonObject item = point.value(QStringLiteral("data")).toArray().first().toObject();
        EXPECT_NEAR(item.value(QStringLiteral("distance")).toDouble(), 196.8504, 0.01);
    }
}

// The host sends "Fast Pt. To VX" 1 s after a beam recovery toward an empty
// spot, and its multi-measure stop 1 s later, while the point still waits
// for the recovery's move: the stop ends 2 and the point 3, never taken.
TEST_P(LmfBeamRecoveryTest, AStopWhileAPointWaitsForTheRecoveryEndsThePoint) {
    QStringList script = Script({}, 0).mid(0, 4);
    // Requests 1 and 2 are the first point and the recovery; 4 the stop.
    script << QStringLiteral("VXIPDynamicBeamRecovery kind=1 axisPoint1=[0,0,0] "
                             "axisPoint2=[0,0,1] circlePoint=[0,196.850394,0]")
           << QStringLiteral("pause 1") << kFastPoint.arg(2) << QStringLiteral("pause 1")
           << QStringLiteral("VXIPMPMultiMeasure stop=true")
           << QStringLiteral("expect completion 3 #3") << QStringLiteral("expect completion 2 #4")
           << QStringLiteral("expect points 1") << QStringLiteral("hold");
    // The host closes the program as soon as the stop has ended, while the
    // recovery's moves may still run: the program closes all the same.
    const QStringList close = {QStringLiteral("VXIPCloseRequest"),
                               QStringLiteral("expect completion 2"), QStringLiteral("close")};
    // The recovery's moves outlast the stop 2 s after it.
    lmf::SimTracker::Find(QString::fromLatin1(GetParam().simulator))
        ->SetDuration(QStringLiteral("PositionTo"), 3000);
    Host host(GetParam().code, script);
    bool pointDuringTheMove = false;
    bool closing = false;
    Run(host, [&] {
        auto* tracker = static_cast<VXTracker*>(VantorelApp::Instrument());
        if (!tracker || closing)
            return;
        if (tracker->IsBeamRecoveryRunning() && tracker->RunningHandlers() > 1)
            pointDuringTheMove = true;
        if (host.sim->IsHeld()) {
            closing = true;
            QString error;
            EXPECT_TRUE(host.sim->LoadScript(close, &error)) << error.toStdString();
        }
    });
    EXPECT_TRUE(pointDuringTheMove);
    EXPECT_TRUE(closing);
    ExpectNoReportSaysBusy(host);
    // The first point alone was measured.
    EXPECT_EQ(host.Sent(QStringLiteral("VXIPMeasurement")).size(), 1);
}

// As above, but the host holds after the stop: the stop ends the recovery's
// move on every family, so its start leaves the driver at once (well inside
// the progress dialog's bound, nothing given up) and the tracker holds no
// process; pointed back at the resting reflector, the next point is measured
// there before the close.
TEST_P(LmfBeamRecoveryTest, AStopDuringTheRecoverysMoveLetsItsStartReturnAtOnce) {
    QStringList script = Script({}, 0).mid(0, 4);
    // Requests 1 and 2 are the first point and the recovery; 4 the stop.
    script << QStringLiteral("VXIPDynamicBeamRecovery kind=1 axisPoint1=[0,0,0] "
                             "axisPoint2=[0,0,1] circlePoint=[0,196.850394,0]")
           << QStringLiteral("pause 1") << kFastPoint.arg(2) << QStringLiteral("pause 1")
           << QStringLiteral("VXIPMPMultiMeasure stop=true")
           << QStringLiteral("expect completion 3 #3") << QStringLiteral("expect completion 2 #4")
           << QStringLiteral("expect points 1") << QStringLiteral("hold");
    const QStringList rest = {kPointAtReflector,
                              QStringLiteral("expect completion 2"),
                              kFastPoint.arg(3),
                              QStringLiteral("expect completion 2"),
                              QStringLiteral("expect points 1"),
                              QStringLiteral("VXIPCloseRequest"),
                              QStringLiteral("expect completion 2"),
                              QStringLiteral("close")};
    // The recovery's moves outlast the stop 2 s after it.
    lmf::SimTracker::Find(QString::fromLatin1(GetParam().simulator))
        ->SetDuration(QStringLiteral("PositionTo"), 3000);
    // Work left suspended by rows before this one stays so.
    const int suspendedBefore = Fiber::SuspendedCount();
    AppLog::TakeRecentLines();
    Host host(GetParam().code, script);
    std::optional<quint32> heldAt;
    std::optional<quint32> freeAt;
    bool resumed = false;
    Run(host, [&] {
        auto* tracker = static_cast<VXTracker*>(VantorelApp::Instrument());
        TkrUserBox* box = VantorelApp::TrackerService();
        if (!tracker || !box || resumed || !host.sim->IsHeld())
            return;
        const quint32 now = Clock::GetTickCount();
        if (!heldAt)
            heldAt = now;
        // Nothing of the recovery is left in the driver: no process held and
        // no work waiting apart.
        if (!box->HoldsProcess() && !tracker->IsBeamRecoveryRunning() &&
            Fiber::SuspendedCount() == suspendedBefore)
            freeAt = now;
        // A start that stays in the driver is waited for past its bound, so
        // the session still ends and the checks below tell.
        if (freeAt || now - *heldAt > 6000) {
            resumed = true;
            QString error;
            EXPECT_TRUE(host.sim->LoadScript(rest, &error)) << error.toStdString();
        }
    });
    ASSERT_TRUE(resumed);
    ASSERT_TRUE(freeAt.has_value()) << "the recovery's start never returned";
    EXPECT_LT(*freeAt - *heldAt, 1000u);
    EXPECT_TRUE(AppLog::TakeRecentLines().filter(QStringLiteral("given up")).isEmpty());
    EXPECT_EQ(Fiber::SuspendedCount(), suspendedBefore);
    ExpectNoReportSaysBusy(host);
    // The first point and the one after pointing back, both on the reflector.
    const QList<QJsonObject> points = host.Sent(QStringLiteral("VXIPMeasurement"));
    QStringList reports;
    for (const QJsonObject& report : host.Sent(QStringLiteral("VXIPInstReportItem")))
        reports << QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
    ASSERT_EQ(points.size(), 2) << reports.join('\n').toStdString();
    for (const QJsonObject& point : points) {
        const QJsonObject item = point.value(QStringLiteral("data")).toArray().first().toObject();
        EXPECT_NEAR(item.value(QStringLiteral("distance")).toDouble(), 196.8504, 0.01);
    }
}

// A road that stops the tracker, as the host, the panel or the operator
// takes it.
struct StopRoadCase {
    const char* name;
    // The host's packet; empty for the remote panel's STOP and the
    // operator's Abort key.
    const char* packet;
    // The host's close: the program ends with the stop.
    bool closes = false;
    // The operator's Abort key on the recovery's progress dialog.
    bool abortKey = false;
};

// The progress dialog of the process the service holds, if it shows one.
DProg* ShownProgressDialog(TkrUserBox& box) {
    NotificationObject* process = box.GetTrackerWrapper()->GetProcessManager()->GetProcess();
    return process ? process->GetDialog() : nullptr;
}

class At500StopRoadTest : public At500PointingTest,
                          public ::testing::WithParamInterface<StopRoadCase> {};

// The host sends "Fast Pt. To VX" while a beam recovery toward an empty spot
// still moves, and the host, the panel or the operator stops once the point
// is seen waiting for that move, whichever road it takes: the point ends 3,
// never taken, once; 10 s of the clock later nothing measures and no
// process is held.
TEST_P(At500StopRoadTest, AStopWhileAPointWaitsForTheRecoveryEndsThePoint) {
    QStringList script = Script({}, 0).mid(0, 4);
    // Requests 1 and 2 are the first point and the recovery, 3 the point.
    script << QStringLiteral("VXIPDynamicBeamRecovery kind=1 axisPoint1=[0,0,0] "
                             "axisPoint2=[0,0,1] circlePoint=[0,196.850394,0]")
           << QStringLiteral("pause 0.5") << kFastPoint.arg(2) << QStringLiteral("hold");
    QStringList afterStop = {QStringLiteral("expect completion 3 #3")};
    if (GetParam().closes) {
        afterStop << QStringLiteral("expect completion 2") << QStringLiteral("close");
    } else {
        afterStop << QStringLiteral("pause 10") << QStringLiteral("hold");
    }
    const QStringList close = {QStringLiteral("VXIPCloseRequest"),
                               QStringLiteral("expect completion 2"), QStringLiteral("close")};
    // The recovery's move outlasts the point's wait.
    lmf::SimTracker::Find(QStringLiteral("at500simulator"))
        ->SetDuration(QStringLiteral("PositionTo"), 3000);
    Host host(kAt500Code, script);
    enum class Step { waiting, stopped, closing } step = Step::waiting;
    bool idleAfterwards = false;
    Run(host, [&] {
        auto* tracker = static_cast<VXTracker*>(VantorelApp::Instrument());
        TkrUserBox* box = VantorelApp::TrackerService();
        if (!tracker || !box || !host.sim->IsHeld())
            return;
        QString error;
        if (step == Step::waiting && tracker->IsBeamRecoveryRunning() &&
            tracker->RunningHandlers() == 2 &&
            (!GetParam().abortKey || ShownProgressDialog(*box))) {
            step = Step::stopped;
            QStringList stop = afterStop;
            if (*GetParam().packet) {
                stop.prepend(QString::fromLatin1(GetParam().packet));
            } else if (GetParam().abortKey) {
                OperatorKey(ShownProgressDialog(*box), Qt::Key_F6);
            } else {
                auto* dialog = dynamic_cast<CVantorelDlg*>(VantorelApp::MainDialog());
                ASSERT_NE(dialog, nullptr);
                QUdpSocket panel;
                const QByteArray datagram("PUSH-BTN,STOP");
                EXPECT_EQ(panel.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost),
                                              dialog->GetServerPort()),
                          datagram.size());
            }
            EXPECT_TRUE(host.sim->LoadScript(stop, &error)) << error.toStdString();
        } else if (step == Step::stopped) {
            step = Step::closing;
            idleAfterwards = !box->IsMeasuring() && !box->HoldsProcess();
            EXPECT_TRUE(host.sim->LoadScript(close, &error)) << error.toStdString();
        }
    });
    EXPECT_NE(step, Step::waiting) << "the point was not seen waiting for the recovery";
    if (!GetParam().closes) {
        EXPECT_TRUE(idleAfterwards);
    }
    ExpectNoReportSaysBusy(host);
    // The first point alone was measured, and the waiting point ended once.
    EXPECT_EQ(host.Sent(QStringLiteral("VXIPMeasurement")).size(), 1);
    int pointEnds = 0;
    for (const QJsonObject& object : host.received)
        pointEnds += object.value(QStringLiteral("class")).toString() ==
                         QStringLiteral("VXIPMeasurementDone") &&
                     object.value(QStringLiteral("request")).toInt() == 3;
    EXPECT_EQ(pointEnds, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, At500StopRoadTest,
    ::testing::Values(StopRoadCase{"Action5", "VXIPInstrumentAction actionCode=5"},
                      StopRoadCase{"TriggerStop", "VXIPTriggerProbeMeasurement kind=0"},
                      StopRoadCase{"ArmProfileStop", "VXIPSetMeasProfile start=false"},
                      StopRoadCase{"ToolbarStop", "VXIRCActionTracker actionCode=212"},
                      StopRoadCase{"PanelStop", ""},
                      StopRoadCase{"ProgressDialogAbortKey", "", false, true},
                      StopRoadCase{"Close", "VXIPCloseRequest", true}),
    [](const ::testing::TestParamInfo<StopRoadCase>& info) {
        return std::string(info.param.name);
    });

// The host's multi-measure stop during a point that waits for a reflector
// ends the stop 2 and the point 3: the point was never taken.
TEST_F(At500PointingTest, AMultiMeasureStopDuringAWaitingPointEndsThePointFailed) {
    Host host(
        kAt500Code,
        {QStringLiteral("wait ready"), QStringLiteral("wait interface"),
         QStringLiteral("VXIPPointAt distance=196.850394 horizontalAngle=90 verticalAngle=90"),
         QStringLiteral("expect completion 2"), kFastPoint.arg(1), QStringLiteral("pause 3"),
         QStringLiteral("VXIPMPMultiMeasure stop=true"), QStringLiteral("expect completion 2"),
         QStringLiteral("expect completion 3 #2"), QStringLiteral("expect points 0"),
         kPointAtReflector, QStringLiteral("expect completion 2"), kFastPoint.arg(2),
         QStringLiteral("expect completion 2"), QStringLiteral("expect points 1"),
         QStringLiteral("VXIPCloseRequest"), QStringLiteral("expect completion 2"),
         QStringLiteral("close")});
    Run(host);
}

INSTANTIATE_TEST_SUITE_P(Families, LmfBeamRecoveryTest,
                         ::testing::Values(SimulatedFamily{"AT500", kAt500Code, "at500simulator"},
                                           SimulatedFamily{"AT9x0", kAt9x0Code, "AT960Simulator"},
                                           SimulatedFamily{"ATSL", kAtsLCode, "ats800simulator"}),
                         [](const ::testing::TestParamInfo<SimulatedFamily>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Families, LmfRestingReflectorTest,
                         ::testing::Values(SimulatedFamily{"AT500", kAt500Code, "at500simulator"},
                                           SimulatedFamily{"AT9x0", kAt9x0Code, "AT960Simulator"}),
                         [](const ::testing::TestParamInfo<SimulatedFamily>& info) {
                             return std::string(info.param.name);
                         });

// The AT500's custom-trigger points and streamed target positions as the
// simulated AT500 delivers them: the records and their hand-off, the last
// good position, the last single measurement, the pace of position updates
// and their road to the host.
#include "at500resultsfixture.h"
#include "support/lmf/lmftestkit.h"

#include "framework/clock.h"
#include "kestrane/base/tkrdata.h"
#include "ulvo/transform.h"

#include <cmath>

using namespace lmf;

namespace {

// Feeds simulated results into the driver and follows them to its records and on to the host.
// Triggered points collect in dataReady, while a streamed position overwrites the single
// m_pLastMeasurement; both move lastGoodPosition. Delivery has two steps that must come in this
// order: DeliverEvents lets the driver handle the tracker's events, then DeliverPosted runs what
// those handlers left with the messenger. Checks between the two tell what is handed over at once
// from what waits. The position tests replace the clock's tick source, so the pace of updates does
// not hang on real time.
const double kHalf = std::sqrt(0.5);

} // namespace

class At500TriggeredTest : public At500ResultsFixture {};

TEST_F(At500TriggeredTest, TriggeredPointsBecomeRecordsInDegrees) {
    struct Case {
        const char* name;
        Reflector reflector;
        SimTriggeredPoint point;
        HandedPoint record;
    };
    // The host counts the horizontal angle the other way round: 90 becomes 360 - 90 = 270, 45
    // becomes 315, and 0 becomes 360 rather than 0. A user reflector's offset comes off the
    // distance: 5.0 - 0.012125 = 4.987875. The quaternion is a turn of 90 degrees about Z, as cos
    // 45 = sin 45 = 0.7071; the target from Probe(999) gets 90 - 90 = 0, the one from Probe(1)
    // keeps 90 in the first angle.
    const Case cases[] = {
        {"radians of a plain reflector",
         User3D(0.0),
         {.horizontalAngle = 90.0, .verticalAngle = 90.0, .distance = 4.0},
         {Vector(4.0, 270.0, 90.0), false, Vector(), 0.0}},
        {"distance of a user reflector corrected",
         User3D(0.012125),
         {.horizontalAngle = 45.0, .verticalAngle = 60.0, .distance = 5.0},
         {Vector(4.987875, 315.0, 60.0), false, Vector(), 0.0}},
        {"quarter turn of a plain 6D target",
         Probe(999),
         {.distance = 2.0, .quaternion = {kHalf, 0.0, 0.0, kHalf}},
         {Vector(2.0, 360.0, 90.0), true, Vector(0.0, 0.0, 0.0), 0.0}},
        {"quarter turn of a probe",
         Probe(1),
         {.distance = 2.0, .quaternion = {kHalf, 0.0, 0.0, kHalf}},
         {Vector(2.0, 360.0, 90.0), true, Vector(90.0, 0.0, 0.0), 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseReflector(c.reflector);
        // Points add up in the set, so those of the previous case have to go for the size check to
        // hold.
        driver->dataReady.Clear();
        driver->timeBaseResetPending = true;
        sim->DeliverTriggered({c.point});
        // The posted hand-off is left waiting, so the point is still in the set when it is read.
        DeliverEvents();
        const QList<HandedPoint> points = PointSet();
        ASSERT_EQ(points.size(), 1);
        ExpectVectorNear(points[0].dhv, c.record.dhv, 1e-9);
        EXPECT_EQ(points[0].hasRotation, c.record.hasRotation);
        if (c.record.hasRotation)
            ExpectVectorNear(points[0].rotation, c.record.rotation, 1e-9);
        // The last good position takes the corrected distance and the host's angles, not the
        // tracker's raw values.
        ExpectVectorNear(driver->lastGoodPosition, c.record.dhv, 1e-9);
    }
}

TEST_F(At500TriggeredTest, ProbeQuaternionGivesItsAnglesBackInTheHostFrame) {
    UseReflector(Probe(999));
    sim->AddProbe(QStringLiteral("T-Probe"), {{QStringLiteral("Tip"), 1}}, 1);
    // FindByName gives a general target; it has to be queried as a probe before it can be selected
    // as one.
    driver->m_pTracker->Targets()
        ->FindByName(QStringLiteral("T-Probe"))
        .Query<LmfProbe>()
        ->Select();
    sim->SetProbeOrientation(30.0, 20.0, 10.0);
    sim->DeliverTriggeredPoints(1);
    DeliverEvents();
    const QList<HandedPoint> points = PointSet();
    ASSERT_EQ(points.size(), 1);
    EXPECT_TRUE(points[0].hasRotation);
    // A quarter turn back about Z brings the tracker's frame to the host's.
    Transform expected;
    // 30 about Z becomes -60 in the host's frame, while 20 and 10 stay. The angles then pass
    // through a Transform, because the record holds what GetRotation returns and not the ZYX
    // angles that went in.
    expected.SetZYXRotation(Vector(30.0 - 90.0, 20.0, 10.0));
    ExpectVectorNear(points[0].rotation, expected.GetRotation(), 1e-9);
}

TEST_F(At500TriggeredTest, NoBufferingHandsTheSetOverWithinTheEvent) {
    UseReflector(User3D(0.0));
    // Both ways must end in one hand-off of two points; they differ in when it happens. Buffered
    // points wait for the messenger, and unbuffered ones must not be sent a second time when its
    // turn comes.
    for (bool noBuffering : {true, false}) {
        SCOPED_TRACE(noBuffering);
        callback.handOffs.clear();
        driver->dataReady.Clear();
        driver->m_bTriggeredNoBuffering = noBuffering;
        sim->DeliverTriggered({{.distance = 2.0}, {.distance = 3.0}});
        DeliverEvents();
        EXPECT_EQ(callback.handOffs.size(), noBuffering ? 1 : 0);
        DeliverPosted();
        ASSERT_EQ(callback.handOffs.size(), 1);
        EXPECT_EQ(callback.handOffs[0].size(), 2);
    }
}

TEST_F(At500TriggeredTest, LastGoodPositionFollowsOnlyAppendedPoints) {
    UseReflector(User3D(0.0));
    // A value no delivered point could produce, so that any write to it shows.
    driver->lastGoodPosition = Vector(1.0, 2.0, 3.0);
    // Null points are skipped without a trace: the tolerance of 0.0 asks for the very same
    // position, and an empty set is not handed over even after the posted messages ran.
    sim->DeliverTriggered({{.null = true}, {.null = true}});
    DeliverEvents();
    DeliverPosted();
    ExpectVectorNear(driver->lastGoodPosition, Vector(1.0, 2.0, 3.0), 0.0);
    EXPECT_TRUE(driver->dataReady.IsEmpty());
    EXPECT_TRUE(callback.handOffs.isEmpty());

    // A null point after a good one must not wipe the position: the good one remains, its angle
    // turned to 360 - 10 = 350.
    sim->DeliverTriggered({{.horizontalAngle = 10.0, .distance = 2.0}, {.null = true}});
    DeliverEvents();
    ExpectVectorNear(driver->lastGoodPosition, Vector(2.0, 350.0, 90.0), 1e-9);
}

TEST_F(At500TriggeredTest, TriggeredPointsStopTheRunAtTheLimit) {
    UseReflector(User3D(0.0));
    driver->m_nMeasPointLimit = 2;
    // Without buffering the set would normally leave within the event. It is on here to show that
    // reaching the limit takes the other road.
    driver->m_bTriggeredNoBuffering = true;
    sim->ClearLog();
    // The second point reaches the limit of 2 and stops the measurement. The third, already in the
    // same event, is neither added nor allowed to stop it again.
    sim->DeliverTriggered({{.distance = 2.0}, {.distance = 3.0}, {.distance = 4.0}});
    DeliverEvents();
    EXPECT_EQ(driver->dataReady.GetSize(), 2);
    EXPECT_EQ(sim->Log().count(QStringLiteral("LmfMeasurement.StopMeasurement")), 1);
    // The stop hands the points over through the messenger, not at once.
    EXPECT_TRUE(callback.handOffs.isEmpty());
    DeliverPosted();
    EXPECT_EQ(callback.handOffs.size(), 1);
}

class At500PositionTest : public At500ResultsFixture {
public:
    // The base fixture must be set up first, as the settings belong to the driver it creates. At
    // 10 updates per second a position goes out even when the tick has not moved, so tests that
    // are not about the pace can leave ticks alone.
    void SetUp() override {
        At500ResultsFixture::SetUp();
        Clock::SetTickSource([this] { return ticks; });
        driver->settings.updateHostWhenNotMeasuring = true;
        driver->settings.updateRateWhenNotMeasuring = 10.0;
    }

    // Selects by name through the tracker's own profile list; a name that is not in it leaves the
    // selection as it was.
    void SelectProfile(const QString& name) {
        const auto profiles = driver->m_pTracker->Measurement()->Profiles();
        for (int i = 0; i < profiles->Count(); ++i)
            if (profiles->Item(i)->Name() == name)
                profiles->Item(i)->Select();
    }
    // The position updates the host received, as their two flags.
    QStringList Updates() const {
        QStringList flags;
        // The first argument is the position and is left out, so an update reads as "true false".
        for (const auto& call : callback.CallsOf(QStringLiteral("OnPosUpdate")))
            flags.append(call.args[1] + QLatin1Char(' ') + call.args[2]);
        return flags;
    }
    // Stops short of the posted messages, so that a test can look at what happened within the
    // event.
    void Deliver(const SimResult& position) {
        sim->DeliverPositionResult(position);
        DeliverEvents();
    }

    quint32 ticks = 100000;
};

TEST_F(At500PositionTest, EachPositionKindFillsTheLastMeasurement) {
    // Every field has a value of its own, so an untouched record is recognised. hasRotation starts
    // true so that a 3D position has to clear it.
    const TkrData earlier = [] {
        TkrData d;
        d.dhv = Vector(7.0, 8.0, 9.0);
        d.r1 = 1.0;
        d.r2 = 2.0;
        d.r3 = 3.0;
        d.hasRotation = true;
        d.timeStamp = 12.5;
        return d;
    }();
    // withinEvent and whenPosted hold the flags of the updates the host gets before and after the
    // messenger's turn.
    struct Case {
        const char* name;
        SimResult position;
        bool sendMeasWithUpdate;
        bool touchTrigger;
        bool terminating;
        bool taken;
        HandedPoint record; // when taken
        QStringList withinEvent;
        QStringList whenPosted;
    };
    // The other positions are copies with a changed kind or flag. The 3D ones therefore still
    // carry an orientation, which must not reach the record.
    const SimResult stream6D{.kind = SimResult::Stream6D,
                             .horizontalAngle = 30.0,
                             .verticalAngle = 80.0,
                             .distance = 5.0,
                             .orientation = {90.0, 0.0, 0.0}};
    SimResult point6D = stream6D;
    point6D.kind = SimResult::Point6D;
    SimResult stream3D = stream6D;
    stream3D.kind = SimResult::Stream3D;
    SimResult point3D = stream6D;
    point3D.kind = SimResult::Point3D;
    SimResult flagged = stream3D;
    flagged.stateFlag = 1;
    const SimResult zeros6D{.kind = SimResult::Stream6D, .verticalAngle = 0.0, .distance = 0.0};
    SimResult zeros3D = zeros6D;
    zeros3D.kind = SimResult::Stream3D;
    SimResult zerosPoint = zeros6D;
    zerosPoint.kind = SimResult::Point3D;
    // A probe's quarter turn about Z, in the host's frame a quarter turn about X.
    const HandedPoint turned{Vector(5.0, 330.0, 80.0), true, Vector(90.0, 0.0, 0.0), 12.5};
    const HandedPoint plain{Vector(5.0, 330.0, 80.0), false, Vector(), 12.5};
    const QStringList none;
    const QStringList posted{QStringLiteral("true false")};
    // A 6D stream under a touch trigger is the one case reported within the event, with the second
    // flag true, and it is not posted again. Streams of zeros are dropped, but a 3D point of zeros
    // is taken, its angle 0 turning into 360. The state flag drops a position only while the host
    // wants measurements with its updates. Records that are taken keep the time 12.5: a position
    // does not write it.
    const Case cases[] = {
        {"6D stream", stream6D, false, false, false, true, turned, none, posted},
        {"6D point", point6D, false, false, false, true, turned, none, posted},
        {"3D stream", stream3D, false, false, false, true, plain, none, posted},
        {"3D point", point3D, false, false, false, true, plain, none, posted},
        {"6D stream under a touch trigger",
         stream6D,
         false,
         true,
         false,
         true,
         turned,
         {QStringLiteral("true true")},
         none},
        {"6D point under a touch trigger", point6D, false, true, false, true, turned, none, posted},
        {"state flag while measurements go with updates",
         flagged,
         true,
         false,
         false,
         false,
         {},
         none,
         none},
        {"state flag otherwise", flagged, false, false, false, true, plain, none, posted},
        {"6D stream of zeros", zeros6D, false, false, false, false, {}, none, none},
        {"3D stream of zeros", zeros3D, false, false, false, false, {}, none, none},
        {"3D point of zeros",
         zerosPoint,
         false,
         false,
         false,
         true,
         {Vector(0.0, 360.0, 0.0), false, Vector(), 12.5},
         none,
         posted},
        {"while terminating", stream6D, false, false, true, false, {}, none, none},
    };
    // An ADM offset that a target position must never take off.
    UseReflector(User3D(0.012125));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *driver->m_pLastMeasurement = earlier;
        // The driver is shared by the cases, so everything a position can change is put back
        // first.
        driver->lastGoodPosition = Vector(1.0, 2.0, 3.0);
        driver->m_bPositionArrived = false;
        driver->m_bTerminating = c.terminating;
        callback.sendMeasWithUpdate = c.sendMeasWithUpdate;
        SelectProfile(c.touchTrigger ? QStringLiteral("Touch Trigger")
                                     : QStringLiteral("Stationary"));
        // Flushes the events that selecting the profile may have raised and then forgets their
        // calls, so that what follows belongs to the position.
        DeliverEvents();
        callback.calls.clear();

        Deliver(c.position);
        const TkrData& record = *driver->m_pLastMeasurement;
        // A position that is not taken must leave the earlier record whole, rotation and time
        // included.
        const HandedPoint expected =
            c.taken ? c.record
                    : HandedPoint{earlier.dhv, true, Vector(earlier.r1, earlier.r2, earlier.r3),
                                  earlier.timeStamp};
        ExpectVectorNear(record.dhv, expected.dhv, 1e-9);
        EXPECT_EQ(record.hasRotation, expected.hasRotation);
        ExpectVectorNear(Vector(record.r1, record.r2, record.r3), expected.rotation, 1e-9);
        EXPECT_DOUBLE_EQ(record.timeStamp, expected.time);
        ExpectVectorNear(driver->lastGoodPosition, c.taken ? c.record.dhv : Vector(1.0, 2.0, 3.0),
                         1e-9);
        EXPECT_EQ(driver->m_bPositionArrived, c.taken);
        EXPECT_EQ(Updates(), c.withinEvent);
        // Cleared between the two steps, or an update sent within the event would be counted again
        // as a posted one.
        callback.calls.clear();
        DeliverPosted();
        EXPECT_EQ(Updates(), c.whenPosted);
    }
}

TEST_F(At500PositionTest, UpdateRateSpacesThePositionsSentToTheHost) {
    UseReflector(User3D(0.0));
    struct Step {
        quint32 tick;
        double distance;
        bool sent;
    };
    struct Case {
        const char* name;
        double rate;
        bool updateHost;
        QList<Step> steps;
    };
    // 5 per second means 200 ticks apart: after 200000, steps at +150 and +199 are held back and
    // +200 is sent. At 10 per second even an equal tick is sent, and at 0 nothing ever is. Across
    // the wrap, 0xFFFFFFF0 to 0x50 is 0x60 = 96 ticks, too early, and to 0xB8 is 0xC8 = 200, due;
    // that works only with unsigned 32-bit subtraction. The cases start far apart, so each first
    // step is free of the case before.
    const Case cases[] = {
        {"5 per second",
         5.0,
         true,
         {{200000, 2.0, true}, {200150, 3.0, false}, {200199, 4.0, false}, {200200, 5.0, true}}},
        {"10 per second",
         10.0,
         true,
         {{300000, 2.0, true}, {300000, 3.0, true}, {300001, 4.0, true}}},
        {"0 per second", 0.0, true, {{400000, 2.0, false}, {900000, 3.0, false}}},
        {"host not updated", 10.0, false, {{500000, 2.0, false}}},
        {"tick count wrapping",
         5.0,
         true,
         {{0xFFFFFFF0u, 2.0, true}, {0x00000050u, 3.0, false}, {0x000000B8u, 4.0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->settings.updateRateWhenNotMeasuring = c.rate;
        driver->settings.updateHostWhenNotMeasuring = c.updateHost;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.tick);
            ticks = step.tick;
            driver->m_bPositionArrived = false;
            callback.calls.clear();
            Deliver({.kind = SimResult::Stream3D, .distance = step.distance});
            DeliverPosted();
            EXPECT_EQ(Updates().size(), step.sent ? 1 : 0);
            // The pace holds back just the call to the host. The record, the last good position
            // and the arrival flag follow every position, sent or not.
            EXPECT_DOUBLE_EQ(driver->m_pLastMeasurement->dhv.x, step.distance);
            EXPECT_DOUBLE_EQ(driver->lastGoodPosition.x, step.distance);
            EXPECT_TRUE(driver->m_bPositionArrived);
        }
    }
}

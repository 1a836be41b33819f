// The AT960/930's arriving results as the simulated AT960 delivers them:
// the records the host receives, the sampling text and RMS error, the point
// limit, triggered batches, the camera view's immediate hand-off, the
// precise time stamps, and the target's live position to the host.
#include "lmf9x0measurefixture.h"
#include "support/lmf/lmftestkit.h"
#include "support/mathwatch.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/oledate.h"

#include <QDate>
#include <cmath>

using namespace lmf;

namespace {

// Rz(-90) * Rx(90) as a rotation vector: 120 degrees about (1, -1, -1).
const double kProbeTurn = 120.0 / std::sqrt(3.0);

// Compares component by component, so a failure shows which one is off. The same helper serves
// positions, as distance, horizontal and vertical angle, and rotation vectors. Failures are
// reported from inside this helper, so loops need a SCOPED_TRACE to tell which case was running.
void ExpectNear(const Vector& actual, const Vector& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Leaves the upper AVX state in use inside the delivery of each LMF event,
// after the event loop has taken it and before the sinks run, and arms the
// watch, until the watch has noted a call.
class LeaveInUseWithinEachLmfEvent : public QObject {
public:
    // A filter on the application object sees an event before the receiver does. That is what
    // places the disturbance between the event loop and the driver's sinks.
    LeaveInUseWithinEachLmfEvent() { QCoreApplication::instance()->installEventFilter(this); }
    ~LeaveInUseWithinEachLmfEvent() override {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    // MetaCall is Qt's event for a queued call, and the object name narrows it to the LMF queue. A
    // negative state means that no call has been noted yet; once one is, the watch is left alone
    // so that the test can read that first state.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MetaCall &&
            watched->objectName() == QLatin1String("LmfEventQueue") &&
            MathWatch::FirstCallState() < 0) {
            ++events;
            MathWatch::DirtyAndArm();
        }
        // False lets the event go on to its receiver; true would swallow the result under test.
        return false;
    }
    // Counts the deliveries disturbed, which tells a filter that matched nothing from a driver
    // that made no watched call.
    int events = 0;
};

} // namespace

class Lmf9x0ResultsTest : public Lmf9x0MeasureTest {
public:
    void SetUp() override {
        Lmf9x0MeasureTest::SetUp();
        // Zero sets no limit: tests that leave it so receive all the points they deliver, such as
        // the burst of five below.
        driver->expectedPointCount = 0;
        driver->receivedPointCount = 0;
        driver->dataReady.Clear();
    }
    // Joins the hand-offs in the order they came, for tests that care about the points and not how
    // they were grouped. Tests of the grouping look at callback.handOffs directly.
    QList<HandedPoint> Handed() const {
        QList<HandedPoint> all;
        for (const auto& handOff : callback.handOffs)
            all.append(handOff);
        return all;
    }
};

TEST_F(Lmf9x0ResultsTest, EachArrivingResultBecomesTheRecordsTextAndRmsGiven) {
    struct Case {
        const char* name;
        // The reflector decides how a reading is corrected. With radius 0.01 a user reflector
        // turns 5.0 into 4.99, while the maker's reflector keeps 5.0.
        Reflector reflector;
        QList<SimResult> results;
        // Position, whether there is a rotation, and the rotation. The closing 0.0 of each record
        // is not compared here. For the measured face the expected position is worked out in
        // Cartesian coordinates, 0.1 added along z, and turned back.
        QList<HandedPoint> records;
        QString text; // the sampling text; empty: untouched
        // Streams leave this at the 0.0 set before delivery; single points bring their own value.
        double rms;
    };
    const SimResult sixD = PreciseSixDResult();
    // The host's horizontal angle runs the other way: 10 becomes 350 and 90 becomes 270. Angle 0
    // is the edge case and has to come out as 360, not 0.
    const SimResult threeD{.kind = SimResult::Point3D,
                           .horizontalAngle = 0.0,
                           .verticalAngle = 90.0,
                           .distance = 5.0,
                           .rmsError = 0.00004};
    // Goes through the translation like the driver's text, so the comparison does not depend on
    // the language in use.
    const QString off = Tr(" Level Compensation OFF");
    const QString std6D =
        QStringLiteral("std components: d = 0.000020 m, h = 0.000100, v = 0.000200 deg.");
    // The 3D result above sets no deviations, so these figures are the simulator's defaults.
    const QString std3D =
        QStringLiteral("std components: d = 0.000001 m, h = 0.000001, v = 0.000001 deg.");
    // The rotation expected for kind 999, from a single point and from a stream alike: a quarter
    // turn back about Z.
    const Vector plain(0.0, 0.0, -90.0);
    // The same reading taken with a probe's kind. Each component is 120 / sqrt(3), about 69.28, so
    // the vector's length is the angle of 120 degrees.
    const Vector probe(kProbeTurn, -kProbeTurn, -kProbeTurn);
    const Case cases[] = {
        {"6D single, kind 999",
         Probe(999),
         {sixD},
         {{Vector(5.0, 330.0, 80.0), true, plain, 0.0}},
         QStringLiteral("Face -1. ") + std6D + off,
         0.00003},
        {"6D single, a probe's kind",
         Probe(3),
         {sixD},
         {{Vector(5.0, 330.0, 80.0), true, probe, 0.0}},
         QStringLiteral("Face -1. ") + std6D + off,
         0.00003},
        {"6D single through a measured face",
         ProbeWithFace(),
         {sixD},
         {{(Vector(5.0, 330.0, 80.0).RTPtoXYZ() + Vector(0.0, 0.0, 0.1)).XYZtoRTP(), true, plain,
           0.0}},
         QStringLiteral("Face 2. ") + std6D + off + Tr(" Face ") + QStringLiteral("2, ") +
             Tr("Offset Frame ") + QStringLiteral("'Face Two'"),
         0.00003},
        {"3D single at LMF angle 0, user reflector",
         User3D(0.01),
         {threeD},
         {{Vector(4.99, 360.0, 90.0), false, Vector(), 0.0}},
         std3D + off,
         0.00004},
        {"3D single, maker's reflector keeps the distance",
         Maker3D(0.01),
         {threeD},
         {{Vector(5.0, 360.0, 90.0), false, Vector(), 0.0}},
         std3D + off,
         0.00004},
        {"3D stream with an item of another kind",
         Maker3D(0.0),
         {{.kind = SimResult::Stream3D, .horizontalAngle = 10.0, .distance = 2.0},
          {.kind = SimResult::Stream6D, .horizontalAngle = 20.0, .distance = 2.0},
          {.kind = SimResult::Stream3D, .horizontalAngle = 30.0, .distance = 2.0}},
         {{Vector(2.0, 350.0, 90.0), false, Vector(), 0.0},
          {Vector(2.0, 330.0, 90.0), false, Vector(), 0.0}},
         {},
         0.0},
        {"6D stream, kind 999",
         Probe(999),
         {{.kind = SimResult::Stream6D, .horizontalAngle = 90.0, .distance = 3.0}},
         {{Vector(3.0, 270.0, 90.0), true, plain, 0.0}},
         {},
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        driver->timeBaseResetPending = true;
        UseReflector(c.reflector);
        // Emptied so that an empty text afterwards shows that a stream did not write one.
        driver->controllerSamplingOutputParams.clear();
        driver->ControllerSamplingRMSErr = 0.0;
        sim->DeliverResults(c.results);
        Deliver();
        const QList<HandedPoint> handed = Handed();
        // Must hold before the loop indexes both lists. In the mixed stream three results give two
        // records, since the 6D item among the 3D ones is passed over.
        ASSERT_EQ(handed.size(), c.records.size());
        // However many results one delivery holds, the host is called once.
        EXPECT_EQ(callback.handOffs.size(), 1);
        for (int i = 0; i < handed.size(); ++i) {
            ExpectNear(handed[i].dhv, c.records[i].dhv);
            EXPECT_EQ(handed[i].hasRotation, c.records[i].hasRotation);
            ExpectNear(handed[i].rotation, c.records[i].rotation);
        }
        EXPECT_EQ(driver->controllerSamplingOutputParams, c.text);
        EXPECT_DOUBLE_EQ(driver->ControllerSamplingRMSErr, c.rms);
        // The last record handed over is also the driver's last good position. The call to last()
        // needs a record in each case, and each case has one.
        ExpectNear(driver->lastGoodPosition, c.records.last().dhv);
    }
}

TEST_F(Lmf9x0ResultsTest, TheLimitReachedMidCollectionStopsTheRunOnce) {
    UseReflector(Maker3D(0.0));
    QList<SimResult> five;
    for (int i = 0; i < 5; ++i)
        five.append({.kind = SimResult::Stream3D, .horizontalAngle = double(i), .distance = 3.0});
    // Three of the five results fit, so the limit falls in the middle of a single collection.
    driver->expectedPointCount = 3;
    // Started by the test itself, so that the KillTimer below, which finds nothing left to stop,
    // shows that the driver ended it.
    driver->Messenger().SetTimer(LMFWindowsMessenger::kPointTimer, 100);
    sim->DeliverResults(five);
    // Delivers the LMF events alone. The hand-off is still posted, so the three points can be seen
    // waiting in dataReady.
    lmf::DeliverQueuedEvents();
    EXPECT_EQ(driver->dataReady.GetSize(), 3);
    EXPECT_EQ(driver->receivedPointCount, 3);
    EXPECT_FALSE(driver->Messenger().KillTimer(LMFWindowsMessenger::kPointTimer));
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfMeasurement.StopMeasurement")).size(), 1);
    // Now the posted hand-off runs and takes the three points.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(callback.handOffs.size(), 1);
    EXPECT_EQ(callback.handOffs[0].size(), 3);

    // Later results are released unread.
    sim->ClearLog();
    sim->DeliverResults(five);
    // A single point is tried as well as a stream, since the limit must hold for both kinds.
    sim->DeliverResults({{.kind = SimResult::Point3D, .distance = 4.0}});
    Deliver();
    EXPECT_EQ(callback.handOffs.size(), 1);
    // No position call in the log means that the results were dropped before their values were
    // read.
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfPosition")).isEmpty());
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfPrecisePosition")).isEmpty());
}

// One result per event: the first event's hand-off carries every result that
// arrives before it runs, in order, and a result that arrives once the
// hand-off has taken the set posts one of its own instead of waiting for a
// later event or the timer.
TEST_F(Lmf9x0ResultsTest, OnePostedHandOffCarriesABurstAndTheNextResultPostsAgain) {
    UseReflector(Maker3D(0.0));
    // The messenger's posted messages as they are handled.
    struct MessageCount : QObject {
        int messages = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            // Qt reserves the types from QEvent::User upwards for applications, so timer events
            // and Qt's own events are not counted.
            if (event->type() >= QEvent::User)
                ++messages;
            return false;
        }
    } count;
    driver->Messenger().installEventFilter(&count);
    // The horizontal angle serves as a label, so the order of the points can be checked after the
    // hand-off.
    const auto result = [](double horizontal) {
        return SimResult{
            .kind = SimResult::Stream3D, .horizontalAngle = horizontal, .distance = 2.0};
    };
    callback.afterHandOff = [&](TkrDataSet& points) {
        // The host takes the points, then handles events again.
        points.Clear();
        // The hand-off is already recorded when this runs, so the size is 1 during the first.
        // Without the condition each hand-off would deliver another result and cause the next.
        if (callback.handOffs.size() == 1) {
            sim->DeliverResults({result(50.0)});
            lmf::DeliverQueuedEvents();
        }
    };
    // Five separate deliveries, hence five events, unlike the single collection of five in the
    // limit test.
    for (int i = 0; i < 5; ++i)
        sim->DeliverResults({result(10.0 * (i + 1))});
    lmf::DeliverQueuedEvents();
    // All five wait together; nothing has reached the host so far.
    EXPECT_EQ(driver->dataReady.GetSize(), 5);
    QCoreApplication::sendPostedEvents();
    // The second call is for the message posted from within the first hand-off, in case it was not
    // handled in the same pass.
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(callback.handOffs.size(), 2);
    ASSERT_EQ(callback.handOffs[0].size(), 5);
    // Angles 10 to 50 turn into 350 down to 310, in order of arrival.
    for (int i = 0; i < 5; ++i)
        ExpectNear(callback.handOffs[0][i].dhv, Vector(2.0, 350.0 - 10.0 * i, 90.0));
    ASSERT_EQ(callback.handOffs[1].size(), 1);
    ExpectNear(callback.handOffs[1][0].dhv, Vector(2.0, 310.0, 90.0));
    // Six results, two messages: one for the burst and one for the result that came during the
    // hand-off.
    EXPECT_EQ(count.messages, 2);
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
    // The point timer played no part.
    EXPECT_FALSE(driver->Messenger().KillTimer(LMFWindowsMessenger::kPointTimer));
}

// The event loop that delivers a result may leave the upper AVX state in
// use; the orientation's libm calls come after the arrival has cleared it.
TEST_F(Lmf9x0ResultsTest, ArrivingResultsAreReadWithTheUpperVectorStateClear) {
    // Without a readable state the check could say nothing, so the test is skipped instead of
    // passed.
    if (!MathWatch::CanWatch())
        GTEST_SKIP() << "this processor does not report its AVX state";
    if (MathWatch::RunInChildWhereTheStateIsKept())
        return;
    // A 6D target is needed, because it is the orientation that leads to the libm calls being
    // watched.
    UseReflector(Probe(999));
    // Streams and single points are both tried, so that each kind's arrival has to clear the
    // state.
    for (const SimResult::Kind kind : {SimResult::Stream6D, SimResult::Point6D}) {
        SCOPED_TRACE(int(kind));
        sim->DeliverResults({{.kind = kind, .horizontalAngle = 30.0, .distance = 2.0}});
        MathWatch::Stop();
        {
            // Lives in a block of its own so that the filter is gone before the state is read and
            // the remaining events are sent.
            LeaveInUseWithinEachLmfEvent leaving;
            lmf::DeliverQueuedEvents();
            EXPECT_GT(leaving.events, 0);
        }
        // Zero says two things: a call was noted, as the state would otherwise be negative, and
        // the upper state was clear when it came.
        EXPECT_EQ(MathWatch::FirstCallState(), 0);
        MathWatch::Stop();
        EXPECT_EQ(driver->dataReady.GetSize(), 1);
        driver->dataReady.Clear();
        // Runs the posted hand-off on the emptied set now, so that it does not fall into the next
        // pass.
        QCoreApplication::sendPostedEvents();
    }
}

TEST_F(Lmf9x0ResultsTest, TriggeredBatchesTurnRadiansAndQuaternionsAndMayGoUnbuffered) {
    // The cosine and sine of 45 degrees. As the first and last quaternion members they make a turn
    // of 90 degrees about Z.
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        Reflector reflector;
        bool noBuffering;
        SimTriggeredPoint point;
        Vector dhv;
        bool hasRotation;
        Vector rotation;
        // Hand-offs made by the time the event returns: 0 when one is posted for later, 1 when
        // buffering is off.
        int handedWithinEvent;
    };
    const Case cases[] = {
        {"3D, angle 0 is 360, posted",
         Maker3D(0.0),
         false,
         {.horizontalAngle = 0.0, .verticalAngle = 90.0, .distance = 2.0},
         Vector(2.0, 360.0, 90.0),
         false,
         Vector(),
         0},
        {"6D kind 999: 90 about Z taken as (z, y, x), unbuffered",
         Probe(999),
         true,
         {.horizontalAngle = 30.0,
          .verticalAngle = 80.0,
          .distance = 2.0,
          .quaternion = {h, 0.0, 0.0, h}},
         Vector(2.0, 330.0, 80.0),
         true,
         // (90, 0, 0) turned back by the host frame's quarter turn.
         Vector(0.0, 0.0, 0.0),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        UseReflector(c.reflector);
        driver->noBufferingFlag = c.noBuffering;
        sim->DeliverTriggered({c.point});
        lmf::DeliverQueuedEvents();
        // Checked before the posted events run, since afterwards both cases look the same.
        EXPECT_EQ(callback.handOffs.size(), c.handedWithinEvent);
        QCoreApplication::sendPostedEvents();
        const QList<HandedPoint> handed = Handed();
        // Exactly one point also holds for the unbuffered case, so the later events must not hand
        // it over a second time.
        ASSERT_EQ(handed.size(), 1);
        ExpectNear(handed[0].dhv, c.dhv);
        EXPECT_EQ(handed[0].hasRotation, c.hasRotation);
        ExpectNear(handed[0].rotation, c.rotation);
    }
}

TEST_F(Lmf9x0ResultsTest, AStationaryPointWhileTheCameraViewIsOpenGoesAtOnce) {
    UseReflector(Maker3D(0.0));
    driver->cameraViewOpen = true;
    sim->DeliverResults({{.kind = SimResult::Point3D, .distance = 4.0}});
    lmf::DeliverQueuedEvents();
    // The host already has the point although no posted events were sent: the open camera view
    // takes the direct way.
    ASSERT_EQ(callback.handOffs.size(), 1);
    EXPECT_EQ(Texts("SetBufferText"), QStringList{"processing 1 pts\n"});
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
}

TEST_F(Lmf9x0ResultsTest, StreamTimesArePreciseSinceMidnightOrCountFromTheRunsFirstPoint) {
    UseReflector(Maker3D(0.0));
    const QDate day(2026, 5, 1);
    // Builds an OLE automation date, which counts in days. Seconds therefore have to be divided by
    // 86400 before they are added to it.
    const auto stamp = [&](int hour, int minute, int second) {
        SYSTEMTIME time;
        time.wYear = quint16(day.year());
        time.wMonth = quint16(day.month());
        time.wDay = quint16(day.day());
        time.wHour = quint16(hour);
        time.wMinute = quint16(minute);
        time.wSecond = quint16(second);
        DATE date = 0;
        SystemTimeToVariantTime(time, &date);
        return date;
    };
    // Without precise time: relative to the run's first point.
    driver->timeBaseResetPending = true;
    // The two points lie on either side of midnight. The second must read 2 seconds and not fall
    // back with the new day.
    sim->DeliverResults({{.kind = SimResult::Stream3D, .time = stamp(23, 59, 59)},
                         {.kind = SimResult::Stream3D, .time = stamp(23, 59, 59) + 2.0 / 86400.0}});
    Deliver();
    QList<HandedPoint> handed = Handed();
    ASSERT_EQ(handed.size(), 2);
    EXPECT_DOUBLE_EQ(handed[0].time, 0.0);
    // A double near 46143 days moves in steps of about 0.6 microseconds, so the difference is not
    // expected to be exact.
    EXPECT_NEAR(handed[1].time, 2.0, 1e-6);

    // With precise time: seconds since midnight with microseconds.
    callback.handOffs.clear();
    driver->dataReady.Clear();
    driver->timeBaseResetPending = true;
    // A value the driver would not arrive at, so that the 0.0 below shows it was really reset.
    driver->timeBase = 99.0;
    sim->SetPreciseTimeStamps(true, {10, 20, 30, 400, 500});
    sim->DeliverMeasurements(1, 1);
    Deliver();
    handed = Handed();
    ASSERT_EQ(handed.size(), 1);
    // 10:20:30 with 400 milliseconds and 500 microseconds comes to 37230.4005 seconds.
    EXPECT_NEAR(handed[0].time, 10 * 3600.0 + 20 * 60.0 + 30.0 + 0.4 + 0.0005, 1e-6);
    EXPECT_FALSE(driver->timeBaseResetPending);
    EXPECT_DOUBLE_EQ(driver->timeBase, 0.0);
}

TEST_F(Lmf9x0ResultsTest, PositionUpdatesDropStreamZerosAndFollowTheRate) {
    UseReflector(Maker3D(0.0));
    driver->settings.updateHostWhenNotMeasuring = true;
    driver->settings.updateRateWhenNotMeasuring = 10.0;
    const SimResult zeroStream{
        .kind = SimResult::Stream3D, .horizontalAngle = 0.0, .verticalAngle = 0.0, .distance = 0.0};
    // The same zeros as a single point. The stream's are dropped as no position, while these are
    // passed on.
    SimResult zeroSingle = zeroStream;
    zeroSingle.kind = SimResult::Point3D;

    sim->DeliverPositionResult(zeroStream);
    Deliver();
    EXPECT_EQ(callback.Count("OnPosUpdate"), 0);
    sim->DeliverPositionResult(zeroSingle);
    Deliver();
    EXPECT_EQ(callback.Count("OnPosUpdate"), 1);

    // 10 Hz: every update; 5 Hz: one per 200 ms.
    const SimResult moving{.kind = SimResult::Stream3D, .distance = 3.0};
    struct Case {
        double rate;
        quint32 stepMs;
        int sent;
    };
    // At 5 Hz the updates come at 0, 100, 200 and 300 ms, and those at 0 and 200 are sent. At 10
    // Hz all four go out although they are just 50 ms apart.
    for (const Case& c : {Case{10.0, 50, 4}, Case{5.0, 100, 2}}) {
        SCOPED_TRACE(c.rate);
        callback.calls.clear();
        driver->settings.updateRateWhenNotMeasuring = c.rate;
        // A second in the past is longer than the interval at either rate, so the first update is
        // due in both cases.
        driver->lastPositionUpdateTick = Now() - 1000;
        for (int i = 0; i < 4; ++i) {
            sim->DeliverPositionResult(moving);
            Deliver();
            RunFor(c.stepMs);
        }
        EXPECT_EQ(callback.Count("OnPosUpdate"), c.sent);
    }

    // Under the touch-trigger profile a 6D stream position goes at once,
    // even while measuring.
    callback.calls.clear();
    driver->settings.updateRateWhenNotMeasuring = 10.0;
    ASSERT_TRUE(driver->FindLmfMeasurementProfile(QStringLiteral("Touch Trigger")));
    sim->DeliverPositionResult({.kind = SimResult::Stream6D, .distance = 3.0});
    // Posted events are not sent here, so the update must come from within the LMF event itself.
    lmf::DeliverQueuedEvents();
    const auto sent = callback.CallsOf(QStringLiteral("OnPosUpdate"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].args.last(), QStringLiteral("true"));
}

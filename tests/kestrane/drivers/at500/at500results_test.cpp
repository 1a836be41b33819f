// The AT500's stationary points and streams as the simulated AT500 delivers
// them: the records of the point set, the sampling text and RMS error, the
// last good position, the hand-offs within the event and through the
// messenger, the point limit and the times within a run.
#include "at500resultsfixture.h"
#include "support/lmf/lmftestkit.h"

#include "kestrane/base/faceoffset.h"
#include "ulvo/ulvolang.h"

#include <cmath>

using namespace lmf;

namespace {

// 120 degrees about (1, -1, -1): a probe's zero orientation in the host's frame.
const double kProbeTurn = 120.0 / std::sqrt(3.0);

// Adds 0.1 to z in the host's Cartesian frame and turns the sum back into distance and angles.
// This holds only for a probe whose rotation in the host's frame is zero, as the face offset case
// arranges; with any other rotation the offset would have to be turned first.
Vector ThroughFaceTwo(const Vector& dhv) {
    return (dhv.RTPtoXYZ() + Vector(0.0, 0.0, 0.1)).XYZtoRTP();
}

} // namespace

// Each test gets a fresh driver and host from the fixture, but the cases of a table within one
// test share them, so the loops below reset what they check.
class At500ResultsTest : public At500ResultsFixture {};

// Runs one delivery per case in two steps: first the LMF events, then the posted messages. State
// the driver sets while handling the event is checked between the steps, the records the host
// received after the second.
TEST_F(At500ResultsTest, EachResultKindBecomesRecordsTextAndHandOffs) {
    const QString untouched = QStringLiteral("earlier text");
    // A row holds the setup, the results to deliver and the state expected afterwards. Positions
    // are distance, horizontal and vertical angle; the driver's horizontal angle runs the other
    // way round from the simulator's, so 10 degrees becomes 350.
    struct Case {
        const char* name;
        Reflector reflector;
        int distUnit;
        bool levelComp;
        bool cameraView;
        QList<SimResult> results;
        QList<HandedPoint> records; // what the host receives
        QString samplingText;       // empty: untouched
        double rms;                 // NaN: untouched
        Vector lastGood;
        // Hand-offs counted before the posted messages run; the next field counts those added by
        // running them. Only the case with the camera view open hands its point over within the
        // event.
        int handedWithinEvent;
        int handedWhenPosted;
        // Starts true in all cases: a stationary result ends the measurement, a stream leaves it
        // running.
        bool measuringAfter;
        bool measurementNotified;
    };
    const double nan = std::nan("");
    const SimResult precise6D = PreciseSixDResult();
    // With 90 here the rotation reaching the host is zero, where the unturned result gives -90
    // about the third axis. That lets the face offset be added to z as it stands.
    SimResult turned6D = precise6D;
    turned6D.orientation[0] = 90.0;
    // Sets no standard deviations, so the text expected below shows the simulated result's own
    // defaults.
    const SimResult point3D{.kind = SimResult::Point3D,
                            .horizontalAngle = 10.0,
                            .verticalAngle = 90.0,
                            .distance = 5.0,
                            .rmsError = 0.00004};
    const QString stdText =
        QStringLiteral("std components: d = 0.000001 m, h = 0.000001, v = 0.000001 deg.");
    // The unit changes only the distance part of the sampling text: 0.000020 m reads 0.020000 mm,
    // while records, RMS error and last good position stay the same. A user reflector's offset is
    // taken off the distance, 5.0 - 0.012125 = 4.987875, but a maker's reflector with the same
    // offset leaves 5.0. In the streams the second point is stamped 0.75 s after the first, and
    // the last good position is that of the last point.
    const Case cases[] = {
        {"stationary 6D in metres",
         Probe(999),
         2,
         true,
         false,
         {precise6D},
         {{Vector(5.0, 330.0, 80.0), true, Vector(0.0, 0.0, -90.0), 0.0}},
         QStringLiteral("Face -1. std components: d = 0.000020 m, h = 0.000100, v = 0.000200 "
                        "deg.") +
             Tr(" Level Compensation ON"),
         0.00003,
         Vector(5.0, 330.0, 80.0),
         0,
         1,
         false,
         true},
        {"stationary 6D in millimetres",
         Probe(999),
         4,
         false,
         false,
         {precise6D},
         {{Vector(5.0, 330.0, 80.0), true, Vector(0.0, 0.0, -90.0), 0.0}},
         QStringLiteral("Face -1. std components: d = 0.020000 mm, h = 0.000100, v = 0.000200 "
                        "deg.") +
             Tr(" Level Compensation OFF"),
         0.00003,
         Vector(5.0, 330.0, 80.0),
         0,
         1,
         false,
         true},
        {"stationary 6D of a probe",
         Probe(1),
         2,
         false,
         false,
         {precise6D},
         {{Vector(5.0, 330.0, 80.0), true, Vector(kProbeTurn, -kProbeTurn, -kProbeTurn), 0.0}},
         QStringLiteral("Face -1. std components: d = 0.000020 m, h = 0.000100, v = 0.000200 "
                        "deg.") +
             Tr(" Level Compensation OFF"),
         0.00003,
         Vector(5.0, 330.0, 80.0),
         0,
         1,
         false,
         true},
        {"stationary 6D through a face offset",
         ProbeWithFace(),
         2,
         false,
         false,
         {turned6D},
         {{ThroughFaceTwo(Vector(5.0, 330.0, 80.0)), true, Vector(0.0, 0.0, 0.0), 0.0}},
         QStringLiteral("Face 2. std components: d = 0.000020 m, h = 0.000100, v = 0.000200 "
                        "deg.") +
             Tr(" Level Compensation OFF") + Tr(" Face ") + "2, " + Tr("Offset Frame ") +
             "'Face Two'",
         0.00003,
         ThroughFaceTwo(Vector(5.0, 330.0, 80.0)),
         0,
         1,
         false,
         true},
        {"stationary 3D of a user reflector",
         User3D(0.012125),
         2,
         false,
         false,
         {point3D},
         {{Vector(4.987875, 350.0, 90.0), false, Vector(), 0.0}},
         stdText + Tr(" Level Compensation OFF"),
         0.00004,
         Vector(4.987875, 350.0, 90.0),
         0,
         1,
         false,
         false},
        {"stationary 3D of a maker's reflector",
         Maker3D(0.012125),
         2,
         true,
         false,
         {point3D},
         {{Vector(5.0, 350.0, 90.0), false, Vector(), 0.0}},
         stdText + Tr(" Level Compensation ON"),
         0.00004,
         Vector(5.0, 350.0, 90.0),
         0,
         1,
         false,
         false},
        {"stationary 3D with the camera view open",
         User3D(0.0),
         2,
         false,
         true,
         {point3D},
         {{Vector(5.0, 350.0, 90.0), false, Vector(), 0.0}},
         stdText + Tr(" Level Compensation OFF"),
         0.00004,
         Vector(5.0, 350.0, 90.0),
         1,
         0,
         false,
         false},
        {"3D stream of a user reflector",
         User3D(0.012125),
         2,
         false,
         false,
         {{.kind = SimResult::Stream3D,
           .horizontalAngle = 10.0,
           .verticalAngle = 85.0,
           .distance = 5.0,
           .time = Stamp(QDate(2026, 5, 1), 10, 0, 0, 250)},
          {.kind = SimResult::Stream3D,
           .horizontalAngle = 11.0,
           .verticalAngle = 86.0,
           .distance = 6.0,
           .time = Stamp(QDate(2026, 5, 1), 10, 0, 1, 0)}},
         {{Vector(4.987875, 350.0, 85.0), false, Vector(), 0.0},
          {Vector(5.987875, 349.0, 86.0), false, Vector(), 0.75}},
         QString(),
         nan,
         Vector(5.987875, 349.0, 86.0),
         0,
         1,
         true,
         false},
        {"6D stream of a probe",
         Probe(999),
         2,
         false,
         false,
         {{.kind = SimResult::Stream6D,
           .horizontalAngle = 10.0,
           .verticalAngle = 85.0,
           .distance = 5.0,
           .orientation = {90.0, 0.0, 0.0},
           .time = Stamp(QDate(2026, 5, 1), 10, 0, 0, 250)},
          {.kind = SimResult::Stream6D,
           .horizontalAngle = 11.0,
           .verticalAngle = 86.0,
           .distance = 6.0,
           .time = Stamp(QDate(2026, 5, 1), 10, 0, 1, 0)}},
         {{Vector(5.0, 350.0, 85.0), true, Vector(0.0, 0.0, 0.0), 0.0},
          {Vector(6.0, 349.0, 86.0), true, Vector(0.0, 0.0, -90.0), 0.75}},
         QString(),
         nan,
         Vector(6.0, 349.0, 86.0),
         0,
         1,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseReflector(c.reflector);
        Units::distunit = c.distUnit;
        driver->levelCompOn = c.levelComp;
        driver->cameraViewOpen = c.cameraView;
        // Makes the first point of this case time 0; otherwise its time would count from an
        // earlier case's run.
        driver->timeBaseResetPending = true;
        driver->m_bMeasuring = true;
        // Zero means no limit, so no case is cut short by points counted before it.
        driver->m_nMeasPointLimit = 0;
        driver->m_nMeasPointCount = 0;
        // This text, the NaN and the position (1, 2, 3) are markers that none of the results
        // produces, so a value the driver left alone can be told from one it wrote.
        driver->controllerSamplingOutputParams = untouched;
        driver->ControllerSamplingRMSErr = nan;
        driver->lastGoodPosition = Vector(1.0, 2.0, 3.0);
        // A posted hand-off leaves the records in the point set, so without this the next case
        // would hand over the previous one's points as well.
        driver->dataReady.Clear();
        callback.calls.clear();
        callback.handOffs.clear();

        sim->DeliverResults(c.results);
        DeliverEvents();
        EXPECT_EQ(callback.handOffs.size(), c.handedWithinEvent);
        EXPECT_EQ(driver->m_bMeasuring, c.measuringAfter);
        ExpectVectorNear(driver->lastGoodPosition, c.lastGood, 1e-9);
        EXPECT_EQ(driver->controllerSamplingOutputParams,
                  c.samplingText.isEmpty() ? untouched : c.samplingText);
        // NaN compares unequal to itself, so the untouched value needs its own test.
        if (std::isnan(c.rms)) {
            EXPECT_TRUE(std::isnan(driver->ControllerSamplingRMSErr));
        } else {
            EXPECT_DOUBLE_EQ(driver->ControllerSamplingRMSErr, c.rms);
        }
        // Checked before the posted messages run: the notification for a stationary 6D point goes
        // out within the event. The 3D points and the streams send none.
        EXPECT_EQ(callback.CallsOf("SendUnsolicitedMeasurementNotificationToVXIRC").size(),
                  c.measurementNotified ? 1 : 0);
        // The hand-off within the event has already left the set empty, so no record remains to be
        // handed over a second time.
        if (c.cameraView) {
            EXPECT_TRUE(driver->dataReady.IsEmpty());
        }

        DeliverPosted();
        // Stops the whole test on a mismatch, since taking the last hand-off of an empty list
        // would be invalid. The size check below guards the indexing in the same way.
        ASSERT_EQ(callback.handOffs.size(), c.handedWithinEvent + c.handedWhenPosted);
        const QList<HandedPoint>& handed = callback.handOffs.last();
        ASSERT_EQ(handed.size(), c.records.size());
        for (int i = 0; i < handed.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectVectorNear(handed[i].dhv, c.records[i].dhv, 1e-9);
            EXPECT_EQ(handed[i].hasRotation, c.records[i].hasRotation);
            if (c.records[i].hasRotation)
                ExpectVectorNear(handed[i].rotation, c.records[i].rotation, 1e-9);
            // Stamps are days held in a double, and near day 46143 neighbouring values lie about
            // 0.6 microseconds apart, so the difference of two stamps cannot be expected to be
            // exact.
            EXPECT_NEAR(handed[i].time, c.records[i].time, 1e-6);
        }
    }
}

TEST_F(At500ResultsTest, PointLimitStopsTheRunAndDropsWhatFollows) {
    UseReflector(User3D(0.0));
    QList<SimResult> five;
    for (int i = 0; i < 5; ++i)
        five.append({.kind = SimResult::Stream3D, .horizontalAngle = double(i), .distance = 3.0});

    // No limit: every result is kept and the run goes on.
    driver->m_nMeasPointLimit = 0;
    // Each delivery posts one hand-off of its own, which gives the two counted below. The point
    // count runs on across deliveries, 5 + 5 = 10.
    sim->DeliverResults(five);
    sim->DeliverResults(five);
    DeliverEvents();
    EXPECT_EQ(driver->dataReady.GetSize(), 10);
    EXPECT_EQ(driver->m_nMeasPointCount, 10);
    EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfMeasurement.StopMeasurement")));
    DeliverPosted();
    EXPECT_EQ(callback.handOffs.size(), 2);

    // A limit of 3: the first three are kept, then the run stops.
    driver->dataReady.Clear();
    callback.handOffs.clear();
    driver->m_nMeasPointLimit = 3;
    // The count stands at 10 from the first part, already past the new limit, so it has to start
    // again for three points to be kept.
    driver->m_nMeasPointCount = 0;
    driver->lastGoodPosition = Vector(1.0, 2.0, 3.0);
    driver->controllerSamplingOutputParams = QStringLiteral("earlier text");
    driver->m_bMeasuring = true;
    // Started here so that its end can be seen: KillTimer returning false further down shows that
    // the driver had already stopped it.
    driver->Messenger().SetTimer(LMFWindowsMessengerBase::kPointTimer, 100);
    // Leaves only the calls of the limited run in the log, so the count of stops below is exact.
    sim->ClearLog();
    sim->DeliverResults(five);
    DeliverEvents();
    EXPECT_EQ(driver->dataReady.GetSize(), 3);
    EXPECT_EQ(driver->m_nMeasPointCount, 3);
    EXPECT_FALSE(driver->Messenger().KillTimer(LMFWindowsMessengerBase::kPointTimer));
    // One stop only, although two more results follow the third in the same event.
    EXPECT_EQ(sim->Log().count(QStringLiteral("LmfMeasurement.StopMeasurement")), 1);
    // The three kept points do not move the last good position when the limit ends the run partway
    // through an event. The tolerance of zero asks for the very value set above.
    ExpectVectorNear(driver->lastGoodPosition, Vector(1.0, 2.0, 3.0), 0.0);
    DeliverPosted();
    // Reaching the limit does not cancel the hand-off: the points kept up to then still go to the
    // host.
    ASSERT_EQ(callback.handOffs.size(), 1);
    EXPECT_EQ(callback.handOffs[0].size(), 3);

    // Later results, stationary ones too, are dropped whole.
    sim->DeliverResults(five);
    // The point count is still 3, so this result is dropped before it can write the sampling text,
    // move the position or end the measurement, all of which a kept stationary point does.
    sim->DeliverResults({{.kind = SimResult::Point3D, .distance = 4.0}});
    DeliverEvents();
    DeliverPosted();
    EXPECT_EQ(driver->dataReady.GetSize(), 3);
    EXPECT_EQ(callback.handOffs.size(), 1);
    EXPECT_EQ(driver->controllerSamplingOutputParams, QStringLiteral("earlier text"));
    EXPECT_TRUE(driver->m_bMeasuring);
    ExpectVectorNear(driver->lastGoodPosition, Vector(1.0, 2.0, 3.0), 0.0);
}

TEST_F(At500ResultsTest, RunTimesCountFromTheRunsFirstPointThroughMidnight) {
    UseReflector(User3D(0.0));
    struct Case {
        const char* name;
        lmf::DATE first, second;
        double secondTime;
    };
    const QDate day(2026, 5, 1);
    // The later cases need the date as well as the time of day. From 23:59:59.500 to 0:00:00.250
    // is 0.75 s, where times of day alone would give -86399.25; a full day apart they would give 0
    // instead of 86400.
    const Case cases[] = {
        {"within a day", Stamp(day, 10, 0, 0, 250), Stamp(day, 10, 0, 1, 0), 0.75},
        {"through midnight", Stamp(day, 23, 59, 59, 500), Stamp(day.addDays(1), 0, 0, 0, 250),
         0.75},
        {"a day later", Stamp(day, 12, 0, 0, 0), Stamp(day.addDays(1), 12, 0, 0, 0), 86400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->dataReady.Clear();
        // The first point to arrive takes its own stamp as the time base and clears this flag, so
        // the second event finds the base in place.
        driver->timeBaseResetPending = true;
        // The run's points arrive in two events; the second counts from the first.
        sim->DeliverResults({{.kind = SimResult::Stream3D, .time = c.first}});
        sim->DeliverResults({{.kind = SimResult::Stream3D, .time = c.second}});
        DeliverEvents();
        EXPECT_FALSE(driver->timeBaseResetPending);
        const QList<HandedPoint> points = PointSet();
        ASSERT_EQ(points.size(), 2);
        EXPECT_DOUBLE_EQ(points[0].time, 0.0);
        EXPECT_NEAR(points[1].time, c.secondTime, 1e-6);
    }
}

// A 6D stream is read in order and given up at the first result that is not 6D. Of the distances
// 2, 3 and 4 only 2 is stored, and the third result is not reached although it is of the right
// kind.
TEST_F(At500ResultsTest, SixDStreamWithAResultOfAnotherKindFailsKeepingWhatWasAppended) {
    UseReflector(Probe(999));
    driver->lastGoodPosition = Vector(1.0, 2.0, 3.0);
    sim->DeliverResults({{.kind = SimResult::Stream6D, .distance = 2.0},
                         {.kind = SimResult::Stream3D, .distance = 3.0},
                         {.kind = SimResult::Stream6D, .distance = 4.0}});
    DeliverEvents();
    const QList<HandedPoint> points = PointSet();
    ASSERT_EQ(points.size(), 1);
    EXPECT_DOUBLE_EQ(points[0].dhv.x, 2.0);
    EXPECT_EQ(driver->m_nMeasPointCount, 1);
    // The last good position is left alone when the event fails, even though one of its points was
    // stored.
    ExpectVectorNear(driver->lastGoodPosition, Vector(1.0, 2.0, 3.0), 0.0);
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains(
        QStringLiteral("80004003 LmfStreamResult6D")));
    // The failed event posts no hand-off, so the stored point waits in the set.
    DeliverPosted();
    EXPECT_TRUE(callback.handOffs.isEmpty());

    // The records stay for the next hand-off.
    sim->DeliverResults({{.kind = SimResult::Stream6D, .distance = 5.0}});
    DeliverEvents();
    DeliverPosted();
    ASSERT_EQ(callback.handOffs.size(), 1);
    // One record left from the failed event and one from the new delivery.
    EXPECT_EQ(callback.handOffs[0].size(), 2);
}

// Unlike the 6D stream, a 3D stream passes over the foreign result and goes on: distances 2 and 4
// are stored, 3 is left out, and the last good position comes from the final point.
TEST_F(At500ResultsTest, ThreeDStreamSkipsResultsOfAnotherKind) {
    UseReflector(User3D(0.0));
    sim->DeliverResults({{.kind = SimResult::Stream3D, .distance = 2.0},
                         {.kind = SimResult::Point3D, .distance = 3.0},
                         {.kind = SimResult::Stream3D, .distance = 4.0}});
    DeliverEvents();
    const QList<HandedPoint> points = PointSet();
    ASSERT_EQ(points.size(), 2);
    EXPECT_DOUBLE_EQ(points[1].dhv.x, 4.0);
    EXPECT_DOUBLE_EQ(driver->lastGoodPosition.x, 4.0);
}

TEST_F(At500ResultsTest, SingleResultOfAGoAndMeasureIsStoredButAStreamGivenSinglyIsNot) {
    UseReflector(User3D(0.0));
    // Without noise the measured point matches the placed target to within 1e-9; the horizontal
    // angle of 20 degrees arrives as 340.
    sim->SetNoise(0.0, 0.0);
    sim->PlaceTarget(20.0, 80.0, 5.0);
    driver->m_bMeasuring = true;
    // Hands the returned measurement straight to the handler instead of going through the event
    // queue. It is stored, ends the measurement and is handed over by a posted message, as a
    // stationary result from an event would be.
    driver->OnMeasurementArrived(nullptr, driver->m_pTracker->Measurement()->GoAndMeasureStationary(
                                              20.0, 80.0, 5.0, nullptr));
    QList<HandedPoint> points = PointSet();
    ASSERT_EQ(points.size(), 1);
    ExpectVectorNear(points[0].dhv, Vector(5.0, 340.0, 80.0), 1e-9);
    EXPECT_FALSE(driver->m_bMeasuring);
    DeliverPosted();
    EXPECT_EQ(callback.handOffs.size(), 1);

    // A stream result, and a result of no kind the driver knows, change nothing.
    sim->DeliverResults({{.kind = SimResult::Stream3D, .distance = 3.0}});
    DeliverEvents();
    DeliverPosted();
    driver->dataReady.Clear();
    callback.handOffs.clear();
    driver->lastGoodPosition = Vector(1.0, 2.0, 3.0);
    driver->OnMeasurementArrived(nullptr, driver->m_pTracker->LastMeasurement());
    // A sphere feature stands for a result that is neither a point nor a stream; it arrives
    // through the event queue and must leave the set, the host and the position unchanged.
    SimFeature sphere;
    sphere.kind = SimFeature::Sphere;
    sim->DeliverFeature(sphere);
    DeliverEvents();
    DeliverPosted();
    EXPECT_TRUE(driver->dataReady.IsEmpty());
    EXPECT_TRUE(callback.handOffs.isEmpty());
    ExpectVectorNear(driver->lastGoodPosition, Vector(1.0, 2.0, 3.0), 0.0);
}

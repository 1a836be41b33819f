// What the ATS-L and ATS drivers make of the results their simulated
// trackers deliver: the kinds they tell apart, the reflector's offset and
// face offset, the stationary points with the ATS's report text, the counted
// and time-stamped series, the hand-over while the camera view is open, and
// results of kinds the ATS does not take.
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "lmfatsarrivalkit.h"
#include "lmfatsscanfixture.h"
#include "vendor/lmf/oledate.h"
#include "vendor/lmf/simmeasurement.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>
#include <cmath>

using namespace lmf;
using namespace lmfatsarrival;

namespace {

// Feeds results from the simulated tracker to both drivers and checks what reaches the host. A
// test arranges the driver with Ready and UseReflector, has the simulator queue results, and
// Deliver carries them through the driver to the host. Tests about timing split that step:
// DeliverQueuedEvents brings the arrival to the driver, and Qt's sendPostedEvents then brings the
// posted records to the host. In between, records wait in dataReady. The cases of a loop share one
// driver, so each starts with Ready, and expectations that differ between the two drivers branch
// on IsAtsL.
constexpr int kMillimetres = 4;

// A probe tip on its face 2, with a face offset 0.1 m along z of the given
// id when asked.
Reflector FacedTip(std::int32_t tipKind, int offsetId, bool defined) {
    Reflector r = Probe(tipKind);
    // The tip's face is fixed at 2, so an offset can match only with id 2. The cases below use id
    // 3 for an offset that belongs to another face.
    r.currentFaceId = 2;
    // Id 0 leaves the offset list without an entry, which is a different case from an entry that
    // is present but has isDefined false.
    if (offsetId != 0) {
        FaceOffset offset;
        offset.id = offsetId;
        offset.name = QStringLiteral("Face Two");
        offset.transform.SetTranslation(0.0, 0.0, 0.1);
        offset.isDefined = defined;
        r.faceOffsets->AddOffset(offset);
    }
    return r;
}

} // namespace

// Runs on a started driver. The tests write the driver's counters and flags directly instead of
// starting a real run, so the state Ready sets is what an arrival meets.
class LmfAtsArrivalTest : public LmfAtsScanTest {
public:
    void SetUp() override {
        LmfAtsScanTest::SetUp();
        StartOnSimulator();
        Ready();
    }
    // A run about to start: no count, the time base pending, nothing kept.
    void Ready() {
        // While this is set, the first time-stamped record of an arrival becomes the origin of the
        // run's times and clears the flag. A case that skipped this would measure its times from
        // the origin of the case before it.
        driver->timeBaseResetPending = true;
        // A target of 0 means no limit, so arrivals are taken whatever the count says.
        driver->m_pointTarget = 0;
        driver->m_pointCount = 0;
        driver->cameraViewOpen = false;
        // Records left here by an earlier case would go out with the next post and raise its
        // record count.
        driver->dataReady.Clear();
        Settle();
    }
    void UseReflector(Reflector reflector) { MakeActive(*driver, std::move(reflector)); }
    QList<HandedPoint> Handed() const { return AllHanded(host); }
    bool IsAtsL() const { return dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get()) != nullptr; }
};

// ---- Kinds ----------------------------------------------------------------------------------

TEST_P(LmfAtsArrivalTest, EachKindIsToldApartAndHandedOverItsWay) {
    struct Case {
        const char* name;
        QList<SimResult> results;
        int records;
        bool rotated;
        int handOffs;
    };
    // The two streamed results of one arrival make two records but a single hand-off. Of two
    // stationary points in one arrival just the first, at 4.0, becomes a record.
    const Case cases[] = {
        {"stationary 3D", {{.kind = SimResult::Point3D, .distance = 4.0}}, 1, false, 1},
        {"stationary 6D", {{.kind = SimResult::Point6D, .distance = 4.0}}, 1, true, 1},
        {"3D stream",
         {{.kind = SimResult::Stream3D, .distance = 2.0},
          {.kind = SimResult::Stream3D, .distance = 3.0}},
         2,
         false,
         1},
        {"6D stream",
         {{.kind = SimResult::Stream6D, .distance = 2.0},
          {.kind = SimResult::Stream6D, .distance = 3.0}},
         2,
         true,
         1},
        {"a collection's second stationary point is not looked at",
         {{.kind = SimResult::Point3D, .distance = 4.0},
          {.kind = SimResult::Point3D, .distance = 5.0}},
         1,
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ready();
        // The active reflector is a 3D one in every case, so the rotation flag checked below must
        // come from the kind of the result and not from the reflector.
        UseReflector(Maker3D(0.0));
        sim->DeliverResults(c.results);
        Deliver();
        const QList<HandedPoint> handed = Handed();
        ASSERT_EQ(handed.size(), c.records);
        EXPECT_EQ(host.handOffs.size(), c.handOffs);
        for (const HandedPoint& p : handed)
            EXPECT_EQ(p.hasRotation, c.rotated);
        // The size check above has ended the test if nothing was handed over, so last() has a
        // record to return. For a stream this is the second record, at distance 3.0.
        ExpectNear(driver->lastGoodPosition, handed.last().dhv);
    }
}

TEST_P(LmfAtsArrivalTest, TheCountLimitDropsWholeArrivalsAndTargetZeroHasNone) {
    // Three of three points are already counted, so the arrival is dropped as a whole: no record,
    // no change of the count, and no position read from the result.
    UseReflector(Maker3D(0.0));
    driver->m_pointTarget = 3;
    driver->m_pointCount = 3;
    sim->DeliverResults({{.kind = SimResult::Point3D, .distance = 4.0}});
    Deliver();
    EXPECT_TRUE(host.handOffs.isEmpty());
    EXPECT_EQ(driver->m_pointCount, 3);
    EXPECT_TRUE(SimCallsStartingWith(*sim, QStringLiteral("LmfPrecisePosition")).isEmpty());

    // With target 0 a count of 7 is not over any limit. The streamed record is taken and the count
    // moves on to 8.
    driver->m_pointTarget = 0;
    driver->m_pointCount = 7;
    sim->DeliverResults({{.kind = SimResult::Stream3D, .distance = 2.0}});
    Deliver();
    ASSERT_EQ(host.handOffs.size(), 1);
    EXPECT_EQ(driver->m_pointCount, 8);
}

// ---- Stationary points ----------------------------------------------------------------------

TEST_P(LmfAtsArrivalTest, EachStationaryPointBecomesARecordWithTheAtssReport) {
    const char* const levelOff = " Level Compensation OFF";
    const char* const levelOn = " Level Compensation ON";
    // The distance deviation is converted to the display unit, 2e-5 m times 1000 being 0.020000
    // mm, while the angle deviations 3e-6 and 4e-6 are printed as they come, with six decimals.
    const QString std3D =
        QStringLiteral("std components: d = 0.020000 mm, h = 0.000003, v = 0.000004 deg.");
    const QString std6D = QStringLiteral("Face 2. ") + std3D;
    // The driver's horizontal angle is 360 minus the tracker's: 0 becomes 360, and the 90 of the
    // turned point becomes 270.
    const Vector ahead(5.0, 360.0, 90.0);
    const Vector plain(0.0, 0.0, -90.0);
    // Three components of equal size, 120 / sqrt(3) or about 69.282 each, give a vector of length
    // 120.
    const double turn = 120.0 / std::sqrt(3.0);
    struct Case {
        const char* name;
        Reflector reflector;
        SimResult result;
        bool levelComp;
        Vector dhv;
        bool rotated;
        Vector rotation;
        QString report; // the ATS's; the ATS-L leaves none
    };
    SimResult point3D{.kind = SimResult::Point3D, .distance = 2.5};
    SimResult point6D{.kind = SimResult::Point6D, .distance = 5.0};
    // Both results get the same deviations, so the 3D and 6D reports can share one text, the 6D
    // one merely adding the face in front.
    for (SimResult* r : {&point3D, &point6D}) {
        r->distanceDeviation = 2e-5;
        r->horizontalDeviation = 3e-6;
        r->verticalDeviation = 4e-6;
    }
    // Copied after the loop above so that it carries the deviations too. Copied earlier, its
    // report would not match the shared text.
    SimResult turned3D = point3D;
    turned3D.horizontalAngle = 90.0;
    // The user's 3D definition shortens the distance by its offset, 2.5 - 0.001 = 2.499, whereas
    // the maker's leaves 2.5 alone. A face offset counts only if it is defined and has the tip's
    // face id. It is then added in Cartesian coordinates, the sum is converted back, and the
    // report names the offset frame.
    const Case cases[] = {
        {"a user's definition takes its offset; LMF 0 is 360", User3D(0.001), point3D, false,
         Vector(2.499, 360.0, 90.0), false, Vector(), std3D + levelOff},
        {"a maker's definition keeps the distance; LMF 90 is 270", Maker3D(0.001), turned3D, true,
         Vector(2.5, 270.0, 90.0), false, Vector(), std3D + levelOn},
        {"code 999 without a face offset", FacedTip(999, 0, true), point6D, false, ahead, true,
         plain, std6D + levelOff},
        {"another code takes the probe's turn", FacedTip(3, 0, true), point6D, false, ahead, true,
         Vector(turn, -turn, -turn), std6D + levelOff},
        {"a face offset not defined", FacedTip(999, 2, false), point6D, true, ahead, true, plain,
         std6D + levelOn},
        {"a face offset of another face", FacedTip(999, 3, true), point6D, true, ahead, true, plain,
         std6D + levelOn},
        {"a defined face offset", FacedTip(999, 2, true), point6D, true,
         (ahead.RTPtoXYZ() + Vector(0.0, 0.0, 0.1)).XYZtoRTP(), true, plain,
         std6D + levelOn + " Face 2, Offset Frame 'Face Two'"},
    };
    // The report's numbers and its "mm" depend on this global, so it has to be set before the
    // first delivery.
    Units::distunit = kMillimetres;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ready();
        UseReflector(c.reflector);
        driver->levelCompOn = c.levelComp;
        sim->DeliverResults({c.result});
        Deliver();
        ASSERT_EQ(host.handOffs.size(), 1);
        ASSERT_EQ(host.handOffs[0].size(), 1);
        const HandedPoint& p = host.handOffs[0][0];
        ExpectNear(p.dhv, c.dhv);
        EXPECT_EQ(p.hasRotation, c.rotated);
        if (c.rotated)
            ExpectNear(p.rotation, c.rotation);
        EXPECT_DOUBLE_EQ(p.time, 0.0);
        ExpectNear(driver->lastGoodPosition, c.dhv);
        // The ATS-L is expected to leave the text empty in every case, so the report column speaks
        // for the ATS alone.
        EXPECT_EQ(driver->controllerSamplingOutputParams, IsAtsL() ? QString() : c.report);
    }
}

// Unlike the 3D point of the next test, a 6D point takes the posted path even with the camera view
// open. It is also the one that is announced to the host.
TEST_P(LmfAtsArrivalTest, AStationarySixDPointIsAlwaysPostedAndAnnounced) {
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        Ready();
        UseReflector(Probe(999));
        driver->cameraViewOpen = open;
        driver->m_bMeasurementPending = true;
        sim->DeliverResults({{.kind = SimResult::Point6D, .distance = 4.0, .rmsError = 2e-5}});
        // Brings the arrival to the driver but leaves Qt's posted events queued, so a hand-off
        // seen at this moment would have bypassed the post.
        lmf::DeliverQueuedEvents();
        EXPECT_TRUE(host.handOffs.isEmpty());
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(host.handOffs.size(), 1);
        EXPECT_FALSE(driver->m_bMeasurementPending);
        EXPECT_DOUBLE_EQ(driver->ControllerSamplingRMSErr, 2e-5);
        const auto notices =
            host.CallsOf(QStringLiteral("SendUnsolicitedMeasurementNotificationToVXIRC"));
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].args, QStringList{QStringLiteral("false")});
    }
}

// With the view open the record goes to the host during the arrival itself and nothing is queued.
// With it closed the record waits in dataReady for the post. Either way exactly one hand-off
// remains after the posted events have run, so the open path must not hand the point over again.
TEST_P(LmfAtsArrivalTest, AStationaryThreeDPointGoesAtOnceWhileTheCameraViewIsOpen) {
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        Ready();
        UseReflector(Maker3D(0.0));
        driver->cameraViewOpen = open;
        driver->m_bMeasurementPending = true;
        sim->DeliverResults({{.kind = SimResult::Point3D, .distance = 4.0, .rmsError = 3e-5}});
        lmf::DeliverQueuedEvents();
        EXPECT_EQ(host.handOffs.size(), open ? 1 : 0);
        EXPECT_EQ(driver->dataReady.GetSize(), open ? 0 : 1);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(host.handOffs.size(), 1);
        EXPECT_FALSE(driver->m_bMeasurementPending);
        EXPECT_DOUBLE_EQ(driver->ControllerSamplingRMSErr, 3e-5);
        // Only the ATS leaves a report of the point.
        EXPECT_EQ(driver->controllerSamplingOutputParams.isEmpty(), IsAtsL());
        EXPECT_EQ(host.Count(QStringLiteral("SendUnsolicitedMeasurementNotificationToVXIRC")), 0);
    }
}

// ---- Series ---------------------------------------------------------------------------------

TEST_P(LmfAtsArrivalTest, ACountedSeriesStopsAtItsLimitAndLeavesTheRestUnread) {
    struct Case {
        const char* name;
        SimResult::Kind kind;
        int limit, counted, batch;
    };
    // Both rows leave room for two records, 3 - 1 and 5 - 3, and offer more than that. This is why
    // the checks below expect 2 for both.
    const Case cases[] = {
        {"3D, limit 3 after 1, a batch of 5", SimResult::Stream3D, 3, 1, 5},
        {"6D, limit 5 after 3, a batch of 4", SimResult::Stream6D, 5, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ready();
        UseReflector(Probe(999));
        driver->m_pointTarget = c.limit;
        driver->m_pointCount = c.counted;
        driver->Messenger().SetTimer(LmfAtsWindowsMessenger::kPointTimer, 100);
        // A position that no delivered result could produce, so any write to it shows up.
        driver->lastGoodPosition = Vector(9.0, 9.0, 9.0);
        QList<SimResult> batch;
        for (int i = 0; i < c.batch; ++i)
            batch.append({.kind = c.kind, .horizontalAngle = double(i), .distance = 2.0});
        sim->DeliverResults(batch);
        lmf::DeliverQueuedEvents();
        EXPECT_EQ(driver->dataReady.GetSize(), 2);
        EXPECT_EQ(driver->m_pointCount, c.limit);
        // KillTimer answers false for a timer that no longer runs, so this shows that the driver
        // had already ended the one set above when it reached the limit.
        EXPECT_FALSE(driver->Messenger().KillTimer(LmfAtsWindowsMessenger::kPointTimer));
        EXPECT_EQ(LmfCalls(QStringLiteral("LmfMeasurement.StopMeasurement")).size(), 1);
        // The stop leaves the last good position as it was.
        ExpectNear(driver->lastGoodPosition, Vector(9.0, 9.0, 9.0));
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(host.handOffs.size(), 1);
        EXPECT_EQ(host.handOffs[0].size(), 2);
    }
}

// A stream's time stamps are OLE dates, counted in days, so a second is 1 / 86400. The records are
// handed over in seconds from the first one.
TEST_P(LmfAtsArrivalTest, AStreamsTimesCountFromTheRunsOriginThroughMidnight) {
    UseReflector(Maker3D(0.0));
    const DATE day = OleDate(2024, 3, 7, 10, 0, 0, 500);
    const DATE late = OleDate(2024, 3, 7, 23, 59, 59);
    struct Case {
        const char* name;
        QList<DATE> times;
        QList<double> expected;
    };
    // The second case goes from 23:59:59 to 00:00:01 of the next day. It must give 2 seconds,
    // where a difference of times of day alone would come out negative.
    const Case cases[] = {
        {"from the first record", {day, day + 1.5 / 86400.0}, {0.0, 1.5}},
        {"through midnight", {late, late + 2.0 / 86400.0}, {0.0, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ready();
        QList<SimResult> results;
        for (const DATE t : c.times)
            results.append({.kind = SimResult::Stream3D, .distance = 2.0, .time = t});
        sim->DeliverResults(results);
        Deliver();
        const QList<HandedPoint> handed = Handed();
        ASSERT_EQ(handed.size(), c.expected.size());
        EXPECT_EQ(host.handOffs.size(), 1);
        // A double holding a date of about 45358 days resolves roughly 6e-7 s, so the tolerance of
        // 1e-6 s is about as tight as the format allows.
        for (int i = 0; i < handed.size(); ++i)
            EXPECT_NEAR(handed[i].time, c.expected[i], 1e-6);
        EXPECT_FALSE(driver->timeBaseResetPending);
    }
}

// With precise stamps the time is not reduced by the run's origin, even though Ready has left the
// time base pending. The first record therefore does not become 0.
TEST_P(LmfAtsArrivalTest, APreciseTimeStaysTheSecondsOfTheDay) {
    UseReflector(Maker3D(0.0));
    struct Case {
        QList<qint32> stamp;
        double seconds;
    };
    // Each stamp lists hours, minutes, seconds, milliseconds and microseconds. The second gives
    // 3600 + 120 + 3 = 3723 s, plus 0.004 and 0.000005.
    const Case cases[] = {{{10, 0, 0, 500, 0}, 36000.5}, {{1, 2, 3, 4, 5}, 3723.004005}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Ready();
        sim->SetPreciseTimeStamps(true, c.stamp);
        sim->DeliverMeasurements(2, 2);
        Deliver();
        const QList<HandedPoint> handed = Handed();
        ASSERT_EQ(handed.size(), 2);
        EXPECT_EQ(host.handOffs.size(), 1);
        EXPECT_NEAR(handed[0].time, c.seconds, 1e-9);
        EXPECT_NEAR(handed[1].time, c.seconds, 1e-9);
    }
}

// The walk through the collection ends at the 3D item. The first record is kept and counted, the
// 6D item behind it is never reached, and neither the post nor the update of the last good
// position happens.
TEST_P(LmfAtsArrivalTest, ASixDStreamEndsAtAnItemOfAnotherKindAndItsRecordsWait) {
    UseReflector(Probe(999));
    driver->lastGoodPosition = Vector(9.0, 9.0, 9.0);
    sim->DeliverResults({{.kind = SimResult::Stream6D, .distance = 2.0},
                         {.kind = SimResult::Stream3D, .distance = 3.0},
                         {.kind = SimResult::Stream6D, .distance = 4.0}});
    Deliver();
    EXPECT_TRUE(host.handOffs.isEmpty());
    EXPECT_EQ(driver->dataReady.GetSize(), 1);
    EXPECT_EQ(driver->m_pointCount, 1);
    ExpectNear(driver->lastGoodPosition, Vector(9.0, 9.0, 9.0));

    // The next arrival's post takes them along.
    sim->DeliverResults({{.kind = SimResult::Stream6D, .distance = 5.0}});
    Deliver();
    ASSERT_EQ(host.handOffs.size(), 1);
    // The record kept at distance 2.0 and the new one at 5.0 leave in the same hand-off.
    EXPECT_EQ(host.handOffs[0].size(), 2);
}

// Calls the handler directly with a null first argument and a single result. The streamed kind
// yields nothing, while the stationary kind is handed over without being counted.
TEST_P(LmfAtsArrivalTest, AGoAndMeasureResultGetsNoStreamHandling) {
    UseReflector(Probe(999));
    sim::SimPoint point;
    point.d = 5.0;
    point.v = 90.0;
    // A streamed kind alone has no collection to walk.
    driver->OnMeasurementArrived(
        nullptr, LmfPtr<LmfMeasurementResult>(std::make_shared<sim::Stream6D>(point)));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(host.handOffs.isEmpty());
    EXPECT_EQ(driver->m_pointCount, 0);

    driver->OnMeasurementArrived(
        nullptr, LmfPtr<LmfMeasurementResult>(std::make_shared<sim::Point6D>(point)));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(host.handOffs.size(), 1);
    EXPECT_EQ(host.handOffs[0].size(), 1);
    EXPECT_EQ(driver->m_pointCount, 0);
}

// ---- Kinds the ATS does not take ---------------------------------------------------------------

TEST_P(LmfAtsArrivalTest, OnlyTheAtsLTakesTheControllersFeatures) {
    const QString report = QStringLiteral("earlier");
    // Seeded with a text and a position that a feature must not touch, so the checks at the end
    // show that neither driver treats the circle as a measured point.
    driver->controllerSamplingOutputParams = report;
    driver->lastGoodPosition = Vector(9.0, 9.0, 9.0);
    sim->DeliverFeature({.kind = SimFeature::Circle,
                         .name = QStringLiteral("C1"),
                         .distance = 5.0,
                         .diameter = 0.0254,
                         .points = 4});
    Deliver();
    EXPECT_EQ(host.Count(QStringLiteral("OnCircleForVX")), IsAtsL() ? 1 : 0);
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(host.handOffs.isEmpty());
    EXPECT_TRUE(driver->dataReady.IsEmpty());
    EXPECT_EQ(driver->controllerSamplingOutputParams, report);
    ExpectNear(driver->lastGoodPosition, Vector(9.0, 9.0, 9.0));
}

// Every test above runs once for each driver row, which is why the shared tests carry IsAtsL
// branches.
INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsArrivalTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

// The ATS's arriving results as its simulated tracker delivers them: the
// stationary points with their report text, reflector and face offset, the
// counted and time-stamped series, the hand-over while the camera view is
// open, and results of kinds the ATS does not take.
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/lmfats/lmfatsscanfixture.h"
#include "vendor/lmf/oledate.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>

using namespace lmf;

namespace {

// The value of Units::distunit under which the reports print distances in mm: a deviation of 2e-5
// m reads 0.020000 mm.
constexpr int kMillimetres = 4;

// The offset is in metres. It is taken off the distance only when maker is false: 2.5 with an
// offset of 0.001 gives 2.499, while a maker's definition leaves 2.5.
Reflector Plain(double offset, bool maker) {
    Reflector r;
    r.name = QStringLiteral("RRR 1.5");
    r.distanceOffset = offset;
    r.isMfcr = maker;
    return r;
}

// A 6D probe tip on its face 2, with a face offset 0.1 m along z when asked.
Reflector Tip(std::int32_t code, bool withOffset, bool defined) {
    Reflector r;
    r.name = QStringLiteral("Probe~Tip");
    r.is6D = true;
    r.targetCode = code;
    r.currentFaceId = 2;
    if (withOffset) {
        FaceOffset offset;
        // The same id as currentFaceId, which ties the offset to the face in use.
        offset.id = 2;
        offset.name = QStringLiteral("Face Two");
        offset.transform.SetTranslation(0.0, 0.0, 0.1);
        offset.isDefined = defined;
        r.faceOffsets->AddOffset(offset);
    }
    return r;
}

// A DATE counts days, with the time of day as the fraction, so one second is 1/86400. The day is
// fixed and only the time varies. A failed conversion fails the test and returns 0.
DATE OleDate(int hour, int minute, int second, int ms = 0) {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 7;
    t.wHour = WORD(hour);
    t.wMinute = WORD(minute);
    t.wSecond = WORD(second);
    t.wMilliseconds = WORD(ms);
    DATE date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(t, &date));
    return date;
}

void ExpectNear(const Vector& actual, const Vector& expected) {
    EXPECT_TRUE(actual.IsEqual(expected, 1e-9))
        << actual.x << " " << actual.y << " " << actual.z << " against " << expected.x << " "
        << expected.y << " " << expected.z;
}

} // namespace

class AtsArrivalTest : public LmfAtsScanTest {
public:
    // The tracker from the base set-up is dropped and simulation chosen before StartTracker, so
    // that the driver starts on the simulated one. Ready comes after Deliver so that start-up
    // events have passed before a test begins to count.
    void SetUp() override {
        LmfAtsScanTest::SetUp();
        driver->m_pLmfTracker = nullptr;
        driver->SetRunInSimulation();
        ASSERT_TRUE(driver->StartTracker());
        Deliver();
        Ready();
    }
    // A run about to start: no count, the time base pending, nothing kept.
    void Ready() {
        driver->firstFlag = true;
        driver->m_pointTarget = 0;
        driver->m_pointCount = 0;
        driver->cameraViewOpen = false;
        driver->dataReady.Clear();
        Settle();
    }
    // Takes a copy and marks it active; the list is emptied first, so this reflector is the only
    // one the driver can find.
    void UseReflector(Reflector reflector) {
        reflector.isActive = true;
        driver->reflectors->Clear();
        driver->reflectors->AddReflector(reflector);
    }
    // Joins the hand-overs in order, for tests that look at the points; tests about batching read
    // host.handOffs itself.
    QList<HandedPoint> Handed() const {
        QList<HandedPoint> all;
        for (const auto& handOff : host.handOffs)
            all.append(handOff);
        return all;
    }

    UnitsGuard units;
};

TEST_P(AtsArrivalTest, EachStationaryPointBecomesARecordWithItsReport) {
    const char* const levelOff = " Level Compensation OFF";
    const char* const levelOn = " Level Compensation ON";
    const QString std6D =
        QStringLiteral("Face 2. std components: d = 0.020000 mm, h = 0.000003, v = 0.000004 deg.");
    // Distance, horizontal and vertical angle as the driver reports them. The simulator's
    // horizontal 0 arrives as 360.
    const Vector ahead(5.0, 360.0, 90.0);
    struct Case {
        const char* name;
        Reflector reflector;
        SimResult result;
        bool levelComp;
        Vector dhv;
        bool rotated;
        QString report;
        int notices;
    };
    SimResult point3D{.kind = SimResult::Point3D, .distance = 2.5};
    SimResult point6D{.kind = SimResult::Point6D, .distance = 5.0};
    // Both kinds get the same deviations, so their reports differ only in the face prefix of the
    // 6D text. The distance is converted to mm; the angles 3e-6 and 4e-6 are printed as they are.
    for (SimResult* r : {&point3D, &point6D}) {
        r->distanceDeviation = 2e-5;
        r->horizontalDeviation = 3e-6;
        r->verticalDeviation = 4e-6;
    }
    // The horizontal angle runs the other way round in the driver: 90 becomes 360 - 90 = 270.
    SimResult turned3D = point3D;
    turned3D.horizontalAngle = 90.0;
    // A face offset counts only when it is defined: then it moves the point by 0.1 m along z,
    // computed in XYZ and turned back to angles, and its name is added to the report. Undefined or
    // absent, it leaves the point at ahead.
    const Case cases[] = {
        {"a user's definition takes its offset; LMF 0 is 360", Plain(0.001, false), point3D, false,
         Vector(2.499, 360.0, 90.0), false,
         QStringLiteral("std components: d = 0.020000 mm, h = 0.000003, v = 0.000004 deg.") +
             levelOff,
         0},
        {"a maker's definition keeps the distance; LMF 90 is 270", Plain(0.001, true), turned3D,
         true, Vector(2.5, 270.0, 90.0), false,
         QStringLiteral("std components: d = 0.020000 mm, h = 0.000003, v = 0.000004 deg.") +
             levelOn,
         0},
        {"code 999 without a face offset", Tip(999, false, true), point6D, false, ahead, true,
         std6D + levelOff, 1},
        {"another code without a face offset", Tip(3, false, true), point6D, false, ahead, true,
         std6D + levelOff, 1},
        {"a face offset not defined", Tip(999, true, false), point6D, true, ahead, true,
         std6D + levelOn, 1},
        {"a defined face offset", Tip(999, true, true), point6D, true,
         (ahead.RTPtoXYZ() + Vector(0.0, 0.0, 0.1)).XYZtoRTP(), true,
         std6D + levelOn + " Face 2, Offset Frame 'Face Two'", 1},
    };
    Units::distunit = kMillimetres;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ready();
        UseReflector(c.reflector);
        driver->levelCompOn = c.levelComp;
        driver->m_bMeasurementPending = true;
        // Event and posted message are run separately here, not by Deliver, so that the moment
        // between them can be checked: the result has arrived, but the host has nothing yet.
        sim->DeliverResults({c.result});
        lmf::DeliverQueuedEvents();
        EXPECT_TRUE(host.handOffs.isEmpty()) << "posted, not handed over within the event";
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(host.handOffs.size(), 1);
        ASSERT_EQ(host.handOffs[0].size(), 1);
        const HandedPoint& p = host.handOffs[0][0];
        ExpectNear(p.dhv, c.dhv);
        EXPECT_EQ(p.hasRotation, c.rotated);
        EXPECT_DOUBLE_EQ(p.time, 0.0);
        ExpectNear(driver->lastGoodPosition, c.dhv);
        EXPECT_EQ(driver->controllerSamplingOutputParams, c.report);
        EXPECT_DOUBLE_EQ(driver->ControllerSamplingRMSErr, 1e-6);
        EXPECT_FALSE(driver->m_bMeasurementPending);
        // One notice for a 6D point, none for a 3D point.
        EXPECT_EQ(host.Count(QStringLiteral("SendUnsolicitedMeasurementNotificationToVXIRC")),
                  c.notices);
    }
}

TEST_P(AtsArrivalTest, TheOrientationFollowsTheTargetCode) {
    // The rotation is a vector along the axis whose length is the angle in degrees. For code 3
    // that is 120 degrees about (1, -1, -1), so each component is 120/√3, about 69.28.
    const double turn = 120.0 / std::sqrt(3.0);
    const struct {
        std::int32_t code;
        Vector rotation;
    } cases[] = {{999, Vector(0.0, 0.0, -90.0)}, {3, Vector(turn, -turn, -turn)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Ready();
        UseReflector(Tip(c.code, false, false));
        // The same result for both codes, so the difference in rotation comes from the target code
        // alone.
        sim->DeliverResults({{.kind = SimResult::Point6D, .distance = 5.0}});
        Deliver();
        const QList<HandedPoint> handed = Handed();
        ASSERT_EQ(handed.size(), 1);
        ExpectNear(handed[0].rotation, c.rotation);
    }
}

TEST_P(AtsArrivalTest, ASeriesStopsAtItsLimitAndLaterBatchesAreDropped) {
    UseReflector(Plain(0.0, true));
    // One of three points is already counted, so the batch of five may add only two: the distances
    // 2 and 3.
    driver->m_pointTarget = 3;
    driver->m_pointCount = 1;
    // The timer is running before the batch. KillTimer returning false further down therefore
    // means that the driver has already stopped it.
    driver->Messenger().SetTimer(LmfAtsWindowsMessenger::kPointTimer, 100);
    // A marker no result could produce; finding it unchanged shows that a series does not touch
    // the last good position.
    driver->lastGoodPosition = Vector(9.0, 9.0, 9.0);
    QList<SimResult> five;
    for (int i = 0; i < 5; ++i)
        five.append({.kind = SimResult::Stream3D, .distance = 2.0 + i});
    sim->DeliverResults(five);
    lmf::DeliverQueuedEvents();
    // Read before the posted message runs, while the two accepted points still wait in dataReady.
    EXPECT_EQ(driver->dataReady.GetSize(), 2);
    EXPECT_EQ(driver->m_pointCount, 3);
    EXPECT_FALSE(driver->Messenger().KillTimer(LmfAtsWindowsMessenger::kPointTimer))
        << "the hand-over timer was stopped";
    // Three more items follow the one that reached the limit, yet the stop is sent once.
    EXPECT_EQ(LmfCalls("LmfMeasurement.StopMeasurement").size(), 1);
    ExpectNear(driver->lastGoodPosition, Vector(9.0, 9.0, 9.0));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(host.handOffs.size(), 1);
    ASSERT_EQ(host.handOffs[0].size(), 2);
    EXPECT_DOUBLE_EQ(host.handOffs[0][1].dhv.x, 3.0);

    // Starts the records afresh, so that the checks below see the second batch only. The count
    // stays at 3, and with the limit already reached no further stop is sent.
    Settle();
    const std::int64_t kept = driver->dataReady.GetSize();
    sim->DeliverResults(five);
    Deliver();
    EXPECT_TRUE(host.handOffs.isEmpty());
    EXPECT_EQ(driver->m_pointCount, 3);
    EXPECT_EQ(driver->dataReady.GetSize(), kept);
    EXPECT_TRUE(LmfCalls("LmfMeasurement.StopMeasurement").isEmpty());
}

TEST_P(AtsArrivalTest, SeriesTimesCountFromTheRunsFirstPoint) {
    UseReflector(Plain(0.0, true));
    // The half second shows that the base is the first point's exact time, not a full second.
    const DATE morning = OleDate(10, 0, 0, 500);
    // Two seconds later the time of day is 00:00:01; a time taken from the clock alone would fall
    // back, while the run must read 2.0.
    const DATE late = OleDate(23, 59, 59);
    struct Case {
        const char* name;
        QList<DATE> times;
        QList<double> expected;
    };
    const Case cases[] = {
        {"from the run's first point", {morning, morning + 1.5 / 86400.0}, {0.0, 1.5}},
        // The run keeps counting through midnight instead of falling back.
        {"through midnight", {late, late + 2.0 / 86400.0}, {0.0, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets firstFlag again, so each case takes a new base. Without that the second case would
        // count from the morning and begin at 50398.5.
        Ready();
        QList<SimResult> results;
        for (const DATE t : c.times)
            results.append({.kind = SimResult::Stream3D, .distance = 2.0, .time = t});
        sim->DeliverResults(results);
        Deliver();
        const QList<HandedPoint> handed = Handed();
        ASSERT_EQ(handed.size(), c.expected.size());
        EXPECT_EQ(host.handOffs.size(), 1);
        // A DATE of this size moves in steps of about 6e-7 s, so a closer tolerance than 1e-6
        // would fail on rounding.
        for (int i = 0; i < handed.size(); ++i)
            EXPECT_NEAR(handed[i].time, c.expected[i], 1e-6);
        EXPECT_FALSE(driver->firstFlag);
    }
}

TEST_P(AtsArrivalTest, PreciseSeriesTimesStayTimesOfDay) {
    UseReflector(Plain(0.0, true));
    // 10:00:00 and 500 ms is 10 * 3600 + 0.5 = 36000.5 s. Both points carry this stamp, and as the
    // time base stays 0, nothing is subtracted from it.
    sim->SetPreciseTimeStamps(true, {10, 0, 0, 500, 0});
    sim->DeliverMeasurements(2, 2);
    Deliver();
    const QList<HandedPoint> handed = Handed();
    ASSERT_EQ(handed.size(), 2);
    EXPECT_NEAR(handed[0].time, 36000.5, 1e-9);
    EXPECT_NEAR(handed[1].time, 36000.5, 1e-9);
    EXPECT_DOUBLE_EQ(driver->m_runTimeBase, 0.0);
}

TEST_P(AtsArrivalTest, ASixDSeriesEndsAtAnItemOfAnotherKind) {
    UseReflector(Tip(999, false, false));
    driver->lastGoodPosition = Vector(9.0, 9.0, 9.0);
    // The 3D item in the middle ends the reading of the batch: the first point is kept, and the
    // last one is not taken although its kind is right. The kept point stays in dataReady and is
    // not handed over.
    sim->DeliverResults({{.kind = SimResult::Stream6D, .distance = 2.0},
                         {.kind = SimResult::Stream3D, .distance = 3.0},
                         {.kind = SimResult::Stream6D, .distance = 4.0}});
    Deliver();
    EXPECT_TRUE(host.handOffs.isEmpty());
    EXPECT_EQ(driver->dataReady.GetSize(), 1);
    ExpectNear(driver->lastGoodPosition, Vector(9.0, 9.0, 9.0));
}

TEST_P(AtsArrivalTest, AStationaryPointGoesAtOnceWhileTheCameraViewIsOpen) {
    UseReflector(Plain(0.0, true));
    driver->cameraViewOpen = true;
    sim->DeliverResults({{.kind = SimResult::Point3D, .distance = 4.0}});
    // Only the event itself is run here, so a hand-over seen now was made directly within it.
    // Running the posted messages afterwards must not hand the point over a second time.
    lmf::DeliverQueuedEvents();
    ASSERT_EQ(host.handOffs.size(), 1);
    EXPECT_TRUE(driver->dataReady.IsEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(host.handOffs.size(), 1) << "nothing was posted";
}

TEST_P(AtsArrivalTest, AResultOfAKindTheAtsDoesNotTakeHasNoEffect) {
    const QString report = QStringLiteral("earlier");
    // The old report and the 9, 9, 9 position are markers: any write by the driver while it
    // handles the circle would show.
    driver->controllerSamplingOutputParams = report;
    driver->lastGoodPosition = Vector(9.0, 9.0, 9.0);
    sim->DeliverFeature({.kind = SimFeature::Circle,
                         .name = QStringLiteral("C1"),
                         .distance = 5.0,
                         .diameter = 0.0254,
                         .points = 4});
    Deliver();
    EXPECT_EQ(host.Count(QStringLiteral("OnCircleForVX")), 0);
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(host.handOffs.isEmpty());
    EXPECT_TRUE(driver->dataReady.IsEmpty());
    EXPECT_EQ(driver->controllerSamplingOutputParams, report);
    ExpectNear(driver->lastGoodPosition, Vector(9.0, 9.0, 9.0));
}

// The fixture takes a driver row as its parameter; only the row at index 1 runs these tests.
INSTANTIATE_TEST_SUITE_P(Ats, AtsArrivalTest, ::testing::Values(kLmfAtsDriverRows[1]),
                         LmfAtsRowName);

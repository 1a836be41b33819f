// What the scanner link makes of the service's reports: the measurement
// states and the active definition they choose, the poses and position
// updates, the points as clouds or stripes and their hand-offs, and the
// scanner operations the host calls.
#include "framework/log.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/trackerdialogs/drdsscannerprofiles.h"
#include "lmf9x0rdsfixture.h"
#include "ulvo/fancylist.h"

#include <QApplication>
#include <QClipboard>

using namespace Ruvav::Rds::Api;

namespace {

// Chunks are fed in millimetres while clouds and stripes are checked in inches, so expected
// coordinates are divided by this: a raw 25.4 has to arrive as 1.
constexpr double kInch = 25.4; // millimetres

// Sets just the name and the type, the two things these tests tell definitions apart by; the other
// fields keep the defaults of Reflector.
Reflector Definition(const char* name, int type = 1) {
    Reflector r;
    r.name = QString::fromLatin1(name);
    r.reflectorType = type;
    return r;
}

// Takes millimetres in the service's frame and leaves the rotation at the record's default. With
// flags left at 0 the pose neither starts nor stops a scan and is no single point.
PoseRecord PoseAt(double x, double y, double z, quint32 flags = 0) {
    PoseRecord pose;
    pose.x = x;
    pose.y = y;
    pose.z = z;
    pose.flags = flags;
    return pose;
}

} // namespace

// Gives the tests a fixed list of four definitions and short ways to feed a scan. The order of use
// matters: link first, then start scanning, then send chunks, since points that arrive outside a
// scan are dropped.
class Lmf9x0ScannerDataTest : public Lmf9x0RdsTest {
public:
    void SetUp() override {
        Lmf9x0RdsTest::SetUp();
        // The list is emptied first so that the choice is made among these four names alone; a
        // leftover definition with a matching name or serial could be picked instead.
        driver->reflectors->Clear();
        for (const Reflector& r :
             {Definition("RRR 1.5in"), Definition("Sphere"),
              Definition("AP21 12345", RuvavLMFLowLevel::kAreaScannerType), Definition("Plain")}) {
            // The elements of an initializer list are const, so a copy is made to give
            // AddReflector an object that it may change.
            Reflector copy = r;
            driver->reflectors->AddReflector(copy);
        }
    }
    void Activate(const char* name) {
        driver->reflectors->SetActiveReflectorInUI(QString::fromLatin1(name));
    }
    QString Active() const { return driver->reflectors->GetActiveReflectorName(); }
    // Scanning started by the service's status pose.
    void StartScanning() {
        // This flag on a status pose also lifts BlockScannerData, so a test that wants data
        // blocked has to set the block after calling this.
        service->ReportStatusPose(PoseAt(0, 0, 0, kPoseScanStartA));
        Deliver();
    }
    void Chunk(const std::vector<std::array<double, 3>>& points) {
        // The announced count is taken from the same vector as the bytes, so the two agree. A test
        // of a mismatch has to call ReportPointChunk itself.
        service->ReportPointChunk(int(points.size()),
                                  Ruvav::Rds::Sim::Service::PointRecords(points));
        Deliver();
    }
    // Point i is (i, 2i, 3i), so Row(3) gives (0,0,0), (1,2,3) and (2,4,6). The three axes differ
    // in size, which makes a swapped axis or a lost sign visible, and x doubles as the point's
    // index.
    static std::vector<std::array<double, 3>> Row(int n) {
        std::vector<std::array<double, 3>> points;
        for (int i = 0; i < n; ++i)
            points.push_back({double(i), 2.0 * i, 3.0 * i});
        return points;
    }
};

TEST_F(Lmf9x0ScannerDataTest, TheMeasurementStatesChooseTheActiveDefinition) {
    // The name and the serial point to different definitions on purpose: by name this is Sphere,
    // by the 12345 in the serial it is AP21 12345. The last number is the face, 3 here and 2 in
    // the named record.
    MeasurementStateRecord ap{QStringLiteral("Sphere"), QStringLiteral("AS1#12345-77"), 1, 3};
    MeasurementStateRecord ap3 = ap;
    ap3.probeType = 3;
    // The serial matches no definition in the list, so Sphere can be chosen from this record by
    // its name alone.
    MeasurementStateRecord named{QStringLiteral("Sphere"), QStringLiteral("none"), 1, 2};
    struct Case {
        const char* name;
        int state;
        MeasurementStateRecord record;
        bool automatic;
        QString reflectorName; // the driver's remembered reflector
        QString active;        // afterwards
        long faces;
        long faceIndex;
        bool valid;
        int beeps;
    };
    // State 20 goes by the driver's remembered reflector and not by the record: with "Missing"
    // remembered, RRR 1.5in becomes active although the record names Sphere. States 22 and 24
    // report face 0 though their record carries 3, while 28 and 32 pass the record's face on. With
    // automatic switching on, 12 and 24 leave the definition alone, yet 24 still makes the
    // distance valid.
    const Case cases[] = {
        {"0 the beam broken", 0, named, false, "Sphere", "Plain", 1, 0, false, 0},
        {"12 a probe by its serial", 12, ap, false, "", "AP21 12345", 1, 0, true, 0},
        {"12 automatic: unchanged", 12, ap, true, "", "Plain", 1, 0, false, 0},
        {"20 the remembered reflector", 20, named, false, "Sphere", "Sphere", 1, 1, true, 1},
        {"20 the default reflector", 20, named, false, "Missing", "RRR 1.5in", 1, 1, true, 1},
        {"22 four faces", 22, ap, false, "", "AP21 12345", 4, 0, true, 0},
        {"24 four faces, distance valid", 24, ap, true, "", "Plain", 4, 0, true, 0},
        {"28 the face from the record", 28, named, false, "", "Sphere", 4, 2, true, 0},
        {"32 probe type 3 by serial", 32, ap3, false, "", "AP21 12345", 4, 3, true, 0},
        {"32 probe type 1 by name", 32, named, false, "", "Sphere", 4, 2, true, 0},
        {"40 by name", 40, named, false, "", "Sphere", 1, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Beeps and calls are compared as exact counts per row, so no row may inherit the calls or
        // the status of the one before.
        Fresh();
        Link();
        // Plain is named by no record and by no remembered reflector, so finding it active
        // afterwards means that the report chose nothing.
        Activate("Plain");
        // Starting from false shows that a true afterwards was set by the report. For the two rows
        // that expect false it shows that the report did not set it.
        driver->m_Status.validDistance = false;
        driver->rdsAutoSwitching = c.automatic;
        driver->activeReflectorName = c.reflectorName;
        service->ReportMeasurementState(c.state, c.record);
        Deliver();
        EXPECT_EQ(Active(), c.active);
        long faces = 0, index = 0;
        QString probe;
        EXPECT_TRUE(driver->GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, index, probe));
        EXPECT_EQ(faces, c.faces);
        EXPECT_EQ(index, c.faceIndex);
        // The probe name is the record's own name, even where the serial decided: after state 12
        // with the first record it reads Sphere while AP21 12345 is active.
        EXPECT_EQ(probe, c.record.name);
        EXPECT_EQ(driver->m_Status.validDistance, c.valid);
        EXPECT_EQ(Count("BeepUser"), c.beeps);
        EXPECT_EQ(Count("OnBeamBroken"), c.state == 0 ? 1 : 0);
        EXPECT_EQ(Count("Remove6DTargetModel"), c.state == 20 ? 1 : 0);
        // The state is remembered in each row, also for the broken beam and where automatic
        // switching left the definition unchanged.
        EXPECT_EQ(Rds().measurementState, c.state);
    }
}

// The service's (x, y, z) becomes (y, -x, z) for the host and is divided by 25.4. Point 3 of the
// row is (3, 6, 9) mm and arrives as about (0.236, -0.118, 0.354) inches.
TEST_F(Lmf9x0ScannerDataTest, PointsAreDecimatedAndTurnedIntoTheHostsFrameInInches) {
    struct Case {
        int decimation;
        std::vector<int> taken;
    };
    // Thinning starts at the first point: a factor of 3 over seven points keeps 0, 3 and 6. A
    // factor of 0 keeps every point, just as 1 does.
    for (const Case& c :
         {Case{1, {0, 1, 2, 3, 4, 5, 6}}, Case{3, {0, 3, 6}}, Case{0, {0, 1, 2, 3, 4, 5, 6}}}) {
        SCOPED_TRACE(c.decimation);
        Fresh();
        Link();
        // This setting decides where the points end up: false fills callback.clouds, true fills
        // callback.stripeClouds.
        driver->stripeMode = false;
        driver->LineScanThinningFactor = c.decimation;
        StartScanning();
        Chunk(Row(7));
        // A chunk is only collected when it arrives; the host gets nothing until this hand-off,
        // which returns true when it had something to pass on.
        EXPECT_TRUE(driver->DeliverScanCloud());
        ASSERT_EQ(callback.clouds.size(), 1u);
        const auto& cloud = callback.clouds.front();
        // A mismatch has to end the test here, because the loop below indexes the expected list by
        // the size of the cloud.
        ASSERT_EQ(cloud.size(), c.taken.size());
        for (std::size_t i = 0; i < cloud.size(); ++i) {
            const double n = c.taken[i];
            EXPECT_DOUBLE_EQ(cloud[i].x, 2.0 * n / kInch);
            EXPECT_DOUBLE_EQ(cloud[i].y, -n / kInch);
            EXPECT_DOUBLE_EQ(cloud[i].z, 3.0 * n / kInch);
        }
        // For the factor 0 this shows that keeping all the points is done without writing 1 back
        // into the setting.
        EXPECT_EQ(driver->LineScanThinningFactor, c.decimation) << "the stored value stays";
    }
}

TEST_F(Lmf9x0ScannerDataTest, StripesCarryTheLineTransformAndTheFilterDropsSpikes) {
    Link();
    driver->LineScanThinningFactor = 1;
    // The pose sets the stripe's transform: (y, -x, z) metres, inches in the stripe.
    service->ReportPose(PoseAt(1000.0, 2000.0, 3000.0));
    Deliver();
    // The start is itself a status pose at the origin, yet the stripes below keep the transform of
    // the pose reported before it. Status poses therefore do not move the stripe's transform.
    StartScanning();
    // Five points lie on a straight line along y and the fourth juts out 50 mm sideways. The angle
    // at that point is about 11 degrees, against about 96 at its two neighbours, so it can be
    // dropped without losing them.
    const std::vector<std::array<double, 3>> spiky = {{0, 0, 0},   {0, 10, 0}, {0, 20, 0},
                                                      {50, 25, 0}, {0, 30, 0}, {0, 40, 0}};
    Chunk(spiky);
    // The filter is turned on between two equal chunks and before the hand-off. The first stripe
    // still keeps its six points, so the filter acts when a chunk arrives and not when the stripes
    // are handed off.
    driver->LineScanMinAngleFilter = true;
    Chunk(spiky);
    EXPECT_TRUE(driver->DeliverScanCloud());
    // Two chunks make two stripes, and one hand-off carries both in the order of arrival.
    ASSERT_EQ(callback.stripeClouds.size(), 1u);
    const auto& stripes = callback.stripeClouds.front();
    ASSERT_EQ(stripes.size(), 2u);
    EXPECT_EQ(stripes[0].points.size(), 6u) << "filter off";
    EXPECT_EQ(stripes[1].points.size(), 5u) << "the spike filtered out";
    // Inches in a metre. The pose's 2000 mm along y are 2 m, so the transform's x is expected at
    // about 78.74 inches.
    const double toInches = 39.37007874015748;
    for (const auto& stripe : stripes) {
        const Vector t = stripe.lineTransform.GetTranslation();
        EXPECT_DOUBLE_EQ(t.x, 2.0 * toInches);
        EXPECT_DOUBLE_EQ(t.y, -1.0 * toInches);
        EXPECT_DOUBLE_EQ(t.z, 3.0 * toInches);
    }
    EXPECT_FALSE(driver->DeliverScanCloud()) << "nothing left";
}

TEST_F(Lmf9x0ScannerDataTest, PointsThatAreNotFiniteNeverReachTheHost) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The bad values are spread over x, y and z, one in each of three points, so a check of a
    // single axis would let some through. The points at y 0, 20 and 40 remain.
    const std::vector<std::array<double, 3>> points = {{0, 0, 0},   {nan, 10, 0},  {0, 20, 0},
                                                       {0, inf, 0}, {0, 30, -inf}, {0, 40, 0}};
    // Clouds and stripes are both tried with the filter on and off, so that no combination skips
    // the check. The three good points lie on a straight line, which the angle filter leaves
    // whole.
    for (const bool stripes : {false, true}) {
        for (const bool filter : {false, true}) {
            SCOPED_TRACE(testing::Message() << "stripes " << stripes << " filter " << filter);
            Fresh();
            Link();
            driver->stripeMode = stripes;
            driver->LineScanMinAngleFilter = filter;
            driver->LineScanThinningFactor = 1;
            StartScanning();
            Chunk(points);
            EXPECT_TRUE(driver->DeliverScanCloud());
            std::vector<VXIPCloudBlockPt> delivered;
            if (stripes) {
                ASSERT_EQ(callback.stripeClouds.size(), 1u);
                ASSERT_EQ(callback.stripeClouds.front().size(), 1u);
                delivered = callback.stripeClouds.front()[0].points;
            } else {
                ASSERT_EQ(callback.clouds.size(), 1u);
                delivered = callback.clouds.front();
            }
            // A bad point is dropped by itself: its chunk and the good points after it are kept.
            // Their y of 0, 20 and 40 mm turns into the host's x.
            ASSERT_EQ(delivered.size(), 3u);
            for (std::size_t i = 0; i < delivered.size(); ++i) {
                EXPECT_DOUBLE_EQ(delivered[i].x, 20.0 * double(i) / kInch) << i;
                EXPECT_DOUBLE_EQ(delivered[i].y, 0.0);
            }
        }
    }
}

TEST_F(Lmf9x0ScannerDataTest, APoseThatIsNotFiniteIsRefusedAndTheLastGoodOneKept) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Link();
    driver->stripeMode = true;
    driver->LineScanThinningFactor = 1;
    service->ReportPose(PoseAt(1000.0, 2000.0, 3000.0));
    Deliver();
    const TkrData good = Rds().scannerPosition;
    // The position is good and a single rotation entry is infinite, so this pose can be refused
    // for its rotation alone.
    PoseRecord turned = PoseAt(1000.0, 2000.0, 3000.0, kPoseSinglePoint);
    turned.rotation[4] = -inf;
    // These carry the single-point flag because such a pose would otherwise raise OnDataReady, as
    // the good one at the end does. A count of 0 therefore proves the refusal.
    const PoseRecord refused[] = {PoseAt(nan, -90.0, 0.0, kPoseSinglePoint),
                                  PoseAt(0.0, inf, 0.0, kPoseSinglePoint), turned};
    for (const PoseRecord& pose : refused) {
        callback.calls.clear();
        // The lines logged so far are taken out first, so that the two counted below belong to
        // this pose: one for the ordinary report and one for the status report.
        AppLog::TakeRecentLines();
        service->ReportPose(pose);
        service->ReportStatusPose(pose);
        Deliver();
        EXPECT_EQ(Count("OnDataReady"), 0);
        EXPECT_EQ(Count("OnPosUpdate"), 0);
        // Exact equality is meant, since the old position is to be kept untouched. A stored NaN
        // would fail here too, as it equals nothing.
        EXPECT_EQ(Rds().scannerPosition.dhv.x, good.dhv.x);
        EXPECT_EQ(Rds().scannerPosition.dhv.y, good.dhv.y);
        EXPECT_EQ(Rds().scannerPosition.dhv.z, good.dhv.z);
        EXPECT_EQ(AppLog::TakeRecentLines()
                      .filter(QStringLiteral("Scanner pose with a value that is not finite"))
                      .size(),
                  2);
    }
    // A stripe after a refused pose carries the last good pose's transform.
    StartScanning();
    // The refused pose comes between the start and the chunk, so the stripe would pick up its
    // values if the refusal did not protect the transform.
    service->ReportPose(PoseAt(nan, 0.0, 0.0));
    Deliver();
    Chunk(Row(3));
    EXPECT_TRUE(driver->DeliverScanCloud());
    ASSERT_EQ(callback.stripeClouds.size(), 1u);
    ASSERT_EQ(callback.stripeClouds.front().size(), 1u);
    const Vector t = callback.stripeClouds.front()[0].lineTransform.GetTranslation();
    const double toInches = 39.37007874015748;
    EXPECT_DOUBLE_EQ(t.x, 2.0 * toInches);
    EXPECT_DOUBLE_EQ(t.y, -1.0 * toInches);
    EXPECT_DOUBLE_EQ(t.z, 3.0 * toInches);
    // The next good single point reaches the host.
    Rds().scanning = false;
    callback.calls.clear();
    // 1000 mm along the service's y is 1 m along the host's x, hence the distance of 1. It shows
    // that earlier refusals do not stop later poses.
    service->ReportPose(PoseAt(0.0, 1000.0, 0.0, kPoseSinglePoint));
    Deliver();
    EXPECT_EQ(Count("OnDataReady"), 1);
    EXPECT_NEAR(Rds().scannerPosition.dhv.x, 1.0, 1e-12);
}

TEST_F(Lmf9x0ScannerDataTest, BlockedDataIsDiscardedAtTheNextHandOff) {
    Link();
    // Scanning is started once, before the block is set, because a start by status pose lifts the
    // block. It must be running, or the chunks would be dropped for that reason instead.
    StartScanning();
    for (const bool stripes : {true, false}) {
        SCOPED_TRACE(stripes);
        driver->stripeMode = stripes;
        driver->BlockScannerData = true;
        Chunk(Row(20));
        EXPECT_FALSE(driver->DeliverScanCloud());
        driver->BlockScannerData = false;
        // The points that came in under the block are gone and not merely held back: with the
        // block lifted there is still nothing to deliver.
        EXPECT_FALSE(driver->DeliverScanCloud());
    }
    EXPECT_TRUE(callback.clouds.empty());
    EXPECT_TRUE(callback.stripeClouds.empty());
}

TEST_F(Lmf9x0ScannerDataTest, PointsOutsideAScanOrBeyondTheirChunkAreDropped) {
    Link();
    Chunk(Row(3));
    EXPECT_FALSE(driver->DeliverScanCloud()) << "not scanning";
    StartScanning();
    // The count is checked against the bytes before any point is used, and the whole chunk goes;
    // the three points that are complete are not kept either.
    service->ReportPointChunk(4, Ruvav::Rds::Sim::Service::PointRecords(Row(3)));
    Deliver();
    EXPECT_FALSE(driver->DeliverScanCloud()) << "four announced in the bytes of three";
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains(QStringLiteral("dropped")));
}

TEST_F(Lmf9x0ScannerDataTest, TheTimerHandsOffAndEverySecondHandOffUpdatesThePosition) {
    Link();
    StartScanning();
    EXPECT_EQ(Rds().ScanTimerPeriodMs(), 250u);
    // The result of KillTimer serves as the question whether the timer was running. Stopping it
    // also leaves the ticks to the calls made by hand below.
    EXPECT_TRUE(Rds().KillTimer(RDSWindowsMessenger::kScanTimer)) << "armed at creation";
    // Four rounds of a chunk and a tick give four hand-offs, and the position goes out with half
    // of them, which makes two.
    for (int i = 0; i < 4; ++i) {
        Chunk(Row(2));
        Rds().OnTimer(RDSWindowsMessenger::kScanTimer);
    }
    // This tick finds no points: it adds no stripe cloud, but the timer has to be armed again all
    // the same.
    Rds().OnTimer(RDSWindowsMessenger::kScanTimer);
    EXPECT_EQ(callback.stripeClouds.size(), 4u);
    EXPECT_EQ(Count("OnPosUpdate"), 2) << "every second hand-off, none for the empty one";
    EXPECT_TRUE(Rds().KillTimer(RDSWindowsMessenger::kScanTimer)) << "armed again";
    // The tracker's window hands the clouds off the same way.
    driver->stripeMode = false;
    Chunk(Row(2));
    driver->Messenger().OnTimer(LMFWindowsMessenger::kScanFlushTimer);
    EXPECT_EQ(callback.clouds.size(), 1u);
    EXPECT_TRUE(driver->Messenger().KillTimer(LMFWindowsMessenger::kScanFlushTimer));
}

TEST_F(Lmf9x0ScannerDataTest, TheFlushHandsOffAndClosesTheScan) {
    Link();
    driver->autoIncrementCloudName = true;
    StartScanning();
    Chunk(Row(4));
    // The flush passes on what was collected and then closes the scan with an empty cloud. That
    // one arrives in callback.clouds although the points went out as stripes.
    service->ReportStatusPose(PoseAt(0, 0, 0, kPoseScanFlush));
    Deliver();
    EXPECT_FALSE(Rds().scanning);
    EXPECT_EQ(callback.stripeClouds.size(), 1u);
    ASSERT_EQ(callback.clouds.size(), 1u);
    EXPECT_TRUE(callback.clouds.front().empty());
    EXPECT_EQ(callback.CallsOf(QStringLiteral("OnScannerMeasurementForVX")).back().args[1],
              QStringLiteral("true"));
}

TEST_F(Lmf9x0ScannerDataTest, PoseFlagsStartAndStopTheScan) {
    Link();
    struct Case {
        bool statusOnly;
        quint32 flags;
        bool before;
        bool after;
    };
    for (const Case& c :
         {Case{false, kPoseScanStartA, false, true}, Case{false, kPoseScanStartB, false, true},
          Case{false, kPoseScanStop, true, false}, Case{true, kPoseScanStartA, false, true},
          Case{true, kPoseScanStartB, false, true}, Case{true, kPoseScanStop, true, false},
          Case{true, kPoseScanFlush, true, false}, Case{true, 0, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.statusOnly << " " << c.flags);
        Rds().scanning = c.before;
        // The block is set again for each case, and just a status pose with the first start flag
        // lifts it. The same flag on an ordinary pose starts the scan but leaves the block.
        driver->BlockScannerData = true;
        const PoseRecord pose = PoseAt(1, 2, 3, c.flags);
        if (c.statusOnly)
            service->ReportStatusPose(pose);
        else
            service->ReportPose(pose);
        Deliver();
        EXPECT_EQ(Rds().scanning, c.after);
        // Three ordinary poses in a row each leave this at 1, and a status pose leaves it at 0, so
        // it does not add up over the cases.
        EXPECT_EQ(Rds().poseReceived, c.statusOnly ? 0 : 1);
        EXPECT_EQ(driver->BlockScannerData, !(c.statusOnly && c.flags == kPoseScanStartA));
    }
}

TEST_F(Lmf9x0ScannerDataTest, OneInTenPosesUpdatesThePositionWhileNotScanning) {
    Link();
    // 25 poses give two updates, for two full tens; the five left over give none.
    for (int i = 0; i < 25; ++i)
        service->ReportPose(PoseAt(0.0, 1000.0, 0.0));
    Deliver();
    EXPECT_EQ(Count("OnPosUpdate"), 2);
    // The record: 1 m straight ahead once the frame is turned by 90 degrees.
    EXPECT_NEAR(Rds().scannerPosition.dhv.x, 1.0, 1e-12);
    EXPECT_NEAR(Rds().scannerPosition.dhv.y, 0.0, 1e-9);
    EXPECT_NEAR(Rds().scannerPosition.dhv.z, 90.0, 1e-9);
    EXPECT_TRUE(Rds().scannerPosition.hasRotation);

    callback.calls.clear();
    StartScanning();
    // During a scan the poses themselves send no position updates; those come with the timer's
    // hand-offs instead.
    for (int i = 0; i < 25; ++i)
        service->ReportPose(PoseAt(0.0, 1000.0, 0.0));
    Deliver();
    EXPECT_EQ(Count("OnPosUpdate"), 0) << "none while scanning";

    // A pose marked as a single point goes to the host as a measured point.
    Rds().scanning = false;
    service->ReportPose(PoseAt(0.0, 1000.0, 0.0, kPoseSinglePoint));
    Deliver();
    ASSERT_EQ(Count("OnDataReady"), 1);
    EXPECT_EQ(driver->dataReady.GetSize(), 0) << "the set emptied again";
}

TEST_F(Lmf9x0ScannerDataTest, ScannerButtonsReachTheHost) {
    Link();
    for (int button = 0; button <= 5; ++button)
        service->ReportScannerButton({button, true});
    // The release must not count as a press: button 2 would otherwise be reported twice, and
    // exactly one call is expected.
    service->ReportScannerButton({2, false});
    Deliver();
    for (int button = 1; button <= 4; ++button)
        EXPECT_EQ(Count(qPrintable(QStringLiteral("OnRuvavScannerButton%1Pressed").arg(button))),
                  1);
}

TEST_F(Lmf9x0ScannerDataTest, ScannerOperationsActOnlyOnTheAreaScanner) {
    EXPECT_FALSE(driver->StartScannerMeasurement()) << "no link";
    service->profiles = {QStringLiteral("Fine")};
    Link();
    Activate("Sphere");
    EXPECT_FALSE(driver->StartScannerMeasurement());
    EXPECT_FALSE(driver->SetScannerProfile(QStringLiteral("Fine")));
    // With another definition active the operations fail before anything is sent and without a
    // report, so the host sees only the false.
    EXPECT_TRUE(service->Log().isEmpty());
    EXPECT_TRUE(ReportLines().isEmpty());

    Activate("AP21 12345");
    // Blanks and tabs after the name are cut off before the request; the service knows the profile
    // as plain "Fine".
    EXPECT_TRUE(driver->SetScannerProfile(QStringLiteral("Fine \t ")));
    EXPECT_EQ(service->ActiveProfile(), QStringLiteral("Fine"));
    EXPECT_TRUE(driver->StartScannerMeasurement());
    EXPECT_TRUE(service->Measuring());
    EXPECT_TRUE(driver->StopScannerMeasurement());
    EXPECT_FALSE(service->Measuring());

    struct Case {
        const char* request;
        std::function<bool(RuvavLMFLowLevel&)> operation;
        QString failure;
        QString rds;
    };
    const Case cases[] = {
        {"SetScanningProfile", [](auto& d) { return d.SetScannerProfile(QStringLiteral("Fine")); },
         "RDS SetScanningProfile Failed", "Set Scanning Profile Received RDSRC_EXECUTION_FAILED"},
        {"StartMeasurement", [](auto& d) { return d.StartScannerMeasurement(); },
         "RDS StartMeasurement Failed", "Start Measurement Received RDSRC_EXECUTION_FAILED"},
        {"StopMeasurement", [](auto& d) { return d.StopScannerMeasurement(); },
         "RDS StopMeasurement Failed", "Stop Measurement Received RDSRC_EXECUTION_FAILED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        callback.calls.clear();
        service->refusals = {{QString::fromLatin1(c.request), 3}};
        const quint32 took = Timed([&] { EXPECT_FALSE(c.operation(*driver)); });
        // A refused operation keeps its caller for about three and a half seconds before it
        // returns false, so callers must not expect a quick failure.
        EXPECT_NEAR(double(took), 3500.0, 50.0);
        EXPECT_EQ(Texts("SetPromptText"), QStringList{c.failure});
        // Two reports are made in a fixed order: the link's own with the text of code 3, then the
        // driver's. The prompt shows just the driver's.
        EXPECT_EQ(ReportLines(), (QStringList{c.rds, c.failure}));
    }
}

TEST_F(Lmf9x0ScannerDataTest, TheRdsBranchesOfTheDriversOperations) {
    MessageBoxScript boxes;
    driver->ShowRDSCommands();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("No RDS Connection"));
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONINFORMATION);
    EXPECT_FALSE(driver->SetWRTLChannel(4));
    bool present = true;
    int channel = 0;
    EXPECT_FALSE(driver->GetWRTLStatusAndChannel(present, channel));

    service->profiles = {QStringLiteral("Fine"), QStringLiteral("Coarse")};
    service->wrtlBoxes = {{3, QStringLiteral("B-1")}};
    service->measurementStatusState = 1;
    Link();
    EXPECT_TRUE(driver->GetWRTLStatusAndChannel(present, channel));
    EXPECT_TRUE(present);
    EXPECT_EQ(channel, 3);
    EXPECT_TRUE(driver->SetWRTLChannel(5));
    EXPECT_TRUE(service->Log().contains(QStringLiteral("SetWrtlChannel 5 2")));

    QStringList listed;
    // The rows are read inside the script, while the dialog exists. The profiles come first in the
    // service's order, followed by the three fixed commands.
    DialogScript commands(DRDSScannerProfiles::IDD, [&](Dialog& shown) {
        const FancyList* list = static_cast<DRDSScannerProfiles&>(shown).List();
        for (int row = 0; row < list->GetItemCount(); ++row)
            listed.append(list->GetItemText(row, 0));
    });
    driver->ShowRDSCommands();
    Deliver();
    EXPECT_EQ(listed, QStringList({"Set Scan Profile Fine", "Set Scan Profile Coarse",
                                   "Get Reflector Position", "Start Scan", "Stop Scan"}));

    EXPECT_TRUE(driver->TogglePowerLock(true));
    EXPECT_TRUE(service->powerLock);
    // Set to true so that the false below must come from the status query. The update itself still
    // succeeds: state 1 is an answer and not a failure.
    driver->m_Status.validDistance = true;
    EXPECT_TRUE(driver->UpdateTkrStatus());
    EXPECT_FALSE(driver->m_Status.validDistance) << "the scanner reports state 1";

    Vector centre(7, 7, 7);
    EXPECT_TRUE(driver->GetReflectorCenterForBeamReset(centre));
    EXPECT_TRUE(service->Log().contains(QStringLiteral("RequestPrismPosition")));

    service->ClearLog();
    EXPECT_TRUE(driver->PointAt(Vector(1.0, 2.0, 3.0), false));
    // The host's (x, y, z) in metres goes out as (-y, x, z) in millimetres, the reverse of the
    // turn applied to incoming points.
    EXPECT_EQ(service->Log(), QStringList{QStringLiteral("PositionToTarget -2000 1000 3000 ''")});
    callback.calls.clear();
    service->positionToTargetCode = 3;
    EXPECT_FALSE(driver->PointAt(Vector(1.0, 2.0, 3.0), false));
    // Here the request was accepted and the answer failed, so there is one report. A refused
    // request, as for the prism position below, adds the link's own line before it.
    EXPECT_EQ(Texts("SetPromptText"), QStringList{"RDS PositionToTarget Failed"});
    EXPECT_EQ(ReportLines(), QStringList{"RDS PositionToTarget Failed"});
    callback.calls.clear();
    service->refusals = {{QStringLiteral("RequestPrismPosition"), 2}};
    EXPECT_FALSE(driver->GetReflectorCenterForBeamReset(centre));
    EXPECT_EQ(ReportLines(), (QStringList{"Get Prism Position Received RDSRC_NOT_CONNECTED",
                                          "RDS GetPrismPosition Failed"}));
}

TEST_F(Lmf9x0ScannerDataTest, TheProfilesCommandsAreListedForCopyingAndNoProfileOpensNothing) {
    service->profiles = {QStringLiteral("Fine")};
    Link();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    DialogScript commands(DRDSScannerProfiles::IDD, [](Dialog& shown) {
        auto& dlg = static_cast<DRDSScannerProfiles&>(shown);
        EXPECT_EQ(dlg.GetWindowText(), "AS1 MP Commands");
        EXPECT_EQ(dlg.commands, QStringList({"Set Scan Profile Fine", "Get Reflector Position",
                                             "Start Scan", "Stop Scan"}));
        FancyList* list = dlg.List();
        list->selectRow(1);
        // Rows 1 and 3 are selected with row 2 left out, so the copy has to follow the selection
        // and not a range from first to last. The copied rows are joined by line breaks.
        list->setRangeSelected(QTableWidgetSelectionRange(3, 0, 3, 0), true);
        dlg.ClickButton(DRDSScannerProfiles::IDC_COPY);
        dlg.ClickButton(IDOK);
    });
    driver->ShowRDSCommands();
    Deliver();
    EXPECT_EQ(commands.Runs(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), "Get Reflector Position\nStop Scan");

    // Two ways to an empty list are tried, the service's answer and a direct call. The script
    // stays in place, so a dialog opened by either would raise the count above 1.
    service->profiles.clear();
    driver->ShowRDSCommands();
    Deliver();
    driver->ShowScannerProfileCommands({});
    EXPECT_EQ(commands.Runs(), 1) << "no profile opens nothing";
}

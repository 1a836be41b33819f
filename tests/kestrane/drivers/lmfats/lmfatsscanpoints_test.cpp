// The points of a running controller scan as the started drivers take them
// from the simulated tracker's events: the distance window, stripes,
// regions and separators, records or coloured stripe points, and the end of
// the scan.
#include "lmfatsscanfixture.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "vendor/lmf/simtracker.h"

using namespace lmf;

namespace {

// With the default stripe 0 and region 1, which are also the indices Scanning sets, a point
// continues the current stripe and region. A test passes other numbers to force a change.
SimScanPoint At(double distance, qint32 stripe = 0, qint32 region = 1) {
    SimScanPoint p;
    // The driver's records turn the horizontal angle round: 10 here is expected back as 350, while
    // the vertical 80 stays.
    p.horizontalAngle = 10.0;
    p.verticalAngle = 80.0;
    p.distance = distance;
    p.stripe = stripe;
    p.region = region;
    p.firstSignal = 0.0005;
    p.secondSignal = -0.075;
    return p;
}

} // namespace

class LmfAtsScanPointsTest : public LmfAtsScanTest {
public:
    // Fresh calls this override too, so each new case gets a started driver. Settle comes last to
    // drop the calls and log lines that starting made.
    void SetUp() override {
        LmfAtsScanTest::SetUp();
        StartOnSimulator();
        Settle();
    }
    // The driver's settings as an area or line scan arms them.
    void Scanning(bool area, bool cloud, bool separate) {
        // Writes the driver's members directly instead of starting a scan. Since Fresh replaces
        // the driver, this has to be called again after it.
        driver->m_bAreaScanActive = area;
        driver->m_bLineScanActive = !area;
        driver->m_bScanSendsCloud = cloud;
        driver->m_bScanSeparateClouds = separate;
        driver->m_scanStripeIndex = 0;
        driver->m_scanRegionIndex = 1;
        driver->m_scanMinDistance = 0.0;
        driver->m_scanMaxDistance = 60.0;
    }
    // Up to perEvent points share one event, so the short lists here arrive as a single batch.
    // Deliver then runs the tracker's events first and the posted Qt events after them, which lets
    // records posted by a handler reach the host before this returns.
    void Points(const QList<SimScanPoint>& points, int perEvent = 100) {
        sim->DeliverScanPoints(points, perEvent);
        Deliver();
    }
    // The clouds sent, as kind and count.
    QStringList Sent() const {
        QStringList sent;
        // A set flag adds " T", so an empty point cloud sent with it reads "points 0 T".
        for (const auto& s : host.sent)
            sent.append(QStringLiteral("%1 %2%3").arg(s.kind).arg(s.count).arg(s.flag ? " T" : ""));
        return sent;
    }
};

TEST_P(LmfAtsScanPointsTest, TheDistanceWindowKeepsItsEnds) {
    Scanning(true, false, false);
    driver->m_scanMinDistance = 1.0;
    // With a window of 1 to 60, the points exactly on the ends are kept, and 0.5 and 60.5 are
    // dropped. The last good position is therefore 60, not the later 60.5.
    Points({At(0.5), At(1.0), At(60.0), At(60.5)});
    ASSERT_EQ(host.handOffs.size(), 1);
    const auto& records = host.handOffs[0];
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0].dhv.IsEqual(Vector(1.0, 350.0, 80.0), 1e-9));
    EXPECT_TRUE(records[1].dhv.IsEqual(Vector(60.0, 350.0, 80.0), 1e-9));
    EXPECT_DOUBLE_EQ(records[0].time, 0.0);
    EXPECT_DOUBLE_EQ(records[1].time, 0.0);
    EXPECT_TRUE(driver->lastGoodPosition.IsEqual(Vector(60.0, 350.0, 80.0), 1e-9));
    // The scan counts nothing and never stops the measurement.
    EXPECT_EQ(driver->m_pointCount, 0);
    EXPECT_TRUE(LmfCalls("LmfMeasurement.StopMeasurement").isEmpty());
}

TEST_P(LmfAtsScanPointsTest, ANewRegionOpensAStripeAndAnnouncesItsCloud) {
    struct Case {
        const char* name;
        bool cloud;
        bool separate;
        QStringList sent;
        std::size_t stripes;
    };
    const Case cases[] = {
        {"cloud, separate", true, true, {"stripes 1", "points 0 T"}, 1},
        {"cloud", true, false, {"stripes 1"}, 1},
        {"records, separate", false, true, {"points 0 T"}, 0},
        {"records", false, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Scanning(true, c.cloud, c.separate);
        Points({At(5.0, 3, 1)});
        // Stripe 3 differs from the armed 0 and may already have sent something; clearing it
        // leaves only what the region change sends.
        Settle();
        EXPECT_EQ(driver->m_scanStripeIndex, 3);
        Points({At(5.0, 1, 2)});
        // The new region resets the index to 0 even though its first point carries stripe 1.
        EXPECT_EQ(driver->m_scanStripeIndex, 0);
        EXPECT_EQ(driver->m_scanRegionIndex, 2);
        EXPECT_EQ(Sent(), c.sent);
        ASSERT_EQ(driver->m_pStripeCloud->stripes.size(), c.stripes);
        if (c.cloud) {
            // The closed stripe went with its scanner's pose.
            EXPECT_FALSE(host.sent[0].stripes[0].sensorPose.IsIdentity());
            EXPECT_EQ(driver->m_pStripeCloud->stripes[0].points.size(), 1u);
        }
    }
}

TEST_P(LmfAtsScanPointsTest, ALineScansFirstStripeAnnouncesItsCloudAtEachPoint) {
    Scanning(false, false, true);
    // The three points of stripe 0 announce a cloud each, including the one that returns after
    // stripe 1; stripes 1 and 2 announce none. All five still become records in one hand-off.
    Points({At(5.0, 0), At(5.0, 0), At(5.0, 1), At(5.0, 0), At(5.0, 2)});
    EXPECT_EQ(Sent(), QStringList({"points 0 T", "points 0 T", "points 0 T"}));
    EXPECT_EQ(driver->m_scanStripeIndex, 2);
    ASSERT_EQ(host.handOffs.size(), 1);
    EXPECT_EQ(host.handOffs[0].size(), 5);
    // The ring scan takes its points the same way.
    Fresh();
    Scanning(false, true, false);
    // Scanning without area sets the line flag, so it must be cleared for the ring scan to be the
    // only one active.
    driver->m_bLineScanActive = false;
    driver->m_bRingScanActive = true;
    // The stripe opened before the first point closes empty at once.
    Points({At(5.0, 1), At(5.0, 2)});
    EXPECT_EQ(Sent(), QStringList({"stripes 1", "stripes 1"}));
    EXPECT_TRUE(host.sent[0].stripes[0].points.empty());
    EXPECT_EQ(host.sent[1].stripes[0].points.size(), 1u);
}

TEST_P(LmfAtsScanPointsTest, StripePointsAreColouredByTheirScanValues) {
    struct Case {
        double first, second;
        BYTE grey, red;
    };
    // Red follows the size of the second value, whatever its sign, reaching 255 at 0.15 and
    // staying there: 0.075 gives 127.5, cut to 127, and 0.01 gives 17. Grey depends on the first
    // value and is 24 for both 1e-6 and 1e-5.
    const Case cases[] = {
        {0.0005, -0.075, 224, 127}, {0.0001, 0.3, 142, 255}, {0.001, 0.0, 255, 0},
        {1e-6, 0.15, 24, 255},      {1e-5, 0.01, 24, 17},    {0.0001, -0.15, 142, 255},
    };
    const Vector dhv(2.0, 30.0, 60.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const VXIPScanStripePointE57 p = LmfAtsDriverBase::ScanStripePoint(dhv, c.first, c.second);
        EXPECT_EQ(p.green, c.grey);
        EXPECT_EQ(p.blue, c.grey);
        EXPECT_EQ(p.red, c.red);
        EXPECT_EQ(p.reserved, 0);
        // Stripe points are in inches and relative to the scanner, so 2 m becomes a vector 78.74
        // long. The host's tracker placement plays no part.
        EXPECT_TRUE(Vector(p.x, p.y, p.z).IsEqual(dhv.RTPtoXYZ() * 39.37007874015748, 1e-9));
    }
}

TEST_P(LmfAtsScanPointsTest, ACloudBatchWaitsInItsStripesWithoutAPost) {
    Scanning(true, true, false);
    const Vector before = driver->lastGoodPosition;
    // All three points share the stripe already open, so nothing closes it and nothing is sent.
    // The last good position stays put because only the record path moves it here.
    Points({At(5.0), At(6.0), At(7.0)});
    EXPECT_TRUE(host.handOffs.isEmpty());
    EXPECT_EQ(host.Count(QStringLiteral("OnDataReady")), 0);
    EXPECT_TRUE(driver->dataReady.IsEmpty());
    EXPECT_EQ(driver->lastGoodPosition, before);
    ASSERT_EQ(driver->m_pStripeCloud->stripes.size(), 1u);
    const auto& points = driver->m_pStripeCloud->stripes[0].points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].green, 224);
    EXPECT_EQ(points[0].red, 127);
}

TEST_P(LmfAtsScanPointsTest, RecordsGoAtOnceWhenDeliveredDirectly) {
    Scanning(true, false, false);
    driver->m_bDeliverDirectly = true;
    sim->DeliverScanPoints({At(5.0), At(6.0)}, 100);
    // Points is avoided because it would also run the posted Qt events. The hand-off must already
    // exist before those run, and running them afterwards must not repeat it.
    lmf::DeliverQueuedEvents();
    ASSERT_EQ(host.handOffs.size(), 1);
    EXPECT_EQ(host.handOffs[0].size(), 2);
    EXPECT_TRUE(driver->dataReady.IsEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(host.handOffs.size(), 1);
}

TEST_P(LmfAtsScanPointsTest, TheControllersReadyStatusFlushesAndClosesTheScan) {
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        Fresh();
        // Set after Fresh, which makes a new driver; Scanning leaves this flag alone.
        driver->m_bScanEndCloudFlag = flag;
        Scanning(true, true, false);
        // The second point closes stripe 0, and Settle clears that send. Stripe 1 is still open
        // with two points when the status arrives, so it goes out first, followed by an empty
        // point cloud carrying the end flag.
        Points({At(5.0, 0), At(5.0, 1), At(5.0, 1)});
        Settle();
        driver->OnMeasStatusChanged(0);
        EXPECT_EQ(Sent(), QStringList({"stripes 1", flag ? "points 0 T" : "points 0"}));
        EXPECT_FALSE(driver->m_bAreaScanActive);
        EXPECT_TRUE(driver->m_pStripeCloud->stripes.empty());
    }
}

// Runs every test above once for each driver row.
INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsScanPointsTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

// What the shared base hands to the host: the hidden window's messages and
// timer ticks, the scan buffers and the stored scan data with the stripes'
// sensor poses.
#include "lmfatsfixture.h"
#include "ulvo/hostlink/packets_measurement.h"

namespace {

// Just the coordinates are filled in; sensorPose keeps its default, so a pose that shows up later
// in a sent stripe was put there by the driver.
VXIPScanStripeE57 Stripe(const QList<Vector>& points) {
    VXIPScanStripeE57 stripe;
    for (const Vector& p : points) {
        VXIPScanStripePointE57 point;
        point.x = p.x;
        point.y = p.y;
        point.z = p.z;
        stripe.points.push_back(point);
    }
    return stripe;
}

// The pose the stripe's scanner had: a quarter of the way from the point
// towards the tracker, looking along the point's direction.
void ExpectPoseFrom(const Transform& pose, const Vector& point) {
    // Points are relative to the tracker at the origin, so the unit vector of a point is its
    // viewing direction. For (10, 0, 0) the expected scanner position is (7.5, 0, 0) and the
    // expected Z axis (1, 0, 0).
    const Vector d = point.Normalized();
    EXPECT_TRUE(pose.GetTranslation().IsEqual(point * 0.75, 1e-9));
    EXPECT_TRUE(pose.GetZAxis().IsEqual(d, 1e-12));
    // X and Y are checked only for being square to the direction and forming a right-handed set
    // with it. Their turn about that direction is left open, so a driver may choose it freely.
    EXPECT_NEAR(pose.GetXAxis().Dot(d), 0.0, 1e-12);
    EXPECT_NEAR(pose.GetYAxis().Dot(d), 0.0, 1e-12);
    EXPECT_TRUE(pose.GetXAxis().Cross(pose.GetYAxis()).IsEqual(d, 1e-12));
}

// Keeps what each cloud held when it was sent.
class CloudRecordingCallBack : public RecordingCallBack {
public:
    // The contents are copied inside the callback because the driver empties its stripe buffer
    // after sending; reading the cloud after the flush would be too late.
    struct Sent {
        QString kind;
        std::size_t count;
        bool flag;
        std::vector<Transform> poses;
    };
    QList<Sent> sent;

    // The base recorder runs first, so a delivery shows up both in calls, by name, and in sent,
    // with its contents.
    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool flag) override {
        RecordingCallBack::OnScannerMeasurementForVX(cloud, flag);
        sent.append({QStringLiteral("points"), cloud.GetPointCount(), flag, {}});
    }
    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes, bool flag) override {
        RecordingCallBack::OnLineScannerMeasurementE57ForVX(stripes, flag);
        std::vector<Transform> poses;
        for (const auto& stripe : stripes.stripes)
            poses.push_back(stripe.sensorPose);
        sent.append({QStringLiteral("stripes"), stripes.stripes.size(), flag, poses});
    }
};

} // namespace

class LmfAtsDeliveryTest : public LmfAtsDriverTest {
public:
    // The base set-up has to run first; then its driver is replaced by one of the same row that
    // reports to clouds, so the tests read clouds and not the fixture's own callback.
    void SetUp() override {
        LmfAtsDriverTest::SetUp();
        driver = GetParam().make(&clouds);
    }
    // Both buffers get one item, so a test can see which of the two a flush picks.
    void FillBuffers() {
        driver->m_pStripeCloud->stripes.push_back(Stripe({{10, 0, 0}}));
        driver->m_pScanCloud->AddPoint({1, 2, 3});
    }
    CloudRecordingCallBack clouds;
};

TEST_P(LmfAtsDeliveryTest, PostedMessagesReachTheHostOnlyWhenTheLoopRuns) {
    // Two points are queued so that the count in the buffer text, "processing 2 pts", can be told
    // from a fixed text.
    driver->dataReady.AddPt(Vector(1, 2, 3), 0.0);
    driver->dataReady.AddPt(Vector(4, 5, 6), 0.0);
    driver->m_pScratchPoint->dhv = Vector(2.0, 30.0, 80.0);
    LmfAtsWindowsMessenger& window = driver->Messenger();
    EXPECT_EQ(window.WindowName(), QString::fromLatin1(GetParam().messengerName));
    EXPECT_TRUE(window.CreateMessengerWindow()) << "the window cannot fail to exist here";
    for (const UINT message :
         {LmfAtsWindowsMessenger::kDeliverPoints, LmfAtsWindowsMessenger::kMatchActiveReflector,
          LmfAtsWindowsMessenger::kDeliverPosition})
        EXPECT_TRUE(window.PostMessage(message));
    EXPECT_TRUE(clouds.calls.isEmpty()) << "nothing before the loop runs";

    // Posted messages are handled in the order they were posted. Three messages give four host
    // calls, because the hand-off of points first writes the buffer text and then calls
    // OnDataReady.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clouds.Names(),
              QStringList({"SetBufferText", "OnDataReady", "SetActiveTargetToMatchActiveReflector",
                           "OnPosUpdate"}));
    EXPECT_EQ(clouds.calls[0].args, QStringList{"processing 2 pts\n"});
    EXPECT_EQ(clouds.calls[2].args, QStringList{"true"});
    // The position is taken from the scratch point when the message is handled and reaches the
    // host in inches, not as the raw dhv set above.
    EXPECT_EQ(clouds.lastPosUpdate, driver->m_pScratchPoint->GetVXdhvInches());
    EXPECT_EQ(clouds.calls[3].args.mid(1), QStringList({"true", "false"}));

    // With no points the hand-off says and sends nothing.
    clouds.calls.clear();
    driver->dataReady.Clear();
    window.PostMessage(LmfAtsWindowsMessenger::kDeliverPoints);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(clouds.calls.isEmpty());

    // After their handling the messages get the default answer.
    EXPECT_EQ(window.SendMessage(LmfAtsWindowsMessenger::kMatchActiveReflector), 0);
    // SendMessage handles the message before it returns, so both calls are recorded without
    // running the loop, and the answer is 0.
    EXPECT_EQ(window.SendMessage(LmfAtsWindowsMessenger::kDeliverPosition), 0);
    EXPECT_EQ(clouds.Names(),
              QStringList({"SetActiveTargetToMatchActiveReflector", "OnPosUpdate"}));
}

TEST_P(LmfAtsDeliveryTest, EachTickReArmsItsTimerFromThePeriodOfThatMoment) {
    LmfAtsWindowsMessenger& window = driver->Messenger();
    struct Case {
        UINT_PTR timer;
        // A pointer to member lets each row name the driver field that holds the period of its
        // timer.
        double LmfAtsDriverBase::*period;
        double seconds;
        UINT ms;
    };
    // Seconds become whole milliseconds by cutting off, not rounding: 0.0999 s is 99.9 ms and
    // gives 99. The rows change the period between ticks to show that it is read afresh.
    const Case cases[] = {
        {LmfAtsWindowsMessenger::kPointTimer, &LmfAtsDriverBase::m_pointDeliveryPeriod, 0.1, 100},
        {LmfAtsWindowsMessenger::kPointTimer, &LmfAtsDriverBase::m_pointDeliveryPeriod, 0.25, 250},
        {LmfAtsWindowsMessenger::kPointTimer, &LmfAtsDriverBase::m_pointDeliveryPeriod, 0.0999, 99},
        {LmfAtsWindowsMessenger::kScanFlushTimer, &LmfAtsDriverBase::m_scanFlushPeriod, 0.25, 250},
        {LmfAtsWindowsMessenger::kScanFlushTimer, &LmfAtsDriverBase::m_scanFlushPeriod, 0.0999, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        (*driver).*c.period = c.seconds;
        EXPECT_EQ(window.TickPeriodMs(c.timer), c.ms);
        // KillTimer tells whether the timer was running. A false here also shows that the previous
        // row left nothing armed.
        EXPECT_FALSE(window.KillTimer(c.timer)) << "nothing starts the timer";
        // The tick is called directly, so the test needs no waiting. The kill that follows both
        // proves the re-arming and stops the timer for the next row.
        window.OnTimer(c.timer);
        EXPECT_TRUE(window.KillTimer(c.timer)) << "the tick re-armed it";
    }
    // An id the window does not know has period 0 and must not be armed by its tick.
    EXPECT_EQ(window.TickPeriodMs(1037), 0u);
    window.OnTimer(1037);
    EXPECT_FALSE(window.KillTimer(1037)) << "another timer gets only the default handling";

    // The point tick hands the points over; the flush tick empties the buffer.
    driver->dataReady.AddPt(Vector(1, 2, 3), 0.0);
    // Both buffers hold data, yet one cloud is expected from the flush tick, and it is the stripe
    // buffer that ends up empty.
    FillBuffers();
    window.OnTimer(LmfAtsWindowsMessenger::kPointTimer);
    window.OnTimer(LmfAtsWindowsMessenger::kScanFlushTimer);
    EXPECT_EQ(clouds.Count("OnDataReady"), 1);
    ASSERT_EQ(clouds.sent.size(), 1);
    EXPECT_TRUE(driver->m_pStripeCloud->stripes.empty());
    // The direct point tick above left its timer armed, so the stop has a running timer to end.
    driver->StopLmfPollTimer();
    EXPECT_FALSE(window.KillTimer(LmfAtsWindowsMessenger::kPointTimer)) << "stopped";
}

TEST_P(LmfAtsDeliveryTest, AFlushSendsOnlyTheBufferOfTheSelectedDelivery) {
    // A null sent means that nothing may reach the host; the result is then 0, otherwise 1.
    struct Case {
        const char* name;
        bool stripeDelivery, stripes, points;
        int result;
        const char* sent;
    };
    const Case cases[] = {
        {"stripes delivered", true, true, false, 1, "stripes"},
        {"points not sent as stripes", true, false, true, 0, nullptr},
        {"points delivered", false, false, true, 1, "points"},
        {"stripes not sent as points", false, true, false, 0, nullptr},
        {"nothing", true, false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record and both buffers are emptied for each row, since a row whose data is not sent
        // leaves it in its buffer.
        clouds.sent.clear();
        driver->m_pStripeCloud->stripes.clear();
        driver->m_pScanCloud->ClearCB();
        driver->stripeMode = c.stripeDelivery;
        if (c.stripes)
            driver->m_pStripeCloud->stripes.push_back(Stripe({{1, 0, 0}}));
        if (c.points)
            driver->m_pScanCloud->AddPoint({1, 2, 3});
        EXPECT_EQ(driver->FlushScanBuffers(), c.result);
        if (!c.sent) {
            EXPECT_TRUE(clouds.sent.isEmpty());
            continue;
        }
        ASSERT_EQ(clouds.sent.size(), 1);
        EXPECT_EQ(clouds.sent[0].kind, QString::fromLatin1(c.sent));
        EXPECT_EQ(clouds.sent[0].count, 1u);
        // An ordinary flush carries false; true is kept for the closing cloud that the stored-data
        // test below expects.
        EXPECT_FALSE(clouds.sent[0].flag);
        // A stripe still open when flushed goes out posed.
        if (c.stripes)
            ExpectPoseFrom(clouds.sent[0].poses.at(0), Vector(1, 0, 0));
        EXPECT_TRUE(driver->m_pStripeCloud->stripes.empty() ||
                    driver->m_pScanCloud->GetPointCount() == 0);
    }
}

TEST_P(LmfAtsDeliveryTest, StoredStripesGoWithTheirPosesAndAClosingCloud) {
    for (const bool asQuery : {false, true}) {
        SCOPED_TRACE(asQuery ? "HasStoredScanData" : "SendStoredScanData");
        clouds.sent.clear();
        // With nothing stored the two routes answer differently: the send counts as done and
        // returns true, the query returns false.
        EXPECT_EQ(asQuery ? driver->HasStoredScanData() : driver->SendStoredScanData(), !asQuery)
            << "nothing stored";
        EXPECT_TRUE(clouds.sent.isEmpty()) << "not even the closing cloud";

        driver->m_pStripeCloud->stripes.push_back(Stripe({{10, 0, 0}}));
        // Three points, so that the middle one, (0, 20, 2), differs from both ends and the pose
        // shows which point was used.
        driver->m_pStripeCloud->stripes.push_back(Stripe({{0, 10, 1}, {0, 20, 2}, {0, 30, 3}}));
        driver->m_pScanCloud->AddPoint({1, 2, 3});
        driver->m_bMeasurementPending = true;
        // The query does not just look: with stripes stored it sends them and the closing cloud
        // exactly as the send does.
        EXPECT_TRUE(asQuery ? driver->HasStoredScanData() : driver->SendStoredScanDataAll());
        ASSERT_EQ(clouds.sent.size(), 2);
        EXPECT_EQ(clouds.sent[0].kind, QStringLiteral("stripes"));
        EXPECT_EQ(clouds.sent[0].count, 2u);
        EXPECT_FALSE(clouds.sent[0].flag);
        ExpectPoseFrom(clouds.sent[0].poses[0], Vector(10, 0, 0));
        ExpectPoseFrom(clouds.sent[0].poses[1], Vector(0, 20, 2));
        EXPECT_EQ(clouds.sent[1].kind, QStringLiteral("points"));
        EXPECT_EQ(clouds.sent[1].count, 0u) << "a new, empty cloud";
        EXPECT_TRUE(clouds.sent[1].flag);
        EXPECT_TRUE(driver->m_pStripeCloud->stripes.empty());
        EXPECT_EQ(driver->m_pScanCloud->GetPointCount(), 1u) << "the point cloud is not touched";
        EXPECT_FALSE(driver->m_bMeasurementPending);
        // The point survives the send by design of the check above, so it is removed here or the
        // second pass would count two.
        driver->m_pScanCloud->ClearCB();
    }
}

TEST_P(LmfAtsDeliveryTest, AStripesPoseComesFromItsMiddlePoint) {
    VXIPScanStripeE57 empty;
    // A pose other than the default is set first, so that an untouched pose can be told from one
    // that was reset.
    empty.sensorPose.SetTranslation(1, 2, 3);
    EXPECT_FALSE(LmfAtsDriverBase::SetScanStripeSensorPose(empty));
    EXPECT_EQ(empty.sensorPose.GetTranslation(), Vector(1, 2, 3)) << "left as it was";

    // The middle is the point at half the count in whole numbers: one point gives index 0, two
    // points give index 1, so (0, 40, 10) is used.
    const std::pair<QList<Vector>, Vector> cases[] = {
        {{{40, 0, 0}}, {40, 0, 0}},
        {{{0, 0, 10}, {0, 40, 10}}, {0, 40, 10}},
    };
    for (const auto& [points, middle] : cases) {
        SCOPED_TRACE(points.size());
        VXIPScanStripeE57 stripe = Stripe(points);
        EXPECT_TRUE(LmfAtsDriverBase::SetScanStripeSensorPose(stripe));
        ExpectPoseFrom(stripe.sensorPose, middle);
    }
}

// Each test above runs once for every row of the driver table, with GetParam() supplying that
// row's factory and names.
INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsDeliveryTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

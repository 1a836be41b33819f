// The target's position as the started drivers on the shared base hand it
// to the host: the kinds they take, the reports they drop, the rate the
// host asked for and the updates that go at once.
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/core/reflectorwrapper.h"
#include "lmfatsstartfixture.h"
#include "vendor/lmf/simmeasurement.h"

using namespace lmf;

// Raises simulated tracker reports and checks what the started driver of each row makes of them. A
// report goes out through the simulator, reaches the driver when the queued library events are
// delivered, and shows up in the last good position, in the scratch point and in the recorded
// OnPosUpdate calls. Several tests deliver the library's events and Qt's posted events as two
// separate steps, because that is how an update sent at once is told from one that was posted.
// Each test first makes one definition active, since its type and 6D flag decide which reports are
// taken.
class LmfAtsPositionTest : public LmfAtsStartTest {
public:
    void SetUp() override {
        LmfAtsStartTest::SetUp();
        // A driver that fails to start ends the set-up here, and googletest then skips the test
        // body.
        ASSERT_TRUE(StartOnSimulator());
        Deliver();
        driver->settings.updateHostWhenNotMeasuring = true;
        // Twenty per second lies above the ten at which thinning stops, so tests that leave the
        // rate alone see their reports sent.
        driver->settings.updateRateWhenNotMeasuring = 20.0;
        callback.calls.clear();
    }
    // The only definition, active: a plain reflector, a diameter target or
    // a probe's tip.
    void UseReflector(int type, bool sixD) {
        Reflector reflector;
        reflector.name = sixD ? QStringLiteral("Probe~Tip") : QStringLiteral("RRR 1.5");
        reflector.reflectorType = type;
        reflector.is6D = sixD;
        reflector.targetCode = 999;
        reflector.isActive = true;
        driver->reflectors->Clear();
        driver->reflectors->AddReflector(reflector);
    }
    void Report(SimResult::Kind kind, double distance, double vertical = 90.0) {
        // With the default vertical angle of 90 degrees the whole distance falls on x, so a report
        // at 3.0 is expected as x = 3.0.
        sim->DeliverPositionResult({.kind = kind, .verticalAngle = vertical, .distance = distance});
    }
    QStringList Updates() const { return Lines("OnPosUpdate"); }
};

TEST_P(LmfAtsPositionTest, EachKindBecomesTheRecordAndAReportWithoutATargetIsDropped) {
    struct Case {
        const char* name;
        SimResult::Kind kind;
        bool sixD;
        double distance, vertical;
        bool taken;
    };
    // Distance and vertical angle both zero mean that a stream has no target. The same zeros in a
    // single point are a result like others and are taken.
    const Case cases[] = {
        {"6D stream", SimResult::Stream6D, true, 3.0, 90.0, true},
        {"6D point", SimResult::Point6D, true, 3.0, 90.0, true},
        {"3D stream", SimResult::Stream3D, false, 3.0, 90.0, true},
        {"3D point", SimResult::Point3D, false, 3.0, 90.0, true},
        {"6D stream of zeros", SimResult::Stream6D, true, 0.0, 0.0, false},
        {"3D stream of zeros", SimResult::Stream3D, false, 0.0, 0.0, false},
        {"6D point of zeros", SimResult::Point6D, true, 0.0, 0.0, true},
        {"3D point of zeros", SimResult::Point3D, false, 0.0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseReflector(1, c.sixD);
        // The 9.0 differs from both distances used, 3.0 and 0.0, so a point of zeros that was
        // taken can be told from a report that was dropped.
        driver->lastGoodPosition = Vector(9.0, 9.0, 9.0);
        driver->m_pScratchPoint->dhv = Vector(9.0, 9.0, 9.0);
        callback.calls.clear();
        Report(c.kind, c.distance, c.vertical);
        Deliver();
        EXPECT_EQ(Updates().size(), c.taken ? 1 : 0);
        if (!c.taken) {
            EXPECT_DOUBLE_EQ(driver->lastGoodPosition.x, 9.0);
            EXPECT_DOUBLE_EQ(driver->m_pScratchPoint->dhv.x, 9.0) << "the record stays";
            continue;
        }
        EXPECT_DOUBLE_EQ(driver->lastGoodPosition.x, c.distance);
        EXPECT_EQ(driver->m_pScratchPoint->hasRotation, c.sixD);
    }
}

// A report without a target never reaches the host, not even through an
// update posted before it.
TEST_P(LmfAtsPositionTest, AStreamOfZerosLeavesAPostedUpdateItsPosition) {
    UseReflector(1, false);
    Report(SimResult::Stream3D, 3.0);
    // Handles the library's event but not the Qt message it posts, so the update for 3.0 is still
    // waiting when the zeros arrive.
    lmf::DeliverQueuedEvents();
    Report(SimResult::Stream3D, 0.0, 0.0);
    lmf::DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(Updates().size(), 1);
    // Had the zeros overwritten the stored position, the waiting update would carry x = 0 here.
    EXPECT_GT(callback.lastPosUpdate.x, 0.0);
}

TEST_P(LmfAtsPositionTest, ReportsThatAreIgnored) {
    struct Case {
        const char* name;
        std::function<void(LmfAtsPositionTest&)> arrange;
        SimResult::Kind kind;
    };
    const Case cases[] = {
        {"while the connection ends",
         [](LmfAtsPositionTest& t) {
             t.UseReflector(1, true);
             t.driver->m_bTerminating = true;
         },
         SimResult::Stream6D},
        {"a 3D stream on a diameter target",
         [](LmfAtsPositionTest& t) { t.UseReflector(11, false); }, SimResult::Stream3D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        driver->lastGoodPosition = Vector(9.0, 9.0, 9.0);
        callback.calls.clear();
        // The log must start empty, so that a line with "Position" in it can come only from the
        // report below.
        sim->ClearLog();
        Report(c.kind, 3.0);
        Deliver();
        // Cleared again before the next case, which must be refused for its own reason, and before
        // the driver is torn down.
        driver->m_bTerminating = false;
        EXPECT_TRUE(Updates().isEmpty());
        EXPECT_DOUBLE_EQ(driver->lastGoodPosition.x, 9.0);
        EXPECT_TRUE(sim->Log().filter("Position").isEmpty()) << "nothing of it was read";
    }
}

TEST_P(LmfAtsPositionTest, BelowTenPerSecondASecondReportWithinThePeriodIsDropped) {
    struct Case {
        double rate;
        int sent;
    };
    // The reports are 100 ms apart. Five per second gives a period of 200 ms, so the second falls
    // inside it; ten per second is the limit from which both go.
    for (const Case c : {Case{5.0, 1}, Case{10.0, 2}}) {
        SCOPED_TRACE(c.rate);
        UseReflector(1, false);
        driver->settings.updateRateWhenNotMeasuring = c.rate;
        // Moves the last update far enough back that the first report is outside the period and is
        // sent in both cases.
        driver->m_lastPositionTick = Now() - 1000;
        callback.calls.clear();
        Report(SimResult::Stream3D, 3.0);
        Deliver();
        RunFor(100);
        Report(SimResult::Stream3D, 3.5);
        Deliver();
        EXPECT_EQ(Updates().size(), c.sent);
        EXPECT_DOUBLE_EQ(driver->lastGoodPosition.x, 3.5) << "taken though not sent";
    }
}

TEST_P(LmfAtsPositionTest, UnderTheTouchTriggerA6DStreamGoesAtOnceEvenWhileMeasuring) {
    UseReflector(0, true);
    // The profile is found by the interface it answers to, not by its name or place in the list.
    const auto profiles = driver->m_pLmfTracker->Measurement()->Profiles();
    for (qint32 i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i).Query<LmfTouchTriggerProfile>())
            profiles->Item(i)->Select();
    // Lets the driver hear of the new profile before the calls are cleared and the report is
    // raised.
    lmf::DeliverQueuedEvents();
    callback.calls.clear();
    Report(SimResult::Stream6D, 5.0);
    lmf::DeliverQueuedEvents();
    const auto updates = callback.CallsOf("OnPosUpdate");
    ASSERT_EQ(updates.size(), 1) << "before any posted message is handled";
    // The first argument is skipped; the last one tells 6D from 3D, as the comparison with the 3D
    // stream below shows.
    EXPECT_EQ(updates[0].args.mid(1), QStringList({"true", "true"}));

    // A 3D stream is posted all the same.
    UseReflector(1, false);
    callback.calls.clear();
    Report(SimResult::Stream3D, 5.0);
    lmf::DeliverQueuedEvents();
    EXPECT_TRUE(Updates().isEmpty());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(callback.CallsOf("OnPosUpdate").size(), 1);
    EXPECT_EQ(callback.CallsOf("OnPosUpdate")[0].args.mid(1), QStringList({"true", "false"}));
}

TEST_P(LmfAtsPositionTest, OnceTheWindowIsGoneA6DStreamGoesAtOnceWhereTheFamilySendsIt) {
    UseReflector(0, true);
    driver->Messenger().DestroyWindow();
    Report(SimResult::Stream6D, 5.0);
    Deliver();
    // Whether the update still goes without a window differs by family and is read from the row;
    // the position itself is taken either way.
    EXPECT_EQ(Updates().size(), GetParam().following.positionAtOnceWithoutWindow ? 1 : 0);
    EXPECT_DOUBLE_EQ(driver->lastGoodPosition.x, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsPositionTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

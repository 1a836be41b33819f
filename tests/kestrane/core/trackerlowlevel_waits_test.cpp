// The driver base's stability and no-move waits and its simulated pause.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/clock.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/scripteddriver.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <optional>

namespace {

class TrackerLowLevelWaitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time is whatever the scripted driver says, so the waits run without real delay. The
        // source refers to this fixture and must be cleared in TearDown before the fixture goes
        // away.
        Clock::SetTickSource([this] { return driver.now; });
        driver.status.started = true;
        driver.status.validDistance = true;
    }
    void TearDown() override { Clock::SetTickSource({}); }

    bool Stable(double seconds, double tolerance) {
        return driver.IsPositionStable(seconds, tolerance);
    }
    // True means that the target did not move. The tolerance is an angle in degrees, while the one
    // for Stable is a distance in metres.
    bool NoMove(double seconds, double tolerance) { return driver.WaitForMove(seconds, tolerance); }
    // The reference position is shared by every driver for the life of the
    // program: settle it on a position first.
    void SettleOn(const Vector& dhv) {
        driver.positions.assign(1, dhv);
        // A first failure is expected if an earlier test left the reference elsewhere. It moves
        // the reference to this position, so the second try must pass.
        if (!Stable(0.2, 0.0001)) {
            ASSERT_TRUE(Stable(0.2, 0.0001));
        }
        // The settling waits have polled and perhaps reported a move; neither may count in the
        // test itself.
        driver.polls = 0;
        callback.calls.clear();
    }

    RecordingCallBack callback;
    ScriptedDriver driver{&callback};
};

// No poll may be made when any one of the three conditions fails, so the count has to stay at
// zero.
TEST_F(TrackerLowLevelWaitsTest, StabilityIsRefusedAtOnceWithoutAPositionToRead) {
    const struct {
        const char* why;
        bool started, valid, stop;
    } cases[] = {{"not started", false, true, false},
                 {"no valid distance", true, false, false},
                 {"stop requested", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        driver.status.started = c.started;
        driver.status.validDistance = c.valid;
        driver.stopFlag = c.stop;
        driver.polls = 0;
        EXPECT_FALSE(Stable(1.0, 0.001));
        EXPECT_EQ(driver.polls, 0);
    }
}

TEST_F(TrackerLowLevelWaitsTest, AStillTargetIsStableAfterTheWholeWindow) {
    const Vector here(3.0, 45.0, 80.0);
    SettleOn(here);
    // Taken after settling, so that only the wait under test is timed.
    const quint32 start = driver.now;
    EXPECT_TRUE(Stable(1.0, 0.0005));
    EXPECT_GE(driver.now - start, 1000u);
    EXPECT_LE(driver.now - start, 1100u);
    EXPECT_EQ(callback.Count("OnPosUpdate"), 0);
}

TEST_F(TrackerLowLevelWaitsTest, AMoveMakesTheNewReferenceAndIsReported) {
    SettleOn(Vector(3.0, 45.0, 80.0));
    const Vector moved(3.0, 45.1, 80.0); // about 5 mm away
    // The step of 0.0001 degrees is some 5 micrometres at 3 m and passes; the step of 0.1 degrees
    // exceeds the 1 mm tolerance and ends the wait at the third poll.
    driver.positions = {Vector(3.0, 45.0, 80.0), Vector(3.0, 45.0001, 80.0), moved};
    EXPECT_FALSE(Stable(1.0, 0.001));
    EXPECT_EQ(driver.polls, 3);
    ASSERT_EQ(callback.Count("OnPosUpdate"), 1);
    // In the host's convention: inches, horizontal angle negated.
    EXPECT_NEAR(callback.lastPosUpdate.x, 3.0 / 0.0254, 1e-9);
    EXPECT_NEAR(callback.lastPosUpdate.y, -45.1, 1e-12);
    EXPECT_EQ(callback.CallsOf("OnPosUpdate")[0].args.mid(1), (QStringList{"true", "true"}));
    // Staying at the new place is stable.
    EXPECT_TRUE(Stable(0.5, 0.001));
}

TEST_F(TrackerLowLevelWaitsTest, ATargetJitteringAcrossZeroIsStill) {
    SettleOn(Vector(5.0, 359.9996, 90.0));
    // Each of these is less than 0.001 degrees from the reference once the turn through zero is
    // allowed for, which is below 0.1 mm at 5 m.
    driver.positions = {Vector(5.0, 0.0004, 90.0), Vector(5.0, 359.9998, 90.0),
                        Vector(5.0, 0.0001, 90.0)};
    EXPECT_TRUE(Stable(1.0, 0.001));
    EXPECT_EQ(callback.Count("OnPosUpdate"), 0);
}

TEST_F(TrackerLowLevelWaitsTest, AFailedPollStartsTheWindowAgain) {
    const Vector here(2.0, 10.0, 70.0);
    SettleOn(here);
    // The failure at the third poll restarts the time, and the last position then repeats until
    // five more polls of 100 ms have filled the half second.
    driver.positions = {here, here, std::nullopt, here};
    EXPECT_TRUE(Stable(0.5, 0.001));
    // Three polls before the failure count for nothing; five after it fill
    // the window.
    EXPECT_EQ(driver.polls, 8);
}

TEST_F(TrackerLowLevelWaitsTest, AStopEndsTheStabilityWait) {
    SettleOn(Vector(2.0, 10.0, 70.0));
    // Far fewer polls than the five seconds would need, so only the stop can have ended the wait.
    driver.stopAfterPolls = 3;
    EXPECT_FALSE(Stable(5.0, 0.001));
    EXPECT_EQ(driver.polls, 3);
}

TEST_F(TrackerLowLevelWaitsTest, ALostDistanceEndsTheStabilityWait) {
    SettleOn(Vector(2.0, 10.0, 70.0));
    // Arrives as an event, so the wait has to process events and check the distance again on its
    // way.
    QTimer::singleShot(0, [this] { driver.status.validDistance = false; });
    EXPECT_FALSE(Stable(5.0, 0.001));
}

TEST_F(TrackerLowLevelWaitsTest, ATotalStationTracksWhileItWaits) {
    SettleOn(Vector(2.0, 10.0, 70.0));
    driver.totalStation = true;
    EXPECT_TRUE(Stable(0.3, 0.001));
    EXPECT_EQ(driver.trackingToggles, 1);
    // The first wait left tracking on, and switching it again would raise the count to two.
    EXPECT_TRUE(Stable(0.3, 0.001));
    EXPECT_EQ(driver.trackingToggles, 1);
}

TEST_F(TrackerLowLevelWaitsTest, NoMoveIsRefusedWhenNotStartedOrStopped) {
    driver.status.started = false;
    EXPECT_FALSE(NoMove(1.0, 0.01));
    driver.status.started = true;
    driver.stopFlag = true;
    EXPECT_FALSE(NoMove(1.0, 0.01));
    EXPECT_EQ(driver.polls, 0);
}

// Only angles count, and the horizontal one goes the short way round: 200.0 is about 160 degrees
// back from the start, a move, while 359.998 is only 0.004 degrees away.
TEST_F(TrackerLowLevelWaitsTest, NoMoveSeesMovesEitherWayAndIgnoresTheZeroCrossing) {
    const Vector start(4.0, 0.002, 88.0);
    const struct {
        const char* what;
        Vector then;
        bool still;
    } cases[] = {{"still", start, true},
                 {"small jitter", Vector(4.0, 0.004, 88.002), true},
                 {"across 0/360", Vector(4.0, 359.998, 88.0), true},
                 {"positive horizontal", Vector(4.0, 0.5, 88.0), false},
                 {"negative horizontal", Vector(4.0, 359.5, 88.0), false},
                 {"large negative horizontal", Vector(4.0, 200.0, 88.0), false},
                 {"negative vertical", Vector(4.0, 0.002, 80.0), false},
                 {"positive vertical", Vector(4.0, 0.002, 88.5), false},
                 {"distance only", Vector(9.0, 0.002, 88.0), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver.positions = {start, start, c.then};
        driver.last.reset();
        driver.polls = 0;
        EXPECT_EQ(NoMove(1.0, 0.01), c.still);
        EXPECT_TRUE(driver.lastPollFlag);
        // One poll sets the reference and ten fill the second, or the third poll shows the move.
        EXPECT_EQ(driver.polls, c.still ? 11 : 3);
    }
}

TEST_F(TrackerLowLevelWaitsTest, NoMoveFailsWithoutAPosition) {
    driver.positions = {std::nullopt};
    EXPECT_FALSE(NoMove(1.0, 0.01));
    EXPECT_EQ(driver.polls, 1);
    const Vector here(4.0, 10.0, 80.0);
    // Two good polls do not help: the failure at the third ends the wait, where the stability wait
    // would start its window again.
    driver.positions = {here, here, std::nullopt};
    driver.polls = 0;
    EXPECT_FALSE(NoMove(1.0, 0.01));
    EXPECT_EQ(driver.polls, 3);
}

TEST_F(TrackerLowLevelWaitsTest, SimulatedWaitReturnsAtOnceWithoutDelays) {
    driver.stopFlag = true;
    driver.abortFlag = true;
    const quint32 start = driver.now;
    // Ten seconds are asked for and none pass, and the flags set above neither end the call with
    // false nor outlive it.
    EXPECT_TRUE(driver.SimulatedWait(10.0, true));
    EXPECT_EQ(driver.now, start);
    EXPECT_FALSE(driver.stopFlag);
    EXPECT_FALSE(driver.abortFlag);
}

TEST_F(TrackerLowLevelWaitsTest, SimulatedWaitLastsItsTimeAndEndsOnAStop) {
    driver.removeSimulationDelays = false;
    // Each look at the clock moves it on by 50 ms.
    Clock::SetTickSource([this] { return driver.now += 50; });
    const quint32 start = driver.now;
    EXPECT_TRUE(driver.SimulatedWait(0.5, false));
    EXPECT_GE(driver.now - start, 500u);

    // The pending stops belong to this test: they must not fire in a later one.
    QObject context;
    // A stop that arrives as an event ends a pumping wait...
    QTimer::singleShot(0, &context, [this] { driver.stopFlag = true; });
    // The result is false long before the thirty seconds are over, which shows that the stop was
    // delivered while the wait ran.
    EXPECT_FALSE(driver.SimulatedWait(30.0, true));
    // ...while one that does not pump never sees it.
    QTimer::singleShot(0, &context, [this] { driver.stopFlag = true; });
    EXPECT_TRUE(driver.SimulatedWait(0.2, false));
}

} // namespace

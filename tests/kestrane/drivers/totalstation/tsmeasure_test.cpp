// The total station measuring and pointing against a fake station over TCP
// and a pseudo-terminal: programs by rate and mode, lost lock while
// tracking, searching, locking in, faces and the position stream.
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"
#include "tslinkfixture.h"

#include <cmath>
#include <limits>

using Station = FakeGeoComStation;

namespace {

// Multiplying by this turns degrees into radians and dividing turns them back. Ten degrees gives
// 0.174532925, the horizontal angle the turn request carries in the go-and-measure test.
constexpr double kRadiansPerDegree = M_PI / 180.0;

} // namespace

// Adds nothing to the fixture. It gives these tests a suite name of their own, which the
// instantiation at the end of the file needs to run them over both links.
class TotalStationMeasureTest : public TotalStationLinkTest {};

// Each row puts the driver into a known state, makes one call and compares three things: the
// result, the exact requests sent and the program cached afterwards. The rates on either side of
// 2.0 and 5.0 pin down the limits: 1.99 picks program 1, 2.0 and 4.99 pick 0, and 5.0 picks 11.
// With target type 1 the rate no longer counts and program 3 is chosen.
TEST_P(TotalStationMeasureTest, TheProgramFollowsTheRateTheModeAndTheTarget) {
    Start();
    enum class Asked { Rate, Mode };
    // NaN fails every ordered comparison, so it falls through rate limits written as "less than".
    // The row for it expects the same program as a rate of 5.0, which is 11.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Asked asked;
        double value; // the rate, or the acquisition mode
        int targetType;
        // The program the driver believes the station runs, with -1 for none. When it equals the
        // one chosen, no request goes out, as the row with rate 1.0 and cached program 1 shows.
        int cachedBefore;
        bool result;
        // An empty list is a demand too: nothing may be sent. Modes 0 and 1 with nothing cached
        // move the cache from -1 to 11 without any request.
        QList<QByteArray> requests;
        int cachedAfter;
    } cases[] = {
        {"rate 1.99", Asked::Rate, 1.99, 0, -1, true, Lines({"%R1Q,17019:1\r\n"}), 1},
        {"rate 2.0", Asked::Rate, 2.0, 0, -1, true, Lines({"%R1Q,17019:0\r\n"}), 0},
        {"rate 4.99", Asked::Rate, 4.99, 0, -1, true, Lines({"%R1Q,17019:0\r\n"}), 0},
        {"rate 5.0", Asked::Rate, 5.0, 0, -1, true, Lines({"%R1Q,17019:11\r\n"}), 11},
        {"rate NaN", Asked::Rate, kNaN, 0, -1, true, Lines({"%R1Q,17019:11\r\n"}), 11},
        {"rate reflectorless", Asked::Rate, 1.0, 1, -1, true, Lines({"%R1Q,17019:3\r\n"}), 3},
        {"rate of the cached program", Asked::Rate, 1.0, 0, 1, true, {}, 1},
        {"mode 0, nothing cached", Asked::Mode, 0, 0, -1, true, {}, 11},
        {"mode 1, nothing cached", Asked::Mode, 1, 0, -1, true, {}, 11},
        {"mode 1 keeps the cached program", Asked::Mode, 1, 0, 0, true, {}, 0},
        {"mode 1 reflectorless", Asked::Mode, 1, 1, -1, true, Lines({"%R1Q,17019:3\r\n"}), 3},
        {"mode 4", Asked::Mode, 4, 0, -1, true, Lines({"%R1Q,17019:10\r\n"}), 10},
        {"mode 4 reflectorless", Asked::Mode, 4, 1, -1, true, Lines({"%R1Q,17019:6\r\n"}), 6},
        {"mode 12", Asked::Mode, 12, 0, -1, false, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cache is overwritten for each row so that rows don't lean on each other. Otherwise
        // "rate 4.99" would find program 0 left by "rate 2.0" and send nothing.
        driver->measurementProgram = c.cachedBefore;
        driver->targetType = c.targetType;
        station->ClearRequests();
        // Only the mode call assigns a result here, so rows that ask by rate must expect true.
        bool result = true;
        if (c.asked == Asked::Rate)
            driver->SetProgramForRate(c.value);
        else
            result = driver->SetHardwareAcquisitionMode(int(c.value));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(station->Requests(), c.requests);
        EXPECT_EQ(driver->measurementProgram, c.cachedAfter);
    }
    // A refused program is not cached.
    station->Script(17019, {Station::Reply(1)});
    // Program 6 differs from the 1 that a rate of 1.0 picks for a prism, so the driver has to send
    // the request and meet the refusal. Had 1 been cached, the check would pass without asking the
    // station.
    driver->measurementProgram = 6;
    driver->targetType = 0;
    driver->SetProgramForRate(1.0);
    EXPECT_EQ(driver->measurementProgram, 6);
}

// The script holds fifteen answers: a success, six losses, a success and seven losses. Fourteen
// calls use up all but the last loss, and the fifteenth call is the seventh loss in a row.
TEST_P(TotalStationMeasureTest, SevenLostLocksInARowWhileTrackingEndTheTracking) {
    Start();
    QList<Station::Answer> answers{Measured(10.0, 90.0, 5.0)};
    for (int i = 0; i < 6; ++i)
        answers.append(Station::Reply(GeoCom::kNoValidDistance));
    // This success has to set the count of losses back to zero. If the driver counted on across
    // it, the ninth call would already be the seventh loss and end the tracking inside the loop.
    answers.append(Measured(10.0, 90.0, 5.0));
    for (int i = 0; i < 7; ++i)
        answers.append(Station::Reply(GeoCom::kNoValidDistance));
    station->Script(2108, answers);
    // The flag is set directly, so the test sends none of the requests that starting to track
    // would need.
    driver->tracking = true;
    Vector observation;
    // A success, six losses, a success and six losses keep the tracking.
    for (int i = 0; i < 14; ++i)
        driver->GetSimpleMea(observation, false, false);
    EXPECT_TRUE(driver->tracking);
    EXPECT_TRUE(driver->status.onRetro);
    // Forgets the first fourteen measurements, so that the list below shows only what the decisive
    // loss sets off.
    station->ClearRequests();
    EXPECT_FALSE(driver->GetSimpleMea(observation, false, false));
    EXPECT_FALSE(driver->tracking);
    // The order is part of the check: the failed measurement comes first, and the requests that
    // wind the tracking down follow in this sequence.
    EXPECT_EQ(station->Requests(),
              Lines({"%R1Q,2108:15000,1\r\n", "%R1Q,18007:0\r\n", "c\r\n", "%R1Q,9029:0,0,0\r\n",
                     "%R1Q,1059:0\r\n", "%R1Q,2008:3,1\r\n", "%R1Q,1004:1\r\n"}));
    EXPECT_EQ(callback.CallsOf(QStringLiteral("UpdateVXIRCStatusFlag")).last().args,
              (QStringList{QStringLiteral("false"), QStringLiteral("2")}));
}

// The observation holds distance, horizontal angle and vertical angle in x, y and z. The station's
// 10 degrees become 360 - 10 = 350 in y, while storedHorizontal keeps the station's own 10.
TEST_P(TotalStationMeasureTest, AValidDistanceReportsTheHorizontalAngleNegated) {
    Start();
    station->Script(2108, {Measured(10.0, 80.0, 5.0)});
    Vector observation;
    ASSERT_TRUE(driver->GetSimpleMea(observation, false, false));
    EXPECT_NEAR(observation.x, 5.0, 1e-9);
    EXPECT_NEAR(observation.y, 350.0, 1e-6);
    EXPECT_NEAR(observation.z, 80.0, 1e-6);
    EXPECT_NEAR(driver->storedHorizontal, 10.0, 1e-6);
    EXPECT_TRUE(driver->status.validDistance);
    // A zero distance is no measurement.
    station->Script(2108, {Measured(10.0, 80.0, 0.0)});
    driver->status.validDistance = false;
    // Starts with values no measurement here would give, so that a rejected distance written into
    // the vector anyway would show as x = 0 instead of 1.
    Vector untouched(1.0, 2.0, 3.0);
    EXPECT_FALSE(driver->GetSimpleMea(untouched, false, false));
    EXPECT_EQ(untouched.x, 1.0);
}

TEST_P(TotalStationMeasureTest, GoAndMeasureTurnsMeasuresAndHandsThePointOver) {
    // 2 m out at 350 degrees counter-clockwise: the station turns to 10.
    const Vector target(2.0 * std::cos(-10.0 * kRadiansPerDegree),
                        2.0 * std::sin(-10.0 * kRadiansPerDegree), 0.0);
    // The angles travel as radians with nine decimals: 10 degrees is 0.174532925, and the target's
    // height of 0 makes the vertical angle 90 degrees, 1.570796327. The text is compared byte for
    // byte, so a change in the number format fails the test as well.
    const QList<QByteArray> turn = Lines({"%R1Q,9027:0.174532925,1.570796327,0,0,0\r\n"});
    const QList<QByteArray> adjust =
        Lines({"%R1Q,18005:1\r\n", "%R1Q,9040:\r\n", "%R1Q,9037:0.080000,0.080000,0\r\n"});
    const QList<QByteArray> measure = Lines({"%R1Q,2008:1,1\r\n", "%R1Q,2108:15000,1\r\n"});
    // Expected after a failed fine adjustment as well as after a good one, but not after a refused
    // turn, where the adjustment was never begun.
    const QList<QByteArray> release = Lines({"%R1Q,18005:0\r\n"});
    const QList<QByteArray> relock = Lines({"%R1Q,18007:1\r\n", "%R1Q,6021:\r\n"});
    const struct {
        const char* name;
        bool atr;
        bool locked;
        int turnCode;   // the station's answer to the turn
        int adjustCode; // and to the fine adjustment
        bool result;
        QList<QByteArray> requests;
    } cases[] = {
        {"without ATR", false, false, 0, 0, true, turn + measure},
        {"with ATR", true, false, 0, 0, true, turn + adjust + measure + release},
        {"locked: the lock is taken again", true, true, 0, 0, true,
         turn + adjust + measure + release + relock},
        {"fine adjustment failed", true, false, 0, 1, false, turn + adjust + release},
        {"turn refused", true, false, 1, 0, false, turn},
    };
    Start();
    // One answer serves the three rows that measure, so the test relies on the station repeating
    // the last answer of a script.
    station->Script(2108, {Measured(10.0, 90.0, 2.0)});
    // The answer "1" reports a lock already held, so taking the lock again in the locked row stops
    // after this question and sends no search.
    station->Script(6021, {Station::Reply(0, "1")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        station->Script(9027, {Station::Reply(c.turnCode)});
        station->Script(9037, {Station::Reply(c.adjustCode)});
        driver->atr = c.atr;
        driver->locked = c.locked;
        // Set before the call so that a failed adjustment can be seen to clear it.
        driver->status.validDistance = true;
        // The callback counts over the whole test, so each row compares against the count from
        // just before its own call.
        const int handed = callback.Count(QStringLiteral("OnDataReady"));
        station->ClearRequests();
        EXPECT_EQ(driver->RuvavGoAndMeasure(target, 2.0, 20.0), c.result);
        EXPECT_EQ(station->Requests(), c.requests);
        EXPECT_EQ(callback.Count(QStringLiteral("OnDataReady")), handed + (c.result ? 1 : 0));
        // After a failed row lastPoints would still hold the points of an earlier one, so the
        // values are looked at only when a hand-over is expected.
        if (c.result) {
            const Vector dhv = callback.lastPoints.GetAt(0)->dhv;
            EXPECT_NEAR(dhv.x, 2.0, 1e-9);
            EXPECT_NEAR(dhv.y, 350.0, 1e-6);
            EXPECT_NEAR(dhv.z, 90.0, 1e-6);
        } else if (c.turnCode == 0) {
            // Reached only when the turn succeeded and the adjustment failed. For a refused turn
            // the test leaves open what becomes of the flag.
            EXPECT_FALSE(driver->status.validDistance);
        }
    }
}

TEST_P(TotalStationMeasureTest, ClearingTheDistanceWaitsASecondBeforeItsReply) {
    Start();
    // Set by hand so that the call can be seen to drop the lock.
    driver->locked = true;
    const quint32 before = clock.Peek();
    EXPECT_TRUE(driver->ClearDistance());
    // The wait is measured on the test clock. The unsigned difference stays right even if the
    // counter wraps between the two readings.
    EXPECT_GE(clock.Peek() - before, 1000u);
    EXPECT_FALSE(driver->locked);
    // Refused, it still counts as done.
    station->Script(2008, {Station::Reply(1)});
    EXPECT_TRUE(driver->ClearDistance());
    // The requests were not cleared between the two calls, so the list also proves that the
    // refused request was sent once and not repeated.
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,2008:3,1\r\n", "%R1Q,2008:3,1\r\n"}));
}

TEST_P(TotalStationMeasureTest, ASearchLockSendsHalfTheSearchTime) {
    Start();
    EXPECT_TRUE(driver->ADMSearchLock(10.0, 5.0, 7));
    const QList<QByteArray> requests = station->Requests();
    // Stops the test here if the list is too short, since the checks below index up to
    // requests[4].
    ASSERT_GE(requests.size(), 5);
    // Half of the 7 passed in goes out as 3, with the fraction dropped. The other two arguments
    // become radians: 10 degrees is 0.174533 and 5 degrees is 0.087266.
    EXPECT_EQ(requests.mid(0, 3), Lines({"%R1Q,2008:3,1\r\n", "%R1Q,9011:3.000000,3.000000,0\r\n",
                                         "%R1Q,9041:0.174533,0.087266\r\n"}));
    EXPECT_EQ(requests[3], QByteArray("%R1Q,9040:\r\n"));
    // Only the request code is compared, which leaves the arguments of this search open.
    EXPECT_EQ(FakeGeoComStation::RpcOf(requests[4]), 9029);
    // Without ATR the lock is taken as it is.
    driver->deviceTypeBits &= ~RuvavTotalStationLowLevel::kAtrBit;
    station->ClearRequests();
    EXPECT_TRUE(driver->ADMSearchLock(10.0, 5.0, 7));
    EXPECT_TRUE(station->Requests().isEmpty());
}

TEST_P(TotalStationMeasureTest, ASearchWindowFallsBackAndAnUnansweredSearchIsAborted) {
    Start();
    // The refusal stays in force for both searches below. It makes the driver go on to request
    // 9029 with its own window of 0.08 by 0.08, and that fallback succeeding is enough for Search
    // to return true without a message box.
    station->Script(9040, {Station::Reply(1)});
    EXPECT_TRUE(driver->Search(2));
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,9040:\r\n", "%R1Q,9029:0.080000,0.080000,0\r\n"}));
    EXPECT_TRUE(boxes.Boxes().isEmpty());

    station->ClearRequests();
    station->Script(9029, {Station::NoReply()});
    EXPECT_FALSE(driver->Search(2));
    // The abort may reach the station after Search has returned, so events are delivered until it
    // shows up or five seconds pass.
    EXPECT_TRUE(Deliver([&] { return station->Requests().contains("c\r\n"); }));
    EXPECT_EQ(station->Requests().mid(1, 1), Lines({"%R1Q,9029:0.080000,0.080000,0\r\n"}));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Search"));
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("No Target Found."));
    EXPECT_EQ(driver->measuringState, RuvavTotalStationLowLevel::stateIdle);
    EXPECT_FALSE(driver->status.validDistance);
}

// The first two rows must settle the matter without asking the station at all. In the others the
// answer to 6021 decides: "1" or return code 1284 is enough for success, "0" leads on to the
// search and the lock, and an unreadable line fails without further requests.
TEST_P(TotalStationMeasureTest, LockingInAsksTheLockStateFirst) {
    Start();
    const struct {
        const char* name;
        int targetType;
        int reflectorKind;
        QList<Station::Answer> lockState;
        bool result;
        QList<QByteArray> requests;
    } cases[] = {
        {"reflectorless", 1, 1, {Station::Reply(0, "0")}, true, {}},
        {"tape", 0, 2, {Station::Reply(0, "0")}, false, {}},
        {"return code 1284", 0, 1, {Station::Reply(1284)}, true, Lines({"%R1Q,6021:\r\n"})},
        {"locked already", 0, 1, {Station::Reply(0, "1")}, true, Lines({"%R1Q,6021:\r\n"})},
        {"a line that is no reply",
         0,
         1,
         {Station::Raw("garbage\r\n")},
         false,
         Lines({"%R1Q,6021:\r\n"})},
        {"not locked",
         0,
         1,
         {Station::Reply(0, "0")},
         true,
         Lines({"%R1Q,6021:\r\n", "%R1Q,9040:\r\n", "%R1Q,9037:0.080000,0.080000,0\r\n",
                "%R1Q,9013:\r\n"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver->targetType = c.targetType;
        driver->reflectorKind = c.reflectorKind;
        // Cleared for each row, so the check after the loop speaks for the last row alone: taking
        // a new lock sets the flag again.
        driver->status.validDistance = false;
        station->Script(6021, c.lockState);
        station->ClearRequests();
        EXPECT_EQ(driver->LockIn(), c.result);
        EXPECT_EQ(station->Requests(), c.requests);
    }
    EXPECT_TRUE(driver->status.validDistance);
    // No reply, last: the request left unanswered is owed until the link is
    // reset, and an answer that could be its own is taken by no request.
    driver->targetType = 0;
    driver->reflectorKind = 1;
    station->Script(6021, {Station::NoReply()});
    station->ClearRequests();
    EXPECT_FALSE(driver->LockIn());
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,6021:\r\n"}));
}

TEST_P(TotalStationMeasureTest, TheFaceIsNamedOnlyWhenRead) {
    const struct {
        Station::Answer answer;
        bool result;
        const char* face;
    } cases[] = {
        {Station::Reply(0, "0"), true, "Face 1"},
        {Station::Reply(0, "1"), true, "Face 2"},
        {Station::Reply(1), false, "unchanged"},
    };
    Start();
    for (const auto& c : cases) {
        station->Script(2026, {c.answer});
        // A marker the driver would never write by itself. The refused row expects it back, which
        // proves that the output is left alone on failure.
        QString face = QStringLiteral("unchanged");
        EXPECT_EQ(driver->GetCurrentFace(face), c.result);
        EXPECT_EQ(face, QString::fromLatin1(c.face));
    }
}

TEST_P(TotalStationMeasureTest, TheBackFaceShotIsConfirmedOnlyReflectorless) {
    Start();
    driver->targetType = 0;
    EXPECT_TRUE(driver->ConfirmBackFaceShot());
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    driver->targetType = 1;
    for (int answer : {IDOK, IDCANCEL}) {
        // Lives for one round of the loop, so each answer has its own script and its own record
        // holding exactly one box.
        MessageBoxScript asked({answer});
        EXPECT_EQ(driver->ConfirmBackFaceShot(), answer == IDOK);
        ASSERT_EQ(asked.Boxes().size(), 1);
        EXPECT_EQ(asked.Boxes()[0].text,
                  QStringLiteral("Site the back face shot.\n\nOk to continue."));
        EXPECT_EQ(asked.Boxes()[0].caption, QStringLiteral("Measuring"));
    }
    // The target type is still 1 here, so it is this switch alone that lets the shot through
    // without a question.
    driver->pauseDuringTwoFace = false;
    EXPECT_TRUE(driver->ConfirmBackFaceShot());
}

// ---- The position stream ---------------------------------------------------------

class TotalStationStreamTest : public TotalStationLinkTest {
protected:
    // Starts the driver with only the stream timer left to run.
    void StartStreaming() {
        Start();
        window = driver->Messenger();
        // With the driver's other timers gone, TimerPeriods lists the stream timer alone and the
        // tests can compare it with a single period.
        window->StopTimers();
    }
    // Drains the event queue before counting, so that a hand-over still waiting there is included.
    // The count runs from the start of the test unless the recorded calls are cleared.
    int Handed() {
        Drain();
        return callback.Count(QStringLiteral("OnDataReady"));
    }

    // Null until StartStreaming has run. It is borrowed from the driver and must not be used once
    // the driver is gone.
    RuvavTotalStationWindowsMessenger* window = nullptr;
};

TEST_P(TotalStationStreamTest, ATemporalScanTakesItsPointsAtTheRate) {
    StartStreaming();
    station->Script(2108, {Measured(10.0, 90.0, 5.0)});
    ASSERT_TRUE(driver->MeasureTemporalScan(5.0, 1, 3, false));
    EXPECT_EQ(driver->measuringState, RuvavTotalStationLowLevel::stateStreaming);
    // The first point is taken after a fixed second, whatever the rate. Only then does the timer
    // change to the period of the rate, 1000 / 5.0 = 200 ms.
    EXPECT_EQ(TimerPeriods(window), QList<int>{1000});
    ASSERT_TRUE(FireTimerWithPeriod(window, 1000));
    EXPECT_EQ(Handed(), 1);
    EXPECT_EQ(TimerPeriods(window), QList<int>{200});
    ASSERT_TRUE(FireTimerWithPeriod(window, 200));
    EXPECT_EQ(Handed(), 2);
    // Two of the three points have been handed over, so the end must not be reported yet.
    EXPECT_EQ(callback.Count(QStringLiteral("OnScanEnded")), 0);
    ASSERT_TRUE(FireTimerWithPeriod(window, 200));
    EXPECT_EQ(Handed(), 3);
    EXPECT_EQ(driver->measuringState, RuvavTotalStationLowLevel::stateIdle);
    EXPECT_TRUE(TimerPeriods(window).isEmpty());
    // The limit ended the stream, and whoever started it learns so.
    EXPECT_EQ(callback.Count(QStringLiteral("OnScanEnded")), 1);
    const Vector dhv = callback.lastPoints.GetAt(0)->dhv;
    EXPECT_NEAR(dhv.y, 350.0, 1e-6);
}

TEST_P(TotalStationStreamTest, ASpatialScanSpacesItsPointsInMetres) {
    // Two observations at 10 m whose horizontal angles lie 0.3 m apart on
    // the ground, though their angles differ by more than a degree.
    const double apart = 2.0 * std::asin(0.015) / kRadiansPerDegree;
    // The chord between the observations is 2 * 10 * 0.015 = 0.3 m. At a spacing of 0.25 the
    // second point is far enough away and is kept; at 0.5 it is dropped. The angle between them is
    // about 1.72 degrees, so a driver that compared degrees would wrongly keep it in both rows.
    const struct {
        double spacing;
        int handed;
    } cases[] = {{0.25, 2}, {0.5, 1}};
    StartStreaming();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        // Starts the counts at zero again, so that Handed gives the points of this row alone.
        callback.calls.clear();
        driver->status.validDistance = true;
        station->Script(2108, {Measured(0.0, 90.0, 10.0), Measured(apart, 90.0, 10.0)});
        // Half a point a second: the test fires the window's timers before
        // any of them falls due by itself.
        ASSERT_TRUE(driver->MeasureSpatialScan(c.spacing, 0.5, 1, 0, false));
        EXPECT_EQ(TimerPeriods(window), QList<int>{1000});
        ASSERT_TRUE(FireTimerWithPeriod(window, 1000));
        EXPECT_EQ(Handed(), 1);
        EXPECT_EQ(TimerPeriods(window), QList<int>{2000});
        ASSERT_TRUE(FireTimerWithPeriod(window, 2000));
        EXPECT_EQ(Handed(), c.handed);
        // Kept or not, the stream goes on at its period.
        EXPECT_EQ(TimerPeriods(window), QList<int>{2000});
        EXPECT_EQ(driver->measuringState, RuvavTotalStationLowLevel::stateStreaming);
        driver->Stop(2);
        // The next row expects the 1000 ms timer to be the only one, so the stream timer must not
        // outlive this row.
        window->KillTimer(RuvavTotalStationLowLevel::kStreamTimer);
    }
}

TEST_P(TotalStationStreamTest, ALostBeamEndsTheStreamWithoutANewTimer) {
    StartStreaming();
    station->Script(2108, {Station::Reply(GeoCom::kNoValidDistance)});
    station->Script(6021, {Station::Reply(0, "0")});
    ASSERT_TRUE(driver->MeasureTemporalScan(5.0, 1, 3, false));
    station->ClearRequests();
    // The later scans are checked against this same count, so one report in total is allowed
    // across all three.
    const int broken = callback.Count(QStringLiteral("OnBeamBroken"));
    ASSERT_TRUE(FireTimerWithPeriod(window, 1000));
    EXPECT_EQ(callback.Count(QStringLiteral("OnBeamBroken")), broken + 1);
    EXPECT_TRUE(TimerPeriods(window).isEmpty());
    // The state still says streaming although no timer runs, so the state alone does not tell
    // whether more points will come.
    EXPECT_EQ(driver->measuringState, RuvavTotalStationLowLevel::stateStreaming);
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,2008:1,1\r\n", "%R1Q,2108:15000,1\r\n",
                                          "%R1Q,6021:\r\n", "%R1Q,1004:1\r\n"}));
    // Still locked, the stream goes on.
    station->Script(6021, {Station::Reply(0, "1")});
    // Starts a new scan although the state was left at streaming, so a lost beam must not block
    // the next start.
    ASSERT_TRUE(driver->MeasureTemporalScan(5.0, 1, 3, false));
    ASSERT_TRUE(FireTimerWithPeriod(window, 1000));
    EXPECT_EQ(TimerPeriods(window), QList<int>{200});
    EXPECT_EQ(callback.Count(QStringLiteral("OnBeamBroken")), broken + 1);
    // A lock state that does not come is not the station's word that the
    // beam is lost: no report, no laser, the stream goes on.
    station->Script(6021, {Station::NoReply()});
    ASSERT_TRUE(driver->MeasureTemporalScan(5.0, 1, 3, false));
    station->ClearRequests();
    ASSERT_TRUE(FireTimerWithPeriod(window, 1000));
    EXPECT_EQ(TimerPeriods(window), QList<int>{200});
    EXPECT_EQ(callback.Count(QStringLiteral("OnBeamBroken")), broken + 1);
    // Request 1004 went out when the station reported the lock as gone. Its absence here shows
    // that silence is handled differently from the answer "0".
    EXPECT_EQ(station->RequestCount(1004), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, TotalStationMeasureTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty),
                         [](const auto& info) {
                             // The returned text becomes the last part of the test name.
                             // GoogleTest wants these names unique and free of punctuation, so a
                             // new link type needs a name of its own here.
                             return info.param == Station::Link::Tcp ? std::string("Tcp")
                                                                     : std::string("Pty");
                         });
// An instantiation covers one suite only, so the stream tests need their own to run over both
// links.
INSTANTIATE_TEST_SUITE_P(Links, TotalStationStreamTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty),
                         [](const auto& info) {
                             return info.param == Station::Link::Tcp ? std::string("Tcp")
                                                                     : std::string("Pty");
                         });

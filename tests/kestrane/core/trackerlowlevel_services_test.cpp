// The services of the driver base: the air's refractive indices, rounding,
// the stability and no-move waits, the simulated pause, level-data range
// checks, position updates, beam state, reflectors and the forwarders.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/devices/weathermanualinputdlg.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "support/kestrane/recordingcallback.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_measurement.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <deque>
#include <optional>

namespace {

// The ADM index comes out above the IFM index in each row. The expected values carry twelve
// decimals, so the 1e-11 tolerance allows for their rounding but still catches a change in the
// eleventh decimal or so.
TEST(TrackerLowLevelServices, RefractiveIndicesOfTheAir) {
    const struct {
        double t, p, h;
        double nIFM, nADM;
    } cases[] = {{20.0, 760.0, 50.0, 1.000271307188, 1.000275060278},
                 {0.0, 760.0, 0.0, 1.000291746702, 1.000295783866},
                 {30.0, 700.0, 80.0, 1.000240675195, 1.000243974650},
                 {-10.0, 800.0, 20.0, 1.000318782338, 1.000323204326}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // The function is handed local copies of the inputs, so the row still holds the original
        // values to compare with after the call.
        double t = c.t, p = c.p, h = c.h, nIFM = 0.0, nADM = 0.0;
        TrackerLowLevel::CalcRefractiveIndices(t, p, h, nIFM, nADM);
        EXPECT_NEAR(nIFM, c.nIFM, 1e-11);
        EXPECT_NEAR(nADM, c.nADM, 1e-11);
        // The inputs stay as they were.
        EXPECT_EQ(t, c.t);
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(h, c.h);
    }
}

TEST(TrackerLowLevelServices, RoundToPrecision) {
    // Positive digits count decimals and negative ones count places left of the point: 17999.0
    // with -4 is 1.7999 ten-thousands, which rounds to 2 and gives 20000. A half goes up, not away
    // from zero: 12.5 becomes 13 (1250 to 1300), while -12.5 becomes -12 (-1.25 to -1.2). Four
    // places either way is the limit. With 5, -5 or 99 the value comes back unrounded.
    const struct {
        double value;
        int digits;
        double rounded;
    } cases[] = {{1.23456, 2, 1.23},     {1.23556, 2, 1.24},     {1.23456, 4, 1.2346},
                 {1.5, 0, 2.0},          {-1.25, 1, -1.2},       {1234.5, -1, 1230.0},
                 {1250.0, -2, 1300.0},   {17999.0, -4, 20000.0}, {1.23456, 5, 1.23456},
                 {1.23456, -5, 1.23456}, {-7.7, 99, -7.7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.digits);
        EXPECT_NEAR(TrackerLowLevel::RoundToPrecision(c.value, c.digits), c.rounded, 1e-12);
    }
}

// A driver whose positions come from a script. Each poll moves the clock
// on by a tenth of a second.
class ScriptedDriver : public TrackerLowLevel {
public:
    using TrackerLowLevel::TrackerLowLevel;

    // Each poll counts itself, advances the clock and applies a due stop before it looks at the
    // script, so a failed poll also costs 100 ms. On failure dhv is left untouched. A failed entry
    // does not replace the last good position, so a script that ends in a failure goes on with the
    // position before it.
    bool PollPosition(Vector& dhv, bool flag) override {
        ++polls;
        lastPollFlag = flag;
        now += 100;
        // Zero means that no stop is planned. The stop is raised inside the poll, which still
        // delivers its position, so the waiting code has to notice the flag afterwards.
        if (stopAfterPolls && polls >= stopAfterPolls)
            stopFlag = true;
        // The entry is copied out before pop_front, which destroys the element in the deque. With
        // an empty script and no last position, next stays empty and the poll fails.
        std::optional<Vector> next = positions.empty() ? last : positions.front();
        if (!positions.empty())
            positions.pop_front();
        if (!next)
            return false;
        last = *next;
        dhv = *next;
        return true;
    }
    bool IsTotalStation() override { return totalStation; }
    bool IsTrackingOn() override { return trackingOn; }
    // The new state is kept, so a later IsTrackingOn answers with it. The counter therefore shows
    // whether a caller asks before it switches.
    bool ToggleTracking(bool on) override {
        ++trackingToggles;
        trackingOn = on;
        return true;
    }
    // The values that the caller put into both flags are recorded before they are overwritten, so
    // a test can check what a driver that leaves them alone would report. The readings are filled
    // in even when nivelRead makes the call fail.
    bool ReadNivel(double& x, double& y, bool& accurate, bool& outOfRange) override {
        readNivelPresets = {accurate, outOfRange};
        x = 1.5;
        y = -2.5;
        accurate = nivelAccurate;
        outOfRange = nivelOutOfRange;
        return nivelRead;
    }

    // Positions to answer in turn; nullopt is a failed poll. The last
    // answer repeats once they are used up.
    std::deque<std::optional<Vector>> positions;
    std::optional<Vector> last;
    int polls = 0;
    int stopAfterPolls = 0;
    bool lastPollFlag = false;
    // Milliseconds, served as the tick count by the fixture's clock source. Unless a test installs
    // another source, time passes only when PollPosition is called, which makes durations exact
    // and independent of the machine.
    quint32 now = 1000;
    bool totalStation = false;
    bool trackingOn = false;
    int trackingToggles = 0;
    bool nivelRead = true;
    bool nivelAccurate = true;
    bool nivelOutOfRange = false;
    std::pair<bool, bool> readNivelPresets;
};

class TrackerLowLevelWaits : public ::testing::Test {
protected:
    // The source reads driver.now afresh at each call, so time follows the polls. Both status
    // flags are needed before a stability wait will poll at all. Tests of a refusal switch them
    // off again.
    void SetUp() override {
        Clock::SetTickSource([this] { return driver.now; });
        driver.status.started = true;
        driver.status.validDistance = true;
    }
    // The tick source is process-wide and its lambda holds a pointer to this fixture, so it must
    // be dropped before the fixture is destroyed.
    void TearDown() override { Clock::SetTickSource({}); }

    // The tolerance is a distance in metres: at 3 m, a turn of 0.1 degrees moves the target about
    // 5 mm, which breaks a tolerance of 0.001.
    bool Stable(double seconds, double tolerance) {
        return driver.IsPositionStable(seconds, tolerance);
    }
    // WaitForMove returns true when the target kept still for the whole time and false when it
    // moved, so the helper is named for that result. The tolerance here is in degrees and applies
    // to the two angles, not to the distance.
    bool NoMove(double seconds, double tolerance) { return driver.WaitForMove(seconds, tolerance); }
    // The reference position is shared by every driver for the life of the
    // program: settle it on a position first.
    void SettleOn(const Vector& dhv) {
        // A single entry is enough, because the driver repeats its last answer for as long as the
        // wait polls.
        driver.positions.assign(1, dhv);
        // The first wait may fail because the reference still comes from an earlier test. That
        // failure makes the new position the reference, so a second wait has to succeed. The tight
        // tolerance keeps the leftover difference far below those used in the tests.
        if (!Stable(0.2, 0.0001)) {
            ASSERT_TRUE(Stable(0.2, 0.0001));
        }
        // Settling polls and may report a move, so both records are cleared to let a test count
        // only its own polls and calls.
        driver.polls = 0;
        callback.calls.clear();
    }

    RecordingCallBack callback;
    // Declared after the callback whose address it takes, so it is built after it and destroyed
    // before it.
    ScriptedDriver driver{&callback};
};

// Each row breaks just one of the three conditions. The poll count of zero shows that the refusal
// comes before the first poll and not from a poll that failed.
TEST_F(TrackerLowLevelWaits, StabilityIsRefusedAtOnceWithoutAPositionToRead) {
    const struct {
        const char* why;
        bool started, valid, stop;
    } cases[] = {{"not started", false, true, false},
                 {"no valid distance", true, false, false},
                 {"stop requested", true, true, true}};
    // One driver serves all rows, so each row sets all three conditions again and nothing carries
    // over from the row before.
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

// The wait must not report success early. At 100 ms a poll, one second takes ten polls, and the
// upper bound leaves room for one more.
TEST_F(TrackerLowLevelWaits, AStillTargetIsStableAfterTheWholeWindow) {
    const Vector here(3.0, 45.0, 80.0);
    SettleOn(here);
    const quint32 start = driver.now;
    EXPECT_TRUE(Stable(1.0, 0.0005));
    EXPECT_GE(driver.now - start, 1000u);
    EXPECT_LE(driver.now - start, 1100u);
    EXPECT_EQ(callback.Count("OnPosUpdate"), 0);
}

TEST_F(TrackerLowLevelWaits, AMoveMakesTheNewReferenceAndIsReported) {
    SettleOn(Vector(3.0, 45.0, 80.0));
    const Vector moved(3.0, 45.1, 80.0); // about 5 mm away
    // At 3 m the second position is about 5 micrometres off and passes the 1 mm tolerance, while
    // the third is about 5 mm off and ends the wait. That gives exactly three polls and no wait
    // for the rest of the second.
    driver.positions = {Vector(3.0, 45.0, 80.0), Vector(3.0, 45.0001, 80.0), moved};
    EXPECT_FALSE(Stable(1.0, 0.001));
    EXPECT_EQ(driver.polls, 3);
    // This has to be an assertion, since the first recorded call is indexed further down.
    ASSERT_EQ(callback.Count("OnPosUpdate"), 1);
    // In the host's convention: inches, horizontal angle negated.
    EXPECT_NEAR(callback.lastPosUpdate.x, 3.0 / 0.0254, 1e-9);
    EXPECT_NEAR(callback.lastPosUpdate.y, -45.1, 1e-12);
    // The first argument is the position, already checked by value with a tolerance, so only the
    // two flags after it are compared as text.
    EXPECT_EQ(callback.CallsOf("OnPosUpdate")[0].args.mid(1), (QStringList{"true", "true"}));
    // Staying at the new place is stable.
    EXPECT_TRUE(Stable(0.5, 0.001));
}

TEST_F(TrackerLowLevelWaits, ATargetJitteringAcrossZeroIsStill) {
    SettleOn(Vector(5.0, 359.9996, 90.0));
    driver.positions = {Vector(5.0, 0.0004, 90.0), Vector(5.0, 359.9998, 90.0),
                        Vector(5.0, 0.0001, 90.0)};
    EXPECT_TRUE(Stable(1.0, 0.001));
    EXPECT_EQ(callback.Count("OnPosUpdate"), 0);
}

TEST_F(TrackerLowLevelWaits, AFailedPollStartsTheWindowAgain) {
    const Vector here(2.0, 10.0, 70.0);
    SettleOn(here);
    // Polls 1 and 2 succeed and poll 3 fails. Polls 4 to 8 then add the 500 ms of the window,
    // counted from the failed poll. A failure therefore delays the result but does not end the
    // wait, unlike in the no-move wait.
    driver.positions = {here, here, std::nullopt, here};
    EXPECT_TRUE(Stable(0.5, 0.001));
    // Three polls before the failure count for nothing; five after it fill
    // the window.
    EXPECT_EQ(driver.polls, 8);
}

TEST_F(TrackerLowLevelWaits, AStopEndsTheStabilityWait) {
    SettleOn(Vector(2.0, 10.0, 70.0));
    // The stop comes with the third poll, 300 ms into a window of five seconds. The count of three
    // shows that the flag is looked at before another poll is made.
    driver.stopAfterPolls = 3;
    EXPECT_FALSE(Stable(5.0, 0.001));
    EXPECT_EQ(driver.polls, 3);
}

TEST_F(TrackerLowLevelWaits, ALostDistanceEndsTheStabilityWait) {
    SettleOn(Vector(2.0, 10.0, 70.0));
    // The timer fires only when events are processed, so this passes only if the wait pumps events
    // and looks at the distance flag again while it runs. Otherwise the still target would count
    // as stable after five simulated seconds.
    QTimer::singleShot(0, [this] { driver.status.validDistance = false; });
    EXPECT_FALSE(Stable(5.0, 0.001));
}

TEST_F(TrackerLowLevelWaits, ATotalStationTracksWhileItWaits) {
    SettleOn(Vector(2.0, 10.0, 70.0));
    // Switched on only after settling, so that the settling waits do not run as those of a total
    // station.
    driver.totalStation = true;
    EXPECT_TRUE(Stable(0.3, 0.001));
    EXPECT_EQ(driver.trackingToggles, 1);
    // Tracking is still on from the first wait, so the second must find it on and leave it alone.
    // The count stays at one.
    EXPECT_TRUE(Stable(0.3, 0.001));
    EXPECT_EQ(driver.trackingToggles, 1);
}

TEST_F(TrackerLowLevelWaits, NoMoveIsRefusedWhenNotStartedOrStopped) {
    driver.status.started = false;
    EXPECT_FALSE(NoMove(1.0, 0.01));
    // The first condition is restored, so that only the stop flag can be the cause of the second
    // refusal.
    driver.status.started = true;
    driver.stopFlag = true;
    EXPECT_FALSE(NoMove(1.0, 0.01));
    EXPECT_EQ(driver.polls, 0);
}

// The horizontal difference is taken the short way round: from 0.002 to 359.998 is 0.004 degrees
// and still within 0.01, while 359.5 is 0.502 degrees back and counts as a move. The last row goes
// from 4 m to 9 m at the same angles and is still, because distance plays no part.
TEST_F(TrackerLowLevelWaits, NoMoveSeesMovesEitherWayAndIgnoresTheZeroCrossing) {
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
        // The first position becomes the reference, the second confirms it and the third is the
        // one under test, repeated for the rest of the wait if it is not a move.
        driver.positions = {start, start, c.then};
        // The remembered answer is cleared so that each row starts like a new driver, with nothing
        // left from the row before.
        driver.last.reset();
        driver.polls = 0;
        EXPECT_EQ(NoMove(1.0, 0.01), c.still);
        EXPECT_TRUE(driver.lastPollFlag);
        // A still target takes one poll for the reference and ten more of 100 ms to fill the
        // second, eleven in all. A move is seen at the third poll and ends the wait there.
        EXPECT_EQ(driver.polls, c.still ? 11 : 3);
    }
}

// This wait does not try again: a failed poll ends it, whether it is the very first one or comes
// after good positions.
TEST_F(TrackerLowLevelWaits, NoMoveFailsWithoutAPosition) {
    driver.positions = {std::nullopt};
    EXPECT_FALSE(NoMove(1.0, 0.01));
    EXPECT_EQ(driver.polls, 1);
    const Vector here(4.0, 10.0, 80.0);
    driver.positions = {here, here, std::nullopt};
    driver.polls = 0;
    EXPECT_FALSE(NoMove(1.0, 0.01));
    EXPECT_EQ(driver.polls, 3);
}

// The delays are off unless a test turns them on. The call then returns true even with a stop and
// an abort pending, and clears both, so old flags cannot end whatever comes next.
TEST_F(TrackerLowLevelWaits, SimulatedWaitReturnsAtOnceWithoutDelays) {
    driver.stopFlag = true;
    driver.abortFlag = true;
    const quint32 start = driver.now;
    EXPECT_TRUE(driver.SimulatedWait(10.0, true));
    // Nothing polls here, so this clock stands still, and a wait that only watched it would never
    // come to an end.
    EXPECT_EQ(driver.now, start);
    EXPECT_FALSE(driver.stopFlag);
    EXPECT_FALSE(driver.abortFlag);
}

TEST_F(TrackerLowLevelWaits, SimulatedWaitLastsItsTimeAndEndsOnAStop) {
    // Needed for the wait to last at all; with the delays removed it would return at once, as in
    // the test before.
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
    EXPECT_FALSE(driver.SimulatedWait(30.0, true));
    // ...while one that does not pump never sees it.
    QTimer::singleShot(0, &context, [this] { driver.stopFlag = true; });
    // True also shows that the stop which ended the wait before does not carry over into this one.
    // The new stop is still queued when this returns, and it is dropped with the context object.
    EXPECT_TRUE(driver.SimulatedWait(0.2, false));
}

// The accuracy flag is judged before the range flag: the last row sets both problems and still
// gets the question about accuracy, not the notice about range. Only the accuracy question lets
// the user go on. A failed read returns false without showing a box.
TEST(TrackerLowLevelServices, LevelDataRange) {
    const struct {
        const char* what;
        bool read, accurate, outOfRange;
        QList<int> answers;
        bool result;
        QString box;
    } cases[] = {
        {"read fails", false, true, false, {}, false, ""},
        {"in range", true, true, false, {}, true, ""},
        {"out of measurable range",
         true,
         true,
         true,
         {},
         false,
         "Level Data OUT OF MEASURABLE RANGE.\nYou must re-level, and try again."},
        {"inaccurate, used",
         true,
         false,
         false,
         {IDYES},
         true,
         "Level Data OUT OF ACCURATE RANGE.\nUse data anyway?"},
        {"inaccurate, refused",
         true,
         false,
         true,
         {IDNO},
         false,
         "Level Data OUT OF ACCURATE RANGE.\nUse data anyway?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingCallBack callback;
        ScriptedDriver driver(&callback);
        driver.nivelRead = c.read;
        driver.nivelAccurate = c.accurate;
        driver.nivelOutOfRange = c.outOfRange;
        MessageBoxScript boxes(c.answers);
        double x = 0.0;
        double y = 0.0;
        EXPECT_EQ(driver.CheckLevelDataRange(x, y), c.result);
        // The caller must preset accurate to true and out of range to false, so that a driver
        // which sets neither counts as in range.
        EXPECT_EQ(driver.readNivelPresets, std::make_pair(true, false));
        // The readings reach the caller whatever the result, even after a failed read or a
        // refusal, so the return value alone decides whether they may be used.
        EXPECT_EQ(x, 1.5);
        EXPECT_EQ(y, -2.5);
        // An empty text in the row means that no box may appear. The assertion also guards the
        // indexing below.
        ASSERT_EQ(boxes.Boxes().size(), c.box.isEmpty() ? 0 : 1);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(boxes.Boxes()[0].text, c.box);
            // A row without answers expects a plain notice with one button, and a row with an
            // answer expects a yes-or-no question.
            EXPECT_EQ(boxes.Boxes()[0].buttons, c.answers.isEmpty() ? MB_OK : MB_YESNO);
        }
    }
}

// Distances are held in metres and sent in inches: 2.54 / 0.0254 is 100. The horizontal angle
// changes its sign, the vertical angle stays, and the two flags are passed on in the order given.
TEST(TrackerLowLevelServices, PositionUpdatesGoToTheHostInItsConvention) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    TkrData plain;
    plain.dhv = Vector(2.54, 30.0, 60.0);
    driver.SendPosUpdate(plain, false, true);
    EXPECT_NEAR(callback.lastPosUpdate.x, 100.0, 1e-9);
    EXPECT_EQ(callback.lastPosUpdate.y, -30.0);
    EXPECT_EQ(callback.lastPosUpdate.z, 60.0);
    EXPECT_EQ(callback.CallsOf("OnPosUpdate")[0].args.mid(1), (QStringList{"false", "true"}));

    // An observation with rotation values goes as it is.
    TkrData sixD = plain;
    // Same position as before, so the flag alone decides: the host now gets 2.54 and 30 instead of
    // 100 and -30.
    sixD.hasRotation = true;
    driver.SendPosUpdate(sixD, true, false);
    EXPECT_EQ(callback.lastPosUpdate, plain.dhv);
}

// A valid distance is decided first, and then only its source matters: the ADM row has onRetro off
// and still reports a valid distance. Without one, onRetro chooses between the two other events
// and the ADM flag has no effect, as the first two rows show.
TEST(TrackerLowLevelServices, TheBeamStateFollowsTheStatusRecord) {
    const struct {
        bool valid, onRetro, byADM;
        const char* event;
    } cases[] = {{false, false, false, "OnBeamBroken"},
                 {false, false, true, "OnBeamBroken"},
                 {false, true, false, "OnBeamOnRetro"},
                 {true, false, true, "OnBeamValidADMDistance"},
                 {true, true, false, "OnBeamValidIFMDistance"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        RecordingCallBack callback;
        TrackerLowLevel driver(&callback);
        driver.status.validDistance = c.valid;
        driver.status.onRetro = c.onRetro;
        driver.status.distanceLastSetWithADM = c.byADM;
        driver.UpdateBeamState();
        // Comparing the whole list of names also proves that no second event was sent.
        EXPECT_EQ(callback.Names(), QStringList{c.event});
    }
}

TEST(TrackerLowLevelServices, AnAddedReflectorIsLoggedAndJoinsTheLibrary) {
    // The time is fixed because it becomes part of the entry's text. A day below ten is chosen to
    // pin the padding, which leaves two spaces before the 4.
    Clock::SetLocalTimeSource([] { return QDateTime(QDate(2024, 3, 4), QTime(9, 26, 53)); });
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    Reflector added;
    added.name = "TBR 0.5";
    driver.ReportReflectorAdded(added);
    // Put back before the checks, since a failed assertion leaves the test at once and would leave
    // the fixed time in force for later tests.
    Clock::SetLocalTimeSource({});
    ASSERT_EQ(added.log.GetCount(), 1);
    EXPECT_EQ(added.log.GetEntry(0).text, "Added (Mon Mar  4 09:26:53 2024)");
    EXPECT_EQ(added.log.GetEntry(0).significance, 150);
    Reflector found;
    EXPECT_TRUE(driver.GetReflector("TBR 0.5", found));
    // The reflector fetched from the library carries the entry too, so it must be logged no later
    // than it is stored.
    EXPECT_EQ(found.log.GetCount(), 1);
}

TEST(TrackerLowLevelServices, ReflectorAccessGoesThroughTheLibrary) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    Reflector first;
    first.name = "CCR 1.5";
    first.distanceOffset = 0.001;
    driver.GetCurrentReflectors()->AddReflector(first);
    driver.GetCurrentReflectors()->SetActiveReflectorByName("CCR 1.5");
    Reflector active;
    // The result is the caller's own object, filled in and returned by reference, and not a
    // reference into the library.
    EXPECT_EQ(&driver.GetActiveReflector(active), &active);
    EXPECT_EQ(active.name, "CCR 1.5");

    // Only the local reflector changes here. SetRetroReflector then carries the new offset into
    // the library, where it is found under the same name.
    first.distanceOffset = 0.002;
    EXPECT_TRUE(driver.SetRetroReflector(first));
    Reflector changed;
    EXPECT_TRUE(driver.GetReflector("CCR 1.5", changed));
    EXPECT_EQ(changed.distanceOffset, 0.002);

    ReflectorWrapper other;
    Reflector second;
    second.name = "TBR 0.5";
    other.AddReflector(second);
    // The whole library is replaced, not merged: one reflector is left and the earlier one can no
    // longer be found.
    EXPECT_TRUE(driver.SetCurrentReflectors(other));
    EXPECT_EQ(driver.GetCurrentReflectors()->GetCount(), 1);
    EXPECT_FALSE(driver.GetReflector("CCR 1.5", changed));
}

// The switch is on by default. The driver is built without a callback here, so neither reading nor
// changing it may depend on one.
TEST(TrackerLowLevelServices, TheUDPUpdateSwitchLivesInTheSettings) {
    TrackerLowLevel driver;
    EXPECT_TRUE(driver.IsSendingUpdatesInUDPStream());
    driver.ToggleSendUpdatesInUDPStream(false);
    EXPECT_FALSE(driver.settings.sendUpdatesInUDPStream);
    EXPECT_FALSE(driver.IsSendingUpdatesInUDPStream());
}

TEST(TrackerLowLevelServices, TheProcessEndStateReachesStop) {
    class Stopping : public TrackerLowLevel {
    public:
        bool Stop(int endState) override {
            stoppedWith = endState;
            return true;
        }
        // Starts at a value that the test does not pass, so a Stop that is never called cannot
        // look like a success.
        int stoppedWith = -1;
    } driver;
    driver.PassProcessEndState(2);
    EXPECT_EQ(driver.stoppedWith, 2);
}

TEST(TrackerLowLevelServices, AlarmConditionsComeFromTheAlarms) {
    RecordingCallBack callback;
    // Replaces the callback's usual answer, which is 5 in the forwarder test below.
    callback.trackerType = 14;
    TrackerLowLevel driver(&callback);
    EXPECT_FALSE(driver.AlarmConditionActive());
    // Only this field changes between the two questions, so the answer is worked out from the
    // alarms when asked and not kept from the first call.
    driver.alarms->levelMonitorStatus = 2;
    EXPECT_TRUE(driver.AlarmConditionActive());
}

// The steps follow a shutdown and restart: ask whether the monitor is open, close it, then reopen
// it. The question has to come before the close, while there is still an open window to see.
TEST(TrackerLowLevelServices, ThePartTemperatureMonitorOpensOnceAndReopensWhenItWasOpen) {
    TrackerLowLevel driver;
    EXPECT_FALSE(driver.CheckPartTempMonitorShutdownState());
    // Nothing to reopen unless it was open at shutdown.
    driver.ReopenPartTempMonitor();
    EXPECT_EQ(driver.partTempMonitorTracker.GetDlg(), nullptr);
    driver.MonitorPartTemperature();
    Dialog* monitor = driver.partTempMonitorTracker.GetDlg();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->GetDialogId(), 3053);
    driver.MonitorPartTemperature();
    // The same pointer shows that a second request keeps the open window instead of building
    // another.
    EXPECT_EQ(driver.partTempMonitorTracker.GetDlg(), monitor);
    EXPECT_TRUE(driver.CheckPartTempMonitorShutdownState());
    driver.partTempMonitorTracker.CloseDialog();
    driver.ReopenPartTempMonitor();
    EXPECT_NE(driver.partTempMonitorTracker.GetDlg(), nullptr);
}

// Units are process-wide: the test leaves them as it found them.
TEST(TrackerLowLevelServices, ManualWeatherIsEnteredInDisplayUnits) {
    const int tempunit = Units::tempunit;
    const int pressunit = Units::pressunit;
    Units::tempunit = 1;  // F
    Units::pressunit = 2; // inHg
    Clock::SetLocalTimeSource([] { return QDateTime(QDate(2024, 3, 14), QTime(9, 26, 53)); });
    TrackerLowLevel driver;
    // Both this stamp and the expected text are in local time, so the test gives the same result
    // in any time zone.
    driver.manualWeather.SetTimeStamp(
        QDateTime(QDate(2023, 12, 1), QTime(7, 5, 9)).toSecsSinceEpoch());
    // The script has to be in place before the dialog is opened, since it does the user's part
    // while the dialog runs. The defaults appear converted: 20 C as 68 F and 760 mmHg as about
    // 29.92 inHg. The entries go back the same way: 77 F is 25 C and 30 inHg is 762 mmHg. Humidity
    // needs no conversion.
    DialogScript script(WeatherManualInputDlg::IDD, [](Dialog& dlg) {
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1030).toDouble(), 68.0);
        EXPECT_NEAR(dlg.GetDlgItemText(1031).toDouble(), 760.0 / 25.4, 1e-9);
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1032).toDouble(), 40.0);
        EXPECT_EQ(dlg.GetDlgItemText(3079), "Last Set 12/01/2023 07:05:09");
        dlg.SetDlgItemText(1030, "77");
        dlg.SetDlgItemText(1031, "30");
        dlg.SetDlgItemText(1032, "55");
        dlg.ClickButton(IDOK);
    });
    driver.PopWeatherManualInputDlg();
    Clock::SetLocalTimeSource({});
    Units::tempunit = tempunit;
    Units::pressunit = pressunit;
    // Without this check, a dialog that never opened would skip the expectations inside the script
    // unnoticed.
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_FLOAT_EQ(driver.manualWeather.GetTemperature(), 25.0f);
    EXPECT_FLOAT_EQ(driver.manualWeather.GetPressure(), 762.0f);
    EXPECT_FLOAT_EQ(driver.manualWeather.GetHumidity(), 55.0f);
    EXPECT_EQ(driver.manualWeather.GetTimeStamp(),
              QDateTime(QDate(2024, 3, 14), QTime(9, 26, 53)).toSecsSinceEpoch());
}

// The field is edited before cancelling, so this shows that an entry reaches the stored weather
// only through OK. The zero time stamp means that it was never set.
TEST(TrackerLowLevelServices, CancelledManualWeatherStaysAsItWas) {
    TrackerLowLevel driver;
    DialogScript script(WeatherManualInputDlg::IDD, [](Dialog& dlg) {
        dlg.SetDlgItemText(1030, "99");
        dlg.ClickButton(IDCANCEL);
    });
    driver.PopWeatherManualInputDlg();
    EXPECT_EQ(driver.manualWeather.GetTemperature(), 20.0f);
    EXPECT_EQ(driver.manualWeather.GetTimeStamp(), 0);
}

// Each row names the callback operation, calls the driver and lists the arguments as the recorder
// writes them: "..." for an object it does not spell out, "*" for a pointer, and lists joined by a
// bar. The driver's method has a longer name in two cases, CallBackCheckTrackerType and
// CallBackADMSearchLock.
TEST(TrackerLowLevelForwarders, EachReportReachesTheCallbackOperationOfItsName) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    Vector a(1, 2, 3);
    Vector b(4, 5, 6);
    Transform frame;
    QString name = "n";
    QStringList notes{"x"};
    int kind = 3;
    double warning = 0;
    double out = 0;
    bool dontUse = false;
    bool flag = true;
    ScanRegions regions;
    ScanPolyLines lines;
    TkrData data;
    VXIPCloud cloud;
    VXIPScanStripeCloud stripes;
    VXIPScanStripeCloudE57 stripesE57;
    VXIPImage image;
    const struct {
        const char* report;
        std::function<void()> call;
        QStringList args;
    } cases[] = {
        {"CheckTrackerType",
         [&] {
             int code = 2;
             driver.CallBackCheckTrackerType(code);
         },
         {"2"}},
        {"OnMeasurementForVX",
         [&] { driver.OnMeasurementForVX(a, frame, kind); },
         {"(1,2,3)", "...", "3"}},
        {"OnMeasurementLineForVX",
         [&] { driver.OnMeasurementLineForVX(a, b); },
         {"(1,2,3)", "(4,5,6)"}},
        {"OnScannerMeasurementForVX",
         [&] { driver.OnScannerMeasurementForVX(cloud, true); },
         {"...", "true"}},
        {"OnLineScannerMeasurementForVX",
         [&] { driver.OnLineScannerMeasurementForVX(stripes, false); },
         {"...", "false"}},
        {"OnLineScannerMeasurementE57ForVX",
         [&] { driver.OnLineScannerMeasurementE57ForVX(stripesE57, true); },
         {"...", "true"}},
        {"OnCircleForVX",
         [&] { driver.OnCircleForVX(frame, 0.5, 90.0, name, notes); },
         {"...", "0.5", "90", "n", "x"}},
        {"OnSphereForVX",
         [&] { driver.OnSphereForVX(a, 0.25, name, notes); },
         {"(1,2,3)", "0.25", "n", "x"}},
        {"OnSlotForVX",
         [&] { driver.OnSlotForVX(frame, 1.0, 2.0, 4, name, notes); },
         {"...", "1", "2", "4", "n", "x"}},
        {"OnImage", [&] { driver.OnImage(image); }, {"..."}},
        {"OnPowerLockStatusChanged", [&] { driver.OnPowerLockStatusChanged(); }, {}},
        {"OnBeamValidIFMDistance", [&] { driver.OnBeamValidIFMDistance(); }, {}},
        {"OnBeamValidADMDistance", [&] { driver.OnBeamValidADMDistance(); }, {}},
        {"OnBeamBroken", [&] { driver.OnBeamBroken(); }, {}},
        {"On6DStatusChange", [&] { driver.On6DStatusChange(true); }, {"true"}},
        {"OnTargetMismatch", [&] { driver.OnTargetMismatch(); }, {}},
        {"AbortProcessDelayed", [&] { driver.AbortProcessDelayed(); }, {}},
        {"AbortProcess", [&] { EXPECT_TRUE(driver.AbortProcess()); }, {}},
        {"OnBatteryStatus", [&] { driver.OnBatteryStatus(80.0, -1.0); }, {"80", "-1"}},
        {"SetPromptText", [&] { driver.SetPromptText("p"); }, {"p"}},
        {"SetStatusText", [&] { driver.SetStatusText("s"); }, {"s"}},
        {"SetProgress", [&] { EXPECT_TRUE(driver.SetProgress(3, 10)); }, {"3", "10"}},
        {"SetBufferText", [&] { driver.SetBufferText("b"); }, {"b"}},
        {"SetBufferProgress", [&] { driver.SetBufferProgress(4, 9); }, {"4", "9"}},
        {"BeepUser", [&] { driver.BeepUser(64); }, {"64"}},
        // The callback takes the out level first.
        {"SetRMSMonitorReading",
         [&] { driver.SetRMSMonitorReading(0.001, 0.002, true); },
         {"0.002", "0.001", "true"}},
        {"GetRMSMonitorThresholds",
         [&] {
             // The callback's answers are set first, and the driver must hand them back through
             // its three references. The expected arguments are still 0, 0 and false because the
             // recorder notes them before it fills them in, so these variables must not be changed
             // by an earlier row.
             callback.rmsWarning = 0.0005;
             callback.rmsOut = 0.0015;
             callback.rmsDontUse = true;
             driver.GetRMSMonitorThresholds(warning, out, dontUse);
             EXPECT_EQ(warning, 0.0005);
             EXPECT_EQ(out, 0.0015);
             EXPECT_TRUE(dontUse);
         },
         {"0", "0", "false"}},
        {"OnSetVXIRCBeamStateWaiting", [&] { driver.OnSetVXIRCBeamStateWaiting(); }, {}},
        {"UpdateVXIRCStatusErrorMsg",
         [&] { driver.UpdateVXIRCStatusErrorMsg("e", true); },
         {"e", "true"}},
        {"UpdateVXIRCLevelCompStatus",
         [&] { driver.UpdateVXIRCLevelCompStatus(false); },
         {"false"}},
        {"UpdateVXIRCStatusFlag", [&] { driver.UpdateVXIRCStatusFlag(true, 2); }, {"true", "2"}},
        {"LockContainer", [&] { driver.LockContainer(true); }, {"true"}},
        {"UnLockContainer", [&] { driver.UnLockContainer(); }, {}},
        {"UpdateVXIRCStatus", [&] { driver.UpdateVXIRCStatus(); }, {}},
        {"SendUnsolicitedMeasurementNotificationToVXIRC",
         [&] { driver.SendUnsolicitedMeasurementNotificationToVXIRC(true); },
         {"true"}},
        {"SetTrafficLightRed", [&] { driver.SetTrafficLightRed(); }, {}},
        {"SetTrafficLightYellow", [&] { driver.SetTrafficLightYellow(); }, {}},
        {"ResetStatusPollCount", [&] { driver.ResetStatusPollCount(); }, {}},
        {"SetWeatherSourceLight", [&] { driver.SetWeatherSourceLight(); }, {}},
        {"RestartTracker", [&] { driver.RestartTracker(); }, {}},
        {"ADMSearchLock",
         [&] { EXPECT_TRUE(driver.CallBackADMSearchLock(0.04, 7.5, 40)); },
         {"0.04", "7.5", "40"}},
        {"WaitForProcessDoneOrUserStop",
         [&] { driver.WaitForProcessDoneOrUserStop(&flag, "t", "p", "s", true); },
         {"*", "t", "p", "s", "true"}},
        {"GetTrackerType", [&] { EXPECT_EQ(driver.GetTrackerType(), 5); }, {}},
        {"GetTkrToWorld", [&] { driver.GetTkrToWorld(); }, {}},
        {"GetWorkingDirectory", [&] { EXPECT_EQ(driver.GetWorkingDirectory(), "/work"); }, {}},
        {"IsSendMeasWithUpdateSet", [&] { driver.IsSendMeasWithUpdateSet(); }, {}},
        {"IsRunWithoutHardwareSet", [&] { driver.IsRunWithoutHardwareSet(); }, {}},
        {"GetUserInteractionMode", [&] { driver.GetUserInteractionMode(); }, {}},
        {"Remove6DTargetModel", [&] { driver.Remove6DTargetModel(); }, {}},
        {"IsTrackerMeasuring", [&] { driver.IsTrackerMeasuring(); }, {}},
        {"OnReportDataAvailable",
         [&] {
             driver.OnReportDataAvailable({"l1", "l2"});
         },
         {"l1|l2"}},
        {"SelectMeasureProfileByName",
         [&] { driver.SelectMeasureProfileByName("P", name); },
         {"P", "n"}},
        {"GetPtUsingVXIPParamsAndSendToVX", [&] { driver.GetPtUsingVXIPParamsAndSendToVX(); }, {}},
        {"PauseProcessAndWaitForStable", [&] { driver.PauseProcessAndWaitForStable(); }, {}},
        {"ResumeActiveProcess", [&] { driver.ResumeActiveProcess(); }, {}},
        {"GetCurrentScanRegions", [&] { driver.GetCurrentScanRegions(regions); }, {"..."}},
        {"SetCurrentScanRegions", [&] { driver.SetCurrentScanRegions(regions); }, {"..."}},
        {"GetCurrentScanLines", [&] { driver.GetCurrentScanLines(lines); }, {"..."}},
        {"SetCurrentScanLines", [&] { driver.SetCurrentScanLines(lines); }, {"..."}},
        {"SetLevelCompButtonStatus",
         [&] { driver.SetLevelCompButtonStatus(true, false); },
         {"true", "false"}},
        {"OnAutomationData", [&] { driver.OnAutomationData(data); }, {"..."}},
        {"OnTriggerButtonPressed", [&] { driver.OnTriggerButtonPressed(); }, {}},
        {"OnTriggerButton1Pressed", [&] { driver.OnTriggerButton1Pressed(); }, {}},
        {"OnTriggerButton2Pressed", [&] { driver.OnTriggerButton2Pressed(); }, {}},
        {"OnTriggerButton3Pressed", [&] { driver.OnTriggerButton3Pressed(); }, {}},
        {"OnTriggerButton4Pressed", [&] { driver.OnTriggerButton4Pressed(); }, {}},
        {"OnRuvavScannerButton1Pressed", [&] { driver.OnRuvavScannerButton1Pressed(); }, {}},
        {"OnRuvavScannerButton2Pressed", [&] { driver.OnRuvavScannerButton2Pressed(); }, {}},
        {"OnRuvavScannerButton3Pressed", [&] { driver.OnRuvavScannerButton3Pressed(); }, {}},
        {"OnRuvavScannerButton4Pressed", [&] { driver.OnRuvavScannerButton4Pressed(); }, {}},
        {"OnMfcrRetrosReloaded", [&] { driver.OnMfcrRetrosReloaded(notes); }, {"x"}},
        {"SetActiveReflectorAndTargetInUI",
         [&] { driver.SetActiveReflectorAndTargetInUI("r", "t"); },
         {"r", "t"}},
        {"SetActiveTargetToMatchActiveReflector",
         [&] { driver.SetActiveTargetToMatchActiveReflector(true); },
         {"true"}},
        {"SetWeatherFromSource", [&] { driver.SetWeatherFromSource(); }, {}},
        {"UpdateTrackingStatus", [&] { driver.UpdateTrackingStatus(); }, {}},
        {"OnDataReady",
         [&] {
             // The point goes into the driver's own buffer, since OnDataReady takes no argument
             // and hands that buffer to the callback.
             driver.dataReady.AddPt(Vector(1, 0, 90), 0.0);
             EXPECT_TRUE(driver.OnDataReady());
             EXPECT_EQ(callback.dataReadyCount, 1);
         },
         {"..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // Drops what the constructor or the row before has recorded, so the comparison below
        // demands exactly one call for this row.
        callback.calls.clear();
        c.call();
        // An assertion, because the next line indexes the first call. A failure here ends the
        // test, and the rows after it are not run.
        ASSERT_EQ(callback.Names(), QStringList{c.report});
        EXPECT_EQ(callback.calls[0].args, c.args);
    }
}

} // namespace

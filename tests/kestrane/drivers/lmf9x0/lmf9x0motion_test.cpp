// The AT960/930's moves on the simulated AT960 and the virtual clock:
// completions, failures and silences, the searches, the face, the polls and
// the keyboard drive.
#include "framework/ui/dialogscript.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/simulator/driveadm_kbd_dlg.h"
#include "lmf9x0measurefixture.h"

#include <tuple>
#include <utility>

using namespace lmf;

namespace {

// Builds the Cartesian vector that PointAt and ADMGoToSearchLock are given here from a distance
// and two angles in degrees. Jog and the polls work with the polar triple directly and do not go
// through it. At(5.0, 0.0, 90.0) is five metres straight ahead.
Vector At(double distance, double horizontal, double vertical) {
    return Vector(distance, horizontal, vertical).RTPtoXYZ();
}

// One error code with two outcomes in ADMGoToSearchLock: with the wait requested the driver
// swallows it and goes on waiting, without the wait it ends the call with false.
constexpr qint64 kStillSearching = 1840707;

} // namespace

class Lmf9x0MotionTest : public Lmf9x0MeasureTest {
public:
    // Keeps the wait's own texts, picked by the words Retro and Timeout, so that a case can
    // compare the whole list exactly even if the driver shows other status lines meanwhile.
    QStringList StatusTexts() const {
        QStringList texts;
        for (const QString& text : Texts("SetStatusText"))
            if (text.contains(QStringLiteral("Retro")) || text.contains(QStringLiteral("Timeout")))
                texts.append(text);
        return texts;
    }
};

TEST_F(Lmf9x0MotionTest, HomeCompletesFailsOrIsNeverAnswered) {
    // The caller's time-out (s), how long the tracker takes (ms), whether
    // its completion fails; then the answer, the least time taken and the
    // completion state left.
    const QList<std::tuple<double, quint32, bool, bool, quint32, int>> cases{
        {5.0, 2000, false, true, 2000, 1},
        {0.0, 12000, false, false, 10000, 0}, // time-out 0 waits 10 s
        {5.0, 100, true, false, 100, 2},
    };
    // The first row ends at 2000 ms, inside its 5 s, and leaves state 1. In the second the tracker
    // needs 12000 ms, so the default limit ends the wait at 10000 with state 0. In the third the
    // failure arrives at 100 ms and leaves state 2; with the report's pause it takes about 3600
    // ms, under the bound of 3800.
    for (const auto& [timeOut, takes, fails, answer, least, state] : cases) {
        SCOPED_TRACE(least);
        Fresh();
        sim->SetDuration(QStringLiteral("GoHomePosition"), takes);
        if (fails)
            sim->FailNextCompletion(QStringLiteral("GoHomePosition"), 200060);
        const quint32 start = Now();
        EXPECT_EQ(driver->Home(Reflector(), timeOut), answer);
        // The lower bound shows that the wait really ran: a driver that took a time-out of 0
        // literally would answer false at once and pass the check above.
        EXPECT_GE(Now() - start, least);
        // A failed completion's report pauses 3.5 s more.
        EXPECT_LT(Now() - start, least + 3700);
        // A time-out and a failed completion both answer false, so the state is what tells them
        // apart: 0 for no answer, 2 for an answer that failed.
        EXPECT_EQ(driver->goHomeState, state);
    }
}

TEST_F(Lmf9x0MotionTest, PointAtRefusesTheOriginAndNudgesOnTheSimulator) {
    // The origin has no direction to point in, so the call has to be refused before a request goes
    // out, which the empty call list confirms.
    EXPECT_FALSE(driver->PointAt(Vector(), false));
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).isEmpty());

    // The simulator path: the move, off and back, each move waited for; the
    // beam and the distance as the tracker tells them where the head stops.
    // The reflector rests straight ahead; a move that comes to rest on it
    // keeps it, without the swing.
    sim->SetDuration(QStringLiteral("PositionTo"), 500);
    // The rows share one driver on purpose, since there is no Fresh between them. Going away, back
    // and away again shows that the lock is gained at 0 degrees and that both flags are cleared
    // again when the head leaves the reflector, not just left at their initial values.
    for (const auto& [horizontal, locked] :
         {std::pair{30.0, false}, std::pair{0.0, true}, std::pair{30.0, false}}) {
        SCOPED_TRACE(horizontal);
        sim->ClearLog();
        const quint32 start = Now();
        const int moves = locked ? 1 : 3;
        EXPECT_TRUE(driver->PointAt(At(5.0, horizontal, 90.0), false));
        // With 500 ms a move, the swing costs 1500 ms at 30 degrees and the single move onto the
        // reflector 500 ms. A move that was sent but not waited for would make the time fall
        // short.
        EXPECT_NEAR(double(Now() - start), 500.0 * moves, 30.0);
        EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).size(), moves);
        EXPECT_EQ(driver->m_Status.validDistance, locked);
        EXPECT_EQ(driver->m_Status.onRetro, locked);
    }

    // A real tracker is waited for.
    sim->SetDuration(QStringLiteral("PositionTo"), 10);
    // This flag selects the path without the nudge: the direction is again off the reflector, yet
    // one request is expected where the simulator path sent three.
    driver->StartParams().connectToTracker = true;
    sim->ClearLog();
    EXPECT_TRUE(driver->PointAt(At(5.0, 10.0, 85.0), false));
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).size(), 1);
}

TEST_F(Lmf9x0MotionTest, JogNegatesTheHorizontalAngleAndARelativeMoveSendsNoDistance) {
    sim->SetDuration(QStringLiteral("PositionTo"), 10);
    // The absolute jog turns 30 into a head angle of -30 and passes the vertical angle through
    // unchanged.
    EXPECT_TRUE(driver->Jog(Vector(4.0, 30.0, 80.0), false, false, false, false));
    EXPECT_NEAR(sim->State()->headH, -30.0, 1e-9);
    EXPECT_NEAR(sim->State()->headV, 80.0, 1e-9);
    // The relative step is negated before it is added: -30 and a step of 5 give -35, while the
    // vertical angle goes from 80 to 82. The result depends on where the first jog left the head.
    EXPECT_TRUE(driver->Jog(Vector(9.0, 5.0, 2.0), true, false, false, false));
    EXPECT_NEAR(sim->State()->headH, -35.0, 1e-9);
    EXPECT_NEAR(sim->State()->headV, 82.0, 1e-9);
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).size(), 2);
}

TEST_F(Lmf9x0MotionTest, ADMGoToSearchLockDrivesToTheTargetOrSearchesAndWaits) {
    // The call's time-out (s) and whether it waits for the target.
    struct Call {
        int timeOut;
        bool wait;
    };
    // The answer, the time it took (ms), the moves to the target and the
    // wait's status texts.
    struct Outcome {
        // The elapsed time is a ceiling for every row, but a floor just for rows that expect
        // status texts. A row that succeeds may therefore finish sooner than the figure given.
        bool result;
        quint32 elapsed;
        int toTarget;
        QStringList statusTexts;
    };
    struct Case {
        const char* name;
        // Runs after the row's fresh start and before the records are cleared, so whatever it does
        // to the simulator is not counted against the call under test.
        std::function<void(Lmf9x0MotionTest&)> arrange;
        Call call;
        Outcome outcome;
    };
    const QString waiting = QStringLiteral("Waiting for Retro...");
    const QString timedOut = QStringLiteral("ADMGoToSearchLock Timeout Error");
    const Case cases[] = {
        {"firmware and assembly 1.3 and a target: driven to it",
         [](Lmf9x0MotionTest& t) {
             // Driving to the target takes both this assembly version and an active target. The
             // next row keeps the target and lowers the version to 1.2, so the version alone
             // accounts for the different path.
             t.driver->lmfAssemblyVersion = QStringLiteral("1.3");
             t.driver->activeLmfTarget = t.driver->lmfTracker->Targets()->Item(0);
             t.LoseTarget();
             // The angles come first here and the distance last, unlike At. The place is the same
             // as At(5.0, 0.0, 90.0), which the call below aims at, so the lost target is found
             // there again.
             t.sim->PlaceTarget(0.0, 90.0, 5.0);
         },
         {5, true},
         {true, 1000, 1, {}}},
        {"an old assembly searches instead",
         [](Lmf9x0MotionTest& t) {
             t.driver->lmfAssemblyVersion = QStringLiteral("1.2");
             t.driver->activeLmfTarget = t.driver->lmfTracker->Targets()->Item(0);
         },
         {5, false},
         {true, 1000, 0, {}}},
        {"wait for the target, 5 s: given up after 6 s",
         [](Lmf9x0MotionTest& t) { t.LoseTarget(); },
         {5, true},
         {false, 6000, 0, {waiting, timedOut}}},
        {"1840707 with the wait: unreported, the wait runs",
         [](Lmf9x0MotionTest& t) {
             // The target has to be gone, or the wait would end in success. With a time-out of 1 s
             // the wait gives up at 2000 ms, one second past it, just as 5 s gives up at 6000 in
             // the row before.
             t.LoseTarget();
             t.sim->FailNext(QStringLiteral("LmfTracker.PositionTo"), SimFailure::ComError,
                             kStillSearching);
         },
         {1, true},
         {false, 2000, 0, {waiting, timedOut}}},
        {"1840707 without the wait fails",
         [](Lmf9x0MotionTest& t) {
             // The target is left in place, so the false answer comes from the error itself. No
             // waiting is allowed either: the call must return within the 30 ms tolerance.
             t.sim->FailNext(QStringLiteral("LmfTracker.PositionTo"), SimFailure::ComError,
                             kStillSearching);
         },
         {5, false},
         {false, 0, 0, {}}},
        {"the lock already held: the process answers at once",
         [](Lmf9x0MotionTest& t) { t.callback.processRunning = true; },
         {5, true},
         {true, 1000, 0, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Has to stand between Fresh and arrange. It makes the path without a target the default,
        // and placed later it would wipe out the target that the first two rows set.
        driver->activeLmfTarget = nullptr;
        c.arrange(*this);
        callback.calls.clear();
        sim->ClearLog();
        const quint32 start = Now();
        const bool answer =
            driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.05, c.call.timeOut, c.call.wait);
        const Outcome& o = c.outcome;
        EXPECT_EQ(answer, o.result);
        EXPECT_LE(Now() - start, o.elapsed + 30);
        // Giving up too early would also answer false with the same texts, so the rows that time
        // out are held to a minimum time as well.
        if (!o.statusTexts.isEmpty()) {
            EXPECT_GE(Now() - start, o.elapsed);
        }
        EXPECT_EQ(StatusTexts(), o.statusTexts);
        EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionToTarget")).size(), o.toTarget);
    }
}

TEST_F(Lmf9x0MotionTest, ADMSearchLockChecksItsRangesInInches) {
    // Radius and seed (m), time-out (s), and the range error shown; none:
    // the search starts and, locked, succeeds.
    const QList<std::tuple<double, double, int, QString>> cases{
        {1.0, 5.0, 60, {}},
        {1.0001, 5.0, 10, "Search Radius Min,Max = 0.000000,39.370079 in"},
        {0.1, -0.5, 10, "Search Seed Dist. Min,Max = 0.000000,3149.606299 in"},
        {0.1, 5.0, 0, "Search Timeout Min,Max = 0.500000,60.000000 sec"},
    };
    // The limits are 1 m for the radius and 80 m for the seed, shown converted: 1 / 0.0254 =
    // 39.370079 and 80 / 0.0254 = 3149.606299. The first row sits exactly on the upper limits of
    // radius and time-out and is accepted, while 1.0001 m is refused. A time-out of 0 falls below
    // the half second.
    for (const auto& [radius, seed, timeOut, shown] : cases) {
        SCOPED_TRACE(shown.toStdString());
        Fresh();
        // The messages follow the global distance unit, so it is set for each row; with another
        // unit the expected figures would not match.
        Units::distunit = 1;
        sim->SetDuration(QStringLiteral("TargetSearch"), 100);
        const bool found = driver->ADMSearchLock(radius, seed, timeOut);
        // A range error has to stop the call before the tracker hears of it, hence no start at all
        // for the refused rows.
        EXPECT_EQ(LmfCalls(QStringLiteral("LmfTargetSearch.Start")).size(),
                  shown.isEmpty() ? 1 : 0);
        EXPECT_EQ(Texts("SetStatusText"), shown.isEmpty() ? QStringList{} : QStringList{shown});
        if (!shown.isEmpty()) {
            EXPECT_FALSE(found);
        }
    }
    // Without hardware the tracker is not asked.
    Fresh();
    // The same kind of valid request now answers true with an empty log, so the success is the
    // driver's own and not the simulator's.
    callback.withoutHardware = true;
    EXPECT_TRUE(driver->ADMSearchLock(1.0, 5.0, 10));
    EXPECT_TRUE(sim->Log().isEmpty());
}

TEST_F(Lmf9x0MotionTest, ChangeFaceTakesTheFaceTheTrackerAnswers) {
    struct Case {
        qint32 face;
        bool inFace1;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        SCOPED_TRACE(c.face);
        Fresh();
        // For answers 0 and 1 the flag starts on the opposite face, so the check passes just when
        // the driver takes over the tracker's answer. For 2 it starts at false and has to be false
        // afterwards.
        driver->inFace1 = c.face != 2 ? !c.inFace1 : false;
        sim->ScriptFaceChanges({c.face});
        const quint32 start = Now();
        EXPECT_TRUE(driver->ChangeFace());
        EXPECT_EQ(driver->inFace1, c.inFace1);
        EXPECT_NEAR(double(Now() - start), 1000.0, 20.0);
        QString face;
        driver->GetCurrentFace(face);
        EXPECT_EQ(face, c.inFace1 ? QStringLiteral("Face 1") : QStringLiteral("Face 2"));
    }
}

TEST_F(Lmf9x0MotionTest, PollsAnswerFromTheDirectionTheLastPositionOrTheLastPoint) {
    struct Case {
        const char* name;
        bool locked;
        bool fast;
        bool anglesOnly;
        bool result;
        Vector dhv;
    };
    // Fills the output before each poll with values that no source here supplies. A refused poll
    // is expected to leave them untouched, so its rows name this vector as their result.
    const Vector kept(7.0, 8.0, 9.0);
    const Case cases[] = {
        {"unlocked, angles refused", false, false, false, false, kept},
        {"unlocked, the direction", false, false, true, true, Vector(0.0, 360.0, 90.0)},
        {"locked and fast: the last position", true, true, false, true, Vector(1.0, 2.0, 3.0)},
        {"locked: no stationary point yet", true, false, false, false, kept},
    };
    // The last row relies on no stationary point having arrived yet, so these rows must run before
    // the DeliverResults further down. The direction alone carries no distance, which is why the
    // second row expects 0 there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->m_Status.validDistance = c.locked;
        driver->fastPollMode = c.fast;
        driver->lastGoodPosition = Vector(1.0, 2.0, 3.0);
        Vector dhv = kept;
        EXPECT_EQ(driver->PollPosition(dhv, c.anglesOnly), c.result);
        EXPECT_NEAR(dhv.x, c.dhv.x, 1e-6);
        EXPECT_NEAR(dhv.y, c.dhv.y, 1e-6);
        EXPECT_NEAR(dhv.z, c.dhv.z, 1e-6);
    }

    // The fast poll answers what the poll answers and restores the flag.
    driver->fastPollMode = false;
    driver->m_Status.validDistance = false;
    Vector dhv;
    // Tried once with a refused poll and once with an answered one, because the flag has to be put
    // back on both ways out.
    EXPECT_FALSE(driver->FastPollPosition(dhv, false));
    EXPECT_FALSE(driver->fastPollMode);
    driver->m_Status.validDistance = true;
    EXPECT_TRUE(driver->FastPollPosition(dhv, false));
    EXPECT_FALSE(driver->fastPollMode);

    // After a stationary point the slow poll and the beam reset read it.
    sim->DeliverResults({{.kind = SimResult::Point3D, .horizontalAngle = 30.0, .distance = 4.0}});
    Deliver();
    driver->fastPollMode = false;
    ASSERT_TRUE(driver->PollPosition(dhv, false));
    // The horizontal angle is turned round into the positive range: 360 - 30 = 330. By the same
    // rule the head at 0 reads as 360 in the table above.
    EXPECT_NEAR(dhv.y, 330.0, 1e-6);
    Vector centre;
    ASSERT_TRUE(driver->GetReflectorCenterForBeamReset(centre));
    EXPECT_NEAR(centre.x, 4.0, 1e-6);
}

TEST_F(Lmf9x0MotionTest, PopDriveADMUIRunsTheKeyboardDriveAndAnswersTheLock) {
    using Dlg = DriveADM_Kbd_Dlg;
    driver->settings.admSearchSeedDistance = 6.0;
    // The script acts as the user once the dialog is up. Its click on Cancel is what ends the
    // dialog and lets PopDriveADMUI return.
    DialogScript script(Dlg::IDD, [](Dialog& d) {
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_MEASURE_ALL)->isHidden());
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_SCAN)->isHidden());
        d.ClickButton(IDCANCEL);
    });
    // Cancelling does not by itself mean false: the answer is whether the beam holds a target when
    // the dialog has closed.
    EXPECT_EQ(driver->PopDriveADMUI(), driver->m_Status.validDistance);
    EXPECT_EQ(script.Runs(), 1);
    // An active scanner blocks the drive before the dialog opens, so the count of runs stays at 1.
    driver->scannerActive = true;
    EXPECT_FALSE(driver->PopDriveADMUI());
    EXPECT_EQ(script.Runs(), 1);
}

TEST_F(Lmf9x0MotionTest, FailedPositionRequestsAreReportedByTheirKind) {
    sim->SetDuration(QStringLiteral("PositionTo"), 10);
    driver->StartParams().connectToTracker = true;

    // PointAt: any other failure with its own texts after 3.5 s.
    sim->FailNext(QStringLiteral("LmfTracker.PositionTo"), SimFailure::Other);
    quint32 start = Now();
    EXPECT_FALSE(driver->PointAt(At(5.0, 10.0, 85.0), false));
    EXPECT_NEAR(double(Now() - start), 3500.0, 20.0);
    EXPECT_EQ(Texts("SetPromptText"), QStringList{"PositionTo Failed"});
    EXPECT_EQ(Texts("SetStatusText"), QStringList{"Exception when trying to PositionTo"});
    EXPECT_EQ(Texts("OnReportDataAvailable"),
              QStringList{"PositionTo Failed|Exception when trying to PositionTo"});

    // Jog: a null LMF exception reports nothing and the completion is waited
    // for; the request never reached the tracker, so none comes in 10 s.
    callback.calls.clear();
    sim->FailNext(QStringLiteral("LmfTracker.PositionTo"), SimFailure::NullException);
    start = Now();
    EXPECT_FALSE(driver->Jog(Vector(0.0, 1.0, 0.0), true, false, false, false));
    EXPECT_NEAR(double(Now() - start), 10000.0, 20.0);
    EXPECT_TRUE(Texts("OnReportDataAvailable").isEmpty());
}

TEST_F(Lmf9x0MotionTest, EditingTheStartParametersTakesTheNameAndDiscoversFirst) {
    driver->trackerName = QStringLiteral("Cell 4 tracker");
    driver->StartParams().discoveredTrackers = QStringList{"stale"};
    // The argument does not supply the values checked below: the name comes from trackerName and
    // the list from a new discovery, both placed in the driver's own start parameters.
    RuvavLMF1StartParams unused;
    driver->SetStartParams(unused);
    EXPECT_EQ(driver->StartParams().name, QStringLiteral("Cell 4 tracker"));
    EXPECT_FALSE(driver->StartParams().discoveredTrackers.contains(QStringLiteral("stale")));
}

TEST_F(Lmf9x0MotionTest, TheSmallQueriesAnswerFromTheLockAndTheActiveDefinition) {
    driver->lmfTracker->PowerLock()->Enabled()->SetValue(VARIANT_TRUE);
    EXPECT_TRUE(driver->IsPowerLockOn());
    driver->lmfTracker->PowerLock()->Enabled()->SetValue(VARIANT_FALSE);
    EXPECT_FALSE(driver->IsPowerLockOn());

    // A definition without faces counts one face, locked while the beam is.
    UseReflector(User3D(0.0));
    // Both start at values that no expected answer has, so a query that returned true without
    // writing them would be caught.
    long faces = 0, locked = -1;
    QString name;
    driver->m_Status.validDistance = true;
    EXPECT_TRUE(driver->GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, locked, name));
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(name, QStringLiteral("User SMR"));
    // One with a measured face: its face count and the face in use.
    UseReflector(ProbeWithFace());
    EXPECT_TRUE(driver->GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, locked, name));
    EXPECT_EQ(faces, 1);
    // The second value is the number of the face in use, not a position within the count, so it
    // can be 2 although one face is counted.
    EXPECT_EQ(locked, 2);

    bool status = false;
    int channel = 0;
    EXPECT_FALSE(driver->GetWRTLStatusAndChannel(status, channel));
}

TEST_F(Lmf9x0MotionTest, VelocityDriveMovesNothingAndSaysSo) {
    sim->ClearLog();
    int horizontal = 30;
    int vertical = -40;
    // Pretends that a move is still awaited. The refused drive has to reset this to 0 even though
    // it sends the tracker nothing.
    driver->positionToState = 1;
    EXPECT_FALSE(driver->VelocityDrive(horizontal, vertical, false));
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfTracker.")).isEmpty());
    EXPECT_EQ(driver->positionToState, 0) << "a move's wait ends";
}

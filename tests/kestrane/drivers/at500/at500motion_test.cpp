// The AT500's moves on the simulated AT500 with scripted durations and
// failures: homing, pointing, jogging, the searches and the wait for the
// reflector, the face, the camera view, the keyboard drive and the polls.
#include "at500motionfixture.h"

#include "framework/ui/dialogscript.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/simulator/driveadm_kbd_dlg.h"
#include "vendor/lmf/lmfenums.h"

using namespace lmf;

namespace {

// The point at distance, system horizontal and vertical angle.
Vector At(double distance, double horizontal, double vertical) {
    // Distance, horizontal and vertical sit in x, y and z, in degrees for the angles, which is
    // also the layout PollPosition answers in. PointAt and the searches take the Cartesian point,
    // so tests build their targets here, while Jog is given the raw angles.
    return Vector(distance, horizontal, vertical).RTPtoXYZ();
}

// The 840707 of the case names below, negative so that it counts as a failed HRESULT.
// ADMGoToSearchLock treats it differently depending on its wait argument.
constexpr HRESULT kSearchNotFinished = HRESULT(-840707);

} // namespace

TEST_F(At500MotionTest, HomeWaitsForItsCompletionOrTheTimeOut) {
    // timeOut is in seconds, as Home takes it, while duration and elapsed are in milliseconds.
    // With fails set, the move ends after duration, but its completion carries an error.
    struct Case {
        const char* name;
        double timeOut;
        quint32 duration;
        bool fails;
        bool result;
        quint32 elapsed;
    };
    // The failed completion takes 1600 ms: 100 ms for the move and 1500 ms of pause with the
    // report. The cases given up end at the time-out and not at the move's 12000 ms.
    const Case cases[] = {
        {"within the time-out", 5.0, 2000, false, true, 2000},
        {"time-out 0 waits 10 s: done after 9 s", 0.0, 9000, false, true, 9000},
        {"time-out 0 waits 10 s: given up", 0.0, 12000, false, false, 10000},
        {"negative time-out waits 10 s", -1.0, 12000, false, false, 10000},
        {"a failed completion, reported with its pause", 5.0, 100, true, false, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        sim->SetDuration(QStringLiteral("GoHomePosition"), c.duration);
        if (c.fails)
            sim->FailNextCompletion(QStringLiteral("GoHomePosition"), 200060);
        // Raised beforehand so that the last check of the loop proves Home lowers it. A stop left
        // over from earlier must not end the new move.
        driver->stopFlag = true;
        const quint32 start = Now();
        EXPECT_EQ(driver->Home(Reflector(), c.timeOut), c.result);
        EXPECT_NEAR(double(Now() - start), double(c.elapsed), 20.0);
        // The state ends at 1 after a good completion and at 2 after a failed one. It stays 0 when
        // the time-out passes first, since no completion has come in by then.
        EXPECT_EQ(driver->m_nGoHomeState, c.result ? 1 : c.fails ? 2 : 0);
        EXPECT_FALSE(driver->stopFlag);
    }
}

TEST_F(At500MotionTest, HomeReportsAFailedRequestByItsKind) {
    // FailNext makes the request itself throw, unlike FailNextCompletion above, which lets the
    // request through and fails its later completion.
    sim->FailNext(QStringLiteral("LmfTracker.GoHomePosition"), SimFailure::Other);
    EXPECT_FALSE(driver->Home(Reflector(), 5.0));
    EXPECT_EQ(Reports(),
              QStringList{"GoHomePosition Failed|Exception when trying to GoHomePosition"});

    // A null exception object: the wait runs as after a sent request.
    Fresh();
    sim->FailNext(QStringLiteral("LmfTracker.GoHomePosition"), SimFailure::NullException);
    // No completion follows the failed request, so the 1 s time-out decides the result. The answer
    // is false without a report, which sets this kind apart from SimFailure::Other.
    EXPECT_FALSE(driver->Home(Reflector(), 1.0));
    EXPECT_TRUE(Reports().isEmpty());

    driver->m_pTracker = nullptr;
    // With no tracker object Home has to answer false rather than reach through the null pointer.
    EXPECT_FALSE(driver->Home(Reflector(), 1.0));
}

TEST_F(At500MotionTest, PointAtSendsTheLmfAnglesAndWaitsOnARealTracker) {
    sim->SetDuration(QStringLiteral("PositionTo"), 400);
    const quint32 start = Now();
    EXPECT_TRUE(driver->PointAt(At(5.0, 30.0, 80.0), false));
    EXPECT_NEAR(double(Now() - start), 400.0, 20.0);
    // LMF counts the horizontal angle the other way round, and PointAt wraps it to a positive
    // value: 30 becomes -30 + 360 = 330. The vertical angle goes out unchanged.
    EXPECT_NEAR(HeadH(), 330.0, 1e-9);
    EXPECT_NEAR(HeadV(), 80.0, 1e-9);
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).size(), 1);

    // The origin has no angles: nothing is sent.
    sim->ClearLog();
    // The log was emptied just before, so the empty list below speaks for this call and not for
    // the successful move above.
    EXPECT_FALSE(driver->PointAt(Vector(), false));
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).isEmpty());

    // -30 degrees goes out as 30, and the camera view follows a good move.
    EXPECT_TRUE(driver->PointAt(At(5.0, -30.0, 80.0), true));
    EXPECT_NEAR(HeadH(), 30.0, 1e-9);
    EXPECT_TRUE(driver->IsCameraViewOpen());
}

TEST_F(At500MotionTest, PointAtOnTheSimulatorWaitsForItsMovesAndAsksTheTrackerForTheBeam) {
    // The reflector rests straight ahead: pointing there locks onto it in
    // one move, pointing away loses it after the swing off and back, and
    // pointing back finds it again.
    struct Case {
        const char* name;
        double horizontal;
        bool locked;
    };
    driver->SetRunInSimulation();
    sim->SetDuration(QStringLiteral("PositionTo"), 500);
    // The cases share one driver and their order matters: the third starts with the beam the
    // second one lost, so it shows the reflector being found again. A Fresh() in the loop would
    // take that away.
    for (const Case& c : {Case{"onto the reflector", 0.0, true}, Case{"away from it", 30.0, false},
                          Case{"back onto it", 0.0, true}}) {
        SCOPED_TRACE(c.name);
        sim->ClearLog();
        callback.calls.clear();
        const quint32 start = Now();
        // The result speaks for the move and not for the beam: it is true for the case that ends
        // without a lock too.
        EXPECT_TRUE(driver->PointAt(At(5.0, c.horizontal, 90.0), false));
        // A lost reflector costs the move itself, the swing off and the swing back: 3 moves of 500
        // ms make 1500 ms, against 500 ms when the first move locks.
        const int moves = c.locked ? 1 : 3;
        EXPECT_NEAR(double(Now() - start), 500.0 * moves, 30.0);
        EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).size(), moves);
        EXPECT_EQ(sim->IsLocked(), c.locked);
        EXPECT_EQ(driver->m_Status.onRetro, c.locked);
        EXPECT_EQ(driver->m_Status.validDistance, c.locked);
        // The poll count is reset once per PointAt, not once per move, so three moves still give a
        // single call.
        EXPECT_EQ(callback.Count("ResetStatusPollCount"), 1);
    }
}

TEST_F(At500MotionTest, PointAtAndGetPosTakesAPositionWithin300Ms) {
    sim->SetDuration(QStringLiteral("PositionTo"), 10);
    driver->settings.updateHostWhenNotMeasuring = false;

    // A position arrives: the last good position as a point in metres.
    During([this] { sim->DeliverPosition(); });
    Vector reached;
    EXPECT_TRUE(driver->PointAtAndGetPos(At(5.0, 0.0, 90.0), reached));
    // lastGoodPosition holds distance and angles while reached is Cartesian, so one has to be
    // converted before the two can be compared.
    EXPECT_NEAR(reached.Distance(driver->lastGoodPosition.RTPtoXYZ()), 0.0, 1e-9);
    EXPECT_NEAR(reached.Length(), 5.0, 0.01);

    // None arrives while the beam stays on the reflector: false once 300 ms
    // have passed after the move.
    quint32 start = Now();
    EXPECT_FALSE(driver->PointAtAndGetPos(At(5.0, 0.0, 90.0), reached));
    // 10 ms for the scripted move plus the 300 ms spent waiting for a position.
    EXPECT_NEAR(double(Now() - start), 310.0, 20.0);

    // The tracker is not ready: false in the first step.
    sim->BreakBeam();
    start = Now();
    EXPECT_FALSE(driver->PointAtAndGetPos(At(5.0, 30.0, 90.0), reached));
    // The bound leaves room for the 10 ms move but not for the 300 ms wait, which proves that the
    // wait was never entered.
    EXPECT_LT(Now() - start, 30u);
}

TEST_F(At500MotionTest, JogSendsTheAnglesAsRecordedWithoutWrapping) {
    sim->SetDuration(QStringLiteral("PositionTo"), 10);
    // Absolute: the horizontal angle negated and left below 0.
    EXPECT_TRUE(driver->Jog(Vector(5.0, 30.0, 80.0), false, false, false, false));
    // PointAt would send 330 for the same 30 degrees. Jog only turns the sign, so code that reads
    // the head after a jog has to accept negative angles.
    EXPECT_NEAR(HeadH(), -30.0, 1e-9);
    EXPECT_NEAR(HeadV(), 80.0, 1e-9);
    // Relative: added to where the head is.
    EXPECT_TRUE(driver->Jog(Vector(7.0, 10.0, 5.0), true, false, false, false));
    // The relative step is negated as well: -30 - 10 = -40, while the vertical angle simply adds
    // up, 80 + 5 = 85.
    EXPECT_NEAR(HeadH(), -40.0, 1e-9);
    EXPECT_NEAR(HeadV(), 85.0, 1e-9);
    EXPECT_FALSE(driver->IsCameraViewOpen());
    EXPECT_TRUE(driver->Jog(Vector(0.0, 1.0, 0.0), true, true, false, false));
    EXPECT_TRUE(driver->IsCameraViewOpen());

    // The request goes through and its completion fails, so a false answer shows that Jog waits
    // for the move to end instead of returning once it is sent.
    sim->FailNextCompletion(QStringLiteral("PositionTo"), 200060);
    EXPECT_FALSE(driver->Jog(Vector(0.0, 1.0, 0.0), true, false, false, false));
}

TEST_F(At500MotionTest, ADMGoToSearchLockEndsAsTheBeamAndTheCallerAllow) {
    struct Case {
        const char* name;
        // Runs after the common set-up has placed the reflector and before the logs are cleared,
        // so it can undo that set-up without its own calls being counted.
        std::function<void(At500MotionTest&)> arrange;
        int timeOut;
        bool wait;
        bool result;
        quint32 elapsed;
        QStringList statusTexts;
        bool reported;
    };
    const QString locking = QStringLiteral("Locking on Retro...");
    const QString waiting = QStringLiteral("Waiting for Retro...");
    const QString timedOut = QStringLiteral("ADMGoToSearchLock Timeout Error");
    // The wait's times add up from its parts. An already locked beam takes 1 s, plus 2 s when no
    // process runs. A lock that comes 1 s into the wait gives 1000 + 3000 = 4000 ms. Giving up
    // happens one second past the time-out: 10 s ends at 11000 ms and 1 s at 2000 ms.
    const Case cases[] = {
        {"an active target drives to it; the wait flag plays no part",
         [](At500MotionTest& t) {
             t.driver->m_pActiveTarget = t.driver->m_pTracker->Targets()->Item(0);
         },
         5,
         true,
         true,
         1000,
         {},
         false},
        {"a search that locks", [](At500MotionTest&) {}, 5, false, true, 1000, {}, false},
        {"a search that finds nothing",
         [](At500MotionTest& t) { t.LoseTarget(); },
         5,
         false,
         false,
         1000,
         {},
         true},
        {"beam already locked: 1 s to lock, 2 s more with no process",
         [](At500MotionTest& t) { t.driver->m_Status.validDistance = true; },
         5,
         true,
         true,
         3000,
         {locking, locking},
         false},
        {"beam already locked under a running process",
         [](At500MotionTest& t) {
             // Differs from the case before only in the running process, which spares the second
             // locking text and its 2 s.
             t.driver->m_Status.validDistance = true;
             t.callback.processRunning = true;
         },
         5,
         true,
         true,
         1000,
         {locking},
         false},
        {"locks after 1 s",
         [](At500MotionTest& t) {
             t.LoseTarget();
             t.sim->PlaceTarget(330.0, 90.0, 5.0);
             // Breaking and restoring the beam with the reflector back in place makes the
             // simulator lock anew. That lock is still to come when the call begins, so the
             // waiting text appears first.
             t.sim->BreakBeam();
             t.sim->RestoreBeam();
             t.Deliver();
         },
         5,
         true,
         true,
         4000,
         {waiting, locking, locking},
         false},
        {"10 s time-out gives up at 11 s",
         [](At500MotionTest& t) { t.LoseTarget(); },
         10,
         true,
         false,
         11000,
         {waiting, timedOut},
         true},
        {"aborted",
         [](At500MotionTest& t) {
             t.LoseTarget();
             // The stop is raised from inside the call, once the wait is under way. It ends the
             // wait with false but without the time-out text or a report, so an abort stays
             // distinguishable from a time-out.
             During([&t] { t.driver->stopFlag = true; });
         },
         10,
         true,
         false,
         0,
         {waiting},
         false},
        {"840707 with the wait: no report, the wait runs",
         [](At500MotionTest& t) {
             t.LoseTarget();
             // The time-out case above is reported because its search failed. Here the search
             // error is held back and the wait still times out, which shows that the time-out text
             // alone brings no report.
             t.sim->FailNext(QStringLiteral("LmfTracker.PositionTo"), SimFailure::ComError,
                             kSearchNotFinished);
         },
         1,
         true,
         false,
         2000,
         {waiting, timedOut},
         false},
        {"840707 without the wait fails at once",
         [](At500MotionTest& t) {
             // The reflector stays in place here, so the false answer comes from the error code
             // alone, and 0 ms shows that nothing was waited for.
             t.sim->FailNext(QStringLiteral("LmfTracker.PositionTo"), SimFailure::ComError,
                             kSearchNotFinished);
         },
         5,
         false,
         false,
         0,
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // 330 is the LMF angle of the point searched below, whose system angle is -330, so the
        // reflector lies exactly where the search begins.
        sim->PlaceTarget(330.0, 90.0, 5.0);
        Deliver();
        c.arrange(*this);
        callback.calls.clear();
        sim->ClearLog();
        const quint32 start = Now();
        EXPECT_EQ(driver->ADMGoToSearchLock(At(5.0, -330.0, 90.0), 0.05, c.timeOut, c.wait),
                  c.result);
        EXPECT_NEAR(double(Now() - start), double(c.elapsed), 30.0);
        QStringList waitTexts = ArgsOf(QStringLiteral("SetStatusText"));
        // Status texts from other steps, such as a failed search, are dropped. What remains are
        // the wait's own texts in their order, repeats included.
        waitTexts.removeIf([&](const QString& text) {
            return text != waiting && text != locking && text != timedOut;
        });
        EXPECT_EQ(waitTexts, c.statusTexts);
        // The process is resumed once whenever the wait began without a lock, whether it then
        // ended in a lock, a time-out or an abort. A beam locked from the start brings no such
        // call.
        EXPECT_EQ(callback.Count("ResumeActiveProcess"), c.statusTexts.contains(waiting) ? 1 : 0);
        EXPECT_EQ(!Reports().isEmpty(), c.reported) << Reports().join('\n').toStdString();
        // An active target is driven to directly by PositionToTarget, and the cases without one
        // must not make that call.
        const bool toTarget = bool(driver->m_pActiveTarget);
        EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionToTarget")).size(), toTarget ? 1 : 0);
    }
}

TEST_F(At500MotionTest, ADMSearchLockChecksItsRangesInTheDisplayUnit) {
    // Affects the texts and not the arguments: radius and seed are still given in metres. The
    // limits of 1 m and 80 m therefore appear as 39.370079 and 3149.606299 in, while the time-out
    // stays in seconds.
    Units::distunit = 1; // inches
    struct Case {
        const char* name;
        double radius;
        double seed;
        int timeOut;
        QString rangeError; // empty: the search starts
    };
    const Case cases[] = {
        {"radius at the maximum", 1.0, 5.0, 10, {}},
        {"radius above the maximum", 1.0001, 5.0, 10,
         "Search Radius Min,Max = 0.000000,39.370079 in"},
        {"seed below the minimum", 0.1, -0.5, 10,
         "Search Seed Dist. Min,Max = 0.000000,3149.606299 in"},
        {"time-out at its maximum in seconds", 0.1, 5.0, 60, {}},
        {"time-out above it", 0.1, 5.0, 61, "Search Timeout Min,Max = 0.500000,60.000000 sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        sim->SetDuration(QStringLiteral("TargetSearch"), 100);
        const quint32 start = Now();
        const bool result = driver->ADMSearchLock(c.radius, c.seed, c.timeOut);
        const bool started = LmfCalls(QStringLiteral("LmfTargetSearch.Start")).size() == 1;
        if (c.rangeError.isEmpty()) {
            EXPECT_TRUE(result);
            EXPECT_TRUE(started);
            const auto search = driver->m_pTracker->TargetSearch();
            EXPECT_DOUBLE_EQ(search->Radius()->Value(), c.radius);
            EXPECT_DOUBLE_EQ(search->SeedDistance()->Value(), c.seed);
            // The caller's seconds reach the tracker as milliseconds, so the largest time-out of
            // 60 goes out as 60000.
            EXPECT_DOUBLE_EQ(search->Timeout()->Value(), c.timeOut * 1000.0);
            continue;
        }
        EXPECT_FALSE(result);
        EXPECT_FALSE(started);
        EXPECT_EQ(ArgsOf(QStringLiteral("SetPromptText")), QStringList{"Range Error"});
        EXPECT_EQ(ArgsOf(QStringLiteral("SetStatusText")), QStringList{c.rangeError});
        EXPECT_EQ(ArgsOf(QStringLiteral("UpdateVXIRCStatusErrorMsg")),
                  QStringList{c.rangeError + ",true"});
        // A range error is not an immediate return: the call holds for 3.5 s before it answers
        // false.
        EXPECT_NEAR(double(Now() - start), 3500.0, 20.0);
    }

    // Without hardware nothing is asked of the tracker.
    Fresh();
    callback.withoutHardware = true;
    // All three arguments are out of range, yet the answer is true: the hardware check comes
    // before the range checks.
    EXPECT_TRUE(driver->ADMSearchLock(5.0, 500.0, 1000));
    EXPECT_TRUE(sim->Log().isEmpty());
}

TEST_F(At500MotionTest, IFMGoToWaitLockUsesTheSettingsSearch) {
    // The call takes just the point, so time-out and wait flag come from the settings. With a
    // locked beam and a running process it ends like the matching ADMGoToSearchLock case: 1 s and
    // one locking text.
    driver->settings.admSearchTimeOut = 3;
    driver->settings.waitForTarget = true;
    driver->m_Status.validDistance = true;
    callback.processRunning = true;
    const quint32 start = Now();
    EXPECT_TRUE(driver->IFMGoToWaitLock(At(5.0, -330.0, 90.0)));
    EXPECT_NEAR(double(Now() - start), 1000.0, 30.0);
    EXPECT_EQ(ArgsOf(QStringLiteral("SetStatusText")), QStringList{"Locking on Retro..."});
}

TEST_F(At500MotionTest, ChangeFaceTakesTheFaceTheTrackerAnswers) {
    struct Case {
        // The tracker's answer: 0 is the front face, and the other values tried, 1 and 2, both
        // count as not front.
        qint32 face;
        bool frontBefore;
        bool frontAfter;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(c.face);
        Fresh();
        driver->m_bFrontFace = c.frontBefore;
        // With the lock already there, the wait for it falls away and just the closing second
        // remains, hence the 1000 ms below.
        driver->m_Status.validDistance = true;
        sim->ScriptFaceChanges({c.face});
        const quint32 start = Now();
        EXPECT_TRUE(driver->ChangeFace());
        EXPECT_EQ(driver->m_bFrontFace, c.frontAfter);
        EXPECT_NEAR(double(Now() - start), 1000.0, 20.0);
        QString face;
        EXPECT_TRUE(driver->GetCurrentFace(face));
        EXPECT_EQ(face, c.frontAfter ? QStringLiteral("Face 1") : QStringLiteral("Face 2"));
    }

    // No lock after the change: up to 10 s, then the second.
    Fresh();
    sim->ScriptFaceChanges({1});
    quint32 start = Now();
    // False although the tracker did change its face: the result also depends on the beam being
    // locked again afterwards.
    EXPECT_FALSE(driver->ChangeFace());
    EXPECT_NEAR(double(Now() - start), 11000.0, 30.0);

    // A lock during the wait ends it.
    Fresh();
    LoseTarget();
    sim->ScriptFaceChanges({1});
    During([this] {
        // The reflector is put where the head points at that moment, so the restored beam meets it
        // without a search.
        sim->PlaceTarget(HeadH(), HeadV(), 5.0);
        sim->BreakBeam();
        sim->RestoreBeam();
    });
    start = Now();
    EXPECT_TRUE(driver->ChangeFace());
    EXPECT_LT(Now() - start, 1400u);

    // Face 2 now: EnsureInFrontFace changes back.
    Fresh();
    driver->m_Status.validDistance = true;
    // The scripted answers are used up in order: 1 for ChangeFace, then 0 for the change
    // EnsureInFrontFace makes.
    sim->ScriptFaceChanges({1, 0});
    EXPECT_TRUE(driver->ChangeFace());
    EXPECT_TRUE(driver->EnsureInFrontFace());
    EXPECT_TRUE(driver->m_bFrontFace);
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfFace.Change")).size(), 2);
    // Already on the front face, so true comes back without another request and the count stays at
    // 2.
    EXPECT_TRUE(driver->EnsureInFrontFace());
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfFace.Change")).size(), 2);
}

TEST_F(At500MotionTest, PollPositionAnswersFromDirectionLastGoodPositionOrLastMeasurement) {
    // No lock: the direction only when allowed, at distance 0.
    Vector dhv(9.0, 9.0, 9.0);
    EXPECT_FALSE(driver->PollPosition(dhv, false));
    // A refused poll leaves the caller's vector as it was, so old values in it must not be taken
    // for a position.
    EXPECT_EQ(dhv, Vector(9.0, 9.0, 9.0));
    // The system angle is 360 minus the LMF angle: 330 gives 30. An LMF angle of 0 gives 360 and
    // not 0, which matters to code comparing angles near straight ahead.
    for (const auto& [lmfAngle, angle] : {std::pair{330.0, 30.0}, std::pair{0.0, 360.0}}) {
        sim->SetSearchRange(0.0);
        sim->State()->headH = lmfAngle;
        sim->State()->headV = 80.0;
        EXPECT_TRUE(driver->PollPosition(dhv, true));
        EXPECT_EQ(dhv, Vector(0.0, angle, 80.0));
    }

    // Locked, sending reflector positions: the last good position.
    driver->m_Status.validDistance = true;
    driver->lastGoodPosition = Vector(4.0, 10.0, 70.0);
    EXPECT_TRUE(driver->PollPosition(dhv, false));
    EXPECT_EQ(dhv, Vector(4.0, 10.0, 70.0));

    // Otherwise the last measurement, less a user reflector's ADM offset.
    driver->m_bSendReflectorPositions = false;
    // No measurement has come in yet, so there is nothing to answer from, even with the beam
    // locked.
    EXPECT_FALSE(driver->PollPosition(dhv, false));
    Reflector user;
    user.name = QStringLiteral("User SMR");
    user.isMfcr = false;
    user.distanceOffset = 0.01;
    UseReflector(user);
    SimResult point;
    point.kind = SimResult::Point3D;
    point.horizontalAngle = 330.0;
    point.verticalAngle = 80.0;
    point.distance = 5.0;
    sim->DeliverResults({point});
    EXPECT_TRUE(driver->PollPosition(dhv, false));
    // 5.0 less the reflector's offset of 0.01 gives 4.99. The horizontal angle is turned from
    // LMF's 330 to 30 as well.
    EXPECT_NEAR(dhv.x, 4.99, 1e-12);
    EXPECT_NEAR(dhv.y, 30.0, 1e-12);
    EXPECT_NEAR(dhv.z, 80.0, 1e-12);
    Vector centre;
    EXPECT_TRUE(driver->GetReflectorCenterForBeamReset(centre));
    EXPECT_EQ(centre, dhv);

    // A stream's result is no position to poll.
    point.kind = SimResult::Stream3D;
    sim->DeliverResults({point});
    // The stream result takes the place of the good point before it, so that point is not used as
    // a fallback.
    EXPECT_FALSE(driver->PollPosition(dhv, false));
    EXPECT_FALSE(driver->GetReflectorCenterForBeamReset(centre));
}

TEST_F(At500MotionTest, FastPollPositionRestoresItsFlagAndAnswersThePoll) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        driver->m_bSendReflectorPositions = kept;
        driver->m_Status.validDistance = true;
        driver->lastGoodPosition = Vector(4.0, 10.0, 70.0);
        Vector dhv;
        // With the flag off, a plain poll would look to the last measurement, and none exists
        // here. Getting the last good position in both rounds shows that the flag is raised for
        // the call, and the check below that its old value returns.
        EXPECT_TRUE(driver->FastPollPosition(dhv, false));
        EXPECT_EQ(dhv, Vector(4.0, 10.0, 70.0));
        EXPECT_EQ(driver->m_bSendReflectorPositions, kept);

        // A failed poll is no current position.
        driver->m_Status.validDistance = false;
        EXPECT_FALSE(driver->FastPollPosition(dhv, false));
        EXPECT_EQ(driver->m_bSendReflectorPositions, kept);
        // Nor is one whose tracker call fails.
        sim->FailNext(QStringLiteral("LmfTracker.Direction"), SimFailure::ComError);
        // The direction is allowed this time, so the poll reaches the tracker and fails there. The
        // flag must be restored on this path too.
        EXPECT_FALSE(driver->FastPollPosition(dhv, true));
        EXPECT_EQ(driver->m_bSendReflectorPositions, kept);
    }
}

TEST_F(At500MotionTest, CameraViewOpensClosesAndFailsByKind) {
    EXPECT_TRUE(driver->PopCameraView());
    EXPECT_TRUE(driver->IsCameraViewOpen());
    EXPECT_TRUE(driver->m_bCameraViewOpen);
    EXPECT_TRUE(IsVariantTrue(driver->m_pTracker->Dialogs()->CameraViewDialog()->IsOpen()));
    // Closed on the tracker's side, the driver still takes it as open.
    sim->CloseCameraDialog();
    Deliver();
    EXPECT_TRUE(driver->IsCameraViewOpen());
    EXPECT_TRUE(driver->CloseCameraView());
    EXPECT_FALSE(driver->IsCameraViewOpen());
    EXPECT_FALSE(driver->m_bCameraViewOpen);

    // A COM error clears the open flag before its report.
    sim->FailNext(QStringLiteral("LmfCameraDialog.Show"), SimFailure::ComError, E_FAIL);
    EXPECT_FALSE(driver->PopCameraView());
    EXPECT_FALSE(driver->IsCameraViewOpen());
    EXPECT_FALSE(driver->m_bCameraViewOpen);

    // Another exception leaves it set, with the general report.
    callback.calls.clear();
    sim->FailNext(QStringLiteral("LmfCameraDialog.Show"), SimFailure::Other);
    EXPECT_FALSE(driver->PopCameraView());
    // The two flags part here: the one behind IsCameraViewOpen goes up before Show is called and
    // this kind of failure does not take it back, while m_bCameraViewOpen stays false.
    EXPECT_TRUE(driver->IsCameraViewOpen());
    EXPECT_FALSE(driver->m_bCameraViewOpen);
    EXPECT_EQ(Reports(),
              QStringList{"Camera View Failed|Exception when trying to show camera dialog"});

    callback.calls.clear();
    sim->FailNext(QStringLiteral("LmfCameraDialog.Close"), SimFailure::Other);
    EXPECT_FALSE(driver->CloseCameraView());
    EXPECT_EQ(ArgsOf(QStringLiteral("UpdateVXIRCStatusErrorMsg")),
              QStringList{"Camera View Failed,true"});
    EXPECT_EQ(Reports(),
              QStringList{"Close Camera View Failed|Exception when trying to show camera dialog"});

    // Without hardware both answer at once.
    callback.withoutHardware = true;
    sim->ClearLog();
    EXPECT_TRUE(driver->PopCameraView());
    EXPECT_TRUE(driver->CloseCameraView());
    // The name without a method covers Show as well as Close, so one check serves both calls.
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfCameraDialog")).isEmpty());
}

TEST_F(At500MotionTest, PopDriveADMUIOpensTheKeyboardDriveWithTheCameraAndMeasureAll) {
    using Dlg = DriveADM_Kbd_Dlg;
    driver->settings.admSearchSeedDistance = 6.0;
    driver->driveDialogSetting = 250;
    driver->m_Status.validDistance = true;
    // The script runs inside the open dialog, which is why the controls are checked there. It has
    // to end with a click that closes the dialog, or PopDriveADMUI would not return.
    DialogScript script(Dlg::IDD, [](Dialog& d) {
        for (int id : {Dlg::IDC_RELEASE_MOTORS, Dlg::IDC_6D_JOG, Dlg::IDC_SCAN})
            EXPECT_TRUE(d.GetDlgItem(id)->isHidden()) << id;
        for (int id : {Dlg::IDC_CAMERA, Dlg::IDC_MEASURE_ALL}) {
            EXPECT_FALSE(d.GetDlgItem(id)->isHidden()) << id;
            EXPECT_TRUE(d.GetDlgItem(id)->isEnabled()) << id;
        }
        EXPECT_EQ(static_cast<Dlg&>(d).jogStepScale, 250);
        d.ClickButton(IDCANCEL);
    });
    EXPECT_TRUE(driver->PopDriveADMUI());
    EXPECT_EQ(script.Runs(), 1);
    // The seed distance from the settings has become the distance of the last good position.
    EXPECT_DOUBLE_EQ(driver->lastGoodPosition.x, 6.0);

    driver->m_Status.validDistance = false;
    // The script cancels both times, so the result does not come from the button: it follows the
    // lock, true with a valid distance and false without.
    EXPECT_FALSE(driver->PopDriveADMUI());
    EXPECT_EQ(script.Runs(), 2);
}

TEST_F(At500MotionTest, AFamilyWhoseLockDoesNotSettleTakesTheProcessAnswer) {
    bool locked = true;
    bool abort = false;
    for (const bool running : {true, false}) {
        callback.calls.clear();
        callback.processRunning = running;
        const quint32 start = Now();
        // With the beam locked and no settling, the answer is simply whether a process runs. It
        // comes at once and without the locking text that the AT500 shows.
        EXPECT_EQ(WaitForLmfReflector(*driver, {locked, abort, 2.0, false}, 5), running);
        EXPECT_EQ(Now() - start, 0u);
        EXPECT_TRUE(ArgsOf(QStringLiteral("SetStatusText")).isEmpty());
    }
    locked = false;
    const quint32 start = Now();
    EXPECT_FALSE(WaitForLmfReflector(*driver, {locked, abort, 2.0, false}, 1));
    // Without a lock the time-out works as for the AT500, one second past the 1 s asked for, so
    // settling makes a difference only once the beam is locked.
    EXPECT_NEAR(double(Now() - start), 2000.0, 20.0);
    EXPECT_EQ(ArgsOf(QStringLiteral("SetStatusText")),
              (QStringList{"Waiting for Retro...", "ADMGoToSearchLock Timeout Error"}));
}

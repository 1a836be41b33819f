// The ATS-L's and ATS's moves on their simulated trackers: what ends their waits, home,
// jog, pointing with and without hardware, the position after pointing,
// driving to a point and locking on, the target search's ranges, the face
// and the position polls.
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/simulator/driveadm_kbd_dlg.h"
#include "lmfatsmotionfixture.h"
#include "ulvo/ulvomath.h"
#include "vendor/lmf/lmfenums.h"

using namespace lmf;

namespace {

// How a wait ends: the completion done or failed, none in time, or the
// abort flag during the wait.
enum class Ending { Done, Failed, Never, Abort };

} // namespace

TEST_P(LmfAtsMotionTest, MovesEndAsTheirCompletionTheAbortFlagOrTheTimeOutSays) {
    struct Move {
        const char* name;
        const char* command;
        double waitSeconds;
        std::function<bool(LmfAtsDriverBase&)> run;
    };
    const Move moves[] = {
        {"Home", "GoHomePosition", 3.0,
         [](LmfAtsDriverBase& d) { return d.Home(Reflector(), 3.0); }},
        {"Jog", "PositionTo", 10.0,
         [](LmfAtsDriverBase& d) {
             return d.Jog(Vector(5.0, 10.0, 80.0), false, false, false, false);
         }},
        {"PointAt", "PositionTo", 10.0,
         [](LmfAtsDriverBase& d) { return d.PointAt(At(5.0, 10.0, 80.0), false); }},
    };
    struct Case {
        Ending ending;
        bool result;
    };
    for (const Move& move : moves) {
        for (const Case& c : {Case{Ending::Done, true}, Case{Ending::Failed, false},
                              Case{Ending::Never, false}, Case{Ending::Abort, false}}) {
            SCOPED_TRACE(testing::Message() << move.name << " ending " << int(c.ending));
            Fresh();
            const QString command = QString::fromLatin1(move.command);
            sim->SetDuration(command, c.ending == Ending::Never ? 600000 : 200);
            if (c.ending == Ending::Failed)
                sim->FailNextCompletion(command, 200060);
            if (c.ending == Ending::Abort)
                After(50, [this] { MotionFlag() = true; });
            // The row's other flag does not end a move.
            During([this] { OtherFlag() = true; });
            const quint32 start = Now();
            EXPECT_EQ(move.run(*driver), c.result);
            const double elapsed = double(Now() - start);
            switch (c.ending) {
            case Ending::Done:
                EXPECT_NEAR(elapsed, 200.0, 20.0);
                break;
            case Ending::Failed:
                // Ended by the completion, whose failure is reported.
                EXPECT_LT(elapsed, move.waitSeconds * 1000.0);
                break;
            case Ending::Never:
                EXPECT_NEAR(elapsed, move.waitSeconds * 1000.0, 30.0);
                break;
            case Ending::Abort:
                EXPECT_NEAR(elapsed, 50.0, 20.0);
                break;
            }
        }
    }
}

// A Stop during any move ends its wait at once, whatever the end state the
// process passes (it ended well, failed or was stopped): the caller goes on
// while the tracker ends the move by itself. The next move, sent at once or
// once the tracker has ended the stopped one, is waited for to its own end
// (a stopped move's late end never ends it) and leaves the beam on the
// reflector, which sits away from home: a late home end would show.
TEST_P(LmfAtsMotionTest, AStopEndsEveryMoveAtOnceWhateverTheEndStateAndTheNextMoveGoesOn) {
    struct Move {
        const char* name;
        const char* command;
        // The move's end, still owed once stopped, comes before the next
        // move's (a stopped search ends on the tracker at once).
        bool endPrecedesNextMove;
        std::function<bool(LmfAtsDriverBase&)> run;
    };
    const Move moves[] = {
        {"Home", "GoHomePosition", true,
         [](LmfAtsDriverBase& d) { return d.Home(Reflector(), 10.0); }},
        {"Jog", "PositionTo", true,
         [](LmfAtsDriverBase& d) {
             return d.Jog(Vector(5.0, 10.0, 80.0), false, false, false, false);
         }},
        {"PointAt", "PositionTo", true,
         [](LmfAtsDriverBase& d) { return d.PointAt(At(5.0, 10.0, 80.0), false); }},
        {"ADMGoToSearchLock", "PositionTo", true,
         [](LmfAtsDriverBase& d) {
             return d.ADMGoToSearchLock(At(5.0, 10.0, 80.0), 0.1, 10, false);
         }},
        {"ADMSearchLock", "TargetSearch", false,
         [](LmfAtsDriverBase& d) { return d.ADMSearchLock(0.1, 5.0, 8); }},
    };
    constexpr quint32 kMoveMs = 3000;
    constexpr quint32 kStopAfterMs = 300;
    constexpr quint32 kNextMoveMs = 200;
    for (const Move& move : moves) {
        for (const int endState : {0, 2, 3}) {
            for (const bool atOnce : {true, false}) {
                SCOPED_TRACE(testing::Message() << move.name << " end state " << endState
                                                << (atOnce ? " next at once" : " next after"));
                Fresh();
                sim->SetDuration(QString::fromLatin1(move.command), kMoveMs);
                After(kStopAfterMs, [this, endState] { EXPECT_TRUE(driver->Stop(endState)); });
                quint32 start = Now();
                EXPECT_FALSE(move.run(*driver));
                EXPECT_NEAR(double(Now() - start), double(kStopAfterMs), 30.0);

                quint32 owed = 0;
                if (!atOnce)
                    RunFor(kMoveMs);
                else if (move.endPrecedesNextMove)
                    owed = kMoveMs - kStopAfterMs;
                sim->SetDuration(QStringLiteral("PositionTo"), kNextMoveMs);
                sim->PlaceTarget(340.0, 90.0, 5.0);
                start = Now();
                EXPECT_TRUE(driver->PointAt(At(5.0, 20.0, 90.0), false));
                EXPECT_NEAR(double(Now() - start), double(owed + kNextMoveMs), 30.0);
                Deliver();
                EXPECT_TRUE(sim->IsLocked());
                EXPECT_TRUE(driver->m_status.validDistance);
                EXPECT_NEAR(AngleDifference(HeadH(), 340.0), 0.0, 1e-6);
            }
        }
    }
}

TEST_P(LmfAtsMotionTest, HomeWaitsTenSecondsForATimeOutOfZeroOrLess) {
    for (const double timeOut : {0.0, -1.0}) {
        SCOPED_TRACE(timeOut);
        Fresh();
        sim->SetDuration(QStringLiteral("GoHomePosition"), 600000);
        const quint32 start = Now();
        EXPECT_FALSE(driver->Home(Reflector(), timeOut));
        EXPECT_NEAR(double(Now() - start), 10000.0, 30.0);
    }
    // A request the tracker refuses is reported and fails.
    Fresh();
    sim->FailNext(QStringLiteral("LmfTracker.GoHomePosition"), SimFailure::Other);
    EXPECT_FALSE(driver->Home(Reflector(), 1.0));
    EXPECT_EQ(Args("SetPromptText"), QStringList{QStringLiteral("GoHomePosition Failed")});
    EXPECT_EQ(Args("SetStatusText"),
              QStringList{QStringLiteral("Exception when trying to GoHomePosition")});
}

TEST_P(LmfAtsMotionTest, JogNegatesTheHorizontalAngleAndKeepsTheDistanceForAnglesOnly) {
    sim->SetDuration(QStringLiteral("PositionTo"), 10);
    EXPECT_TRUE(driver->Jog(Vector(5.0, 30.0, 80.0), false, false, false, false));
    EXPECT_NEAR(HeadH(), -30.0, 1e-9);
    EXPECT_NEAR(HeadV(), 80.0, 1e-9);
    EXPECT_DOUBLE_EQ(sim->State()->commandedDistance, 5.0);
    // Angles only: added to where the head is, with distance 0.
    EXPECT_TRUE(driver->Jog(Vector(7.0, 10.0, 5.0), true, false, false, false));
    EXPECT_NEAR(HeadH(), -40.0, 1e-9);
    EXPECT_NEAR(HeadV(), 85.0, 1e-9);
    EXPECT_DOUBLE_EQ(sim->State()->commandedDistance, 0.0);
    // The camera view follows a move that succeeded only.
    EXPECT_FALSE(driver->IsCameraViewOpen());
    sim->FailNextCompletion(QStringLiteral("PositionTo"), 200060);
    EXPECT_FALSE(driver->Jog(Vector(0.0, 1.0, 0.0), true, true, false, false));
    EXPECT_FALSE(driver->IsCameraViewOpen());
    EXPECT_TRUE(driver->Jog(Vector(0.0, 1.0, 0.0), true, true, false, false));
    EXPECT_TRUE(driver->IsCameraViewOpen());
    EXPECT_TRUE(driver->m_bCameraViewOpen);
}

TEST_P(LmfAtsMotionTest, PointAtWaitsWithHardwareAndSwingsTheHeadWithout) {
    sim->SetDuration(QStringLiteral("PositionTo"), 400);
    quint32 start = Now();
    EXPECT_TRUE(driver->PointAt(At(5.0, 30.0, 80.0), false));
    EXPECT_NEAR(double(Now() - start), 400.0, 20.0);
    EXPECT_NEAR(HeadH(), 330.0, 1e-9);
    EXPECT_NEAR(HeadV(), 80.0, 1e-9);
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).size(), 1);
    // The origin has no angles: nothing is sent.
    sim->ClearLog();
    EXPECT_FALSE(driver->PointAt(Vector(), false));
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).isEmpty());

    // In simulation: the move, then the head swung off and back, each move
    // waited for to its end; the beam and the distance are what the tracker
    // tells where the head came to rest (the swing leaves the reflector for a
    // while, and the tracker says so). A refused first command is reported,
    // and the swing goes on.
    struct Case {
        const char* name;
        double horizontal; // the host's angle; the reflector rests at 180
        bool commandFails;
        bool locked;
        int moves;
        int commands;
    };
    // A first move that comes to rest on the reflector keeps it: no swing.
    const Case cases[] = {
        {"onto the reflector", 180.0, false, true, 1, 1},
        {"away from it", 30.0, false, false, 3, 3},
        {"first command refused", 180.0, true, true, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        driver->SetRunInSimulation();
        LoseTarget();
        Settle();
        sim->SetDuration(QStringLiteral("PositionTo"), 400);
        if (c.commandFails)
            sim->FailNext(QStringLiteral("LmfTracker.PositionTo"), SimFailure::ComError,
                          HRESULT(-200060));
        start = Now();
        EXPECT_TRUE(driver->PointAt(At(5.0, c.horizontal, 90.0), true));
        EXPECT_NEAR(double(Now() - start), 400.0 * c.moves, 30.0);
        EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionTo")).size(), c.commands);
        EXPECT_NEAR(HeadH(), 360.0 - c.horizontal, 1e-9);
        EXPECT_EQ(driver->m_status.onRetro, c.locked);
        EXPECT_EQ(driver->m_status.validDistance, c.locked);
        EXPECT_EQ(host.Count(QStringLiteral("ResetStatusPollCount")), 1);
        EXPECT_TRUE(driver->IsCameraViewOpen());
        EXPECT_EQ(ReportLines().filter(QStringLiteral("Target not found")).size(),
                  c.commandFails ? 1 : 0);
        // The session goes on: pointed back at the reflector, the beam is on it.
        if (!c.locked) {
            EXPECT_TRUE(driver->PointAt(At(5.0, 180.0, 90.0), false));
            EXPECT_TRUE(driver->m_status.onRetro);
            EXPECT_TRUE(driver->m_status.validDistance);
        }
    }
}

TEST_P(LmfAtsMotionTest, PointAtAndGetPosTakesAPositionWithin300Ms) {
    sim->SetDuration(QStringLiteral("PositionTo"), 10);
    driver->settings.updateHostWhenNotMeasuring = false;
    During([this] { sim->DeliverPosition(); });
    Vector reached;
    EXPECT_TRUE(driver->PointAtAndGetPos(At(5.0, 0.0, 90.0), reached));
    EXPECT_NEAR(reached.Distance(driver->lastGoodPosition.RTPtoXYZ()), 0.0, 1e-9);
    EXPECT_NEAR(reached.Length(), 5.0, 0.01);

    // None arrives while the beam stays on the reflector: false once 300 ms
    // have passed after the move.
    quint32 start = Now();
    EXPECT_FALSE(driver->PointAtAndGetPos(At(5.0, 0.0, 90.0), reached));
    EXPECT_NEAR(double(Now() - start), 310.0, 20.0);

    // The tracker is not ready: false in the first step.
    sim->BreakBeam();
    start = Now();
    EXPECT_FALSE(driver->PointAtAndGetPos(At(5.0, 30.0, 90.0), reached));
    EXPECT_LT(Now() - start, 30u);
}

TEST_P(LmfAtsMotionTest, ADMGoToSearchLockOnlyPointsAtTargetsItCannotLockOn) {
    sim->SetDuration(QStringLiteral("PositionTo"), 10);
    struct Case {
        std::int32_t type;
        bool pointsOnly;
    };
    // The ATS-L cannot lock on kinds 15 and 16 either.
    for (const Case& c : {Case{10, true}, Case{11, true}, Case{15, IsAtsL()}, Case{16, IsAtsL()},
                          Case{3, false}, Case{12, false}}) {
        SCOPED_TRACE(c.type);
        UseReflector(Plain(c.type));
        Settle();
        EXPECT_TRUE(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, false));
        EXPECT_EQ(sim->Log().count(QStringLiteral("LmfTracker.PositionToTarget")),
                  c.pointsOnly ? 0 : 1);
        EXPECT_EQ(sim->Log().count(QStringLiteral("LmfTracker.PositionTo")), c.pointsOnly ? 1 : 0);
    }
}

TEST_P(LmfAtsMotionTest, ADMGoToSearchLockFailsWhenTheTrackerAnswersNoMove) {
    sim->SetDuration(QStringLiteral("PositionTo"), 3000);
    sim->AnswerNothingNext(QStringLiteral("LmfTracker.PositionToTarget"));
    const quint32 start = Now();
    EXPECT_FALSE(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, false));
    EXPECT_LT(Now() - start, 20u);
    EXPECT_TRUE(ReportLines().isEmpty());
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionToTarget")).size(), 1);

    // Without an active target the ATS-L asks all the same; the ATS searches.
    driver->m_pActiveTarget = nullptr;
    Settle();
    EXPECT_TRUE(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, false));
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfTracker.PositionToTarget")).size(), IsAtsL() ? 1 : 0);
    EXPECT_EQ(sim->Log().count(QStringLiteral("LmfTracker.PositionTo")), IsAtsL() ? 0 : 1);
}

TEST_P(LmfAtsMotionTest, ADMGoToSearchLockPausesWhileTheTrackerIsNotReadyAfter) {
    sim->SetDuration(QStringLiteral("PositionTo"), 100);
    LoseTarget();
    Settle();
    // Nothing to lock on where it drives: the move fails, and then the
    // tracker reads not ready.
    const quint32 start = Now();
    EXPECT_FALSE(driver->ADMGoToSearchLock(At(5.0, 90.0, 90.0), 0.1, 5, false));
    // The ATS reads the status up to three times, half a second apart.
    EXPECT_NEAR(double(Now() - start), IsAtsL() ? 600.0 : 1100.0, 30.0);
}

TEST_P(LmfAtsMotionTest, ADMGoToSearchLockWaitsForTheRetroOnlyAfterTheStillSearchingErrors) {
    sim->SetDuration(QStringLiteral("PositionTo"), 100);
    for (const qint32 number : {840707, 1840707, 200060}) {
        for (const bool wait : {false, true}) {
            SCOPED_TRACE(testing::Message() << number << " wait " << wait);
            Fresh();
            sim->SetDuration(QStringLiteral("PositionTo"), 100);
            host.stableAnswer = true;
            sim->FailNext(QStringLiteral("LmfTracker.PositionToTarget"), SimFailure::ComError,
                          HRESULT(-number));
            const bool retroWait = wait && number != 200060;
            EXPECT_EQ(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, wait), retroWait);
            // The distance is valid: the process's stable wait answers.
            EXPECT_EQ(host.Count(QStringLiteral("PauseProcessAndWaitForStable")),
                      retroWait ? 1 : 0);
            EXPECT_EQ(ReportLines().isEmpty(), retroWait);
        }
    }
}

TEST_P(LmfAtsMotionTest, TheRetroWaitEndsOnTheLockTheAbortFlagOrAfterTheTimeOutAndASecond) {
    const auto failSearch = [this] {
        sim->FailNext(QStringLiteral("LmfTracker.PositionToTarget"), SimFailure::ComError,
                      HRESULT(-1840707));
    };
    // The lock comes: the stable wait's answer.
    for (const bool stable : {true, false}) {
        SCOPED_TRACE(stable);
        Fresh();
        LoseTarget();
        Settle();
        host.stableAnswer = stable;
        failSearch();
        After(700, [this] {
            sim->PlaceTarget(HeadH(), HeadV(), 5.0);
            sim->BreakBeam();
            sim->RestoreBeam();
        });
        const quint32 start = Now();
        EXPECT_EQ(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, true), stable);
        EXPECT_NEAR(double(Now() - start), 700.0, 30.0);
        EXPECT_EQ(host.Count(QStringLiteral("ResumeActiveProcess")), 1);
        EXPECT_EQ(Args("SetStatusText"), QStringList{QStringLiteral("Waiting for Retro...")});
    }

    // The abort flag ends it at once.
    Fresh();
    LoseTarget();
    Settle();
    failSearch();
    After(300, [this] { MotionFlag() = true; });
    quint32 start = Now();
    EXPECT_FALSE(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, true));
    EXPECT_NEAR(double(Now() - start), 300.0, 30.0);
    EXPECT_EQ(host.Count(QStringLiteral("PauseProcessAndWaitForStable")), 0);

    // No lock: after more than 6 s for 5, the time-out's text and 2 s more.
    Fresh();
    LoseTarget();
    Settle();
    failSearch();
    quint32 ended = 0;
    host.onStatusText = [&](const QString& text) {
        if (text == QStringLiteral("ADMGoToSearchLock Timeout Error"))
            ended = Now();
    };
    start = Now();
    EXPECT_FALSE(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, true));
    EXPECT_GE(ended - start, 6000u);
    EXPECT_LT(ended - start, 6050u);
    EXPECT_EQ(Args("SetStatusText"),
              QStringList({QStringLiteral("Waiting for Retro..."),
                           QStringLiteral("ADMGoToSearchLock Timeout Error")}));
}

TEST_P(LmfAtsMotionTest, ADMSearchLockChecksItsRangesRadiusFirstInTheDisplayUnit) {
    sim->SetLimits(QStringLiteral("SearchRadius"), 0.01, 0.5);
    sim->SetLimits(QStringLiteral("SeedDistance"), 1.0, 40.0);
    sim->SetLimits(QStringLiteral("SearchTimeout"), 1000.0, 30000.0);
    sim->SetDuration(QStringLiteral("TargetSearch"), 100);
    struct Case {
        const char* name;
        int unit;
        double radius, seed;
        int timeOut;
        const char* status; // null: in range
    };
    const int mm = 4, in = 1;
    const Case cases[] = {
        {"limits inclusive", mm, 0.01, 40.0, 1, nullptr},
        {"upper limits", mm, 0.5, 1.0, 30, nullptr},
        {"radius below", mm, 0.0099, 5.0, 5, "Search Radius Min,Max = 10.000000,500.000000 mm"},
        {"radius above, in inches", in, 0.51, 5.0, 5,
         "Search Radius Min,Max = 0.393701,19.685039 in"},
        {"radius first", mm, 0.6, 50.0, 60, "Search Radius Min,Max = 10.000000,500.000000 mm"},
        {"seed distance", mm, 0.1, 50.0, 5,
         "Search Seed Dist. Min,Max = 1000.000000,40000.000000 mm"},
        {"time-out", in, 0.1, 5.0, 31, "Search Timeout Min,Max = 1.000000,30.000000 sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Units::distunit = c.unit;
        Settle();
        const quint32 start = Now();
        const bool result = driver->ADMSearchLock(c.radius, c.seed, c.timeOut);
        if (!c.status) {
            EXPECT_TRUE(result);
            EXPECT_EQ(LmfCalls(QStringLiteral("LmfTargetSearch.Start")).size(), 1);
            continue;
        }
        EXPECT_FALSE(result);
        EXPECT_NEAR(double(Now() - start), 3500.0, 30.0);
        EXPECT_EQ(Args("SetPromptText"), QStringList{QStringLiteral("Range Error")});
        EXPECT_EQ(Args("SetStatusText"), QStringList{QString::fromLatin1(c.status)});
        EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"), QStringList{QString::fromLatin1(c.status)});
        EXPECT_TRUE(LmfCalls(QStringLiteral("LmfTargetSearch.Start")).isEmpty());
    }
    // Without hardware nothing is asked.
    host.withoutHardware = true;
    Settle();
    EXPECT_TRUE(driver->ADMSearchLock(9.0, 9.0, 999));
    EXPECT_TRUE(sim->Log().isEmpty());
}

TEST_P(LmfAtsMotionTest, ChangeFaceCountsOnlyAFaceTheTrackerChangedTo) {
    struct Case {
        qint32 face;
        bool result;
        bool frontAfter;
    };
    for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(c.face);
        Fresh();
        driver->m_bFrontFace = false;
        sim->ScriptFaceChanges({c.face});
        const quint32 start = Now();
        EXPECT_EQ(driver->ChangeFace(), c.result);
        EXPECT_EQ(driver->m_bFrontFace, c.frontAfter);
        // A face that did not change fails at once.
        EXPECT_NEAR(double(Now() - start), c.result ? 1000.0 : 0.0, 20.0);
    }

    // The distance comes late: the wait ends on it, then the second.
    Fresh();
    LoseTarget();
    sim->ScriptFaceChanges({1});
    After(2000, [this] {
        sim->PlaceTarget(HeadH(), HeadV(), 5.0);
        sim->BreakBeam();
        sim->RestoreBeam();
    });
    quint32 start = Now();
    EXPECT_TRUE(driver->ChangeFace());
    EXPECT_NEAR(double(Now() - start), 3000.0, 40.0);

    // It never comes: 10 s, the second, false.
    Fresh();
    LoseTarget();
    sim->ScriptFaceChanges({1});
    start = Now();
    EXPECT_FALSE(driver->ChangeFace());
    EXPECT_NEAR(double(Now() - start), 11000.0, 40.0);
}

TEST_P(LmfAtsMotionTest, PollPositionAnswersFromDirectionLastPositionOrLastPoint) {
    // No lock: the direction only when allowed, at distance 0.
    LoseTarget();
    Vector dhv(9.0, 9.0, 9.0);
    EXPECT_FALSE(driver->PollPosition(dhv, false));
    EXPECT_EQ(dhv, Vector(9.0, 9.0, 9.0));
    sim->State()->headH = 330.0;
    sim->State()->headV = 80.0;
    EXPECT_TRUE(driver->PollPosition(dhv, true));
    EXPECT_EQ(dhv, Vector(0.0, 30.0, 80.0));
    EXPECT_EQ(driver->m_pollState, 0);

    // Locked and sending reflector positions: the last position.
    driver->m_status.validDistance = true;
    driver->lastGoodPosition = Vector(4.0, 10.0, 70.0);
    EXPECT_TRUE(driver->PollPosition(dhv, false));
    EXPECT_EQ(dhv, Vector(4.0, 10.0, 70.0));

    // Otherwise the last stationary point, less a user reflector's offset
    // and not a maker's reflector's.
    driver->m_bSendReflectorPositions = false;
    SimResult point;
    point.kind = SimResult::Point3D;
    point.horizontalAngle = 330.0;
    point.verticalAngle = 80.0;
    point.distance = 5.0;
    for (const bool maker : {false, true}) {
        SCOPED_TRACE(maker);
        Reflector reflector = Plain(3);
        reflector.distanceOffset = 0.01;
        reflector.isMfcr = maker;
        UseReflector(reflector);
        sim->DeliverResults({point});
        Deliver();
        EXPECT_TRUE(driver->PollPosition(dhv, false));
        EXPECT_NEAR(dhv.x, maker ? 5.0 : 4.99, 1e-12);
        EXPECT_NEAR(dhv.y, 30.0, 1e-12);
        EXPECT_NEAR(dhv.z, 80.0, 1e-12);
        Vector centre;
        EXPECT_TRUE(driver->GetReflectorCenterForBeamReset(centre));
        EXPECT_EQ(centre, dhv);
    }
    // A stream's result is no point to poll.
    point.kind = SimResult::Stream3D;
    sim->DeliverResults({point});
    Deliver();
    EXPECT_FALSE(driver->PollPosition(dhv, false));
}

TEST_P(LmfAtsMotionTest, FastPollPositionRestoresItsFlagAndAnswersThePoll) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        driver->m_bSendReflectorPositions = kept;
        driver->m_status.validDistance = true;
        driver->lastGoodPosition = Vector(4.0, 10.0, 70.0);
        Vector dhv;
        EXPECT_TRUE(driver->FastPollPosition(dhv, false));
        EXPECT_EQ(dhv, Vector(4.0, 10.0, 70.0));
        EXPECT_EQ(driver->m_bSendReflectorPositions, kept);
        // A failed poll hands no old position on as current.
        driver->m_status.validDistance = false;
        EXPECT_FALSE(driver->FastPollPosition(dhv, false));
        EXPECT_EQ(driver->m_bSendReflectorPositions, kept);
        sim->FailNext(QStringLiteral("LmfTracker.Direction"), SimFailure::ComError);
        EXPECT_FALSE(driver->FastPollPosition(dhv, true));
        EXPECT_EQ(driver->m_bSendReflectorPositions, kept);
    }
}

TEST_P(LmfAtsMotionTest, TheCameraViewOpensClosesAndIsClosedByTheDialog) {
    EXPECT_TRUE(driver->PopCameraView());
    EXPECT_TRUE(driver->IsCameraViewOpen());
    EXPECT_TRUE(driver->m_bCameraViewOpen);
    // Closing leaves the view flag to the dialog's own report.
    EXPECT_TRUE(driver->CloseCameraView());
    EXPECT_FALSE(driver->m_bCameraViewOpen);
    EXPECT_TRUE(driver->IsCameraViewOpen());
    EXPECT_TRUE(driver->PopCameraView());
    sim->CloseCameraDialog();
    Deliver();
    EXPECT_FALSE(driver->IsCameraViewOpen());
    EXPECT_FALSE(driver->m_bCameraViewOpen);

    // Any failure to show it leaves it closed.
    for (const SimFailure failure : {SimFailure::ComError, SimFailure::Other}) {
        sim->FailNext(QStringLiteral("LmfCameraDialog.Show"), failure);
        EXPECT_FALSE(driver->PopCameraView());
        EXPECT_FALSE(driver->IsCameraViewOpen());
    }
    // Without hardware nothing is asked.
    host.withoutHardware = true;
    Settle();
    EXPECT_TRUE(driver->PopCameraView());
    EXPECT_TRUE(driver->CloseCameraView());
    EXPECT_TRUE(sim->Log().isEmpty());
}

TEST_P(LmfAtsMotionTest, WithoutAnIdleTrackerTheMovesAskNothing) {
    Vector dhv;
    const std::pair<const char*, std::function<bool()>> operations[] = {
        {"Home", [&] { return driver->Home(Reflector(), 1.0); }},
        {"Jog", [&] { return driver->Jog(Vector(1.0, 1.0, 1.0), true, false, false, false); }},
        {"PointAt", [&] { return driver->PointAt(At(5.0, 1.0, 90.0), false); }},
        {"ADMGoToSearchLock",
         [&] { return driver->ADMGoToSearchLock(At(5.0, 1.0, 90.0), 0.1, 5, false); }},
        {"ADMSearchLock", [&] { return driver->ADMSearchLock(0.1, 5.0, 5); }},
        {"ChangeFace", [&] { return driver->ChangeFace(); }},
        {"IsPowerLockOn", [&] { return driver->IsPowerLockOn(); }},
        {"PollPosition", [&] { return driver->PollPosition(dhv, true); }},
        {"PopCameraView", [&] { return driver->PopCameraView(); }},
        {"CloseCameraView", [&] { return driver->CloseCameraView(); }},
    };
    driver->m_bScannerActive = true;
    for (const auto& [name, call] : operations) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(call());
    }
    EXPECT_TRUE(sim->Log().isEmpty());
    driver->m_bScannerActive = false;
    sim->SetDuration(QStringLiteral("PositionTo"), 10);
    EXPECT_FALSE(driver->IsPowerLockOn());
    EXPECT_TRUE(driver->TogglePowerLock(true));
    EXPECT_TRUE(driver->IsPowerLockOn());
}

TEST_P(LmfAtsMotionTest, WorldPointsBecomeTrackerAnglesInTheTrackersFrame) {
    // The tracker stands at (100, 50, 20) inches, turned 90 degrees about Z.
    host.tkrToWorld = Transform(0.0, 0.0, 90.0, 100.0, 50.0, 20.0);
    struct Case {
        double theta; // the host's horizontal angle in the tracker's frame
        double hz;
    };
    for (const Case& c : {Case{0.0, 360.0}, Case{350.0, 10.0}, Case{10.0, 350.0}}) {
        SCOPED_TRACE(c.theta);
        const Vector inTracker = Vector(100.0, c.theta, 80.0).RTPtoXYZ();
        const Vector angles = driver->WorldPointToTrackerAngles(host.tkrToWorld * inTracker);
        EXPECT_NEAR(angles.x, c.hz, 1e-9);
        EXPECT_NEAR(angles.y, 80.0, 1e-9);
        EXPECT_NEAR(angles.z, 2.54, 1e-9);
    }
    // The host's angles beyond a turn wrap either way.
    EXPECT_NEAR(LmfAtsDriverBase::HostToTrackerAngles(Vector(100.0, -10.0, 90.0)).x, 10.0, 1e-12);
    EXPECT_NEAR(LmfAtsDriverBase::HostToTrackerAngles(Vector(100.0, 370.0, 90.0)).x, 350.0, 1e-12);
    EXPECT_NEAR(LmfAtsDriverBase::HostToTrackerAngles(Vector(100.0, 0.0, -20.0)).y, 340.0, 1e-12);
}

TEST_P(LmfAtsMotionTest, PopDriveADMUIRunsTheKeyboardDriveAndAnswersTheLock) {
    driver->settings.admSearchSeedDistance = 6.0;
    using Dlg = DriveADM_Kbd_Dlg;
    // Both offer "Scan", their one-button feature scan; neither releases
    // motors nor jogs in 6D.
    bool pressScan = false;
    DialogScript script(Dlg::IDD, [&pressScan](Dialog& d) {
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_CAMERA)->isHidden());
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_CAMERA)->isEnabled());
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_MEASURE_ALL)->isHidden());
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_SCAN)->isHidden());
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_RELEASE_MOTORS)->isHidden());
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_6D_JOG)->isHidden());
        if (pressScan)
            d.ClickButton(Dlg::IDC_SCAN);
        d.ClickButton(IDCANCEL);
    });
    EXPECT_TRUE(driver->PopDriveADMUI());
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_DOUBLE_EQ(driver->lastGoodPosition.x, 6.0);
    // "Scan" is the feature scan's button: pressed while a measurement runs,
    // it stops it.
    pressScan = true;
    driver->m_bMeasuring = true;
    sim->ClearLog();
    EXPECT_TRUE(driver->PopDriveADMUI());
    EXPECT_EQ(script.Runs(), 2);
    EXPECT_TRUE(driver->stopFlag);
    EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfMeasurement.StopMeasurement")));
    pressScan = false;
    driver->m_bMeasuring = false;
    driver->ResetMeasurementState();
    LoseTarget();
    EXPECT_FALSE(driver->PopDriveADMUI());
    EXPECT_EQ(script.Runs(), 3);
    // The lost lock polls the head's direction, at distance 0.
    EXPECT_DOUBLE_EQ(driver->lastGoodPosition.x, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsMotionTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

// The ATS's own choice of move for ADMGoToSearchLock and of go-and-measure.
class AtsSearchLockTest : public LmfAtsMotionTest {
public:
    void TearDown() override {
        lmf::SetLayerVersion(layerBefore);
        LmfAtsMotionTest::TearDown();
    }
    // The tracker's firmware, the LMF library's version and whether a
    // measurement target is current.
    void Versions(const char* firmware, const char* library, bool target) {
        sim->SetFirmware(QString::fromLatin1(firmware), QString::fromLatin1(firmware), true);
        lmf::SetLayerVersion(QString::fromLatin1(library));
        if (!target)
            driver->m_pActiveTarget = nullptr;
        ASSERT_EQ(bool(driver->m_pActiveTarget), target);
        Settle();
    }

    const QString layerBefore = lmf::LayerVersion();
};

TEST_P(AtsSearchLockTest, MovesOntoTheTargetOnlyWithFirmware11ATargetAndLibrary13) {
    for (const char* firmware : {"1.0", "1.1"}) {
        for (const bool target : {false, true}) {
            for (const char* library : {"1.2", "1.3"}) {
                SCOPED_TRACE(testing::Message() << firmware << " " << target << " " << library);
                Fresh();
                sim->SetDuration(QStringLiteral("PositionTo"), 100);
                Versions(firmware, library, target);
                const bool onTarget =
                    QByteArray(firmware) == "1.1" && target && QByteArray(library) == "1.3";
                EXPECT_TRUE(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, false));
                EXPECT_EQ(sim->Log().count(QStringLiteral("LmfTracker.PositionToTarget")),
                          onTarget ? 1 : 0);
                EXPECT_EQ(sim->Log().count(QStringLiteral("LmfTracker.PositionTo")),
                          onTarget ? 0 : 1);
            }
        }
    }
}

TEST_P(AtsSearchLockTest, TheSearchingMoveWaitsForTheRetroWithTheFlag) {
    for (const bool stable : {true, false}) {
        SCOPED_TRACE(stable);
        Fresh();
        sim->SetDuration(QStringLiteral("PositionTo"), 100);
        Versions("1.0", "1.3", true);
        host.stableAnswer = stable;
        EXPECT_EQ(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, true), stable);
        EXPECT_EQ(host.Count(QStringLiteral("PauseProcessAndWaitForStable")), 1);
        EXPECT_TRUE(ReportLines().isEmpty());
    }

    // Still searching: no report, the retro waited for up to 6 s for 5.
    Fresh();
    LoseTarget();
    Versions("1.0", "1.3", true);
    sim->FailNext(QStringLiteral("LmfTracker.PositionTo"), SimFailure::ComError, HRESULT(-1840707));
    quint32 ended = 0;
    host.onStatusText = [&](const QString& text) {
        if (text == QStringLiteral("ADMGoToSearchLock Timeout Error"))
            ended = Now();
    };
    const quint32 start = Now();
    EXPECT_FALSE(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, true));
    EXPECT_GE(ended - start, 6000u);
    EXPECT_LT(ended - start, 6050u);
    EXPECT_TRUE(ReportLines().isEmpty());

    // Without the flag the same error is reported.
    Fresh();
    Versions("1.0", "1.3", true);
    sim->FailNext(QStringLiteral("LmfTracker.PositionTo"), SimFailure::ComError, HRESULT(-1840707));
    EXPECT_FALSE(driver->ADMGoToSearchLock(At(5.0, 0.0, 90.0), 0.1, 5, false));
    EXPECT_FALSE(ReportLines().isEmpty());
}

TEST_P(AtsSearchLockTest, AStopEndsAJogsWait) {
    sim->SetDuration(QStringLiteral("PositionTo"), 600000);
    After(50, [this] { driver->Stop(2); });
    const quint32 start = Now();
    EXPECT_FALSE(driver->Jog(Vector(5.0, 10.0, 80.0), false, false, false, false));
    EXPECT_NEAR(double(Now() - start), 50.0, 20.0);
}

TEST_P(AtsSearchLockTest, GoAndMeasureNeedsFirmware13ATargetAndLibrary13) {
    struct Case {
        const char* firmware;
        const char* library;
        bool target;
        bool can;
    };
    for (const Case& c :
         {Case{"1.2.9", "1.3.0.1", true, false}, Case{"1.3", "1.3.0.1", true, true},
          Case{"1.3", "1.2.9", true, false}, Case{"1.3", "1.3.0.1", false, false}}) {
        SCOPED_TRACE(testing::Message() << c.firmware << " " << c.library << " " << c.target);
        Fresh();
        Versions(c.firmware, c.library, c.target);
        EXPECT_EQ(driver->CanDoRuvavGoAndMeasure(), c.can);
    }
    // Without a tracker: false.
    EXPECT_FALSE(GetParam().make(&host)->CanDoRuvavGoAndMeasure());
}

INSTANTIATE_TEST_SUITE_P(Drivers, AtsSearchLockTest, ::testing::Values(kLmfAtsDriverRows[1]),
                         LmfAtsRowName);

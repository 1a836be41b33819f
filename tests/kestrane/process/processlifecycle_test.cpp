// A process's life under the progress dialog: when it starts, how each end
// sets the end state and the dialog's result, and what reaches the driver.
#include "support/kestrane/processtestsupport.h"

#include "framework/ui/messagebox.h"
#include "support/virtualclock.h"

namespace {

using ProcessLifecycleTest = ProcessFixture;

TEST_F(ProcessLifecycleTest, StartsOnceAfterTheDialogShowsAndFinishingOkGivesCodeZeroAndIdok) {
    // The prototype is a temporary that dies at the end of this statement, so the process the
    // dialog runs, and which held() returns later, is another object made from it.
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));

    EXPECT_EQ(RunDialog(), IDOK);

    EXPECT_EQ(probe.starts, 1);
    EXPECT_TRUE(probe.shownAtStart);
    EXPECT_EQ(endCode(), TkrProcessEndState::EndStateOk);
    EXPECT_EQ(owner.host.started, 1);
    EXPECT_EQ(owner.host.stopped, 1);
    // The manager still holds the process after the run, but the process must have dropped its
    // pointer to the finished dialog.
    EXPECT_EQ(held()->GetDialog(), nullptr);
    // The process's own end tells the driver nothing.
    EXPECT_TRUE(stops.isEmpty());
}

TEST_F(ProcessLifecycleTest, FinishingWithFailureGivesCodeOneAndIdcancel) {
    probe.start = [](NotificationObject& p) { return p.Finish(false); };
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));

    EXPECT_EQ(RunDialog(), IDCANCEL);

    EXPECT_EQ(endCode(), TkrProcessEndState::EndStateFailed);
    EXPECT_TRUE(stops.isEmpty());
}

// The second Finish() comes while the start step is still running, and its return value becomes
// the step's. The first call has already settled the end, so code 0 and IDOK must not turn into 1
// and IDCANCEL.
TEST_F(ProcessLifecycleTest, FinishRunsOnceSoALaterAbortKeepsTheResult) {
    probe.start = [](NotificationObject& p) {
        p.Finish(true);
        return p.Finish(false);
    };
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));

    EXPECT_EQ(RunDialog(), IDOK);
    EXPECT_EQ(endCode(), TkrProcessEndState::EndStateOk);
}

// How the operator ends a waiting step, and what that step does afterwards:
// it leaves as a step that lost its dialog does, and the process then tries
// every other end. None of them may change the operator's end or reach the
// driver a second time.
struct UserEndCase {
    const char* name;
    // Runs inside the waiting step, while the process still has its dialog.
    std::function<void(DProg&)> end;
    int result;
    // Expected both as the process's end code and as the one entry in stops.
    int code;
};

// Closing the window and rejecting it must both count as an abort, with the same IDCANCEL and code
// as the abort button.
const UserEndCase kUserEnds[] = {
    {"done", [](DProg& d) { d.ClickButton(IDOK); }, IDOK, TkrProcessEndState::EndStateUserDone},
    {"abort", [](DProg& d) { d.ClickButton(IDCANCEL); }, IDCANCEL,
     TkrProcessEndState::EndStateUserAbort},
    {"close box", [](DProg& d) { d.close(); }, IDCANCEL, TkrProcessEndState::EndStateUserAbort},
    {"escape", [](DProg& d) { d.reject(); }, IDCANCEL, TkrProcessEndState::EndStateUserAbort},
};

TEST_F(ProcessLifecycleTest, TheOperatorsEndStaysWhateverTheWaitingStepDoesAfterIt) {
    for (const UserEndCase& c : kUserEnds) {
        SCOPED_TRACE(c.name);
        // The fixture's list is shared by the passes of this loop and is compared whole below, so
        // entries left from the previous case would fail the check.
        stops.clear();
        Probe local;
        // Starts as true so that the check for false proves the wait ran and reported the lost
        // dialog.
        bool stepResult = true;
        local.start = [&](NotificationObject& p) {
            stepResult = WaitUntilDialogGone(p, [&](int pass) {
                if (pass == 2)
                    c.end(*p.GetDialog());
            });
            // What the steps of the acquisitions do when they find the dialog gone.
            p.OnUserEnd(false);
            // On a process that has not ended, these two calls would set code 1 and then 0 and
            // pass both to the driver. After a done, the code has to stay 2 and stops has to stay
            // {2}.
            p.SetEndState(false);
            p.SetEndState(true);
            p.Stop(false);
            return p.Finish(true);
        };
        ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&local)));

        EXPECT_EQ(RunDialog(), c.result);

        EXPECT_FALSE(stepResult);
        EXPECT_EQ(endCode(), c.code);
        EXPECT_TRUE(held()->HasEnded());
        EXPECT_EQ(stops, QList<int>{c.code});
        // The deletion of a TestProcess is counted in its probe, so the process has to go before
        // local leaves scope at the end of this pass.
        manager()->ClearProcess();
    }
}

TEST_F(ProcessLifecycleTest, AnOutsideStopClosesTheDialogAndStopsTheDriverOnce) {
    for (const bool done : {true, false}) {
        SCOPED_TRACE(done);
        stops.clear();
        Probe local;
        local.start = [&](NotificationObject& p) {
            WaitUntilDialogGone(p, [&](int pass) {
                // The stop is called from within the step's own wait, so the manager ends the
                // process while that step is still on the stack. The wait then has to notice the
                // lost dialog and return.
                if (pass == 1)
                    manager()->StopProcess(done);
            });
            return p.OnUserEnd(false);
        };
        ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&local)));

        EXPECT_EQ(RunDialog(), done ? IDOK : IDCANCEL);

        // The plain numbers of EndStateUserDone and EndStateUserAbort, as the driver receives
        // them: StopProcess(true) gives 2 with IDOK, StopProcess(false) gives 3 with IDCANCEL.
        const int code = done ? 2 : 3;
        EXPECT_EQ(endCode(), code);
        EXPECT_EQ(stops, QList<int>{code});
        manager()->ClearProcess();
    }
}

// A driver that reports while it stops: an abort request (which finishes
// with failure) or a completed point (which finishes with success). The end
// the operator or the caller chose stays, and nothing more reaches the driver.
TEST_F(ProcessLifecycleTest, AReportDuringTheDriversStopLeavesTheEndAsItWas) {
    const struct {
        const char* name;
        // The operator's cases click on the dialog passed in; the caller's cases ignore it and go
        // through the manager.
        std::function<void(DProg&)> end;
        // Called from inside the driver's stop, so it re-enters the process while its first end is
        // still being carried out.
        std::function<void()> report;
        int result;
        int code;
    } cases[] = {
        {"done, then an abort request", [](DProg& d) { d.ClickButton(IDOK); },
         [this] { manager()->OnTrackerEvent(2); }, IDOK, TkrProcessEndState::EndStateUserDone},
        {"abort, then a completed point", [](DProg& d) { d.ClickButton(IDCANCEL); },
         [this] { held()->Finish(true); }, IDCANCEL, TkrProcessEndState::EndStateUserAbort},
        {"abort, then an abort request", [](DProg& d) { d.ClickButton(IDCANCEL); },
         [this] { manager()->OnTrackerEvent(2); }, IDCANCEL, TkrProcessEndState::EndStateUserAbort},
        {"caller's done, then an abort request", [this](DProg&) { manager()->StopProcess(true); },
         [this] { manager()->OnTrackerEvent(2); }, IDOK, TkrProcessEndState::EndStateUserDone},
        {"caller's abort, then a completed point",
         [this](DProg&) { manager()->StopProcess(false); }, [this] { held()->Finish(true); },
         IDCANCEL, TkrProcessEndState::EndStateUserAbort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stops.clear();
        bool dialogLeftBeforeStop = false;
        driver()->duringStop = [&] {
            // The process must let go of its dialog before it stops the driver, so that a report
            // arriving during the stop finds no dialog to close with another result.
            dialogLeftBeforeStop = held()->GetDialog() == nullptr;
            c.report();
        };
        Probe local;
        local.start = [&](NotificationObject& p) {
            WaitUntilDialogGone(p, [&](int pass) {
                if (pass == 1)
                    c.end(*p.GetDialog());
            });
            return false;
        };
        ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&local)));

        EXPECT_EQ(RunDialog(), c.result);

        EXPECT_TRUE(dialogLeftBeforeStop);
        EXPECT_EQ(endCode(), c.code);
        EXPECT_EQ(stops, QList<int>{c.code});
        manager()->ClearProcess();
    }
    // The callback holds references to c and dialogLeftBeforeStop, which are gone once the loop
    // ends, so a later stop of the driver must not find it.
    driver()->duringStop = nullptr;
}

// The manager is cleared while a step of its process still waits: the
// process lives on until that step returns, then goes.
TEST_F(ProcessLifecycleTest, ClearingWhileAStepWaitsDeletesTheProcessOnceTheStepReturns) {
    // Minus one cannot be a count of deletions, so a step that never ran fails the comparison
    // below.
    int deletedDuringStep = -1;
    probe.start = [&](NotificationObject& p) {
        p.Finish(true);
        // The manager lets go of the process while its step is on the stack. Deleting it at once
        // would leave p dangling for the wait that follows.
        manager()->ClearProcess();
        static_cast<TestProcess&>(p).WaitPass(0.001);
        deletedDuringStep = probe.deleted;
        return true;
    };
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));
    // The prototype's deletion is already in this count, so the rise by one checked at the end
    // belongs to the held process alone.
    const int prototypes = probe.deleted;

    DProg dialog(&wrapper, manager());
    EXPECT_EQ(RunDialog(dialog), IDOK);

    EXPECT_EQ(deletedDuringStep, prototypes);
    EXPECT_EQ(held(), nullptr);
    EXPECT_EQ(probe.deleted, prototypes + 1);
}

TEST_F(ProcessLifecycleTest, AnAbortEventDuringAWaitClosesWithFailureAndTheStepLeaves) {
    probe.start = [&](NotificationObject& p) {
        const bool kept = WaitUntilDialogGone(p, [&](int pass) {
            // Event 2 has the same outcome as Finish(false): code 1, IDCANCEL and no stop sent to
            // the driver.
            if (pass == 1)
                manager()->OnTrackerEvent(2);
        });
        p.OnUserEnd(false);
        return kept;
    };
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));

    EXPECT_EQ(RunDialog(), IDCANCEL);

    EXPECT_EQ(endCode(), TkrProcessEndState::EndStateFailed);
    EXPECT_TRUE(stops.isEmpty());
}

TEST_F(ProcessLifecycleTest, TheDelayedAbortEventWaitsHalfASecondFirst) {
    VirtualClock clock;
    quint32 startedAt = 0;
    quint32 endedAt = 0;
    probe.start = [&](NotificationObject& p) {
        startedAt = clock.Now();
        p.OnTrackerEvent(3);
        endedAt = clock.Now();
        return false;
    };
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));

    EXPECT_EQ(RunDialog(), IDCANCEL);
    // The wait may end on a later tick, so the check is for at least 500. The unsigned difference
    // stays right even if the counter wraps between the two readings.
    EXPECT_GE(endedAt - startedAt, 500u);
    EXPECT_EQ(endCode(), TkrProcessEndState::EndStateFailed);
}

TEST_F(ProcessLifecycleTest, SetEndStateFailsOnlyAnUnsetCodeAndTellsTheDriver) {
    TestProcess process(&probe);
    process.SetOwner(&wrapper);

    // The code goes from 0 to 1 on the first false, stays 1 on the second and returns to 0 on
    // true. The driver is told each time, even when the code does not change.
    EXPECT_FALSE(process.SetEndState(false));
    EXPECT_EQ(process.GetEndState().ProcessEndCode, TkrProcessEndState::EndStateFailed);
    EXPECT_FALSE(process.SetEndState(false));
    EXPECT_EQ(process.GetEndState().ProcessEndCode, TkrProcessEndState::EndStateFailed);
    EXPECT_TRUE(process.SetEndState(true));
    EXPECT_EQ(process.GetEndState().ProcessEndCode, TkrProcessEndState::EndStateOk);
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(stops, (QList<int>{1, 1, 0}));
    EXPECT_FALSE(process.HasEnded());
}

TEST_F(ProcessLifecycleTest, EndsWithoutADialogOrBeforeItShowsLeaveTheCodeAlone) {
    TestProcess process(&probe);
    process.SetOwner(&wrapper);

    EXPECT_FALSE(process.Finish(false));
    EXPECT_TRUE(process.Stop(true));
    // EndStateOk is also the code of a process that has not ended, so it proves nothing by itself;
    // HasEnded() tells the two apart.
    EXPECT_EQ(process.GetEndState().ProcessEndCode, TkrProcessEndState::EndStateOk);
    EXPECT_FALSE(process.HasEnded());
    EXPECT_TRUE(stops.isEmpty());
}

TEST_F(ProcessLifecycleTest, TheBeamFoundEventBeeps) {
    TestProcess process(&probe);
    process.SetOwner(&wrapper);
    BeepRecorder beeps;

    for (const int event : {0, 4, 99})
        process.OnTrackerEvent(event);
    EXPECT_TRUE(beeps.Calls().isEmpty());
    process.OnTrackerEvent(1);

    // Stops the test here on a wrong count, because the next line reads entry 0.
    ASSERT_EQ(beeps.Calls().size(), 1);
    EXPECT_EQ(beeps.Calls()[0].kind, 64u);
    EXPECT_FALSE(process.HasEnded());
}

TEST_F(ProcessLifecycleTest, TheTitleCarriesANonZeroIteration) {
    probe.start = [](NotificationObject& p) {
        p.SetTitle(QStringLiteral("Tracker Home"));
        return p.Finish(true);
    };
    auto prototype = std::make_unique<TestProcess>(&probe);
    // Set on the prototype before the start: the iteration has to carry over to the process made
    // from it.
    prototype->SetIteration(3);
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *prototype));
    DProg dialog(&wrapper, manager());

    RunDialog(dialog);

    EXPECT_EQ(dialog.GetWindowText(), QStringLiteral("Tracker Home  3"));
    // The dialog object still exists as a local, but the process has let it go, so SetTitle()
    // returns false.
    EXPECT_FALSE(held()->SetTitle(QStringLiteral("late")));
}

TEST_F(ProcessLifecycleTest, DialogOperationsDoNothingOnceTheDialogIsGone) {
    // No dialog is ever set on this process, so each call below has to report false instead of
    // reaching through a null pointer.
    TestProcess process(&probe);
    EXPECT_FALSE(process.SetPromptText(QStringLiteral("x")));
    EXPECT_FALSE(process.SetStatusText(QStringLiteral("x")));
    EXPECT_FALSE(process.DriverSetPromptText(QStringLiteral("x")));
    EXPECT_FALSE(process.DriverSetStatusText(QStringLiteral("x")));
    EXPECT_FALSE(process.SetBufferText(QStringLiteral("x")));
    EXPECT_FALSE(process.SetProgressRange(10, 0));
    EXPECT_FALSE(process.SetProgress(1));
    EXPECT_FALSE(process.SetBufferProgress(1, 10, 0));
    EXPECT_FALSE(process.ShowMeasuring());
    EXPECT_FALSE(process.ShowPaused());
    EXPECT_FALSE(process.ShowWaitForLock());
    EXPECT_FALSE(process.ShowWaitForMove());
}

} // namespace

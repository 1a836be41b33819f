// The manager: what each start gives the held clone, the refusal of a second
// start, pause and resume by tracker type, and the queries without a process.
#include "support/kestrane/processtestsupport.h"

#include "kestrane/base/driveinstructions.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/blockingwithui.h"

namespace {

using ActiveProcessManagerTest = ProcessFixture;

TEST_F(ActiveProcessManagerTest, ASecondStartWhileOneIsHeldIsRefusedAndTheHeldOneStays) {
    Probe second;
    // The prototype is a temporary that is destroyed at the end of this statement, so the manager
    // has to hold a clone. Both report to the same Probe.
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));
    NotificationObject* first = held();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetOwner(), &wrapper);
    EXPECT_TRUE(wrapper.IsBusy());

    EXPECT_FALSE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&second)));

    EXPECT_EQ(held(), first);
    EXPECT_EQ(second.deleted, 1); // only the prototype: no clone was made
    manager()->ClearProcess();
    EXPECT_EQ(held(), nullptr);
    EXPECT_EQ(probe.deleted, 2); // the prototype and the clone
    EXPECT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&second)));
    // The held clone reports to `second`, which ends with this body.
    manager()->ClearProcess();
    // One for the prototype of the refused start, then two for the accepted one: its prototype and
    // its clone.
    EXPECT_EQ(second.deleted, 3);
}

// The tracker type in use when the pause comes, and the flag the manager is expected to pass to
// the process's pause.
struct PauseCase {
    int trackerType;
    bool stopTracker;
};

TEST_F(ActiveProcessManagerTest, PauseStopsTheTrackerExceptForTypesEightTenAndThirteen) {
    const PauseCase cases[] = {{8, false}, {10, false}, {13, false},
                               {5, true},  {14, true},  {3, true}};
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.trackerType);
        UseTrackerType(c.trackerType);
        // A fresh Probe for each type, so the lists checked below hold this round's calls alone.
        Probe local;
        ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&local)));
        // As the dialog's start marks it.
        held()->MarkBegun();

        manager()->PauseProcess();
        EXPECT_TRUE(manager()->IsProcessPaused());
        manager()->ResumeProcess(WM_APP + 5, 1, 2);
        EXPECT_FALSE(manager()->IsProcessPaused());

        // Comparing whole lists checks the count as well as the value: one pause with the expected
        // flag and one resume with the message it was given.
        EXPECT_EQ(local.pauses, QList<bool>{c.stopTracker});
        EXPECT_EQ(local.resumes, QList<UINT>{WM_APP + 5});
        // The held clone reports to `local`, so it has to go before this round's scope ends. A
        // process still held would also make the next round's start be refused.
        manager()->ClearProcess();
    }
}

// A remote's pause and resume that come before the dialog started the
// process act on nothing: the process starts once, from the dialog, and the
// next pause after its start is taken.
TEST_F(ActiveProcessManagerTest, APauseOrResumeBeforeTheProcessBeganIsIgnored) {
    // For type 10 a pause passes false, which is the value expected in the pause list at the end.
    UseTrackerType(10);
    bool pausedAfterStart = false;
    probe.start = [&](NotificationObject& p) {
        WaitUntilDialogGone(p, [&](int pass) {
            if (pass == 0) {
                manager()->PauseProcess();
                // Read between the pause and the resume, since the resume clears the paused state
                // again.
                pausedAfterStart = manager()->IsProcessPaused();
                manager()->ResumeProcess(WM_APP + 7, 0, 0);
            } else if (pass == 1) {
                p.Finish(true);
            }
        });
        return true;
    };
    // This only places the clone in the manager. The process itself starts when RunDialog runs,
    // which is why the start count is still 0 below.
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));
    manager()->PauseProcess();
    EXPECT_FALSE(manager()->IsProcessPaused());
    // Both waiting variants give up at once with false, as there is no begun process to pause.
    EXPECT_FALSE(manager()->PauseProcessAndWaitForStable());
    EXPECT_FALSE(manager()->PauseProcessAndWaitForMoveAndStable());
    // This message differs from the WM_APP + 7 sent after the start, so the resume list at the end
    // shows which of the two got through.
    manager()->ResumeProcess(WM_APP + 5, 0, 0);
    EXPECT_EQ(probe.starts, 0);

    EXPECT_EQ(RunDialog(), IDOK);

    EXPECT_EQ(probe.starts, 1);
    EXPECT_TRUE(pausedAfterStart);
    EXPECT_EQ(probe.pauses, QList<bool>{false});
    EXPECT_EQ(probe.resumes, QList<UINT>{WM_APP + 7});
}

TEST_F(ActiveProcessManagerTest, ThePauseButtonPausesAndThenResumesThroughTheManager) {
    UseTrackerType(10);
    probe.start = [&](NotificationObject& p) {
        // The test shows the button itself before clicking it.
        p.GetDialog()->ShowItem(DProg::IDC_PAUSE, true);
        WaitUntilDialogGone(p, [&](int pass) {
            // The same button is clicked twice: pass 0 pauses and pass 1 resumes. Pass 2 then
            // finishes the process so that the dialog can close with IDOK.
            if (pass == 0 || pass == 1)
                p.GetDialog()->ClickButton(DProg::IDC_PAUSE);
            else if (pass == 2)
                p.Finish(true);
        });
        return true;
    };
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));

    EXPECT_EQ(RunDialog(), IDOK);

    EXPECT_EQ(probe.pauses, QList<bool>{false});
    // A resume from the button carries message 0, unlike one from a remote, which passes its own.
    EXPECT_EQ(probe.resumes, QList<UINT>{0});
}

TEST_F(ActiveProcessManagerTest, WithoutAProcessRequestsDoNothingAndQueriesAnswerNothing) {
    TkrProcessEndState out;
    // A marker value: GetEndState must return false and leave the caller's structure untouched
    // when no process is held.
    out.ProcessEndCode = 3;
    // Starting and clearing first puts the manager in the state after a process has gone, so a
    // leftover pointer or busy flag would show up below.
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));
    manager()->ClearProcess();

    EXPECT_FALSE(manager()->GetEndState(out));
    EXPECT_EQ(out.ProcessEndCode, 3);
    EXPECT_EQ(manager()->GetProcess(), nullptr);
    EXPECT_EQ(manager()->GetAcquisition(), nullptr);
    EXPECT_FALSE(manager()->IsProcessPaused());
    EXPECT_FALSE(manager()->PauseProcessAndWaitForMoveAndStable());
    EXPECT_FALSE(manager()->PauseProcessAndWaitForStable());
    // None of these requests may reach a process or stop anything, so the recorded pauses and
    // stops must stay empty.
    manager()->StopProcess(true);
    manager()->OnUserEnd(true);
    manager()->PauseProcess();
    manager()->ResumeProcess(0, 0, 0);
    manager()->OnTrackerEvent(2);
    manager()->ShowWaitForLock();
    EXPECT_TRUE(probe.pauses.isEmpty());
    EXPECT_TRUE(stops.isEmpty());
    EXPECT_FALSE(wrapper.IsBusy());
}

TEST_F(ActiveProcessManagerTest, GetEndStateCopiesTheHeldCode) {
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));
    // The code is set on the held clone, and false is recorded as EndStateFailed. GetEndState then
    // copies it into the caller's structure.
    held()->SetEndState(false);
    TkrProcessEndState out;

    EXPECT_TRUE(manager()->GetEndState(out));
    EXPECT_EQ(out.ProcessEndCode, TkrProcessEndState::EndStateFailed);
}

TEST_F(ActiveProcessManagerTest, TheDriveStartCopiesTheInstructions) {
    DriveInstructions drive;
    drive.admSearch = true;
    drive.timeOut = 27;
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe), drive));

    // Read from the held clone, as the prototype is already destroyed by now.
    EXPECT_TRUE(held()->GetDriveInstructions().admSearch);
    EXPECT_EQ(held()->GetDriveInstructions().timeOut, 27);
}

TEST_F(ActiveProcessManagerTest, TheHomeStartGivesTheProcessCopiesAndAQuietProcessorOfItsOwn) {
    // Set here and in the remote start's test, the two where no processor is passed in but the
    // clone is expected to have one.
    probe.ownsProcessor = true;
    MSinglePt acquisition;
    acquisition.points.SetValue(4);
    Reflector reflector;
    // Kept in a variable, unlike in the other starts of this class, so that it can be examined
    // after the start.
    auto prototype = std::make_unique<TestProcess>(&probe);

    ASSERT_TRUE(manager()->StartProcess(&wrapper, *prototype, acquisition, reflector));

    ASSERT_NE(held()->GetAcquisition(), nullptr);
    // A different address but the same point count of 4: the process works on its own copy, and
    // the caller's acquisition may change or go away.
    EXPECT_NE(held()->GetAcquisition(), &acquisition);
    EXPECT_EQ(held()->GetAcquisition()->GetAcmode(), 0);
    EXPECT_EQ(held()->GetAcquisition()->points.GetValue(), 4);
    // The manager hands out the held process's acquisition itself, not a further copy.
    EXPECT_EQ(manager()->GetAcquisition(), held()->GetAcquisition());
    ASSERT_NE(held()->GetReflector(), nullptr);
    EXPECT_NE(held()->GetReflector(), &reflector);
    UBProcessor* processor = held()->GetProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_TRUE(processor->GetQuietMode());
    EXPECT_FALSE(processor->GetQuietModeMin());
    EXPECT_EQ(processor->GetQuietModeMinVal(), 0.0);
    EXPECT_EQ(processor->GetTrackerWrapper(), static_cast<TrackerWrapperLink*>(&wrapper));
    // The prototype keeps nothing of the clone's.
    EXPECT_EQ(prototype->GetAcquisition(), nullptr);
    EXPECT_EQ(prototype->GetProcessor(), nullptr);
}

TEST_F(ActiveProcessManagerTest, TheMeasurementStartLendsTheCallersProcessor) {
    MSinglePt acquisition;
    Reflector reflector;
    UBProcessor processor(false, false, 0.0);
    // Set before the start, because the start takes the measurement transform from the host.
    owner.host.tkrToWorking = Transform(0.0, 0.0, 0.5, 1.0, 2.0, 3.0);

    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe),
                                        acquisition, reflector, &processor));

    // The same address as the caller's, where the home start gives the clone a processor of its
    // own. The start also links it to the wrapper.
    EXPECT_EQ(held()->GetProcessor(), &processor);
    EXPECT_EQ(processor.GetTrackerWrapper(), static_cast<TrackerWrapperLink*>(&wrapper));
    EXPECT_TRUE(held()->GetMeasurementTransform().IsEqual(owner.host.tkrToWorking, 1e-12));
    // The clone is deleted here. The processor is a local of this test, so a clone that deleted it
    // would break the read that follows.
    manager()->ClearProcess();
    // Still the caller's to use and delete.
    EXPECT_FALSE(processor.GetQuietMode());
}

TEST_F(ActiveProcessManagerTest, TheRemoteStartCopiesTheResetPosition) {
    probe.ownsProcessor = true;
    MSinglePt acquisition;
    RemoteIFMReset reset(QStringLiteral("North wall"), QStringLiteral("1.5 RRR"), Vector(1, 2, 3),
                         QString(), 4);

    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe),
                                        acquisition, reset));

    ASSERT_NE(held()->GetRemoteIFMReset(), nullptr);
    // The reset is copied like the home start's reflector, so the process doesn't depend on the
    // caller's object.
    EXPECT_NE(held()->GetRemoteIFMReset(), &reset);
    EXPECT_EQ(held()->GetRemoteIFMReset()->name, QStringLiteral("North wall"));
    ASSERT_NE(held()->GetProcessor(), nullptr);
    EXPECT_TRUE(held()->GetProcessor()->GetQuietMode());
}

TEST_F(ActiveProcessManagerTest, TheLevelStartLendsTheProcessor) {
    UBProcessor processor(false, false, 0.0);
    ASSERT_TRUE(
        manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe), &processor));
    EXPECT_EQ(held()->GetProcessor(), &processor);
    // This start is given no acquisition, so the process has none.
    EXPECT_EQ(held()->GetAcquisition(), nullptr);
}

TEST_F(ActiveProcessManagerTest, TheCloneKeepsTheClassOfThePrototype) {
    bool flag = false;
    BlockingWithUI prototype;
    ASSERT_TRUE(manager()->StartProcess(&wrapper, prototype, &flag));
    // Cloning through the base type must not cut the object down to that base. The cast succeeds
    // only if the clone is still a BlockingWithUI.
    EXPECT_NE(dynamic_cast<BlockingWithUI*>(held()), nullptr);
    EXPECT_NE(held(), &prototype);
    EXPECT_TRUE(held()->PassesDataThrough());
}

} // namespace

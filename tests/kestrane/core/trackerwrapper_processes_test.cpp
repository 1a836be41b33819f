// The wrapper's processes run end to end over the simulator (delays off):
// start-up, home, remote reset, drives, face change, level measurement and
// the waits, each under the real progress dialog.
#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerllcallbacktw.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/changefaceno.h"
#include "support/kestrane/simwrapper.h"

#include "framework/ui/messagebox.h"

#include <QRegularExpression>

namespace {

// Active in a fresh SimWrapper: the home tests expect this name in the Home command without
// selecting a reflector first.
const QString kNest = QStringLiteral("1.5\" Tkr Nest");
// The reflector that a remote stored under the short name 0.5" resolves to once the wrapper has
// gone to it.
const QString kSmallNest = QStringLiteral("0.5\" Tkr Nest Mfcr");

// Holds a face change in the manager without running it, so every start
// the wrapper makes meanwhile is refused.
struct HeldProcess {
    // Declare it after the wrapper it holds: locals are destroyed in reverse order, so the slot is
    // cleared while the manager still exists. A constructor cannot use ASSERT_TRUE, which returns
    // a value, so a failed hold is reported and the test carries on.
    explicit HeldProcess(TrackerWrapper& wrapper) : manager(*wrapper.GetProcessManager()) {
        ChangeFaceNO prototype;
        EXPECT_TRUE(manager.StartProcess(&wrapper, prototype));
    }
    // Clearing in the destructor frees the slot even when a failed ASSERT leaves the test early.
    ~HeldProcess() { manager.ClearProcess(); }
    ActiveProcessManager& manager;
};

// Accepts each frame it is given and keeps it as one string, so a test can check what reached the
// processor without a real evaluation.
class AcceptingProcessor : public UBProcessor {
public:
    AcceptingProcessor() : UBProcessor(true, false, 0.0) {}
    // The name and notes come in by reference and are left as they are. A frame named A with notes
    // b and c is stored as A:b|c.
    bool ProcessFrame(Transform&, QString& name, QStringList& notes, int, bool) override {
        frames << name + QLatin1Char(':') + notes.join(QLatin1Char('|'));
        return true;
    }
    QStringList frames;
};

// Asks by killing: the result of KillTimer tells whether the timer was there. The question
// therefore stops the timer, and a second call for the same id would report false.
bool TimerRuns(TrackerWrapper& wrapper, UINT_PTR id) {
    return wrapper.GetWindowsMessenger()->KillTimer(id);
}

} // namespace

// ---- Start-up ------------------------------------------------------------------

TEST(WrapperStartTrackerTest, StartsUnderTheDialogAndSetsUpWhatFollows) {
    DialogWatchdog watchdog;
    SimWrapper w;
    ASSERT_TRUE(w.wrapper.StartTracker());
    EXPECT_EQ(w.DialogsRun(), 1);
    EXPECT_TRUE(w.wrapper.GetWindowsMessenger()->IsWindowCreated());
    // CommandNames gives the bare names, while commands holds each entry with its arguments in
    // parentheses.
    EXPECT_EQ(w.sim->CommandNames(), QStringList{"StartTracker"});
    EXPECT_EQ(w.wrapper.GetTrackerDescription(),
              QStringLiteral("Simulation ") + w.sim->GetTkrSystemInfo().serial);
    EXPECT_TRUE(w.sim->GetTkrSystemInfo().serial.startsWith("Sim "));
    EXPECT_EQ(w.wrapper.GetHostIdentification(), QStringLiteral("answer"));
    // The simulator reads its own station: the small light goes green.
    EXPECT_EQ(w.owner.CallsOf("OnSmallAuxLightGreen").size(), 1);
    EXPECT_TRUE(TimerRuns(w.wrapper, TrackerWrapper::kBeamStateTimer));
    EXPECT_FALSE(TimerRuns(w.wrapper, TrackerWrapper::kWeatherTimer));
}

// A position reaches the host either through the wrapper's own timer or through streaming by the
// driver, depending on the tracker type. Each row states which of the two must be set up, and that
// the other is not.
TEST(WrapperStartTrackerTest, PositionUpdatesByTrackerType) {
    struct Case {
        int type;
        bool update;
        bool timer;
        QString toggle; // the driver's own streaming, or empty
    };
    // Type 5 follows the update setting with the timer. Types 15 and 25 get no timer; the setting
    // is passed on as the 1 or 0 of the toggle command. Type 4 gets neither, even with updates
    // wanted.
    const Case cases[] = {
        {5, true, true, {}},
        {5, false, false, {}},
        {15, true, false, "ToggleSendReflectorPositions(1)"},
        {25, false, false, "ToggleSendReflectorPositions(0)"},
        {4, true, false, {}},
    };
    for (const Case& c : cases) {
        DialogWatchdog watchdog;
        SimWrapper w(c.type);
        // Has to be set before StartTracker, which decides on timer or streaming while it runs.
        w.sim->settings.updateHostWhenNotMeasuring = c.update;
        w.wrapper.StartTracker();
        EXPECT_EQ(TimerRuns(w.wrapper, TrackerWrapper::kPositionTimer), c.timer) << c.type;
        // An empty toggle demands that no such command was sent at all, not merely that its
        // argument differs.
        EXPECT_EQ(w.sim->commands.filter("ToggleSendReflectorPositions"),
                  c.toggle.isEmpty() ? QStringList() : QStringList{c.toggle})
            << c.type;
    }
}

TEST(WrapperStartTrackerTest, AMissingExternalStationFallsBackToManualWeather) {
    DialogWatchdog watchdog;
    SimWrapper w;
    w.sim->weatherSource = TrackerLowLevel::weatherExternal;
    w.sim->externalStationKind = 99; // no such station
    // Asks for the weather timer that the last check looks for; the plain start-up test leaves
    // this alone and expects no such timer.
    w.sim->resetRefractionPeriodically = true;
    MessageBoxScript boxes;
    w.wrapper.StartTracker();
    EXPECT_EQ(w.sim->weatherSource, TrackerLowLevel::weatherManual);
    EXPECT_EQ(w.sim->commands.filter("PopWeatherManualInputDlg").size(), 1);
    EXPECT_EQ(w.owner.CallsOf("OnSmallAuxLightYellow").size(), 1);
    EXPECT_TRUE(TimerRuns(w.wrapper, TrackerWrapper::kWeatherTimer));
}

// The return value speaks for the start process alone: it is false here, yet the description is
// still filled in afterwards.
TEST(WrapperStartTrackerTest, ARefusedStartOpensNoDialogButTheRestRuns) {
    SimWrapper w;
    w.wrapper.EnsureMessengerWindow();
    HeldProcess held(w.wrapper);
    EXPECT_FALSE(w.wrapper.StartTracker());
    EXPECT_EQ(w.DialogsRun(), 0);
    // The entry needs its parentheses: contains compares whole strings, so the bare name would not
    // match and the check would pass whatever happened.
    EXPECT_FALSE(w.sim->commands.contains("StartTracker()"));
    EXPECT_FALSE(w.wrapper.GetTrackerDescription().isEmpty());
}

TEST(WrapperStartTrackerTest, RestartLetsTheTrackerGoByType) {
    struct Case {
        int type;
        QStringList commands;
    };
    const Case cases[] = {
        {5, {"DisconnectTracker", "TerminateTracker", "TellTkrToInitAtStartUp", "StartTracker"}},
        {14, {"StartTracker"}},
    };
    for (const Case& c : cases) {
        DialogWatchdog watchdog;
        SimWrapper w(c.type);
        // The driver asks for the restart through its callback.
        w.sim->RestartTracker();
        // The pattern drops unrelated commands and keeps the order of the rest, so type 5 must
        // disconnect and terminate before it starts again. Type 14 goes straight to the start.
        EXPECT_EQ(w.sim->CommandNames().filter(QRegularExpression("Tracker|TellTkr")), c.commands)
            << c.type;
        EXPECT_EQ(w.DialogsRun(), 1) << c.type;
    }
}

// ---- Home ----------------------------------------------------------------------

TEST(WrapperHomeTest, HomesWithTheActiveReflectorAndMarksTheResetAtHome) {
    DialogWatchdog watchdog;
    SimWrapper w;
    // Lock makes the simulator ready for motion without StartTracker. It adds nothing to commands,
    // which is why the tests can compare the whole list.
    w.sim->Lock();
    // Starts at the opposite value, so the 1 expected below can only come from this home.
    w.sim->lastResetAtHome = 0;
    ASSERT_TRUE(w.wrapper.Home(0.25));
    EXPECT_EQ(w.sim->commands, QStringList{"Home(" + kNest + ",0.25)"});
    EXPECT_EQ(w.sim->lastResetAtHome, 1);
    EXPECT_EQ(w.wrapper.GetClosureBaselineName(), kNest);
    EXPECT_EQ(w.DialogsRun(), 1);
}

TEST(WrapperHomeTest, TheDriverAsksForAHomeWithTheActiveReflector) {
    DialogWatchdog watchdog;
    SimWrapper w;
    w.sim->Lock();
    Reflector small;
    ASSERT_TRUE(w.sim->GetReflector(kSmallNest, small));
    // A home with a given reflector does not make it the active one: the driver's request that
    // follows still goes out with the 1.5" nest.
    ASSERT_TRUE(w.wrapper.Home(small, 0.0));
    EXPECT_TRUE(w.wrapper.GetCallBack()->GoHome(1.5));
    EXPECT_EQ(w.sim->commands,
              (QStringList{"Home(" + kSmallNest + ",0)", "Home(" + kNest + ",1.5)"}));
}

TEST(WrapperHomeTest, AFailedHomeLeavesTheResetFlag) {
    DialogWatchdog watchdog;
    SimWrapper w; // not started: the simulator refuses
    // Stays 0 only if the wrapper leaves the flag alone after a failure; a successful home would
    // turn it to 1.
    w.sim->lastResetAtHome = 0;
    MessageBoxScript boxes;
    EXPECT_FALSE(w.wrapper.Home(0.0));
    EXPECT_EQ(w.sim->lastResetAtHome, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes().at(0).text, QStringLiteral("Tracker is not started (Sim.)!"));
}

// A baseline point the RMS monitor refuses is no baseline: the old one
// stays and the home fails.
TEST(WrapperHomeTest, ARejectedBaselineKeepsTheOldOneAndTheHomeFails) {
    DialogWatchdog watchdog;
    SimWrapper w;
    w.sim->Lock();
    w.sim->lastResetAtHome = 0;
    // Noise of 0.01 lies far above the monitor settings of 1.0e-6 and 2.0e-6 below, so the
    // measured baseline point is refused.
    w.sim->distanceNoise = 0.01;
    // A recognisable earlier baseline: both its name and its coordinates must survive the failed
    // home.
    w.wrapper.SetClosureBaseline("Old", Vector(1.0, 2.0, 3.0));
    w.wrapper.SetRMSMonitorSettings(1.0e-6, 2.0e-6, true);
    w.wrapper.PopRMSMonitor();
    // The refusal depends on the monitor being open, so the test stops here if it is not.
    ASSERT_TRUE(w.wrapper.RMSMonitorIsPopped());
    EXPECT_FALSE(w.wrapper.Home(0.0));
    EXPECT_EQ(w.wrapper.GetClosureBaselineName(), QStringLiteral("Old"));
    EXPECT_EQ(w.wrapper.GetClosureBaseline().x, 1.0);
    EXPECT_EQ(w.wrapper.GetClosureBaseline().z, 3.0);
    EXPECT_EQ(w.sim->lastResetAtHome, 0);
}

// ---- Remote reset ----------------------------------------------------------------

TEST(WrapperGoRemoteTest, TheNearestStoredPositionIsChosenAndReset) {
    // The beam points along +X at 4 m. Near the beam with a distance; along
    // the beam at its own range without one.
    const Vector alongBeam(1.0, 0.0, 0.0);
    const Vector besideBeam(4.0, 1.5, 0.0);
    struct Case {
        bool validDistance;
        Vector chosen;
    };
    // With a distance the beam ends at (4,0,0): Beside is 1.5 m away, Along 3 m and Far 9 m.
    // Without one, each point is compared with the beam at the point's own range: Along lies on it
    // at 1 m, while Beside, at a range of about 4.27 m, misses it by about 1.52 m.
    for (const Case& c : {Case{true, besideBeam}, Case{false, alongBeam}}) {
        DialogWatchdog watchdog;
        SimWrapper w;
        w.sim->Lock();
        // Range and two angles in degrees, not XYZ: the 90 is counted from the Z axis and lays the
        // beam in the XY plane.
        w.sim->currentPosition = Vector(4.0, 0.0, 90.0);
        w.sim->simStatus->validDistance = c.validDistance;
        w.sim->lastResetAtHome = 1;
        // The farthest point is stored first, so simply taking the first entry fails in both
        // cases.
        w.wrapper.AddRemotePt(RemoteIFMReset("Far", "0.5\"", Vector(4.0, 0.0, 9.0), "", 0));
        w.wrapper.AddRemotePt(RemoteIFMReset("Along", "0.5\"", alongBeam, "", 1));
        w.wrapper.AddRemotePt(RemoteIFMReset("Beside", "0.5\"", besideBeam, "", 2));
        w.wrapper.SetUseNearestRemote(true);
        ASSERT_TRUE(w.wrapper.GoRemote()) << c.validDistance;
        // The active remote takes this fixed name, not that of the stored point chosen; the
        // position below shows which point it was.
        EXPECT_EQ(w.wrapper.GetActiveRemoteName(), QStringLiteral("NEAREST"));
        EXPECT_EQ(w.sim->remoteIFMReset->position.Distance(c.chosen), 0.0) << c.validDistance;
        // Counted through a filter because choosing the nearest point also polls the position,
        // which adds a command of its own.
        EXPECT_EQ(w.sim->commands.filter("IFMGoToWaitLock").size(), 1);
        EXPECT_EQ(w.sim->lastResetAtHome, 0);
        EXPECT_EQ(w.wrapper.GetClosureBaselineName(), QStringLiteral("NEAREST"));
        // The remote was set with the small nest: it becomes the active reflector.
        EXPECT_EQ(w.wrapper.GetActiveReflectorName(), kSmallNest);
        EXPECT_EQ(w.owner.messenger.CallsOf("SetActiveTargetToMatchActiveReflector"),
                  QStringList{"SetActiveTargetToMatchActiveReflector(false)"});
        EXPECT_EQ(w.owner.messenger.CallsOf("OnActiveReflectorChanged").last(),
                  "OnActiveReflectorChanged('" + kSmallNest + "')");
    }
}

TEST(WrapperGoRemoteTest, TheActiveRemoteWithoutTheNearestChoice) {
    DialogWatchdog watchdog;
    SimWrapper w;
    w.sim->Lock();
    w.wrapper.AddRemotePt(RemoteIFMReset("Post", kNest, Vector(2.0, 1.0, 0.5), "", 0));
    ASSERT_TRUE(w.wrapper.SetActiveRemote("Post"));
    ASSERT_TRUE(w.wrapper.GoRemote());
    // The whole list is compared: a remote chosen by name needs no PollPosition before the move.
    EXPECT_EQ(w.sim->commands, QStringList{"IFMGoToWaitLock(2 1 0.5)"});
    EXPECT_EQ(w.wrapper.GetActiveRemoteName(), QStringLiteral("Post"));
    // The reflector already matched.
    EXPECT_EQ(w.owner.messenger.Count("SetActiveTargetToMatchActiveReflector"), 0);
}

TEST(WrapperGoRemoteTest, NoPositionMeansNoDialog) {
    SimWrapper w;
    w.sim->Lock();
    w.wrapper.SetUseNearestRemote(true);
    EXPECT_FALSE(w.wrapper.GoRemote());
    EXPECT_EQ(w.DialogsRun(), 0);
    // The position is polled before the empty list of remotes ends the attempt, so one command
    // remains although nothing moved.
    EXPECT_EQ(w.sim->CommandNames(), QStringList{"PollPosition"});
}

// ---- Drives --------------------------------------------------------------------------

TEST(WrapperDriveTest, EachInstructionFlagReachesItsDriverOperation) {
    struct Case {
        bool lock, wait, adm, here, option;
        int timeOut;
        QString command;
    };
    // Without lock the drive is a plain PointAt whose last argument follows option. With lock,
    // wait picks the waiting variant, adm the search, and here drops the target from the command,
    // leaving a search where the beam already is.
    const Case cases[] = {
        {false, false, false, false, false, 5, "PointAt(1 2 0.5,0)"},
        {false, false, false, false, true, 5, "PointAt(1 2 0.5,1)"},
        {true, false, false, false, false, 5, "IFMGoToLock(1 2 0.5)"},
        {true, true, false, false, false, 5, "IFMGoToWaitLock(1 2 0.5)"},
        {true, true, true, false, false, 5, "ADMGoToSearchLock(1 2 0.5,0.05,5,1)"},
        {true, false, true, true, false, 5, "ADMSearchLock(0.05,3,5)"},
        // No time-out given: the driver's own.
        {true, false, true, true, false, 0, "ADMSearchLock(0.05,3,40)"},
    };
    for (const Case& c : cases) {
        DialogWatchdog watchdog;
        SimWrapper w;
        w.sim->Lock();
        TkrProcessEndState endState;
        // Neither the success code 0 nor the failure code 1, so the 0 checked below must have been
        // written by the drive.
        endState.ProcessEndCode = -1;
        // Mind the order: GoTo takes the seed distance 3.0 before the search radius 0.05, while
        // the driver's search command lists the radius first, as in ADMSearchLock(0.05,3,5).
        ASSERT_TRUE(w.wrapper.GoTo(endState, Vector(1.0, 2.0, 0.5), c.lock, c.wait, c.adm, true,
                                   c.option, c.here, 3.0, 0.05, c.timeOut))
            << c.command.toStdString();
        EXPECT_EQ(endState.ProcessEndCode, 0);
        EXPECT_EQ(w.sim->commands, QStringList{c.command});
        EXPECT_EQ(w.DialogsRun(), 1);
    }
}

TEST(WrapperDriveTest, AReachedTargetGoesToTheHostAndSeedsTheADM) {
    DialogWatchdog watchdog;
    SimWrapper w;
    w.sim->Lock();
    w.sim->settings.admSearchSeedDistance = 7.62;
    TkrProcessEndState endState;
    const Vector target(1.0, 2.0, 0.5);
    ASSERT_TRUE(w.wrapper.GoTo(endState, target, true, false, false, false, false, false, 7.62,
                               0.0381, -1));
    // The seed moves from 7.62 to the length of the target vector, the square root of 1 + 4 +
    // 0.25, about 2.29 m.
    EXPECT_DOUBLE_EQ(w.wrapper.GetADMSeedDistance(), target.Length());
    // Inches, Y turned over.
    TkrData expected;
    // One metre is 39.37 inches, so (1, 2, 0.5) becomes (39.37, -78.74, 19.69) before the change
    // to range and angles.
    expected.dhv = Vector(39.37007874015748, -78.74015748031496, 19.68503937007874).XYZtoRTP();
    // The simulator reports where it locked on first; the wrapper's report is last.
    const QStringList updates = w.owner.messenger.CallsOf("OnPosUpdate");
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_EQ(updates.last(), "OnPosUpdate(" + recording::Arg(expected) + ",true)");

    // With the ADM distance flag the seed stays; a target within 1 mm is no position.
    SimWrapper other;
    other.sim->Lock();
    // The target is 0.5 mm from the origin, below the 1 mm limit. The sixth argument after the end
    // state and target group, true here and false above, is the ADM distance flag.
    ASSERT_TRUE(other.wrapper.GoTo(endState, Vector(0.0005, 0.0, 0.0), false, false, false, true,
                                   false, false, 7.62, 0.0381, -1));
    EXPECT_DOUBLE_EQ(other.wrapper.GetADMSeedDistance(), 7.62);
    EXPECT_EQ(other.owner.messenger.Count("OnPosUpdate"), 0);
}

TEST(WrapperDriveTest, FailuresEndWithState1) {
    DialogWatchdog watchdog;
    SimWrapper w; // not started: every motion fails
    TkrProcessEndState endState;
    EXPECT_FALSE(w.wrapper.GoTo(endState, Vector(1, 0, 0), false, false, false, true, false, false,
                                7.62, 0.0381, -1));
    EXPECT_EQ(endState.ProcessEndCode, 1);
    // The driver's failure happens inside the process, so a dialog did run; the refusals below
    // must leave this count at 1.
    EXPECT_EQ(w.DialogsRun(), 1);

    // With the simulator now ready, the held process is the reason left for the failures that
    // follow.
    w.sim->Lock();
    HeldProcess held(w.wrapper);
    endState.ProcessEndCode = 0;
    EXPECT_FALSE(w.wrapper.GoTo(endState, Vector(1, 0, 0), false, false, false, true, false, false,
                                7.62, 0.0381, -1));
    EXPECT_EQ(endState.ProcessEndCode, 1);
    DriveInstructions instructions;
    // Put back to 0 before each call, or the 1 from the previous failure would satisfy the check.
    endState.ProcessEndCode = 0;
    EXPECT_FALSE(w.wrapper.RunDriveProcess(endState, instructions));
    EXPECT_EQ(endState.ProcessEndCode, 1);
    EXPECT_FALSE(w.wrapper.ADMResetHere());
    EXPECT_EQ(w.DialogsRun(), 1) << "a held process refuses every further dialog";
}

TEST(WrapperDriveTest, AnADMResetHereSearchesWithTheDriversValues) {
    DialogWatchdog watchdog;
    SimWrapper w;
    w.sim->Lock();
    // Three distinct values, so a swapped or default argument would show up in the command.
    w.sim->settings.admSearchRadius = 0.02;
    w.sim->settings.admSearchSeedDistance = 4.5;
    w.sim->settings.admSearchTimeOut = 12;
    ASSERT_TRUE(w.wrapper.ADMResetHere());
    EXPECT_EQ(w.sim->commands, QStringList{"ADMSearchLock(0.02,4.5,12)"});
}

// ---- Face change and level -------------------------------------------------------------

TEST(WrapperFaceAndLevelTest, AFaceChangeRunsTheDriversFaceChange) {
    DialogWatchdog watchdog;
    SimWrapper w;
    w.sim->Lock();
    EXPECT_TRUE(w.wrapper.ChangeFace());
    EXPECT_EQ(w.sim->commands, QStringList{"ChangeFace()"});

    SimWrapper idle; // not started
    EXPECT_FALSE(idle.wrapper.ChangeFace());
}

TEST(WrapperFaceAndLevelTest, TheLevelFrameReachesTheCallersProcessor) {
    DialogWatchdog watchdog;
    SimWrapper w;
    w.sim->Lock();
    Transform frame;
    // MeasureLevel must leave the caller's name and lines as they are; the frame's own texts go to
    // the processor instead.
    QString name = QStringLiteral("untouched");
    QStringList lines;
    // Without a processor the call fails before a dialog opens.
    EXPECT_FALSE(w.wrapper.MeasureLevel(frame, name, lines, nullptr));
    EXPECT_EQ(w.DialogsRun(), 0);

    AcceptingProcessor processor;
    EXPECT_TRUE(w.wrapper.MeasureLevel(frame, name, lines, &processor));
    EXPECT_EQ(w.sim->commands, QStringList{"MeasureLevel()"});
    ASSERT_EQ(processor.frames.size(), 1);
    EXPECT_TRUE(processor.frames.at(0).startsWith("Simulation:Simulated Level Frame"));
    EXPECT_EQ(name, QStringLiteral("untouched"));
    EXPECT_TRUE(lines.isEmpty());
}

// ---- Waits ----------------------------------------------------------------------------

TEST(WrapperWaitTest, TheDriversWaitShowsItsTextsUntilTheFlagDrops) {
    DialogWatchdog watchdog;
    SimWrapper w;
    bool flag = true;
    QStringList shown;
    QObject context;
    // The wait blocks this function, so the timer has to fire inside the dialog's event loop,
    // where the texts can be read. The context is declared after flag and shown and is destroyed
    // first, which cancels a pending shot before they go.
    QTimer::singleShot(50, &context, [&] {
        if (DProg* dialog = OpenProgressDialog())
            shown << dialog->GetWindowText() << dialog->GetDlgItemText(DProg::IDC_PROMPT)
                  << dialog->GetDlgItemText(DProg::IDC_STATUS);
        // Outside the if, so the wait also ends when no dialog is found; the empty list then fails
        // the comparison.
        flag = false;
    });
    EXPECT_TRUE(w.sim->WaitForProcessDoneOrUserStop(
        &flag, "Laser Warming Up", "Waiting for Laser Warm Up......", "status", false));
    EXPECT_EQ(shown,
              (QStringList{"Laser Warming Up", "Waiting for Laser Warm Up......", "status"}));
}

TEST(WrapperWaitTest, TheOperatorsAbortEndsTheWait) {
    DialogWatchdog watchdog;
    SimWrapper w;
    bool flag = true;
    QObject context;
    QTimer::singleShot(50, &context, [] {
        if (DProg* dialog = OpenProgressDialog())
            dialog->ClickButton(IDCANCEL);
    });
    EXPECT_FALSE(w.wrapper.WaitForProcessDoneOrUserStop(&flag, "t", "p", "s", true));
    // The abort ends the wait by its return value alone; the caller's flag is not lowered for it.
    EXPECT_TRUE(flag);
}

// ---- The modeless wait window ---------------------------------------------------------

TEST(WrapperModelessWaitTest, OpensOverTheSharedFlagAndClosesOnTheSecondCall) {
    SimWrapper w;
    auto running = std::make_shared<bool>(true);
    w.wrapper.ModelessWaitForProcessDoneOrUserStop(running, "SVI Measurement",
                                                   "Measuring Batch of Vectors...", true);
    // QPointer turns null when its object is deleted, which lets the test see the window's end
    // without touching freed memory.
    QPointer<Dialog> window;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(widget);
            dialog && dialog->isVisible() && dialog->GetDialogId() == 133)
            window = dialog;
    }
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetWindowText(), QStringLiteral("SVI Measurement"));
    EXPECT_EQ(window->GetDlgItemText(3470), QStringLiteral("Measuring Batch of Vectors..."));

    // The caller may let go of its flag first: the window keeps its share.
    running.reset();
    // Gives the open window a chance to handle events after the caller's pointer is gone; the flag
    // it shares still holds true, so it must stay.
    ProcessWaitingMessages();
    EXPECT_TRUE(window->isVisible());

    w.wrapper.ModelessWaitForProcessDoneOrUserStop(std::make_shared<bool>(true), "x", "y", false);
    EXPECT_FALSE(window->isVisible()) << "the second call closes the open window";
    // Deletion is only posted when the window closes. No event loop returns here to carry it out,
    // so the test delivers those events itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window) << "the closed window deletes itself";

    // Opens a window again so that the explicit close is tested too, not just closing through a
    // repeated call.
    w.wrapper.ModelessWaitForProcessDoneOrUserStop(std::make_shared<bool>(true), "x", "y", false);
    w.wrapper.CloseModelessWaitForProc();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<Dialog*>(widget);
        EXPECT_FALSE(dialog && dialog->GetDialogId() == 133 && dialog->isVisible());
    }
    w.wrapper.CloseModelessWaitForProc(); // nothing open: nothing happens
}

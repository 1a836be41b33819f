// The controller's target and tip followed in the library of the drivers on
// the shared base: each kind of selected target, a tip mounted or missing,
// the hand-over to the LAS scanner and the SVI set-up.
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "lmfatsreflectorfixture.h"
#include "ulvo/ulvoprogress.h"

#include <QApplication>
#include <functional>

using namespace lmf;

// Fixture for the tests that tell a driver its controller has another target or tip. The usual
// path is to load a known set of targets, make one definition active, call the driver's handler
// directly and let Deliver() run what was queued. The checks then compare the active definitions
// with the recorded callbacks, boxes and report lines. Anything a test adds to the simulator after
// the reload is known to the controller but missing from the library.
class LmfAtsTargetEventsTest : public LmfAtsLibraryTest {
public:
    // Reflectors, a reflectorless and a diameter target, a T-Probe with three
    // tips and two faces, a probe with a tip, one without tips but with
    // faces, and a LAS probe.
    void ReloadController() {
        sim->AddReflector("RRR 1.5in", 0.01905);
        sim->AddReflector("RRR 0.5in", 0.00635);
        sim->AddScanTarget("Surf A", SimTargetKind::Surface);
        sim->AddScanTarget("Sphere 38", SimTargetKind::Sphere, 0.0381);
        sim->AddProbe("TP", {{"T1", 1}, {"T2", 1}, {"T3", 1}}, 2);
        sim->SetProbeProduct("TP", "T-Probe", true);
        sim->AddProbe("BP", {{"B1", 1}}, 0);
        sim->SetSelectedTip("BP", "");
        sim->AddProbe("FP", {}, 2);
        sim->AddProbe("LAS 1", {}, 0);
        sim->SetProbeProduct("LAS 1", "LAS XL", true);
        // The reload is what brings the simulator's targets into the driver's library, so it comes
        // after the last addition. A failure here ends this helper but not the test that called
        // it, as fatal assertions return from the current function.
        ASSERT_TRUE(Reload());
        // Loading may call back into the host too; the counts in the tests are meant to start
        // after it.
        callback.calls.clear();
    }
    LmfPtr<LmfTarget> Target(const QString& name) {
        return driver->m_pLmfTracker->Targets()->FindByName(name);
    }
    // The index counts from zero, so Tip("TP", 1) is the tip named T2.
    LmfPtr<LmfUnknown> Tip(const QString& probe, int index) {
        return Target(probe).Query<LmfProbe>()->Tips()->Item(index);
    }
    // Joins caption and text, so one string comparison covers both, as in "Probe Error: No tip
    // attached to probe XP!".
    QStringList BoxTexts(const MessageBoxScript& boxes) {
        QStringList texts;
        for (const auto& box : boxes.Boxes())
            texts.append(box.caption + ": " + box.text);
        return texts;
    }
};

// Runs one table through ProcessTargetSelectedChanged. The definition that becomes active is not
// necessarily the selected target: a missing definition leaves the old one in place, and a
// reflector may be replaced by the last one used or by a default.
TEST_P(LmfAtsTargetEventsTest, EachKindOfSelectedTargetMakesItsDefinitionActive) {
    struct Case {
        const char* name;
        // What is active before, and what else is arranged.
        const char* activeBefore;
        // Runs after the library is loaded and the starting definition is active, so it can make
        // the library and the controller disagree. Left empty, nothing more is changed.
        std::function<void(LmfAtsTargetEventsTest&)> arrange;
        const char* selected;
        QStringList active;
        // Announcement and beep are separate expectations because they can differ: a reflector
        // after a reflector beeps without being announced, and the face of a probe without tips is
        // announced without a beep.
        bool announced;
        bool beeped;
        bool modelDropped;
        // The index is set to 3 before the event. A 3 here therefore means left untouched, -1
        // means reset, which goes together with dropping the probe's model, and TP's own case
        // expects 1.
        int tipIndex;
        QStringList boxes;
    };
    const Case cases[] = {
        {"a reflectorless target after a probe",
         "TP~T1",
         {},
         "Surf A",
         {"Surf A"},
         true,
         true,
         true,
         -1,
         {}},
        {"a reflectorless target after a reflector",
         "RRR 1.5in",
         {},
         "Surf A",
         {"Surf A"},
         true,
         true,
         false,
         3,
         {}},
        {"a diameter target the library lacks: only the model goes",
         "TP~T1",
         [](LmfAtsTargetEventsTest& t) {
             // Added after the reload, so the controller can select it while the library has no
             // definition for it. The old definition stays active, yet the probe's model still
             // goes.
             t.sim->AddScanTarget("Sphere X", SimTargetKind::Sphere, 0.02);
         },
         "Sphere X",
         {"TP~T1"},
         false,
         false,
         true,
         -1,
         {}},
        {"a reflector after a probe: the last reflector",
         "TP~T1",
         [](LmfAtsTargetEventsTest& t) { t.driver->m_activeReflectorName = "RRR 0.5in"; },
         "RRR 0.5in",
         {"RRR 0.5in"},
         true,
         true,
         true,
         -1,
         {}},
        {"a reflector after a probe whose last reflector was deleted",
         "TP~T1",
         [](LmfAtsTargetEventsTest& t) { t.driver->m_activeReflectorName = "Gone"; },
         "RRR 0.5in",
         {"RRR 1.5in"},
         true,
         true,
         true,
         -1,
         {}},
        {"a reflector after a probe without any \"RRR\"",
         "TP~T1",
         [](LmfAtsTargetEventsTest& t) {
             // The case before shows that a deleted last reflector is replaced by "RRR 1.5in".
             // Both reflectors have to go here as well, or that fallback would still find one and
             // the probe would not stay active.
             t.driver->m_activeReflectorName = "Gone";
             t.Library().RemoveReflector("RRR 1.5in");
             t.Library().RemoveReflector("RRR 0.5in");
         },
         "RRR 0.5in",
         {"TP~T1"},
         false,
         false,
         true,
         -1,
         {}},
        {"a reflector after a reflector",
         "RRR 1.5in",
         {},
         "RRR 0.5in",
         {"RRR 1.5in"},
         false,
         true,
         false,
         3,
         {}},
        {"a probe with an active tip waits for the tip event",
         "RRR 1.5in",
         {},
         "TP",
         {"RRR 1.5in"},
         false,
         false,
         false,
         1,
         {}},
        {"a probe with tips and none selected takes its own definition",
         "RRR 1.5in",
         {},
         "BP",
         {"BP"},
         true,
         true,
         false,
         3,
         {}},
        {"a probe with tips the library lacks",
         "RRR 1.5in",
         [](LmfAtsTargetEventsTest& t) {
             // The probe is added after the reload, so neither its tip nor the probe itself has a
             // definition to fall back on, and the user is told.
             t.sim->AddProbe("XP", {{"A", 1}}, 0);
             t.sim->SetSelectedTip("XP", "");
         },
         "XP",
         {"RRR 1.5in"},
         false,
         false,
         false,
         3,
         {"Probe Error: No tip attached to probe XP!"}},
        {"the same unattended: no box",
         "RRR 1.5in",
         [](LmfAtsTargetEventsTest& t) {
             // The same probe as in the case above; the interaction mode is the one difference,
             // which ties the missing box to it.
             t.sim->AddProbe("XP", {{"A", 1}}, 0);
             t.sim->SetSelectedTip("XP", "");
             t.callback.userInteractionMode = 2;
         },
         "XP",
         {"RRR 1.5in"},
         false,
         false,
         false,
         3,
         {}},
        {"a probe without tips takes its face",
         "RRR 1.5in",
         {},
         "FP",
         {"FP"},
         true,
         false,
         false,
         3,
         {}},
        {"a probe without tips the library lacks, even unattended",
         "RRR 1.5in",
         [](LmfAtsTargetEventsTest& t) {
             // Unlike the missing tip, a probe without tips and without a definition still brings
             // up its box in mode 2. The two messages follow different rules, so they should not
             // be merged carelessly.
             t.sim->AddProbe("YP", {}, 0);
             t.callback.userInteractionMode = 2;
         },
         "YP",
         {"RRR 1.5in"},
         false,
         false,
         false,
         3,
         {"Probe Error: No target defined called YP!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases delete reflectors and change the interaction mode, so each one starts from a fresh
        // driver and simulator.
        Fresh();
        ReloadController();
        MakeActive(c.activeBefore);
        // Set after the starting definition is made active, so that the value seen afterwards
        // comes from the event and not from MakeActive.
        driver->m_activeTipIndex = 3;
        if (c.arrange)
            c.arrange(*this);
        // Has to exist before the event, since it collects the boxes raised while the handler
        // runs.
        MessageBoxScript boxes;
        driver->ProcessTargetSelectedChanged(driver->m_pLmfTracker->Targets(), Target(c.selected));
        Deliver();
        EXPECT_EQ(ActiveNames(), c.active);
        EXPECT_EQ(callback.Count("SetActiveTargetToMatchActiveReflector") > 0, c.announced);
        EXPECT_EQ(ArgsOf("BeepUser").contains(kAnnounced), c.beeped);
        EXPECT_EQ(callback.Count("Remove6DTargetModel") > 0, c.modelDropped);
        EXPECT_EQ(driver->m_activeTipIndex, c.tipIndex);
        EXPECT_EQ(BoxTexts(boxes), c.boxes);
        // The driver keeps hold of the controller's target even when no definition was found for
        // it, so this holds for the refused cases too. The assertion guards the dereference that
        // follows.
        ASSERT_TRUE(driver->m_pActiveTarget);
        EXPECT_EQ(driver->m_pActiveTarget->Name(), c.selected);
    }
}

TEST_P(LmfAtsTargetEventsTest, AProbeWithoutTipsWritesItsSelectedFaceIntoItsDefinition) {
    ReloadController();
    MakeActive("RRR 1.5in");
    // A value that differs from the expected 1; without it, a face that was never written could
    // pass unnoticed.
    Stored("FP")->currentFaceId = 7;
    driver->ProcessTargetSelectedChanged(driver->m_pLmfTracker->Targets(), Target("FP"));
    EXPECT_EQ(Stored("FP")->currentFaceId, 1);
    EXPECT_EQ(driver->m_activeProbeName, "FP");
}

// Covers the hand-over with a definition, without one, and while another is in progress. The first
// two both end the connection; they differ in whether the active definition and the probe's name
// follow.
TEST_P(LmfAtsTargetEventsTest, ALasProbeHandsTheTrackerToTheScanner) {
    ReloadController();
    MakeActive("RRR 1.5in");
    // Emptied so that a Disconnect found below belongs to the hand-over and not to the set-up.
    sim->ClearLog();
    driver->ProcessTargetSelectedChanged(driver->m_pLmfTracker->Targets(), Target("LAS 1"));
    Deliver();
    EXPECT_EQ(ActiveNames(), QStringList({"LAS 1"}));
    EXPECT_EQ(driver->m_activeProbeName, "LAS 1");
    EXPECT_EQ(callback.Count("SetActiveTargetToMatchActiveReflector"), 2)
        << "at once and by the window";
    EXPECT_TRUE(sim->Log().contains("LmfTracker.Disconnect")) << "the LMF connection ends";
    EXPECT_FALSE(driver->m_status.started);
    EXPECT_TRUE(driver->m_status.secondStateFlag);
    EXPECT_FALSE(LmfAtsDriverBase::s_bSwitchingLmfLas) << "cleared afterwards";

    // Without its definition the probe's name stays and the tracker goes all
    // the same.
    Fresh();
    ReloadController();
    MakeActive("RRR 1.5in");
    // Taken out of the library alone; the controller still offers the probe and can select it.
    Library().RemoveReflector("LAS 1");
    // A different name is put in first, so that an overwrite by "LAS 1" would show.
    driver->m_activeProbeName = "BP";
    sim->ClearLog();
    driver->ProcessTargetSelectedChanged(driver->m_pLmfTracker->Targets(), Target("LAS 1"));
    Deliver();
    EXPECT_EQ(ActiveNames(), QStringList({"RRR 1.5in"}));
    EXPECT_EQ(driver->m_activeProbeName, "BP");
    EXPECT_EQ(callback.Count("SetActiveTargetToMatchActiveReflector"), 0);
    EXPECT_TRUE(sim->Log().contains("LmfTracker.Disconnect"));
    EXPECT_FALSE(driver->m_status.started);
    EXPECT_FALSE(LmfAtsDriverBase::s_bSwitchingLmfLas);

    // A hand-over already running is left alone.
    LmfAtsDriverBase::s_bSwitchingLmfLas = true;
    sim->ClearLog();
    // With the flag already set the call returns before it touches the tracker, and it leaves the
    // flag as it was. Clearing it here would end the guard of the hand-over that set it.
    EXPECT_FALSE(driver->SwitchFromLmfToLas());
    EXPECT_TRUE(sim->Log().isEmpty());
    EXPECT_TRUE(LmfAtsDriverBase::s_bSwitchingLmfLas);
}

TEST_P(LmfAtsTargetEventsTest, TheHandOversProgressWindowIsGoneWhetherOrNotTheLinkEnded) {
    for (const bool ends : {true, false}) {
        SCOPED_TRACE(ends);
        Fresh();
        // A started tracker whose "Disconnected" never comes is not let go.
        driver->m_status.started = !ends;
        // The result is false in both rounds, so it does not tell whether the link ended. The two
        // status flags checked below do: they change when the tracker is let go and stay when it
        // is not.
        EXPECT_FALSE(driver->SwitchFromLmfToLas());
        EXPECT_EQ(driver->m_status.secondStateFlag, ends);
        EXPECT_EQ(driver->m_status.started, !ends);
        // Qt lists hidden top-level widgets too, so a progress window counts as still there only
        // if it is visible.
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<UlvoProgress*>(window) && window->isVisible());
        EXPECT_FALSE(LmfAtsDriverBase::s_bSwitchingLmfLas);
    }
}

TEST_P(LmfAtsTargetEventsTest, InToolBarModeTheHandOverKeepsTheHostsBeamStateInStep) {
    Units::toolBarModeOn = true;
    // Starts as false so that the true expected after the hand-over can only come from it.
    driver->m_status.validDistance = false;
    const quint32 start = Now();
    EXPECT_FALSE(driver->SwitchFromLmfToLas());
    // The mode is shared by the whole program, so it is put back right after the call and before
    // the checks.
    Units::toolBarModeOn = false;
    EXPECT_EQ(callback.Count("OnSetVXIRCBeamStateWaiting"), 1);
    // value(0) yields an empty record when there was no such call, so a missing message fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(callback.CallsOf("UpdateVXIRCStatusErrorMsg").value(0).args,
              QStringList({"Connecting to LAS", "true"}));
    EXPECT_TRUE(driver->m_status.validDistance);
    EXPECT_GE(Now() - start, 500u) << "settles half a second";
    EXPECT_EQ(callback.Count("ResetStatusPollCount"), 1);
    EXPECT_FALSE(LmfAtsDriverBase::s_bSwitchingLmfLas);
}

// Runs the tip event with the probe's name already set, as the name of the tip's definition starts
// with it: TP and its first tip give "TP~T1". A missing tip is reported here without a message
// box, unlike in the selection event.
TEST_P(LmfAtsTargetEventsTest, AMountedTipMakesItsDefinitionActive) {
    struct Case {
        const char* name;
        const char* probeName;
        // The tip's probe and index; -1: none.
        const char* tipProbe;
        int tip;
        QStringList active;
        bool beeped;
        QStringList report;
    };
    const Case cases[] = {
        {"no tip",
         "TP",
         "TP",
         -1,
         {"RRR 1.5in"},
         false,
         {"Probe Error|No tip attached to probe TP!"}},
        {"the second tip", "TP", "TP", 1, {"TP~T2 M2"}, true, {}},
        {"the first tip", "TP", "TP", 0, {"TP~T1"}, true, {}},
        {"the third tip", "TP", "TP", 2, {"TP~T3 M3"}, true, {}},
        {"a tip the library lacks", "Nobody", "ZP", 0, {"RRR 1.5in"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ReloadController();
        // Added after the reload, so its tip can be mounted while the library has no definition
        // for it. That case changes nothing and reports nothing.
        sim->AddProbe("ZP", {{"ZZ", 1}}, 0);
        // Whether a tip is announced without this window depends on the driver, so it is created
        // here to give the table one expectation for all rows.
        driver->Messenger().CreateMessengerWindow();
        MakeActive("RRR 1.5in");
        driver->m_activeProbeName = c.probeName;
        driver->m_activeTipIndex = 2;
        MessageBoxScript boxes;
        driver->OnActiveTipChanged(c.tip < 0 ? nullptr : Tip(c.tipProbe, c.tip));
        Deliver();
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_EQ(ActiveNames(), c.active);
        EXPECT_EQ(ArgsOf("BeepUser").contains(kAnnounced), c.beeped);
        EXPECT_EQ(callback.Count("SetActiveTargetToMatchActiveReflector") > 0, c.beeped);
        EXPECT_EQ(ReportLines(), c.report);
        if (c.beeped) {
            // A mounted tip also has its face written into the definition that became active. The
            // refused cases are left out because a reflector is still active there.
            EXPECT_EQ(Stored(c.active.first())->currentFaceId, 2);
        }
    }
}

TEST_P(LmfAtsTargetEventsTest, ATipThatCannotBeReadIsReportedByTheKindOfFailure) {
    struct Case {
        const char* name;
        const char* member;
        SimFailure failure;
        // The report's lines joined by "|"; empty: none.
        QString report;
        // A lower bound for the time the handler takes; with 0 the check passes whatever the
        // duration.
        quint32 pauseMs;
    };
    const Case cases[] = {
        {"a COM error", "LmfTip.Name", SimFailure::ComError, "", 0},
        {"an LMF exception", "LmfTip.Number", SimFailure::LmfException, "", 3000},
        {"another failure", "LmfTip.Name", SimFailure::Other,
         "ProcessActiveTipChanged Failed, General Exeption|"
         "Exception when trying to ProcessActiveTipChanged",
         3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ReloadController();
        MakeActive("RRR 1.5in");
        driver->m_activeProbeName = "TP";
        // Armed after the reload, so that reading the tips during loading cannot use the failure
        // up.
        sim->FailNext(c.member, c.failure, E_FAIL, 200001);
        const quint32 start = Now();
        driver->OnActiveTipChanged(Tip("TP", 1));
        Deliver();
        // The difference is taken in unsigned 32-bit arithmetic, so it stays right even if the
        // clock wraps between the two readings.
        EXPECT_GE(Now() - start, c.pauseMs);
        EXPECT_EQ(ActiveNames(), QStringList({"RRR 1.5in"}));
        const QStringList reports = ReportLines();
        ASSERT_EQ(reports.size(), 1);
        // An empty expectation skips the text comparison alone. That exactly one report arrives is
        // asserted above for all three failures.
        if (!c.report.isEmpty()) {
            EXPECT_EQ(reports.first(), c.report);
        }
        EXPECT_EQ(callback.Count("SetPromptText"), 1);
        EXPECT_EQ(callback.Count("SetStatusText"), 1);
        EXPECT_EQ(callback.Count("UpdateVXIRCStatusErrorMsg"), 1);
        EXPECT_EQ(callback.Count("BeepUser"), 0);
    }
}

TEST_P(LmfAtsTargetEventsTest, AnEmptyExceptionWhileTheTipIsReadEndsItOrLeavesTheNameReadSoFar) {
    ReloadController();
    MakeActive("RRR 1.5in");
    driver->m_activeProbeName = "TP";
    driver->Messenger().CreateMessengerWindow();
    // The name is read, the number not: the second tip's bare name.
    sim->FailNext("LmfTip.Number", SimFailure::NullException);
    driver->OnActiveTipChanged(Tip("TP", 1));
    Deliver();
    // The driver families differ here: some carry on with what was read and activate the
    // definition, the others stop and keep the reflector. The row says which is expected.
    const bool goesOn = GetParam().following.tipReadGoesOnAfterEmptyException;
    EXPECT_EQ(ActiveNames(), QStringList({goesOn ? "TP~T2 M2" : "RRR 1.5in"}));
    EXPECT_EQ(ArgsOf("BeepUser").contains(kAnnounced), goesOn);
    EXPECT_TRUE(ReportLines().isEmpty()) << "an empty exception has nothing to report";
}

TEST_P(LmfAtsTargetEventsTest, BeforeTheWindowIsMadeATipIsAnnouncedAsTheFamilySays) {
    ReloadController();
    MakeActive("RRR 1.5in");
    driver->m_activeProbeName = "TP";
    // The premise of the test: once the window exists, the difference between the families would
    // not show.
    ASSERT_FALSE(driver->Messenger().IsCreated());
    driver->OnActiveTipChanged(Tip("TP", 0));
    Deliver();
    EXPECT_EQ(ActiveNames(), QStringList({"TP~T1"}));
    EXPECT_EQ(callback.Count("SetActiveTargetToMatchActiveReflector") > 0,
              GetParam().following.tipAnnouncedWithoutWindow);
    EXPECT_TRUE(ArgsOf("BeepUser").contains(kAnnounced));
}

TEST_P(LmfAtsTargetEventsTest, ADefaultReflectorTheControllerRefusesIsAnnouncedAsTheFamilySays) {
    ReloadController();
    MakeActive("TP~T1");
    driver->m_activeReflectorName = "Gone";
    // With the last reflector gone and this one deleted, "RRR 1.5in" is left as the default.
    // Making it unselectable lets the driver find a definition that the controller then refuses.
    Library().RemoveReflector("RRR 0.5in");
    Stored("RRR 1.5in")->isSelectable = false;
    driver->ProcessTargetSelectedChanged(driver->m_pLmfTracker->Targets(), Target("RRR 0.5in"));
    Deliver();
    const bool announced = GetParam().following.foundDefaultAnnounced;
    EXPECT_EQ(ActiveNames(), QStringList({"TP~T1"})) << "the controller refused it";
    EXPECT_EQ(callback.Count("SetActiveTargetToMatchActiveReflector") > 0, announced);
    EXPECT_EQ(ArgsOf("BeepUser").contains(kAnnounced), announced);
    // The probe's model and tip index go even though its definition stays active, because the
    // selected target is no longer the probe.
    EXPECT_EQ(callback.Count("Remove6DTargetModel"), 1);
    EXPECT_EQ(driver->m_activeTipIndex, -1);
}

TEST_P(LmfAtsTargetEventsTest, ASelectedTargetThatCannotBeReadIsReported) {
    ReloadController();
    MakeActive("RRR 1.5in");
    // The failure hits while the selected probe is being examined, before a definition is
    // activated, so the reflector stays and no beep follows.
    sim->FailNext("LmfProbe.ProductName", SimFailure::ComError);
    driver->ProcessTargetSelectedChanged(driver->m_pLmfTracker->Targets(), Target("BP"));
    Deliver();
    EXPECT_EQ(ActiveNames(), QStringList({"RRR 1.5in"}));
    EXPECT_EQ(callback.Count("OnReportDataAvailable"), 1);
    EXPECT_EQ(callback.Count("BeepUser"), 0);
}

// ---- The SVI set-up
// ------------------------------------------------------------------------------

TEST_P(LmfAtsTargetEventsTest, TheSviSetUpTakesTheFirstReflectorlessTargetTheLibraryKnows) {
    sim->AddScanTarget("Surf B", SimTargetKind::Surface);
    ReloadController();
    // Surf A stays on the controller but loses its definition, so the set-up has to pass over it
    // and settle on Surf B.
    Library().RemoveReflector("Surf A");
    MakeActive("TP~T1");
    driver->m_activeTipIndex = 2;
    EXPECT_TRUE(driver->SetInstForSVIMeas());
    Deliver();
    EXPECT_EQ(ActiveNames(), QStringList({"Surf B"}));
    EXPECT_EQ(driver->m_pActiveTarget->Name(), "Surf B");
    EXPECT_EQ(callback.Count("Remove6DTargetModel"), 1);
    EXPECT_EQ(driver->m_activeTipIndex, -1);
    EXPECT_GT(callback.Count("SetActiveTargetToMatchActiveReflector"), 0);
}

TEST_P(LmfAtsTargetEventsTest, WithoutAReflectorlessTargetTheSviSetUpChangesNothing) {
    // ReloadController is not used because it would add Surf A, and the set-up would then succeed.
    sim->AddReflector("RRR 1.5in", 0.01905);
    ASSERT_TRUE(Reload());
    // Read after the reload, which may itself change what is active; the comparison below is with
    // this state.
    const QStringList active = ActiveNames();
    callback.calls.clear();
    EXPECT_FALSE(driver->SetInstForSVIMeas());
    Deliver();
    EXPECT_EQ(ActiveNames(), active);
    EXPECT_EQ(callback.Count("SetActiveTargetToMatchActiveReflector"), 0);
}

// Repeats the tests for every driver row; the flags under GetParam().following hold the behaviour
// that differs between rows.
INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsTargetEventsTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

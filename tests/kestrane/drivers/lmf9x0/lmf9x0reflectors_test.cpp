// The AT960/930's targets in the reflector library: probes with tips, faces
// and shanks, the scanners, the choice of the active definition from the
// tracker's selection, tips selected on the tracker, and the target of a
// remote measurement command.
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "lmf9x0fixture.h"
#include "ulvo/transform.h"

#include <optional>

using namespace lmf;

// Runs the driver's target reload and target selection against a simulated tracker and reads the
// outcome back from the reflector library, the simulator's call log and the calls recorded by the
// host callback. A test adds probes to the simulator and reloads, which turns them into named
// library definitions; it then checks those names, their fields and which of them is active. Table
// tests start over before each case, because the name lists are compared whole and a probe from an
// earlier case would add to them. Selection tests clear the log first and then look for the
// tracker call that was made or left out.
class Lmf9x0ReflectorsTest : public Lmf9x0Test {
public:
    void SetUp() override {
        Lmf9x0Test::SetUp();
        StartOnSimulator();
    }
    // Reads the pointer anew at each call, so no reference to a library is held across a fresh
    // start.
    ReflectorWrapper& Library() { return *driver->reflectors; }
    // The names keep the library's order. The tests compare whole lists, so they fix the order and
    // the absence of further entries too.
    QStringList MakerNames() {
        QStringList names;
        Library().GetMfcrDefNames(names);
        return names;
    }
    // Looks the name up through the library and gives nullopt when it is unknown, so a test must
    // assert the result before it dereferences it.
    std::optional<Reflector> Definition(const QString& name) {
        Reflector definition;
        if (!Library().GetReflector(name, definition))
            return std::nullopt;
        return definition;
    }
    // Returns the library's own entry, not a filled-in local, so changes made through it reach the
    // library. The pointer is for use before the next reload, which replaces definitions. Gives
    // nullptr when no entry has the name.
    Reflector* Stored(const QString& name) {
        for (int i = 0; i < Library().GetCount(); ++i)
            if (Library().GetAt(i)->name == name)
                return Library().GetAt(i);
        return nullptr;
    }
    // Returns a list instead of one name so that two definitions active at once, or none, show up
    // in the comparison.
    QStringList ActiveNames() {
        QStringList names;
        for (int i = 0; i < Library().GetCount(); ++i)
            if (Library().GetAt(i)->isActive)
                names.append(Library().GetAt(i)->name);
        return names;
    }
    // Clears the recorded calls first, so that what a test counts afterwards comes from this
    // reload. The ASSERT leaves just this helper when it fails; the calling test goes on.
    void Reload(bool notify = false) {
        callback.calls.clear();
        ASSERT_TRUE(driver->ReloadMfcrReflectorsAndProbes(notify));
        Deliver();
    }
};

// ---- The reload ----------------------------------------------------------------------------

TEST_F(Lmf9x0ReflectorsTest, ProbesTipsAndScannersBecomeDefinitionsOfTheirOwn) {
    // A definition's fields the reload writes: type, selectable, T-Probe,
    // radius, shank radius, tip kind.
    struct Fields {
        const char* name;
        int type;
        bool selectable;
        bool tProbe;
        double radius;
        double shank;
        int tipKind;
    };
    struct Case {
        const char* name;
        std::function<void(SimTracker&)> arrange;
        // The complete list expected. It begins with RRR 1.5in, which no case adds itself.
        QStringList names;
        QList<Fields> fields;
    };
    const Case cases[] = {
        {"a T-Probe with two tips, the second with a shank",
         [](SimTracker& s) {
             s.AddProbe("TP", {{"A", 1}, {"B", 1}}, 0);
             s.SetProbeProduct("TP", "T-Probe 3", true);
             // Sizes come back halved: 0.0127 here is expected as radius 0.00635, and tip B's
             // 0.006 and 0.004 as radius 0.003 and shank 0.002.
             s.SetTipGeometry("TP", "A", 0.0127, 0.0, true);
             // Tip B has a shank and a false last flag. Its definition is expected not selectable,
             // and its name carries first the position, M2 for the second tip, and then the shank
             // mark.
             s.SetTipGeometry("TP", "B", 0.006, 0.004, false);
         },
         {"RRR 1.5in", "TP~A", "TP~B M2 -Shank", "TP"},
         {{"TP~A", 0, true, true, 0.00635, 0.0, 1},
          {"TP~B M2 -Shank", 0, false, true, 0.003, 0.002, 1},
          {"TP", 0, false, true, 0.0, 0.0, 0}}},
        {"a probe with tips and no faces",
         [](SimTracker& s) {
             // Two tips without faces give four entries: PR, which can be selected, one for each
             // tip, and *PR, which cannot.
             s.AddProbe("PR", {{"X", 1}, {"Y", 1}}, 0);
         },
         {"RRR 1.5in", "PR", "PR~X", "PR~Y M2", "*PR"},
         {{"PR", 0, true, false, 0.0, 0.0, 1}, {"*PR", 0, false, false, 0.0, 0.0, 0}}},
        {"a probe with tips and faces: the one without a tip takes its place",
         [](SimTracker& s) {
             // The last argument is the number of faces. With 2 of them PR moves behind its tips
             // and is not selectable, and no *PR is made.
             s.AddProbe("PR", {{"X", 1}, {"Y", 1}}, 2);
         },
         {"RRR 1.5in", "PR~X", "PR~Y M2", "PR"},
         {{"PR", 0, false, false, 0.0, 0.0, 0}}},
        {"a line scanner that also names AP",
         [](SimTracker& s) {
             s.AddProbe("Scanner", {{"S", 1}}, 0);
             // This product name also contains the AP of the area scanner below. Type 7 instead of
             // 13 is expected, so the line scanner has to win when both could match.
             s.SetProbeProduct("Scanner", "LAS-AP 20", true);
         },
         {"RRR 1.5in", "Scanner", "Scanner~S"},
         {{"Scanner", 7, true, false, 0.0, 0.0, 1}}},
        {"an area scanner",
         [](SimTracker& s) {
             s.AddProbe("Area", {}, 0);
             s.SetProbeProduct("Area", "AP 21", false);
         },
         {"RRR 1.5in", "Area"},
         {{"Area", 13, false, false, 0.0, 0.0, 1}}},
        {"tip kinds by the interfaces a tip answers",
         [](SimTracker& s) {
             // The numbers 999, 3, 2 and 1 are expected back unchanged as the tip kind. No
             // geometry is set, so the radii stay 0.
             s.AddProbe("K", {{"a", 999}, {"b", 3}, {"c", 2}, {"d", 1}}, 0);
             s.SetProbeProduct("K", "T-Probe", true);
         },
         {"RRR 1.5in", "K~a", "K~b M2", "K~c M3", "K~d M4", "K"},
         {{"K~a", 0, true, true, 0.0, 0.0, 999},
          {"K~b M2", 0, true, true, 0.0, 0.0, 3},
          {"K~c M3", 0, true, true, 0.0, 0.0, 2},
          {"K~d M4", 0, true, true, 0.0, 0.0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartOnSimulator();
        c.arrange(*sim);
        Reload();
        // An exact comparison: a surplus, absent or reordered definition fails the case even if
        // its fields are not listed.
        EXPECT_EQ(MakerNames(), c.names);
        for (const Fields& f : c.fields) {
            SCOPED_TRACE(f.name);
            const auto definition = Definition(f.name);
            // A failure here ends the whole test, later cases included, since the checks below
            // dereference the result.
            ASSERT_TRUE(definition);
            EXPECT_EQ(definition->reflectorType, f.type);
            EXPECT_EQ(definition->isSelectable, f.selectable);
            EXPECT_EQ(definition->isTProbe, f.tProbe);
            // These two hold for each definition listed above, so they are not columns of the
            // table.
            EXPECT_TRUE(definition->is6D);
            EXPECT_TRUE(definition->isMfcr);
            EXPECT_NEAR(definition->radius, f.radius, 1e-12);
            EXPECT_NEAR(definition->shankLength, f.shank, 1e-12);
            EXPECT_EQ(definition->targetCode, f.tipKind);
        }
    }
}

// A face offset is measured by the user and not known to the tracker's probe data added here, so
// the reload has to carry it from the old definition to the one that replaces it.
TEST_F(Lmf9x0ReflectorsTest, EveryDefinitionOfAProbeCarriesItsFacesAndKeepsTheirOffsets) {
    sim->AddProbe("PR", {{"X", 1}}, 2);
    Reload();
    // The library's own entry is needed here, because the offset is to be changed in place.
    Reflector* tip = Stored("PR~X");
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(tip->faceOffsets->GetCount(), 2);
    EXPECT_EQ(tip->currentFaceId, 1);
    FaceOffset measured;
    ASSERT_TRUE(tip->faceOffsets->GetUsingID(2, measured));
    // Just face 2 is marked as measured, so the reload must match the offsets by face id to bring
    // it back in the right place.
    measured.isDefined = true;
    measured.name = "Face 2";
    measured.transform.SetTranslation(0.1, 0.2, 0.3);
    ASSERT_TRUE(tip->faceOffsets->SetUsingID(2, measured));

    Reload();
    EXPECT_EQ(MakerNames(), QStringList({"RRR 1.5in", "PR~X", "PR"}))
        << "replaced, not added beside the kept one";
    // Looked up again, because the entry behind tip may have been replaced by the second reload.
    const auto again = Definition("PR~X");
    ASSERT_TRUE(again);
    FaceOffset kept;
    ASSERT_TRUE(again->faceOffsets->GetUsingID(2, kept));
    EXPECT_TRUE(kept.isDefined);
    EXPECT_EQ(kept.name, "Face 2");
    EXPECT_NEAR(kept.transform.GetTranslation().z, 0.3, 1e-12);
}

TEST_F(Lmf9x0ReflectorsTest, AReloadFailingHalfWayLeavesTheLibraryAsItWas) {
    sim->AddProbe("PR", {{"X", 1}, {"Y", 1}}, 0);
    // Taken after the probe is added but before a reload, so the list does not hold PR yet. A
    // half-finished reload would show as new names.
    const QStringList before = MakerNames();
    sim->FailNext("LmfTip.Diameter", SimFailure::ComError);
    // Calls the driver directly because Reload asserts success. Notification is asked for, yet the
    // host must not be told of a reload that failed.
    EXPECT_FALSE(driver->ReloadMfcrReflectorsAndProbes(true));
    EXPECT_EQ(MakerNames(), before);
    EXPECT_EQ(callback.Count("OnMfcrRetrosReloaded"), 0);
}

TEST_F(Lmf9x0ReflectorsTest, WhileAScannerHoldsTheTrackerTheLibraryIsLeftAlone) {
    sim->AddProbe("PR", {{"X", 999}}, 0);
    const QStringList before = MakerNames();
    Reflector tip;
    tip.name = "PR-X";
    for (const bool switching : {false, true}) {
        SCOPED_TRACE(switching);
        // Each pass sets exactly one of the two conditions: first the active scanner, then the
        // switching flag. Either one alone must block both calls.
        driver->scannerActive = !switching;
        RuvavLMFLowLevel::lmfRdsSwitching = switching;
        sim->ClearLog();
        EXPECT_FALSE(driver->ReloadMfcrReflectorsAndProbes(true));
        EXPECT_FALSE(driver->SetActiveReflector(tip));
        EXPECT_EQ(MakerNames(), before);
        // An empty log shows that the refusal comes before the tracker is asked for anything.
        EXPECT_TRUE(sim->Log().isEmpty());
    }
    driver->scannerActive = false;
    // A static member outlives this test's driver. Left true, it would make reloads in later tests
    // fail. The loop uses EXPECT only, so a failed check still gets here.
    RuvavLMFLowLevel::lmfRdsSwitching = false;
}

// ---- The active definition from the tracker's selection ----------------------------------------

TEST_F(Lmf9x0ReflectorsTest, ASelectedProbeChoosesByItsTips) {
    struct Case {
        const char* name;
        std::function<void(SimTracker&)> arrange;
        QStringList active;
        QStringList reports;
        // Whether SetActiveTargetToMatchActiveReflector is called, exactly once, after an active
        // definition was found.
        bool announced;
        // Whether OnMfcrRetrosReloaded is called. Each case asks for notification, but just the
        // tip with a shank brings it about.
        bool hostTold;
    };
    const Case cases[] = {
        {"a probe without tips",
         [](SimTracker& s) {
             s.AddProbe("Solo", {}, 0);
             s.SetSelectedTarget("Solo");
         },
         {"Solo"},
         {},
         true,
         false},
        {"a selected tip",
         [](SimTracker& s) {
             s.AddProbe("PR", {{"X", 1}, {"Y", 1}}, 0);
             s.SetSelectedTip("PR", "Y");
             s.SetSelectedTarget("PR");
         },
         {"PR~Y M2"},
         {},
         true,
         false},
        {"a T-Probe without a selected tip",
         [](SimTracker& s) {
             // No product is set for this probe, so its name is what marks it as a T-Probe.
             // Without a tip nothing becomes active, whereas PR in the next case becomes active as
             // a whole.
             s.AddProbe("T-Probe 7", {{"X", 1}}, 0);
             s.SetSelectedTip("T-Probe 7", "");
             s.SetSelectedTarget("T-Probe 7");
         },
         {},
         {"Probe Error|No tip attached to probe T-Probe 7!"},
         false,
         false},
        {"another probe without a selected tip",
         [](SimTracker& s) {
             s.AddProbe("PR", {{"X", 1}}, 0);
             s.SetSelectedTip("PR", "");
             s.SetSelectedTarget("PR");
         },
         {"PR"},
         {"Probe Error|No tip attached to probe PR!"},
         true,
         false},
        {"a tip with a shank tells the host",
         [](SimTracker& s) {
             // No tip is chosen by hand, yet PR~X is expected to be active: the simulator counts a
             // new probe's tip as selected. That is why the two cases above take the selection
             // away first.
             s.AddProbe("PR", {{"X", 1}}, 0);
             s.SetTipGeometry("PR", "X", 0.006, 0.004, true);
             s.SetSelectedTarget("PR");
         },
         {"PR~X -Shank"},
         {},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartOnSimulator();
        c.arrange(*sim);
        Reload(true);
        EXPECT_EQ(ActiveNames(), c.active);
        EXPECT_EQ(Texts("OnReportDataAvailable"), c.reports);
        EXPECT_EQ(callback.CallsOf("SetActiveTargetToMatchActiveReflector").size(),
                  c.announced ? 1 : 0);
        EXPECT_EQ(callback.Count("OnMfcrRetrosReloaded"), c.hostTold ? 1 : 0);
    }
}

// ---- Selecting on the tracker ----------------------------------------------------------------

TEST_F(Lmf9x0ReflectorsTest, ATipIsSelectedUnderItsReloadedNameAndAProbeNeverAsAWhole) {
    sim->AddProbe("TP", {{"A", 999}, {"B", 999}}, 0);
    sim->SetSelectedTip("TP", "");
    Reload();
    // Remembered to show that selecting a tip or a probe leaves the reflector's name alone.
    const QString reflectorName = driver->activeReflectorName;
    Reflector definition;
    struct Case {
        const char* name;
        bool tipSelected;
    };
    // Just the full reloaded name, with ~ and M2, leads to a tip. The hyphenated form and the bare
    // probe name select nothing.
    const Case cases[] = {{"TP~B M2", true}, {"TP-B", false}, {"TP", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim->ClearLog();
        definition.name = c.name;
        definition.is6D = true;
        // The answer is true even where nothing was selected, so the log is what tells the cases
        // apart.
        EXPECT_TRUE(driver->SetActiveReflector(definition));
        EXPECT_EQ(sim->Log().contains("LmfTip.Select"), c.tipSelected);
        EXPECT_FALSE(sim->Log().contains("LmfProbe.Select"));
        EXPECT_EQ(driver->activeReflectorName, reflectorName) << "kept for reflectors only";
    }
}

// The counterpart of the test above: a definition taken from the library unchanged is selected as
// a reflector, and this time the remembered name does change.
TEST_F(Lmf9x0ReflectorsTest, AReflectorSelectedKeepsItsName) {
    sim->AddReflector("RRR 0.5in", 0.00635);
    Reload();
    const auto definition = Definition("RRR 0.5in");
    ASSERT_TRUE(definition);
    EXPECT_TRUE(driver->SetActiveReflector(*definition));
    EXPECT_EQ(driver->activeReflectorName, "RRR 0.5in");
    EXPECT_TRUE(sim->Log().contains("LmfReflector.Select"));
}

TEST_F(Lmf9x0ReflectorsTest, ARemoteCommandReplacesTheActiveTargetAndLeavesTheLibrary) {
    sim->AddProbe("PR", {{"X", 1}}, 0);
    Reload();
    const QStringList active = ActiveNames();
    callback.calls.clear();
    EXPECT_TRUE(driver->SetReflectorParametersViaRemoteMeasCommand("PR~X", "Target 1"));
    ASSERT_TRUE(driver->activeLmfTarget);
    // The command names the tip PR~X, but the active target is the probe that carries it.
    EXPECT_EQ(driver->activeLmfTarget->Name(), "PR");
    // The command changes the driver's target without moving the active mark in the library.
    EXPECT_EQ(ActiveNames(), active);
    EXPECT_EQ(Texts("SetActiveReflectorAndTargetInUI"), QStringList{"PR~XTarget 1"});

    // An unknown name is refused and the target of the earlier command stays in force.
    EXPECT_FALSE(driver->SetReflectorParametersViaRemoteMeasCommand("Nothing", "Target 2"));
    EXPECT_EQ(driver->activeLmfTarget->Name(), "PR");
}

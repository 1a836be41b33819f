// The AT500's targets in the reflector library: the reload from the
// tracker's target list, selecting a definition on the tracker, the host's
// remote measurement names, and following the tracker's selection and tips.
#include "at500connectedfixture.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simtrackerobject.h"

#include <functional>
#include <optional>

using namespace lmf;

namespace {

// Checks that the reflector library and the tracker's targets follow each other in both
// directions. A reload builds definitions from the target list, making a definition active selects
// the target of its name, and target and tip events move the library's active definition. Names
// are the link between the two sides; a probe's tip is joined to its probe by a tilde. The
// library, the simulator's selection and the names the driver remembers are shared by the cases of
// a test, so they are set again before each one. Results are read from those three and from the
// calls the host received, often in their exact order.
const QString kAnnounced = QStringLiteral("64");

} // namespace

// Adds access to a target's ADM offset and to a definition by name; the connected driver, the
// library and the simulator come from the base.
class At500ReflectorsTest : public At500ConnectedTest {
public:
    // Goes through the driver's own tracker object, so the value is set where a reload will read
    // it. The name must belong to a reflector, as the target is queried as one.
    void SetAdmOffset(const QString& target, double metres) {
        driver->m_pTracker->Targets()
            ->FindByName(target)
            .Query<LmfReflector>()
            ->AdmOffset()
            ->SetValue(metres);
    }
    // The reference points into the library and holds until the library is next changed. An
    // unknown name fails the test without ending it; the empty definition returned then is static,
    // so the caller still has something valid to read.
    const Reflector& Definition(const QString& name) {
        for (int i = 0; i < Library().GetCount(); ++i)
            if (Library().GetAt(i)->name == name)
                return *Library().GetAt(i);
        ADD_FAILURE() << "no definition " << name.toStdString();
        static const Reflector none;
        return none;
    }
};

// ---- Reload -----------------------------------------------------------------------------

TEST_F(At500ReflectorsTest, ReloadRebuildsTheMakersDefinitionsFromTheTargetList) {
    // arrange gets the fixture and runs on a fresh one, before the host's calls are cleared; the
    // values after notify are what the reload must leave behind.
    struct Case {
        const char* name;
        std::function<void(At500ReflectorsTest&)> arrange;
        bool notify;
        bool result;
        QStringList names;
        QString active;
        // The removed names the host heard of, joined by "|"; none: not told.
        std::optional<QString> reloaded;
    };
    // A fresh tracker has RRR 1.5in selected, so it appears without being added. The new list
    // holds the kept definitions first, then the tracker's targets in their order, then the
    // placeholder. In reloaded, an empty string means the host is told with no names to give, and
    // nullopt that it is not told at all.
    const Case cases[] = {
        {"an empty list removes every maker's definition without face offsets",
         [](At500ReflectorsTest& t) {
             // The second argument marks a definition as the maker's. Both such entries go and are
             // reported in library order, while My Retro stays. With no target left, nothing is
             // active.
             t.AddDefinition("RRR 1.5in", true);
             t.AddDefinition("Old Cateye", true);
             t.AddDefinition("My Retro", false);
             t.sim->ClearTargets();
         },
         true,
         true,
         {"My Retro", "Active Reflector"},
         "",
         QString("RRR 1.5in|Old Cateye")},
        {"reflectors, a probe and a target of neither kind",
         [](At500ReflectorsTest& t) {
             // Wall is neither a reflector nor a probe and gets no definition. Nothing was
             // removed, yet the host is told, because the selected target is a reflector.
             t.sim->AddReflector("Cateye 0.5in", 0.0127);
             t.sim->AddReflector("RRR 0.875in", 0.0111125);
             t.sim->AddScanTarget("Wall", SimTargetKind::Surface);
             t.sim->AddProbe("T-Probe", {{"Tip 1", 1}}, 1);
             t.SetAdmOffset("Cateye 0.5in", 0.03);
             t.SetAdmOffset("RRR 0.875in", 0.01);
         },
         true,
         true,
         {"RRR 1.5in", "Cateye 0.5in", "RRR 0.875in", "T-Probe", "Active Reflector"},
         "RRR 1.5in",
         QString()},
        {"a probe named like a kept definition with face offsets",
         [](At500ReflectorsTest& t) {
             // The third argument gives the definition face offsets, which protect it from removal
             // although it is the maker's. The tracker's probe of the same name is still added,
             // with a star in front so that the two names differ.
             t.AddDefinition("T-Probe", true, true, true);
             t.sim->AddProbe("T-Probe", {{"Tip 1", 1}}, 1);
         },
         true,
         true,
         {"T-Probe", "RRR 1.5in", "*T-Probe", "Active Reflector"},
         "RRR 1.5in",
         QString()},
        {"a name holding \"Active\" suppresses the placeholder",
         [](At500ReflectorsTest& t) { t.AddDefinition("Active Target", false); },
         true,
         true,
         {"Active Target", "RRR 1.5in"},
         "RRR 1.5in",
         QString()},
        {"a selected probe with nothing removed tells the host nothing",
         [](At500ReflectorsTest& t) {
             // With a probe selected the host is told only if something was removed; the next case
             // removes Gone and is reported.
             t.sim->AddProbe("T-Probe", {{"Tip 1", 1}}, 1);
             t.sim->SetSelectedTarget("T-Probe");
         },
         true,
         true,
         {"RRR 1.5in", "T-Probe", "Active Reflector"},
         "T-Probe",
         std::nullopt},
        {"a selected probe with a definition removed",
         [](At500ReflectorsTest& t) {
             t.AddDefinition("Gone", true);
             t.sim->AddProbe("T-Probe", {{"Tip 1", 1}}, 1);
             t.sim->SetSelectedTarget("T-Probe");
         },
         true,
         true,
         {"RRR 1.5in", "T-Probe", "Active Reflector"},
         "T-Probe",
         QString("Gone")},
        {"without notify the host hears nothing",
         [](At500ReflectorsTest& t) { t.AddDefinition("Gone", true); },
         false,
         true,
         {"RRR 1.5in", "Active Reflector"},
         "RRR 1.5in",
         std::nullopt},
        {"nothing selected: the pre-selected target",
         [](At500ReflectorsTest& t) {
             // An empty name takes the selection away, and the reload falls back on the
             // pre-selected target to choose the active definition.
             t.sim->AddReflector("Cateye 0.5in", 0.0127);
             t.sim->SetSelectedTarget(QString());
             t.sim->SetPreSelectedTarget("Cateye 0.5in");
         },
         true,
         true,
         {"RRR 1.5in", "Cateye 0.5in", "Active Reflector"},
         "Cateye 0.5in",
         QString()},
        {"a failure half way leaves the library as it was",
         [](At500ReflectorsTest& t) {
             // The reading of the probe fails after the list was begun. Old is still there and RRR
             // 1.5in is not, so neither removals nor additions may show in the library before the
             // whole list has been read. The active definition stays Mine as well.
             t.AddDefinition("Mine", false);
             t.AddDefinition("Old", true);
             t.Library().SetActiveReflectorByName("Mine");
             t.sim->AddProbe("T-Probe", {{"Tip 1", 1}}, 1);
             t.sim->FailNext("LmfProbe.Geometry", SimFailure::ComError, E_FAIL);
         },
         true,
         false,
         {"Mine", "Old"},
         "Mine",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this);
        // Arranging the case may already have called the host; those calls must not count as the
        // reload's.
        callback.calls.clear();
        EXPECT_EQ(driver->ReloadMfcrReflectorsAndProbes(c.notify), c.result);
        EXPECT_EQ(LibraryNames(), c.names);
        EXPECT_EQ(Library().GetActiveReflectorName(), c.active);
        // Comparing the whole list also catches a host that is told twice.
        const QStringList reloaded = ArgsOf("OnMfcrRetrosReloaded");
        if (c.reloaded)
            EXPECT_EQ(reloaded, QStringList{*c.reloaded});
        else
            EXPECT_TRUE(reloaded.isEmpty());
    }
}

TEST_F(At500ReflectorsTest, ReloadedDefinitionsCarryTheTrackersValues) {
    sim->AddReflector("Cateye 0.5in", 0.0127);
    sim->AddReflector("RRR 0.875in", 0.0111125);
    sim->AddProbe("T-Probe", {{"Tip 1", 1}}, 1);
    // The offsets differ from each other and from the placeholder's, so a value carried to the
    // wrong definition shows.
    SetAdmOffset("Cateye 0.5in", 0.03);
    SetAdmOffset("RRR 0.875in", 0.01);
    ASSERT_TRUE(driver->ReloadMfcrReflectorsAndProbes(true));
    struct Case {
        const char* name;
        double radius, admOffset;
        int type;
        bool is6D, maker;
        int makerId;
    };
    // Radii are in metres: half of 1.5 in is 0.75 * 0.0254 = 0.01905. The tracker's targets carry
    // maker id 2, the placeholder -1 and its own offset. As it is not the maker's, the placeholder
    // outlasts the next reload, and its name then keeps a second one from being added.
    const Case cases[] = {
        {"RRR 1.5in", 0.01905, 0.0, 0, false, true, 2},
        {"Cateye 0.5in", 0.0127, 0.03, 2, false, true, 2},
        {"RRR 0.875in", 0.0111125, 0.01, 3, false, true, 2},
        {"T-Probe", 0.003, 0.0, 0, true, true, 2},
        {"Active Reflector", 0.0, 0.012125, 9, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reflector& definition = Definition(c.name);
        EXPECT_NEAR(definition.radius, c.radius, 1e-12);
        EXPECT_NEAR(definition.distanceOffset, c.admOffset, 1e-12);
        EXPECT_EQ(definition.reflectorType, c.type);
        EXPECT_EQ(definition.is6D, c.is6D);
        EXPECT_EQ(definition.isTProbe, c.is6D);
        EXPECT_EQ(definition.isMfcr, c.maker);
        EXPECT_EQ(definition.mfcrId, c.makerId);
        EXPECT_TRUE(definition.isSelectable);
        // One log entry per definition: it is created once and not touched again during the
        // reload.
        ASSERT_EQ(definition.log.GetCount(), 1);
        EXPECT_TRUE(definition.log.GetEntry(0).text.startsWith(QStringLiteral("Added (")));
    }
    EXPECT_EQ(ArgsOf("BeepUser"), QStringList{kAnnounced}) << "the selection announced";
    // Making the host's target match goes through the messenger, so it can be counted only after
    // the event loop has turned.
    Deliver();
    EXPECT_EQ(callback.Count("SetActiveTargetToMatchActiveReflector"), 1);
}

TEST_F(At500ReflectorsTest, ReloadWithoutATrackerLeavesTheLibraryAlone) {
    AddDefinition("Old", true);
    // The missing tracker must be noticed before anything is removed: Old is the maker's and would
    // go in a normal reload. The host is not told either, although notify is true.
    driver->m_pTracker = nullptr;
    EXPECT_FALSE(driver->ReloadMfcrReflectorsAndProbes(true));
    EXPECT_EQ(LibraryNames(), QStringList{"Old"});
    EXPECT_TRUE(callback.calls.isEmpty());
}

// ---- Selecting on the tracker ---------------------------------------------------------

TEST_F(At500ReflectorsTest, SetActiveReflectorSelectsTheTargetOfThatName) {
    sim->AddReflector("Cateye 0.5in", 0.0127);
    sim->AddProbe("T-Probe", {{"Tip 1", 1}}, 1);
    struct Case {
        const char* name;
        const char* definition;
        bool selectable;
        bool result;
        const char* selected;   // on the tracker afterwards
        const char* remembered; // m_strActiveTargetName afterwards
    };
    // Target names are matched without regard to case, but the name is remembered as the
    // definition spells it. A probe is selected without being remembered, so the driver still
    // knows which reflector to return to. A user definition the tracker does not know succeeds and
    // leaves the selection alone. One that is not selectable is refused, although the tracker has
    // its target.
    const Case cases[] = {
        {"a reflector", "cateye 0.5IN", true, true, "Cateye 0.5in", "cateye 0.5IN"},
        {"a probe keeps the reflector remembered", "T-Probe", true, true, "T-Probe", "before"},
        {"no target of that name: a user definition", "My Retro", true, true, "RRR 1.5in",
         "before"},
        {"not selectable", "Cateye 0.5in", false, false, "RRR 1.5in", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection and the remembered name are put back to known values, so a case that
        // changes neither can be told from one that does.
        sim->SetSelectedTarget("RRR 1.5in");
        driver->m_strActiveTargetName = "before";
        Reflector definition;
        definition.name = c.definition;
        definition.isSelectable = c.selectable;
        EXPECT_EQ(driver->SetActiveReflector(definition), c.result);
        EXPECT_EQ(driver->m_pTracker->Targets()->Selected()->Name(), QString(c.selected));
        EXPECT_EQ(driver->m_strActiveTargetName, QString(c.remembered));
    }
    // Without a tracker the call fails, unless the host runs without hardware, as the last test
    // shows.
    driver->m_pTracker = nullptr;
    EXPECT_FALSE(driver->SetActiveReflector(Reflector()));
}

TEST_F(At500ReflectorsTest, RemoteMeasurementNamesLookUpTheProbeBeforeItsTip) {
    // The tracker knows the probe just as T-Probe, while the library names probe and tip together.
    // The part before the tilde therefore goes to the tracker and the whole name to the library.
    sim->AddProbe("T-Probe", {{"Tip 1", 1}}, 1);
    AddDefinition("T-Probe~Tip 1", true);
    AddDefinition("~Odd", false);
    struct Case {
        const char* name;
        const char* reflector;
        bool result;
        const char* activeTarget;
    };
    // A tilde at the very start separates nothing, so the tracker is asked for ~Odd as a whole. It
    // has no such target, and the definition in the library does not make up for that. RRR 1.5in
    // is the reverse: known to the tracker without a definition, and that is enough to succeed.
    const Case cases[] = {
        {"probe and tip", "T-Probe~Tip 1", true, "T-Probe"},
        {"a leading tilde is part of the name", "~Odd", false, nullptr},
        {"a reflector", "RRR 1.5in", true, "RRR 1.5in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.calls.clear();
        sim->ClearLog();
        // Cleared so that an active target found afterwards was set by this call.
        driver->m_pActiveTarget = nullptr;
        EXPECT_EQ(driver->SetReflectorParametersViaRemoteMeasCommand(c.reflector, "Target A"),
                  c.result);
        // Holds for the refused name too: the refusal comes from the tracker's answer, not from a
        // look at the name.
        EXPECT_TRUE(sim->Log().contains("LmfTargets.FindByName"));
        if (!c.result) {
            EXPECT_FALSE(driver->m_pActiveTarget);
            EXPECT_TRUE(callback.calls.isEmpty());
            continue;
        }
        EXPECT_EQ(driver->m_pActiveTarget->Name(), QString(c.activeTarget));
        // The host gets the full name with the tip, although just the probe was looked up.
        EXPECT_EQ(ArgsOf("SetActiveReflectorAndTargetInUI"),
                  QStringList{QString(c.reflector) + ",Target A"});
    }
    // Left from the first case: the later RRR 1.5in has no definition here, so the library keeps
    // the one it had.
    EXPECT_EQ(Library().GetActiveReflectorName(), "T-Probe~Tip 1")
        << "made active where the library has it";
    driver->m_pTracker = nullptr;
    EXPECT_FALSE(driver->SetReflectorParametersViaRemoteMeasCommand("RRR 1.5in", "Target A"));
}

// ---- Following the tracker ------------------------------------------------------------

TEST_F(At500ReflectorsTest, ASelectedTargetMovesTheLibrarysActiveDefinition) {
    sim->AddProbe("T-Probe", {{"Tip 1", 1}}, 1);
    struct Case {
        const char* name;
        const char* target;
        const char* activeBefore; // 6D when it is "T-Probe"
        const char* remembered;
        QStringList calls; // what the host heard, in order
        const char* activeAfter;
        int boxes;
    };
    // Between two reflectors the library stays on its own choice, Cateye, and the host hears just
    // the beep. Leaving a probe removes its 6D model and brings back the remembered reflector, or
    // RRR 1.5in when none is remembered. Going to a probe makes its definition active; without
    // one, a message box appears and the library does not move.
    const Case cases[] = {
        {"a reflector while a reflector is active",
         "RRR 1.5in",
         "Cateye",
         "Cateye",
         {"BeepUser"},
         "Cateye",
         0},
        {"back from a probe to the reflector remembered",
         "RRR 1.5in",
         "T-Probe",
         "Cateye",
         {"BeepUser", "Remove6DTargetModel", "SetActiveTargetToMatchActiveReflector"},
         "Cateye",
         0},
        {"back from a probe, nothing remembered: the default reflector",
         "RRR 1.5in",
         "T-Probe",
         "",
         {"BeepUser", "Remove6DTargetModel", "SetActiveTargetToMatchActiveReflector"},
         "RRR 1.5in",
         0},
        {"a probe with a definition",
         "T-Probe",
         "Cateye",
         "Cateye",
         {"SetActiveTargetToMatchActiveReflector"},
         "T-Probe",
         0},
        {"a probe without a definition", "T-Probe", "Cateye", "Cateye", {}, "Cateye", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library().Clear();
        AddDefinition("RRR 1.5in", true);
        AddDefinition("Cateye", false);
        if (QString(c.name) != "a probe without a definition")
            AddDefinition("T-Probe", true, false, true);
        Library().SetActiveReflectorInUI(c.activeBefore);
        driver->m_strActiveTargetName = c.remembered;
        // Any index other than -1 would do; it lets the check at the end see the reset when a
        // probe is left.
        driver->m_nActiveTipIndex = 3;
        // With the distance already valid, the beam check has nothing to report and adds no call
        // to the compared list.
        driver->m_Status.validDistance = true;
        // Setting up the library may have posted work of its own; it has to run now, before the
        // calls are cleared.
        Deliver();
        callback.calls.clear();
        MessageBoxScript boxes;
        // The handler is called directly instead of selecting on the simulator, so what is heard
        // comes from one selection.
        driver->OnTargetSelectedChanged(nullptr,
                                        driver->m_pTracker->Targets()->FindByName(c.target));
        // The messenger's message only: the tracker's event of a selection
        // made here would come back as a call of its own.
        QCoreApplication::sendPostedEvents(&driver->Messenger());
        QStringList heard;
        // The driver asks the host this question along the way; it is a query and not a report, so
        // it is left out of the order.
        for (const QString& name : callback.Names())
            if (name != "IsRunWithoutHardwareSet")
                heard.append(name);
        EXPECT_EQ(heard, c.calls);
        EXPECT_EQ(Library().GetActiveReflectorName(), QString(c.activeAfter));
        // The driver takes on the tracker's target in every case, even where the library has no
        // definition for it.
        EXPECT_EQ(driver->m_pActiveTarget->Name(), QString(c.target));
        ASSERT_EQ(boxes.Boxes().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Boxes()[0].text, "No target defined called T-Probe!");
            EXPECT_EQ(boxes.Boxes()[0].caption, "Probe Error");
        }
        // Leaving a probe makes its tip index meaningless, so it goes back to -1.
        if (QString(c.activeBefore) == "T-Probe" && QString(c.target) == "RRR 1.5in") {
            EXPECT_EQ(driver->m_nActiveTipIndex, -1);
        }
    }
}

TEST_F(At500ReflectorsTest, TheBeamCheckReportsAValidDistanceOnce) {
    AddDefinition("RRR 1.5in", true);
    Library().SetActiveReflectorInUI("RRR 1.5in");
    Deliver();
    // The report is tied to the change from invalid to valid: the first call sends it and sets the
    // flag, and the second finds the flag set and stays silent.
    driver->m_Status.validDistance = false;
    callback.calls.clear();
    const auto target = driver->m_pTracker->Targets()->FindByName("RRR 1.5in");
    driver->OnTargetSelectedChanged(nullptr, target);
    driver->OnTargetSelectedChanged(nullptr, target);
    EXPECT_EQ(callback.Count("OnBeamValidIFMDistance"), 1);
    EXPECT_TRUE(driver->m_Status.validDistance);
}

TEST_F(At500ReflectorsTest, ATipChangeMakesTheProbesTipDefinitionActive) {
    // Three tips share one name, so just their numbers can tell them apart.
    sim->AddProbe("T-Probe", {{"Tip", 1}, {"Tip", 1}, {"Tip", 1}}, 1);
    const auto tips =
        driver->m_pTracker->Targets()->FindByName("T-Probe").Query<LmfProbe>()->Tips();
    // The cast reaches the simulator's own list behind the LMF interface, the way to add a tip
    // with a number chosen here.
    auto& tipObjects = *std::dynamic_pointer_cast<lmf::sim::Tips>(tips.shared());
    // A tip numbered 0, as a probe may report one.
    tipObjects.items.append(lmf::sim::Make<lmf::sim::Tip>(sim->State(), QStringLiteral("Tip"), 0));
    struct Case {
        const char* name;
        int index; // of the tip; -1: none
        const char* active;
        QStringList reports;
    };
    // index is the place in the list, not the tip's number: place 3 holds the added tip numbered
    // 0. Numbers 0 and 1 look for T-Probe~Tip, and number 3 looks for T-Probe~Tip M3. Without a
    // tip the active definition stays and the error is reported.
    const Case cases[] = {
        {"tip number 1: its bare name", 0, "T-Probe~Tip", {}},
        {"tip number 0: its bare name", 3, "T-Probe~Tip", {}},
        {"tip number 3: the name with M3", 2, "T-Probe~Tip M3", {}},
        {"no tip", -1, "RRR 1.5in", {"Probe Error|No tip attached to probe T-Probe!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library().Clear();
        AddDefinition("RRR 1.5in", true);
        AddDefinition("T-Probe~Tip", true, false, true);
        AddDefinition("T-Probe~Tip M3", true, false, true);
        Library().SetActiveReflectorInUI("RRR 1.5in");
        // The first half of the definition's name comes from this field; the tip supplies the
        // rest.
        driver->m_strActiveProbeName = "T-Probe";
        driver->m_nActiveTipIndex = -1;
        callback.calls.clear();
        // An empty pointer stands for a probe whose tip was taken off.
        const LmfPtr<LmfUnknown> tip =
            c.index < 0 ? LmfPtr<LmfUnknown>() : LmfPtr<LmfUnknown>(tipObjects.items[c.index]);
        driver->ProcessActiveTipChanged(tip);
        EXPECT_EQ(Library().GetActiveReflectorName(), QString(c.active));
        EXPECT_EQ(Reports(), c.reports);
        if (QString(c.active) != "RRR 1.5in") {
            EXPECT_EQ(ArgsOf("BeepUser"), QStringList{kAnnounced});
            EXPECT_EQ(Library().GetActiveReflector().currentFaceId, -1);
        }
    }
    // The calls are cleared at the start of each case, so these are from the last one, without a
    // tip: the prompt gets the title, and the status line the message.
    EXPECT_EQ(ArgsOf("SetPromptText"), QStringList{"Probe Error"});
    EXPECT_EQ(ArgsOf("UpdateVXIRCStatusErrorMsg"),
              QStringList{"No tip attached to probe T-Probe!,true"});

    // No definition names the probe or the tip: nothing changes, nothing is told.
    Library().Clear();
    AddDefinition("RRR 1.5in", true);
    Library().SetActiveReflectorInUI("RRR 1.5in");
    callback.calls.clear();
    driver->ProcessActiveTipChanged(LmfPtr<LmfUnknown>(tipObjects.items[0]));
    EXPECT_EQ(Library().GetActiveReflectorName(), "RRR 1.5in");
    EXPECT_TRUE(callback.calls.isEmpty());
}

TEST_F(At500ReflectorsTest, ATipChangeThatFailsIsReportedByItsKind) {
    sim->AddProbe("T-Probe", {{"Tip", 1}}, 1);
    const auto tips =
        driver->m_pTracker->Targets()->FindByName("T-Probe").Query<LmfProbe>()->Tips();
    const LmfPtr<LmfUnknown> tip(
        std::dynamic_pointer_cast<lmf::sim::Tips>(tips.shared())->items[0]);
    // Title, description and remedy, joined the way Reports() returns them.
    const QString described = "Not initialized|The tracker has not been initialized.|Initialize "
                              "the tracker.";
    struct Case {
        const char* name;
        SimFailure failure;
        QStringList prompts;
        QStringList reports;
    };
    // The LMF exception and the COM error carry the same number, 200004, as exception number and
    // as negative HRESULT, and lead to the same three texts. The prompt shows the description
    // alone. An exception without an object behind it has nothing to describe and is passed over
    // in silence.
    const Case cases[] = {
        {"an LMF exception: its three texts",
         SimFailure::LmfException,
         {"The tracker has not been initialized."},
         {described}},
        {"a COM error: the tracker's description",
         SimFailure::ComError,
         {"The tracker has not been initialized."},
         {described}},
        {"a null LMF exception: nothing", SimFailure::NullException, {}, {}},
        {"another failure: the fixed texts",
         SimFailure::Other,
         {"ProcessActiveTipChanged Failed"},
         {"ProcessActiveTipChanged Failed, General Exeption|Exception when trying to "
          "ProcessActiveTipChanged"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library().Clear();
        // The definition that would match is there, so if it does not become active, the failure
        // is the reason and not a missing name.
        AddDefinition("T-Probe~Tip", true, false, true);
        driver->m_strActiveProbeName = "T-Probe";
        callback.calls.clear();
        // The name is needed to find the definition, so the failure strikes before the library can
        // be changed. It applies to one call and has to be set again for each case.
        sim->FailNext("LmfTip.Name", c.failure, HRESULT(-200004), 200004);
        driver->ProcessActiveTipChanged(tip);
        EXPECT_EQ(Library().GetActiveReflectorName(), QString());
        EXPECT_EQ(ArgsOf("SetPromptText"), c.prompts);
        EXPECT_EQ(Reports(), c.reports);
    }
}

// Uses no fixture, because the driver must never have been connected: the host's answer alone
// decides that the tracker is left out.
TEST(At500ReflectorsWithoutHardwareTest, ADefinitionMadeActiveIsOnlyRemembered) {
    // A host that runs without the instrument.
    class WithoutHardware : public RecordingCallBack {
    public:
        bool IsRunWithoutHardwareSet() override { return true; }
    };
    WithoutHardware callback;
    RuvavLMFAT500LowLevel driver(&callback);
    Reflector reflector;
    reflector.name = "RRR 1.5in";
    // A definition that is not selectable is refused when there is a tracker; here it is accepted,
    // so the question about hardware comes before that check.
    reflector.isSelectable = false;
    EXPECT_TRUE(driver.SetActiveReflector(reflector)) << "no tracker asked";
    EXPECT_EQ(driver.m_strActiveTargetName, "RRR 1.5in");
    Reflector probe;
    probe.name = "T-Probe";
    // Marks the definition as a probe's. The name remembered is the reflector to return to, and a
    // probe must not replace it, with or without hardware.
    probe.is6D = true;
    EXPECT_TRUE(driver.SetActiveReflector(probe));
    EXPECT_EQ(driver.m_strActiveTargetName, "RRR 1.5in") << "a 6D definition is not remembered";
}

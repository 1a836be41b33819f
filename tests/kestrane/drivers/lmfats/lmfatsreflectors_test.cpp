// The controller's targets, probes and tips in the reflector library of the
// drivers on the shared base: the reload, the active definition chosen from
// the controller's selection, a definition selected on the controller, a
// tip deselected, and the target of a remote measurement command.
#include "lmfatsreflectorfixture.h"
#include "ulvo/transform.h"

#include <functional>
#include <optional>

using namespace lmf;

// Fills the simulated controller with targets, probes and tips and checks how the driver mirrors
// them in its reflector library. A reload turns the targets into definitions, picks the active one
// from the controller's selection and tells the host; the later tests go the other way and select,
// deselect or measure on the controller from a definition's name. Both directions depend on the
// same naming: a tip is "probe~tip", with " M2" added for the second tip of its probe. Tables of
// cases either rebuild the driver with Fresh or deliberately carry its state from row to row.
class LmfAtsReflectorsTest : public LmfAtsLibraryTest {};

// ---- The reload -------------------------------------------------------------------------------

TEST_P(LmfAtsReflectorsTest, EveryKindOfTargetBecomesADefinitionOfItsType) {
    struct Fields {
        const char* name;
        int type;
        double radius;
        double constant;
        bool selectable;
        bool is6D;
        bool tProbe;
        int tipKind;
        double parameter;
        bool scanTarget;
        // A tip listed beside a probe that is no T-Probe.
        bool besideProbe;
    };
    // In the order the library must list them. A constant turns the plain type 1 into 3, as for
    // "RRR 0.875in" with 0.01, while a cateye stays 2 even with 0.03. A T-Probe with tips appears
    // through its tips alone, one without tips under its own name, and another probe such as "BP"
    // under its own name whether or not its tips are listed.
    const Fields expected[] = {
        {"RRR 1.5in", 1, 0.01905, 0.0, true, false, false, 1, 0.0, false, false},
        {"Cateye 0.5in", 2, 0.0127, 0.03, true, false, false, 1, 0.0, false, false},
        {"RRR 0.875in", 3, 0.0111, 0.01, true, false, false, 1, 0.0, false, false},
        {"RRR 0.5in", 1, 0.00635, 0.0, true, false, false, 1, 0.0, false, false},
        {"Surf A", 10, 0.0, 0.0, true, false, false, 1, 0.0, false, false},
        {"Sphere 1.5", 11, 0.01905, 0.0, true, false, false, 1, 0.0, false, false},
        {"LAS 1", 7, 0.0, 0.0, true, true, false, 1, 0.0, false, false},
        {"TP~T1", 0, 0.003, 0.0, true, true, true, 999, 0.0, false, false},
        {"TP~T2 M2", 0, 0.002, 0.0, false, true, true, 2, 0.0, false, false},
        {"TP0", 0, 0.0, 0.0, false, true, true, 1, 0.0, false, false},
        {"BP", 0, 0.0, 0.0, true, true, false, 1, 0.0, false, false},
        {"BP~B1", 0, 0.0, 0.0, true, true, false, 1, 0.0, false, true},
        {"BP~B2 M2", 0, 0.004, 0.0, false, true, false, 3, 0.0, false, true},
        {"Scan P", 15, 0.0, 0.0, true, false, false, 1, 0.0, true, false},
        {"Scan V", 16, 0.0, 0.0, true, false, false, 1, 2.5, true, false},
    };
    DescribeController();
    ASSERT_TRUE(Reload());

    QStringList names;
    for (const Fields& row : expected) {
        // Rows the driver's family does not list are skipped here and so stay out of the names
        // compared below, which makes an unexpected extra definition fail the test.
        if (row.scanTarget && !driver->Traits().listsScanTargets)
            continue;
        if (row.besideProbe && !GetParam().following.tipsBesideProbe)
            continue;
        names.append(QString::fromLatin1(row.name));
        SCOPED_TRACE(row.name);
        const Reflector* definition = Stored(QString::fromLatin1(row.name));
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->reflectorType, row.type);
        EXPECT_NEAR(definition->radius, row.radius, 1e-12);
        EXPECT_NEAR(definition->distanceOffset, row.constant, 1e-12);
        EXPECT_EQ(definition->isSelectable, row.selectable);
        EXPECT_EQ(definition->is6D, row.is6D);
        EXPECT_EQ(definition->isTProbe, row.tProbe);
        EXPECT_EQ(definition->targetCode, row.tipKind);
        EXPECT_NEAR(definition->planarOffset, row.parameter, 1e-12);
        EXPECT_TRUE(definition->isMfcr);
        EXPECT_TRUE(definition->log.GetEntry(0).text.startsWith("Added ("));
    }
    // Compares order as well as content, so a target listed twice or out of place is caught too.
    EXPECT_EQ(MakerNames(), names);
    const Reflector* tip = Stored("TP~T1");
    ASSERT_NE(tip, nullptr);
    // The two faces come from the last argument given to AddProbe for "TP".
    EXPECT_EQ(tip->faceOffsets->GetCount(), 2);
    EXPECT_EQ(AllNames().last(), "Active Reflector");
    // Nothing is selected: the controller's fall-back reflector is taken,
    // and the first plain reflector's name kept.
    EXPECT_EQ(ActiveNames(), QStringList({"RRR 1.5in"}));
    EXPECT_EQ(driver->m_activeReflectorName, "RRR 1.5in");
    EXPECT_EQ(callback.Count("OnMfcrRetrosReloaded"), 1);
}

TEST_P(LmfAtsReflectorsTest, TheFirstPlainReflectorIsKeptAndAConstantMakesTheTypeThree) {
    struct Case {
        const char* name;
        QList<QPair<QString, double>> reflectors; // name and constant (metres)
        QStringList types;                        // per reflector
        const char* lastReflector;                // "": the earlier name stays
    };
    // The name kept is that of the first type 1 reflector. In the second case 0.0005 is already
    // enough for type 3, so "RRR 0.875in" is passed over and "RRR 1.5in" is kept, not the later
    // "RRR 0.5in".
    const Case cases[] = {
        {"a cateye first, then a plain one",
         {{"Cateye 0.5in", 0.0}, {"RRR 0.5in", 0.0}},
         {"2", "1"},
         "RRR 0.5in"},
        {"a small constant, then two plain ones",
         {{"RRR 0.875in", 0.0005}, {"RRR 1.5in", 0.0}, {"RRR 0.5in", 0.0}},
         {"3", "1", "1"},
         "RRR 1.5in"},
        {"a cateye alone", {{"Cateye 1.5in", 0.0}}, {"2"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (const auto& [name, constant] : c.reflectors) {
            sim->AddReflector(name, 0.01);
            SetConstant(name, constant);
        }
        // No reflector is made active, which would keep its name as well.
        sim->AddScanTarget("Surf A", SimTargetKind::Surface);
        sim->SetSelectedTarget("Surf A");
        // A name no target has, so it can be seen whether the reload replaced it.
        driver->m_activeReflectorName = "earlier";
        ASSERT_TRUE(Reload());
        QStringList types;
        for (const auto& reflector : c.reflectors)
            types.append(QString::number(Stored(reflector.first)->reflectorType));
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(driver->m_activeReflectorName, *c.lastReflector ? c.lastReflector : "earlier");
    }
}

TEST_P(LmfAtsReflectorsTest, ThePlaceholderIsAddedOnlyWhenNoNameHoldsActiveOrReflector) {
    struct Case {
        const char* userDefinition; // "": none
        bool added;
    };
    // Either word within a name is enough to leave the placeholder out. "RRR 1.5in", present in
    // each case, holds neither.
    const Case cases[] = {{"", true}, {"Active Target", false}, {"My Reflector", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDefinition);
        Fresh();
        sim->AddReflector("RRR 1.5in", 0.01905);
        if (*c.userDefinition)
            AddDefinition(c.userDefinition, false);
        ASSERT_TRUE(Reload());
        const Reflector* placeholder = Stored("Active Reflector");
        // Checks presence and absence alike; the fields are looked at only where the placeholder
        // was expected and found.
        ASSERT_EQ(placeholder != nullptr, c.added);
        if (!placeholder)
            continue;
        EXPECT_EQ(AllNames().last(), "Active Reflector");
        EXPECT_DOUBLE_EQ(placeholder->distanceOffset, 0.012125);
        EXPECT_DOUBLE_EQ(placeholder->radius, 0.0);
        // Not marked as the controller's own, so it stays out of the maker names although it
        // stands in the library.
        EXPECT_FALSE(placeholder->isMfcr);
        EXPECT_EQ(placeholder->mfcrId, -1);
        EXPECT_EQ(placeholder->reflectorType, 9);
        EXPECT_TRUE(placeholder->log.GetEntry(0).text.startsWith("Added ("));
    }
}

TEST_P(LmfAtsReflectorsTest, ADefinitionWithFaceOffsetsKeepsThemAndAClashingNameIsMadeUnique) {
    sim->AddReflector("RRR 1.5in", 0.01905);
    sim->AddProbe("PR", {{"X", 1}}, 2);
    sim->SetProbeProduct("PR", "T-Probe", true);
    ASSERT_TRUE(Reload());
    Reflector* tip = Stored("PR~X");
    ASSERT_NE(tip, nullptr);
    FaceOffset measured;
    // Face 2 is changed rather than face 1, which is the controller's current face, so that the
    // kept offset and the current face can be checked apart.
    ASSERT_TRUE(tip->faceOffsets->GetUsingID(2, measured));
    measured.isDefined = true;
    measured.transform.SetTranslation(0.1, 0.2, 0.3);
    ASSERT_TRUE(tip->faceOffsets->SetUsingID(2, measured));
    // A maker definition that the controller does not have yet. Its face offset is what lets it
    // outlast the reload below.
    AddDefinition("QX", true, true);

    sim->AddProbe("QX", {}, 0);
    ASSERT_TRUE(Reload());
    // The stored "QX" keeps its name, and the probe of that name new on the controller becomes
    // "*QX". "PR~X" is matched with its earlier definition and appears once.
    EXPECT_EQ(MakerNames(), QStringList({"QX", "RRR 1.5in", "PR~X", "*QX"}));
    const Reflector* again = Stored("PR~X");
    ASSERT_NE(again, nullptr);
    FaceOffset kept;
    ASSERT_TRUE(again->faceOffsets->GetUsingID(2, kept));
    EXPECT_TRUE(kept.isDefined);
    EXPECT_NEAR(kept.transform.GetTranslation().z, 0.3, 1e-12);
    // Still two: the reload brings the earlier offsets over instead of adding the controller's
    // faces to them.
    EXPECT_EQ(again->faceOffsets->GetCount(), 2);
    EXPECT_EQ(again->currentFaceId, 1) << "the controller's current face";
    EXPECT_EQ(AllNames().count("Active Reflector"), 1) << "the placeholder is made once";
}

TEST_P(LmfAtsReflectorsTest, AReloadFailingHalfWayLeavesTheLibraryAsItWas) {
    DescribeController();
    ASSERT_TRUE(Reload());
    const QStringList before = AllNames();
    const QStringList active = ActiveNames();
    sim->AddProbe("PR", {{"X", 1}, {"Y", 1}}, 0);
    sim->SetProbeProduct("PR", "T-Probe", true);
    // Tip diameters are read after plain reflectors have been gone through, so the failure comes
    // when part of the new list has been worked out.
    sim->FailNext("LmfTip.Diameter", SimFailure::ComError);
    driver->m_activeReflectorName = "kept";
    // Empties the recent log lines, so that those read below were written by the failing reload.
    AppLog::TakeRecentLines();
    EXPECT_FALSE(Reload());
    EXPECT_FALSE(AppLog::TakeRecentLines().filter("ReloadMfcrReflectorsAndProbes").isEmpty())
        << "the failure is reported where the operation ends";
    // Names, active flags and the kept reflector name must all be the earlier ones; a half-built
    // list must not show in any of them.
    EXPECT_EQ(AllNames(), before);
    EXPECT_EQ(driver->m_activeReflectorName, "kept");
    EXPECT_EQ(ActiveNames(), active);
    EXPECT_EQ(callback.Count("OnMfcrRetrosReloaded"), 0);
}

TEST_P(LmfAtsReflectorsTest, WhileTheScannerHoldsTheTrackerNothingIsTouched) {
    DescribeController();
    Reflector surface;
    surface.name = "Surf A";
    // Exactly one of the two flags is set in each round, which shows that either is enough to
    // refuse. The second is static and so shared by all drivers, not held by this one.
    for (const bool switching : {false, true}) {
        SCOPED_TRACE(switching);
        driver->m_bScannerActive = !switching;
        LmfAtsDriverBase::s_bSwitchingLmfLas = switching;
        sim->ClearLog();
        EXPECT_FALSE(Reload());
        EXPECT_FALSE(driver->SetActiveReflector(surface));
        EXPECT_TRUE(MakerNames().isEmpty());
        // Refusal has to come before the first call to the controller, because the scanner is
        // using it.
        EXPECT_TRUE(sim->Log().isEmpty());
    }
}

TEST_P(LmfAtsReflectorsTest, TheHostHearsOfTheReloadUnlessAProbeIsSelectedAndNothingVanished) {
    struct Case {
        const char* name;
        const char* selected;
        QStringList oldMakerNames;
        bool notify;
        // The removed names, joined by "|"; none: not told.
        std::optional<QString> reloaded;
    };
    // An empty string means the host is told that nothing was removed, which differs from not
    // being told at all. With a probe selected, the call is made only if a name has vanished.
    const Case cases[] = {
        {"a reflector selected, nothing removed", "RRR 1.5in", {}, true, QString()},
        {"a reflector selected, one removed", "RRR 1.5in", {"Gone"}, true, QString("Gone")},
        {"a probe selected, nothing removed", "BP", {}, true, std::nullopt},
        {"a probe selected, two removed", "BP", {"Gone", "Old"}, true, QString("Gone|Old")},
        {"not asked to tell", "RRR 1.5in", {"Gone"}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        sim->AddReflector("RRR 1.5in", 0.01905);
        sim->AddProbe("BP", {}, 0);
        sim->SetSelectedTarget(c.selected);
        // Maker definitions without face offsets, which the controller does not have, so the
        // reload removes them and reports their names.
        for (const QString& name : c.oldMakerNames)
            AddDefinition(name, true);
        // A user definition: it must neither be removed nor turn up among the removed names.
        AddDefinition("Mine", false);
        ASSERT_TRUE(Reload(c.notify));
        const auto calls = callback.CallsOf("OnMfcrRetrosReloaded");
        if (c.reloaded) {
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls.first().args.first(), *c.reloaded);
        } else {
            EXPECT_TRUE(calls.isEmpty());
        }
        EXPECT_TRUE(AllNames().contains("Mine")) << "user definitions stay";
    }
}

// ---- The active definition from the controller's selection -------------------------------------

TEST_P(LmfAtsReflectorsTest, TheControllersSelectionChoosesTheActiveDefinition) {
    struct Case {
        const char* name;
        std::function<void(LmfAtsReflectorsTest&)> arrange;
        QStringList active;
        bool announced;
        // The host's "Probe Error" lines; empty: none.
        QStringList report;
        bool validDistance;
    };
    // Each case starts from an empty controller and library. Where nothing is selected and the
    // controller offers no reflector, the driver looks through the names for "Surf", then
    // "Sphere", then "RRR".
    const Case cases[] = {
        {"nothing selected, the fall-back reflector is taken",
         [](LmfAtsReflectorsTest& t) {
             t.sim->AddReflector("RRR 0.5in", 0.00635);
             t.sim->SetSelectedTarget("");
         },
         {"RRR 0.5in"},
         true,
         {},
         false},
        {"nothing selected, no fall-back: \"Surf\" before \"Sphere\" and \"RRR\"",
         [](LmfAtsReflectorsTest& t) {
             // Added in the reverse of the order of preference, so taking simply the first
             // definition in the list would fail.
             t.AddDefinition("RRR 1.5 x", false);
             t.AddDefinition("Sphere 1.5 x", false);
             t.AddDefinition("Surf 1.5 x", false);
         },
         {"Surf 1.5 x"},
         true,
         {},
         false},
        {"nothing selected, no fall-back: \"Sphere\" before \"RRR\"",
         [](LmfAtsReflectorsTest& t) {
             t.AddDefinition("RRR x", false);
             t.AddDefinition("Sphere x", false);
         },
         {"Sphere x"},
         true,
         {},
         false},
        {"nothing selected, no fall-back: \"RRR\"",
         [](LmfAtsReflectorsTest& t) { t.AddDefinition("RRR 1.5 x", false); },
         {"RRR 1.5 x"},
         true,
         {},
         false},
        {"nothing selected and nothing found", [](LmfAtsReflectorsTest&) {}, {}, false, {}, false},
        {"a reflector target that is accepted",
         [](LmfAtsReflectorsTest& t) {
             t.sim->AddReflector("RRR 0.5in", 0.00635);
             t.sim->SetSelectedTarget("RRR 0.5in");
         },
         {"RRR 0.5in"},
         true,
         {},
         false},
        {"a reflector target the controller refuses falls back on \"RRR\"",
         [](LmfAtsReflectorsTest& t) {
             t.AddDefinition("RRR 1.5 x", false);
             t.sim->AddReflector("Cateye 0.5in", 0.0127);
             t.sim->SetSelectedTarget("Cateye 0.5in");
             // The cateye is in the library and selected, but selecting it fails, so the search by
             // name takes over and finds "RRR 1.5 x".
             t.sim->FailNext("LmfReflector.Select", SimFailure::ComError);
         },
         {"RRR 1.5 x"},
         true,
         {},
         false},
        {"a probe without tips",
         [](LmfAtsReflectorsTest& t) {
             t.sim->AddProbe("BP", {}, 0);
             t.sim->SetSelectedTarget("BP");
         },
         {"BP"},
         true,
         {},
         false},
        {"a probe with tips and none selected",
         [](LmfAtsReflectorsTest& t) {
             t.sim->AddProbe("BP", {{"B1", 1}}, 0);
             // An empty name leaves no tip selected. The missing tip is reported, yet "BP" becomes
             // active because such a probe has a definition of its own.
             t.sim->SetSelectedTip("BP", "");
             t.sim->SetSelectedTarget("BP");
         },
         {"BP"},
         true,
         {"Probe Error", "No tip attached to probe BP!"},
         false},
        {"a T-Probe with tips and none selected",
         [](LmfAtsReflectorsTest& t) {
             // A T-Probe with tips has no definition of its own, so without a selected tip there
             // is nothing to make active and no beep.
             t.sim->AddProbe("T-Probe 7", {{"A", 1}}, 0);
             t.sim->SetProbeProduct("T-Probe 7", "T-Probe", true);
             t.sim->SetSelectedTip("T-Probe 7", "");
             t.sim->SetSelectedTarget("T-Probe 7");
         },
         {},
         false,
         {"Probe Error", "No tip attached to probe T-Probe 7!"},
         false},
        {"tip number 1",
         [](LmfAtsReflectorsTest& t) {
             t.sim->AddProbe("TP", {{"A", 1}, {"B", 1}}, 0);
             t.sim->SetProbeProduct("TP", "T-Probe", true);
             t.sim->SetSelectedTip("TP", "A");
             t.sim->SetSelectedTarget("TP");
         },
         {"TP~A"},
         true,
         {},
         true},
        {"tip number 2",
         [](LmfAtsReflectorsTest& t) {
             t.sim->AddProbe("TP", {{"A", 1}, {"B", 1}}, 0);
             t.sim->SetProbeProduct("TP", "T-Probe", true);
             // "B" is the second tip, so its definition is "TP~B M2"; the first tip's name carries
             // no number.
             t.sim->SetSelectedTip("TP", "B");
             t.sim->SetSelectedTarget("TP");
         },
         {"TP~B M2"},
         true,
         {},
         true},
        {"tip number 2 while the tracker is not ready: no valid distance",
         [](LmfAtsReflectorsTest& t) {
             t.sim->AddProbe("TP", {{"A", 1}, {"B", 1}}, 0);
             t.sim->SetProbeProduct("TP", "T-Probe", true);
             t.sim->SetSelectedTip("TP", "B");
             t.sim->SetSelectedTarget("TP");
             // The same arrangement as the case before except for the broken beam, so the
             // difference in the distance flag can come from nothing else.
             t.sim->BreakBeam();
         },
         {"TP~B M2"},
         true,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this);
        ASSERT_TRUE(Reload());
        EXPECT_EQ(ActiveNames(), c.active);
        // The call to the host and the beep belong together: both are expected when a definition
        // is made active and neither when none is.
        EXPECT_EQ(callback.Count("SetActiveTargetToMatchActiveReflector") > 0, c.announced);
        EXPECT_EQ(ArgsOf("BeepUser").contains(kAnnounced), c.announced);
        EXPECT_EQ(ReportLines(),
                  c.report.isEmpty() ? QStringList() : QStringList(c.report.join("|")));
        EXPECT_EQ(driver->m_status.validDistance, c.validDistance);
    }
}

// ---- A definition selected on the controller
// ------------------------------------------------------

TEST_P(LmfAtsReflectorsTest, SetActiveReflectorSelectsTheMatchingTargetOfItsKind) {
    struct Case {
        const char* name;
        const char* definition;
        bool selectable;
        bool result;
        // The call that selected on the controller; empty: none.
        const char* selection;
        // Whether the name is kept as the last reflector's.
        bool keepsName;
    };
    // The result tells whether the definition was accepted, not whether something was selected:
    // the dash form, the scan targets and an unknown name all return true without a selection. The
    // name is kept for plain reflectors alone.
    const Case cases[] = {
        {"not selectable", "RRR 0.5in", false, false, "", false},
        {"a reflector", "RRR 0.5in", true, true, "LmfReflector.Select", true},
        {"names compare without case", "rrr 0.5IN", true, true, "LmfReflector.Select", true},
        {"a reflectorless target", "Surf A", true, true, "LmfSurfaceTarget.Select", false},
        {"a diameter target", "Sphere 1.5", true, true, "LmfSphereTarget.Select", false},
        {"a selectable tip under its reload name", "TP~T1", true, true, "LmfTip.Select", false},
        {"the dash form names no tip", "TP-T1", true, true, "", false},
        {"a plain scan target is never selected", "Scan P", true, true, "", false},
        {"a valued scan target is never selected", "Scan V", true, true, "", false},
        {"no target of that name", "Mine", true, true, "", false},
    };
    DescribeController();
    ASSERT_TRUE(Reload());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the driver and its library are shared by all rows.
        driver->m_activeReflectorName = "before";
        sim->ClearLog();
        Reflector definition;
        definition.name = c.definition;
        definition.isSelectable = c.selectable;
        EXPECT_EQ(driver->SetActiveReflector(definition), c.result);
        if (!c.selectable) {
            EXPECT_TRUE(sim->Log().isEmpty()) << "refused before any LMF call";
        }
        // Takes the selecting calls of all target kinds, so the comparison also fails if a second
        // target or one of the wrong kind was selected.
        const QStringList selections = sim->Log().filter(".Select");
        if (*c.selection)
            EXPECT_EQ(selections, QStringList({c.selection}));
        else
            EXPECT_TRUE(selections.isEmpty()) << selections.join(",").toStdString();
        // The name is kept as the caller spelled it: "rrr 0.5IN" stays so, although the
        // controller's target is "RRR 0.5in".
        EXPECT_EQ(driver->m_activeReflectorName, c.keepsName ? QString(c.definition) : "before");
        // Handles the events of this selection now, so that they cannot reach the next case.
        Deliver();
    }
}

namespace {

// Reports to the driver that it runs without hardware, which the driver must then honour without
// being attached to a tracker.
class WithoutHardwareCallBack : public RecordingCallBack {
public:
    bool IsRunWithoutHardwareSet() override { return true; }
};

} // namespace

TEST_P(LmfAtsReflectorsTest, WithoutHardwareOnlyTheNameOfANon6DDefinitionIsKept) {
    // Declared before the driver that holds its address, so it is destroyed after it.
    WithoutHardwareCallBack withoutHardware;
    const auto offline = GetParam().make(&withoutHardware);
    Reflector definition;
    definition.name = "RRR 0.5in";
    // With hardware this alone would refuse the definition; without it the definition is accepted.
    definition.isSelectable = false;
    EXPECT_TRUE(offline->SetActiveReflector(definition));
    EXPECT_EQ(offline->m_activeReflectorName, "RRR 0.5in");
    definition.name = "TP~T1";
    definition.is6D = true;
    EXPECT_TRUE(offline->SetActiveReflector(definition));
    // The 6D definition was accepted as well, but the name of the earlier reflector must remain.
    EXPECT_EQ(offline->m_activeReflectorName, "RRR 0.5in");
}

TEST_P(LmfAtsReflectorsTest, ATipTheReloadNamedIsSelectedAndDeselectedAgain) {
    // Both tips are of the same kind, so the " M2" in the second one's name follows from its place
    // in the probe, not from its kind.
    sim->AddProbe("TP", {{"T1", 999}, {"T2", 999}}, 0);
    sim->SetProbeProduct("TP", "T-Probe", true);
    sim->SetSelectedTip("TP", "");
    ASSERT_TRUE(Reload());
    Reflector tip;
    tip.name = "TP~T2 M2";
    tip.isSelectable = true;
    ASSERT_TRUE(driver->SetActiveReflector(tip));
    const auto tips = driver->m_pLmfTracker->Targets()->FindByName("TP").Query<LmfProbe>()->Tips();
    ASSERT_TRUE(tips->Selected());
    // The driver has to lead "TP~T2 M2" back to the controller's plain tip name "T2".
    EXPECT_EQ(tips->Selected()->Name(), "T2");

    struct Case {
        const char* name;
        bool result;
        bool deactivates;
    };
    // The order matters, as "T2" is selected at the start. Naming "T1" succeeds and leaves "T2"
    // alone, the first "TP~T2 M2" deactivates it, and the second finds nothing left to do but
    // still succeeds. The dash form and an unknown name fail.
    const Case cases[] = {
        {"TP~T1", true, false},  {"TP~T2 M2", true, true},  {"TP~T2 M2", true, false},
        {"TP-T2", false, false}, {"Unknown", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim->ClearLog();
        EXPECT_EQ(driver->DeselectActiveProbeTipByName(c.name), c.result);
        EXPECT_EQ(sim->Log().contains("LmfSelectableTip.Deactivate"), c.deactivates);
    }
    EXPECT_FALSE(tips->Selected());
    Deliver();
}

// ---- The target of a remote measurement command
// --------------------------------------------------

TEST_P(LmfAtsReflectorsTest, ARemoteCommandTakesTheProbeOfATipAndAWholeNameOtherwise) {
    struct Case {
        const char* reflector;
        const char* asked;
    };
    // The part before "~" names the probe to ask for, so "P~T M2" gives "P". In "~X" nothing
    // stands before the sign, so the whole name is used.
    const Case cases[] = {
        {"P~T M2", "P"},
        {"~X", "~X"},
    };
    sim->AddProbe("P", {{"S", 1}, {"T", 1}}, 0);
    sim->SetProbeProduct("P", "T-Probe", true);
    sim->AddReflector("~X", 0.01);
    ASSERT_TRUE(Reload());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reflector);
        callback.calls.clear();
        sim->ClearLog();
        EXPECT_TRUE(driver->SetReflectorParametersViaRemoteMeasCommand(c.reflector, "Target 4"));
        EXPECT_TRUE(sim->Log().contains("LmfTargets.GetMeasurementTarget"));
        ASSERT_TRUE(driver->m_pActiveTarget);
        EXPECT_EQ(driver->m_pActiveTarget->Name(), c.asked);
        // The controller is asked for the probe, but the definition made active is the tip that
        // was named.
        EXPECT_EQ(ActiveNames(), QStringList({c.reflector}));
        // A missing call yields an empty record through value(0), so the comparison fails instead
        // of reading past the end of the list.
        EXPECT_EQ(callback.CallsOf("SetActiveReflectorAndTargetInUI").value(0).args,
                  QStringList({c.reflector, "Target 4"}));
        Deliver();
    }
    const auto before = driver->m_pActiveTarget;
    EXPECT_FALSE(driver->SetReflectorParametersViaRemoteMeasCommand("Nobody", "Target 4"));
    // An unknown name must leave the target of the last successful command in place.
    EXPECT_EQ(driver->m_pActiveTarget, before);

    // Without a tracker object the remote command meets an invalid pointer.
    driver->m_pLmfTracker = nullptr;
    callback.calls.clear();
    // The same name succeeded above, so the missing tracker is what makes it fail; the host gets a
    // status text and no change of reflector or target.
    EXPECT_FALSE(driver->SetReflectorParametersViaRemoteMeasCommand("P~T M2", "Target 4"));
    EXPECT_EQ(callback.Count("SetActiveReflectorAndTargetInUI"), 0);
    EXPECT_EQ(callback.Count("SetStatusText"), 1);
}

// Runs each test above once per driver row, so a difference between families belongs in the row or
// the traits, not in a test of its own.
INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsReflectorsTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

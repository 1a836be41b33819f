/*
 * Checks ReflectorWrapper, the library of reflector definitions, from adding and naming through
 * activation, searches and grids to its archive record. Names tie most of this together: they are
 * compared without regard to case or surrounding blanks, and adding a definition changes its name
 * when the name is taken. The library can work with a driver that may refuse a reflector and
 * decides how grids look; ScriptedDriver plays that part and logs the calls. Tests of refused
 * records compare the library's bytes before and after the load.
 */
#include "framework/obarray.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/reflectorgrids.h"
#include "support/kestrane/reflector_bytes.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace {

// A driver that answers the two questions the library asks and records
// what it is told.
class ScriptedDriver : public TrackerLowLevel {
public:
    bool IsTotalStation() override { return totalStation; }
    bool SetActiveReflector(const Reflector& reflector) override {
        // The log is written before the answer is given, so refused reflectors appear in it too.
        told.append(reflector.name);
        // Keeps the flag as it was during the call, since the definition itself can change
        // afterwards.
        toldActive.append(reflector.isActive);
        return accept;
    }

    bool totalStation = false;
    bool accept = true;
    QStringList told;
    QList<bool> toldActive;
};

// By default this gives an inactive maker's definition; user definitions pass false for mfcr.
Reflector Def(const QString& name, bool mfcr = true, bool active = false) {
    Reflector r;
    r.name = name;
    r.isMfcr = mfcr;
    r.isActive = active;
    return r;
}

void Fill(ReflectorWrapper& library, std::initializer_list<Reflector> definitions) {
    // Each definition is copied because AddReflector may write a changed name into its argument,
    // and the elements of an initializer list are const.
    for (Reflector r : definitions)
        library.AddReflector(r);
}

void FillNamed(ReflectorWrapper& library, const QStringList& names) {
    for (const QString& name : names) {
        Reflector r = Def(name);
        library.AddReflector(r);
    }
}

QStringList Names(const ReflectorWrapper& library) {
    QStringList names;
    for (int i = 0; i < library.GetCount(); ++i)
        names.append(library.GetAt(i)->name);
    return names;
}

QList<bool> ActiveFlags(const ReflectorWrapper& library) {
    QList<bool> flags;
    for (int i = 0; i < library.GetCount(); ++i)
        flags.append(library.GetAt(i)->isActive);
    return flags;
}

// The bytes serve as a comparison of whole libraries: order, names, flags and the other archived
// fields.
QByteArray LibraryBytes(const ReflectorWrapper& library) {
    return StoreRecord(library);
}

} // namespace

// ---------------------------------------------------------------- names

TEST(ReflectorWrapperNames, AddedNamesAreMadeUnique) {
    struct Case {
        QStringList held;
        QString added;
        QString stored;
    };
    // An asterisk is put in front until the name is free: with A, *A and **A held, adding *A ends
    // at ***A. An asterisk already there is part of the name, so A is free beside *A. An empty
    // name stays empty.
    const Case cases[] = {
        {{}, "RRR~1.5", "RRR~1.5"},
        {{"RRR~1.5", "*RRR~1.5"}, "RRR~1.5", "**RRR~1.5"},
        {{"RRR~1.5"}, "rrr~1.5", "*rrr~1.5"},     // case does not count
        {{"RRR~1.5"}, " RRR~1.5 ", "* RRR~1.5 "}, // nor surrounding blanks
        {{"*A"}, "A", "A"},
        {{"A", "*A", "**A"}, "*A", "***A"},
        {{"A"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added.toStdString());
        ReflectorWrapper library;
        FillNamed(library, c.held);
        // Makes sure that the held names went in unaltered; otherwise the case would test another
        // library than it lists.
        ASSERT_EQ(Names(library), c.held);

        Reflector added = Def(c.added);
        // The answer is the index of the new definition, which equals the count before the call.
        EXPECT_EQ(library.AddReflector(added), int(c.held.size()));
        EXPECT_EQ(added.name, c.stored); // the argument takes the name too
        EXPECT_EQ(library.GetAt(library.GetCount() - 1)->name, c.stored);
    }
}

TEST(ReflectorWrapperNames, AddedDefinitionIsACopy) {
    ReflectorWrapper library;
    Reflector r = Def(QStringLiteral("SMR"));
    library.AddReflector(r);
    r.radius = 0.5;
    EXPECT_DOUBLE_EQ(library.GetAt(0)->radius, 0.01905);
}

TEST(ReflectorWrapperNames, EnsureUniqueNameSkipsTheGivenIndex) {
    ReflectorWrapper library;
    Fill(library, {Def("A"), Def("B")});
    struct Case {
        QString name;
        int skip;
        QString unique;
        bool sameBefore;
    };
    // The index to skip lets a definition keep its own name: A is free when index 0 is skipped,
    // because only B is left to compare. -1 matches no index, so every held name counts.
    const Case cases[] = {
        {"A", 0, "A", false}, {"A", 1, "*A", true},  {"a", -1, "*a", true},
        {"B", 1, "B", false}, {"C", -1, "C", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " skip " + std::to_string(c.skip));
        EXPECT_EQ(library.SameNameInArray(c.name, c.skip), c.sameBefore);
        QString name = c.name;
        EXPECT_EQ(library.EnsureUniqueName(name, c.skip), c.unique);
        // The argument is changed as well as the answer.
        EXPECT_EQ(name, c.unique);
    }
    // Asking for a unique name adds and renames nothing in the library.
    EXPECT_EQ(Names(library), (QStringList{"A", "B"}));
}

// ---------------------------------------------------------------- copies

TEST(ReflectorWrapperCopy, AssignmentFromAConstLibraryLeavesItsNames) {
    ReflectorWrapper source;
    Fill(source, {Def("A"), Def("B"), Def("C")});
    // Loading or the program can leave two definitions of one name.
    source.GetAt(1)->name = QStringLiteral("a");
    // These names are written straight into the held definitions, past the check that adding
    // makes.
    source.GetAt(2)->name = QStringLiteral("A ");
    const ReflectorWrapper& constSource = source;

    ReflectorWrapper copy;
    Fill(copy, {Def("old")});
    // The copies are made unique one after the other: a meets A and becomes *a; then "A " meets A,
    // and "*A " meets *a, which leaves "**A ". The source must keep its names, although adding
    // renames its argument.
    copy = constSource;
    EXPECT_EQ(Names(copy), (QStringList{"A", "*a", "**A "}));
    EXPECT_EQ(Names(source), (QStringList{"A", "a", "A "}));
    // Deep: the copies are the library's own.
    copy.GetAt(0)->radius = 1.0;
    EXPECT_DOUBLE_EQ(source.GetAt(0)->radius, 0.01905);

    // Assigning a library to itself must not empty it first.
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 3);
}

TEST(ReflectorWrapperCopy, CopiesKeepTheirOwnDriver) {
    // The driver is declared before the library that refers to it, so it is destroyed after it.
    ScriptedDriver station;
    station.totalStation = true;
    ReflectorWrapper onStation(station);
    ReflectorWrapper plain;
    Reflector prism = Def("Prism");
    prism.distanceOffset = -0.0344;
    plain.AddReflector(prism);

    // Assignment brings in the definitions only. The library keeps its total station, which the
    // constant in the grid shows: -0.0344 m becomes -34.4 mm.
    onStation = plain;
    CGridCtrl grid;
    ASSERT_TRUE(onStation.BuildMfcrReflectorGrid(grid));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Prism (-34.4 mm)"));

    // A copy from MakeNewCopy works with the same driver as its source, so the station is the one
    // that hears of the activation below.
    std::unique_ptr<ReflectorWrapper> copy(onStation.MakeNewCopy());
    ASSERT_TRUE(copy->BuildMfcrReflectorGrid(grid));
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("Name (Ruvav Const)"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Prism (-34.4 mm)"));
    ASSERT_TRUE(copy->SetActiveReflectorByName(QStringLiteral("Prism")));
    EXPECT_EQ(station.told, QStringList{"Prism"});
    // Only the driver is shared; the active flag was set in the copy's own definition.
    EXPECT_FALSE(onStation.HasActiveReflector());
}

TEST(ReflectorWrapperCopy, LibraryWithoutDriverAnswersAsAPlainDriver) {
    // Creates the library through its runtime class, which passes no driver. The pointer from the
    // downcast only looks at the object; created still owns it.
    std::unique_ptr<CObject> created(RUNTIME_CLASS(ReflectorWrapper)->CreateObject());
    auto* library = DynamicDowncast<ReflectorWrapper>(created.get());
    ASSERT_NE(library, nullptr);
    Reflector prism = Def("Prism");
    prism.distanceOffset = -0.0344;
    library->AddReflector(prism);

    CGridCtrl grid;
    ASSERT_TRUE(library->BuildMfcrReflectorGrid(grid));
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("Name"));
    // The offset is not zero, yet the name stands alone, because without a driver the library does
    // not count as a total station.
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Prism"));
    // With no driver to refuse, finding the name is enough.
    EXPECT_TRUE(library->SetActiveReflectorByName(QStringLiteral("prism")));
    EXPECT_EQ(library->GetActiveReflectorName(), QStringLiteral("Prism"));

    std::unique_ptr<ReflectorWrapper> copy(library->MakeNewCopy());
    // The library holds no New, so the definition is added first and then made active.
    EXPECT_TRUE(copy->SetActiveReflector(Def("New", false)));
    EXPECT_EQ(copy->GetActiveReflectorName(), QStringLiteral("New"));
}

// ---------------------------------------------------------------- changing and removing

TEST(ReflectorWrapperEdit, SetReflectorAssignsEveryFieldToTheFirstOfTheName) {
    ReflectorWrapper library;
    Fill(library, {Def("A"), Def("B")});
    // Writing the name directly gives two definitions that both match A, which adding would have
    // prevented.
    library.GetAt(1)->name = QStringLiteral("a");

    Reflector changed = SampleReflector();
    changed.name = QStringLiteral(" A");
    ASSERT_TRUE(library.SetReflector(changed));
    // The first match takes over everything, including the name with its leading blank.
    EXPECT_EQ(StoreRecord(*library.GetAt(0)), StoreRecord(changed));
    EXPECT_TRUE(library.GetAt(0)->isActive);
    EXPECT_FALSE(library.GetAt(0)->IsMfcrDef());
    EXPECT_EQ(library.GetAt(1)->name, QStringLiteral("a"));
    EXPECT_TRUE(library.GetAt(1)->IsMfcrDef());

    // Neither an empty nor an unknown name finds a definition, and SetReflector does not add one
    // instead.
    EXPECT_FALSE(library.SetReflector(Def("")));
    EXPECT_FALSE(library.SetReflector(Def("Z")));
}

TEST(ReflectorWrapperEdit, RemoveByNameAndIndex) {
    ReflectorWrapper library;
    Fill(library, {Def("A"), Def("B"), Def("C")});
    EXPECT_TRUE(library.RemoveReflector(QStringLiteral("b"), true));
    EXPECT_FALSE(library.RemoveReflector(QStringLiteral("B"), false));
    EXPECT_EQ(Names(library), (QStringList{"A", "C"}));

    MessageBoxScript script;
    // Two definitions are left, so 2 is the first index out of range. The second argument asks for
    // a message: of these three failures only the two with true show a box.
    EXPECT_FALSE(library.RemoveReflector(2, true));
    EXPECT_FALSE(library.RemoveReflector(-1, false));
    EXPECT_FALSE(library.RemoveReflector(-1, true));
    ASSERT_EQ(script.Boxes().size(), 2);
    EXPECT_EQ(script.Boxes().at(0).text,
              QStringLiteral("Cannot remove Reflector definition.\nIndex 2 is out of range."));
    EXPECT_EQ(script.Boxes().at(0).icon, MB_ICONEXCLAMATION);
    EXPECT_EQ(script.Boxes().at(1).text,
              QStringLiteral("Cannot remove Reflector definition.\nIndex -1 is out of range."));

    // Removing the higher index first keeps the lower one valid for the next call.
    EXPECT_TRUE(library.RemoveReflector(1, true));
    EXPECT_TRUE(library.RemoveReflector(0, true));
    EXPECT_EQ(library.GetCount(), 0);
    EXPECT_EQ(script.Boxes().size(), 2);
}

TEST(ReflectorWrapperEdit, ClearingTheMakersDefinitions) {
    const auto build = [](ReflectorWrapper& library) {
        Reflector probe = Def("B-Probe");
        probe.is6D = true;
        // The probe gets two face offsets, which is what separates it from the other maker's
        // definitions in the first clearing below.
        FaceOffset face;
        probe.faceOffsets->AddOffset(face);
        probe.faceOffsets->AddOffset(face);
        Fill(library, {Def("SMR"), probe, Def("My SMR", false), Def("CCR")});
    };
    ReflectorWrapper library;
    build(library);
    EXPECT_EQ(library.GetNumberOfMfcrDefs(), 3);
    // The list starts with an entry of its own to show that GetMfcrDefNames appends and does not
    // clear.
    QStringList names{"kept"};
    library.GetMfcrDefNames(names);
    EXPECT_EQ(names, (QStringList{"kept", "SMR", "B-Probe", "CCR"}));

    // SMR and CCR go, being maker's definitions without face offsets. B-Probe stays for its
    // offsets and My SMR because it is the user's.
    library.ClearMfcrDefsThatDontHavePerFaceOffsets();
    EXPECT_EQ(Names(library), (QStringList{"B-Probe", "My SMR"}));
    EXPECT_TRUE(library.HasA6DDef());

    // Face offsets no longer protect a definition here, so B-Probe goes too, and with it the only
    // 6D definition.
    library.ClearMfcrDefs();
    EXPECT_EQ(Names(library), QStringList{"My SMR"});
    EXPECT_FALSE(library.HasAMfcrDef());
    EXPECT_FALSE(library.HasA6DDef());

    library.Clear();
    EXPECT_EQ(library.GetCount(), 0);
}

// ---------------------------------------------------------------- the active definition

TEST(ReflectorWrapperActive, ByNameTellsTheDriverOnlyOfAChange) {
    ScriptedDriver driver;
    ReflectorWrapper library(driver);
    Fill(library, {Def("A"), Def("B", false), Def("C")});
    EXPECT_FALSE(library.HasActiveReflector());
    EXPECT_TRUE(library.GetActiveReflectorName().isEmpty());

    EXPECT_FALSE(library.SetActiveReflectorByName(QStringLiteral("Z")));
    EXPECT_TRUE(library.SetActiveReflectorByName(QStringLiteral("b")));
    EXPECT_EQ(ActiveFlags(library), (QList<bool>{false, true, false}));
    EXPECT_EQ(driver.told, QStringList{"B"});
    // The definition handed to the driver is already marked as active.
    EXPECT_EQ(driver.toldActive, QList<bool>{true});

    // The name matches the definition that is active now, so the answer is true and the driver is
    // not called a second time.
    EXPECT_TRUE(library.SetActiveReflectorByName(QStringLiteral(" B ")));
    EXPECT_EQ(driver.told.size(), 1);
    // An unknown name fails before anything changes; B stays active.
    EXPECT_FALSE(library.SetActiveReflectorByName(QStringLiteral("Z")));
    EXPECT_EQ(ActiveFlags(library), (QList<bool>{false, true, false}));

    EXPECT_TRUE(library.SetActiveReflectorByName(QStringLiteral("C")));
    EXPECT_EQ(ActiveFlags(library), (QList<bool>{false, false, true}));
    EXPECT_EQ(driver.told, (QStringList{"B", "C"}));
}

TEST(ReflectorWrapperActive, RefusedReflectorLeavesTheActiveOne) {
    ScriptedDriver driver;
    ReflectorWrapper library(driver);
    Fill(library, {Def("A"), Def("B")});
    ASSERT_TRUE(library.SetActiveReflectorByName(QStringLiteral("A")));

    // From here on the driver refuses. The flag must move only once the driver has accepted, or
    // the library would name a reflector that is not in use.
    driver.accept = false;
    EXPECT_FALSE(library.SetActiveReflectorByName(QStringLiteral("B")));
    EXPECT_EQ(ActiveFlags(library), (QList<bool>{true, false}));
    EXPECT_FALSE(library.SetActiveReflector(Def("B")));
    EXPECT_EQ(ActiveFlags(library), (QList<bool>{true, false}));
    // A definition the library lacks is still added, but not made active.
    EXPECT_FALSE(library.SetActiveReflector(Def("N", false, true)));
    EXPECT_EQ(Names(library), (QStringList{"A", "B", "N"}));
    EXPECT_EQ(ActiveFlags(library), (QList<bool>{true, false, false}));
    EXPECT_EQ(library.GetActiveReflectorName(), QStringLiteral("A"));
    // A was accepted; B was refused twice, once by name and once as a definition, and N once.
    EXPECT_EQ(driver.told, (QStringList{"A", "B", "B", "N"}));
}

TEST(ReflectorWrapperActive, SetActiveReflectorWithAHeldOrANewDefinition) {
    ScriptedDriver driver;
    ReflectorWrapper library(driver);
    Fill(library, {Def("A", true, true), Def("B")});
    // Flags loaded or set directly can mark several; the first counts.
    library.GetAt(1)->isActive = true;
    EXPECT_EQ(library.GetActiveReflectorName(), QStringLiteral("A"));

    Reflector other = Def("b");
    other.radius = 0.5;
    // A definition passed in is looked up by name only. The driver gets the one held, named B and
    // not b, and the stray flag on A is cleared.
    EXPECT_TRUE(library.SetActiveReflector(other));
    EXPECT_EQ(ActiveFlags(library), (QList<bool>{false, true}));
    EXPECT_DOUBLE_EQ(library.GetAt(1)->radius, 0.01905); // not taken over
    EXPECT_EQ(driver.told, QStringList{"B"});

    // Flagged active already: the driver is asked all the same.
    EXPECT_TRUE(library.SetActiveReflector(Def("New", false, true)));
    EXPECT_EQ(Names(library), (QStringList{"A", "B", "New"}));
    EXPECT_EQ(ActiveFlags(library), (QList<bool>{false, false, true}));
    EXPECT_EQ(driver.told, (QStringList{"B", "New"}));
}

TEST(ReflectorWrapperActive, InUIMovesTheFlagWithoutTheDriver) {
    ScriptedDriver driver;
    // A refusing driver would make the calls fail if they asked it, and the empty log confirms
    // that they do not.
    driver.accept = false;
    ReflectorWrapper library(driver);
    Fill(library, {Def("A"), Def("B")});
    EXPECT_TRUE(library.SetActiveReflectorInUI(QStringLiteral("B")));
    // Choosing the definition that is already active counts as success.
    EXPECT_TRUE(library.SetActiveReflectorInUI(QStringLiteral("b")));
    EXPECT_FALSE(library.SetActiveReflectorInUI(QStringLiteral("Z")));
    EXPECT_EQ(ActiveFlags(library), (QList<bool>{false, true}));
    EXPECT_TRUE(driver.told.isEmpty());
}

TEST(ReflectorWrapperActive, ActiveReflectorCopies) {
    ReflectorWrapper library;
    Reflector out = Def("untouched");
    // With nothing active, this form answers false and leaves its output alone, while the form
    // that returns a definition gives a default one.
    EXPECT_FALSE(library.GetActiveReflector(out));
    EXPECT_EQ(out.name, QStringLiteral("untouched"));
    EXPECT_EQ(StoreRecord(library.GetActiveReflector()), StoreRecord(Reflector()));

    Reflector sample = SampleReflector();
    // The sample carries the active flag itself, so adding it is enough to make it the active
    // definition.
    library.AddReflector(sample);
    ASSERT_TRUE(library.GetActiveReflector(out));
    EXPECT_EQ(StoreRecord(out), StoreRecord(sample));
    EXPECT_EQ(StoreRecord(library.GetActiveReflector()), StoreRecord(sample));
}

// ---------------------------------------------------------------- lookups

TEST(ReflectorWrapperLookup, ByNameIdAndSerial) {
    ReflectorWrapper library;
    // This definition shares its id and serial number with the probe and comes first, so the
    // lookups find the probe only if they pass over definitions that are not 6D.
    Reflector plain = Def("SMR");
    plain.mfcrId = 7;
    plain.mfcrSerialNumber = 1001;
    Reflector probe = Def("Probe");
    probe.is6D = true;
    probe.mfcrId = 7;
    probe.mfcrSerialNumber = 1001;
    Reflector second = Def("Probe 2");
    second.is6D = true;
    // Both probes have id 7, and the first in the library is expected. Their serial numbers
    // differ, so 2002 reaches the second.
    second.mfcrId = 7;
    second.mfcrSerialNumber = 2002;
    Fill(library, {plain, probe, second});

    Reflector out;
    EXPECT_TRUE(library.GetReflector(QStringLiteral("probe "), out));
    EXPECT_EQ(out.name, QStringLiteral("Probe"));
    EXPECT_FALSE(library.GetReflector(QString(), out));
    EXPECT_FALSE(library.GetReflector(QStringLiteral("None"), out));

    struct Case {
        bool byId;
        std::int32_t key;
        bool found;
        const char* name;
    };
    for (const Case& c :
         {Case{true, 7, true, "Probe"}, Case{true, 8, false, ""}, Case{false, 1001, true, "Probe"},
          Case{false, 2002, true, "Probe 2"}, Case{false, 0, false, ""}}) {
        SCOPED_TRACE(c.key);
        // A failed lookup empties the name, so the old text must not remain.
        QString name = QStringLiteral("stale");
        const bool found = c.byId ? library.Get6DReflectorNameFromMfcrID(c.key, name)
                                  : library.Get6DReflectorNameFromMfcrSerialNumber(c.key, name);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
    }
}

// Library contents x search strings -> the definition found.
TEST(ReflectorWrapperLookup, FourPassSearch) {
    struct Case {
        QStringList held;
        QString first;
        QString second;
        const char* found; // null: nothing found
    };
    // The passes run in order over the whole library, and a later one counts only if the earlier
    // ones found nothing. For CCR and 1.5 the first entry of the first case contains both strings,
    // but the exact CCR~1.5 behind it wins. Within one pass the first match in the library wins,
    // as TBR~0.5~1.5 does. The first string is required: an empty one finds nothing even where the
    // size would match.
    const Case cases[] = {
        // 1: exact "type~size" or "type size", in whichever place
        {{"Ruvav CCR 1.5in", "CCR~1.5"}, "CCR", "1.5", "CCR~1.5"},
        {{"xRRR 1.5", "RRR 1.5"}, "RRR", "1.5", "RRR 1.5"},
        {{"Reflector Active x", "Reflector Active"}, "Reflector", "Active", "Reflector Active"},
        {{"CCR big", "CCR"}, "CCR", "", "CCR"},
        // 2: a maker's "type~size..." name
        {{"RRR~1.5 Mfcr"}, "RRR", "1.5", "RRR~1.5 Mfcr"},
        {{"CCR 1.5 big", "CCR~1.5in"}, "CCR", "1.5", "CCR~1.5in"},
        {{"~1.5 CCR", "CCR~1.5x"}, "CCR", "1.5", "CCR~1.5x"}, // "~" must not lead
        // 3: both strings, or without a size a name with no "~"
        {{"TBR~0.5~1.5", "TBR 1.5 x"}, "TBR", "1.5", "TBR~0.5~1.5"},
        {{"CCR~1.5", "CCR big"}, "CCR", "", "CCR big"},
        // 4: either string
        {{"CCR~1.5"}, "CCR", "", "CCR~1.5"},
        {{"Prism", "Big 1.5"}, "CCR", "1.5", "Big 1.5"},
        {{"ccr~1.5", "CCR~2"}, "CCR", "", "CCR~2"}, // case counts
        // nothing
        {{"Prism"}, "CCR", "1.5", nullptr},
        {{"CCR~1.5"}, "", "1.5", nullptr},
        {{}, "CCR", "1.5", nullptr},
        // an unnamed definition is no exact match
        {{"", "RRR 0.5 x"}, "RRR", "1.5", "RRR 0.5 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.held.join(" | ") + " <- " + c.first + " / " + c.second).toStdString());
        ReflectorWrapper library;
        FillNamed(library, c.held);
        QString found = QStringLiteral("unchanged");
        EXPECT_EQ(library.FindReflectorWithStringsInName(c.first, c.second, found),
                  c.found != nullptr);
        // Unlike the 6D lookups, a search without a result leaves the output as it was.
        EXPECT_EQ(found, c.found ? QString::fromLatin1(c.found) : QStringLiteral("unchanged"));
    }
}

// ---------------------------------------------------------------- grids

TEST(ReflectorWrapperGrids, MakersGridOfATotalStationCarriesTheConstant) {
    ScriptedDriver driver;
    driver.totalStation = true;
    ReflectorWrapper library(driver);
    Reflector prism = Def("Prism");
    prism.distanceOffset = -0.0344;
    Reflector mini = Def("Mini Prism", true, true);
    mini.distanceOffset = 0.0175;
    // Mine is the user's definition and does not appear in the maker's grid, which leaves three
    // rows and the heading.
    Fill(library, {prism, Def("Mine", false), mini, Def("Reflectorless")});

    CGridCtrl grid;
    ASSERT_TRUE(library.BuildMfcrReflectorGrid(grid));
    ASSERT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("Name (Ruvav Const)"));
    // The offset is held in metres and shown in millimetres with one decimal, so -0.0344 gives
    // -34.4, and a zero offset is still written out.
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Prism (-34.4 mm)"));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("Mini Prism (17.5 mm)"));
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("Reflectorless (0.0 mm)"));
    // Column 0 shows the active state as an image; Mini Prism was added with its flag set.
    EXPECT_EQ(grid.GetItemImage(1, 0), ReflectorGrids::kInactiveImage);
    EXPECT_EQ(grid.GetItemImage(2, 0), ReflectorGrids::kActiveImage);

    driver.totalStation = false;
    // The same grid is built again: the row count stays 4, so the old rows were replaced, and the
    // driver's new answer takes effect at once.
    ASSERT_TRUE(library.BuildMfcrReflectorGrid(grid));
    ASSERT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("Name"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Prism"));
}

// The user grid built from the library and read back unedited gives every
// definition's name, mark and ADM offset bit for bit.
TEST(ReflectorWrapperGrids, UserGridRoundTripIsBitIdentical) {
    // The distance unit is static, so its value is kept here and put back after the loops.
    const int savedUnit = Units::distunit;
    for (const bool station : {true, false}) {
        for (const int unit : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "station " << station << " unit " << unit);
            Units::distunit = unit;
            ScriptedDriver driver;
            driver.totalStation = station;
            ReflectorWrapper library(driver);
            // Values such as 1.0 / 3.0 and 0.1 + 0.2 do not survive being written with six
            // decimals: a third of a metre would come back from 333.333333 mm changed. Equal bits
            // therefore show that an unedited row gives back the exact number and not its text.
            const double offsets[] = {-0.0344, 0.1 + 0.2, 1.0 / 3.0, 0.0254, -1e-7, 0.0};
            // A single maker's definition takes index 0 and has no row in the user grid, so grid
            // row 1 belongs to library index 1, and row and index agree from there on.
            Fill(library, {Def("Mfcr")});
            for (int i = 0; i < 6; ++i) {
                Reflector r = Def(QStringLiteral("User %1").arg(i), false, i == 2);
                r.distanceOffset = offsets[i];
                library.AddReflector(r);
            }

            CGridCtrl grid;
            ASSERT_TRUE(library.BuildUserReflectorGrid(grid));
            ASSERT_EQ(grid.GetRowCount(), 7);
            EXPECT_EQ(grid.GetItemText(0, 2), station ? QStringLiteral("Ruvav Const (mm)")
                                                      : QStringLiteral("Added ADM Offset"));
            if (station) {
                EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("-34.400000"));
            }
            for (int row = 1; row <= 6; ++row) {
                QString name;
                // The outputs start with values that no row holds, so one that was not written is
                // noticed.
                double offset = 99.0;
                bool active = false;
                int empty = -1;
                // station is passed on because the third column means something else for a total
                // station, as its heading shows.
                ASSERT_EQ(ReflectorGrids::GetUserReflectorRow(grid, row, name, offset, active,
                                                              empty, station),
                          1);
                const Reflector* r = library.GetAt(row);
                EXPECT_EQ(name, r->name);
                EXPECT_EQ(active, r->isActive);
                // Comparing the bits is stricter than ==, which takes 0.0 and -0.0 as equal.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(offset),
                          std::bit_cast<std::uint64_t>(r->distanceOffset))
                    << offset << " vs " << r->distanceOffset;
            }
        }
    }
    Units::distunit = savedUnit;
}

// ---------------------------------------------------------------- archive

TEST(ReflectorWrapperRecord, BytesAreTheObjectArrayThenVersion) {
    ReflectorWrapper library;
    Reflector sample = SampleReflector();
    library.AddReflector(sample);
    // The class Reflector takes archive index 1 and the definition 2, so the class FaceOffset
    // inside it gets 3, where it has 1 in a record of its own. The last byte is the library's
    // version, after the array.
    EXPECT_EQ(
        LibraryBytes(library),
        ByteBuilder().Word(1).NewClass("Reflector").Raw(SampleReflectorBytes(3)).Byte(0).Bytes());

    ReflectorWrapper empty;
    // A count of two bytes and the version byte. The length is given because the literal contains
    // zero bytes.
    EXPECT_EQ(LibraryBytes(empty), QByteArray("\0\0\0", 3));

    Fill(library, {Def("A"), Def("B", false, true)});
    // An array stored alone must give the same bytes as the library does before its version byte.
    // It is filled with copies, so it shares no object with the library.
    CObArray array(RUNTIME_CLASS(Reflector));
    for (int i = 0; i < library.GetCount(); ++i)
        array.Add(library.GetAt(i)->MakeNewCopy());
    EXPECT_EQ(LibraryBytes(library), ByteBuilder().Raw(StoreRecord(array)).Byte(0).Bytes());
}

TEST(ReflectorWrapperRecord, LoadingReplacesTheDefinitions) {
    ReflectorWrapper stored;
    Reflector sample = SampleReflector();
    Fill(stored, {sample, Def("A"), Def("B", false, true)});
    const QByteArray bytes = LibraryBytes(stored);

    ReflectorWrapper loaded;
    // Four definitions are replaced by three, so one left over from before would show in the
    // names.
    Fill(loaded, {Def("old 1"), Def("old 2"), Def("old 3"), Def("old 4")});
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(Names(loaded), Names(stored));
    EXPECT_EQ(LibraryBytes(loaded), bytes);
    // The sample and B are both stored as active, and the first of them counts.
    EXPECT_EQ(loaded.GetActiveReflectorName(), QStringLiteral("B-Probe~Tip1"));
}

TEST(ReflectorWrapperRecord, ALibraryHeldTwiceInOneRecordIsReadOnce) {
    ReflectorWrapper stored;
    Fill(stored, {SampleReflector(), Def("A"), Def("B", false, true)});
    // The second time the archive refers to the definitions it wrote first.
    const QByteArray bytes = StoreBytes([&](CArchive& ar) {
        stored.Serialize(ar);
        stored.Serialize(ar);
    });
    // The second storing adds 2 bytes for the count, a 2-byte reference for each of the three
    // definitions and 1 version byte, 9 in all.
    ASSERT_EQ(bytes.size(), LibraryBytes(stored).size() + 2 + 3 * 2 + 1);

    ReflectorWrapper loaded;
    Fill(loaded, {Def("old")});
    // Both reads go through one archive, because the references in the second part are resolved by
    // the objects read in the first.
    Loader loader(bytes);
    loaded.Serialize(loader.ar());
    const Reflector* first = loaded.GetAt(0);
    loaded.Serialize(loader.ar());
    EXPECT_EQ(loader.Remaining(), 0);
    EXPECT_EQ(Names(loaded), Names(stored));
    // The second read meets the very objects that the library holds. It must keep them; deleting
    // the old definitions first would leave it with dangling pointers.
    EXPECT_EQ(loaded.GetAt(0), first);
    EXPECT_EQ(LibraryBytes(loaded), LibraryBytes(stored));
}

TEST(ReflectorWrapperRecord, ALibraryReadAgainMustReferToEveryDefinitionInItsPlace) {
    ReflectorWrapper stored;
    Fill(stored, {Def("A"), Def("B")});
    const QByteArray once = LibraryBytes(stored);
    // The references to the two definitions, as the library stored again
    // holds them after its count.
    const QByteArray twice = StoreBytes([&](CArchive& ar) {
        stored.Serialize(ar);
        stored.Serialize(ar);
    });
    // The second part starts at once.size(). Its count takes two bytes, so the first reference
    // lies at + 2 and the other at + 4.
    const QByteArray first = twice.mid(once.size() + 2, 2);
    const QByteArray second = twice.mid(once.size() + 4, 2);
    const QByteArray definition = StoreRecord(Reflector());
    // Each case strays from the one form accepted, which is a reference to every held definition
    // in its present place. A shorter list would drop an object the archive still refers to, and a
    // mixed one would join held and new objects. ClassRef(1) introduces a new definition of the
    // class Reflector, already known to the archive.
    const struct {
        const char* what;
        QByteArray again;
    } cases[] = {
        {"out of order", ByteBuilder().Word(2).Raw(second).Raw(first).Byte(0).Bytes()},
        {"one of them", ByteBuilder().Word(1).Raw(first).Byte(0).Bytes()},
        {"one, then a new one",
         ByteBuilder().Word(2).Raw(first).ClassRef(1).Raw(definition).Byte(0).Bytes()},
        {"a new one, then one",
         ByteBuilder().Word(2).ClassRef(1).Raw(definition).Raw(second).Byte(0).Bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReflectorWrapper library;
        Loader loader(once + c.again);
        // The first read is a normal load and supplies the two objects that the altered part
        // refers to.
        library.Serialize(loader.ar());
        ASSERT_EQ(library.GetCount(), 2);
        try {
            library.Serialize(loader.ar());
            // Reached only if the second read throws nothing.
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badIndex) << e.Reason().toStdString();
        }
        // After the refusal the library still holds its two definitions.
        EXPECT_EQ(library.GetCount(), 2);
    }
}

TEST(ReflectorWrapperRecord, RefusedRecordsLeaveTheLibrary) {
    const QByteArray definition = StoreRecord(Reflector());
    const QByteArray faceOffset = StoreRecord(FaceOffset());
    struct Case {
        const char* what;
        QByteArray bytes;
        CArchiveException::Cause cause;
    };
    // The cause tells at which check a record fails. A word of 0 is a null object, refused as an
    // empty place. ObjectRef(2) names the definition just read, as its class took 1. A count of
    // 500 with one byte behind it is refused as a length and not as the end of the data. Without
    // the version byte the whole array is readable, yet the held definitions must still be there
    // afterwards.
    const Case cases[] = {
        {"another class",
         ByteBuilder().Word(1).NewClass("FaceOffset").Raw(faceOffset).Byte(0).Bytes(),
         CArchiveException::badClass},
        {"an empty place", ByteBuilder().Word(1).Word(0).Byte(0).Bytes(),
         CArchiveException::badIndex},
        {"one definition twice",
         ByteBuilder().Word(2).NewClass("Reflector").Raw(definition).ObjectRef(2).Byte(0).Bytes(),
         CArchiveException::badIndex},
        {"no version byte", ByteBuilder().Word(1).NewClass("Reflector").Raw(definition).Bytes(),
         CArchiveException::endOfFile},
        {"a count beyond the data", ByteBuilder().Word(500).Byte(0).Bytes(),
         CArchiveException::badLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReflectorWrapper library;
        Fill(library, {Def("kept", true, true), Def("also kept", false)});
        // Taken before the load, so the comparison after the refusal covers names, order and flags
        // of both definitions.
        const QByteArray before = LibraryBytes(library);
        try {
            LoadRecord(c.bytes, library);
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << e.Reason().toStdString();
        }
        EXPECT_EQ(LibraryBytes(library), before);
    }
}

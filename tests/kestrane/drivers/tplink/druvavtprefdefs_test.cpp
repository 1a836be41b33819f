// The reflector definitions of a tracker database: the list, the
// reflectors made of them and their import into the driver's library.
#include "kestrane/drivers/tplink/druvavtprefdefs.h"

#include "framework/ui/dialogscript.h"
#include "framework/ui/filedialog.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/tplink/cstmdbreflectordefinitions.h"
#include "kestrane/drivers/tplink/cststarttracker.h"
#include "support/dialogdriver.h"
#include "support/tplink/trackerdatabase.h"
#include "tpdriverfixture.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a definition in memory, without a database. The angles are in radians, as the conversion
// in the rules test shows, and the flag is stored as 1 or 0.
CSTReflectorDefinition Definition(const QString& name, bool accurate, double angle1 = 0.1,
                                  double angle2 = 0.2, double distance = 1.5) {
    CSTReflectorDefinition definition;
    definition.name = name;
    definition.angle1 = angle1;
    definition.angle2 = angle2;
    definition.distance = distance;
    definition.accuratelyDefined = accurate ? 1 : 0;
    return definition;
}

// Reads the lines from the control itself and not from the dialog's data, so the tests see what
// the operator sees. The static_cast is unchecked: IDC_LIST has to remain a QListWidget.
QStringList ListLines(DRuvavTPRefDefs& dialog) {
    QStringList lines;
    const auto* list = static_cast<QListWidget*>(dialog.GetDlgItem(DRuvavTPRefDefs::IDC_LIST));
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// A database with three accurate definitions and a manual one.
class ReflectorDefinitions : public TPDriverTest {
protected:
    // Fills the database and writes a settings file that names it. The import is given no path by
    // the tests, so this file is how the driver gets to the database.
    void SetUp() override {
        TPDriverTest::SetUp();
        // The first element spells out std::pair so that the type of the list can be deduced; the
        // others are converted to it. Three rows are marked accurate and the last one is not.
        for (const auto& [name, accurate] : {std::pair{"TBR 0.5in", true},
                                             {"CE 75mm", true},
                                             {"CCR 1.5in", true},
                                             {"CCR 0.5in hand", false}})
            database.Insert("ReflectorDefsTable",
                            {QString::fromLatin1(name), 0.1, 0.2, 1.5, accurate});
        driver->startSettingsPath = dir.filePath("TPStartSettings.bin");
        CSTStartTracker tool;
        // The path is stored through the start tool because the import and the initialisation
        // share that settings file.
        tool.mdbPath = database.Path();
        tool.SaveSettings(driver->startSettingsPath);
    }

    // The reflector list the driver currently uses, fetched anew on each call, so a test does not
    // hold on to an old one across an import.
    ReflectorWrapper& Library() { return *driver->GetCurrentReflectors(); }

    // The mfcr flag decides the fate of an entry: an import removes those that have it and keeps
    // the rest.
    void AddToLibrary(const QString& name, bool mfcr) {
        Reflector reflector;
        reflector.name = name;
        reflector.isMfcr = mfcr;
        Library().AddReflector(reflector);
    }

    // Gives the names in library order, which the tests compare as well as the names themselves.
    QStringList LibraryNames() {
        QStringList names;
        for (int i = 0; i < Library().GetCount(); ++i)
            names << Library().GetAt(i)->name;
        return names;
    }

    QTemporaryDir dir;
    SqliteTrackerDatabases sqlite;
    TrackerDatabase database{dir.filePath("trk.mdb")};
};

} // namespace

// Radius, type and offset come from the text of the name alone. The radius is half the size named:
// 1.5 inches are 0.0381 m, hence 0.01905, and 75 mm give 0.0375. "Glass 38" names neither a known
// type nor a known size and gets type 1 with the 1.5 inch radius. An offset other than zero
// appears for the small TBR and the 75 mm CE, not for the small CCR.
TEST(ReflectorDefinitionRules, NameDecidesSizeTypeAndOffset) {
    const struct {
        const char* name;
        double radius;
        int type;
        double offset;
    } cases[] = {
        {"TBR 0.5in", 0.00635, 3, 0.00531}, {"TBR 1.5in", 0.01905, 3, 0.0},
        {"CE 75mm", 0.0375, 2, 0.05911},    {"CR 1.5in", 0.01905, 2, 0.0},
        {"CCR 1.5in", 0.01905, 1, 0.0},     {"CCR 0.5in", 0.00635, 1, 0.0},
        {"Glass 38", 0.01905, 1, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reflector reflector =
            DRuvavTPRefDefs::MakeReflector(Definition(QString::fromLatin1(c.name), true));
        // The prefix is added to the database name, and it is this longer name that the library
        // and the active reflector use.
        EXPECT_EQ(reflector.name, QStringLiteral("Mfcr:%1").arg(QLatin1String(c.name)));
        EXPECT_DOUBLE_EQ(reflector.radius, c.radius);
        EXPECT_EQ(reflector.reflectorType, c.type);
        EXPECT_DOUBLE_EQ(reflector.distanceOffset, c.offset);
        EXPECT_TRUE(reflector.IsMfcrDef());
        // The nest position holds the distance in x and the two angles in y and z, converted from
        // radians to degrees: 0.1 becomes about 5.73 and 0.2 about 11.46.
        EXPECT_DOUBLE_EQ(reflector.nestPosition.x, 1.5);
        EXPECT_DOUBLE_EQ(reflector.nestPosition.y, 0.1 * 180.0 / M_PI);
        EXPECT_DOUBLE_EQ(reflector.nestPosition.z, 0.2 * 180.0 / M_PI);
    }
}

// Each number takes eleven columns, right-aligned with six decimals, so a minus sign uses up one
// of the leading blanks: three blanks before 0.100000 but two before -0.250000.
TEST(ReflectorDefinitionRules, ListLines) {
    EXPECT_EQ(DRuvavTPRefDefs::ListLine(Definition("CCR 1.5in", true, 0.1, -0.25, 2.0)),
              QStringLiteral("CCR 1.5in   0.100000  -0.250000   2.000000 Accurately Defined"));
    EXPECT_EQ(DRuvavTPRefDefs::ListLine(Definition("hand", false, 0, 0, 0)),
              QStringLiteral("hand   0.000000   0.000000   0.000000 Manual Input"));
}

// The manual definition is listed too, although the import leaves it out.
TEST_F(ReflectorDefinitions, TheDialogListsEveryDefinitionInTableOrder) {
    DRuvavTPRefDefs dialog;
    dialog.mdbPath = database.Path();
    QStringList lines;
    RunModalWithScript(dialog, [&](DRuvavTPRefDefs& shown) {
        // The lines are copied while the dialog is open, before EndDialog.
        lines = ListLines(shown);
        shown.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(lines, (QStringList{"TBR 0.5in   0.100000   0.200000   1.500000 Accurately Defined",
                                  "CE 75mm   0.100000   0.200000   1.500000 Accurately Defined",
                                  "CCR 1.5in   0.100000   0.200000   1.500000 Accurately Defined",
                                  "CCR 0.5in hand   0.100000   0.200000   1.500000 Manual Input"}));
}

// Begins with a path that has no database, so the list is empty at first and whatever appears
// later must come from the chosen file.
TEST_F(ReflectorDefinitions, BrowseAndReadListAnotherDatabase) {
    TrackerDatabase other(dir.filePath("other.mdb"));
    other.Insert("ReflectorDefsTable", {QStringLiteral("Other"), 0.0, 0.0, 0.0, true});
    DRuvavTPRefDefs dialog;
    dialog.mdbPath = dir.filePath("none.mdb");
    FileDialogScript files([&](const FileDialogRequest&) { return other.Path(); });
    QStringList before, after;
    RunModalWithScript(dialog, [&](DRuvavTPRefDefs& shown) {
        // Taken before the first click, to show that a missing database leaves an empty list and
        // does not keep the dialog from opening.
        before = ListLines(shown);
        shown.ClickButton(DRuvavTPRefDefs::IDC_BROWSE);
        shown.ClickButton(DRuvavTPRefDefs::IDC_READ);
        after = ListLines(shown);
        shown.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(before.isEmpty());
    EXPECT_EQ(after, QStringList{"Other   0.000000   0.000000   0.000000 Accurately Defined"});
    ASSERT_EQ(files.Requests().size(), 1);
    EXPECT_EQ(files.Requests()[0].title, QStringLiteral("Select Ruvav Tracker MDB File"));
    EXPECT_EQ(files.Requests()[0].fileName, QStringLiteral("*.mdb;"));
    EXPECT_EQ(FileDialogNameFilters(files.Requests()[0].filter),
              (QStringList{"Lecia TP Tracker mdb File (*.mdb)", "All Files (*.*)"}));
}

// The old manufacturer entries may be removed only after the operator has confirmed. Cancelling
// leaves the list, its order and the active reflector as they were.
TEST_F(ReflectorDefinitions, CancellingTheImportKeepsTheLibrary) {
    AddToLibrary("Mfcr:Old", true);
    AddToLibrary("Mine", false);
    Library().SetActiveReflectorInUI("Mfcr:Old");
    const DialogScript cancel(DRuvavTPRefDefs::IDD, [](Dialog& d) { d.EndDialog(IDCANCEL); });
    EXPECT_FALSE(driver->ReloadMfcrReflectorsAndProbes(true));
    EXPECT_EQ(LibraryNames(), (QStringList{"Mfcr:Old", "Mine"}));
    EXPECT_EQ(Library().GetActiveReflectorName(), QStringLiteral("Mfcr:Old"));
    // The argument true asks for the notification, but nothing was reloaded, so none is made.
    EXPECT_EQ(callback.Count("OnMfcrRetrosReloaded"), 0);
}

// "Mine" lacks the flag and stays in front, and the accurate definitions follow in table order.
// The manual "CCR 0.5in hand" is not imported.
TEST_F(ReflectorDefinitions, TheImportReplacesTheManufacturerDefinitions) {
    AddToLibrary("Mfcr:Old", true);
    AddToLibrary("Mine", false);
    Library().SetActiveReflectorInUI("Mine");
    const DialogScript add(DRuvavTPRefDefs::IDD, [](Dialog& d) { d.ClickButton(IDOK); });
    EXPECT_TRUE(driver->ReloadMfcrReflectorsAndProbes(true));
    EXPECT_EQ(LibraryNames(),
              (QStringList{"Mine", "Mfcr:TBR 0.5in", "Mfcr:CE 75mm", "Mfcr:CCR 1.5in"}));
    EXPECT_EQ(Library().GetActiveReflectorName(), QStringLiteral("Mine"));
    ASSERT_EQ(callback.Count("OnMfcrRetrosReloaded"), 1);
    // The callback names the definition that was removed and not the new ones.
    EXPECT_EQ(callback.CallsOf("OnMfcrRetrosReloaded")[0].args, QStringList{"Mfcr:Old"});
}

// The active reflector disappears with the old entries, so another has to take over. "Mfcr:CCR
// 1.5in" is chosen although it is the last of the three imported.
TEST_F(ReflectorDefinitions, AnActiveReflectorThatWentGivesWayToTheLargeCornerCube) {
    AddToLibrary("Mfcr:Old", true);
    Library().SetActiveReflectorInUI("Mfcr:Old");
    const DialogScript add(DRuvavTPRefDefs::IDD, [](Dialog& d) { d.ClickButton(IDOK); });
    EXPECT_TRUE(driver->ReloadMfcrReflectorsAndProbes(false));
    EXPECT_EQ(Library().GetActiveReflectorName(), QStringLiteral("Mfcr:CCR 1.5in"));
    // With false as the argument the import still happens, but nobody is notified.
    EXPECT_EQ(callback.Count("OnMfcrRetrosReloaded"), 0);
}

// The database file does not exist. Load reports this with 0 and leaves the list empty.
TEST_F(ReflectorDefinitions, AnUnreadableDatabaseListsNothing) {
    CSTMDBReflectorDefinitions definitions;
    definitions.mdbPath = dir.filePath("none.mdb");
    EXPECT_EQ(definitions.Load(), 0);
    EXPECT_TRUE(definitions.definitions.empty());
}

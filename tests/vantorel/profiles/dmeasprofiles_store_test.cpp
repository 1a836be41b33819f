// The Measurement Profiles manager over a store of default profiles: what
// each way through it leaves in the store's bytes and in the fit profiles,
// and files whose profiles cannot be taken.
#include "defaultstestkit.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/filedialog.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "profilemaking.h"
#include "support/recordbytes.h"
#include "vantorel/profiles/dmeasprofiles.h"
#include "vantorel/profiles/dmeasprofimportoptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <string>

namespace {

// Holds the steps that the tests below share. A test builds a known store with BuildDefaults,
// takes its bytes with StoreRecord, drives the manager through a script given to RunManager and
// compares the bytes afterwards. The manager edits a working copy, so what a script does reaches
// the store only once IDOK is clicked. Each script here ends the dialog itself with IDOK or
// IDCANCEL. The store, the fit profiles, the tracker and the box record are not declared here;
// they come with DefaultsTest.
class ProfilesManagerStoreTest : public DefaultsTest {
protected:
    // The tracker type's defaults, as start-up makes them.
    void BuildDefaults(int type, bool totalStation = false) {
        // The flag is set before UseTracker, so the type is put to use with the flag already in
        // place.
        tracker.totalStation = totalStation;
        UseTracker(type);
        // Both stores are emptied first, since several tests call this repeatedly and a later
        // round must not see what an earlier one added.
        store.RemoveAllProfiles();
        fitProfiles.ClearProfilesFromMemory();
        // The fit profiles are made before the operations and profiles, because the default
        // measurement profiles take their fit profiles from this store.
        fitProfiles.MakeDefaultProfiles();
        store.BuildDefaultAcquisitions();
        store.BuildDefaultOperations();
        store.BuildDefaultProfiles();
        store.AddMissingDefaultProfiles();
        // This comes last, when the profile list is complete and the current index has its final
        // list to point into.
        store.ApplyCurrentProfile();
    }
    // Runs the manager with the script; whether it ended with OK.
    bool RunManager(const std::function<void(DMeasProfiles&)>& script) {
        // The hook answers only while it is in scope, so it has to be alive when PopProfilesDlg
        // opens the dialog. It is registered for the manager's id alone, which makes the
        // static_cast valid.
        DialogScript hook(DMeasProfiles::IDD,
                          [&](Dialog& shown) { script(static_cast<DMeasProfiles&>(shown)); });
        return store.PopProfilesDlg();
    }
    // Import of the file, appended or replacing, through both dialogs.
    static void Import(DMeasProfiles& dialog, const QString& path, bool replace) {
        // Both scripts have to exist before the click at the end, because the file dialog and the
        // options dialog open and close inside that click. The result lands in the manager's
        // working copy.
        FileDialogScript fileDialog(
            [&](const FileDialogRequest&) { return std::optional<QString>(path); });
        DialogScript options(DMeasProfImportOptions::IDD, [replace](Dialog& shown) {
            shown.CheckRadioButton(
                DMeasProfImportOptions::IDC_APPEND, DMeasProfImportOptions::IDC_REPLACE,
                replace ? DMeasProfImportOptions::IDC_REPLACE : DMeasProfImportOptions::IDC_APPEND);
            shown.ClickButton(IDOK);
        });
        dialog.ClickButton(DMeasProfiles::IDC_IMPORT);
    }
    // QTemporaryDir deletes the folder with the fixture, so the files of one test are not seen by
    // the next.
    QString Path(const QString& name) const { return QDir(files.path()).filePath(name); }
    // A file with one profile "Imported Sphere" measuring a single point
    // and fitting a sphere with a fit profile of its own; with the
    // catalogue the file lists its acquisition and operation too.
    QString ProfileFile(const QString& name, bool withCatalogue) {
        // The file is built from a wrapper of its own, so making it leaves the fixture's store
        // untouched.
        MeasProfileWrapper file;
        MSinglePt single;
        single.name = QStringLiteral("Imported Point");
        MMakeSphere sphere;
        sphere.name = QStringLiteral("Imported Sphere Op");
        sphere.Getfp().SetName(QStringLiteral("Imported Sphere Fit"));
        // Without the catalogue the profile names an acquisition and an operation that the file
        // lists nowhere. The test of refused profiles depends on this.
        if (withCatalogue) {
            file.AddAcquisition(single);
            file.AddOperation(sphere, false);
        }
        MProfile profile = MakeProfile(QStringLiteral("Imported Sphere"), single, sphere);
        // The fit name is set on the profile's own operation too, so that the profile and the
        // catalogue entry name the same fit profile whatever MakeProfile carried over.
        profile.GetOp()->Getfp().SetName(QStringLiteral("Imported Sphere Fit"));
        file.AddProfile(profile);
        // The save gets a box script of its own. The append case calls this function in the middle
        // of a manager run, in which no text may be added to the fixture's boxes.
        MessageBoxScript none;
        EXPECT_TRUE(file.SaveProfiles(Path(name)));
        return Path(name);
    }
    // The file cut in half.
    QString DamagedFile(const QString& name) {
        const QString path = ProfileFile(name, true);
        QFile file(path);
        // ReadWrite opens the file without truncating it, so the saved content is still there to
        // be cut.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        // The first half stays intact and the rest is dropped: 1001 bytes become 500. The file
        // therefore starts like a good one and fails only further on.
        EXPECT_TRUE(file.resize(file.size() / 2));
        return path;
    }
    // Gives the texts since the start of the test, oldest first. A caller that wants one run's
    // texts notes the count beforehand and takes mid() from there.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const MessageBoxRecord& box : boxes.Boxes())
            texts.append(box.text);
        return texts;
    }

    QTemporaryDir files;
};

// Five ways through the dialog run on two tracker types, ten runs in all, each from freshly built
// defaults.
TEST_F(ProfilesManagerStoreTest, EachWayThroughTheManagerLeavesTheStoreAndFitProfilesAsItShould) {
    const struct {
        const char* what;
        std::function<void(DMeasProfiles&)> actions;
        // True also stands for exactly one more profile in the store, which is how the size check
        // below uses it.
        bool storeChanges;
        int fitProfilesAdded;
        // Null means that no message box may appear during the run.
        const char* message;
    } cases[] = {
        {"OK with no change", [](DMeasProfiles& d) { d.ClickButton(IDOK); }, false, 0, nullptr},
        {"Restore Defaults, then Cancel",
         [](DMeasProfiles& d) {
             d.ClickButton(DMeasProfiles::IDC_RESTORE_DEFAULTS);
             d.ClickButton(IDCANCEL);
         },
         false, 0, nullptr},
        {"Restore Defaults twice, then Cancel",
         [](DMeasProfiles& d) {
             d.ClickButton(DMeasProfiles::IDC_RESTORE_DEFAULTS);
             // The second restore starts from a working copy that is already restored, and it must
             // not reach the program's fit profiles either.
             d.ClickButton(DMeasProfiles::IDC_RESTORE_DEFAULTS);
             d.ClickButton(IDCANCEL);
         },
         false, 0, nullptr},
        {"Replace with a damaged file, then OK",
         [this](DMeasProfiles& d) {
             // The import fails and the dialog is still ended with OK, so this shows that the
             // failed replace did not empty the working copy first.
             Import(d, DamagedFile(QStringLiteral("damaged.msp")), true);
             d.ClickButton(IDOK);
         },
         false, 0, "Nothing was imported"},
        {"Append a file, then OK",
         [this](DMeasProfiles& d) {
             // The one added fit profile is "Imported Sphere Fit", which the defaults do not have.
             Import(d, ProfileFile(QStringLiteral("sphere.msp"), true), false);
             d.ClickButton(IDOK);
         },
         true, 1, nullptr},
    };
    // The standard catalogue, and the type-9 set with its timed points.
    for (const int type : {3, 9}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << ": " << c.what);
            // The store is rebuilt for each case; otherwise the profile appended by the last case
            // would count in the next type's first one.
            BuildDefaults(type);
            const QByteArray before = StoreRecord(store);
            const int profilesBefore = store.profiles.GetSize();
            const int fitsBefore = fitProfiles.GetSize();
            // The box record grows over the whole test, so the run's own texts are those after
            // this count.
            const qsizetype boxesBefore = boxes.Boxes().size();
            // The answer is ignored because the table mixes OK and Cancel.
            RunManager([&](DMeasProfiles& dialog) {
                c.actions(dialog);
                EXPECT_FALSE(dialog.isVisible());
            });
            // Compares two truths: the bytes must differ where a change is expected and be
            // identical where none is.
            EXPECT_EQ(StoreRecord(store) != before, c.storeChanges);
            EXPECT_EQ(store.profiles.GetSize(), profilesBefore + (c.storeChanges ? 1 : 0));
            EXPECT_EQ(fitProfiles.GetSize(), fitsBefore + c.fitProfilesAdded);
            const QStringList texts = BoxTexts().mid(boxesBefore);
            if (c.message) {
                // ASSERT, since texts[0] must not be read from an empty list.
                ASSERT_EQ(texts.size(), 1);
                EXPECT_TRUE(texts[0].contains(QString::fromLatin1(c.message)))
                    << texts[0].toStdString();
            } else {
                EXPECT_EQ(texts, QStringList());
            }
        }
    }
}

// OK writes the working copy back, so equal bytes mean that the copy and the way back lose
// nothing.
TEST_F(ProfilesManagerStoreTest, OkWithNoChangeLeavesEveryDefaultSetByteForByte) {
    // Every tracker type, and a total station: a timed point's sample count
    // already is the one a copy of it takes from its measure time.
    for (int type = 0; type <= kTrackerTypeCount; ++type) {
        // The last round, one past the final type number, is no type of its own: it builds type 3
        // with the total station flag set.
        const bool totalStation = type == kTrackerTypeCount;
        SCOPED_TRACE(totalStation ? std::string("total station") : "type " + std::to_string(type));
        BuildDefaults(totalStation ? 3 : type, totalStation);
        const QByteArray before = StoreRecord(store);
        const int fitsBefore = fitProfiles.GetSize();
        EXPECT_TRUE(RunManager([](DMeasProfiles& dialog) { dialog.ClickButton(IDOK); }));
        EXPECT_EQ(StoreRecord(store), before);
        EXPECT_EQ(fitProfiles.GetSize(), fitsBefore);
    }
}

TEST_F(ProfilesManagerStoreTest, OkWithNoChangeKeepsEveryPartOfEveryProfile) {
    // The defaults hold several catalogue entries of one name with values
    // of their own: the grid shows the last, the profile keeps its own (on
    // type 9 "Single Pt. Circles" keeps its plain stable point).
    for (const int type : {3, 9}) {
        SCOPED_TRACE(type);
        BuildDefaults(type);
        // The bytes are kept rather than pointers to the parts, so the comparison holds even if OK
        // puts new objects in the store.
        QList<QByteArray> parts;
        for (int p = 0; p < store.profiles.GetSize(); ++p)
            parts.append(StoreRecord(*store.profiles[p]->GetAc()) +
                         StoreRecord(*store.profiles[p]->GetOp()));
        EXPECT_TRUE(RunManager([](DMeasProfiles& dialog) { dialog.ClickButton(IDOK); }));
        // The sizes must agree before parts[p] is indexed by the store's count.
        ASSERT_EQ(store.profiles.GetSize(), parts.size());
        for (int p = 0; p < store.profiles.GetSize(); ++p)
            EXPECT_EQ(StoreRecord(*store.profiles[p]->GetAc()) +
                          StoreRecord(*store.profiles[p]->GetOp()),
                      parts[p])
                << store.profiles[p]->name.toStdString();
    }
}

TEST_F(ProfilesManagerStoreTest, AChangedComboReplacesThatPartOnly) {
    BuildDefaults(3);
    // This reference serves only the lines before the manager runs. The checks at the end fetch
    // the profile anew and so do not rely on OK keeping the object.
    const MProfile& first = *store.profiles[0];
    const QByteArray operationBefore = StoreRecord(*first.GetOp());
    // The last entry is chosen because names can repeat in the catalogue and the grid goes by the
    // last of a name; this index is then surely the one meant.
    const int chosen = store.acquisitions.GetSize() - 1;
    const QString chosenName = store.acquisitions[chosen]->name;
    // If the profile already had this name, the edit would change nothing and the test would prove
    // nothing.
    ASSERT_NE(first.GetAc()->name, chosenName);
    EXPECT_TRUE(RunManager([&](DMeasProfiles& dialog) {
        CGridCtrl& grid = dialog.ProfileGrid();
        // Row 0 is the header, so row 1 is profile 0. Column 1 holds the acquisition.
        ASSERT_TRUE(grid.ValidateAndModifyCellContents(1, 1, chosenName));
        dialog.ClickButton(IDOK);
    }));
    // The profile takes the whole catalogue entry, not just its name, while the operation keeps
    // its bytes.
    EXPECT_EQ(StoreRecord(*store.profiles[0]->GetAc()), StoreRecord(*store.acquisitions[chosen]));
    EXPECT_EQ(StoreRecord(*store.profiles[0]->GetOp()), operationBefore);
}

TEST_F(ProfilesManagerStoreTest, RestoreDefaultsThenCancelLeavesTheProgramsFitProfiles) {
    BuildDefaults(3);
    const int fitsBefore = fitProfiles.GetSize();
    RunManager([&](DMeasProfiles& dialog) {
        // First round: the restore stays inside the dialog, so the program's count is checked both
        // while the dialog is open and after Cancel.
        dialog.ClickButton(DMeasProfiles::IDC_RESTORE_DEFAULTS);
        // The working copy's defaults took their fit profiles from its own store.
        ASSERT_NE(dialog.WorkingFitProfiles(), nullptr);
        EXPECT_GT(dialog.WorkingFitProfiles()->GetSize(), fitsBefore);
        EXPECT_EQ(fitProfiles.GetSize(), fitsBefore);
        dialog.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(fitProfiles.GetSize(), fitsBefore);
    // Restore Defaults with OK rebuilds the program's own.
    RunManager([&](DMeasProfiles& dialog) {
        dialog.ClickButton(DMeasProfiles::IDC_RESTORE_DEFAULTS);
        dialog.ClickButton(IDOK);
    });
    // Default fit profiles alone, without those that building operations and profiles may add,
    // give the lower bound. The count after BuildDefaults is the upper one.
    GFitProfileWrapper fresh;
    fresh.MakeDefaultProfiles();
    EXPECT_GE(fitProfiles.GetSize(), fresh.GetSize());
    EXPECT_LE(fitProfiles.GetSize(), fitsBefore);
}

TEST_F(ProfilesManagerStoreTest, ProfilesWithNothingToChooseAreRefusedWithAMessage) {
    for (const int type : {9, 12}) {
        SCOPED_TRACE(type);
        BuildDefaults(type);
        const QString bare = ProfileFile(QStringLiteral("bare.msp"), false);
        // Taken after the file is made, and compared after OK, so a refused import followed by OK
        // must leave the store as it was.
        const QByteArray before = StoreRecord(store);
        const qsizetype boxesBefore = boxes.Boxes().size();
        EXPECT_TRUE(RunManager([&](DMeasProfiles& dialog) {
            const int rows = dialog.ProfileGrid().GetRowCount();
            const QByteArray copyBefore = StoreRecord(*dialog.WorkingCopy());
            EXPECT_NO_THROW(Import(dialog, bare, true));
            // Nothing replaced: the working copy and its grid are as they were.
            EXPECT_EQ(StoreRecord(*dialog.WorkingCopy()), copyBefore);
            EXPECT_EQ(dialog.ProfileGrid().GetRowCount(), rows);
            dialog.ClickButton(IDOK);
        }));
        EXPECT_EQ(StoreRecord(store), before);
        const QStringList texts = BoxTexts().mid(boxesBefore);
        // Two boxes come in a fixed order: first the list of refused profiles, then the word that
        // nothing was imported.
        ASSERT_EQ(texts.size(), 2);
        // The two spaces and the line break are part of the check: the name stands indented on a
        // line of its own.
        EXPECT_TRUE(texts[0].contains(QStringLiteral("  Imported Sphere\n")))
            << texts[0].toStdString();
        EXPECT_TRUE(texts[1].contains(QStringLiteral("Nothing was imported")))
            << texts[1].toStdString();
    }
}

TEST_F(ProfilesManagerStoreTest, ReplaceWithAGoodFileTakesItsProfilesOnTheDefaultCatalogue) {
    BuildDefaults(3);
    const QString path = ProfileFile(QStringLiteral("sphere.msp"), true);
    const int targets = store.targets.GetSize();
    EXPECT_TRUE(RunManager([&](DMeasProfiles& dialog) {
        Import(dialog, path, true);
        // One header row and the single imported profile.
        EXPECT_EQ(dialog.ProfileGrid().GetRowCount(), 2);
        dialog.ClickButton(IDOK);
    }));
    ASSERT_EQ(store.profiles.GetSize(), 1);
    EXPECT_EQ(store.profiles[0]->name, QStringLiteral("Imported Sphere"));
    // The old current index may lie beyond a list of one, so it has to come out as 0.
    EXPECT_EQ(store.currentProfileIndex, 0);
    // The file was made without adding targets, and replacing must not take the store's own away.
    EXPECT_EQ(store.targets.GetSize(), targets);
    EXPECT_GE(store.FindAcquisition(QStringLiteral("Imported Point")), 0);
    EXPECT_GE(store.FindOperation(QStringLiteral("Imported Sphere Op")), 0);
    // The fit profile that the imported sphere uses must have reached the program's store along
    // with it.
    EXPECT_GE(fitProfiles.FindProfile(QStringLiteral("Imported Sphere Fit")), 0);
}

} // namespace

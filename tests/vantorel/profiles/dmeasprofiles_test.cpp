// The Measurement Profiles manager with the program running: its working
// copy, the buttons by control id, the grid's clicks, the file and name
// dialogs answered by scripts, and what OK and Cancel leave in the store.
#include "framework/grid/gridcellcheck.h"
#include "framework/grid/gridtypes.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/filedialog.h"
#include "framework/ui/messagebox.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "plimbar/gfitprofilewrapper.h"
#include "profilemaking.h"
#include "support/operatorinput.h"
#include "support/paintedtexts.h"
#include "support/recordbytes.h"
#include "support/virtualclock.h"
#include "ulvo/ulvoserialize.h"
#include "vantorel/app/dnamedlg.h"
#include "vantorel/app/hostrequesttestkit.h"
#include "vantorel/profiles/dmeasentities.h"
#include "vantorel/profiles/dmeasprofiles.h"
#include "vantorel/profiles/dmeasprofimportoptions.h"
#include "vantorel/profiles/dsetmpquickselect.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace apptest;

namespace {

// Names in list order, so comparing two results checks order and duplicates as well as membership.
QStringList ProfileNames(const MeasProfileWrapper& store) {
    QStringList names;
    for (int p = 0; p < store.profiles.GetSize(); ++p)
        names.append(store.profiles[p]->name);
    return names;
}

// Each entity's record in list order: two stores built alike give equal lists.
template <class List> QList<QByteArray> Records(const List& list) {
    QList<QByteArray> records;
    for (int i = 0; i < list.GetSize(); ++i)
        records.append(StoreRecord(*list[i]));
    return records;
}

// The counterpart for fit profiles, also in list order; the restore test relies on that when it
// compares only the start of the list.
QStringList FitNames(const GFitProfileWrapper& fits) {
    QStringList names;
    for (int i = 0; i < fits.GetSize(); ++i)
        names.append(fits.GetAt(i)->GetName());
    return names;
}

// A tracker that samples on its controller: the editor leaves a point's
// "Sample On Controller" as its copies take it.
class ControllerSamplingSim : public RequestSim {
public:
    using RequestSim::RequestSim;
    // RequestSim itself answers false, which the test that runs on both trackers asserts before it
    // goes on.
    bool HasDiscreteMeasurementOnController() override { return true; }
};

// The tests run inside RunProgram, and the helpers act on Store(), the program's own store. A
// script sees the manager's working copy through WorkingCopy(), so a test can compare the two
// while the dialog is open and look at the store again after OK or Cancel.
class ProfilesManagerTest : public HostRequestTest {
protected:
    // Runs the manager from the program's store with the script acting on
    // it; PopProfilesDlg's answer.
    static bool RunManager(const std::function<void(DMeasProfiles&)>& script) {
        // The hook must outlive the PopProfilesDlg call below, which returns only when the script
        // has ended the dialog.
        DialogScript hook(DMeasProfiles::IDD,
                          [&](Dialog& shown) { script(static_cast<DMeasProfiles&>(shown)); });
        return Store().PopProfilesDlg();
    }
    // The name dialog answers with the name and OK.
    static DialogScript NameAnswer(const QString& name, QString* proposed = nullptr) {
        // The name is captured by value because the script runs after this function has returned.
        // The string behind proposed belongs to the caller and must outlive the script.
        return DialogScript(DNameDlg::IDD, [name, proposed](Dialog& dialog) {
            // The proposal is read first, since the next line overwrites the field.
            if (proposed)
                *proposed = dialog.GetDlgItemText(DNameDlg::IDC_NAME);
            dialog.SetDlgItemText(DNameDlg::IDC_NAME, name);
            dialog.ClickButton(IDOK);
        });
    }
    static void SelectProfileRow(DMeasProfiles& dialog, int profile) {
        // Row 0 is the header, so profile 0 sits in row 1.
        dialog.ProfileGrid().SetFocusCell(profile + 1, 0);
    }
    // A profile of the acquisition sending points, the acquisition and the
    // operation in the catalogue too, made current.
    static void UseNewProfile(const QString& name, const MAcquisition& acquisition) {
        MeasProfileWrapper& store = Store();
        MSendPoints send;
        // The catalogue entries are needed as well as the profile: the editor tests find the point
        // again through selectedAcquisition, an index into store.acquisitions.
        store.AddAcquisition(acquisition);
        store.AddOperation(send, false);
        // AddProfile returns the index of the new profile. ApplyCurrentProfile then puts it to
        // use, which setting the index alone is not relied on to do.
        store.currentProfileIndex = store.AddProfile(MakeProfile(name, acquisition, send));
        store.ApplyCurrentProfile();
    }
    // Leaves the store with its first profile alone.
    static void KeepOneProfile() {
        // Removes from the end, so profile 0 is the one that stays. A store with one profile or
        // none is left as it is.
        while (Store().profiles.GetSize() > 1)
            Store().RemoveMeasureProfile(Store().profiles.GetSize() - 1);
    }
    // The index of the first profile whose operation has the type name.
    static int ProfileWithOperation(const MeasProfileWrapper& store, const QString& type) {
        // Profiles without an operation are skipped. The result is -1 when nothing matches, so the
        // caller checks it before using it as an index.
        for (int p = 0; p < store.profiles.GetSize(); ++p)
            if (store.profiles[p]->GetOp() && store.profiles[p]->GetOp()->GetTypeName() == type)
                return p;
        return -1;
    }
    QString Path(const QString& name) const { return QDir(files.path()).filePath(name); }

    QTemporaryDir files;
};

// Three adds in one run: with no row chosen, with the second profile chosen, and with an empty
// name. The first two must arrive in the store on OK, the third nowhere.
TEST_F(ProfilesManagerTest, AddGivesAClashingNameAStarAndCopiesTheSelectedOrFirstProfile) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        // Profiles 0 and 1 serve as sources and are compared by index, so the list must not be too
        // short.
        ASSERT_GE(store.profiles.GetSize(), 3);
        const QString first = store.profiles[0]->name;
        const QString second = store.profiles[1]->name;
        // Counts and names are copied from the store before the run and used as the fixed point
        // for both the working copy and the result.
        const int count = store.profiles.GetSize();
        QString proposed;
        EXPECT_TRUE(RunManager([&](DMeasProfiles& dialog) {
            MeasProfileWrapper& copy = *dialog.WorkingCopy();
            {
                // No row chosen: the first profile is the source.
                DialogScript answer = NameAnswer(second, &proposed);
                // The name dialog opens and ends within this click, so the copy can be checked
                // straight after it. The enclosing block limits the script to this one add.
                dialog.ClickButton(DMeasProfiles::IDC_ADD);
            }
            ASSERT_EQ(copy.profiles.GetSize(), count + 1);
            // The typed name belongs to profile 1 already, so "X" becomes "X*" instead of being
            // refused.
            EXPECT_EQ(copy.profiles[count]->name, second + QStringLiteral("*"));
            EXPECT_EQ(copy.profiles[count]->GetAc()->name, copy.profiles[0]->GetAc()->name);
            EXPECT_EQ(copy.profiles[count]->GetOp()->name, copy.profiles[0]->GetOp()->name);
            // The new profile makes count + 1 rows, and the header makes it count + 2.
            EXPECT_EQ(dialog.ProfileGrid().GetRowCount(), count + 2);
            EXPECT_EQ(dialog.ProfileGrid().GetItemText(count + 1, 0), second + QStringLiteral("*"));
            {
                // With the focus on profile 1, that profile is now the source instead of the first
                // one.
                SelectProfileRow(dialog, 1);
                DialogScript answer = NameAnswer(QStringLiteral("From Second"));
                dialog.ClickButton(DMeasProfiles::IDC_ADD);
            }
            ASSERT_EQ(copy.profiles.GetSize(), count + 2);
            EXPECT_EQ(copy.profiles[count + 1]->GetAc()->name, copy.profiles[1]->GetAc()->name);
            {
                // An empty name adds nothing.
                DialogScript answer = NameAnswer(QString());
                dialog.ClickButton(DMeasProfiles::IDC_ADD);
            }
            EXPECT_EQ(copy.profiles.GetSize(), count + 2);
            // The program's store waits for OK.
            EXPECT_EQ(store.profiles.GetSize(), count);
            dialog.ClickButton(IDOK);
        }));
        // Read from the first add, when no profile was called "My Profile" and the proposal needed
        // no star.
        EXPECT_EQ(proposed, QStringLiteral("My Profile"));
        // Three adds were asked for, but the empty name gave none, so two are left.
        ASSERT_EQ(store.profiles.GetSize(), count + 2);
        EXPECT_EQ(store.profiles[count]->name, second + QStringLiteral("*"));
        EXPECT_EQ(store.profiles[count + 1]->name, QStringLiteral("From Second"));
        EXPECT_EQ(store.profiles[0]->name, first);
        // The flag is on only while the manager is open; the test of the main window's command
        // sees it set.
        EXPECT_FALSE(store.profilesDialogOpen);
    });
}

TEST_F(ProfilesManagerTest, AnExistingMyProfileMakesTheProposalCarryAStar) {
    RunProgram({}, [&](CVantorelDlg&) {
        // Renamed in the program's store before the manager starts, so that the working copy is
        // made with the name already taken.
        Store().profiles[0]->name = QStringLiteral("My Profile");
        QString proposed;
        RunManager([&](DMeasProfiles& dialog) {
            DialogScript answer = NameAnswer(QStringLiteral("Other"), &proposed);
            dialog.ClickButton(DMeasProfiles::IDC_ADD);
            // Only the proposal matters here, so the added profile is thrown away.
            dialog.ClickButton(IDCANCEL);
        });
        EXPECT_EQ(proposed, QStringLiteral("My Profile*"));
    });
}

TEST_F(ProfilesManagerTest, EveryColumnShowsItsHeaderAndCellsWhole) {
    RunProgram({}, [&](CVantorelDlg&) {
        EXPECT_FALSE(RunManager([&](DMeasProfiles& dialog) {
            CGridCtrl& grid = dialog.ProfileGrid();
            ASSERT_GT(grid.GetRowCount(), 1);
            // What the shown view paints, page by page down the grid.
            QStringList painted;
            QScrollBar* rows = grid.verticalScrollBar();
            // Starts at the top and goes down by one page a round. QScrollBar holds values at its
            // maximum, so with a maximum of 12 and a page of 5 the stops are 0, 5, 10 and 12.
            rows->setValue(rows->minimum());
            for (;;) {
                painted += PaintedTexts(grid);
                // The end is tested after painting, not before, so the last page is collected too,
                // and a grid that needs no scrolling is painted once.
                if (rows->value() >= rows->maximum())
                    break;
                rows->setValue(rows->value() + rows->pageStep());
            }
            // Starts at row 0 so that the headers are held to the same rule as the cells.
            for (int row = 0; row < grid.GetRowCount(); ++row) {
                for (int col = 0; col < grid.GetColumnCount(); ++col) {
                    const QString text = grid.GetItemText(row, col);
                    // The view draws a cell inside its grid line.
                    EXPECT_GE(grid.columnWidth(col) - (grid.showGrid() ? 1 : 0),
                              grid.GetCell(row, col)->GetCellExtent(grid).width())
                        << text.toStdString();
                    // An empty cell gives no text to look for. For the others contains() wants the
                    // whole string, so a text painted shortened would not count.
                    if (!text.isEmpty()) {
                        EXPECT_TRUE(painted.contains(text)) << text.toStdString();
                    }
                }
            }
            dialog.ClickButton(IDCANCEL);
        }));
    });
}

// The keyboard in the grid: Tab walks the cells, Ctrl+Tab and Ctrl+Shift+Tab
// leave the grid at once for the buttons, and Enter goes to the dialog's
// default button (the hidden "Def", which ends nothing) instead of opening an
// editor.
TEST_F(ProfilesManagerTest, CtrlTabLeavesTheGridAndEnterOpensNoEditor) {
    RunProgram({}, [&](CVantorelDlg&) {
        EXPECT_FALSE(RunManager([&](DMeasProfiles& dialog) {
            CGridCtrl& grid = dialog.ProfileGrid();
            // The keys go to the window and not to the grid, so they take the way of real key
            // presses to whichever widget has the focus.
            QWindow* window = dialog.windowHandle();
            // Used before each leaving key, because the one before may have moved the focus to a
            // button. The assertion makes sure that the key really starts from the grid.
            const auto intoGrid = [&] {
                grid.setFocus();
                SelectProfileRow(dialog, 3);
                ASSERT_EQ(dialog.focusWidget(), &grid);
            };
            intoGrid();
            // Plain Tab moves between cells and must not leave the grid, which is what sets it
            // apart from Ctrl+Tab.
            QTest::keyClick(window, Qt::Key_Tab);
            EXPECT_EQ(dialog.focusWidget(), &grid);
            QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_NE(dialog.focusWidget(), &grid);
            intoGrid();
            // Qt reports Tab with Shift as Key_Backtab, so this is Ctrl+Shift+Tab.
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_NE(dialog.focusWidget(), &grid);

            intoGrid();
            // Enter must open no cell editor and must not close the dialog either; the two checks
            // that follow cover one each.
            QTest::keyClick(window, Qt::Key_Return);
            EXPECT_FALSE(grid.IsEditingCell());
            EXPECT_TRUE(dialog.isVisible());
            // The dialog is still open at this point and has to be ended here. It ends as a
            // cancel, which the outer check expects.
            OperatorClick(dialog.GetDlgItem(IDCANCEL));
        }));
    });
}

TEST_F(ProfilesManagerTest, DeleteAsksNothingAndLeavesTheLastProfile) {
    RunProgram({}, [&](CVantorelDlg&) {
        // The names are copied before the run; the expected lists are cut from them.
        const QStringList before = ProfileNames(Store());
        MessageBoxScript boxes;
        EXPECT_TRUE(RunManager([&](DMeasProfiles& dialog) {
            // Without a row nothing goes.
            dialog.ClickButton(DMeasProfiles::IDC_DELETE);
            EXPECT_EQ(dialog.WorkingCopy()->profiles.GetSize(), before.size());
            SelectProfileRow(dialog, 1);
            dialog.ClickButton(DMeasProfiles::IDC_DELETE);
            // Dropping index 1 joins mid(0, 1) and mid(2): A, B, C, D becomes A, C, D. The order
            // of the others must not change.
            EXPECT_EQ(ProfileNames(*dialog.WorkingCopy()),
                      QStringList(before).mid(0, 1) + QStringList(before).mid(2));
            // One profile fewer plus the header row gives the same number as there were profiles
            // before.
            EXPECT_EQ(dialog.ProfileGrid().GetRowCount(), before.size());
            dialog.ClickButton(IDOK);
        }));
        // Covers the whole run: Delete asked no question, and neither did OK.
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_EQ(Store().profiles.GetSize(), before.size() - 1);

        KeepOneProfile();
        EXPECT_FALSE(RunManager([&](DMeasProfiles& dialog) {
            // The row is chosen properly, so it is the rule of the last profile that stops the
            // delete and not a missing selection.
            SelectProfileRow(dialog, 0);
            dialog.ClickButton(DMeasProfiles::IDC_DELETE);
            EXPECT_EQ(dialog.WorkingCopy()->profiles.GetSize(), 1);
            dialog.ClickButton(IDCANCEL);
        }));
        EXPECT_EQ(Store().profiles.GetSize(), 1);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
    });
}

TEST_F(ProfilesManagerTest, RestoreDefaultsThenOkRebuildsTheStoreAndResetsTheFitProfiles) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        GFitProfileWrapper& fits = *VantorelApp::FitProfiles();
        // A fit profile that no default has; it must be gone once the program's fit profiles are
        // reset.
        ASSERT_NE(fits.AddProfile(0, QStringLiteral("Operator's Fit")), nullptr);
        // One renamed profile makes the store differ clearly from the defaults, so a restore that
        // did nothing would be noticed.
        KeepOneProfile();
        store.profiles[0]->name = QStringLiteral("Renamed");
        EXPECT_TRUE(RunManager([&](DMeasProfiles& dialog) {
            dialog.ClickButton(DMeasProfiles::IDC_RESTORE_DEFAULTS);
            EXPECT_TRUE(dialog.DefaultsRestored());
            EXPECT_GT(dialog.WorkingCopy()->profiles.GetSize(), 1);
            // A change after the restore is lost as well.
            SelectProfileRow(dialog, 0);
            dialog.ClickButton(DMeasProfiles::IDC_DELETE);
            // After a restore, OK rebuilds the program's store instead of taking over the working
            // copy. That is why the profile deleted just before is still present in the comparison
            // with a fresh store below.
            dialog.ClickButton(IDOK);
        }));
        const QStringList fitsAfter = FitNames(fits);
        EXPECT_FALSE(fitsAfter.contains(QStringLiteral("Operator's Fit")));
        GFitProfileWrapper freshFits;
        freshFits.MakeDefaultProfiles();
        // Only the start of the list is compared, since building operations and profiles may add
        // more fit profiles behind the defaults.
        EXPECT_EQ(fitsAfter.mid(0, freshFits.GetSize()), FitNames(freshFits));

        // The reference store is built by the default steps in the order that gives a complete
        // list. It is compared by bytes, so values count and not only names.
        MeasProfileWrapper fresh;
        fresh.BuildDefaultAcquisitions();
        fresh.BuildDefaultOperations();
        fresh.BuildDefaultProfiles();
        fresh.AddMissingDefaultProfiles();
        EXPECT_FALSE(ProfileNames(store).contains(QStringLiteral("Renamed")));
        EXPECT_EQ(ProfileNames(store), ProfileNames(fresh));
        EXPECT_EQ(Records(store.acquisitions), Records(fresh.acquisitions));
        EXPECT_EQ(Records(store.operations), Records(fresh.operations));
        EXPECT_EQ(Records(store.profiles), Records(fresh.profiles));
    });
}

TEST_F(ProfilesManagerTest, AnOpenEditorAndTheNextMeasurementFollowTheRebuiltStore) {
    // One path for both dialogs of the second case: the export writes the file that the import
    // then reads.
    const QString exported = Path(QStringLiteral("exported.msp"));
    const struct {
        const char* what;
        std::function<void(DMeasProfiles&)> rebuild;
    } cases[] = {
        {"Restore Defaults",
         [](DMeasProfiles& d) { d.ClickButton(DMeasProfiles::IDC_RESTORE_DEFAULTS); }},
        {"Import Replace",
         [&](DMeasProfiles& d) {
             FileDialogScript fileDialog(
                 [&](const FileDialogRequest&) { return std::optional<QString>(exported); });
             // Exporting first gives the import a file that fits the present catalogue. The file
             // script above answers both this dialog and the import's.
             d.ClickButton(DMeasProfiles::IDC_EXPORT);
             DialogScript options(DMeasProfImportOptions::IDD, [](Dialog& shown) {
                 shown.CheckRadioButton(DMeasProfImportOptions::IDC_APPEND,
                                        DMeasProfImportOptions::IDC_REPLACE,
                                        DMeasProfImportOptions::IDC_REPLACE);
                 shown.ClickButton(IDOK);
             });
             d.ClickButton(DMeasProfiles::IDC_IMPORT);
         }},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        MeasProfileWrapper& store = Store();
        // The editor is opened once and stays open through both cases, so it must follow each
        // rebuild without being opened anew.
        ASSERT_TRUE(store.PopProfileEditor());
        DMeasEntities* editor = store.Editor();
        ASSERT_NE(editor, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            {
                // Save As makes a profile and catalogue entries the rebuilt
                // store does not have.
                DialogScript answer = NameAnswer(QStringLiteral("Mine"));
                ASSERT_TRUE(editor->ClickButton(DMeasEntities::IDC_SAVE_AS));
            }
            // Save As made the new profile current. The rebuild then replaces the list that the
            // current index points into, which is the situation under test.
            ASSERT_EQ(store.GetCurrentProfileName(), QStringLiteral("Mine"));
            EXPECT_TRUE(RunManager([&](DMeasProfiles& dialog) {
                c.rebuild(dialog);
                dialog.ClickButton(IDOK);
            }));
            // The editor must be the same object, not closed and replaced by the rebuild.
            ASSERT_EQ(store.Editor(), editor);
            // A profile of the store is current, and the editor shows it
            // with the store's catalogue.
            ASSERT_GE(store.currentProfileIndex, 0);
            // Both bounds are asserted before the index is used on the next line.
            ASSERT_LT(store.currentProfileIndex, store.profiles.GetSize());
            const MProfile& current = *store.profiles[store.currentProfileIndex];
            EXPECT_EQ(editor->profileName, current.name);
            // The combos are filled from the catalogue, so equal counts show that they were filled
            // again after the rebuild.
            EXPECT_EQ(editor->ComboGetCount(DMeasEntities::IDC_ACQUISITION_COMBO),
                      store.acquisitions.GetSize());
            EXPECT_EQ(editor->ComboGetCount(DMeasEntities::IDC_OPERATION_COMBO),
                      store.operations.GetSize());
            // The editor's selections index the store's lists. One kept from the longer catalogue
            // could point past the end, so both are checked before use.
            ASSERT_LT(editor->selectedAcquisition, store.acquisitions.GetSize());
            ASSERT_LT(editor->selectedOperation, store.operations.GetSize());
            EXPECT_EQ(store.acquisitions[editor->selectedAcquisition]->name, current.GetAc()->name);

            // The host measures with the editor's profile (the defaults'
            // first streams until the operator stops it).
            OnProcessDialog([](DProg& progress) { progress.ClickButton(IDCANCEL); });
            // The request goes through the host like a real one, so it shows that measuring works
            // with the rebuilt profile and not merely that the editor displays it.
            const Outcome outcome =
                Request(QStringLiteral("VXIPInstrumentAction actionCode=0"), true);
            EXPECT_TRUE(outcome.completion.startsWith(QStringLiteral("MeasurementDone ")))
                << outcome.completion.toStdString();

            // Save goes into the current profile.
            const QString name = current.name;
            // The name was copied just before, so the next check does not depend on the reference
            // still being good after the save.
            ASSERT_TRUE(editor->ClickButton(DMeasEntities::IDC_SAVE));
            EXPECT_EQ(store.GetCurrentProfileName(), name);
            // The profile must have taken the entry that the editor shows, found through the
            // editor's index into the rebuilt catalogue.
            EXPECT_EQ(store.profiles[store.currentProfileIndex]->GetAc()->name,
                      store.acquisitions[editor->selectedAcquisition]->name);
        }
        editor->close();
    });
}

TEST_F(ProfilesManagerTest, RestoreDefaultsThenCancelLeavesTheStoreByteForByte) {
    RunProgram({}, [&](CVantorelDlg&) {
        // With the full default list a restore that leaked into the store could go unnoticed; cut
        // down to one profile, the store would visibly change.
        KeepOneProfile();
        const QByteArray before = StoreRecord(Store());
        EXPECT_FALSE(RunManager([&](DMeasProfiles& dialog) {
            dialog.ClickButton(DMeasProfiles::IDC_RESTORE_DEFAULTS);
            dialog.ClickButton(IDCANCEL);
        }));
        EXPECT_EQ(StoreRecord(Store()), before);
    });
}

// On a tracker that samples on its controller and on one that cannot.
TEST_F(ProfilesManagerTest, OkWithNoChangeAfterTheEditorSavedAMeasureTimeChangesNothing) {
    RunProgram({}, [&](CVantorelDlg&) {
        for (const bool onController : {true, false}) {
            SCOPED_TRACE(onController ? "samples on its controller" : "cannot");
            if (onController)
                UseRequestSim<ControllerSamplingSim>();
            else
                UseRequestSim<RequestSim>();
            // Makes sure that the simulator in use really is of the kind this round is named
            // after.
            ASSERT_EQ(Box().HasDiscreteMeasurementOnController(), onController);
            MeasProfileWrapper& store = Store();
            ASSERT_TRUE(store.PopProfileEditor());
            DMeasEntities* editor = store.Editor();
            ASSERT_NE(editor, nullptr);
            VirtualClock clock;
            // Functions rather than points, so that each tracker round gets points that no earlier
            // round has touched.
            const std::vector<std::function<std::unique_ptr<MAcquisition>()>> makers{
                [] { return std::make_unique<MMeasTimeSteadyPt>(); },
                [] { return std::make_unique<MMeasTimeTemporallySpacedSinglePts>(); },
                [] { return std::make_unique<MMeasTimeSinglePt>(); },
            };
            for (const auto& make : makers) {
                const std::unique_ptr<MAcquisition> timed = make();
                // The class name serves as the profile name, which keeps the three profiles of a
                // round apart.
                const QString name = timed->GetRuntimeClass()->ClassName();
                SCOPED_TRACE(name.toStdString());
                // The editor is already open and follows the newly applied profile, so its grid
                // shows this point when it is read below.
                UseNewProfile(name, *timed);
                CGridCtrl& grid = editor->AcquisitionGrid();
                // The row is searched by its label, since it need not be the same for each kind of
                // point. The search starts below the fixed rows.
                int row = grid.GetFixedRowCount();
                while (row < grid.GetRowCount() &&
                       grid.GetItemText(row, 0) != QStringLiteral("Measure Time (Sec)"))
                    ++row;
                // Fails here if the label was not found, before a row past the end is written to.
                ASSERT_LT(row, grid.GetRowCount());
                grid.SetItemText(row, 1, QStringLiteral("1.5"));
                ASSERT_TRUE(editor->ClickButton(DMeasEntities::IDC_SAVE));
                // The saved entry and the profile sample over the new time alike.
                const MAcquisition& saved = *store.acquisitions[editor->selectedAcquisition];
                // The sample count follows from the time at 100 samples a second: 1.5 s gives 150.
                // It must be set on the catalogue entry and on the profile's own part.
                EXPECT_EQ(saved.samplesPerPt.GetValue(), 150);
                EXPECT_EQ(
                    store.profiles[store.currentProfileIndex]->GetAc()->samplesPerPt.GetValue(),
                    150);
                // What every copy of it holds.
                EXPECT_TRUE(saved.sampleOnController.GetValue());
                // Taken after the save, because the save is meant to change the store; only the
                // manager's OK must not.
                const QByteArray before = StoreRecord(store);
                EXPECT_TRUE(RunManager([](DMeasProfiles& dialog) { dialog.ClickButton(IDOK); }));
                EXPECT_EQ(StoreRecord(store), before);
            }
            editor->reject();
            // The closed editor is deleted through a posted event. Sending these events at once
            // makes the store's pointer null now, so that the next round opens a new editor for
            // its own tracker.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(store.Editor(), nullptr);
        }
    });
}

// A tracker that cannot sample on its controller; it notes how each point
// was asked for and measures without noise.
class HostSamplingSim : public RequestSim {
public:
    HostSamplingSim(TrackerLLCallBack* callback, bool totalStation)
        : RequestSim(callback, totalStation) {
        hAngleNoise = 0.0;
        vAngleNoise = 0.0;
        distanceNoise = 0.0;
    }
    // Notes the request and passes it on unchanged, so the measurement itself runs as in
    // RequestSim.
    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        // Gives "50 at 100 Hz", or "50 at 100 Hz on the controller" when the tracker is to sample
        // itself.
        asked << QStringLiteral("%1 at %2 Hz%3")
                     .arg(count)
                     .arg(rate)
                     .arg(onController ? QStringLiteral(" on the controller") : QString());
        return RequestSim::MeasureDiscretePt(rate, count, onController);
    }

    // One entry for each request, in order. Comparing the whole list therefore also catches a
    // request too many.
    QStringList asked;
};

// The row of "Sample On Controller" in the editor's acquisition grid, or -1
// where the entry's grid has none (the timed points).
int SampleOnControllerRow(CGridCtrl& grid) {
    // Fixed rows are left out, and the first match is returned.
    for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
        if (grid.GetItemText(row, 0) == QStringLiteral("Sample On Controller"))
            return row;
    return -1;
}

TEST_F(ProfilesManagerTest, TheEditorShowingAPointWithoutControllerSamplingChangesNothing) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<HostSamplingSim>();
        // Both answers have to be false: the tracker neither can sample on its controller nor has
        // to.
        ASSERT_FALSE(Box().HasDiscreteMeasurementOnController());
        ASSERT_FALSE(Box().CanOnlyDoDiscreteMeasurementOnController());
        MeasProfileWrapper& store = Store();
        VirtualClock clock;
        // The timed points of the discrete modes (every copy of them samples
        // on the controller) and two plain points that show the cell.
        const std::vector<std::function<std::unique_ptr<MAcquisition>()>> makers{
            [] { return std::make_unique<MMeasTimeSinglePt>(); },
            [] { return std::make_unique<MMeasTimeStablePt>(); },
            [] { return std::make_unique<MMeasTimeTemporallySpacedSinglePts>(); },
            [] { return std::make_unique<MMeasTimeSteadyPt>(); },
            [] { return std::make_unique<MSinglePt>(); },
            [] {
                // The flag is set by hand here, since each point must start with it on; the
                // assertion in the loop checks that.
                auto steady = std::make_unique<MSteadyPt>();
                steady->sampleOnController.SetValue(true);
                return steady;
            },
        };
        for (const auto& make : makers) {
            const std::unique_ptr<MAcquisition> point = make();
            const QString name = point->GetRuntimeClass()->ClassName();
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(point->sampleOnController.GetValue());
            UseNewProfile(name, *point);
            // Taken after the profile was added, so what is measured is only the effect of the
            // editor and the manager.
            const QByteArray before = StoreRecord(store);

            // A new editor for each point, because opening it is the step that could write the
            // tracker's limits back into the entry.
            ASSERT_TRUE(store.PopProfileEditor());
            DMeasEntities* editor = store.Editor();
            ASSERT_NE(editor, nullptr);
            // Proves that the editor shows this very point; otherwise the checks below would look
            // at some other entry.
            EXPECT_EQ(store.acquisitions[editor->selectedAcquisition]->name, point->name);
            // The operator sees the point as this tracker measures it ...
            CGridCtrl& grid = editor->AcquisitionGrid();
            if (const int row = SampleOnControllerRow(grid); row >= 0) {
                // The cell must really be a check box. A null result from the cast means another
                // kind of cell and ends the test before GetCheck is called.
                const auto* check = DynamicDowncast<CGridCellCheck>(grid.GetCell(row, 1));
                ASSERT_NE(check, nullptr);
                // The box is clear although the stored entry still has the flag on: the grid shows
                // what this tracker will do, not what is saved.
                EXPECT_FALSE(check->GetCheck());
            } else {
                // A missing row is accepted only for the timed points; a plain point without it
                // fails here.
                EXPECT_TRUE(name.startsWith(QStringLiteral("MMeasTime")));
            }
            // The caller owns the acquisition it gets, hence the unique_ptr. It is the one used
            // for measuring, with the flag adapted to the tracker.
            const std::unique_ptr<MAcquisition> used(store.GetCurrentAcquisition());
            ASSERT_NE(used, nullptr);
            EXPECT_FALSE(used->sampleOnController.GetValue());
            // ... and a look at it changes no entry.
            EXPECT_TRUE(
                store.acquisitions[editor->selectedAcquisition]->sampleOnController.GetValue());
            editor->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(store.Editor(), nullptr);
            // Compared once after the editor has closed and again after the manager's OK, so a
            // failure tells which of the two changed the store.
            EXPECT_EQ(StoreRecord(store), before);

            EXPECT_TRUE(RunManager([](DMeasProfiles& dialog) { dialog.ClickButton(IDOK); }));
            EXPECT_EQ(StoreRecord(store), before);
        }
    });
}

TEST_F(ProfilesManagerTest, ATimedSteadyPointWithoutControllerSamplingMeasuresOnTheHost) {
    RunProgram({}, [&](CVantorelDlg&) {
        HostSamplingSim& sim = UseRequestSim<HostSamplingSim>();
        MeasProfileWrapper& store = Store();
        UseNewProfile(QStringLiteral("Timed Steady"), MMeasTimeSteadyPt());
        // The copy for measuring already has the flag off, which is what makes the request below
        // go to the host's own sampling.
        const std::unique_ptr<MAcquisition> copy(store.GetCurrentAcquisition());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetAcmode(), 11);
        EXPECT_FALSE(copy->sampleOnController.GetValue());

        // The clock virtual from the real one on, the host's heartbeat going on.
        VirtualClock clock(1, Clock::GetTickCount());
        // Virtual time moves without the simulator's own heartbeat, so one is sent at each tick
        // that is a multiple of the period. Otherwise the host would see a silent tracker.
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };
        // Twice: the host's samples over the measure time, 50 at 100 Hz, each
        // time the point is measured.
        for (int run = 1; run <= 2; ++run) {
            // The request is only sent here. Its answer comes later under this number, so events
            // are pumped until the completion is there.
            const int number = SendRequest(QStringLiteral(
                "VXIPMPConfigureAndMeasure profileName=\"Timed Steady\" measure=true wait=true"));
            EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }, 600.0));
            EXPECT_EQ(CompletionOf(number), QStringLiteral("MeasurementDone 2"));
            // The list covers both runs: one entry after the first, two equal ones after the
            // second. A second run that kept a changed rate, count or flag would show here.
            EXPECT_EQ(sim.asked, QStringList(run, QStringLiteral("50 at 100 Hz")));
            // One measurement is sent per run, and the record of sent messages is not cleared in
            // between, so the total equals the run number.
            EXPECT_EQ(host->Sent(QStringLiteral("VXIPMeasurement")).size(), run);
        }
    });
}

TEST_F(ProfilesManagerTest, ARightClickSwapsTheQuickSelectSlots) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.profiles.GetSize(), 4);
        for (int p = 0; p < store.profiles.GetSize(); ++p)
            store.profiles[p]->SetImageIndex(0);
        // After all slots are cleared, profiles 1, 2 and 3 hold slots 3, 2 and 4, and profile 0
        // holds none. The two swaps below start from this.
        store.profiles[1]->SetImageIndex(3);
        store.profiles[2]->SetImageIndex(2);
        store.profiles[3]->SetImageIndex(4);
        QList<int> initialChoices;
        // Returns a script for one opening of the slot dialog. The radio id is captured by value,
        // the list by reference, so both openings add to the same list.
        const auto choose = [&](int radio) {
            return DialogScript(DSetMPQuickSelect::IDD, [&initialChoices, radio](Dialog& shown) {
                auto& quick = static_cast<DSetMPQuickSelect&>(shown);
                // Read before the new choice is made, so it records what the dialog offered when
                // it opened.
                initialChoices.append(quick.GetCheckedRadioButton(DSetMPQuickSelect::IDC_SLOT1,
                                                                  DSetMPQuickSelect::IDC_SLOT4));
                quick.CheckRadioButton(DSetMPQuickSelect::IDC_SLOT1, DSetMPQuickSelect::IDC_SLOT4,
                                       radio);
                quick.ClickButton(IDOK);
            });
        };
        EXPECT_TRUE(RunManager([&](DMeasProfiles& dialog) {
            MeasProfileWrapper& copy = *dialog.WorkingCopy();
            CGridCtrl& grid = dialog.ProfileGrid();
            {
                DialogScript answer = choose(DSetMPQuickSelect::IDC_SLOT3);
                // Row 1 is profile 0. It has no slot and takes 3, which profile 1 held, so profile
                // 1 is left with none: the swap gives it the 0.
                grid.PubSendMessageToParent(1, 3, NM_RCLICK);
            }
            EXPECT_EQ(copy.profiles[0]->GetImageIndex(), 3);
            EXPECT_EQ(copy.profiles[1]->GetImageIndex(), 0);
            // The slot text is padded, hence trimmed(). A profile without a slot shows two dashes.
            EXPECT_EQ(grid.GetItemText(1, 3).trimmed(), QStringLiteral("[3]"));
            EXPECT_EQ(grid.GetItemText(2, 3), QStringLiteral("--"));
            {
                DialogScript answer = choose(DSetMPQuickSelect::IDC_SLOT4);
                // Row 3 is profile 2. It holds 2 and takes 4 from profile 3, which gets the 2 in
                // return.
                grid.PubSendMessageToParent(3, 3, NM_RCLICK);
            }
            EXPECT_EQ(copy.profiles[2]->GetImageIndex(), 4);
            EXPECT_EQ(copy.profiles[3]->GetImageIndex(), 2);
            // The header row opens nothing.
            grid.PubSendMessageToParent(0, 3, NM_RCLICK);
            dialog.ClickButton(IDOK);
        }));
        // The first profile had no slot, so no button was checked and the answer is 0; the second
        // opened on its slot 2. Just two entries also prove that the header click opened no
        // dialog.
        EXPECT_EQ(initialChoices, (QList<int>{0, DSetMPQuickSelect::IDC_SLOT2}));
        EXPECT_EQ(store.profiles[0]->GetImageIndex(), 3);
        EXPECT_EQ(store.profiles[1]->GetImageIndex(), 0);
        EXPECT_EQ(store.profiles[2]->GetImageIndex(), 4);
        EXPECT_EQ(store.profiles[3]->GetImageIndex(), 2);
    });
}

TEST_F(ProfilesManagerTest, ExportWritesTheWorkingCopyAndImportAppendsOrReplaces) {
    // The file to import is made from a separate store before the program starts, so its one
    // profile is not among the program's.
    MeasProfileWrapper source;
    MSinglePt single;
    single.name = QStringLiteral("Imported Point");
    MSendPoints send;
    source.AddAcquisition(single);
    source.AddOperation(send, false);
    source.AddProfile(MakeProfile(QStringLiteral("Imported One"), single, send));
    {
        MessageBoxScript boxes;
        ASSERT_TRUE(source.SaveProfiles(Path(QStringLiteral("one.msp"))));
    }
    RunProgram({}, [&](CVantorelDlg&) {
        const int count = Store().profiles.GetSize();
        const QString exported = Path(QStringLiteral("all.msp"));
        QString importCaption;
        // The script below holds this by reference. Changing the variable between two imports
        // switches the same script from append to replace.
        int importMode = DMeasProfImportOptions::kAppend;
        DialogScript options(DMeasProfImportOptions::IDD, [&](Dialog& shown) {
            importCaption = shown.GetWindowText();
            shown.CheckRadioButton(DMeasProfImportOptions::IDC_APPEND,
                                   DMeasProfImportOptions::IDC_REPLACE,
                                   importMode == DMeasProfImportOptions::kAppend
                                       ? DMeasProfImportOptions::IDC_APPEND
                                       : DMeasProfImportOptions::IDC_REPLACE);
            shown.ClickButton(IDOK);
        });
        QString answer;
        // Answers with whatever path the variable holds at that moment, so one script serves the
        // export and both imports and keeps their requests in one list.
        FileDialogScript fileDialogs(
            [&](const FileDialogRequest&) { return std::optional<QString>(answer); });
        const QString folderBefore = Store().profileFileName;
        EXPECT_TRUE(RunManager([&](DMeasProfiles& dialog) {
            MeasProfileWrapper& copy = *dialog.WorkingCopy();
            answer = exported;
            dialog.ClickButton(DMeasProfiles::IDC_EXPORT);
            // The copy remembers the exported file. This is also where the next file dialog
            // starts, as the check of the second request shows.
            EXPECT_EQ(copy.profileFileName, exported);
            MeasProfileWrapper readBack;
            // The file is read into an empty wrapper, so the names compared come from the file
            // alone.
            ASSERT_EQ(UlvoSerialize::ReadUsingSerialize(exported, &readBack),
                      UlvoSerialize::ReadOk);
            EXPECT_EQ(ProfileNames(readBack), ProfileNames(copy));

            answer = Path(QStringLiteral("one.msp"));
            dialog.ClickButton(DMeasProfiles::IDC_IMPORT);
            ASSERT_EQ(copy.profiles.GetSize(), count + 1);
            EXPECT_EQ(copy.profiles[count]->name, QStringLiteral("Imported One"));
            // The old profiles, the appended one and the header row.
            EXPECT_EQ(dialog.ProfileGrid().GetRowCount(), count + 2);

            importMode = DMeasProfImportOptions::kReplace;
            // The same file again, now replacing: the profile appended a moment ago goes with the
            // others, so one is left and not two.
            dialog.ClickButton(DMeasProfiles::IDC_IMPORT);
            EXPECT_EQ(ProfileNames(copy), QStringList{QStringLiteral("Imported One")});
            EXPECT_EQ(dialog.ProfileGrid().GetRowCount(), 2);
            dialog.ClickButton(IDOK);
        }));
        EXPECT_EQ(importCaption, QStringLiteral("Import one.msp"));
        EXPECT_EQ(ProfileNames(Store()), QStringList{QStringLiteral("Imported One")});
        const QList<FileDialogRequest>& requests = fileDialogs.Requests();
        // Export, append and replace, in this order. The count is asserted before the list is
        // indexed.
        ASSERT_EQ(requests.size(), 3);
        EXPECT_FALSE(requests[0].open);
        EXPECT_EQ(requests[0].title, QStringLiteral("Set Measurement Profiles File"));
        EXPECT_EQ(requests[0].filter,
                  QStringLiteral("Existing Measurement Profiles (*.msp)|*.msp|"));
        // The export starts from the name the store had before the run, since nothing had been
        // exported yet.
        EXPECT_EQ(requests[0].initialFolder, folderBefore);
        EXPECT_TRUE(requests[1].open);
        EXPECT_EQ(requests[1].title, QStringLiteral("Select Measurement Profile File"));
        EXPECT_EQ(requests[1].filter, QStringLiteral("Measurement Profiles (*.msp)|*.msp|"));
        EXPECT_EQ(requests[1].initialFolder, exported);
        for (const FileDialogRequest& request : requests) {
            EXPECT_EQ(request.defaultExtension, QStringLiteral("msp"));
            EXPECT_EQ(request.fileName, QStringLiteral("*.msp"));
        }
    });
}

TEST_F(ProfilesManagerTest, ACancelledFileDialogImportsAndExportsNothing) {
    RunProgram({}, [&](CVantorelDlg&) {
        const QStringList before = ProfileNames(Store());
        int asked = 0;
        FileDialogScript fileDialogs([&](const FileDialogRequest&) {
            ++asked;
            // An empty optional is how the script answers with Cancel.
            return std::optional<QString>();
        });
        // The import options belong to a chosen file, so this dialog must not open after a
        // cancelled file dialog.
        DialogScript options(DMeasProfImportOptions::IDD, [](Dialog&) { ADD_FAILURE(); });
        RunManager([&](DMeasProfiles& dialog) {
            dialog.ClickButton(DMeasProfiles::IDC_IMPORT);
            dialog.ClickButton(DMeasProfiles::IDC_EXPORT);
            EXPECT_EQ(ProfileNames(*dialog.WorkingCopy()), before);
            // Ends with OK rather than Cancel, so a change wrongly made to the working copy would
            // reach the store and be seen.
            dialog.ClickButton(IDOK);
        });
        // Each button opened its file dialog once; without this the test would pass even if the
        // clicks did nothing.
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(ProfileNames(Store()), before);
    });
}

TEST_F(ProfilesManagerTest, ExportSelectedLeavesOutASendOperation) {
    RunProgram({}, [&](CVantorelDlg&) {
        // Looked up by its operation instead of a fixed position, as the place in the default list
        // may change.
        const int sending = ProfileWithOperation(Store(), QStringLiteral("Send Points"));
        ASSERT_GE(sending, 0);
        const QString path = Path(QStringLiteral("selected.msp"));
        FileDialogScript fileDialogs(
            [&](const FileDialogRequest&) { return std::optional<QString>(path); });
        RunManager([&](DMeasProfiles& dialog) {
            SelectProfileRow(dialog, sending);
            dialog.ClickButton(DMeasProfiles::IDC_EXPORT_SELECTED);
            // The export writes its file at the click, so cancelling the manager afterwards does
            // not take it back.
            dialog.ClickButton(IDCANCEL);
        });
        ASSERT_EQ(fileDialogs.Requests().size(), 1);
        EXPECT_FALSE(fileDialogs.Requests()[0].open);
        MeasProfileWrapper readBack;
        ASSERT_EQ(UlvoSerialize::ReadUsingSerialize(path, &readBack), UlvoSerialize::ReadOk);
        // Only the selected profile goes into the file, not the list around it.
        ASSERT_EQ(readBack.profiles.GetSize(), 1);
        const MProfile& profile = *Store().profiles[sending];
        EXPECT_EQ(readBack.profiles[0]->name, profile.name);
        ASSERT_EQ(readBack.acquisitions.GetSize(), 1);
        EXPECT_EQ(readBack.acquisitions[0]->name, profile.GetAc()->name);
        // The acquisition is listed in the file but the sending operation is not, while the
        // targets all go along.
        EXPECT_EQ(readBack.operations.GetSize(), 0);
        EXPECT_EQ(readBack.targets.GetSize(), Store().targets.GetSize());
    });
}

TEST_F(ProfilesManagerTest, ExportSelectedWithOneProfileDoesNothing) {
    RunProgram({}, [&](CVantorelDlg&) {
        KeepOneProfile();
        // The script would hand over a usable path if asked. No request and no file together show
        // that the button stopped before the file dialog.
        FileDialogScript fileDialogs([&](const FileDialogRequest&) {
            return std::optional<QString>(Path(QStringLiteral("never.msp")));
        });
        RunManager([&](DMeasProfiles& dialog) {
            SelectProfileRow(dialog, 0);
            dialog.ClickButton(DMeasProfiles::IDC_EXPORT_SELECTED);
            dialog.ClickButton(IDCANCEL);
        });
        EXPECT_TRUE(fileDialogs.Requests().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("never.msp"))));
    });
}

TEST_F(ProfilesManagerTest, ALeftClickCopiesTheRowLabelTheHeaderIncluded) {
    RunProgram({}, [&](CVantorelDlg&) {
        const QString first = Store().profiles[0]->name;
        RunManager([&](DMeasProfiles& dialog) {
            // A click on the header copies its text with the spaces around it, which is why they
            // stand in the expected string.
            dialog.ProfileGrid().PubSendMessageToParent(0, 0, NM_CLICK);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("  Profile  "));
            // The click is in column 2, yet the text copied is that of column 0 in the same row.
            dialog.ProfileGrid().PubSendMessageToParent(1, 2, NM_CLICK);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), first);
            dialog.ClickButton(IDCANCEL);
        });
    });
}

TEST_F(ProfilesManagerTest, TheWindowKeepsItsWidthAndGrowsTallerOnly) {
    RunProgram({}, [&](CVantorelDlg&) {
        RunManager([&](DMeasProfiles& dialog) {
            const QSize initial = dialog.size();
            // The width is held and only the height follows: asking for 200 more across and 100
            // more down gives 100 more down.
            dialog.resize(initial.width() + 200, initial.height() + 100);
            EXPECT_EQ(dialog.size(), QSize(initial.width(), initial.height() + 100));
            // The opening size is also the smallest one, so asking for less in both directions
            // returns to it.
            dialog.resize(initial.width() - 100, initial.height() - 50);
            EXPECT_EQ(dialog.size(), initial);
            // Enter ends nothing.
            EXPECT_FALSE(dialog.ClickButton(DMeasProfiles::IDC_DEF));
            // Checked as well as the button's answer, since the window itself must still be there.
            EXPECT_TRUE(dialog.isVisible());
            dialog.ClickButton(IDCANCEL);
        });
    });
}

TEST_F(ProfilesManagerTest, TheWindowOpensWideEnoughForEveryColumnAndHeader) {
    RunProgram({}, [&](CVantorelDlg&) {
        RunManager([&](DMeasProfiles& dialog) {
            CGridCtrl& grid = dialog.ProfileGrid();
            // Every column in view without scrolling sideways.
            EXPECT_GE(grid.viewport()->width(), int(grid.GetVirtualWidth()));
            for (int column = 0; column < grid.GetColumnCount(); ++column)
                EXPECT_GE(grid.GetColumnWidth(column),
                          grid.fontMetrics().horizontalAdvance(grid.GetItemText(0, column)))
                    << column;
            // As many rows in view as the screen has room for.
            const int rows = int(grid.GetVirtualHeight()) + 2 * grid.frameWidth();
            // Three fifths of the usable screen height, so 600 on a screen with 1000.
            const int room = dialog.screen()->availableGeometry().height() * 3 / 5;
            // The default list has to be long enough to make the height check worth something.
            EXPECT_GT(Store().profiles.GetSize(), 8);
            // The smaller of the two is demanded. With 600 of room, rows needing 400 must get 400,
            // and rows needing 900 at least 600.
            EXPECT_GE(grid.height(), std::min(rows, room));
            // The width is still held.
            const int width = dialog.width();
            // Opening wider for the columns must not have loosened the fixed width.
            dialog.resize(width + 150, dialog.height());
            EXPECT_EQ(dialog.width(), width);
            dialog.ClickButton(IDCANCEL);
        });
    });
}

TEST_F(ProfilesManagerTest, TheWindowOpensTallEnoughForItsRowsWhereTheScreenHasRoom) {
    const struct {
        const char* what;
        int profiles; // 0: the whole default list
    } cases[] = {{"the default profiles", 0}, {"three profiles", 3}};
    RunProgram({}, [&](CVantorelDlg&) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Zero skips the loop and keeps the full list. The store is shared by both cases, so
            // the full list has to come before the one cut to three.
            while (c.profiles > 0 && Store().profiles.GetSize() > c.profiles)
                Store().RemoveMeasureProfile(Store().profiles.GetSize() - 1);
            RunManager([&](DMeasProfiles& dialog) {
                CGridCtrl& grid = dialog.ProfileGrid();
                const QRect screen = dialog.screen()->availableGeometry();
                // The dialog's height leaves out the title bar, so it is added before comparing
                // with the screen.
                const int titleBar =
                    dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
                // A scroll bar with a maximum of 0 has nowhere to go, so no row is out of view.
                const bool everyRow = grid.verticalScrollBar()->maximum() == 0;
                // Rows may be hidden only where the window already fills the screen's height.
                EXPECT_TRUE(everyRow || dialog.height() + titleBar >= screen.height())
                    << dialog.height() << " of " << screen.height();
                EXPECT_LE(dialog.height() + titleBar, screen.height());
                if (c.profiles > 0) {
                    // Three rows fit on the screen in any case, so here a full screen is no excuse
                    // for scrolling.
                    EXPECT_TRUE(everyRow);
                }
                dialog.ClickButton(IDCANCEL);
            });
        }
    });
}

TEST_F(ProfilesManagerTest, AStoreWithoutProfilesEndsTheManagerAtOnce) {
    RunProgram({}, [&](CVantorelDlg&) {
        Store().RemoveAllMeasureProfiles();
        // The dialog must not be shown at all, so the script fails the test if it runs.
        DialogScript hook(DMeasProfiles::IDD, [](Dialog&) { ADD_FAILURE(); });
        EXPECT_FALSE(Store().PopProfilesDlg());
        // The early way out has to leave the flag off as well, or the store would go on as if a
        // manager were open.
        EXPECT_FALSE(Store().profilesDialogOpen);
    });
}

TEST_F(ProfilesManagerTest, TheMainWindowsCommandOpensTheManager) {
    RunProgram({}, [&](CVantorelDlg& window) {
        bool opened = false;
        DialogScript hook(DMeasProfiles::IDD, [&](Dialog& shown) {
            opened = true;
            // Seen from inside the dialog, the flag is on; other tests check that it is off after
            // the end.
            EXPECT_TRUE(Store().profilesDialogOpen);
            shown.ClickButton(IDCANCEL);
        });
        // The manager is modal, so the command returns only after the script has closed it, and
        // the result can be checked on the next line.
        EXPECT_TRUE(window.RunCommand(CVantorelDlg::ID_TB_MANAGE_PROFILES));
        EXPECT_TRUE(opened);
    });
}

} // namespace

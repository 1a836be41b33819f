// "Reflectors and Targets" with the program running on the simulator
// against the host emulator: the grids and the edits the dialog makes of
// them, OK and Cancel, the new targets and definitions, and Ctrl+Q.
#include "framework/clock.h"
#include "framework/grid/gridtypes.h"
#include "framework/grid/imagelist.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/quitmessage.h"
#include "framework/ui/windowrect.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/dadm.h"
#include "kestrane/checks/difm.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/profilegrids.h"
#include "ulvo/logwrapper.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/hostrequesttestkit.h"
#include "vantorel/profiles/daddtargetsforreflector.h"
#include "vantorel/profiles/dreflectorsandtargets.h"
#include "vantorel/profiles/dtargoptionsforretroadd.h"
#include "vantorel/profiles/gridpictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <cmath>
#include <tuple>

using namespace apptest;

namespace {

using Dlg = DReflectorsAndTargets_TwoRefGrids;

// Definitions the program's own library already holds. The tests find them by these exact names,
// and the copies made from them carry the name after a prefix such as "copy: ".
const QString kNest = QStringLiteral("1.5\" Tkr Nest");
const QString kSmallNest = QStringLiteral("0.5\" Tkr Nest Mfcr");

// The request simulator whose probe-tip deselection a test decides.
class ReflectorSim : public StateSim {
public:
    ReflectorSim(TrackerLLCallBack* callback, bool totalStation)
        : StateSim(callback, totalStation) {}
    // The answer to the deselection request below. False stands for a tracker that refuses, in
    // which case the dialog must leave the active target as it is.
    bool deselects = false;
    bool DeselectActiveProbeTipByName(const QString& name) override {
        // Run notes the command under this text, name included, so a test can check which tip was
        // asked for even when the answer is false.
        return Run(QStringLiteral("DeselectActiveProbeTipByName(%1)").arg(name),
                   [&] { return deselects; });
    }
    // The tracker's own probe management: the status text the dialog shows
    // while it runs is noted.
    std::function<void()> whileManaging;
    bool PopProbeManagement() override {
        return Run(QStringLiteral("PopProbeManagement()"), [&] {
            // Called from inside the command, so the test sees the dialog as it stands during the
            // tracker's own window. An empty function is passed over.
            if (whileManaging)
                whileManaging();
            return true;
        });
    }
};

// The dialog edits working copies of the reflector library and the target store, reached by
// WorkingLibrary() and WorkingStore(). The program's own are behind Box() and Store(). What a test
// puts into the program's own before RunDialog is what the dialog starts from, and OK brings the
// edits back while Cancel drops them.
class ReflectorsDialogTest : public HostRequestTest {
protected:
    // The facade takes the type (when another) and the simulator stands in
    // for its driver.
    ReflectorSim& UseSim(int type) {
        // The type is changed before the driver is exchanged, because the new driver is registered
        // under the type the wrapper reports at that moment.
        if (type != Box().GetTrackerType())
            Box().SetTrackerType(type);
        TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
        ReflectorSim* made = nullptr;
        // The callback gives the wrapper the simulator it made and keeps its address for the test.
        // The reference returned is good for as long as this driver stays in place.
        EXPECT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                made = new ReflectorSim(callback, TrackerTraits(type).totalStation);
                return made;
            },
            wrapper.GetTrackerType()));
        // Commands noted while the driver was being exchanged are dropped, so the tests count just
        // those the dialog causes.
        made->commands.clear();
        return *made;
    }
    ReflectorSim& UseSim() { return UseSim(Box().GetTrackerType()); }

    // Runs the dialog on the program's tracker service; the body acts on it
    // once shown. A dialog the body leaves open is cancelled.
    static int RunDialog(const std::function<void(Dlg&)>& body) {
        // The body runs inside DoModal, so everything it does happens before this returns, and
        // failures in it are recorded as usual. The result is the button that ended the dialog,
        // IDCANCEL for one left open.
        Dlg dialog(&Box());
        DialogScript script(Dlg::IDD, [&](Dialog& shown) { body(static_cast<Dlg&>(shown)); });
        return dialog.DoModal();
    }
    static int TargetRow(const CGridCtrl& grid, const QString& name) {
        // The target grid has two rows above its first target, hence the start at 2. Column 1
        // holds the name. The answer is -1 when there is no such row.
        for (int row = 2; row < grid.GetRowCount(); ++row)
            if (grid.GetItemText(row, 1) == name)
                return row;
        return -1;
    }
    static int DefinitionRow(const CGridCtrl& grid, const QString& text) {
        // Serves both the maker's and the user's grid, which have one heading row. The text is the
        // one shown, which on a total station also carries the constant.
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (grid.GetItemText(row, 1) == text)
                return row;
        return -1;
    }
    // The operator types the text into the cell: the grid reports the
    // begin and the end of the edit.
    static void Edit(CGridCtrl& grid, int row, int column, const QString& text) {
        // A lookup that found nothing gives -1 and is stopped here, before it reaches the grid.
        ASSERT_GE(row, 0);
        EXPECT_TRUE(grid.ValidateAndModifyCellContents(row, column, text));
    }
    // The operator selects the row at its far left and presses Delete; the
    // grid's question takes its default, Yes.
    static void DeleteRow(CGridCtrl& grid, int row) {
        ASSERT_GE(row, 0);
        // The focus is in column 0 and the selection spans every column, so Delete means the row
        // and not the contents of a cell. The key goes straight to the grid's handler, and the
        // question is answered by the time it returns.
        grid.SetFocusCell(row, 0);
        grid.SetSelectedRange(row, 0, row, grid.GetColumnCount() - 1);
        grid.OnKeyDown(VK_DELETE, 1, 0);
    }
    // All boxes shown since the test began, oldest first. last() is the newest, while counts by
    // text add up over several dialogs.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const MessageBoxRecord& box : boxes.Boxes())
            texts << box.text;
        return texts;
    }
    // A target of the reflector, in the application's store.
    static void AddTarget(const QString& name, const QString& reflectorName) {
        MTarget target;
        target.name = name;
        ASSERT_TRUE(Box().GetCurrentReflectors()->GetReflector(reflectorName, *target.reflector));
        // Both values are set to the reflector's radius, so the lateral offset starts out equal to
        // it. The test that changes the reflector builds on this.
        target.probeRadius = target.reflector->radius;
        target.lateralOffset = target.reflector->radius;
        Store().AddTarget(target);
    }
    static int LastDefinition(const ReflectorWrapper& library, const QString& name) {
        // Searches from the end, so of two definitions with the same name the newer is found. The
        // comparison is exact: "*measured" is not found under "measured". The answer is an index
        // into this library, or -1.
        for (int i = library.GetCount() - 1; i >= 0; --i)
            if (library.GetAt(i)->name == name)
                return i;
        return -1;
    }
};

} // namespace

// The library, the targets and the pictures are compared with what the program holds, then two
// definitions are made and the dialog is cancelled. The definitions must be in the working library
// and absent from the tracker's, and the number of targets unchanged.
TEST_F(ReflectorsDialogTest, TheGridsShowTheLibraryAndTheTargetsAndCancelKeepsTheTrackersOwn) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseSim();
        QStringList mfcr;
        Box().GetCurrentReflectors()->GetMfcrDefNames(mfcr);
        ASSERT_FALSE(mfcr.isEmpty());
        const int targets = Store().targets.GetSize();
        EXPECT_EQ(RunDialog([&](Dlg& d) {
                      EXPECT_EQ(d.windowTitle(), QStringLiteral("Reflectors and Targets"));
                      // One heading row above the definitions here, two above the targets further
                      // down.
                      ASSERT_EQ(d.MfcrGrid().GetRowCount(), mfcr.size() + 1);
                      for (int i = 0; i < mfcr.size(); ++i)
                          EXPECT_EQ(d.MfcrGrid().GetItemText(i + 1, 1), mfcr[i]);
                      EXPECT_EQ(d.UserGrid().GetRowCount(), 1);
                      EXPECT_EQ(d.TargetGrid().GetRowCount(), 2 + targets);
                      // The grids show the drawn pictures of their lists.
                      for (auto [grid, list, count] :
                           {std::tuple{&d.MfcrGrid(), GridPictures::List::Reflectors,
                                       GridPictures::kReflectorCount},
                            std::tuple{&d.UserGrid(), GridPictures::List::Reflectors,
                                       GridPictures::kReflectorCount},
                            std::tuple{&d.TargetGrid(), GridPictures::List::Targets,
                                       GridPictures::kTargetCount}}) {
                          const CImageList* images = grid->GetImageList();
                          ASSERT_NE(images, nullptr);
                          ASSERT_EQ(images->GetImageCount(), count);
                          // The pictures are compared point by point as images, since QPixmap
                          // offers no comparison of its contents.
                          for (int i = 0; i < count; ++i)
                              EXPECT_EQ(images->GetImage(i).toImage(),
                                        GridPictures::Picture(list, i).toImage())
                                  << i;
                      }
                      for (const int id :
                           {Dlg::IDC_IFM_CHECK, Dlg::IDC_ADM_CHECK, Dlg::IDC_MEASURE_IN_NEST})
                          EXPECT_TRUE(d.GetDlgItem(id)->isVisible()) << id;
                      EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_DEF)->isVisible());
                      EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_DEF)->isEnabled());
                      // Enter does not end it.
                      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                      // sendEvent handles the key before it returns, so a dialog that ended on
                      // Enter would already be hidden at the next check.
                      QCoreApplication::sendEvent(&d, &enter);
                      EXPECT_TRUE(d.isVisible());
                      // Two definitions measured in the nest, in the working
                      // library only.
                      d.ClickButton(Dlg::IDC_MEASURE_IN_NEST);
                      // The second measurement meets its own default name and takes "*" in front,
                      // giving "*measured".
                      d.ClickButton(Dlg::IDC_MEASURE_IN_NEST);
                      ASSERT_EQ(d.UserGrid().GetRowCount(), 3);
                      EXPECT_EQ(d.UserGrid().GetItemText(1, 1), QStringLiteral("measured"));
                      EXPECT_EQ(d.UserGrid().GetItemText(2, 1), QStringLiteral("*measured"));
                      // A reference into the working library, so it is read before the button that
                      // ends the dialog.
                      const Reflector& made = *d.WorkingLibrary()->GetAt(
                          LastDefinition(*d.WorkingLibrary(), QStringLiteral("measured")));
                      EXPECT_FALSE(made.isMfcr);
                      ASSERT_EQ(made.log.GetCount(), 1);
                      EXPECT_EQ(made.log.GetEntry(0).text, QStringLiteral("Created by Measuring."));
                      d.ClickButton(IDCANCEL);
                  }),
                  IDCANCEL);
        // The tracker's library must not know the name; it existed in the working copy, which
        // Cancel dropped.
        Reflector kept;
        EXPECT_FALSE(Box().GetReflector(QStringLiteral("measured"), kept));
        EXPECT_EQ(Store().targets.GetSize(), targets);
    });
}

TEST_F(ReflectorsDialogTest, TheMakersListShowsEveryRowWithoutScrolling) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseSim();
        QStringList mfcr;
        Box().GetCurrentReflectors()->GetMfcrDefNames(mfcr);
        // With just a few definitions the list would fit at almost any height and the test would
        // prove little.
        ASSERT_GE(mfcr.size(), 5);
        EXPECT_EQ(RunDialog([&](Dlg& d) {
                      CGridCtrl& grid = d.MfcrGrid();
                      // Drawing the grid brings its layout up to date, so that the scroll range
                      // and row positions read next are the final ones.
                      grid.grab();
                      ASSERT_EQ(grid.GetRowCount(), mfcr.size() + 1);
                      EXPECT_EQ(grid.verticalScrollBar()->maximum(), 0);
                      EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
                      for (int row = 0; row < grid.GetRowCount(); ++row) {
                          // Positions are relative to the viewport: a negative top is cut off
                          // above, and top plus height beyond the viewport's height is cut off
                          // below.
                          const int top = grid.rowViewportPosition(row);
                          EXPECT_GE(top, 0) << row;
                          EXPECT_LE(top + grid.rowHeight(row), grid.viewport()->height()) << row;
                      }
                  }),
                  IDCANCEL);
    });
}

// The grid shows the name with the reflector's constant, but history, activation and copying must
// work with the bare name. Each step therefore finds the row by the text shown and checks the
// result against first.name.
TEST_F(ReflectorsDialogTest, OnATotalStationTheConstantLeavesTheNameAndTheNestButtonsHide) {
    RunProgram({.hostCode = 141}, [&](CVantorelDlg&) {
        // UseSim is not called here; the tracker type comes from the host code given above, which
        // this confirms.
        ASSERT_TRUE(Box().IsTotalStation());
        const ReflectorWrapper& library = *Box().GetCurrentReflectors();
        QStringList mfcr;
        library.GetMfcrDefNames(mfcr);
        ASSERT_FALSE(mfcr.isEmpty());
        Reflector first;
        ASSERT_TRUE(library.GetReflector(mfcr[0], first));
        // Builds the text the grid should show. Dividing by 0.001 turns metres into millimetres,
        // whatever unit the program displays: an offset of 0.0175 m would read 17.5.
        const QString shown = QString::asprintf("%s (%0.1lf %s)", qUtf8Printable(first.name),
                                                first.distanceOffset / 0.001,
                                                qUtf8Printable(Units::DistUnitNames[4]));
        RunDialog([&](Dlg& d) {
            for (const int id : {Dlg::IDC_IFM_CHECK, Dlg::IDC_ADM_CHECK, Dlg::IDC_MEASURE_IN_NEST})
                EXPECT_FALSE(d.GetDlgItem(id)->isVisible()) << id;
            CGridCtrl& grid = d.MfcrGrid();
            const int row = DefinitionRow(grid, shown);
            ASSERT_GE(row, 1) << shown.toStdString();
            // Selection.
            grid.SetFocusCell(row, 1);
            // The selection answers with an index into the working library, so the text with the
            // constant has to be traced back to its definition.
            EXPECT_EQ(d.GetSelectedReflectorIndex(),
                      LastDefinition(*d.WorkingLibrary(), first.name));
            // History.
            QString title;
            // A right click opens the history. The viewer's title shows which definition's log was
            // chosen.
            DialogScript history(LogWrapper::kViewerDialogId,
                                 [&](Dialog& viewer) { title = viewer.windowTitle(); });
            grid.PubSendMessageToParent(row, 1, NM_RCLICK);
            EXPECT_EQ(history.Runs(), 1);
            EXPECT_EQ(title, first.name);
            // Activation.
            grid.PubSendMessageToParent(row, 0, GVN_ENDLABELEDIT);
            // The end of an edit in column 0 is how a change of the Active mark is reported; it
            // makes the definition active in the working library.
            EXPECT_EQ(d.WorkingLibrary()->GetActiveReflectorName(), first.name);
            // Copy: no nest and no homing.
            d.ClickButton(Dlg::IDC_COPY_MFCR);
            ASSERT_EQ(d.UserGrid().GetRowCount(), 2);
            EXPECT_EQ(d.UserGrid().GetItemText(1, 1), QStringLiteral("copy: ") + first.name);
            // The tracker has no nest, so the copy must be made without the box that asks for the
            // reflector to be put there.
            EXPECT_TRUE(BoxTexts().filter(QStringLiteral("tracker mounted nest")).isEmpty());
        });
    });
}

// The grid hides the row as soon as its own question is answered, and then the dialog refuses to
// delete the active target. The row is thus out of sight while the target is still in the working
// store, until a timer fills the grid again. The second run presses OK in that gap, and the hidden
// target must still be kept.
TEST_F(ReflectorsDialogTest, TheActiveTargetSurvivesItsDeletionAndAnotherGoes) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.targets.GetSize(), 2);
        ASSERT_TRUE(store.SetActiveTarget(store.targets[0]->name, false));
        const QString active = store.targets[0]->name;
        const QString other = store.targets[1]->name;
        EXPECT_EQ(RunDialog([&](Dlg& d) {
                      CGridCtrl& grid = d.TargetGrid();
                      const int row = TargetRow(grid, active);
                      DeleteRow(grid, row);
                      EXPECT_EQ(BoxTexts().last(),
                                Tr("You are attempting to delete the Active Target.\nYou must set "
                                   "another target active, then delete this one."));
                      EXPECT_EQ(boxes.Boxes().last().icon, MB_ICONSTOP);
                      // Height 0 is the hidden state; the row itself is still in the grid.
                      EXPECT_EQ(grid.GetRowHeight(row), 0);
                      EXPECT_GE(d.WorkingStore()->FindTarget(active), 0);
                      // The row comes back once the refresh timer has run.
                      EXPECT_TRUE(PumpUntil(
                          [&] {
                              // The row is looked up again on each try, as the refresh may have
                              // built the rows anew.
                              const int r = TargetRow(grid, active);
                              return r >= 0 && grid.GetRowHeight(r) > 0;
                          },
                          2.0));
                      // Another target goes after the grid's own question only.
                      const qsizetype asked = boxes.Boxes().size();
                      DeleteRow(grid, TargetRow(grid, other));
                      // One box more is the grid's own question; a second would be a refusal by
                      // the dialog.
                      EXPECT_EQ(boxes.Boxes().size(), asked + 1);
                      EXPECT_EQ(d.WorkingStore()->FindTarget(other), -1);
                      d.ClickButton(IDOK);
                  }),
                  IDOK);
        EXPECT_EQ(store.GetActiveTargetName(), active);
        EXPECT_EQ(store.FindTarget(other), -1);
        // OK before the row has come back still keeps the target.
        RunDialog([&](Dlg& d) {
            // No events are pumped between the deletion and OK, so the refresh has had no chance
            // to bring the row back.
            DeleteRow(d.TargetGrid(), TargetRow(d.TargetGrid(), active));
            d.ClickButton(IDOK);
        });
        EXPECT_EQ(store.GetActiveTargetName(), active);
    });
}

TEST_F(ReflectorsDialogTest, RenamesKeepNamesUnique) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseSim();
        ASSERT_GE(Store().targets.GetSize(), 2);
        const QString taken = Store().targets[0]->name;
        const QString renamed = Store().targets[1]->name;
        RunDialog([&](Dlg& d) {
            // A target takes "*" in front of a taken name.
            Edit(d.TargetGrid(), TargetRow(d.TargetGrid(), renamed), 1, taken);
            EXPECT_EQ(d.WorkingStore()->targets[1]->name, QStringLiteral("*") + taken);
            // A user definition takes as many as it needs.
            d.ClickButton(Dlg::IDC_MEASURE_IN_NEST);
            d.ClickButton(Dlg::IDC_MEASURE_IN_NEST);
            // The copy button works on the row in focus, so the focus is set before the click.
            d.MfcrGrid().SetFocusCell(DefinitionRow(d.MfcrGrid(), kNest), 1);
            d.ClickButton(Dlg::IDC_COPY_MFCR);
            const QString copy = QStringLiteral("copy: ") + kNest;
            // "measured" and "*measured" are both taken by the two measurements above, so the name
            // gets a second "*" and becomes "**measured".
            Edit(d.UserGrid(), DefinitionRow(d.UserGrid(), copy), 1, QStringLiteral("measured"));
            EXPECT_EQ(LastDefinition(*d.WorkingLibrary(), copy), -1);
            EXPECT_GE(LastDefinition(*d.WorkingLibrary(), QStringLiteral("**measured")), 0);
            // The library has the new name right after the edit, but the grid shows it when its
            // refresh comes, so this is waited for, at most 2 seconds.
            EXPECT_TRUE(PumpUntil(
                [&] { return DefinitionRow(d.UserGrid(), QStringLiteral("**measured")) > 0; },
                2.0));
        });
    });
}

// A lateral offset equal to the old radius is taken to follow the reflector and moves to the new
// radius; another value was chosen on its own and stays. Half a micrometre off still counts as
// equal, a whole millimetre does not. The probe radius changes in every case.
TEST_F(ReflectorsDialogTest, AnotherReflectorMovesALateralOffsetThatWasTheRadius) {
    const struct {
        const char* what;
        double fromRadius;
        bool moves;
    } cases[] = {
        {"on the radius", 0.0, true},
        {"within the tolerance", 0.5e-6, true},
        {"off the radius", 1e-3, false},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        UseSim();
        Reflector small;
        ASSERT_TRUE(Box().GetCurrentReflectors()->GetReflector(kSmallNest, small));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Every case has a target of its own name, so FindTarget cannot meet the one left by
            // the case before.
            const QString name = QStringLiteral("Moved %1").arg(QString::fromUtf8(c.what));
            AddTarget(name, kNest);
            MTarget& target = *Store().targets[Store().FindTarget(name)];
            const double lateral = target.reflector->radius + c.fromRadius;
            // Set in the program's store before the dialog opens, so the working copy starts with
            // it.
            target.lateralOffset = lateral;
            RunDialog([&](Dlg& d) {
                // Column 2 holds the target's reflector, and typing another name there exchanges
                // it.
                Edit(d.TargetGrid(), TargetRow(d.TargetGrid(), name), 2, kSmallNest);
                const MTarget& changed =
                    *d.WorkingStore()->targets[d.WorkingStore()->FindTarget(name)];
                EXPECT_EQ(changed.reflector->name, kSmallNest);
                EXPECT_DOUBLE_EQ(changed.probeRadius, small.radius);
                EXPECT_DOUBLE_EQ(changed.lateralOffset, c.moves ? small.radius : lateral);
            });
        }
    });
}

// Taking the mark off the active tip asks the tracker to give it up. If it does, "Tip-2" hands
// over to "Tip-1", the same name with number 1. "Tip2" has no hyphen to build such a name from, so
// the first target with "1.5" in its name takes over. If the tracker refuses, the tip stays
// active.
TEST_F(ReflectorsDialogTest, TheActiveProbeTipsMarkHandsTheTipBackAndActivatesAnother) {
    const struct {
        const char* active;
        bool deselects;
        const char* expected; // empty: the first target holding "1.5"
    } cases[] = {
        {"Tip-2", true, "Tip-1"},
        {"Tip2", true, ""},
        {"Tip-2", false, "Tip-2"},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        ReflectorSim& sim = UseSim();
        AddTarget(QStringLiteral("Tip-1"), kNest);
        AddTarget(QStringLiteral("Tip-2"), kNest);
        AddTarget(QStringLiteral("Tip2"), kNest);
        // Takes the first match in the order of the store, since the name depends on the targets
        // the program begins with.
        QString firstOf15;
        for (int i = 0; i < Store().targets.GetSize() && firstOf15.isEmpty(); ++i)
            if (Store().targets[i]->name.contains(QStringLiteral("1.5")))
                firstOf15 = Store().targets[i]->name;
        ASSERT_FALSE(firstOf15.isEmpty());
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.active << " " << c.deselects);
            const QString active = QString::fromUtf8(c.active);
            const QString expected = *c.expected ? QString::fromUtf8(c.expected) : firstOf15;
            // The dialog of each case ends by Cancel, so the program's store is unchanged and the
            // active target is set anew for the next case.
            ASSERT_TRUE(Store().SetActiveTarget(active, false));
            sim.deselects = c.deselects;
            sim.commands.clear();
            RunDialog([&](Dlg& d) {
                CGridCtrl& grid = d.TargetGrid();
                const int row = TargetRow(grid, active);
                // The mark is taken off first and the end of the edit reported second, as the
                // operator's click does it, so the handler finds the cell already cleared.
                ProfileGrids::SetActiveTargetCheck(grid, row, false);
                grid.PubSendMessageToParent(row, 0, GVN_ENDLABELEDIT);
                EXPECT_EQ(d.WorkingStore()->GetActiveTargetName(), expected);
                int mark = 0;
                // The grid must agree with the store. In the refused case this means that the mark
                // just taken off has come back.
                ProfileGrids::GetTargetRowActive(grid, TargetRow(grid, expected), mark);
                EXPECT_EQ(mark, 1);
            });
            // The tracker must be asked in all three cases, also for the name without a hyphen.
            EXPECT_TRUE(sim.commands.contains(
                QStringLiteral("DeselectActiveProbeTipByName(%1)").arg(active)));
        }
    });
}

// Of four clicks, two must open the tracker's probe management: the probe's own row and the name
// of a target that uses it. The row of another reflector and the Active column of the same target
// must not.
TEST_F(ReflectorsDialogTest, AManagedProbeOpensTheTrackersProbeManagement) {
    RunProgram({}, [&](CVantorelDlg&) {
        ASSERT_TRUE(TrackerTraits(kTypeActiveSeek).managesProbeTips);
        ReflectorSim& sim = UseSim(kTypeActiveSeek);
        Reflector probe;
        probe.name = QStringLiteral("6Probe");
        probe.reflectorType = 12;
        Box().GetCurrentReflectors()->AddReflector(probe);
        AddTarget(QStringLiteral("6Probe-1"), probe.name);
        const QString hint = Tr("Left Click '6Probe' to Manage Probe Tips");
        RunDialog([&](Dlg& d) {
            EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_STATUS), hint);
            QStringList shown;
            // Collects the status text each time the tracker's window is up, so the list gives
            // both the number of openings and the text shown in them.
            sim.whileManaging = [&] { shown << d.GetDlgItemText(Dlg::IDC_STATUS); };
            // The probe's row in the maker's grid, then its target's name.
            d.MfcrGrid().PubSendMessageToParent(DefinitionRow(d.MfcrGrid(), probe.name), 1,
                                                GVN_SELCHANGED);
            d.TargetGrid().PubSendMessageToParent(
                TargetRow(d.TargetGrid(), QStringLiteral("6Probe-1")), 1, NM_CLICK);
            // Another reflector, or the target's Active mark, opens nothing.
            d.MfcrGrid().PubSendMessageToParent(DefinitionRow(d.MfcrGrid(), kNest), 1,
                                                GVN_SELCHANGED);
            d.TargetGrid().PubSendMessageToParent(
                TargetRow(d.TargetGrid(), QStringLiteral("6Probe-1")), 0, NM_CLICK);
            // Two entries for four clicks, each with the waiting text.
            EXPECT_EQ(shown, QStringList(2, Tr("WAIT!! Popping Faro Probe Management UI...")));
            // The hint is back once the tracker's window is done.
            EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_STATUS), hint);
            // The function refers to a list that ends with this body, while the simulator lives
            // on, so it is taken out first.
            sim.whileManaging = nullptr;
        });
        EXPECT_EQ(sim.Names().filter(QStringLiteral("PopProbeManagement")).size(), 2);
    });
}

// OK has to bring over the library, the active reflector, the targets and the active target, and
// refresh the main window after that. The measure button shows the order: it would still name the
// old target if it were updated before the store had taken the new ones.
TEST_F(ReflectorsDialogTest, OkHandsTheLibraryAndTheTargetsOverInItsOrder) {
    RunProgram({}, [&](CVantorelDlg& main) {
        UseSim();
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.targets.GetSize(), 2);
        ASSERT_GE(store.profiles.GetSize(), 3);
        ASSERT_TRUE(store.SetActiveTarget(store.targets[0]->name, false));
        const QString first = store.targets[0]->name;
        const QString second = store.targets[1]->name;
        const QString secondReflector = store.targets[1]->reflector->name;
        // Gives the second target a quick-select slot, so that the original can be seen to keep 2
        // while its copy starts with 0.
        ASSERT_TRUE(store.targets[1]->SetQSIndex(2));
        // Picks a profile other than the current one: 1, or 2 if 1 is current. This is why at
        // least three profiles are required.
        const int profile = store.currentProfileIndex == 1 ? 2 : 1;
        EXPECT_EQ(RunDialog([&](Dlg& d) {
                      d.ClickButton(Dlg::IDC_MEASURE_IN_NEST);
                      // The second target becomes active, and is copied.
                      CGridCtrl& grid = d.TargetGrid();
                      // Activates through the Active column, so it is the dialog and not the test
                      // that changes the active target.
                      grid.PubSendMessageToParent(TargetRow(grid, second), 0, GVN_ENDLABELEDIT);
                      grid.SetFocusCell(TargetRow(grid, second), 1);
                      d.ClickButton(Dlg::IDC_COPY_TARGET);
                      // Meanwhile the program changed its current profile.
                      store.currentProfileIndex = profile;
                      d.ClickButton(IDOK);
                  }),
                  IDOK);
        // The tracker's library and active reflector.
        Reflector measured;
        EXPECT_TRUE(Box().GetReflector(QStringLiteral("measured"), measured));
        // No reflector was chosen in the dialog; the tracker follows the reflector of the target
        // made active.
        EXPECT_EQ(Box().GetActiveReflectorName(), secondReflector);
        EXPECT_EQ(main.GetDlgItemText(CVantorelDlg::IDC_HOME), Tr("Home: %1").arg(secondReflector));
        // The targets as the grid held them; the copy has no quick select.
        ASSERT_GE(store.FindTarget(QStringLiteral("*") + second), 0);
        EXPECT_EQ(store.targets[store.FindTarget(second)]->GetQSIndex(), 2);
        EXPECT_EQ(store.targets[store.FindTarget(QStringLiteral("*") + second)]->GetQSIndex(), 0);
        EXPECT_EQ(store.GetActiveTargetName(), second);
        EXPECT_GE(store.FindTarget(first), 0);
        EXPECT_EQ(store.currentProfileIndex, profile);
        // The measure button names the target made active in the dialog:
        // it was updated after the store took the targets.
        EXPECT_TRUE(main.GetDlgItemText(CVantorelDlg::IDC_MEASURE)
                        .startsWith(QStringLiteral("Measure: ") + second))
            << main.GetDlgItemText(CVantorelDlg::IDC_MEASURE).toStdString();
    });
}

// The radius is in metres whatever the unit, while the presets come in the display unit: for the
// ball of 0.01905 m, 5.95 in unit 4 (mm) and 0.00595 in unit 2 (metres). An unknown ball, such as
// 0.0127, gets zeros. The last two cases bound the match: 0.4 mm off is still taken for the ball,
// 0.6 mm off is not.
TEST(AddTargetsPresets, TheNestOffsetsFollowTheBallAndTheUnit) {
    const struct {
        int unit;
        double radius;
        DAddTargetsForReflector::NestPresets expected;
    } cases[] = {
        {4, 0.01905, {5.95, 4.0, 5.95, 5.95}},
        {4, 0.00635, {5.65, 4.0, 5.65, 6.35}},
        {4, 0.0127, {0.0, 0.0, 0.0, 0.0}},
        {1, 0.0111125, {0.25, 0.125, 0.25, 0.25}},
        {0, 0.00635, {0.25 / 12, 0.125 / 12, 0.25 / 12, 0.25 / 12}},
        {2, 0.0111125, {0.00595, 0.004, 0.00595, 0.00595}},
        {3, 0.00635, {0.565, 0.4, 0.565, 0.635}},
        {2, 0.01905 + 0.0004, {0.00595, 0.004, 0.00595, 0.00595}},
        {2, 0.01905 + 0.0006, {0.0, 0.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.radius);
        const auto presets = DAddTargetsForReflector::PresetsFor(c.unit, c.radius);
        EXPECT_NEAR(presets.pinPlanar, c.expected.pinPlanar, 1e-12);
        EXPECT_NEAR(presets.pinLateral, c.expected.pinLateral, 1e-12);
        EXPECT_NEAR(presets.planePlanar, c.expected.planePlanar, 1e-12);
        EXPECT_NEAR(presets.edgePlanar, c.expected.edgePlanar, 1e-12);
    }
}

// One reflector of type 1 and one of type 11 show that the type decides the names: "PinNest SMR:
// SMR1" against "PinNest: Scan1". The sizes are typed and shown in millimetres but stored in
// metres.
TEST_F(ReflectorsDialogTest, EveryKindOfTargetIsNamedAndOffsetForItsReflector) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseSim();
        // A setting of the whole program, made before the dialog opens so that the "2" typed later
        // means 0.002 m.
        Units::distunit = 4; // mm
        for (const auto& [name, type] : {std::pair{"SMR1", 1}, std::pair{"Scan1", 11}}) {
            Reflector reflector;
            reflector.name = QString::fromUtf8(name);
            reflector.isMfcr = false;
            reflector.reflectorType = type;
            Box().GetCurrentReflectors()->AddReflector(reflector);
        }
        const int targets = Store().targets.GetSize();
        // Ticks every kind the list names, with a 2 mm custom probe.
        const auto tick = [](const QList<int>& ids) {
            // The list is captured by value, because the script runs later, when the list passed
            // to tick is gone.
            return [ids](Dialog& d) {
                EXPECT_EQ(d.GetDlgItemText(DAddTargetsForReflector::IDC_PIN_PLANAR).toDouble(),
                          5.95);
                EXPECT_EQ(d.GetDlgItemText(DAddTargetsForReflector::IDC_REFLECTOR)
                              .startsWith(QStringLiteral("Reflector: ")),
                          true);
                for (const int id : ids)
                    d.CheckDlgButton(id, 1);
                // The radius is filled in whether or not the custom probe is ticked; it matters
                // just where that kind is in the list.
                d.SetDlgItemText(DAddTargetsForReflector::IDC_PROBE_RADIUS, QStringLiteral("2"));
                d.ClickButton(IDOK);
            };
        };
        const QList<int> all = {
            DAddTargetsForReflector::IDC_SMR_OR_PROBE, DAddTargetsForReflector::IDC_PIN_NEST,
            DAddTargetsForReflector::IDC_PLANE_NEST,   DAddTargetsForReflector::IDC_EDGE_NEST,
            DAddTargetsForReflector::IDC_6MM_PROBE,    DAddTargetsForReflector::IDC_3MM_PROBE,
            DAddTargetsForReflector::IDC_POINT_PROBE,  DAddTargetsForReflector::IDC_CUSTOM_PROBE};
        RunDialog([&](Dlg& d) {
            MeasProfileWrapper& store = *d.WorkingStore();
            // Nothing selected.
            d.ClickButton(Dlg::IDC_ADD_TARGETS);
            EXPECT_EQ(BoxTexts().last(), Tr("Select a Reflector"));
            // The reflector was added with isMfcr false, so its row is in the user's grid.
            d.UserGrid().SetFocusCell(DefinitionRow(d.UserGrid(), QStringLiteral("SMR1")), 1);
            {
                // The script has a block of its own, so it is gone before the next one for the
                // same dialog is set up.
                DialogScript add(DAddTargetsForReflector::IDD, tick(all));
                d.ClickButton(Dlg::IDC_ADD_TARGETS);
                EXPECT_EQ(add.Runs(), 1);
            }
            const QStringList names = {"SMR: SMR1",
                                       "PinNest SMR: SMR1",
                                       "PlaneNest SMR: SMR1",
                                       "EdgeNest SMR: SMR1",
                                       "6mm Probe SMR: SMR1",
                                       "3mm Probe SMR: SMR1",
                                       "Point Probe SMR: SMR1",
                                       "Custom Probe SMR: SMR1"};
            // The new targets are appended in the order of the kinds, so index targets + i belongs
            // to names[i].
            ASSERT_EQ(store.targets.GetSize(), targets + 8);
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(store.targets[targets + i]->name, names[i]);
            const MTarget& pin = *store.targets[targets + 1];
            // The pin nest takes the presets unchanged: 5.95 mm and 4 mm.
            EXPECT_NEAR(pin.extraPlanarOffset, 0.00595, 1e-12);
            EXPECT_NEAR(pin.lateralOffset, 0.004, 1e-12);
            const MTarget& probe6 = *store.targets[targets + 4];
            // A 6 mm probe has a radius of 3 mm, and the ball's radius is taken off: 0.003 -
            // 0.01905 = -0.01605. The lateral offset is the 0.003 itself, while probeRadius
            // remains that of the ball.
            EXPECT_NEAR(probe6.extraPlanarOffset, -0.01605, 1e-12);
            EXPECT_NEAR(probe6.lateralOffset, 0.003, 1e-12);
            EXPECT_NEAR(probe6.probeRadius, 0.01905, 1e-12);
            // The target has its own copy of the reflector, which must not carry an Active mark.
            EXPECT_FALSE(probe6.reflector->isActive);
            const MTarget& custom = *store.targets[targets + 7];
            EXPECT_NEAR(custom.lateralOffset, 0.002, 1e-12);
            // The same rule with the typed radius of 2 mm, giving -0.01705.
            EXPECT_NEAR(custom.extraPlanarOffset, 0.002 - 0.01905, 1e-12);
            EXPECT_EQ(d.TargetGrid().GetRowCount(), 2 + store.targets.GetSize());
            // The same kind again.
            {
                DialogScript again(DAddTargetsForReflector::IDD,
                                   tick({DAddTargetsForReflector::IDC_SMR_OR_PROBE}));
                d.ClickButton(Dlg::IDC_ADD_TARGETS);
            }
            EXPECT_EQ(store.targets[store.targets.GetSize() - 1]->name,
                      QStringLiteral("*SMR: SMR1"));
            // A scan target's names.
            d.UserGrid().SetFocusCell(DefinitionRow(d.UserGrid(), QStringLiteral("Scan1")), 1);
            {
                DialogScript scan(DAddTargetsForReflector::IDD,
                                  tick({DAddTargetsForReflector::IDC_SMR_OR_PROBE,
                                        DAddTargetsForReflector::IDC_PIN_NEST,
                                        DAddTargetsForReflector::IDC_6MM_PROBE}));
                d.ClickButton(Dlg::IDC_ADD_TARGETS);
            }
            // Three kinds were ticked, so the last three targets are the new ones, again in the
            // order of the kinds.
            const int n = store.targets.GetSize();
            EXPECT_EQ(store.targets[n - 3]->name, QStringLiteral("Scan Target: Scan1"));
            EXPECT_EQ(store.targets[n - 2]->name, QStringLiteral("PinNest: Scan1"));
            EXPECT_EQ(store.targets[n - 1]->name, QStringLiteral("6mm Probe: Scan1"));
            // A target copied twice.
            for (int copy = 0; copy < 2; ++copy) {
                // The copy button works on the row in focus, so the original is found and focused
                // again before each copy.
                d.TargetGrid().SetFocusCell(TargetRow(d.TargetGrid(), QStringLiteral("SMR: SMR1")),
                                            1);
                d.ClickButton(Dlg::IDC_COPY_TARGET);
            }
            // "SMR: SMR1" and "*SMR: SMR1" already exist, so the first copy gets two stars and the
            // second three. Both stand behind the n targets counted before.
            EXPECT_EQ(store.targets[n]->name, QStringLiteral("**SMR: SMR1"));
            EXPECT_EQ(store.targets[n + 1]->name, QStringLiteral("***SMR: SMR1"));
        });
    });
}

// Option 0 moves the targets to the new reflector, 1 adds copies of them on it, and 2 leaves them
// alone. Each dialog is cancelled at the end, so all three options start from the same targets.
// The offer is called directly, without running a check first.
TEST_F(ReflectorsDialogTest, TheTargetOptionsAfterACheckReplaceCopyOrLeaveTheTargets) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseSim();
        AddTarget(QStringLiteral("Nest A"), kNest);
        AddTarget(QStringLiteral("Nest B"), kNest);
        for (const int option : {0, 1, 2}) {
            SCOPED_TRACE(option);
            RunDialog([&](Dlg& d) {
                MeasProfileWrapper& store = *d.WorkingStore();
                ReflectorWrapper& library = *d.WorkingLibrary();
                QStringList using15;
                QList<int> indices;
                // Taken before the offer as the expected list, and used again below to see where
                // the targets went.
                store.GetTargetsUsingReflector(kNest, using15, indices);
                const int targets = store.targets.GetSize();
                Reflector checked;
                ASSERT_TRUE(library.GetReflector(kNest, checked));
                // Built as a check would leave it: the old definition with a prefixed name and no
                // longer a maker's one. The index from AddReflector is what the offer gets as the
                // new reflector.
                checked.name = QStringLiteral("IFM chk: ") + kNest;
                checked.isMfcr = false;
                const int added = library.AddReflector(checked);
                QStringList listed;
                DialogScript choose(DTargOptionsForRetroAdd::IDD, [&](Dialog& o) {
                    auto* list = qobject_cast<QListWidget*>(
                        o.GetDlgItem(DTargOptionsForRetroAdd::IDC_TARGET_LIST));
                    for (int i = 0; i < list->count(); ++i)
                        listed << list->item(i)->text();
                    // The options' buttons have consecutive ids, so the option's number added to
                    // the first gives its button.
                    o.CheckRadioButton(DTargOptionsForRetroAdd::IDC_REPLACE,
                                       DTargOptionsForRetroAdd::IDC_DO_NOTHING,
                                       DTargOptionsForRetroAdd::IDC_REPLACE + option);
                    o.ClickButton(IDOK);
                });
                d.OfferTargetOptionsForNewReflector(LastDefinition(library, kNest), added);
                EXPECT_EQ(listed, using15);
                // The choice is also kept in the working store, under the same numbers.
                EXPECT_EQ(store.retroAddTargetOption, option);
                QStringList onNew;
                store.GetTargetsUsingReflector(checked.name, onNew, indices);
                if (option == 0) {
                    // The same names now belong to the new reflector and the total has not
                    // changed, so these are the old targets moved over.
                    EXPECT_EQ(onNew, using15);
                    EXPECT_EQ(store.targets.GetSize(), targets);
                } else if (option == 1) {
                    EXPECT_EQ(onNew.size(), using15.size());
                    // As many targets more as there were on the old reflector, which itself keeps
                    // all of its own.
                    EXPECT_EQ(store.targets.GetSize(), targets + using15.size());
                    QStringList stillOld;
                    store.GetTargetsUsingReflector(kNest, stillOld, indices);
                    EXPECT_EQ(stillOld, using15);
                } else {
                    EXPECT_TRUE(onNew.isEmpty());
                    EXPECT_EQ(store.targets.GetSize(), targets);
                }
            });
        }
        // A reflector no target uses is only reported.
        RunDialog([&](Dlg& d) {
            ReflectorWrapper& library = *d.WorkingLibrary();
            Reflector lone;
            // The variable serves for two definitions. The library keeps its own copy, so the new
            // name below does not touch the first entry, and the message still names "Lone".
            lone.name = QStringLiteral("Lone");
            const int reference = library.AddReflector(lone);
            lone.name = QStringLiteral("IFM chk: Lone");
            const int added = library.AddReflector(lone);
            DialogScript none(DTargOptionsForRetroAdd::IDD, [](Dialog&) {});
            d.OfferTargetOptionsForNewReflector(reference, added);
            // The options must not be offered when there is nothing to apply them to; the box
            // alone is shown.
            EXPECT_EQ(none.Runs(), 0);
            EXPECT_EQ(BoxTexts().last(),
                      QStringLiteral("There are currently no Targets using Reflector Lone.\nYou "
                                     "might want to check Target definitions and change "
                                     "reflectors or add targets."));
        });
    });
}

// Each copy is homed in the nest, so two copies ask twice for the reflector to be placed and send
// two Home commands. The question about the name comes once, for the second copy alone.
TEST_F(ReflectorsDialogTest, CopiesOfTheMakersDefinitionsHomeInTheNestWhereTheTrackerHasOne) {
    RunProgram({}, [&](CVantorelDlg&) {
        ReflectorSim& sim = UseSim();
        RunDialog([&](Dlg& d) {
            const QString copy = QStringLiteral("copy: ") + kNest;
            d.MfcrGrid().SetFocusCell(DefinitionRow(d.MfcrGrid(), kNest), 1);
            d.ClickButton(Dlg::IDC_COPY_MFCR);
            d.ClickButton(Dlg::IDC_COPY_MFCR);
            EXPECT_EQ(d.UserGrid().GetItemText(1, 1), copy);
            EXPECT_EQ(d.UserGrid().GetItemText(2, 1), QStringLiteral("*") + copy);
            EXPECT_EQ(
                BoxTexts().filter(QStringLiteral("A reflector by this name already exists")).size(),
                1);
            EXPECT_EQ(BoxTexts().filter(QStringLiteral("Place ") + kNest).size(), 2);
            EXPECT_EQ(sim.Names().filter(QStringLiteral("Home")).size(), 2);
            // LastDefinition compares the whole name, so this is the first copy and not the one
            // with "*".
            const Reflector& made =
                *d.WorkingLibrary()->GetAt(LastDefinition(*d.WorkingLibrary(), copy));
            // The origin is the last entry of the log, whatever entries stand before it.
            EXPECT_EQ(made.log.GetEntry(made.log.GetCount() - 1).text,
                      QStringLiteral("Created from ") + kNest);
            // A 6D definition is refused before any question.
            const qsizetype asked = boxes.Boxes().size();
            d.MfcrGrid().SetFocusCell(DefinitionRow(d.MfcrGrid(), QStringLiteral("Auto-Probe")), 1);
            d.ClickButton(Dlg::IDC_COPY_MFCR);
            // One box in all: the refusal comes before any question about the nest or the name.
            ASSERT_EQ(boxes.Boxes().size(), asked + 1);
            EXPECT_EQ(BoxTexts().last(), Tr("Cannot make a user defined copy of a 6D retro."));
        });
    });
}

// On these types the copy takes the maker's nest position as it is and no Home is sent. Measuring
// in the nest is refused with a pointer to the copy button.
TEST_F(ReflectorsDialogTest, TrackersWithoutANestCopyWithoutHomingAndMeasureNothingInIt) {
    for (const int type : {9, 12, 15}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(TrackerTraits(type).copiesNestPositionWithoutHoming);
        // The program is started anew for each type, so neither the type nor the definitions carry
        // over.
        RunProgram({}, [&](CVantorelDlg&) {
            ReflectorSim& sim = UseSim(type);
            Reflector maker;
            // Read from the tracker's library before the dialog opens, as the position the copy
            // has to match.
            ASSERT_TRUE(Box().GetCurrentReflectors()->GetReflector(kNest, maker));
            RunDialog([&](Dlg& d) {
                d.MfcrGrid().SetFocusCell(DefinitionRow(d.MfcrGrid(), kNest), 1);
                d.ClickButton(Dlg::IDC_COPY_MFCR);
                const Reflector& made = *d.WorkingLibrary()->GetAt(
                    LastDefinition(*d.WorkingLibrary(), QStringLiteral("copy: ") + kNest));
                EXPECT_TRUE(made.nestPosition.IsEqual(maker.nestPosition, 1e-12));
                EXPECT_TRUE(sim.Names().filter(QStringLiteral("Home")).isEmpty());
                d.ClickButton(Dlg::IDC_MEASURE_IN_NEST);
                EXPECT_EQ(BoxTexts().last(),
                          Tr("Just use the Add:Copy Utility for this tracker type.\n"));
                // The heading and the one copy: the refused measurement has added no row.
                EXPECT_EQ(d.UserGrid().GetRowCount(), 2);
            });
        });
    }
}

// Without an IFM both buttons are refused with the same message, the ADM check included. With one,
// the check belonging to the button opens, and cancelling it adds no definition and shows no box.
TEST_F(ReflectorsDialogTest, TheChecksNeedAnIfmAndACancelledCheckAddsNothing) {
    RunProgram({}, [&](CVantorelDlg&) {
        ReflectorSim& sim = UseSim();
        for (const bool ifm : {false, true}) {
            for (const int button : {Dlg::IDC_IFM_CHECK, Dlg::IDC_ADM_CHECK}) {
                SCOPED_TRACE(testing::Message() << ifm << " " << button);
                // The simulator gives out its own record by reference, so the dialog sees this
                // value when it asks the driver.
                sim.GetTkrSystemInfo().ifmCapable = ifm;
                RunDialog([&](Dlg& d) {
                    const int definitions = d.WorkingLibrary()->GetCount();
                    d.MfcrGrid().SetFocusCell(DefinitionRow(d.MfcrGrid(), kNest), 1);
                    AppLog::TakeRecentLines();
                    const qsizetype asked = boxes.Boxes().size();
                    // Both checks get a script although each button opens one, so a wrong check
                    // would be cancelled too and show in the run count.
                    DialogScript admCheck(DADM::IDD,
                                          [](Dialog& check) { check.ClickButton(IDCANCEL); });
                    DialogScript ifmCheck(DIFM::IDD,
                                          [](Dialog& check) { check.ClickButton(IDCANCEL); });
                    d.ClickButton(button);
                    if (!ifm) {
                        EXPECT_EQ(BoxTexts().last(), Tr("This tracker has no standard IFM."));
                    } else {
                        // The check ran and was cancelled.
                        EXPECT_EQ((button == Dlg::IDC_ADM_CHECK ? admCheck : ifmCheck).Runs(), 1);
                        EXPECT_EQ(boxes.Boxes().size(), asked);
                    }
                    EXPECT_EQ(d.WorkingLibrary()->GetCount(), definitions);
                    EXPECT_EQ(d.UserGrid().GetRowCount(), 1);
                });
            }
        }
    });
}

TEST_F(ReflectorsDialogTest, AnAppliedIFMCheckOfAMakersDefinitionAddsItsCopy) {
    RunProgram({}, [&](CVantorelDlg&) {
        ReflectorSim& sim = UseSim();
        sim.GetTkrSystemInfo().ifmCapable = true;
        RunDialog([&](Dlg& d) {
            const int definitions = d.WorkingLibrary()->GetCount();
            d.MfcrGrid().SetFocusCell(DefinitionRow(d.MfcrGrid(), kNest), 1);
            // The distance is typed in the unit displayed and stored in metres as the x of the
            // nest position: with millimetres, 8 becomes 0.008.
            DialogScript ifmCheck(DIFM::IDD, [](Dialog& check) {
                check.SetDlgItemText(DIFM::IDC_DISTANCE, QStringLiteral("8"));
                check.ClickButton(IDOK);
            });
            // Targets may be using this reflector, in which case the options are offered after the
            // check. The script cancels them, so the dialog is not left waiting.
            DialogScript options(DTargOptionsForRetroAdd::IDD,
                                 [](Dialog& o) { o.ClickButton(IDCANCEL); });
            d.ClickButton(Dlg::IDC_IFM_CHECK);
            EXPECT_EQ(ifmCheck.Runs(), 1);
            ASSERT_EQ(d.WorkingLibrary()->GetCount(), definitions + 1);
            const int index =
                LastDefinition(*d.WorkingLibrary(), QStringLiteral("IFM chk: ") + kNest);
            ASSERT_GE(index, 0);
            const Reflector& made = *d.WorkingLibrary()->GetAt(index);
            // The copy of a maker's definition must count as a user's one, or it would be listed
            // among the maker's.
            EXPECT_FALSE(made.IsMfcrDef());
            EXPECT_NEAR(made.nestPosition.x, 8.0 * Units::MetersPerUnit(Units::distunit), 1e-12);
        });
    });
}

TEST_F(ReflectorsDialogTest, ReloadNamesNoTargetsAndNoChangesNothing) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseSim();
        QStringList mfcr;
        Box().GetCurrentReflectors()->GetMfcrDefNames(mfcr);
        // With no target on a maker's reflector there is also no profile using such a target, so
        // both lists in the question read "None".
        Store().RemoveTargetsOfReflectors(mfcr);
        // Answers No to the question and keeps its own record of boxes, from which the text is
        // read.
        MessageBoxScript no({IDNO});
        RunDialog([&](Dlg& d) {
            const int definitions = d.WorkingLibrary()->GetCount();
            const int targets = d.TargetGrid().GetRowCount();
            d.ClickButton(Dlg::IDC_RELOAD);
            ASSERT_EQ(no.Boxes().size(), 1);
            EXPECT_EQ(no.Boxes()[0].text,
                      Tr("The following Targets are using Mfcr Defined Reflectors") +
                          QStringLiteral(":\n  None\n") +
                          Tr("The following Measurement Profiles are using one of the above "
                             "Targets") +
                          QStringLiteral(":\n  None\n") +
                          Tr("Any of these Targets and Profiles will be removed if\ntheir "
                             "Reflector/Probe definitions no longer exist.") +
                          QStringLiteral("\n\n") +
                          Tr("NOTE: This operation cannot be undone with 'Cancel'.") +
                          QStringLiteral("\n") + Tr("Continue?"));
            // After No, neither the library nor the rows of the target grid may have changed.
            EXPECT_EQ(d.WorkingLibrary()->GetCount(), definitions);
            EXPECT_EQ(d.TargetGrid().GetRowCount(), targets);
        });
    });
}

// The dialog must go by the modifiers that come with the Q itself. In the second case it has seen
// Ctrl go down but not up, as the release went to the main window, so a remembered state would end
// the program on a plain Q.
TEST_F(ReflectorsDialogTest, CtrlQEndsTheProgramOnlyWithCtrlHeldOnTheKey) {
    RunProgram({}, [&](CVantorelDlg& main) {
        const struct {
            const char* what;
            bool ctrlReleasedElsewhere;
            Qt::KeyboardModifiers modifiers;
            bool quits;
        } cases[] = {
            {"Ctrl held", false, Qt::ControlModifier, true},
            {"plain Q after a Ctrl released elsewhere", true, Qt::NoModifier, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            RunDialog([&](Dlg& d) {
                QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
                QCoreApplication::sendEvent(&d, &ctrl);
                if (c.ctrlReleasedElsewhere) {
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
                    QCoreApplication::sendEvent(&main, &release);
                }
                QKeyEvent q(QEvent::KeyRelease, Qt::Key_Q, c.modifiers);
                // Sent to the grid inside the dialog, where the focus usually is, so the key has
                // to be noticed from there as well.
                QCoreApplication::sendEvent(&d.TargetGrid(), &q);
                EXPECT_EQ(QuitMessagePosted(), c.quits);
                // The test goes on: the posted quit is taken back before
                // it ends anything.
                ResetQuitMessage();
                d.ClickButton(IDCANCEL);
            });
        }
    });
}

// The dialog opens once even with an active target. If there is still none when it closes, one
// message follows and the dialog opens a second time. After that it is not asked again, although
// the second run is cancelled too.
TEST_F(ReflectorsDialogTest, EnsuringAnActiveTargetAsksOnceMore) {
    const struct {
        bool active;
        int runs;
    } cases[] = {{true, 1}, {false, 2}};
    RunProgram({}, [&](CVantorelDlg&) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.active);
            // Sets the marks directly on the targets: the first one alone in the first case, none
            // in the second.
            for (int i = 0; i < Store().targets.GetSize(); ++i)
                Store().targets[i]->active = c.active && i == 0;
            DialogScript cancel(Dlg::IDD, [](Dialog& d) { d.ClickButton(IDCANCEL); });
            const qsizetype asked =
                BoxTexts().filter(Tr("You must set an Active Target...")).size();
            VantorelApp::Link()->EnsureActiveTarget();
            EXPECT_EQ(cancel.Runs(), c.runs);
            // One message less than there are runs: none for a single run, one for two.
            EXPECT_EQ(BoxTexts().filter(Tr("You must set an Active Target...")).size(),
                      asked + (c.runs - 1));
        }
    });
}

// The size is saved under the dialog's own key before it opens, and the dialog must take it over.
// Then every control has to be visible, inside the dialog and clear of the others.
TEST_F(ReflectorsDialogTest, TheDialogAtItsRestoredSizeShowsEveryControl) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseSim();
        MeasProfileWrapper& store = Store();
        // TakeAt hands the target over without deleting it, so the caller does. Taking from the
        // end leaves the first three in place.
        while (store.targets.GetSize() > 3)
            delete store.targets.TakeAt(store.targets.GetSize() - 1);
        ASSERT_EQ(store.targets.GetSize(), 3);
        // A plain widget that is never shown; it just carries the position and size to be saved.
        QWidget size;
        size.setGeometry(40, 40, 1280, 760);
        SaveWindowRect(size, QString::fromLatin1(Dlg::kPersistKey));
        RunDialog([&](Dlg& d) {
            d.ClickButton(Dlg::IDC_MEASURE_IN_NEST);
            d.ClickButton(Dlg::IDC_MEASURE_IN_NEST);
            // Lets the pending layout and painting finish before sizes and positions are read.
            QCoreApplication::processEvents();
            EXPECT_EQ(d.size(), QSize(1280, 760));
            EXPECT_EQ(d.TargetGrid().GetRowHeight(0), 38);
            const QList<int> ids = {Dlg::IDC_MFCR_GRID,
                                    Dlg::IDC_USER_GRID,
                                    Dlg::IDC_TARGET_GRID,
                                    Dlg::IDC_RELOAD,
                                    Dlg::IDC_COPY_MFCR,
                                    Dlg::IDC_MEASURE_IN_NEST,
                                    Dlg::IDC_IFM_CHECK,
                                    Dlg::IDC_ADM_CHECK,
                                    Dlg::IDC_ADD_TARGETS,
                                    Dlg::IDC_COPY_TARGET,
                                    Dlg::IDC_HELP_NOTES,
                                    Dlg::IDC_STATUS,
                                    IDOK,
                                    IDCANCEL};
            QList<QRect> rects;
            for (const int id : ids) {
                QWidget* control = d.GetDlgItem(id);
                ASSERT_NE(control, nullptr) << id;
                EXPECT_TRUE(control->isVisible()) << id;
                // A control may sit in a container inside the dialog, so its corner is converted
                // to the dialog's coordinates before rectangles are compared.
                const QRect rect(control->mapTo(&d, QPoint(0, 0)), control->size());
                EXPECT_TRUE(d.rect().contains(rect)) << id;
                // Compares with the controls already accepted, so each pair is looked at once.
                // rects and ids run in step, which lets ids[i] name the other control.
                for (int i = 0; i < rects.size(); ++i)
                    EXPECT_FALSE(rects[i].intersects(rect)) << id << " and " << ids[i];
                rects.append(rect);
            }
            // The picture goes into a folder beside the one the test program is in, independent of
            // the working directory. mkpath also succeeds when the folder exists.
            const QString folder = QDir(QCoreApplication::applicationDirPath())
                                       .absoluteFilePath(QStringLiteral("../test-output"));
            ASSERT_TRUE(QDir().mkpath(folder));
            EXPECT_TRUE(d.grab().save(folder + QStringLiteral("/reflectors-and-targets.png")));
        });
    });
}

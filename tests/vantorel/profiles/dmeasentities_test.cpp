// The profile editor with the program running against the host emulator:
// the store's grids and openers, the save table, the rows' commands with
// the host answering over loopback, and the two small dialogs.
#include "framework/grid/gridtypes.h"
#include "framework/log.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mperimeterscan.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "ostwick/geomtriggerdlg.h"
#include "plimbar/dfitprofiledlg.h"
#include "plimbar/dfitprofilemanagerdlg.h"
#include "plimbar/gfitprofilewrapper.h"
#include "profilemaking.h"
#include "support/operatorinput.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/ulvoprogress.h"
#include "vantorel/app/dnamedlg.h"
#include "vantorel/app/mainwindowtestkit.h"
#include "vantorel/app/strippictures.h"
#include "vantorel/profiles/dmeasentities.h"
#include "vantorel/profiles/doffsetframe.h"
#include "vantorel/profiles/dprojectionplaneoptions.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <tuple>

using namespace apptest;

namespace {

// The row of the grid whose label is the text, -1 when none is.
int RowOf(const CGridCtrl& grid, const QString& label) {
    // The search starts below the fixed rows, so a heading with the same text is not found. The
    // text must match column 0 exactly, and the first of two equal labels wins. Rows move when a
    // grid changes, so look the row up again rather than keep it.
    for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
        if (grid.GetItemText(row, 0) == label)
            return row;
    return -1;
}

// A key the operator presses in the window.
void Press(QWidget& window, Qt::Key key) {
    // sendEvent delivers the key before it returns, so a test can check the effect on its next
    // line without running the event loop. Only the press is sent, no release follows.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
}

// Only visible editors count. An editor that has been closed but still waits for its deferred
// deletion is among the top-level widgets, yet it is hidden and so adds nothing.
int EditorCount() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<DMeasEntities*>(widget) && widget->isVisible())
            ++count;
    return count;
}

// Each test passes its body to RunProgram as a lambda. An ASSERT_ that fails there leaves the
// lambda only, not the whole test function, so checks that depend on each other have to stay in
// the same lambda.
class ProfileEditorTest : public MainWindowTest {
protected:
    // The catalogue gets the acquisition and operation, the store a profile
    // made of them, which becomes current. Its index.
    static int UseProfile(const QString& name, const MAcquisition& acquisition,
                          MOperation& operation) {
        // The profile is built from the same acquisition and operation that went into the
        // catalogue, so the names in the profile match catalogue entries. The current index is set
        // last, and it has to be set before OpenEditor because the editor works on the current
        // profile.
        MeasProfileWrapper& store = Store();
        store.AddAcquisition(acquisition);
        store.AddOperation(operation, false);
        const int index = store.AddProfile(MakeProfile(name, acquisition, operation));
        store.currentProfileIndex = index;
        return index;
    }
    static DMeasEntities& OpenEditor() {
        // These are EXPECT_ checks because ASSERT_ needs a function that returns nothing, and this
        // one returns a reference. The store keeps the editor; tests close it themselves.
        EXPECT_TRUE(Store().PopProfileEditor());
        DMeasEntities* editor = Store().Editor();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    // The notification goes straight to the grid's parent, so no mouse position matters. Column 0
    // is the label and column 1 the value; the code tells a left click from a right click, and the
    // two lead to different commands. A missing label ends this helper only, and the calling test
    // goes on after the recorded failure.
    static void Click(CGridCtrl& grid, const QString& label, int column = 0, int code = NM_CLICK) {
        const int row = RowOf(grid, label);
        ASSERT_GE(row, 0) << label.toStdString();
        grid.PubSendMessageToParent(row, column, code);
    }
    // The host answers a request of the class with the packet text.
    void Answer(const QString& request, const QString& answer) {
        // The answer has to be set before the click that sends the request, because the click
        // waits for it. Setting the same request class again changes what later requests get,
        // which the edge plane test uses to offer a second plane.
        QString error;
        ASSERT_TRUE(host->sim->SetAnswer(request, answer, &error)) << error.toStdString();
    }
    static QString PlaneAnswer(const QString& name) {
        // Read in rows of four, the frame has an identity rotation and the translation 5, 6, 7 in
        // its last column. Tests tell planes apart by name, so one frame serves them all.
        return QStringLiteral("VXIPGeomPlane name=\"%1\" frame=[1,0,0,5,0,1,0,6,0,0,1,7,0,0,0,1]")
            .arg(name);
    }
};

// The flag and the target's name disagree on purpose here, so the test shows which of the two
// decides the choice, first with the flag set and then with it cleared.
TEST_F(ProfileEditorTest, TheProfileGridShowsActiveAndTheApplyTakesEveryProfileBack) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.targets.GetSize(), 1);
        // A profile measuring with its own target, whose name a target has,
        // still shows "Active" while its flag is set.
        MSinglePt single;
        MSendPoints send;
        const int index = UseProfile(QStringLiteral("Own Target"), single, send);
        // The borrowed name makes a lookup among the targets succeed. Without it, "Active" could
        // be shown just because no target matched.
        store.profiles[index]->GetTarg()->name = store.targets[0]->name;
        store.profiles[index]->activeTarget = true;
        CGridCtrl grid;
        ASSERT_TRUE(store.BuildProfileGrid(grid, 1, 0));
        // Value 0 is the "Active" entry, so a value of 0 does not mean the first target of the
        // store.
        EXPECT_EQ(store.profiles[index]->targetChoice.GetValue(), 0);
        EXPECT_EQ(store.profiles[index]->targetChoice.GetValAsString(), QStringLiteral("Active"));
        store.profiles[index]->activeTarget = false;
        // The choice is worked out while the grid is built, so changing the flag shows only after
        // another build.
        ASSERT_TRUE(store.BuildProfileGrid(grid, 1, 0));
        EXPECT_EQ(store.profiles[index]->targetChoice.GetValAsString(), store.targets[0]->name);
        // UseProfile has just appended the acquisition, so it is the last in the catalogue. The
        // acquisition choice is that plain index, with no extra entry in front.
        EXPECT_EQ(store.profiles[index]->acquisitionChoice.GetValue(),
                  store.acquisitions.GetSize() - 1);
        // Taking the grid back sets every profile's flag.
        for (int p = 0; p < store.profiles.GetSize(); ++p)
            store.profiles[p]->activeTarget = false;
        // The grid was last built while this profile showed a target's name, and all flags were
        // cleared after that. Applying it still has to set every flag, so the flags cannot come
        // from what the grid was built with.
        ASSERT_TRUE(store.ApplyProfileGrid(grid));
        for (int p = 0; p < store.profiles.GetSize(); ++p)
            EXPECT_TRUE(store.profiles[p]->activeTarget) << p;
    });
}

TEST_F(ProfileEditorTest, ATargetWhoseReflectorWentKeepsItsReflectorChoice) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.targets.GetSize(), 2);
        CGridCtrl grid;
        ASSERT_TRUE(store.BuildTargetGrid(grid));
        // The reference is kept over the second build, which works as long as the build changes
        // the target in place and does not replace it.
        MTarget& target = *store.targets[1];
        const int before = target.reflectorName.GetValue();
        // No reflector has this name, so the second build cannot find a match. The choice then has
        // to keep the value of the first build and not fall back to another reflector.
        target.reflector->name = QStringLiteral("No Such Reflector");
        ASSERT_TRUE(store.BuildTargetGrid(grid));
        EXPECT_EQ(target.reflectorName.GetValue(), before);
        // The target without a matching reflector keeps its row too. The grid has two rows more
        // than there are targets, so two targets give four rows.
        EXPECT_EQ(grid.GetRowCount(), 2 + store.targets.GetSize());
    });
}

TEST_F(ProfileEditorTest, TheViewCommandOpensOneEditorAndEscClosesItWithoutSaving) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        MStablePt stable;
        MSendPoints send;
        UseProfile(QStringLiteral("Fast Pt"), stable, send);
        const int acquisitions = Store().acquisitions.GetSize();
        // The command opens the editor and the call after it asks for it again. Both report
        // success, but the second has to bring up the existing window, which the count of one
        // proves.
        EXPECT_TRUE(dialog.RunCommand(CVantorelDlg::ID_TB_VIEW_PROFILE));
        EXPECT_TRUE(Store().PopProfileEditor());
        EXPECT_EQ(EditorCount(), 1);
        DMeasEntities& editor = *Store().Editor();
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Meas Profile Parameters"));
        // The lists show the pictures the main window draws for the same indexes.
        for (auto [id, strip, count] :
             {std::tuple{int(DMeasEntities::IDC_ACQUISITION_COMBO), StripPictures::kAcquisitions,
                         Store().acquisitions.GetSize()},
              std::tuple{int(DMeasEntities::IDC_OPERATION_COMBO), StripPictures::kOperations,
                         Store().operations.GetSize()}}) {
            // Each list must have one item for each catalogue entry, in catalogue order, because
            // the item index is used as the catalogue index everywhere else.
            auto* list = qobject_cast<QComboBox*>(editor.GetDlgItem(id));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), count);
            for (int i = 0; i < count; ++i) {
                // The picture is chosen by the entry's own image index, not by its place in the
                // list. Two entries of the same kind can therefore show the same picture.
                const int image = id == DMeasEntities::IDC_ACQUISITION_COMBO
                                      ? Store().acquisitions.GetAt(i)->GetImageIndex()
                                      : Store().operations.GetAt(i)->GetImageIndex();
                // The pictures are compared as images because QPixmap has no comparison of its
                // own. The icon is asked for the expected picture's size so that no scaling makes
                // them differ.
                const QPixmap expected = StripPictures::Picture(strip, 20, image);
                EXPECT_EQ(list->itemIcon(i).pixmap(expected.size()).toImage(), expected.toImage())
                    << i;
            }
        }
        // Enter does nothing.
        Press(editor, Qt::Key_Return);
        EXPECT_EQ(EditorCount(), 1);
        // The guard is made while the editor still lives; it turns null when the widget is
        // destroyed, which the plain reference could not tell.
        QPointer<DMeasEntities> guard(&editor);
        // Esc is the dialog's cancel command (the program's key filter
        // takes the key itself first, to stop a running process).
        editor.reject();
        EXPECT_EQ(Store().Editor(), nullptr);
        // The store forgets the editor as soon as it closes, but the widget itself waits for a
        // deferred delete. This call carries out that delete now, since the test does not return
        // to the event loop before it checks the guard.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(Store().acquisitions.GetSize(), acquisitions);
    });
}

// Values typed in the open editor count for a measurement before they are saved. The test changes
// one value in a grid and one in a plain field, asks the store for both, then checks that the
// catalogue did not change.
TEST_F(ProfileEditorTest, AHostMeasurementTakesTheEditorsUnsavedValues) {
    RunProgram({}, [&](CVantorelDlg&) {
        MSinglePt single;
        MSendPoints send;
        UseProfile(QStringLiteral("Edited"), single, send);
        DMeasEntities& editor = OpenEditor();
        editor.SetDlgItemText(DMeasEntities::IDC_ITERATIONS, QStringLiteral("7"));
        CGridCtrl& grid = editor.AcquisitionGrid();
        // The label comes from the parameter itself, so the test still finds the row if the
        // wording changes.
        const int row = RowOf(grid, single.samplesPerPt.GetName());
        ASSERT_GE(row, 0);
        grid.SetItemText(row, 1, QStringLiteral("42"));
        // The caller owns the acquisition returned here. It is an object of its own with the
        // editor's values laid in, which is why 42 shows up in it and not in the catalogue entry.
        const std::unique_ptr<MAcquisition> used(Store().GetCurrentAcquisition());
        EXPECT_EQ(used->samplesPerPt.GetValue(), 42);
        EXPECT_EQ(Store().GetCurrentIterations(), 7);
        // The stored entry is unchanged until saved.
        EXPECT_NE(Store().acquisitions[editor.selectedAcquisition]->samplesPerPt.GetValue(), 42);
        editor.close();
    });
}

// Three saves are compared: one that makes new entries, one that overwrites entries with a single
// user, and one whose entries have two users and therefore asks first.
TEST_F(ProfileEditorTest, SaveNamesTheEntryAfterTypeAndProfileAndAsksOnlyForSharedEntries) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        MStablePt stable;
        MMakePlane plane;
        const int fast = UseProfile(QStringLiteral("Fast Pt"), stable, plane);
        DMeasEntities& editor = OpenEditor();
        VirtualClock clock;
        ASSERT_TRUE(editor.ClickButton(DMeasEntities::IDC_SAVE));
        // The name is the type's text, a space and the profile's name: "Stable Point" and "Fast
        // Pt" give "Stable Point Fast Pt", and the operation becomes "Plane Fast Pt" in the same
        // way. The profile and the editor's selection both move to the saved entry.
        const int saved = store.FindAcquisition(QStringLiteral("Stable Point Fast Pt"));
        ASSERT_GE(saved, 0);
        EXPECT_EQ(editor.selectedAcquisition, saved);
        EXPECT_EQ(store.profiles[fast]->GetAc()->name, QStringLiteral("Stable Point Fast Pt"));
        EXPECT_EQ(store.profiles[fast]->GetOp()->name, QStringLiteral("Plane Fast Pt"));
        // The second save finds the name and one profile using it: no question.
        const int acquisitions = store.acquisitions.GetSize();
        ASSERT_TRUE(editor.ClickButton(DMeasEntities::IDC_SAVE));
        EXPECT_EQ(store.acquisitions.GetSize(), acquisitions);
        EXPECT_TRUE(boxes.Boxes().isEmpty());

        // A second profile on the same entries: the question names both,
        // and No restores the grid and saves nothing.
        store.AddProfile(MakeProfile(QStringLiteral("Other"), *store.profiles[fast]->GetAc(),
                                     *store.profiles[fast]->GetOp()));
        CGridCtrl& grid = editor.AcquisitionGrid();
        const int row = RowOf(grid, stable.samplesPerPt.GetName());
        // The cell is read before the edit because a No has to bring back exactly this text.
        const QString stored = grid.GetItemText(row, 1);
        grid.SetItemText(row, 1, QStringLiteral("99"));
        // The answer is planned before the click, since the box opens and is answered while the
        // click is still running.
        boxes.Plan(IDNO);
        ASSERT_TRUE(editor.ClickButton(DMeasEntities::IDC_SAVE));
        ASSERT_EQ(boxes.Boxes().size(), 1);
        // The box gives each profile a line of its own, indented by two spaces. Matching the
        // indent and the line break keeps the name from being found inside some other text.
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("  Fast Pt\n")));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("  Other\n")));
        EXPECT_EQ(grid.GetItemText(row, 1), stored);
        EXPECT_NE(store.acquisitions[saved]->samplesPerPt.GetValue(), 99);
        editor.close();
    });
}

// Here the operation only sends points. Save makes "Discrete Point Sender" for the acquisition,
// while the operation gets no composed name: the number of operations and the name in the profile
// stay as they were.
TEST_F(ProfileEditorTest, SaveWithASendOperationSavesTheAcquisitionOnly) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        MSinglePt single;
        MSendPoints send;
        const int index = UseProfile(QStringLiteral("Sender"), single, send);
        const int operations = store.operations.GetSize();
        DMeasEntities& editor = OpenEditor();
        VirtualClock clock;
        ASSERT_TRUE(editor.ClickButton(DMeasEntities::IDC_SAVE));
        EXPECT_GE(store.FindAcquisition(QStringLiteral("Discrete Point Sender")), 0);
        EXPECT_EQ(store.operations.GetSize(), operations);
        EXPECT_EQ(store.profiles[index]->GetOp()->name, send.name);
        editor.close();
    });
}

// Each of the three names is checked for clashes by itself. "My Profile" is taken, so the profile
// becomes "My Profile*". "Stable Point My Profile*" is taken as well and gets a second asterisk,
// while "Plane My Profile*" is free and stays. The entries can thus carry more asterisks than the
// profile.
TEST_F(ProfileEditorTest, SaveAsMakesANewProfileWithAsterisksOnClashes) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        MStablePt stable;
        MMakePlane plane;
        UseProfile(QStringLiteral("My Profile"), stable, plane);
        // The composed acquisition name exists already.
        MStablePt clash;
        clash.name = QStringLiteral("Stable Point My Profile*");
        store.AddAcquisition(clash);
        DMeasEntities& editor = OpenEditor();
        // The script answers the name dialog when it opens, so it has to exist before the button
        // is clicked. The name is left empty on purpose: the new name is then made from the
        // current profile's name.
        DialogScript name(DNameDlg::IDD, [](Dialog& dialog) {
            dialog.SetDlgItemText(DNameDlg::IDC_NAME, QString());
            dialog.ClickButton(IDOK);
        });
        const int profiles = store.profiles.GetSize();
        ASSERT_TRUE(editor.ClickButton(DMeasEntities::IDC_SAVE_AS));
        EXPECT_EQ(name.Runs(), 1);
        ASSERT_EQ(store.profiles.GetSize(), profiles + 1);
        // Save As makes the new profile current, so the current index leads to it.
        const MProfile& made = *store.profiles[store.currentProfileIndex];
        EXPECT_EQ(made.name, QStringLiteral("My Profile*"));
        EXPECT_EQ(made.GetAc()->name, QStringLiteral("Stable Point My Profile**"));
        EXPECT_EQ(made.GetOp()->name, QStringLiteral("Plane My Profile*"));
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        editor.close();
    });
}

TEST_F(ProfileEditorTest, TheProfilesDialogFlagRefusesBothSaves) {
    RunProgram({}, [&](CVantorelDlg&) {
        MStablePt stable;
        MSendPoints send;
        UseProfile(QStringLiteral("Refused"), stable, send);
        DMeasEntities& editor = OpenEditor();
        // The flag on the store is what the editor looks at, so the test sets it without opening
        // the other dialog. Each of the two buttons then shows one box, and neither adds an
        // acquisition.
        Store().profilesDialogOpen = true;
        const int acquisitions = Store().acquisitions.GetSize();
        ASSERT_TRUE(editor.ClickButton(DMeasEntities::IDC_SAVE));
        ASSERT_TRUE(editor.ClickButton(DMeasEntities::IDC_SAVE_AS));
        ASSERT_EQ(boxes.Boxes().size(), 2);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  QStringLiteral("You must close the Manage Profiles dialog first."));
        EXPECT_EQ(Store().acquisitions.GetSize(), acquisitions);
        Store().profilesDialogOpen = false;
        editor.close();
    });
}

// A tracker that measures discrete points on its controller only.
class ControllerOnlySim : public WindowSim {
public:
    using WindowSim::WindowSim;
    bool HasDiscreteMeasurementOnController() override { return true; }
    bool CanOnlyDoDiscreteMeasurementOnController() override { return true; }
};

TEST_F(ProfileEditorTest, ATrackerSamplingOnlyOnTheControllerTurnsTheCatalogueCellOn) {
    RunProgram({}, [&](CVantorelDlg&) {
        TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
        ControllerOnlySim* sim = nullptr;
        // ReplaceDriver calls the factory before it returns, which is why sim can be used right
        // after. The wrapper is given the driver, and the test keeps a plain pointer only to start
        // it and never deletes it. The driver is in place before the editor opens, so the editor
        // sees its abilities from the start.
        ASSERT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                sim = new ControllerOnlySim(callback, false);
                return sim;
            },
            wrapper.GetTrackerType()));
        sim->StartTracker();
        MStablePt stable;
        MSendPoints send;
        UseProfile(QStringLiteral("Controller"), stable, send);
        MSinglePt single;
        single.name = QStringLiteral("Single Off");
        // The entry is stored with the option off, and the current profile uses another
        // acquisition. Picking this entry in the list is therefore a real change of selection, and
        // the option can only come on through that.
        single.sampleOnController.SetValue(false);
        Store().AddAcquisition(single);
        DMeasEntities& editor = OpenEditor();
        VirtualClock clock;
        const int index = Store().acquisitions.GetSize() - 1;
        ASSERT_TRUE(editor.SelectComboItem(DMeasEntities::IDC_ACQUISITION_COMBO, index));
        EXPECT_EQ(editor.selectedAcquisition, index);
        // The value is read from the catalogue, not from the grid: picking the entry changes the
        // stored one without a save.
        EXPECT_TRUE(Store().acquisitions[index]->sampleOnController.GetValue());
        EXPECT_EQ(editor.GetDlgItemText(DMeasEntities::IDC_SAVE), QStringLiteral("Save"));
        EXPECT_EQ(editor.GetDlgItemText(DMeasEntities::IDC_SAVE_AS), QStringLiteral("Save As..."));
        editor.close();
    });
}

TEST_F(ProfileEditorTest, EdgePlaneTakesTheHostsPlaneUnlessCancelled) {
    RunProgram({}, [&](CVantorelDlg&) {
        MEdgePoints edge;
        MSendPoints send;
        UseProfile(QStringLiteral("Edges"), edge, send);
        DMeasEntities& editor = OpenEditor();
        VirtualClock clock(50);
        // Each tick of the virtual clock makes the simulated host send a heartbeat, so heartbeats
        // keep arriving while the editor waits for its answer. The same line stands in the other
        // tests that ask the host for something.
        clock.onTick = [this](quint32) { host->sim->SendHeartbeat(); };
        Answer(QStringLiteral("VXIPRequestObject"), PlaneAnswer(QStringLiteral("Edge A")));
        Click(editor.AcquisitionGrid(), QStringLiteral("Edge Plane"));
        // The plane goes into the catalogue entry at once, without a save, and the grid's cell
        // shows its name.
        MAcquisition& entry = *Store().acquisitions[editor.selectedAcquisition];
        EXPECT_EQ(entry.projectionPlane.GetHostPlaneName(), QStringLiteral("Edge A"));
        const int row = RowOf(editor.AcquisitionGrid(), QStringLiteral("Edge Plane"));
        EXPECT_EQ(editor.AcquisitionGrid().GetItemText(row, 1), QStringLiteral("Edge A"));
        // Stopped in the progress window: the plane stays.
        Answer(QStringLiteral("VXIPRequestObject"), PlaneAnswer(QStringLiteral("Edge B")));
        // The script presses Stop when the progress window appears. The host now offers "Edge B",
        // so if the cancelled request were still taken, the name would change and the test would
        // see it.
        DialogScript stop(UlvoProgress::IDD,
                          [](Dialog& window) { window.ClickButton(UlvoProgress::IDC_STOP); });
        Click(editor.AcquisitionGrid(), QStringLiteral("Edge Plane"));
        EXPECT_EQ(entry.projectionPlane.GetHostPlaneName(), QStringLiteral("Edge A"));
        editor.close();
    });
}

TEST_F(ProfileEditorTest, PerimeterPointsAddARegionAndClosingMeanwhileCrashesNothing) {
    RunProgram({}, [&](CVantorelDlg&) {
        MPerimeterScan scan;
        MSendPoints send;
        UseProfile(QStringLiteral("Perimeters"), scan, send);
        DMeasEntities& editor = OpenEditor();
        const int entryIndex = editor.selectedAcquisition;
        // The entry belongs to the store, not to the editor. That is why this reference can still
        // be read after the editor has been closed.
        MAcquisition& entry = *Store().acquisitions[entryIndex];
        VirtualClock clock(50);
        clock.onTick = [this](quint32) { host->sim->SendHeartbeat(); };
        Answer(QStringLiteral("VXIPRequestPoints"),
               QStringLiteral("VXIPRequestPoints points=[[100,0,0],[100,10,0],[100,10,10]]"));
        // Counts are compared with this start value. The three points of one answer make a single
        // region, so the count grows by one and not by three.
        const int before = entry.scanRegions.GetRegionCount();
        Click(editor.AcquisitionGrid(), QStringLiteral("Add Perimeter(s)-VX Pts"));
        EXPECT_EQ(entry.scanRegions.GetRegionCount(), before + 1);
        // While the editor is open the store's scan regions are the entry's.
        ScanRegions regions;
        ASSERT_TRUE(Store().GetCurrentScanRegions(regions));
        EXPECT_EQ(regions.GetRegionCount(), before + 1);
        // Writing an empty set through the store must empty the entry itself, which shows that
        // both names lead to the same regions while the editor is open.
        ASSERT_TRUE(Store().SetCurrentScanRegions(ScanRegions()));
        EXPECT_EQ(entry.scanRegions.GetRegionCount(), 0);
        // The regions are put back so that the next answer has before + 1 regions to add to, which
        // gives the before + 2 checked at the end.
        ASSERT_TRUE(Store().SetCurrentScanRegions(regions));
        // The operator closes the editor while the host has not answered;
        // the answer still lands in the catalogue entry.
        QPointer<DMeasEntities> guard(&editor);
        DialogScript closeEditor(UlvoProgress::IDD, [&](Dialog&) {
            if (guard)
                guard->close();
        });
        // The editor is closed from inside this click, while its own handler is still waiting for
        // the host. The widget has to outlive that handler, so its deletion is deferred and only
        // carried out further down.
        Click(editor.AcquisitionGrid(), QStringLiteral("Add Perimeter(s)-VX Pts"));
        EXPECT_EQ(closeEditor.Runs(), 1);
        EXPECT_EQ(entry.scanRegions.GetRegionCount(), before + 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(Store().Editor(), nullptr);
    });
}

// A tracker that stands 100 inches away.
class HundredInchSim : public WindowSim {
public:
    using WindowSim::WindowSim;
    bool PollPosition(Vector& dhv, bool) override {
        // 100 inches are 100 × 0.0254 = 2.54 metres. The distance is the first component, and it
        // is the only one the test uses.
        dhv = Vector(2.54, 180.0, 90.0);
        return true;
    }
};

TEST_F(ProfileEditorTest, ADistanceLabelPollsTheTrackerInTheCurrentUnit) {
    RunProgram({}, [&](CVantorelDlg&) {
        TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
        HundredInchSim* sim = nullptr;
        ASSERT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                sim = new HundredInchSim(callback, false);
                return sim;
            },
            wrapper.GetTrackerType()));
        sim->StartTracker();
        // The unit is shared by the whole program, so the test keeps the old one and sets it back
        // before it ends.
        const int unit = Units::distunit;
        Units::distunit = 2; // m
        MLineScan scan;
        scan.minDistance.SetValue(0.5);
        MSendPoints send;
        UseProfile(QStringLiteral("Lines"), scan, send);
        DMeasEntities& editor = OpenEditor();
        // The value is fetched from the store on every call, so it is never an old copy. The cast
        // holds because the selected acquisition is the line scan added above.
        const auto stored = [&] {
            return static_cast<MLineScan*>(Store().acquisitions[editor.selectedAcquisition])
                ->minDistance.GetValue();
        };
        const QString label = scan.minDistance.GetName();
        // A click on the value column must not poll the tracker, or the operator could not edit
        // the cell without losing the number. Only the label polls, as the next click shows.
        Click(editor.AcquisitionGrid(), label, 1);
        EXPECT_EQ(stored(), 0.5);
        Click(editor.AcquisitionGrid(), label, 0);
        EXPECT_NEAR(stored(), 2.54, 1e-6);
        // Printing with six decimals is a little stricter than the tolerance above: an error of
        // half a millionth or more would already show in the last digit.
        EXPECT_EQ(QString::asprintf("%f", stored()), QStringLiteral("2.540000"));
        Units::distunit = unit;
        editor.close();
    });
}

// The host's instrument reports' lines, once there are count reports.
QStringList ReportLines(Host& host, qsizetype count) {
    QStringList lines;
    // The reports arrive over the link, so the events are pumped until enough are there. The count
    // covers all reports since the program started, so callers add to the number they saw before.
    // The result of the wait is not checked; if too few arrive, the lines so far are returned and
    // the caller's own check fails.
    PumpUntil([&] { return host.Sent(QStringLiteral("VXIPInstReportItem")).size() >= count; });
    for (const QJsonObject& report : host.Sent(QStringLiteral("VXIPInstReportItem")))
        for (const QJsonValue& line : report.value(QStringLiteral("lines")).toArray())
            lines << line.toString();
    return lines;
}

TEST_F(ProfileEditorTest, TriggersMadeUnderAnotherScaleAreDeletedOrKeptAsTheOperatorSays) {
    RunProgram({}, [&](CVantorelDlg&) {
        MGeomTrigger triggers;
        for (int i = 0; i < 5; ++i) {
            VXIPGeomPlane plane;
            plane.name = QStringLiteral("T%1").arg(i);
            // The first three numbers are the rotation and the last three the translation, so the
            // planes lie at 0, 10, 20, 30 and 40 along the first axis. Each has its own name and
            // place.
            plane.frame = Transform(0.0, 0.0, 0.0, 10.0 * i, 0.0, 0.0);
            ASSERT_TRUE(triggers.geometryTrigger.AddSelectedPlane(plane));
        }
        triggers.geometryTrigger.creationScaleFactor = 1.0;
        MSendPoints send;
        UseProfile(QStringLiteral("Triggers"), triggers, send);
        VXIPInstBaseAndWorking scale;
        scale.scaleFactor = 1.00002;
        // The scale is handed directly to the tracker's handler and does not travel over the link,
        // so it is in force before the editor opens. It differs from the set's own scale by
        // 0.00002, which is enough to bring up the question.
        Tracker().OnVXIPInstBaseAndWorking(&scale);
        DMeasEntities& editor = OpenEditor();
        const auto entry = [&]() -> GeometryTrigger& {
            return Store().acquisitions[editor.selectedAcquisition]->geometryTrigger;
        };
        // Cancel closes the trigger dialog every time. The deletion after a Yes still stands,
        // because it happens before that dialog opens and Cancel does not undo it.
        DialogScript cancel(DGeomTriggers::IDD_GEOM_TRIGGERS,
                            [](Dialog& d) { d.ClickButton(IDCANCEL); });
        // Earlier reports would otherwise be counted as answers to this test's clicks.
        const qsizetype reports = host->Sent(QStringLiteral("VXIPInstReportItem")).size();
        boxes.Plan(IDNO);
        Click(editor.AcquisitionGrid(), QStringLiteral("Geometry Triggers"));
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Inst Scale Changed"));
        EXPECT_EQ(entry().GetTriggerCount(), 5);
        EXPECT_TRUE(ReportLines(*host, reports + 1)
                        .contains(QStringLiteral("User was advised to delete 5 Triggers due to "
                                                 "Instrument Scale Factor change, but "
                                                 "opted to keep them.")));
        // The editor ran, so the set now carries the new scale: set it back.
        entry().creationScaleFactor = 1.0;
        boxes.Plan(IDYES);
        Click(editor.AcquisitionGrid(), QStringLiteral("Geometry Triggers"));
        EXPECT_EQ(entry().GetTriggerCount(), 0);
        EXPECT_TRUE(ReportLines(*host, reports + 2)
                        .contains(QStringLiteral(
                            "5 Triggers were deleted due to Instrument Scale Factor change.")));
        // Now the scales agree: no question.
        Click(editor.AcquisitionGrid(), QStringLiteral("Geometry Triggers"));
        EXPECT_EQ(boxes.Boxes().size(), 2);
        // The trigger dialog opened after the No, after the Yes and after the click without a
        // question, so no answer keeps it from opening.
        EXPECT_EQ(cancel.Runs(), 3);
        editor.close();
    });
}

TEST_F(ProfileEditorTest, TheTriggerEditorGetsPlanesFromTheHostBeforeCylinders) {
    RunProgram({}, [&](CVantorelDlg&) {
        MGeomTrigger triggers;
        MSendPoints send;
        UseProfile(QStringLiteral("Requests"), triggers, send);
        DMeasEntities& editor = OpenEditor();
        VirtualClock clock(50);
        clock.onTick = [this](quint32) { host->sim->SendHeartbeat(); };
        // The answer carries no objects. That is enough, because the test looks at the requests
        // that go out and not at what comes back.
        Answer(QStringLiteral("VXIPRequestMultipleObjects"),
               QStringLiteral("VXIPRequestMultipleObjects"));
        int pass = 0;
        // Each Add button closes the dialog, the editor asks the host, and then the dialog opens
        // again. One script therefore runs three times, and the pass number decides which button
        // it presses.
        DialogScript passes(DGeomTriggers::IDD_GEOM_TRIGGERS, [&](Dialog& d) {
            ++pass;
            if (pass == 1)
                d.ClickButton(DGeomTriggers::IDC_ADD_PLANES);
            else if (pass == 2)
                d.ClickButton(DGeomTriggers::IDC_ADD_CYLINDERS);
            else
                d.ClickButton(IDCANCEL);
        });
        Click(editor.AcquisitionGrid(), QStringLiteral("Geometry Triggers"));
        EXPECT_EQ(pass, 3);
        QList<int> kinds;
        for (const QJsonObject& request : host->Sent(QStringLiteral("VXIPRequestMultipleObjects")))
            kinds << request.value(QStringLiteral("objectType")).toInt();
        // The list keeps the order of the requests: 1 comes from the button for planes and 3 from
        // the one for cylinders. An extra or repeated request would make it longer and fail as
        // well.
        EXPECT_EQ(kinds, (QList<int>{1, 3}));
        editor.close();
    });
}

TEST_F(ProfileEditorTest, APlaneFromTheHostGoesToTheCurrentProfileOnly) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        MSinglePt single;
        M3PlanePoint threePlanes;
        const int current = UseProfile(QStringLiteral("Current"), single, threePlanes);
        // Both profiles use an operation of the same name, so a change made by name would reach
        // the two of them. The checks at the end show that only the current one gets the plane.
        const int other = store.AddProfile(
            MakeProfile(QStringLiteral("Other"), single, *store.profiles[current]->GetOp()));
        store.currentProfileIndex = current;
        DMeasEntities& editor = OpenEditor();
        VirtualClock clock(50);
        clock.onTick = [this](quint32) { host->sim->SendHeartbeat(); };
        Answer(QStringLiteral("VXIPRequestObject"), PlaneAnswer(QStringLiteral("P1")));
        Click(editor.OperationGrid(), QStringLiteral("Plane2"));
        const MOperation& entry = *store.operations[editor.selectedOperation];
        EXPECT_EQ(entry.plane2.GetHostPlaneName(), QStringLiteral("P1"));
        // The name stands between two spaces on each side, and the list holds this note alone.
        EXPECT_EQ(entry.plane2.fitNotes,
                  QStringList{QStringLiteral("This is a copy of Plane  P1  selected from VX.")});
        // The current profile has the plane straight away; nobody pressed Save.
        EXPECT_EQ(store.profiles[current]->GetOp()->plane2.GetHostPlaneName(),
                  QStringLiteral("P1"));
        EXPECT_NE(store.profiles[other]->GetOp()->plane2.GetHostPlaneName(), QStringLiteral("P1"));
        editor.close();
    });
}

// One click and one answer from the host fill two planes of the operation. The single note on the
// projection plane shows that it was written once.
TEST_F(ProfileEditorTest, TheShankPlaneSetsTheProjectionPlaneToo) {
    RunProgram({}, [&](CVantorelDlg&) {
        MSinglePt single;
        MShankPoints shank;
        UseProfile(QStringLiteral("Shank"), single, shank);
        DMeasEntities& editor = OpenEditor();
        VirtualClock clock(50);
        clock.onTick = [this](quint32) { host->sim->SendHeartbeat(); };
        Answer(QStringLiteral("VXIPRequestObject"), PlaneAnswer(QStringLiteral("P1")));
        Click(editor.OperationGrid(), QStringLiteral("Shank Plane"));
        const MOperation& entry = *Store().operations[editor.selectedOperation];
        EXPECT_EQ(entry.shankPoint.GetHostPlaneName(), QStringLiteral("P1"));
        EXPECT_EQ(entry.projectionPlane.GetHostPlaneName(), QStringLiteral("P1"));
        EXPECT_EQ(entry.projectionPlane.fitNotes.size(), 1);
        editor.close();
    });
}

TEST_F(ProfileEditorTest, PlaneOptionsMarkFitsAndRemovalAnsweredNoStoresNothing) {
    RunProgram({}, [&](CVantorelDlg&) {
        MSinglePt single;
        M3PlanePoint threePlanes;
        UseProfile(QStringLiteral("Options"), single, threePlanes);
        DMeasEntities& editor = OpenEditor();
        // The entry is looked up for each check, so the test sees what the store holds at that
        // moment.
        const auto entry = [&]() -> MOperation& {
            return *Store().operations[editor.selectedOperation];
        };
        // The right click returns only when the dialog has closed, so the script has run once by
        // then and the entry can be checked at once. The script has to exist before the click.
        const auto options = [&](std::function<void(Dialog&)> script,
                                 const QString& label = QStringLiteral("Plane1")) {
            DialogScript run(DProjectionPlaneOptions::IDD, std::move(script));
            Click(editor.OperationGrid(), label, 0, NM_RCLICK);
            EXPECT_EQ(run.Runs(), 1);
        };
        options([](Dialog& d) {
            d.CheckDlgButton(DProjectionPlaneOptions::IDC_FIT_TO_POINTS, 1);
            d.ClickButton(IDOK);
        });
        EXPECT_TRUE(entry().plane1.fitToPoints);
        EXPECT_EQ(entry().plane1.GetHostPlaneName(), QStringLiteral("Fit to Pts."));
        options([](Dialog& d) {
            d.CheckDlgButton(DProjectionPlaneOptions::IDC_FIT_TO_POINTS, 0);
            d.ClickButton(IDOK);
        });
        // Taking the tick away leaves no plane at all, because no host plane was chosen before the
        // fit.
        EXPECT_EQ(entry().plane1.GetHostPlaneName(), QStringLiteral("None Set"));
        // Regenerate on a plane fitting to points only marks it.
        options([](Dialog& d) {
            d.CheckDlgButton(DProjectionPlaneOptions::IDC_FIT_TO_POINTS, 1);
            d.CheckDlgButton(DProjectionPlaneOptions::IDC_REGENERATE, 1);
            d.ClickButton(IDOK);
        });
        EXPECT_TRUE(entry().plane1.regenerate);
        EXPECT_TRUE(host->Sent(QStringLiteral("VXIPGeomPlane")).isEmpty());
        // Removal answered No keeps everything.
        boxes.Plan(IDNO);
        // The script also takes away the fit tick. The No throws away everything set in the
        // dialog, not only the removal, so the plane still fits to points afterwards.
        options([](Dialog& d) {
            d.CheckDlgButton(DProjectionPlaneOptions::IDC_REMOVE, 1);
            d.CheckDlgButton(DProjectionPlaneOptions::IDC_FIT_TO_POINTS, 0);
            d.ClickButton(IDOK);
        });
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Clear Plane from Profile?"));
        EXPECT_TRUE(entry().plane1.fitToPoints);
        // A plane from the host that fits nothing goes back to the host at once.
        VirtualClock clock(50);
        clock.onTick = [this](quint32) { host->sim->SendHeartbeat(); };
        Answer(QStringLiteral("VXIPRequestObject"), PlaneAnswer(QStringLiteral("Datum")));
        // The left click fetches the plane first. Without a plane from the host, Regenerate would
        // have nothing to send.
        Click(editor.OperationGrid(), QStringLiteral("Plane3"));
        options(
            [](Dialog& d) {
                d.CheckDlgButton(DProjectionPlaneOptions::IDC_REGENERATE, 1);
                d.ClickButton(IDOK);
            },
            QStringLiteral("Plane3"));
        // The packet travels over the link, so it is waited for and not expected at once.
        ASSERT_TRUE(
            PumpUntil([&] { return !host->Sent(QStringLiteral("VXIPGeomPlane")).isEmpty(); }));
        EXPECT_EQ(host->Sent(QStringLiteral("VXIPGeomPlane")).first().value(QStringLiteral("name")),
                  QStringLiteral("Datum"));
        editor.close();
    });
}

TEST_F(ProfileEditorTest, TheOffsetFrameRowRestoresTheFramesToSendChoice) {
    RunProgram({}, [&](CVantorelDlg&) {
        // A 6D probe's target is active: the offset-frame dialog opens.
        Reflector probe;
        probe.name = QStringLiteral("Probe A");
        probe.is6D = true;
        Box().GetCurrentReflectors()->AddReflector(probe);
        MTarget target;
        target.name = QStringLiteral("Probe A Target");
        *target.reflector = probe;
        Store().AddTarget(target);
        ASSERT_TRUE(Store().SetActiveTarget(target.name, false));
        MSinglePt single;
        MSendFrames frames;
        frames.framesToSend.SetValue(1);
        frames.referenceFrame.name = QStringLiteral("Frame A");
        // The translation 1, 2, 3 is what the offset frame is checked against later. The rotation
        // is there too, but the checks leave it out.
        frames.referenceFrame.transform = Transform(0.0, 0.0, 90.0, 1.0, 2.0, 3.0);
        frames.probeRadius = 0.001;
        UseProfile(QStringLiteral("Frames"), single, frames);
        const int unit = Units::distunit;
        Units::distunit = 4; // mm
        DMeasEntities& editor = OpenEditor();
        CGridCtrl& grid = editor.OperationGrid();
        const int row = RowOf(grid, QStringLiteral("Offset Frame"));
        // The row above is the choice of frames to send, so there has to be a row above that is
        // not the heading.
        ASSERT_GT(row, 1);
        const QStringList choices = frames.framesToSend.GetOptions();
        ASSERT_GE(choices.size(), 2);
        EXPECT_EQ(grid.GetItemText(row - 1, 1), choices[1]);
        QString shownWhileOpen;
        DialogScript offset(DOffsetFrame::IDD, [&](Dialog& d) {
            // While the dialog runs the row above shows the first choice.
            shownWhileOpen = grid.GetItemText(row - 1, 1);
            EXPECT_EQ(d.GetDlgItemText(DOffsetFrame::IDC_FRAME_NAME), QStringLiteral("Frame A"));
            EXPECT_EQ(d.GetDlgItemText(DOffsetFrame::IDC_TARGET_NAME),
                      QStringLiteral("Probe A Target"));
            // The operation holds the radius in metres and the dialog shows it in the current
            // unit: 0.001 m is 1.0 mm. On the way back 0.5 mm becomes 0.0005 m.
            EXPECT_EQ(d.GetDlgItemText(DOffsetFrame::IDC_PROBE_RADIUS).toDouble(), 1.0);
            d.SetDlgItemText(DOffsetFrame::IDC_PROBE_RADIUS, QStringLiteral("0.5"));
            d.ClickButton(IDOK);
        });
        Click(grid, QStringLiteral("Offset Frame"));
        Units::distunit = unit;
        EXPECT_EQ(offset.Runs(), 1);
        EXPECT_EQ(shownWhileOpen, choices[0]);
        const MOperation& entry = *Store().operations[editor.selectedOperation];
        // OK set the radius in metres and the offset frame from the host's
        // frame over the (identity) measured frame; the choice came back.
        EXPECT_DOUBLE_EQ(entry.probeRadius, 0.0005);
        EXPECT_EQ(entry.referenceFrame.name, QStringLiteral("Frame A"));
        const Vector moved = entry.offsetFrame.GetTranslation();
        EXPECT_DOUBLE_EQ(moved.x, 1.0);
        EXPECT_DOUBLE_EQ(moved.y, 2.0);
        EXPECT_DOUBLE_EQ(moved.z, 3.0);
        EXPECT_EQ(entry.framesToSend.GetValue(), 1);
        EXPECT_EQ(grid.GetItemText(row - 1, 1), choices[1]);
        editor.close();
    });
}

TEST_F(ProfileEditorTest, ASharedFitProfileChangesTheOtherOperationsOnlyWhenTheOperatorAgrees) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        MSinglePt single;
        // The two operations each hold a fit profile of their own, and only the name "Shared
        // Plane" ties them together. Both start with the option on, so any change to either can be
        // seen.
        MMakePlane other;
        other.name = QStringLiteral("Other Plane Op");
        other.Getfp().SetName(QStringLiteral("Shared Plane"));
        other.Getfp().SetMakecardinalpts(true);
        store.AddOperation(other, false);
        MMakePlane edited;
        edited.name = QStringLiteral("Edited Plane Op");
        edited.Getfp().SetName(QStringLiteral("Shared Plane"));
        edited.Getfp().SetMakecardinalpts(true);
        edited.Getfp().SetShared(1);
        UseProfile(QStringLiteral("Fits"), single, edited);
        DMeasEntities& editor = OpenEditor();
        const auto fitOf = [&](const QString& name) -> GFitProfile& {
            return store.operations[store.FindOperation(name)]->Getfp();
        };
        // One script serves both clicks. It is a real change the second time too, because the No
        // leaves the option on in both operations.
        DialogScript untick(DFitProfileDlg::IDD, [](Dialog& d) {
            d.CheckDlgButton(DFitProfileDlg::IDC_MAKE_CARDINAL, 0);
            d.ClickButton(IDOK);
        });
        boxes.Plan(IDNO);
        Click(editor.OperationGrid(), QStringLiteral("Fit Profile"));
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("  Other Plane Op\n")));
        // No drops the whole edit: the operation being edited keeps its old fit profile as well,
        // not only the other one.
        EXPECT_TRUE(fitOf(QStringLiteral("Edited Plane Op")).GetMakecardinalpts());
        EXPECT_TRUE(fitOf(QStringLiteral("Other Plane Op")).GetMakecardinalpts());
        boxes.Plan(IDYES);
        Click(editor.OperationGrid(), QStringLiteral("Fit Profile"));
        EXPECT_FALSE(fitOf(QStringLiteral("Edited Plane Op")).GetMakecardinalpts());
        EXPECT_FALSE(fitOf(QStringLiteral("Other Plane Op")).GetMakecardinalpts());
        EXPECT_EQ(untick.Runs(), 2);
        editor.close();
    });
}

TEST_F(ProfileEditorTest, DeletingAFitProfileDeletesTheProfilesAndOperationsUsingIt) {
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        GFitProfileWrapper& fits = *VantorelApp::FitProfiles();
        // The fit profile has to be in the program's list, or the manager would have no line to
        // delete.
        ASSERT_NE(fits.AddProfile(GFitPlane, QStringLiteral("Gone Plane")), nullptr);
        MSinglePt single;
        MMakePlane gone;
        gone.Getfp().SetName(QStringLiteral("Gone Plane"));
        gone.name = QStringLiteral("Gone Op A");
        UseProfile(QStringLiteral("Uses A"), single, gone);
        // The same object is renamed and used again, so two operations and two profiles depend on
        // one fit profile. "Keeps" is added last and is therefore the current profile in the
        // editor.
        gone.name = QStringLiteral("Gone Op B");
        UseProfile(QStringLiteral("Uses B"), single, gone);
        MMakePlane kept;
        kept.name = QStringLiteral("Kept Op");
        UseProfile(QStringLiteral("Keeps"), single, kept);
        DMeasEntities& editor = OpenEditor();
        DialogScript manager(DFitProfileManagerDlg::IDD, [](Dialog& d) {
            auto* list =
                qobject_cast<QListWidget*>(d.GetDlgItem(DFitProfileManagerDlg::IDC_PROFILE_LIST));
            ASSERT_NE(list, nullptr);
            // The line is found by part of its text, since it may hold more than the name. Exactly
            // one match is needed, so that the right one is deleted.
            const QList<QListWidgetItem*> found =
                list->findItems(QStringLiteral("Gone Plane"), Qt::MatchContains);
            ASSERT_EQ(found.size(), 1);
            list->setCurrentItem(found[0]);
            d.ClickButton(DFitProfileManagerDlg::IDC_DELETE);
            list->setCurrentRow(0);
            d.ClickButton(IDOK);
        });
        // Two answers are planned because two questions are expected before everything is gone.
        boxes.Plan(IDYES);
        boxes.Plan(IDYES);
        editor.OperationGrid().PubSendMessageToParent(3, 0, NM_RCLICK);
        EXPECT_EQ(manager.Runs(), 1);
        EXPECT_EQ(store.FindProfile(QStringLiteral("Uses A")), -1);
        EXPECT_EQ(store.FindProfile(QStringLiteral("Uses B")), -1);
        EXPECT_GE(store.FindProfile(QStringLiteral("Keeps")), 0);
        EXPECT_EQ(store.FindOperation(QStringLiteral("Gone Op A")), -1);
        EXPECT_EQ(store.FindOperation(QStringLiteral("Gone Op B")), -1);
        EXPECT_GE(store.FindOperation(QStringLiteral("Kept Op")), 0);
        // The indexes shift when operations are deleted, so the editor goes back to the first one
        // and its list is filled again to match the store.
        EXPECT_EQ(editor.selectedOperation, 0);
        EXPECT_EQ(editor.ComboGetCount(DMeasEntities::IDC_OPERATION_COMBO),
                  store.operations.GetSize());
        editor.close();
    });
}

TEST_F(ProfileEditorTest, TheOffsetFrameDialogClearsToIdentityAndTakesTheRadiusInTheUnit) {
    RunProgram({}, [&](CVantorelDlg&) {
        const int unit = Units::distunit;
        Units::distunit = 4; // mm
        DOffsetFrame dialog;
        dialog.hostFrame.name = QStringLiteral("Frame A");
        dialog.hostFrame.transform = Transform(1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
        dialog.referenceFrame = Transform(1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
        // The radius is set to a value of its own to show that Clear All empties the frames and
        // the target's name but leaves the radius alone.
        dialog.probeRadius = 3.0;
        DialogScript clear(DOffsetFrame::IDD, [](Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(DOffsetFrame::IDC_UNIT), QStringLiteral("mm"));
            d.ClickButton(DOffsetFrame::IDC_CLEAR_ALL);
            EXPECT_EQ(d.GetDlgItemText(DOffsetFrame::IDC_FRAME_NAME), QStringLiteral("None Set"));
            EXPECT_EQ(d.GetDlgItemText(DOffsetFrame::IDC_TARGET_NAME), QStringLiteral("None Set"));
            d.ClickButton(IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(dialog.hostFrame.transform.IsIdentity());
        EXPECT_TRUE(dialog.referenceFrame.IsIdentity());
        EXPECT_EQ(dialog.hostFrame.name, QStringLiteral("None Set"));
        EXPECT_EQ(dialog.targetName, QStringLiteral("None Set"));
        EXPECT_EQ(dialog.probeRadius, 3.0);
        DialogScript radius(DOffsetFrame::IDD, [](Dialog& d) {
            d.SetDlgItemText(DOffsetFrame::IDC_PROBE_RADIUS, QStringLiteral("0.5"));
            d.ClickButton(IDOK);
        });
        DOffsetFrame second;
        ASSERT_EQ(second.DoModal(), IDOK);
        // The dialog keeps the radius as the number typed, in the current unit. 0.5 times the
        // factor for millimetres, 0.001, gives 0.0005 m. Whoever reads the field has to convert
        // it.
        EXPECT_DOUBLE_EQ(second.probeRadius * Units::UnitToMeters[Units::distunit], 0.0005);
        Units::distunit = unit;
    });
}

TEST_F(ProfileEditorTest, PlaneOptionsEnableAndShowTheFitControls) {
    struct Case {
        bool showFit;
        int fit;
        bool countEnabled;
        bool countVisible;
    };
    // The point count can be used only while the fit is ticked, and it is seen only when the fit
    // options are shown. The third case hides it and leaves it disabled.
    const Case cases[] = {
        {true, 0, false, true},
        {true, 1, true, true},
        {false, 0, false, false},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.showFit << c.fit);
            DProjectionPlaneOptions dialog;
            dialog.showFitOptions = c.showFit;
            dialog.fitToPoints = c.fit;
            DialogScript look(DProjectionPlaneOptions::IDD, [&](Dialog& d) {
                QWidget* count = d.GetDlgItem(DProjectionPlaneOptions::IDC_POINT_COUNT);
                QWidget* send = d.GetDlgItem(DProjectionPlaneOptions::IDC_SEND_POINTS);
                EXPECT_EQ(count->isEnabled(), c.countEnabled);
                EXPECT_EQ(send->isEnabled(), c.countEnabled);
                // Visibility is checked inside the script because a control counts as visible only
                // while its window is shown.
                EXPECT_EQ(count->isVisible(), c.countVisible);
                EXPECT_EQ(d.GetDlgItem(DProjectionPlaneOptions::IDC_FIT_TO_POINTS)->isVisible(),
                          c.countVisible);
                EXPECT_TRUE(send->isVisible());
                EXPECT_TRUE(d.GetDlgItem(DProjectionPlaneOptions::IDC_REGENERATE)->isVisible());
                EXPECT_TRUE(d.GetDlgItem(DProjectionPlaneOptions::IDC_REMOVE)->isVisible());
                // Ticking the fit enables both at once.
                d.CheckDlgButton(DProjectionPlaneOptions::IDC_FIT_TO_POINTS, 1);
                d.ClickButton(DProjectionPlaneOptions::IDC_FIT_TO_POINTS);
                // A click on a check box can switch it, so the tick is set once more. The handler
                // then runs with the box surely ticked.
                d.CheckDlgButton(DProjectionPlaneOptions::IDC_FIT_TO_POINTS, 1);
                static_cast<DProjectionPlaneOptions&>(d).OnFitToPoints();
                EXPECT_TRUE(count->isEnabled());
                EXPECT_TRUE(send->isEnabled());
                d.ClickButton(IDCANCEL);
            });
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        }
    });
}

TEST_F(ProfileEditorTest, TheHelpNotesBoxIsCaptionedWithTheProgramsName) {
    RunProgram({}, [&](CVantorelDlg&) {
        DMeasEntities& editor = OpenEditor();
        // No profile is made here: the help text does not depend on one, so the editor opens on
        // whatever profile is current.
        OperatorClick(editor.GetDlgItem(DMeasEntities::IDC_HELP_NOTES));
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_TRUE(
            boxes.Boxes()[0].text.startsWith(QStringLiteral("- Notes regarding structure")));
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Vantorel"));
        editor.DestroyWindow();
    });
}

TEST_F(ProfileEditorTest, TheEditorAtItsRestoredSizeShowsEveryControlAndRow) {
    RunProgram({}, [&](CVantorelDlg&) {
        MStablePt stable;
        MMakePlane plane;
        UseProfile(QStringLiteral("Picture"), stable, plane);
        DMeasEntities& editor = OpenEditor();
        // The window takes the size its layout asks for, and the pending events are handled so
        // that all controls have their final places before they are measured.
        editor.adjustSize();
        QCoreApplication::processEvents();
        const QList<int> ids = {DMeasEntities::IDC_HELP_NOTES,
                                DMeasEntities::IDC_ITERATIONS,
                                DMeasEntities::IDC_ACQUISITION_COMBO,
                                DMeasEntities::IDC_ACQUISITION_GRID,
                                DMeasEntities::IDC_OPERATION_COMBO,
                                DMeasEntities::IDC_OPERATION_GRID,
                                DMeasEntities::IDC_SAVE,
                                DMeasEntities::IDC_SAVE_AS,
                                DMeasEntities::IDC_ITERATE_LABEL,
                                DMeasEntities::IDC_TIMES_LABEL};
        QList<QRect> rects;
        for (int id : ids) {
            QWidget* control = editor.GetDlgItem(id);
            ASSERT_NE(control, nullptr) << id;
            EXPECT_TRUE(control->isVisible()) << id;
            // The place is translated to the editor's coordinates, so controls inside other
            // widgets can be compared with each other.
            const QRect rect(control->mapTo(&editor, QPoint(0, 0)), control->size());
            EXPECT_TRUE(editor.rect().contains(rect)) << id;
            // Each control is compared with those before it, so every pair is tested once: ten
            // controls make 45 pairs. Rectangles are added in the order of the ids, so the same
            // index names both.
            for (int i = 0; i < rects.size(); ++i)
                EXPECT_FALSE(rects[i].intersects(rect)) << id << " and " << ids[i];
            rects.append(rect);
        }
        for (CGridCtrl* grid : {&editor.AcquisitionGrid(), &editor.OperationGrid()}) {
            const QRect view = grid->viewport()->rect();
            for (int row = 0; row < grid->GetRowCount(); ++row) {
                // The cell's rectangle is given in the viewport's coordinates, so it can be
                // compared with the viewport directly. A row that needs scrolling lies outside and
                // fails. The loop starts at row 0, so the heading is tested too.
                const QRect cell = grid->visualRect(grid->model()->index(row, 0));
                EXPECT_TRUE(view.contains(cell)) << row;
                const QString label = grid->GetItemText(row, 0);
                // The text has to leave more than 8 pixels of the cell free, or it would look cut
                // off. In a cell 100 pixels wide it may take 91 at most.
                EXPECT_LT(grid->fontMetrics().horizontalAdvance(label), cell.width() - 8) << row;
            }
        }
        const QString folder = QDir(QCoreApplication::applicationDirPath())
                                   .absoluteFilePath(QStringLiteral("../test-output"));
        // mkpath also succeeds when the folder is already there, so repeated runs work and replace
        // the picture.
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(editor.grab().save(folder + QStringLiteral("/profile-editor.png")));
        editor.close();
    });
}

} // namespace

/*
 * Drives the remote reset positions dialog against a simulated tracker and checks what the tracker
 * wrapper holds once the dialog has closed. The fixture starts the simulator, AddPositions seeds
 * the stored set, and Edit opens the dialog through TkrUserBox while a script clicks buttons and
 * changes cells. The dialog edits a working set of its own: OK writes it back and Edit returns
 * true, while Cancel drops it and Edit returns false. Setting the active remote bypasses that
 * working set and reaches the wrapper at once, so Cancel does not undo it.
 */
#include "kestrane/checks/remoteifmresetsdlg.h"

#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmresetset.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/remotegrids.h"
#include "support/kestrane/unitsguard.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Dlg = RemoteIFMResetsDlg;

class RemoteIFMResetsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        Units::distunit = 2; // metres
        box.SetTrackerType(5);
        wrapper = box.GetTrackerWrapper();
        wrapper->GetDriver()->settings.updateRateWhenNotMeasuring = 10.0;
        ASSERT_TRUE(box.StartTracker());
        // The cast gives null if the tracker type does not yield the simulator. The fatal
        // assertion then ends SetUp, and googletest skips the test body, so no test dereferences a
        // null sim.
        sim = dynamic_cast<SimLowLevel*>(wrapper->GetDriver());
        ASSERT_NE(sim, nullptr);
        sim->simStatus->validDistance = true;
        sim->simStatus->tracking = true;
        sim->simStatus->onRetro = true;
    }
    void AddPositions(const QStringList& names) {
        double x = 1.0;
        for (const QString& name : names) {
            // Successive names get x = 1.0, 1.5, 2.0 and so on, so two positions never coincide.
            // Index 3 and the text line are there to be lost: a pass through the grid drops both.
            RemoteIFMReset position(name, "SMR", Vector(x, 0.5, 0.25), "note", 3);
            position.textLines = QStringList{"kept"};
            box.AddRemotePt(position);
            x += 0.5;
        }
    }
    // Runs the facade's edit with the script acting on the dialog.
    bool Edit(const std::function<void(Dlg&)>& script) {
        // The hook is tied to the dialog's IDD, which is what makes the static_cast valid. It has
        // to stay alive until the edit call returns, because the script runs inside that call.
        DialogScript hook(Dlg::IDD, [&](Dialog& shown) { script(static_cast<Dlg&>(shown)); });
        return box.EditRemoteResetDefinitions(&processor);
    }
    QStringList StoredNames() const {
        QStringList names;
        const RemoteIFMResetSet* set = wrapper->GetRemoteResetSet();
        for (int i = 0; i < set->positions.GetSize(); ++i)
            names.append(set->positions.GetAt(i)->name);
        return names;
    }
    static QStringList GridNames(const Dlg& dlg) {
        QStringList names;
        // Row 0 is the header, so names start at row 1. The NEAREST row is included when the grid
        // shows it.
        for (int row = 1; row < dlg.GetGrid()->GetRowCount(); ++row)
            names.append(dlg.GetGrid()->GetItemText(row, 0));
        return names;
    }

    // Members are built in this order and destroyed in reverse, so the units guard and the message
    // box script are in place before box exists and outlast it.
    UnitsGuard units;
    MessageBoxScript boxes;
    TkrUserBox box;
    TrackerWrapper* wrapper = nullptr;
    SimLowLevel* sim = nullptr;
    UBProcessor processor{true, false, 0.0};
};

TEST_F(RemoteIFMResetsDlgTest, AddIsRefusedOnA6DTarget) {
    Reflector probe;
    probe.name = "Probe";
    probe.is6D = true;
    // The 6D reflector has to be active before the dialog opens, since Add is judged by the active
    // target.
    ASSERT_TRUE(sim->GetCurrentReflectors()->SetActiveReflector(probe));
    EXPECT_FALSE(Edit([](Dlg& dlg) {
        dlg.ClickButton(Dlg::IDC_ADD);
        EXPECT_EQ(dlg.GetWorkingSet().positions.GetSize(), 0);
        dlg.ClickButton(IDCANCEL);
    }));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "Cannot set an IFM Remote on a 6D target.");
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONEXCLAMATION);
}

TEST_F(RemoteIFMResetsDlgTest, AddMeasuresPositionsAndTheNearestRowComesWithTheSecond) {
    const QString reflector = wrapper->GetActiveReflectorName();
    EXPECT_TRUE(Edit([&](Dlg& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Remote Reset Positions");
        dlg.ClickButton(Dlg::IDC_ADD);
        // A failed ASSERT inside the script leaves only the lambda; the checks after Edit still
        // run.
        ASSERT_EQ(dlg.GetWorkingSet().positions.GetSize(), 1);
        const RemoteIFMReset* first = dlg.GetWorkingSet().positions.GetAt(0);
        EXPECT_EQ(first->name, "pos 0");
        EXPECT_EQ(first->retroName, reflector);
        EXPECT_EQ(first->notes, reflector);
        EXPECT_TRUE(first->set);
        // The simulator's position is polar with the distance in x, so it is compared with the
        // length of the Cartesian vector.
        EXPECT_NEAR(first->position.Length(), sim->currentPosition.x, 1e-3);
        EXPECT_EQ(GridNames(dlg), QStringList({"pos 0"}));
        dlg.ClickButton(Dlg::IDC_ADD);
        EXPECT_EQ(GridNames(dlg), QStringList({"pos 0", "pos 1", "NEAREST"}));
        dlg.ClickButton(IDOK);
    }));
    EXPECT_EQ(StoredNames(), QStringList({"pos 0", "pos 1"}));
}

TEST_F(RemoteIFMResetsDlgTest, SetSelectionActiveOnNearestTakesTheFirstAndStaysAfterCancel) {
    AddPositions({"A", "B"});
    ASSERT_TRUE(box.SetActiveRemote("B"));
    EXPECT_FALSE(Edit([this](Dlg& dlg) {
        // With two positions the rows are header 0, A 1, B 2 and NEAREST 3.
        dlg.GetGrid()->SetFocusCell(3, 0);
        dlg.ClickButton(Dlg::IDC_SET_ACTIVE);
        EXPECT_TRUE(wrapper->GetUseNearestRemote());
        EXPECT_EQ(wrapper->GetActiveRemoteName(), "A");
        // Column 3 holds the notes. This edit reaches only the working set, so the stored note
        // must survive Cancel.
        dlg.GetGrid()->SetItemText(1, 3, "changed");
        dlg.ClickButton(IDCANCEL);
    }));
    EXPECT_TRUE(wrapper->GetUseNearestRemote());
    EXPECT_EQ(wrapper->GetActiveRemoteName(), "A");
    EXPECT_EQ(wrapper->GetRemoteResetSet()->positions.GetAt(0)->notes, "note");
}

TEST_F(RemoteIFMResetsDlgTest, WithoutAPositionRowSelectedTheButtonsDoNothing) {
    AddPositions({"A", "B"});
    ASSERT_TRUE(box.SetActiveRemote("B"));
    const Vector before = sim->currentPosition;
    // Row -1 means no focused cell and row 0 is the header; neither stands for a position.
    for (const int row : {-1, 0}) {
        SCOPED_TRACE(row);
        Edit([&](Dlg& dlg) {
            dlg.GetGrid()->SetFocusCell(row, 0);
            dlg.ClickButton(Dlg::IDC_SET_ACTIVE);
            dlg.ClickButton(Dlg::IDC_LOCK);
            dlg.ClickButton(IDCANCEL);
        });
        EXPECT_EQ(wrapper->GetActiveRemoteName(), "B");
        EXPECT_FALSE(wrapper->GetUseNearestRemote());
        EXPECT_EQ(sim->currentPosition, before);
    }
}

TEST_F(RemoteIFMResetsDlgTest, AnEmptiedNameLeavesAfterTheTimerAndOkBlanksTheActiveRemote) {
    AddPositions({"A", "B", "C"});
    ASSERT_TRUE(box.SetActiveRemote("B"));
    EXPECT_TRUE(Edit([](Dlg& dlg) {
        EXPECT_FALSE(dlg.RefillTimerRunning());
        EXPECT_TRUE(dlg.GetGrid()->ValidateAndModifyCellContents(2, 0, QString()));
        EXPECT_TRUE(dlg.RefillTimerRunning());
        // The emptied row is still there: header, three positions and NEAREST make 5. Removal
        // waits for the timer, which the test fires by hand through OnTimer.
        EXPECT_EQ(dlg.GetGrid()->GetRowCount(), 5);
        dlg.OnTimer(Dlg::kRefillTimer);
        EXPECT_FALSE(dlg.RefillTimerRunning());
        EXPECT_EQ(GridNames(dlg), QStringList({"A", "C", "NEAREST"}));
        dlg.ClickButton(IDOK);
    }));
    EXPECT_EQ(StoredNames(), QStringList({"A", "C"}));
    EXPECT_EQ(wrapper->GetActiveRemoteName(), "None Set");
}

TEST_F(RemoteIFMResetsDlgTest, ARenameOntoAnotherNameIsMarked) {
    AddPositions({"A", "B"});
    Edit([](Dlg& dlg) {
        EXPECT_TRUE(dlg.GetGrid()->ValidateAndModifyCellContents(2, 0, "A"));
        EXPECT_EQ(dlg.GetGrid()->GetItemText(2, 0), "A*");
        dlg.ClickButton(IDCANCEL);
    });
}

TEST_F(RemoteIFMResetsDlgTest, PositionsAreEnteredInTheDisplayUnitAndStoredInMetres) {
    Units::distunit = 1; // inches
    AddPositions({"A"});
    EXPECT_TRUE(Edit([](Dlg& dlg) {
        EXPECT_EQ(GridNames(dlg), QStringList({"A"}));
        // Column 1 is x in the display unit: 10 inches times 0.0254 is stored as 0.254 m. The
        // untouched y must come back as 0.5 m within 1e-12, so rounding for display may not leak
        // into the stored value.
        dlg.GetGrid()->SetItemText(1, 1, "10");
        dlg.ClickButton(IDOK);
    }));
    const RemoteIFMReset* stored = wrapper->GetRemoteResetSet()->positions.GetAt(0);
    EXPECT_NEAR(stored->position.x, 0.254, 1e-12);
    EXPECT_NEAR(stored->position.y, 0.5, 1e-12);
    // Read back from the grid, a position keeps no index or text lines.
    EXPECT_EQ(stored->index, RemoteIFMReset::kNoIndex);
    EXPECT_TRUE(stored->textLines.isEmpty());
}

TEST_F(RemoteIFMResetsDlgTest, OkClearsUseNearestWithFewerThanTwoPositions) {
    AddPositions({"A", "B"});
    ASSERT_TRUE(box.SetActiveRemote("A"));
    wrapper->SetUseNearestRemote(true);
    EXPECT_TRUE(Edit([](Dlg& dlg) {
        // OK follows without a call to OnTimer, so OK itself has to leave out the emptied row.
        // That leaves B alone, one short of the two positions the nearest mode needs, and the
        // active A is gone too.
        dlg.GetGrid()->ValidateAndModifyCellContents(1, 0, QString());
        dlg.ClickButton(IDOK);
    }));
    EXPECT_EQ(StoredNames(), QStringList({"B"}));
    EXPECT_FALSE(wrapper->GetUseNearestRemote());
    EXPECT_EQ(wrapper->GetActiveRemoteName(), "None Set");
}

TEST_F(RemoteIFMResetsDlgTest, LockOnSelectionDrivesAndRestoresTheActiveRemote) {
    AddPositions({"A", "B"});
    ASSERT_TRUE(box.SetActiveRemote("B"));
    const Vector before = sim->currentPosition;
    // Row 1 is A while B is active, so the lock has to move the simulator to A and then put B back
    // as the active remote.
    Edit([](Dlg& dlg) {
        dlg.GetGrid()->SetFocusCell(1, 0);
        dlg.ClickButton(Dlg::IDC_LOCK);
        dlg.ClickButton(IDCANCEL);
    });
    EXPECT_NE(sim->currentPosition, before);
    EXPECT_EQ(wrapper->GetActiveRemoteName(), "B");
    EXPECT_FALSE(wrapper->GetUseNearestRemote());
}

} // namespace

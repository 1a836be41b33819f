// The entity parameter dialog, driven offscreen by control id: one window
// per entity, Save as the only way values reach the entity, and the copy
// that carries what is being edited.
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/dentparams.h"
#include "kestrane/model/mpatchscan.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "support/kestrane/parameterwindows.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Row of the points value in these grids. The text sits in column 1, so after points.SetValue(50)
// cell (1, 1) reads "50".
constexpr int kPointsRow = 1;

// Null stands for no window as well as for several, so a non-null check on the result also proves
// that the entity has exactly one.
DEntParams* WindowOf(const MEntity& entity) {
    const QList<DEntParams*> windows = ParameterWindowsOf(entity);
    return windows.size() == 1 ? windows.first() : nullptr;
}

// Lets windows that went delete themselves.
void DeliverDeletions() {
    // processEvents leaves deferred deletions pending when no event loop is running, as in these
    // tests, so they are sent explicitly. The null receiver covers objects of any kind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Edits the grid cell and leaves the entity alone. ASSERT_TRUE needs a void function, and a
// failure returns from this helper while the calling test carries on.
void TypePoints(DEntParams& dialog, const QString& text) {
    ASSERT_TRUE(dialog.GetGrid().ValidateAndModifyCellContents(kPointsRow, 1, text));
}

class EntityParameterDialog : public ::testing::Test {
protected:
    void TearDown() override {
        // Runs after the test body's locals, the entities among them, are destroyed. It closes
        // what is still visible, so a window left by one test is not found by the next.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<DEntParams*>(widget))
                if (dialog->isVisible())
                    dialog->close();
        DeliverDeletions();
    }
};

TEST_F(EntityParameterDialog, OpensOnceWithTheEntitysRows) {
    MSinglePt point;
    point.points.SetValue(50);
    point.name = QStringLiteral("Nest 4");
    point.EditParams();
    // The repeated call must find the existing window rather than add one, hence the count of 1
    // below.
    point.EditParams();
    ASSERT_EQ(ParameterWindowsOf(point).size(), 1);
    DEntParams* dialog = WindowOf(point);
    EXPECT_EQ(dialog->GetDialogId(), 3005);
    EXPECT_EQ(dialog->GetWindowText(), QStringLiteral("Nest 4"));
    EXPECT_EQ(dialog->GetGrid().GetRowCount(), 10);
    EXPECT_EQ(dialog->GetGrid().GetItemText(kPointsRow, 1), QStringLiteral("50"));
    // The lookup by id has to give the very object GetGrid returns, so addresses are compared.
    EXPECT_EQ(dialog->GetDlgItem(3010), &dialog->GetGrid());
    EXPECT_EQ(dialog->GetDlgItemText(3012), QStringLiteral("Save"));
    // The control must exist under its id while being neither visible nor usable.
    QWidget* fallback = dialog->GetDlgItem(1110);
    ASSERT_NE(fallback, nullptr);
    EXPECT_FALSE(fallback->isVisible());
    EXPECT_FALSE(fallback->isEnabled());

    // A second entity gets a window of its own.
    MStablePt stable;
    stable.EditParams();
    EXPECT_EQ(ParameterWindowsOf(stable).size(), 1);
    EXPECT_EQ(ParameterWindowsOf(point).size(), 1);
}

TEST_F(EntityParameterDialog, EnterNeitherSavesNorCloses) {
    MSinglePt point;
    point.points.SetValue(50);
    point.EditParams();
    DEntParams* dialog = WindowOf(point);
    ASSERT_NE(dialog, nullptr);
    TypePoints(*dialog, QStringLiteral("3"));
    QTest::keyClick(dialog, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Comparing with the earlier pointer shows that the same window is still open, not a
    // replacement.
    EXPECT_EQ(WindowOf(point), dialog);
    EXPECT_EQ(point.points.GetValue(), 50);
}

TEST_F(EntityParameterDialog, SaveKeepsTheWindowAndResetsTheValueColour) {
    MSinglePt point;
    point.points.SetValue(50);
    point.EditParams();
    DEntParams* dialog = WindowOf(point);
    ASSERT_NE(dialog, nullptr);
    TypePoints(*dialog, QStringLiteral("3"));
    CGridCtrl& grid = dialog->GetGrid();
    // Checked before saving, so that the colour comparison afterwards proves a change.
    EXPECT_EQ(grid.GetItemBkColour(kPointsRow, 1), CGridCtrl::kEditedCellColour);

    ASSERT_TRUE(dialog->ClickButton(3012));
    EXPECT_EQ(point.points.GetValue(), 3);
    EXPECT_EQ(point.points.GetModified(), 0x80);
    EXPECT_EQ(WindowOf(point), dialog);
    for (int row = 1; row < grid.GetRowCount(); ++row)
        EXPECT_EQ(grid.GetItemBkColour(row, 1), 0xE0FFFFu) << row;

    // Saved again after a further edit.
    TypePoints(*dialog, QStringLiteral("4"));
    // A second save shows that the dialog still writes to the entity after the first one.
    ASSERT_TRUE(dialog->ClickButton(3012));
    EXPECT_EQ(point.points.GetValue(), 4);
}

TEST_F(EntityParameterDialog, ClosingWithoutSaveLeavesTheEntity) {
    MSinglePt point;
    point.points.SetValue(50);
    point.EditParams();
    DEntParams* dialog = WindowOf(point);
    ASSERT_NE(dialog, nullptr);
    TypePoints(*dialog, QStringLiteral("3"));
    // QPointer turns null when the dialog is destroyed, so the deletion can be checked without
    // using a dangling pointer.
    const QPointer<DEntParams> watched(dialog);
    dialog->close();
    DeliverDeletions();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(point.points.GetValue(), 50);
    EXPECT_TRUE(ParameterWindowsOf(point).isEmpty());

    // Esc ends a window the same way; a further call opens a new one.
    point.EditParams();
    // The old pointer dangles after the deletion above and has to be fetched again.
    dialog = WindowOf(point);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    DeliverDeletions();
    EXPECT_TRUE(ParameterWindowsOf(point).isEmpty());
    point.EditParams();
    EXPECT_EQ(ParameterWindowsOf(point).size(), 1);
}

TEST_F(EntityParameterDialog, RefreshDropsUnsavedEdits) {
    MSinglePt point;
    point.points.SetValue(50);
    // Nothing to refresh: no window appears.
    point.RefreshParamsDlg();
    EXPECT_TRUE(ParameterWindowsOf(point).isEmpty());

    point.EditParams();
    DEntParams* dialog = WindowOf(point);
    ASSERT_NE(dialog, nullptr);
    TypePoints(*dialog, QStringLiteral("3"));
    // Three values are now in play: 50 at opening, 3 typed and 8 stored behind the dialog's back.
    // Refresh must show 8 and clear the edit mark.
    point.points.SetValue(8);
    point.RefreshParamsDlg();
    EXPECT_EQ(dialog->GetGrid().GetItemText(kPointsRow, 1), QStringLiteral("8"));
    EXPECT_FALSE(dialog->GetGrid().IsModified(kPointsRow, 1));
    EXPECT_EQ(point.points.GetValue(), 8);
}

TEST_F(EntityParameterDialog, TheAppropriateStateCarriesUnsavedValues) {
    MSinglePt point;
    point.points.SetValue(50);
    point.EditParams();
    DEntParams* dialog = WindowOf(point);
    ASSERT_NE(dialog, nullptr);
    TypePoints(*dialog, QStringLiteral("3"));
    // The caller owns the returned object. It carries the typed 3, while the entity keeps its 50
    // and the dialog stays open.
    std::unique_ptr<MEntity> state(point.GetAppropriateState());
    // Has to be an ASSERT, because the static_cast below relies on this class.
    ASSERT_EQ(state->GetRuntimeClass(), RUNTIME_CLASS(MSinglePt));
    EXPECT_EQ(static_cast<MSinglePt&>(*state).points.GetValue(), 3);
    EXPECT_EQ(point.points.GetValue(), 50);
    EXPECT_EQ(WindowOf(point), dialog);

    // Closed, the state is the stored values again.
    dialog->close();
    DeliverDeletions();
    state.reset(point.GetAppropriateState());
    EXPECT_EQ(static_cast<MSinglePt&>(*state).points.GetValue(), 50);
}

TEST_F(EntityParameterDialog, AnEntityWithoutRowsShowsAnEmptyGrid) {
    MPoll poll;
    poll.EditParams();
    DEntParams* dialog = WindowOf(poll);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetGrid().GetRowCount(), 0);
    // Saving with no rows must still succeed and leave the window open.
    EXPECT_TRUE(dialog->ClickButton(3012));
    EXPECT_EQ(WindowOf(poll), dialog);
}

TEST_F(EntityParameterDialog, TheWindowGoesWithItsEntity) {
    // Declared outside the block so that it outlives the entity, whose destruction with the dialog
    // still open is the event under test.
    QPointer<DEntParams> watched;
    {
        MPatchScan scan;
        scan.EditParams();
        watched = WindowOf(scan);
        ASSERT_FALSE(watched.isNull());
    }
    DeliverDeletions();
    EXPECT_TRUE(watched.isNull());
}

} // namespace

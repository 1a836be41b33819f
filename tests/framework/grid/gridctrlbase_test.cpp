// The grid kit: layout, states, selection, keyboard, in-place editing,
// notifications, clipboard, sorting and the kit's cells.
#include "framework/grid/gridcell.h"
#include "framework/grid/gridcellcheck.h"
#include "framework/grid/gridcellcombo.h"
#include "framework/grid/gridctrlbase.h"
#include "framework/grid/gridinplacelist.h"
#include "framework/grid/imagelist.h"
#include "framework/ui/dialog.h"
#include "support/dialogdriver.h"
#include "support/gridtestsupport.h"
#include "support/paintedtexts.h"

#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A 5 x 3 grid with one fixed row and column, texts "r,c" in every cell.
void Fill(GridCtrlBase& grid, int rows = 5, int cols = 3) {
    // The counts come first because SetItemText returns false for a cell the grid doesn't hold.
    // With the default 5 x 3, the cells that aren't fixed are rows 1 to 4 and columns 1 to 2.
    grid.SetRowCount(rows);
    grid.SetColumnCount(cols);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.SetItemText(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    // Setting a text marks its cell modified, so the marks are cleared here; a test that later
    // finds GVIS_MODIFIED knows its own step caused it.
    grid.SetModified(false);
}

TEST(GridCtrlBase, FixedRowsAndColumnsCarryTheirStateFlags) {
    GridCtrlBase grid;
    Fill(grid);
    EXPECT_EQ(grid.GetItemState(0, 1), GVIS_FIXED | GVIS_FIXEDROW);
    EXPECT_EQ(grid.GetItemState(2, 0), GVIS_FIXED | GVIS_FIXEDCOL);
    // The corner cell lies in both fixed areas and carries both flags on top of GVIS_FIXED.
    EXPECT_EQ(grid.GetItemState(0, 0), GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
    EXPECT_EQ(grid.GetItemState(2, 2), 0u);
    EXPECT_TRUE(grid.IsCellFixed(0, 2));
    EXPECT_FALSE(grid.IsCellFixed(1, 1));

    // The fixed column stays, so (0,1) loses every flag while the old corner (0,0) keeps those of
    // the column.
    grid.SetFixedRowCount(0);
    EXPECT_EQ(grid.GetItemState(0, 1), 0u);
    EXPECT_EQ(grid.GetItemState(0, 0), GVIS_FIXED | GVIS_FIXEDCOL);

    // Fixed rows beyond the rows held add rows.
    grid.SetFixedRowCount(7);
    EXPECT_EQ(grid.GetRowCount(), 7);

    // Emptying the grid also resets the fixed row count, 7 a moment ago. After it, looking up a
    // cell gives null and writing a text returns false.
    grid.DeleteAllItems();
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetColumnCount(), 0);
    EXPECT_EQ(grid.GetFixedRowCount(), 0);
    EXPECT_EQ(grid.GetCell(0, 0), nullptr);
    EXPECT_FALSE(grid.SetItemText(0, 0, QStringLiteral("x")));
}

TEST(GridCtrlBase, ShrinkingKeepsTheRemainingCells) {
    GridCtrlBase grid;
    Fill(grid);
    // Going from 5 x 3 to 3 x 2 makes (2,1) the last cell kept; (3,0) and (0,2) are the first ones
    // past the new edges.
    grid.SetColumnCount(2);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("2,1"));
    EXPECT_EQ(grid.GetCell(3, 0), nullptr);
    EXPECT_EQ(grid.GetCell(0, 2), nullptr);
}

TEST(GridCtrlBase, TextsMarkCellsModifiedAndTheGridClearsThem) {
    GridCtrlBase grid;
    Fill(grid);
    EXPECT_EQ(grid.IsModified(2, 2), 0);
    EXPECT_EQ(grid.IsModified(), 0);
    grid.SetItemText(2, 2, QStringLiteral("new"));
    // Asked about one cell, IsModified returns the flag bit itself; asked about the whole grid, it
    // returns 1. Callers shouldn't compare the two results with each other.
    EXPECT_EQ(grid.IsModified(2, 2), int(GVIS_MODIFIED));
    EXPECT_EQ(grid.IsModified(), 1);
    grid.SetModified(false, 2, 2);
    EXPECT_EQ(grid.IsModified(2, 2), 0);
    // A second cell is marked so that the call without a cell has something to clear.
    grid.SetItemText(3, 1, QStringLiteral("other"));
    grid.SetModified(false);
    EXPECT_EQ(grid.IsModified(3, 1), 0);
}

TEST(GridCtrlBase, SetCellTypeReplacesTheCellKeepingItsAttributes) {
    GridCtrlBase grid;
    Fill(grid);
    // Colour, image and state are set before the type changes, because the test is about what the
    // new cell takes over from the old one.
    grid.SetItemBkColour(2, 2, RGB(1, 2, 3));
    grid.SetItemImage(2, 2, 4);
    grid.SetItemState(2, 2, GVIS_READONLY);
    ASSERT_TRUE(grid.SetCellType(2, 2, RUNTIME_CLASS(CGridCellCombo)));
    CGridCell* cell = grid.GetCell(2, 2);
    ASSERT_TRUE(cell->IsKindOf(RUNTIME_CLASS(CGridCellCombo)));
    EXPECT_EQ(cell->GetText(), QStringLiteral("2,2"));
    EXPECT_EQ(cell->GetBackClr(), RGB(1, 2, 3));
    EXPECT_EQ(cell->GetImage(), 4);
    // The state is compared as a whole, not just for the read-only bit: taking over the text must
    // not leave the new cell marked modified.
    EXPECT_EQ(cell->GetState(), GVIS_READONLY);
    EXPECT_EQ(cell->GetGrid(), &grid);

    // CObject has a runtime class but isn't a grid cell, and row 9 is outside the five rows; both
    // are refused with false.
    EXPECT_FALSE(grid.SetCellType(2, 2, RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(grid.SetCellType(9, 2, RUNTIME_CLASS(CGridCell)));
}

TEST(GridCtrlBase, VirtualModeHoldsNoCells) {
    GridCtrlBase grid;
    Fill(grid);
    // Switching to virtual mode drops the rows, so the counts have to be set again afterwards.
    // Even with (1,1) inside the new 3 x 2 size there is no cell object: reads give an empty text
    // and writes return false.
    grid.SetVirtualMode(true);
    EXPECT_EQ(grid.GetRowCount(), 0);
    grid.SetRowCount(3);
    grid.SetColumnCount(2);
    EXPECT_EQ(grid.GetCell(1, 1), nullptr);
    EXPECT_FALSE(grid.SetItemText(1, 1, QStringLiteral("x")));
    EXPECT_TRUE(grid.GetItemText(1, 1).isEmpty());
}

TEST(GridCtrlBase, SelectedRangeIsTheSmallestRangeOfSelectedCells) {
    GridCtrlBase grid;
    Fill(grid);
    // With nothing selected the range is inverted: its first row and column are the counts, 5 and
    // 3, and its last ones are -1. Code that loops from first to last then runs zero times.
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(5, 3, -1, -1));
    grid.SetSelectedRange(1, 1, 3, 2);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 3, 2));
    EXPECT_EQ(grid.GetSelectedCount(), 6);
    // The flag is or-ed in to keep the other state bits. Row 4 joins the range with both columns
    // although (4,2) isn't selected, so the range can be larger than the selection.
    grid.SetItemState(4, 1, grid.GetItemState(4, 1) | GVIS_SELECTED);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 4, 2));
}

TEST(GridCtrlBase, RowHeightZeroHidesTheRowAndTheKeyboardSkipsIt) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid, 6, 4);
    // Of the 6 x 4 cells, rows 1, 3, 4, 5 and columns 1 and 3 remain for the keyboard: row 0 and
    // column 0 are fixed, row 2 and column 2 have no size.
    grid.SetRowHeight(2, 0);
    grid.SetColumnWidth(2, 0);
    ShowOwner(owner, grid);
    EXPECT_TRUE(grid.isRowHidden(2));
    EXPECT_TRUE(grid.isColumnHidden(2));

    grid.SetFocusCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1));
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1));
    QTest::keyClick(&grid, Qt::Key_Up); // never into the fixed row
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1));
    // Right from column 1 passes the hidden column 2 and lands on 3.
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 3));
    // Home stops at the first column that isn't fixed, 1 rather than 0. Ctrl+End goes to the last
    // row and column, (5,3).
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1));
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(5, 3));
    // Page Up from row 5 ends at row 1, short of the fixed row, and Page Down comes back to row 5;
    // both keep column 3.
    QTest::keyClick(&grid, Qt::Key_PageUp);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 3));
    QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(5, 3));
}

TEST(GridCtrlBase, TabWrapsRowsAndLeavesAfterTheLastCell) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid, 3, 3);
    ShowOwner(owner, grid);
    // Column 2 is the last one, so Tab continues at the first column of the next row that isn't
    // fixed, (2,1). Backtab takes the same way back.
    grid.SetFocusCell(1, 2);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 1));
    QTest::keyClick(&grid, Qt::Key_Backtab);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 2));
    grid.SetFocusCell(2, 2);
    // The event is built by hand because keyClick doesn't tell whether a key was accepted. A key
    // event starts out accepted, so false means that it was ignored on purpose; an ignored Tab
    // remains free for others to handle.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(&grid, &tab);
    EXPECT_FALSE(tab.isAccepted());
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
}

// In a dialog, Ctrl+Tab and Ctrl+Shift+Tab leave the grid for the next and
// the previous control wherever its focus cell is, and Enter on a grid that
// is not editing presses the default button; while a cell is edited, Enter
// ends the edit only.
TEST(GridCtrlBase, CtrlTabLeavesTheGridAndEnterReachesTheDefaultButton) {
    constexpr int kDialogId = 4797;
    constexpr int kEditBefore = 1001;
    constexpr int kGrid = 1017;
    Dialog dialog(kDialogId);
    // The edit is added ahead of the grid and the buttons after it, which gives the grid a
    // neighbour in both tab directions.
    QLineEdit* before = dialog.addEdit(kEditBefore);
    auto* grid = new GridCtrlBase;
    Fill(*grid, 6, 4);
    grid->SetEditable(true);
    dialog.addControl(kGrid, grid);
    dialog.addButton(IDOK, QStringLiteral("OK"));
    dialog.addButton(IDCANCEL, QStringLiteral("Cancel"));
    // The script runs while the dialog is up, and the result is read once it has closed. The last
    // Return in the script is what ends the dialog, so a key that doesn't reach the default button
    // shows up in the result.
    const int result = RunModalWithScript(dialog, [&](Dialog& shown) {
        // Keys are sent to the window instead of the grid, so that they pass through the window to
        // whichever widget has the focus, as real ones do.
        QWindow* window = shown.windowHandle();
        // Each leaving key needs the same start, since the one before moved the focus away. A
        // failing ASSERT returns only from the lambda it stands in, and it needs that lambda to
        // return void.
        const auto focusGrid = [&] {
            grid->setFocus();
            grid->SetFocusCell(2, 2);
            ASSERT_EQ(shown.focusWidget(), grid);
        };
        focusGrid();
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_NE(shown.focusWidget(), grid);
        // From (2,2) a plain Tab would have a next cell to go to. The unchanged focus cell shows
        // that Ctrl+Tab wasn't also taken as a move inside the grid.
        EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
        focusGrid();
        // Qt reports Tab with Shift held as Key_Backtab, so sending Key_Tab with the Shift
        // modifier would not match what a keyboard produces.
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(shown.focusWidget(), before);
        EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));

        focusGrid();
        QTest::keyClick(window, Qt::Key_F2);
        QWidget* editor = OpenEditor(*grid);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("x"));
        auto* line = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(line, nullptr);
        // The text is read before Return because the editor is gone afterwards. Comparing with it
        // keeps the test independent of whether F2 selects the old text or appends to it.
        const QString typed = line->text();
        QTest::keyClick(editor, Qt::Key_Return);
        // Pending events are run first, so that anything the end of the edit left queued is done
        // before the editor is looked for.
        QCoreApplication::processEvents();
        EXPECT_EQ(OpenEditor(*grid), nullptr);
        EXPECT_EQ(grid->GetItemText(2, 2), typed);
        // The Return that ended the edit must not have pressed OK as well. If the dialog were
        // closed by now, the Return below would prove nothing.
        ASSERT_TRUE(shown.isVisible());
        // The focus goes back to the grid itself, so that the second Return arrives at a grid that
        // isn't editing.
        grid->setFocus();
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(OpenEditor(*grid), nullptr);
    });
    EXPECT_EQ(result, IDOK);
}

TEST(GridCtrlBase, ListModeClickSelectsTheRowFromTheFirstNonFixedColumn) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid, 5, 4);
    grid.SetListMode(true);
    ShowOwner(owner, grid);
    ClickCell(grid, 2, 2);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
    // A click in column 2 selects columns 1 to 3 of row 2; the fixed column 0 stays out of the
    // selection.
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(2, 1, 2, 3));
    // Shift extends from the row clicked before, 2, to row 4. The clicked column doesn't matter,
    // since whole rows are selected.
    ClickCell(grid, 4, 1, Qt::ShiftModifier);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(2, 1, 4, 3));
    // With single row selection the same Shift+click no longer extends: row 3 alone replaces rows
    // 2 to 4.
    grid.SetSingleRowSelection(true);
    ClickCell(grid, 3, 3, Qt::ShiftModifier);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(3, 1, 3, 3));
    // Each of the three clicks reports the same sequence: changing, changed, then the click. An
    // owner that handles NM_CLICK can therefore rely on the selection being up to date.
    EXPECT_EQ(owner.Codes(),
              QList<int>({GVN_SELCHANGING, GVN_SELCHANGED, NM_CLICK, GVN_SELCHANGING,
                          GVN_SELCHANGED, NM_CLICK, GVN_SELCHANGING, GVN_SELCHANGED, NM_CLICK}));

    // Without selection a click still moves the focus cell, and row 3, selected before, is no
    // longer counted.
    grid.EnableSelection(false);
    ClickCell(grid, 1, 1);
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1));
}

TEST(GridCtrlBase, TypingEditsTheFocusCellAndEnterEndsTheEdit) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    // The control ID travels with each notification; it is compared with the id of the recorded
    // note below.
    grid.SetDlgCtrlID(1017);
    Fill(grid);
    ShowOwner(owner, grid);
    grid.SetFocusCell(2, 1);
    QTest::keyClicks(&grid, QStringLiteral("n"));
    auto* edit = qobject_cast<QLineEdit*>(OpenEditor(grid));
    ASSERT_NE(edit, nullptr);
    // The character that opens the editor replaces the old text "2,1" instead of being added to
    // it. F2, in contrast, opens with the cell's text.
    EXPECT_EQ(edit->text(), QStringLiteral("n"));
    QTest::keyClicks(edit, QStringLiteral("ew"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenEditor(grid), nullptr);
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("new"));
    EXPECT_EQ(grid.IsModified(2, 1), int(GVIS_MODIFIED));
    // This has to be an ASSERT, because notes[1] is read next and would be out of range if the end
    // notification were absent.
    ASSERT_EQ(owner.Codes(), QList<int>({GVN_BEGINLABELEDIT, GVN_ENDLABELEDIT}));
    EXPECT_EQ(owner.notes[1].row, 2);
    EXPECT_EQ(owner.notes[1].col, 1);
    EXPECT_EQ(owner.notes[1].id, UINT_PTR(1017));
    // The end notification carries the text typed, which lets an owner judge it.
    EXPECT_EQ(owner.notes[1].text, QStringLiteral("new"));
}

TEST(GridCtrlBase, EscapeAndUnchangedTextsLeaveTheCellAlone) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid);
    ShowOwner(owner, grid);
    grid.SetFocusCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* edit = qobject_cast<QLineEdit*>(OpenEditor(grid));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("1,1"));
    QTest::keyClicks(edit, QStringLiteral("zzz"));
    QTest::keyClick(edit, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("1,1"));
    EXPECT_EQ(grid.IsModified(1, 1), 0);

    // The second edit ends with Return but without a change. It counts as no edit: the cell isn't
    // marked modified and the owner gets no end notification, just as after Escape.
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_NE(OpenEditor(grid), nullptr);
    QTest::keyClick(OpenEditor(grid), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.IsModified(1, 1), 0);
    EXPECT_TRUE(owner.Of(GVN_ENDLABELEDIT).isEmpty());
}

TEST(GridCtrlBase, TheOwnerCanRefuseAnEdit) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid);
    ShowOwner(owner, grid);
    // An answer of -1 to the end notification refuses the new text. The begin notification gets 0,
    // so the editor does open and the refusal comes only when the text is to be stored.
    owner.answer = [](const GridNotifyEvent& e) { return e.Code() == GVN_ENDLABELEDIT ? -1 : 0; };
    grid.SetFocusCell(1, 2);
    QTest::keyClicks(&grid, QStringLiteral("x"));
    QTest::keyClick(OpenEditor(grid), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("1,2"));
    EXPECT_EQ(grid.IsModified(1, 2), 0);

    // A refused begin stops the edit before it opens.
    owner.answer = [](const GridNotifyEvent& e) { return e.Code() == GVN_BEGINLABELEDIT ? -1 : 0; };
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_EQ(OpenEditor(grid), nullptr);
    // The direct call returns true although the owner refuses the begin and the text stays "1,2".
    // A true result therefore doesn't mean that the cell was changed.
    EXPECT_TRUE(grid.ValidateAndModifyCellContents(1, 2, QString()));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("1,2"));
}

TEST(GridCtrlBase, TabInAnEditorMovesOnAndEditsTheNextCell) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid);
    ShowOwner(owner, grid);
    grid.SetFocusCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    // F2 leaves the text unselected with the cursor at its end, so "a" turns "1,1" into "1,1a".
    QTest::keyClicks(OpenEditor(grid), QStringLiteral("a"));
    // No events are run after this key: the text is stored, the focus cell moved and the next
    // editor open by the time the call returns. The editor is fetched anew below because it
    // belongs to another cell.
    QTest::keyClick(OpenEditor(grid), Qt::Key_Tab);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("1,1a"));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 2));
    auto* next = qobject_cast<QLineEdit*>(OpenEditor(grid));
    ASSERT_NE(next, nullptr);
    // An editor reached with Tab has its whole text selected, so typing replaces it. This differs
    // from F2, which appends.
    EXPECT_EQ(next->selectedText(), QStringLiteral("1,2"));
}

TEST(GridCtrlBase, ReadOnlyCellsAndNonEditableGridsOpenNoEditor) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid);
    ShowOwner(owner, grid);
    // Read-only is the state of one cell. The grid as a whole is still editable here.
    grid.SetItemState(1, 1, GVIS_READONLY);
    grid.SetFocusCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_EQ(OpenEditor(grid), nullptr);
    grid.SetEditable(false);
    // Cell (2,2) isn't read-only, so only the switch for the whole grid can keep the editor
    // closed.
    grid.SetFocusCell(2, 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_EQ(OpenEditor(grid), nullptr);
    // Both refusals come before the owner is asked, so it sees no begin notification at all.
    EXPECT_FALSE(owner.Codes().contains(GVN_BEGINLABELEDIT));
}

TEST(GridCtrlBase, ClickOnTheFocusCellStartsAnEdit) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid);
    ShowOwner(owner, grid);
    // The first click only makes (3,2) the focus cell. The second finds it there already and
    // starts the edit.
    ClickCell(grid, 3, 2);
    EXPECT_EQ(OpenEditor(grid), nullptr);
    ClickCell(grid, 3, 2);
    EXPECT_NE(OpenEditor(grid), nullptr);
    // A click elsewhere ends the edit, taking its text.
    QTest::keyClicks(OpenEditor(grid), QStringLiteral("!"));
    ClickCell(grid, 1, 1);
    EXPECT_EQ(OpenEditor(grid), nullptr);
    EXPECT_EQ(grid.GetItemText(3, 2), QStringLiteral("3,2!"));
}

TEST(GridCtrlBase, DeleteClearsTheSelectedEditableCells) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid);
    ShowOwner(owner, grid);
    // One of the four selected cells is protected, to show that Delete passes over it and still
    // clears the rest.
    grid.SetItemState(2, 2, GVIS_READONLY);
    grid.SetSelectedRange(1, 1, 2, 2);
    // Moving the focus cell leaves the selection standing; otherwise Delete would not reach (1,2)
    // and (2,1).
    grid.SetFocusCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_TRUE(grid.GetItemText(1, 1).isEmpty());
    EXPECT_TRUE(grid.GetItemText(1, 2).isEmpty());
    EXPECT_TRUE(grid.GetItemText(2, 1).isEmpty());
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("2,2"));
    // Clearing counts as an edit of each cell: three cells are emptied, so three end notifications
    // arrive, and none for the read-only one.
    EXPECT_EQ(owner.Of(GVN_ENDLABELEDIT).size(), 3);
}

TEST(GridCtrlBase, CopyAndPasteGoThroughTheClipboard) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid, 5, 4);
    ShowOwner(owner, grid);
    grid.SetSelectedRange(1, 1, 2, 2);
    grid.SetFocusCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    // Columns are separated by tabs and rows by CR LF, with no line end after the last row.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1,1\t1,2\r\n2,1\t2,2"));

    // The selection is dropped so that the paste starts at the focus cell. From (3,2) the 2 x 2
    // block fills rows 3 to 4 and columns 2 to 3, ending exactly in the last cell of the 5 x 4
    // grid.
    grid.SetSelectedRange(CCellRange());
    grid.SetFocusCell(3, 2);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid.GetItemText(3, 2), QStringLiteral("1,1"));
    EXPECT_EQ(grid.GetItemText(3, 3), QStringLiteral("1,2"));
    EXPECT_EQ(grid.GetItemText(4, 2), QStringLiteral("2,1"));
    EXPECT_EQ(grid.GetItemText(4, 3), QStringLiteral("2,2"));
    EXPECT_EQ(grid.IsModified(4, 3), int(GVIS_MODIFIED));

    // Shift+Insert pastes too; what falls outside the grid is dropped.
    QApplication::clipboard()->setText(QStringLiteral(" a \tb\tc\n"));
    // Pasting from column 2 puts "a" there and "b" in column 3; "c" would need column 4, which
    // doesn't exist. The blanks around "a" are removed on the way in.
    grid.SetFocusCell(1, 2);
    QTest::keyClick(&grid, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("a"));
    EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("b"));

    // Cutting copies first and clears afterwards, so the clipboard holds both texts while the
    // cells are empty.
    grid.SetSelectedRange(1, 2, 1, 3);
    QTest::keyClick(&grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\tb"));
    EXPECT_TRUE(grid.GetItemText(1, 2).isEmpty());

    // Cell (1,2) is still empty from the cut, so any text in it now would have to come from the
    // refused paste.
    grid.SetEditable(false);
    QApplication::clipboard()->setText(QStringLiteral("locked"));
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(grid.GetItemText(1, 2).isEmpty());
}

TEST(GridCtrlBase, HeaderClickSortsTheRowsAndAgainReverses) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    // Fill isn't used here: without a fixed column, column 0 holds the names to sort and its
    // heading is the cell (0,0).
    grid.SetRowCount(4);
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    const QStringList names = {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")};
    for (int r = 1; r <= 3; ++r) {
        grid.SetItemText(r, 0, names[r - 1]);
        // Each row gets its own height: b 21, c 22 and a 23. After sorting, a height of 23 in row
        // 1 shows that the row of "a" moved as a whole.
        grid.SetRowHeight(r, 20 + r);
    }
    grid.SetHeaderSort(true);
    ShowOwner(owner, grid);
    ClickCell(grid, 0, 0);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("a"));
    EXPECT_EQ(grid.GetItemText(3, 0), QStringLiteral("c"));
    EXPECT_EQ(grid.GetRowHeight(1), 23); // heights travel with their rows
    // A second click on the same heading turns the order round, so "c" comes first.
    ClickCell(grid, 0, 0);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("c"));
    EXPECT_FALSE(grid.GetSortAscending());
}

TEST(GridCtrlBase, CheckCellTogglesOnAClickInsideItsBox) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid);
    // The column is made wide to leave room beside the box for a click that hits the cell but not
    // the box.
    grid.SetColumnWidth(2, 120);
    grid.SetCellType(2, 2, RUNTIME_CLASS(CGridCellCheck));
    ShowOwner(owner, grid);
    auto* check = DynamicDowncast<CGridCellCheck>(grid.GetCell(2, 2));
    ASSERT_NE(check, nullptr);
    QRect cell;
    grid.GetCellRect(2, 2, cell);
    // The box is worked out from the cell's rectangle by the grid itself, so the click lands in it
    // whatever the style or font makes of its size.
    const QRect box = grid.GetCheckPlacement(cell);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(check->GetCheck());
    // Three pixels from the right edge is outside the box, so the tick stays. The cell was already
    // clicked once, yet this second click opens no editor, unlike in a plain text cell.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 3, cell.center().y()));
    EXPECT_TRUE(check->GetCheck());
    EXPECT_EQ(OpenEditor(grid), nullptr);
}

TEST(GridCtrlBase, ComboCellOffersItsOptionsInADropDownList) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid);
    grid.SetCellType(1, 2, RUNTIME_CLASS(CGridCellCombo));
    // The pointer is fetched after SetCellType, which puts a new cell object in place of the old
    // one.
    auto* combo = DynamicDowncast<CGridCellCombo>(grid.GetCell(1, 2));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetStyle(), CBS_DROPDOWNLIST);
    combo->SetOptions(
        {QStringLiteral("Fast"), QStringLiteral("Standard"), QStringLiteral("Precise")});
    grid.SetItemText(1, 2, QStringLiteral("Fast"));
    ShowOwner(owner, grid);
    grid.SetFocusCell(1, 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* list = qobject_cast<GridInPlaceList*>(OpenEditor(grid));
    ASSERT_NE(list, nullptr);
    // The default style, CBS_DROPDOWNLIST, allows only a choice among the options, so the list
    // takes no typed text.
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), QStringLiteral("Fast"));
    // The list starts at the option equal to the cell's text, "Fast" at index 0. Two steps down
    // reach index 2, "Precise", and Return stores it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("Precise"));
}

TEST(GridCtrlBase, InsertRowAndColumnPlaceNewCellsWithHeadings) {
    GridCtrlBase grid;
    Fill(grid);
    // The result is the index of the new row. The heading goes into column 0, and the old row 2
    // moves down to 3.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("new"), 2), 2);
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.GetItemText(2, 0), QStringLiteral("new"));
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("2,1"));
    // Without a position the row is appended: six rows give index 6. The grid then has seven rows,
    // so position 9 is refused with -1.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("end")), 6);
    EXPECT_EQ(grid.InsertRow(QStringLiteral("past"), 9), -1);
    // For a column the heading goes into row 0, and the alignment applies to the cells below it
    // too, as (3,1) shows. The old column 1 is now column 2.
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("col"), DT_RIGHT, 1), 1);
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("col"));
    EXPECT_EQ(grid.GetItemFormat(3, 1), DT_RIGHT);
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("1,1"));
    // Only the inserted row is removed here, so the old "2,1" is back in row 2 but still one
    // column to the right. Deleting column 1 then returns it to (2,1).
    EXPECT_TRUE(grid.DeleteRow(2));
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("2,1"));
    EXPECT_TRUE(grid.DeleteColumn(1));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("2,1"));
}

TEST(GridCtrlBase, ExpandColumnsToFitFillsTheWindowAndFollowsItsSize) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid, 3, 3);
    ShowOwner(owner, grid);
    // With true the fixed column takes part in the stretching as well. The fit stays in force: the
    // resize below is followed without another call.
    grid.ExpandColumnsToFit(true);
    EXPECT_EQ(grid.GetVirtualWidth(), grid.viewport()->width());
    owner.resize(600, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.GetVirtualWidth(), grid.viewport()->width());

    const int fixedWidth = grid.GetColumnWidth(0);
    // With false the fixed column keeps its 40 pixels, and the other columns alone fill the rest
    // of the window.
    grid.SetColumnWidth(0, 40);
    grid.ExpandColumnsToFit(false);
    EXPECT_EQ(grid.GetColumnWidth(0), 40);
    EXPECT_EQ(grid.GetVirtualWidth(), grid.viewport()->width());
    EXPECT_NE(fixedWidth, 0);
}

TEST(GridCtrlBase, TheExpandedLastColumnGivesBackTheRoomAViewLoses) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid, 3, 2);
    ShowOwner(owner, grid);
    // The widths given add up to 150. The second one, 100, is the width that the last column must
    // return to when the room runs out.
    grid.SetColumnWidth(0, 50);
    grid.SetColumnWidth(1, 100);
    grid.ExpandLastColumn();
    owner.resize(600, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.GetVirtualWidth(), grid.viewport()->width());
    EXPECT_GT(grid.GetColumnWidth(1), 100);

    // Narrower: the column follows and the grid needs no horizontal scrolling.
    owner.resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.GetVirtualWidth(), grid.viewport()->width());
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);

    // Narrower than the widths given: the column keeps its own.
    owner.resize(100, 300);
    QCoreApplication::processEvents();
    // A window 100 wide is less than the 50 + 100 needed. The column goes back to 100 and no
    // further, so expanding must not overwrite the width set by the caller.
    EXPECT_EQ(grid.GetColumnWidth(1), 100);

    // Rows enough for a vertical scroll bar: its room comes off the column.
    owner.resize(400, 120);
    QCoreApplication::processEvents();
    grid.SetRowCount(30);
    grid.ExpandLastColumn();
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.verticalScrollBar()->isVisible());
    // The vertical scroll bar makes the viewport narrower than the window, so the columns are
    // measured against the viewport. Otherwise the bar's width would stick out and call for
    // horizontal scrolling.
    EXPECT_EQ(grid.GetVirtualWidth(), grid.viewport()->width());
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
}

TEST(GridCtrlBase, NotificationsGoToTheOwnerOrTheParentWindow) {
    GridCtrlBase orphan;
    // The spy is connected before Fill, so a count of 2 also shows that filling the grid by
    // program notifies nobody.
    QSignalSpy spy(&orphan, &GridCtrlBase::notified);
    Fill(orphan);
    EXPECT_EQ(orphan.NotificationReceiver(), nullptr);
    // With no receiver, nobody can refuse: the change goes through, and the signal is still
    // emitted for its begin and its end.
    EXPECT_TRUE(orphan.ValidateAndModifyCellContents(1, 1, QStringLiteral("x")));
    EXPECT_EQ(spy.count(), 2);

    NotifyRecorder window;
    // A plain widget stands between the grid and the window, to show that the receiver is the
    // window and not the direct parent.
    auto* child = new QWidget(&window);
    auto* grid = new GridCtrlBase(child);
    Fill(*grid);
    EXPECT_EQ(grid->NotificationReceiver(), &window);
    // The begin is answered with 7 and the end notification still follows, so an answer other than
    // 0 isn't a refusal in itself.
    window.answer = [](const GridNotifyEvent&) { return 7; };
    grid->ValidateAndModifyCellContents(1, 1, QStringLiteral("y"));
    EXPECT_EQ(window.Codes(), QList<int>({GVN_BEGINLABELEDIT, GVN_ENDLABELEDIT}));

    NotifyRecorder other;
    // An owner set explicitly takes the place of the window: the new one gets both notifications,
    // and the window stays at its earlier two.
    grid->SetOwner(&other);
    grid->ValidateAndModifyCellContents(1, 1, QStringLiteral("z"));
    EXPECT_EQ(other.notes.size(), 2);
    EXPECT_EQ(window.notes.size(), 2);
}

TEST(GridCtrlBase, ColoursAreShownAsTheStoredColourReferences) {
    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid, 3, 3);
    // A colour reference holds blue in its high byte and red in its low one. So 0xE0FFFF is red
    // FF, green FF, blue E0, and 0xFFFFE0 is red E0, green FF, blue FF.
    grid.SetTextBkColor(0xE0FFFF);
    grid.SetItemBkColour(2, 2, 0xFFFFE0);
    // Lines are switched off and the texts emptied below, so that the pixel in the middle of a
    // cell shows nothing but its background.
    grid.SetGridLines(GVL_NONE);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid.SetItemText(r, c, QString());
    ShowOwner(owner, grid);
    const QImage image = grid.viewport()->grab().toImage();
    // On a scaled display the grabbed image has more pixels than the widget has units, so each
    // position is multiplied by the ratio before the pixel is read.
    const qreal ratio = image.devicePixelRatio();
    auto pixelAt = [&](int row, int col) {
        const QPoint p = CellCentre(grid, row, col);
        return QColor(image.pixel(int(p.x() * ratio), int(p.y() * ratio)));
    };
    // Cell (1,1) has no colour of its own and shows the grid's; (2,2) shows the one set for it.
    EXPECT_EQ(pixelAt(1, 1), QColor(0xFF, 0xFF, 0xE0));
    EXPECT_EQ(pixelAt(2, 2), QColor(0xE0, 0xFF, 0xFF));
}

TEST(GridCtrlBase, ImagesComeFromTheOwnersImageList) {
    CImageList images;
    ASSERT_TRUE(images.Create(8, 8));
    QPixmap red(8, 8);
    red.fill(Qt::red);
    EXPECT_EQ(images.Add(red), 0);
    // A null pixmap is refused with -1 and takes up no index. Asking for an index that isn't held
    // gives a null image.
    EXPECT_EQ(images.Add(QPixmap()), -1);
    EXPECT_TRUE(images.GetImage(3).isNull());

    NotifyRecorder owner;
    GridCtrlBase grid;
    Fill(grid, 2, 2);
    // The grid is given a pointer to the list. The list is declared before the grid and so
    // outlives it.
    grid.SetImageList(&images);
    // The text is emptied so that no letters can cover the pixel read below.
    grid.SetItemText(1, 1, QString());
    grid.SetItemImage(1, 1, 0);
    ShowOwner(owner, grid);
    const QImage image = grid.viewport()->grab().toImage();
    QRect rect;
    grid.GetCellRect(1, 1, rect);
    const qreal ratio = image.devicePixelRatio();
    // Seven pixels from the left edge, at half height, is a point inside the 8 x 8 picture.
    const QPoint inPicture(rect.left() + 3 + 4, rect.center().y());
    EXPECT_EQ(QColor(image.pixel(int(inPicture.x() * ratio), int(inPicture.y() * ratio))),
              QColor(Qt::red));
}

TEST(GridCtrlBase, AutoSizedColumnsPaintEveryTextWhole) {
    // Texts of every kind of width; in some of the fonts below each ends
    // between two whole pixels.
    const QStringList texts = {
        QStringLiteral("Quick-Select(Right Click)"),
        QStringLiteral("Temporally Spaced Discrete Pts."),
        QStringLiteral("Send Points to VX"),
        QStringLiteral("Auto-Proximity Scan"),
        QStringLiteral("iiiiiiiiil"),
        QStringLiteral("WWWMMM"),
    };
    CImageList images;
    ASSERT_TRUE(images.Create(8, 8));
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    ASSERT_EQ(images.Add(picture), 0);
    // Six sizes with two kinds of grid lines make twelve rounds. The trace names the round, since
    // the failure message itself gives only the cell.
    for (int points : {7, 8, 9, 10, 11, 12}) {
        for (int lines : {GVL_BOTH, GVL_NONE}) {
            SCOPED_TRACE(testing::Message() << points << " pt, grid lines " << lines);
            // Window and grid are made anew in each round, so no width measured with one font is
            // left over for the next.
            NotifyRecorder owner;
            GridCtrlBase grid;
            // Only the size of the grid's own font is changed, so the test measures with the
            // family in use on the machine it runs on.
            QFont font = grid.font();
            font.setPointSize(points);
            grid.setFont(font);
            grid.SetGridLines(lines);
            grid.SetImageList(&images);
            // Six texts and a heading row give seven rows; the heading repeats the first text.
            grid.SetRowCount(int(texts.size()) + 1);
            grid.SetColumnCount(2);
            grid.SetFixedRowCount(1);
            grid.SetFixedColumnCount(1);
            for (int row = 0; row < grid.GetRowCount(); ++row) {
                // The fixed row as headers, the second column with a picture.
                const QString text = row == 0 ? texts.first() : texts[row - 1];
                grid.SetItemText(row, 0, text);
                grid.SetItemText(row, 1, text);
                // The picture takes room beside the text, so column 1 must come out wider than the
                // text alone needs, while column 0 has text only.
                grid.SetItemImage(row, 1, 0);
            }
            // The columns are sized after the font, lines, texts and pictures are set, because the
            // widths depend on them.
            grid.AutoSizeColumns();
            ShowOwner(owner, grid, QSize(900, 400));
            const QStringList painted = PaintedTexts(grid);
            for (int row = 0; row < grid.GetRowCount(); ++row)
                for (int col = 0; col < grid.GetColumnCount(); ++col)
                    EXPECT_TRUE(painted.contains(grid.GetItemText(row, col)))
                        << row << "," << col << " " << grid.GetItemText(row, col).toStdString();
        }
    }
}

} // namespace

// The system's grid: unique names, the parameter grid and its readers,
// operator edits through the view, the Delete key, check and combo cells,
// notifications that name their row, colours and scrolling.
#include "framework/grid/gridcellcheck.h"
#include "framework/grid/gridcellcombo.h"
#include "framework/grid/gridinplacelist.h"
#include "framework/ui/dialog.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/gridcellvc.h"
#include "kestrane/model/mparam.h"
#include "support/gridtestsupport.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Switches the global distance unit for one scope. The member initializer saves the old unit
// before the constructor body overwrites it, and the destructor puts it back even when an ASSERT
// leaves the test early, so later tests do not inherit the unit.
struct UnitGuard {
    int saved = Units::distunit;
    UnitGuard(int unit) { Units::distunit = unit; }
    ~UnitGuard() { Units::distunit = saved; }
};

// The parameters of a stable-point-like entity, one of each row kind.
struct Params {
    MParamInt points{QStringLiteral("Points"), 50};
    MParamDouble ppm{QStringLiteral("PPM Tolerance"), 20.0};
    // Held in metres and shown in the current unit: with inches selected, 0.000381 / 0.0254 gives
    // 0.015000 in the grid.
    MParamDoubleLength space{QStringLiteral("Stable Space"), 0.000381};
    MParamBool frontBack{QStringLiteral("Front/Back"), 0};
    MParamCombo accuracy{QStringLiteral("Accuracy"), 1, 0};
    // The second text ends up in the name column and the first on the button itself, the reverse
    // of what the argument order suggests. LayoutRowsAndCells pins this.
    MParamButton regions{QStringLiteral("Show Regions"), QStringLiteral("Check/Set Regions - OVC")};

    // The options have to be in place before Build, because AddComboRow throws when the selected
    // index has no option. Index 1 selects "Standard".
    Params() {
        accuracy.SetOptions(
            {QStringLiteral("Fast"), QStringLiteral("Standard"), QStringLiteral("Precise")});
    }
    // The order of the calls fixes the row numbers used throughout the tests: the header is row 0,
    // points row 1, and so on to the button in row 6. The ASSERTs only leave this function, so a
    // caller carries on after a failure here.
    void Build(CGridCtrl& grid, int editable = 1) {
        grid.DeleteAllItems();
        ASSERT_EQ(grid.InitializeMParamGrid(editable, 1), 1);
        ASSERT_EQ(grid.AddRow(points), 1);
        ASSERT_EQ(grid.AddRow(ppm), 1);
        ASSERT_EQ(grid.AddRow(space), 1);
        ASSERT_EQ(grid.AddCheckRow(frontBack), 1);
        ASSERT_EQ(grid.AddComboRow(accuracy), 1);
        ASSERT_EQ(grid.AddButtonRow(regions), 1);
    }
    // Reads every row back as an entity's GetDataFromGrid does.
    void Read(const CGridCtrl& grid) {
        // The readers count parameters from 0 and leave out the header, so index 0 reads grid row
        // 1 and index 5 reads grid row 6.
        EXPECT_EQ(grid.GetRow(0, points), 1);
        EXPECT_EQ(grid.GetRow(1, ppm), 1);
        EXPECT_EQ(grid.GetRow(2, space), 1);
        EXPECT_EQ(grid.GetCheckRow(3, frontBack), 1);
        grid.GetComboRow(4, accuracy);
        EXPECT_EQ(grid.GetButtonRow(5, regions), 1);
    }
    // Lists the marks in row order, so position 2 belongs to the length in grid row 3.
    QList<int> Marks() const {
        return {points.GetModified(),    ppm.GetModified(),      space.GetModified(),
                frontBack.GetModified(), accuracy.GetModified(), regions.GetModified()};
    }
};

// Records the row names the grid's notifications carry.
struct NameRecorder {
    QStringList names;
    // The lambda keeps a pointer to this recorder, so the recorder must stay where it is and must
    // exist for as long as the grid can still send notifications. The grid is both sender and
    // context, which ends the connection when the grid goes.
    explicit NameRecorder(CGridCtrl& grid) {
        QObject::connect(&grid, &GridCtrlBase::notified, &grid, [this](const NM_GRIDVIEW& record) {
            names << CGridCtrl::RowName(record);
        });
    }
};

// Reads a pixel from the painted viewport, so it tests what is drawn and not just the stored
// colour.
QColor ShownColour(GridCtrlBase& grid, int row, int col) {
    const QImage image = grid.viewport()->grab().toImage();
    // The cell rectangle is in logical units while the image is in device pixels. At a ratio of 2,
    // the point (100, 20) is read at pixel (200, 40).
    const qreal ratio = image.devicePixelRatio();
    QRect rect;
    grid.GetCellRect(row, col, rect);
    // A point near the right edge, clear of text.
    const QPoint p(rect.right() - 3, rect.center().y());
    return QColor(image.pixel(int(p.x() * ratio), int(p.y() * ratio)));
}

// Enters text as an operator would. The first character goes to the grid, which opens the editor;
// the rest goes to that editor, and Return ends the edit. The text must not be empty and its first
// character must be one that starts an edit. If no editor opens, the ASSERT leaves only this
// helper and the calling test continues.
void TypeInto(CGridCtrl& grid, int row, int col, const QString& text) {
    grid.SetFocusCell(row, col);
    QTest::keyClicks(&grid, text.left(1));
    QWidget* editor = OpenEditor(grid);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- unique names

TEST(CGridCtrlUniqueNames, Table) {
    // Each case fills the column, writes one text into the given row and compares what the cell
    // then holds. The " alpha " case shows that blanks and letter case are ignored in the
    // comparison, while the star is added to the text exactly as it was typed.
    const struct {
        QStringList rows; // column-0 texts of rows 1 ..
        int row;
        int col;
        const char* text;
        int unique;
        const char* expected;
    } cases[] = {
        // Row 1 holds A, row 2 A*: the first pass finds row 1, the second row 2.
        {{"A", "A*", "x", "y"}, 3, 0, "A", 1, "A**"},
        {{"A", "x", "y"}, 3, 0, "A", 1, "A*"},
        // The last row is compared as well.
        {{"y", "x", "A"}, 1, 0, "A", 1, "A*"},
        {{"x", "A"}, 1, 0, "A", 1, "A*"},
        // With fewer than three rows nothing is compared.
        {{"A"}, 1, 0, "A", 1, "A"},
        {{"A", "B", "C"}, 1, 0, "A", 1, "A"}, // its own row does not count
        {{"Alpha", "x", "y"}, 2, 0, " alpha ", 1, " alpha *"},
        {{"A", "x", "y"}, 2, 0, "", 1, ""},
        {{"A", "x", "y"}, 2, 1, "A", 1, "A"}, // only column 0 is unique
        {{"A", "x", "y"}, 2, 0, "A", 0, "A"}, // without the rule
    };
    for (const auto& c : cases) {
        CGridCtrl grid;
        // One more than the listed texts, for the header. A list of one name therefore gives a
        // grid of two rows, which is the size at which nothing is compared.
        grid.SetRowCount(int(c.rows.size()) + 1);
        grid.SetColumnCount(2);
        grid.SetFixedRowCount(1);
        for (int r = 0; r < c.rows.size(); ++r) {
            // The last argument turns the uniqueness rule off, so the starting texts go in exactly
            // as listed. The same texts go into column 1, which lets the column 1 case prove that
            // duplicates there are accepted.
            grid.SetItemText(r + 1, 0, c.rows[r], 0);
            grid.SetItemText(r + 1, 1, c.rows[r], 0);
        }
        EXPECT_EQ(grid.SetItemText(c.row, c.col, QString::fromLatin1(c.text), c.unique), 1);
        EXPECT_EQ(grid.GetItemText(c.row, c.col), QString::fromLatin1(c.expected))
            << c.rows.join(',').toStdString() << " row " << c.row << " text " << c.text;
    }
}

TEST(CGridCtrlUniqueNames, MissingCellsAndVirtualModeRefuse) {
    CGridCtrl grid(nullptr, 3, 2, 1, 0);
    EXPECT_EQ(grid.SetItemText(5, 0, QStringLiteral("A"), 1), 0);
    EXPECT_EQ(grid.SameNameInList(QStringLiteral("A"), 9, 7), 0);
    grid.SetVirtualMode(true);
    // The counts are set again after the switch, so cell (1, 0) lies inside the grid and the
    // refusal comes from virtual mode rather than from a missing cell.
    grid.SetRowCount(4);
    grid.SetColumnCount(2);
    EXPECT_EQ(grid.SetItemText(1, 0, QStringLiteral("A"), 1), 0);
}

TEST(CGridCtrlUniqueNames, TheKitsOwnPathsApplyTheRule) {
    NotifyRecorder owner;
    CGridCtrl grid(nullptr, 4, 2, 1, 0);
    grid.SetItemText(1, 0, QStringLiteral("P1"));
    grid.SetItemText(2, 0, QStringLiteral("P2"));
    ShowOwner(owner, grid);

    // Typing, pasting and inserting a row are not calls to the four-argument SetItemText, yet each
    // must end in the same rule.
    TypeInto(grid, 3, 0, QStringLiteral("P1"));
    EXPECT_EQ(grid.GetItemText(3, 0), QStringLiteral("P1*"));

    QApplication::clipboard()->setText(QStringLiteral("P2"));
    grid.SetFocusCell(3, 0);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid.GetItemText(3, 0), QStringLiteral("P2*"));

    // The paste has just turned row 3 into "P2*", so "P1*" is free again and one star is enough
    // for the new row.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("P1")), 4);
    EXPECT_EQ(grid.GetItemText(4, 0), QStringLiteral("P1*"));
}

// ---------------------------------------------------------------- parameter grid

TEST(CGridCtrlParamGrid, LayoutRowsAndCells) {
    UnitGuard inches(1);
    CGridCtrl grid;
    // Starts from a layout of the wrong size, 9 by 4, to show that nothing of it survives: six
    // parameters plus the header must leave 7 rows and 2 columns.
    grid.SetRowCount(9);
    grid.SetColumnCount(4);
    Params p;
    p.Build(grid);

    EXPECT_EQ(grid.GetRowCount(), 7);
    EXPECT_EQ(grid.GetColumnCount(), 2);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("Parameter"));
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("Value"));
    const QStringList names = {"Points",     "PPM Tolerance", "Stable Space",
                               "Front/Back", "Accuracy",      "Check/Set Regions - OVC"};
    const QStringList values = {"50", "20.000000", "0.015000", "", "Standard", "Show Regions"};
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(grid.GetItemText(r, 0), names[r - 1]);
        EXPECT_EQ(grid.GetItemText(r, 1), values[r - 1]) << r;
        // Filling the grid from code is not an edit, so neither column may carry a mark; otherwise
        // the readers would report untouched parameters as changed.
        EXPECT_EQ(grid.IsModified(r, 0), 0);
        EXPECT_EQ(grid.IsModified(r, 1), 0);
    }
    EXPECT_EQ(grid.GetCell(1, 1)->GetRuntimeClass(), RUNTIME_CLASS(MParamInt));
    EXPECT_EQ(grid.GetCell(2, 1)->GetRuntimeClass(), RUNTIME_CLASS(MParamDouble));
    EXPECT_EQ(grid.GetCell(3, 1)->GetRuntimeClass(), RUNTIME_CLASS(MParamDoubleLength));
    auto* check = DynamicDowncast<CGridCellCheck>(grid.GetCell(4, 1));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->GetCheck());
    // The check cell is read-only even in an editable grid, which keeps a text editor from opening
    // on it. The box is still toggled by a click, as ClicksInsideAndOutsideTheBox shows.
    EXPECT_TRUE(grid.GetItemState(4, 1) & GVIS_READONLY);
    auto* combo = DynamicDowncast<CGridCellCombo>(grid.GetCell(5, 1));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetOptions(), p.accuracy.GetOptions());
    EXPECT_EQ(combo->GetStyle(), CBS_DROPDOWNLIST);
    EXPECT_EQ(grid.GetItemState(6, 1) & (GVIS_READONLY | GVIS_FIXED), GVIS_READONLY | GVIS_FIXED);

    EXPECT_EQ(grid.GetTextBkColor(), CGridCtrl::kDefaultCellColour);
    EXPECT_EQ(grid.GetScrollMode(), 1);
    EXPECT_EQ(grid.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(grid.GetListMode());
    EXPECT_FALSE(grid.IsSelectable());
    EXPECT_FALSE(grid.GetHeaderSort());
    EXPECT_TRUE(grid.GetDragAndDrop());
}

TEST(CGridCtrlParamGrid, ReadersRefuseRowsOutsideTheGrid) {
    CGridCtrl grid;
    Params p;
    grid.InitializeMParamGrid(1, 1);
    grid.AddRow(p.points);
    grid.AddRow(p.ppm);
    grid.AddRow(p.space);
    EXPECT_EQ(grid.GetRowCount(), 4);
    MParamInt probe(QStringLiteral("probe"), 3);
    // An unusual mark and value, so that a refused read which still wrote to the parameter would
    // be noticed.
    probe.SetModified(7);
    // With the header and three parameters the valid indexes are 0 to 2. Index 3 would be grid row
    // 4, past the end, and -1 would be the header row.
    EXPECT_EQ(grid.GetRow(3, probe), 0);
    EXPECT_EQ(grid.GetRow(-1, probe), 0);
    EXPECT_EQ(probe.GetValue(), 3);
    EXPECT_EQ(probe.GetModified(), 7);
    MParamBool flag(QStringLiteral("f"), 1);
    EXPECT_EQ(grid.GetCheckRow(0, flag), 0); // no check cell there
    MParamCombo combo(QStringLiteral("c"), 0, 0);
    EXPECT_EQ(grid.GetComboRow(9, combo), 0);
}

TEST(CGridCtrlParamGrid, AnUnchangedGridReadsBackUnchangedAndUnmarked) {
    UnitGuard feet(0);
    CGridCtrl grid;
    Params p;
    // The shown text is rounded: 5.08e-5 / 0.3048 is 0.00016667, displayed as 0.000167. Converting
    // that text back would give about 5.09e-5, so the exact comparison below holds only if the
    // cell keeps the full value beside its text.
    p.space.SetValue(5.08e-5); // 0.000167 ft on screen
    p.Build(grid);
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("0.000167"));
    Params back;
    // A value the grid does not hold, so the later 5.08e-5 must have come from the read.
    back.space.SetValue(1.0);
    back.Read(grid);
    EXPECT_EQ(back.Marks(), QList<int>({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(back.points.GetValue(), 50);
    EXPECT_EQ(back.ppm.GetValue(), 20.0);
    EXPECT_EQ(back.space.GetValue(), 5.08e-5);
    EXPECT_EQ(back.space.GetName(), QStringLiteral("Stable Space"));
    EXPECT_EQ(back.frontBack.GetValue(), 0);
    EXPECT_EQ(back.accuracy.GetValue(), 1);
}

TEST(CGridCtrlParamGrid, OperatorEditsThroughTheViewReadBackMarked) {
    UnitGuard inches(1);
    NotifyRecorder owner;
    CGridCtrl grid;
    NameRecorder names(grid);
    Params p;
    p.Build(grid);
    ShowOwner(owner, grid);

    ClickCell(grid, 1, 1); // focus the "Points" value
    ClickCell(grid, 1, 1); // a click on the focus cell edits it
    auto* edit = qobject_cast<QLineEdit*>(OpenEditor(grid));
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("75"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The edit leaves three traces that are checked separately: the text, the stored colour and
    // the painted colour. Row 2 was not touched and must still be painted in the default colour.
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("75"));
    EXPECT_EQ(grid.GetItemBkColour(1, 1), CGridCtrl::kEditedCellColour);
    EXPECT_EQ(ShownColour(grid, 1, 1), QColor(0xE0, 0xFF, 0xFF));
    EXPECT_EQ(ShownColour(grid, 2, 1), QColor(0xFF, 0xFF, 0xE0));

    // The single character opens the editor and is the whole entry. Read back in inches it becomes
    // 0.0254 metres.
    TypeInto(grid, 3, 1, QStringLiteral("1")); // one inch
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("1.000000"));

    Params back;
    back.Read(grid);
    // Only rows 1 and 3 were edited, so only the points and the length are marked.
    EXPECT_EQ(back.Marks(), QList<int>({0x80, 0, 0x80, 0, 0, 0}));
    EXPECT_EQ(back.points.GetValue(), 75);
    EXPECT_DOUBLE_EQ(back.space.GetValue(), 0.0254);
    EXPECT_EQ(back.ppm.GetValue(), 20.0);

    const QList<GridNote> ends = owner.Of(GVN_ENDLABELEDIT);
    ASSERT_EQ(ends.size(), 2);
    EXPECT_EQ(ends[0].row, 1);
    EXPECT_EQ(ends[0].col, 1);
    EXPECT_EQ(ends[0].text, QStringLiteral("75"));
    EXPECT_EQ(owner.Of(GVN_BEGINLABELEDIT).size(), 2);
    EXPECT_TRUE(names.names.contains(QStringLiteral("Points")));
    EXPECT_TRUE(names.names.contains(QStringLiteral("Stable Space")));
    // Both recorders listen to the same grid, so entry i in one belongs to entry i in the other.
    // This checks that the name sent with each finished edit is the column 0 text of the row it
    // reports.
    for (int i = 0; i < owner.notes.size(); ++i) {
        if (owner.notes[i].code == GVN_ENDLABELEDIT) {
            EXPECT_EQ(names.names[i], grid.GetItemText(owner.notes[i].row, 0));
        }
    }

    // Colour and mark are separate states. Resetting the colours leaves the cell modified; only
    // building the grid again clears the marks. p was never read back into, so the rebuild uses
    // its original values.
    grid.SetDefaultCellColor();
    EXPECT_EQ(grid.GetItemBkColour(1, 1), CGridCtrl::kDefaultCellColour);
    EXPECT_EQ(grid.IsModified(1, 1), int(GVIS_MODIFIED)); // the marks stay until rebuilt
    p.Build(grid);
    back.Read(grid);
    EXPECT_EQ(back.Marks(), QList<int>({0, 0, 0, 0, 0, 0}));
}

TEST(CGridCtrlParamGrid, DefaultColourGoesBackIntoColumnOneOnly) {
    CGridCtrl grid;
    grid.InitializeMParamGrid(1, 1);
    // With nothing but the header row present there is no cell to recolour, and the header must
    // keep CLR_DEFAULT.
    grid.SetDefaultCellColor();
    EXPECT_EQ(grid.GetItemBkColour(0, 1), CLR_DEFAULT);
    Params p;
    grid.AddRow(p.points);
    grid.SetItemBkColour(1, 0, RGB(1, 2, 3));
    grid.SetItemBkColour(1, 1, RGB(4, 5, 6));
    grid.SetDefaultCellColor();
    EXPECT_EQ(grid.GetItemBkColour(1, 0), RGB(1, 2, 3));
    EXPECT_EQ(grid.GetItemBkColour(1, 1), CGridCtrl::kDefaultCellColour);
}

TEST(CGridCtrlParamGrid, ComboRowOutsideItsOptionsThrowsAfterTheName) {
    CGridCtrl grid;
    grid.InitializeMParamGrid(1, 1);
    // Index 4 with two options, where only 0 and 1 are valid. The row and its name are added
    // before the index is checked, so the exception leaves a half-filled row behind and the count
    // is 2, not 1.
    MParamCombo bad(QStringLiteral("Signal Filter"), 4, 0);
    bad.SetOptions({QStringLiteral("Off"), QStringLiteral("Low")});
    EXPECT_THROW(grid.AddComboRow(bad), std::invalid_argument);
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("Signal Filter"));
}

TEST(CGridCtrlParamGrid, ComboReaderMatchesTheFirstOptionByName) {
    CGridCtrl grid;
    Params p;
    p.Build(grid);
    MParamCombo combo;
    combo = p.accuracy;
    // Blanks and letter case do not matter to the match, so " precise " finds "Precise" at index
    // 2.
    grid.SetItemText(5, 1, QStringLiteral(" precise "), 0);
    EXPECT_EQ(grid.GetComboRow(4, combo), 1);
    EXPECT_EQ(combo.GetValue(), 2);
    // A text that matches no option returns 0 and leaves the earlier selection standing: the value
    // is still 2 and the mark still 0x80.
    grid.SetItemText(5, 1, QStringLiteral("Bogus"), 0);
    EXPECT_EQ(grid.GetComboRow(4, combo), 0);
    EXPECT_EQ(combo.GetValue(), 2);
    EXPECT_EQ(combo.GetModified(), 0x80);
    MParamCombo twice(QStringLiteral("t"), 0, 0);
    // With equal options the first one wins, so the reader cannot tell a selection of index 1 from
    // index 0.
    twice.SetOptions({QStringLiteral("Same"), QStringLiteral("Same")});
    grid.SetItemText(5, 1, QStringLiteral("Same"), 0);
    EXPECT_EQ(grid.GetComboRow(4, twice), 1);
    EXPECT_EQ(twice.GetValue(), 0);
    // Without options there is nothing to match, and the parameter keeps its 3.
    MParamCombo none(QStringLiteral("n"), 3, 0);
    EXPECT_EQ(grid.GetComboRow(4, none), 0);
    EXPECT_EQ(none.GetValue(), 3);
}

TEST(CGridCtrlParamGrid, ComboSelectionThroughTheDropDownList) {
    NotifyRecorder owner;
    CGridCtrl grid;
    NameRecorder names(grid);
    Params p;
    p.Build(grid);
    ShowOwner(owner, grid);

    grid.SetFocusCell(5, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* list = qobject_cast<GridInPlaceList*>(OpenEditor(grid));
    ASSERT_NE(list, nullptr);
    // The edit start already colours the cell and tells the owner.
    EXPECT_EQ(grid.GetItemBkColour(5, 1), CGridCtrl::kEditedCellColour);
    // For a combo cell the end-of-edit notification arrives when the list opens, before anything
    // is chosen. An owner that reads the grid at that moment still gets the old selection.
    ASSERT_EQ(owner.Of(GVN_ENDLABELEDIT).size(), 1);
    EXPECT_EQ(names.names.last(), QStringLiteral("Accuracy"));
    // The list opens on "Standard", so one step down reaches "Precise", index 2.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.GetItemText(5, 1), QStringLiteral("Precise"));
    EXPECT_EQ(grid.GetComboRow(4, p.accuracy), 1);
    EXPECT_EQ(p.accuracy.GetValue(), 2);
    EXPECT_EQ(p.accuracy.GetModified(), 0x80);

    // A click on the focused cell drops the list down; a choice made in the
    // list ends the edit.
    ClickCell(grid, 5, 1);
    QCoreApplication::processEvents();
    list = grid.viewport()->findChild<GridInPlaceList*>();
    ASSERT_NE(list, nullptr);
    // The dropped list is a view of its own, so the keys go to it and not to the in-place list.
    // Two steps up lead from "Precise" to "Fast".
    QAbstractItemView* popup = list->view();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Up);
    QTest::keyClick(popup, Qt::Key_Up);
    QTest::keyClick(popup, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid.IsEditingCell());
    EXPECT_EQ(grid.GetItemText(5, 1), QStringLiteral("Fast"));
}

// ---------------------------------------------------------------- check cells

TEST(CGridCtrlCheckCell, ClicksInsideAndOutsideTheBox) {
    // The box reacts only when the grid is editable and the click lands inside it. The other three
    // combinations must change neither value, colour nor mark, and must send no end notification.
    const struct {
        int editable;
        bool inside;
        bool toggles;
    } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        NotifyRecorder owner;
        CGridCtrl grid;
        NameRecorder names(grid);
        Params p;
        p.Build(grid, c.editable);
        ShowOwner(owner, grid);
        QRect cell;
        grid.GetCellRect(4, 1, cell);
        const QRect box = grid.GetCheckPlacement(cell);
        // The box stands a quarter of the free width from the left edge, not in the middle. In a
        // cell 100 wide with a box of 16 the offset is (100 - 16) / 4 = 21.
        EXPECT_EQ(box.left() - cell.left(), (cell.width() - box.width()) / 4);
        // The outside click goes near the right edge, which the box does not reach because it sits
        // in the left part of the cell.
        const QPoint at = c.inside ? box.center() : QPoint(cell.right() - 2, box.center().y());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(grid.GetCheckRow(3, p.frontBack), 1);
        EXPECT_EQ(p.frontBack.GetValue(), c.toggles ? 1 : 0) << c.editable << c.inside;
        EXPECT_EQ(grid.GetItemBkColour(4, 1),
                  c.toggles ? CGridCtrl::kEditedCellColour : CLR_DEFAULT);
        EXPECT_EQ(p.frontBack.GetModified(), c.toggles ? 0x80 : 0);
        const QList<GridNote> ends = owner.Of(GVN_ENDLABELEDIT);
        EXPECT_EQ(ends.size(), c.toggles ? 1 : 0);
        if (c.toggles) {
            EXPECT_EQ(ends[0].row, 4);
            EXPECT_TRUE(names.names.contains(QStringLiteral("Front/Back")));
        }
        // A toggle is complete with the click, so no editor may be left open in any of the cases.
        EXPECT_EQ(OpenEditor(grid), nullptr);
    }
}

// ---------------------------------------------------------------- Delete key

struct DeleteCase {
    // Describes one press of the Delete key: the grid's setup and selection, the answer given to
    // the question, and the state of rows 1 and 2 afterwards. The last count is the number of
    // end-of-edit notifications, one for each cleared cell.
    const char* name;
    int editable;
    int deleteFlag;
    CCellRange range; // invalid: nothing selected
    int answer;
    bool asked;
    QStringList values; // column 1 of rows 1 and 2 afterwards
    QStringList names;  // column 0 of rows 1 and 2 afterwards
    bool hidden;        // rows 1 and 2 hidden
    int endNotes;
};

TEST(CGridCtrlDeleteKey, Flows) {
    const QStringList kept = {"50", "20.000000"};
    const QStringList cleared = {"0", "0.000000"};
    const QStringList keptNames = {"Points", "PPM Tolerance"};
    const QStringList noNames = {"", ""};
    // Clearing a numeric cell writes zero in its own format, "0" or "0.000000". A selection that
    // starts in column 0 also hides its rows; two rows by two columns then give 4 notifications. A
    // grid that is not editable but has the flag set hides the rows without changing a text or
    // notifying. An empty selection still asks, but nothing follows from a yes.
    const DeleteCase cases[] = {
        {"value column, yes", 1, 0, CCellRange(1, 1, 2, 1), IDYES, true, cleared, keptNames, false,
         2},
        {"value column, no", 1, 0, CCellRange(1, 1, 2, 1), IDNO, true, kept, keptNames, false, 0},
        {"from column 0, yes", 1, 0, CCellRange(1, 0, 2, 1), IDYES, true, cleared, noNames, true,
         4},
        {"not editable", 0, 0, CCellRange(1, 0, 2, 1), IDYES, false, kept, keptNames, false, 0},
        {"not editable, flag", 0, 1, CCellRange(1, 0, 2, 1), IDYES, true, kept, keptNames, true, 0},
        {"nothing selected", 1, 0, CCellRange(), IDYES, true, kept, keptNames, false, 0},
        {"read-only first cell", 1, 0, CCellRange(6, 1, 6, 1), IDYES, false, kept, keptNames, false,
         0},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        NotifyRecorder owner;
        CGridCtrl grid;
        NameRecorder names(grid);
        Params p;
        p.Build(grid, c.editable);
        grid.SetDeleteKeyFlag(c.deleteFlag);
        ShowOwner(owner, grid);
        // Row 3 lies outside the selections used here, so it has to stay visible and keep the
        // focus in each case.
        grid.SetFocusCell(3, 1);
        grid.SetSelectedRange(c.range);
        // Must exist before the key press: the question comes up while the key is being handled,
        // and the script supplies its answer.
        MessageBoxScript script({c.answer});
        QTest::keyClick(&grid, Qt::Key_Delete);

        ASSERT_EQ(script.Boxes().size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(script.Boxes()[0].text, QStringLiteral("Delete cell(s).  Are you sure?"));
            EXPECT_EQ(script.Boxes()[0].buttons, MB_YESNO);
        }
        EXPECT_EQ(QStringList({grid.GetItemText(1, 1), grid.GetItemText(2, 1)}), c.values);
        EXPECT_EQ(QStringList({grid.GetItemText(1, 0), grid.GetItemText(2, 0)}), c.names);
        // A hidden row is one of height 0. It still counts as a row, which keeps the reader
        // indexes of the rows below it unchanged.
        EXPECT_EQ(grid.GetRowHeight(1) == 0 && grid.GetRowHeight(2) == 0, c.hidden);
        EXPECT_GT(grid.GetRowHeight(3), 0);
        EXPECT_EQ(owner.Of(GVN_ENDLABELEDIT).size(), c.endNotes);
        EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1));
        // Only the case limited to the value column has two end notifications. The names can be
        // checked there because column 0 is left alone; the case with four clears the names too.
        if (c.endNotes == 2) {
            EXPECT_EQ(owner.Of(GVN_BEGINLABELEDIT).size(), 2);
            EXPECT_TRUE(names.names.contains(QStringLiteral("Points")));
            EXPECT_TRUE(names.names.contains(QStringLiteral("PPM Tolerance")));
        }
        if (c.hidden) {
            // Readers still find the hidden rows; the keyboard skips them.
            MParamInt points(QStringLiteral("Points"), 9);
            EXPECT_EQ(grid.GetRow(0, points), 1);
            // Above row 3 there are only two rows of height 0 and the fixed header, so the focus
            // has nowhere to go.
            QTest::keyClick(&grid, Qt::Key_Up);
            EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1));
        }
    }
}

// ---------------------------------------------------------------- numeric cells in the grid

TEST(CGridCtrlNumericCell, InvalidEntriesAreRefusedAndTheOldTextStays) {
    NotifyRecorder owner;
    CGridCtrl grid(nullptr, 2, 2, 1, 0);
    grid.SetCellType(1, 1, RUNTIME_CLASS(GridCellVC));
    auto* cell = DynamicDowncast<GridCellVC>(grid.GetCell(1, 1));
    ASSERT_NE(cell, nullptr);
    cell->SetPrecision(6);
    // Shown in feet: 0.0254 / 0.3048 is 0.083333 at six decimals. Reading it back must return
    // exactly 0.0254, while the rounded text would give about 0.0253999.
    cell->SetScaledValue(0.0254, 0.3048);
    // Clears a mark that the setup may have left, so a mark found later can only come from an
    // entry.
    grid.SetModified(false, 1, 1);
    ShowOwner(owner, grid);

    // An exponent, a comma as decimal sign and a second minus sign. Each text starts with a
    // character that opens the editor, so the refusal happens during or at the end of the edit,
    // and the cell must look as if it had never begun.
    for (const char* text : {"1e3", "12,5", "-1-"}) {
        TypeInto(grid, 1, 1, QString::fromLatin1(text));
        EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("0.083333")) << text;
        EXPECT_EQ(grid.IsModified(1, 1), 0) << text;
        EXPECT_EQ(grid.GetItemBkColour(1, 1), CLR_DEFAULT) << text;
        EXPECT_EQ(cell->GetScaledValue(0.3048), 0.0254) << text;
    }
    EXPECT_TRUE(owner.Of(GVN_ENDLABELEDIT).isEmpty());

    // Pasting does not go through the editor, so it needs its own proof that an exponent is
    // refused.
    QApplication::clipboard()->setText(QStringLiteral("2e5"));
    grid.SetFocusCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("0.083333"));
    EXPECT_EQ(cell->GetScaledValue(0.3048), 0.0254);

    // A valid entry after the refused ones shows that the cell still works. 12.5 feet are 3.81
    // metres, and this is the only entry that sends an end notification.
    TypeInto(grid, 1, 1, QStringLiteral("12.5"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("12.500000"));
    EXPECT_EQ(grid.GetItemBkColour(1, 1), CGridCtrl::kEditedCellColour);
    EXPECT_EQ(grid.IsModified(1, 1), int(GVIS_MODIFIED));
    EXPECT_DOUBLE_EQ(cell->GetScaledValue(0.3048), 12.5 * 0.3048);
    EXPECT_EQ(owner.Of(GVN_ENDLABELEDIT).size(), 1);

    // There is no cell at (7, 7) to judge the text, and the answer is then false.
    EXPECT_FALSE(grid.ValidateEdit(7, 7, QStringLiteral("1")));
}

// ---------------------------------------------------------------- notifications and helpers

TEST(CGridCtrlNotifications, EveryRecordNamesItsRow) {
    NotifyRecorder owner;
    // Created on the heap with the recorder as its parent, which as a Qt parent deletes it; the
    // test must not delete it as well.
    CGridCtrl* grid = new CGridCtrl(&owner);
    grid->SetDlgCtrlID(1018);
    NameRecorder names(*grid);
    Params p;
    p.Build(*grid);
    grid->PubSendMessageToParent(2, 1, NM_CLICK);
    // Row 99 does not exist. The notification is still sent, with an empty row name, so receivers
    // have to cope with an empty name.
    grid->PubSendMessageToParent(99, 1, NM_RCLICK);
    ASSERT_EQ(owner.notes.size(), 2);
    EXPECT_EQ(owner.notes[0].code, NM_CLICK);
    EXPECT_EQ(owner.notes[0].id, UINT_PTR(1018));
    EXPECT_EQ(names.names, QStringList({"PPM Tolerance", ""}));

    // With all cells gone even row 0 has no text to report.
    grid->DeleteAllItems();
    grid->PubSendMessageToParent(0, 0, NM_CLICK);
    EXPECT_EQ(names.names.last(), QString());

    // The sender here is the plain base grid. RowName can take a name only from the system's own
    // grid type and returns an empty string for another sender.
    GridCtrlBase kit;
    NM_GRIDVIEW record;
    record.hdr.hwndFrom = &kit;
    EXPECT_TRUE(CGridCtrl::RowName(record).isEmpty());
}

TEST(CGridCtrlHelpers, SetCellEditableTouchesOnlyTheReadOnlyFlag) {
    CGridCtrl grid;
    Params p;
    p.Build(grid);
    // Two unrelated flags are set first, so that a call which replaced the whole state instead of
    // changing one bit would lose them.
    grid.SetItemState(2, 1, GVIS_MODIFIED | GVIS_SELECTED);
    EXPECT_EQ(grid.SetCellEditable(2, 1, false), 1);
    EXPECT_EQ(grid.GetItemState(2, 1), GVIS_MODIFIED | GVIS_SELECTED | GVIS_READONLY);
    EXPECT_FALSE(grid.IsCellEditable(2, 1));
    EXPECT_EQ(grid.SetCellEditable(2, 1, true), 1);
    EXPECT_EQ(grid.GetItemState(2, 1), GVIS_MODIFIED | GVIS_SELECTED);
    EXPECT_EQ(grid.SetCellEditable(20, 1, true), 0);
    EXPECT_EQ(grid.SetItemBkColour(CCellID(2, 1), RGB(9, 9, 9)), 1);
    EXPECT_EQ(grid.SetItemBkColour(CCellID(20, 1), RGB(9, 9, 9)), 0);
}

TEST(CGridCtrlHelpers, ResetSelectedRangeClearsTheSelection) {
    CGridCtrl grid(nullptr, 4, 3, 1, 0);
    grid.SetSelectedRange(1, 0, 2, 2);
    grid.SetFocusCell(1, 0);
    grid.pubResetSelectedRange();
    // An empty selection is stored with its minimum above its maximum: the row and column counts,
    // 4 and 3, as the minimum and -1 as the maximum. The reset also takes the focus away.
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(4, 3, -1, -1));
    EXPECT_FALSE(grid.GetFocusCell().IsValid());
}

TEST(CGridCtrlScrolling, ScrollModeOneKeepsTheBarsHidden) {
    NotifyRecorder owner;
    CGridCtrl grid;
    grid.InitializeMParamGrid(1, 1);
    // The list owns the parameters, which are released at the end of the test, after the last use
    // of the grid.
    QList<MParamInt*> many;
    for (int i = 0; i < 30; ++i) {
        many << new MParamInt(QStringLiteral("n%1").arg(i), i);
        grid.AddRow(*many.last());
    }
    ShowOwner(owner, grid, QSize(300, 200));
    grid.ResetScrollBars();
    EXPECT_EQ(grid.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(grid.verticalScrollBar()->isVisible());

    // Hiding the bars does not stop the scrolling. The hidden bar still has a range and a value,
    // and with 30 parameters below the header the last one is row 30.
    grid.ScrollToBottom();
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
    EXPECT_TRUE(grid.IsCellVisible(30, 1));

    // Mode 3 brings the bars back where they are needed. The events are processed so that the new
    // layout is in place before the visibility is checked.
    grid.SetScrollMode(3);
    grid.ResetScrollBars();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(grid.verticalScrollBar()->isVisible());
    EXPECT_TRUE(grid.IsVisibleVScroll());
    qDeleteAll(many);
}

TEST(CGridCtrlRegistration, DialogsCreateTheSystemsGrid) {
    // The dialog is asked for a grid by id only. The cast succeeds only if the object made is
    // really a CGridCtrl, and the dialog must also be the receiver of its notifications.
    Dialog dialog(3005);
    QWidget* created = dialog.addGrid(3010);
    auto* grid = qobject_cast<CGridCtrl*>(created);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(dialog.GetDlgItem(3010), created);
    EXPECT_TRUE(grid->GetListMode());
    EXPECT_EQ(grid->NotificationReceiver(), &dialog);
}

// ---------------------------------------------------------------- picture

TEST(CGridCtrlRender, ParameterGridPicture) {
    UnitGuard inches(1);
    NotifyRecorder owner;
    CGridCtrl grid;
    Params p;
    p.frontBack.SetValue(1);
    p.Build(grid);
    // Room for the header and six parameter rows, plus 4 pixels, so the whole grid is in the
    // picture without scrolling.
    ShowOwner(owner, grid, QSize(360, 7 * grid.GetDefCellHeight() + 4));
    TypeInto(grid, 2, 1, QStringLiteral("25"));
    // Moves the focus to row 1, which is not sampled below, so that the focus drawing cannot
    // affect the colours compared.
    grid.SetFocusCell(1, 1);
    QCoreApplication::processEvents();

    // The folder is taken relative to the test program and not to the working directory, so the
    // picture lands in the same place wherever the test is started from.
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../test-output"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/parameter-grid.png");
    const QPixmap picture = grid.grab();
    ASSERT_TRUE(picture.save(path));
    // Loads the file again, which proves that a readable image of full size was written.
    EXPECT_EQ(QImage(path).size(), picture.size());

    EXPECT_EQ(ShownColour(grid, 2, 1), QColor(0xE0, 0xFF, 0xFF)); // edited
    EXPECT_EQ(ShownColour(grid, 3, 1), QColor(0xFF, 0xFF, 0xE0)); // default
    EXPECT_NE(ShownColour(grid, 0, 1), QColor(0xFF, 0xFF, 0xE0)); // header
    EXPECT_NE(ShownColour(grid, 6, 1), QColor(0xFF, 0xFF, 0xE0)); // button, drawn as a header
}

} // namespace

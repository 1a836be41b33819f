/*
 * Tests the grids that assign a function to each key or remote button, and the grid of remote
 * positions with its closing "NEAREST" row. The row readers take an index that counts from 0 below
 * the header, so index i means grid row i + 1. For positions a skip flag goes with the result, and
 * a row is a usable position when the result is 1 and skip is 0. Some tests show the grid inside
 * an owner window and send it real key presses and mouse clicks, since sizes, sorting and deletion
 * depend on them.
 */
#include "kestrane/model/remotegrids.h"

#include "framework/grid/gridcellcombo.h"
#include "framework/ui/messagebox.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/gridcellvc.h"
#include "kestrane/model/mparam.h"
#include "support/gridtestsupport.h"
#include "ulvo/vector.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace RemoteGrids;

namespace {

// The tests count on this order: index 2 is "Home" and index 3 is "Motors Off".
const QStringList kFunctions = {"none", "Start/Stop Meas", "Home", "Motors Off"};

// A function choice named name with the options, selecting selected.
struct Choice : MParamCombo {
    // The base class gets the selection before any options exist, so an index out of range is
    // accepted here. It shows up when the row is added, as with index 9 in
    // AddFcnKeyRowNamesTheRowAndScrollsVertically.
    Choice(const QString& name, int selected, const QStringList& options = kFunctions)
        : MParamCombo(name, selected, 0) {
        SetOptions(options);
    }
};

// Preset to values the readers are not expected to give, so a -1 left in skip or in a changed flag
// shows that the reader wrote nothing there.
struct RemoteRow {
    int result = -1;
    QString name = QStringLiteral("untouched");
    QString reflector = QStringLiteral("untouched");
    Vector position{-1.0, -1.0, -1.0};
    QString notes = QStringLiteral("untouched");
    int nameChanged = -1;
    int positionChanged = -1;
    int notesChanged = -1;
    int skip = -1;
};

// The index is passed on as it is: index 0 reads grid row 1, the first one below the header.
RemoteRow ReadRemoteRow(const CGridCtrl& grid, int index) {
    RemoteRow read;
    read.result =
        GetRemoteRow(grid, index, read.name, read.reflector, read.position, read.notes,
                     read.nameChanged, read.positionChanged, read.notesChanged, read.skip);
    return read;
}

// The positions in the caller's order, then "NEAREST" from two positions on,
// as the remote-positions window fills the grid.
void FillRemoteGrid(CGridCtrl& grid, const QList<std::pair<QString, Vector>>& positions) {
    grid.DeleteAllItems();
    ASSERT_EQ(InitializeRemoteGrid(grid), 1);
    for (const auto& [name, position] : positions) {
        ASSERT_EQ(AddRemoteRow(grid, name, QStringLiteral("RRR~1.5"), position,
                               QStringLiteral("by the door")),
                  1);
    }
    // A single position gets no closing row, so the grid then has two rows; two positions make
    // four.
    if (positions.size() >= 2) {
        ASSERT_EQ(AddRemoteNearestRow(grid), 1);
    }
}

// Every position the grid gives back, walked as the remote-positions window
// walks it.
QStringList ReadPositions(const CGridCtrl& grid, QList<Vector>* points = nullptr) {
    QStringList names;
    // The row count includes the header, hence one less. With two positions there are four rows,
    // and the indexes 0 to 2 cover P1, P2 and "NEAREST".
    for (int i = 0; i < grid.GetRowCount() - 1; ++i) {
        const RemoteRow row = ReadRemoteRow(grid, i);
        // Both conditions are needed. A row cleared with the Delete key still gives result 1 but
        // sets skip, while "NEAREST" gives result 0.
        if (row.result == 1 && row.skip == 0) {
            names << row.name;
            // Points are added in step with the names, so the same index in both lists means the
            // same row.
            if (points)
                points->append(row.position);
        }
    }
    return names;
}

} // namespace

// ---------------------------------------------------------------- key grids

TEST(FcnKeyGrid, LayoutOfKeyAndRemoteGrids) {
    struct Case {
        // Both initialisers have this signature and, apart from the name header, must produce the
        // same layout.
        int (*initialize)(CGridCtrl&, int, int);
        const char* nameHeader;
    };
    for (const Case& c : {Case{InitializeFcnKeyGrid, "  Key  "},
                          Case{InitializeProgrammableRemoteGrid, "  Button  "}}) {
        SCOPED_TRACE(c.nameHeader);
        CGridCtrl grid(nullptr, 5, 7, 2, 2);
        ASSERT_EQ(c.initialize(grid, 1, 1), 1);
        EXPECT_EQ(grid.GetRowCount(), 1);
        EXPECT_EQ(grid.GetColumnCount(), 2);
        EXPECT_EQ(grid.GetFixedRowCount(), 1);
        EXPECT_EQ(grid.GetFixedColumnCount(), 1);
        EXPECT_EQ(grid.GetItemText(0, 0), QString::fromLatin1(c.nameHeader));
        EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("       Function        "));
        EXPECT_TRUE(grid.IsEditable());
        EXPECT_TRUE(grid.GetDragAndDrop());
        EXPECT_FALSE(grid.IsSelectable());
        EXPECT_FALSE(grid.GetHeaderSort());
        EXPECT_EQ(grid.GetScrollMode(), 1);
        EXPECT_EQ(grid.GetTextBkColor(), COLORREF(0xE0FFFF));
    }
}

TEST(FcnKeyGrid, NoScrollBarsAKeyColumnOfSixtyAndAFunctionColumnFillingTheRest) {
    NotifyRecorder owner;
    CGridCtrl grid;
    // The grid has to be visible at a known size before column widths and scroll bars mean
    // anything.
    ShowOwner(owner, grid, QSize(300, 120));
    ASSERT_EQ(InitializeFcnKeyGrid(grid, 1, 1), 1);
    // More keys than the window has room for.
    for (int key = 1; key <= 12; ++key) {
        // The remainder cycles through the four functions. Key 3 gets index 3, "Motors Off", which
        // is checked in row 3 below.
        Choice choice(QStringLiteral("F%1").arg(key), key % kFunctions.size());
        ASSERT_EQ(grid.AddComboRow(choice), 1);
    }
    grid.ExpandRowsToFit(true);
    // Lets pending resize and layout events run, so the measurements are taken from the final
    // geometry.
    QCoreApplication::processEvents();

    EXPECT_FALSE(grid.IsVisibleHScroll());
    EXPECT_FALSE(grid.IsVisibleVScroll());
    EXPECT_FALSE(grid.verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
    EXPECT_EQ(grid.GetColumnWidth(0), 60);
    // The two columns must fill the viewport exactly: 60 for the keys and whatever is left for the
    // functions.
    EXPECT_EQ(grid.GetColumnWidth(0) + grid.GetColumnWidth(1), grid.viewport()->width());
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("Motors Off"));
}

TEST(FcnKeyGrid, AddFcnKeyRowNamesTheRowAndScrollsVertically) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeFcnKeyGrid(grid, 1, 1), 1);
    // The choice carries a name of its own, but the row must show the "F7" passed separately.
    Choice choice(QStringLiteral("ignored"), 2);
    ASSERT_EQ(AddFcnKeyRow(grid, QStringLiteral("F7"), choice), 1);

    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("F7"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Home"));
    ASSERT_NE(DynamicDowncast<CGridCellCombo>(grid.GetCell(1, 1)), nullptr);
    EXPECT_EQ(grid.IsModified(1, 0), 0);
    EXPECT_EQ(grid.IsModified(1, 1), 0);
    // The scroll mode was 1 after initialising, as the layout test shows, so adding a row this way
    // changes it.
    EXPECT_EQ(grid.GetScrollMode(), 3);
    EXPECT_FALSE(grid.IsVisibleHScroll());

    // Only indexes 0 to 3 exist in the default options, so adding a row with 9 must throw.
    Choice outside(QStringLiteral("F8"), 9);
    EXPECT_THROW(AddFcnKeyRow(grid, QStringLiteral("F8"), outside), std::invalid_argument);
}

TEST(FcnKeyGrid, KeyReaderTakesTheLaterOfTwoEqualOptionsComboReaderTheEarlier) {
    // "Home" stands at indexes 1 and 3. The cell keeps the text, so the readers have to choose
    // between them: GetFcnKeyRow takes 3 and GetComboRow takes 1. Swapping one reader for the
    // other would change the result for such lists.
    const QStringList twice = {"none", "Home", "Measure", "Home"};
    CGridCtrl grid;
    ASSERT_EQ(InitializeFcnKeyGrid(grid, 1, 1), 1);
    Choice written(QStringLiteral("F1"), 1, twice);
    ASSERT_EQ(grid.AddComboRow(written), 1);

    Choice byKey(QStringLiteral("F1"), 0, twice);
    EXPECT_EQ(GetFcnKeyRow(grid, 0, byKey), 1);
    EXPECT_EQ(byKey.GetValue(), 3);
    Choice byCombo(QStringLiteral("F1"), 0, twice);
    EXPECT_EQ(grid.GetComboRow(0, byCombo), 1);
    EXPECT_EQ(byCombo.GetValue(), 1);
}

TEST(FcnKeyGrid, KeyReaderRefusals) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeFcnKeyGrid(grid, 1, 1), 1);
    Choice written(QStringLiteral("F1"), 2);
    // With one row, index 0 is the only valid one, so index 1 in the table is just past the end.
    ASSERT_EQ(grid.AddComboRow(written), 1);

    struct Case {
        const char* name;
        int index;
        QStringList options;
    };
    const Case cases[] = {
        {"negative index", -1, kFunctions},
        {"no such row", 1, kFunctions},
        {"no options", 0, {}},
        {"no option matches", 0, {"none", "Motors On"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads into a new choice set to 0, and a refused read must leave it there. In
        // the last case the cell says "Home", which is not among the options offered.
        Choice read(QStringLiteral("F1"), 0, c.options);
        EXPECT_EQ(GetFcnKeyRow(grid, c.index, read), 0);
        EXPECT_EQ(read.GetValue(), 0);
    }
}

// ---------------------------------------------------------------- remote-position grid

TEST(RemoteGrid, Layout) {
    CGridCtrl grid(nullptr, 3, 2, 1, 1);
    ASSERT_EQ(InitializeRemoteGrid(grid), 1);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetColumnCount(), 6);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetFixedColumnCount(), 0);
    // "Retro Name" is the last column, although AddRemoteRow and GetRemoteRow take the reflector
    // right after the name.
    const QStringList headers = {"Name", "X", "Y", "Z", "Notes", "Retro Name"};
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(grid.GetItemText(0, col), headers[col]);
    EXPECT_EQ(grid.GetColumnWidth(4), 200);
    EXPECT_TRUE(grid.IsEditable());
    EXPECT_FALSE(grid.GetDragAndDrop());
    EXPECT_TRUE(grid.IsSelectable());
    EXPECT_FALSE(grid.GetSingleRowSelection());
    EXPECT_TRUE(grid.GetHeaderSort());
    EXPECT_EQ(grid.GetScrollMode(), 0);
}

TEST(RemoteGrid, OnePositionGivesTwoRowsAndNoNearestRow) {
    CGridCtrl grid;
    FillRemoteGrid(grid, {{QStringLiteral("P1"), Vector(1.0, 2.0, 3.0)}});
    ASSERT_EQ(grid.GetRowCount(), 2);

    const RemoteRow row = ReadRemoteRow(grid, 0);
    EXPECT_EQ(row.result, 1);
    EXPECT_EQ(row.skip, 0);
    EXPECT_EQ(row.name, QStringLiteral("P1"));
    EXPECT_EQ(row.reflector, QStringLiteral("RRR~1.5"));
    EXPECT_EQ(row.notes, QStringLiteral("by the door"));
    EXPECT_EQ(row.position, Vector(1.0, 2.0, 3.0));
    EXPECT_EQ(row.nameChanged, 0);
    EXPECT_EQ(row.positionChanged, 0);
    EXPECT_EQ(row.notesChanged, 0);
    // The operator may not type into the coordinates or the reflector; the name and the notes stay
    // open.
    for (const int col : {1, 2, 3, 5})
        EXPECT_FALSE(grid.IsCellEditable(1, col)) << col;
    for (const int col : {0, 4})
        EXPECT_TRUE(grid.IsCellEditable(1, col)) << col;
}

TEST(RemoteGrid, NearestRowIsSkippedAndNothingLiesBeyondIt) {
    CGridCtrl grid;
    FillRemoteGrid(grid, {{QStringLiteral("P1"), Vector(1.0, 0.0, 0.0)},
                          {QStringLiteral("P2"), Vector(2.0, 0.0, 0.0)}});
    // The header, two positions and "NEAREST".
    ASSERT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(3, 0), QStringLiteral("NEAREST"));
    for (const int col : {1, 2, 3, 5})
        EXPECT_EQ(grid.GetItemText(3, col), QStringLiteral("-----"));
    EXPECT_EQ(grid.GetItemText(3, 4),
              QStringLiteral("Move to nearest position at time of beam break."));
    // The notes of the "NEAREST" row can be edited, but its name cannot, unlike the name of a
    // position.
    EXPECT_TRUE(grid.IsCellEditable(3, 4));
    EXPECT_FALSE(grid.IsCellEditable(3, 0));

    const RemoteRow nearest = ReadRemoteRow(grid, 2);
    EXPECT_EQ(nearest.result, 0);
    EXPECT_EQ(nearest.skip, 1);
    // Index 3 means grid row 4, while the last row is 3.
    EXPECT_EQ(ReadRemoteRow(grid, 3).result, 0);
    const RemoteRow beyond = ReadRemoteRow(grid, 5);
    EXPECT_EQ(beyond.result, 0);
    EXPECT_EQ(beyond.skip, -1); // nothing written
    EXPECT_EQ(ReadPositions(grid), QStringList({"P1", "P2"}));
}

TEST(RemoteGrid, CoordinatesShowFourDecimalsAndReadBackExactlyUntilEdited) {
    CGridCtrl grid;
    FillRemoteGrid(grid, {{QStringLiteral("P1"), Vector(12.345678, -0.5, 100.0)}});
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("12.3457"));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("-0.5000"));
    // The text 12.3457 has lost two decimals, so the exact 12.345678 cannot have been parsed from
    // it.
    EXPECT_EQ(ReadRemoteRow(grid, 0).position, Vector(12.345678, -0.5, 100.0));

    // An edit the program makes (the grid's own cells are read-only to the
    // operator) reads back as shown.
    grid.GetCell(1, 1)->SetText(QStringLiteral("7.25"));
    const RemoteRow edited = ReadRemoteRow(grid, 0);
    // One flag covers all three coordinates: changing X alone sets it.
    EXPECT_EQ(edited.positionChanged, 1);
    EXPECT_DOUBLE_EQ(edited.position.x, 7.25);
}

TEST(RemoteGrid, DuplicateNameGetsAnAsterisk) {
    CGridCtrl grid;
    // The second name is altered when its row is added and the first is left alone, so a name read
    // back may differ from the one passed in.
    FillRemoteGrid(grid, {{QStringLiteral("P1"), Vector()}, {QStringLiteral("P1"), Vector()}});
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("P1"));
    EXPECT_EQ(grid.GetItemText(2, 0), QStringLiteral("P1*"));
}

TEST(RemoteGrid, RowClearedByDeleteReadsWithSkip) {
    NotifyRecorder owner;
    CGridCtrl grid;
    ShowOwner(owner, grid, QSize(700, 300));
    FillRemoteGrid(grid, {{QStringLiteral("P1"), Vector(1.0, 1.0, 1.0)},
                          {QStringLiteral("P2"), Vector(2.0, 2.0, 2.0)}});
    // Delete acts on the selection, so the whole of row 1 is selected, columns 0 to 5.
    grid.SetFocusCell(1, 0);
    grid.SetSelectedRange(1, 0, 1, 5);
    // Has to be in place before the key press, because the confirmation box opens while the key is
    // being handled and needs its Yes at once.
    MessageBoxScript script({IDYES});
    QTest::keyClick(&grid, Qt::Key_Delete);
    ASSERT_EQ(script.Boxes().size(), 1);

    const RemoteRow cleared = ReadRemoteRow(grid, 0);
    // The row stays in the grid and can still be read, so the result is 1. The skip flag alone
    // tells the caller that it is no longer a position.
    EXPECT_EQ(cleared.result, 1);
    EXPECT_EQ(cleared.skip, 1);
    EXPECT_EQ(cleared.name, QString());
    EXPECT_EQ(cleared.nameChanged, 1);
    EXPECT_EQ(cleared.notes, QString());
    EXPECT_EQ(cleared.notesChanged, 1);
    // The coordinates survive the deletion, so they cannot be used to recognise a cleared row.
    EXPECT_EQ(cleared.position, Vector(1.0, 1.0, 1.0));
    EXPECT_EQ(ReadPositions(grid), QStringList({"P2"}));
}

TEST(RemoteGrid, AfterAHeaderSortNearestIsStillFoundAndPositionsStillRead) {
    NotifyRecorder owner;
    CGridCtrl grid;
    ShowOwner(owner, grid, QSize(700, 300));
    FillRemoteGrid(grid, {{QStringLiteral("P1"), Vector(1.0, 2.0, 3.0)},
                          {QStringLiteral("P2"), Vector(4.0, 5.0, 6.0)}});
    // The name header, clicked: "NEAREST" sorts before the positions.
    QRect header;
    ASSERT_TRUE(grid.GetCellRect(0, 0, header));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, header.center());
    // "NEAREST" starts in row 3, so this proves that the click really sorted the grid. Without it
    // the rest could pass on an unsorted one.
    ASSERT_NE(grid.GetItemText(3, 0), QStringLiteral("NEAREST"));

    int nearestIndex = -1;
    for (int i = 0; i < 3; ++i) {
        const RemoteRow row = ReadRemoteRow(grid, i);
        // The reader fills in the name even when it returns 0 for this row, which is what lets the
        // loop find it.
        if (row.name == QStringLiteral("NEAREST")) {
            nearestIndex = i;
            EXPECT_EQ(row.result, 0);
            EXPECT_EQ(row.skip, 1);
        }
    }
    EXPECT_NE(nearestIndex, -1);
    QList<Vector> points;
    QStringList names = ReadPositions(grid, &points);
    ASSERT_EQ(names.size(), 2);
    // Looks the positions up by name, so the test does not depend on the direction of the sort.
    const int p1 = names.indexOf(QStringLiteral("P1"));
    const int p2 = names.indexOf(QStringLiteral("P2"));
    ASSERT_NE(p1, -1);
    ASSERT_NE(p2, -1);
    // The exact coordinates must move along with their names when rows change places.
    EXPECT_EQ(points[p1], Vector(1.0, 2.0, 3.0));
    EXPECT_EQ(points[p2], Vector(4.0, 5.0, 6.0));
}

TEST(RemoteGrid, APositionNamedNearestByTheOperatorIsAPosition) {
    CGridCtrl grid;
    // A single position, so no real "NEAREST" row is added. The row must read as a position all
    // the same, which shows that the name by itself does not make a row the special one.
    FillRemoteGrid(grid, {{QStringLiteral("NEAREST"), Vector(1.0, 0.0, 0.0)}});
    const RemoteRow row = ReadRemoteRow(grid, 0);
    EXPECT_EQ(row.result, 1);
    EXPECT_EQ(row.skip, 0);
}

/*
 * Tests two reflector grids: a read-only one with an active mark and a name, and an editable one
 * that adds a length column. Each test initialises a grid, adds rows and reads them back through
 * functions that return 1 or 0 and write their results through references. The total-station flag
 * has to agree between initialising, adding and reading a user row, since it chooses the header
 * and whether lengths are in millimetres or in Units::distunit. The active state is an image in
 * column 0, not a check cell. The length unit and the language table are process-wide, so a test
 * that changes one puts it back or clears it.
 */
#include "kestrane/base/units.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/gridcellvc.h"
#include "kestrane/model/reflectorgrids.h"
#include "ulvo/ulvolang.h"

#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>

using namespace ReflectorGrids;

namespace {

// Keeps the process-wide length unit as a test found it.
class DistUnit {
public:
    // The old unit is saved in the initialiser, before the body overwrites it.
    explicit DistUnit(int unit) : m_saved(Units::distunit) { Units::distunit = unit; }
    // Runs on each way out of the scope, including the early return of a failed ASSERT, so a
    // failing test does not pass its unit on to the next one.
    ~DistUnit() { Units::distunit = m_saved; }

private:
    int m_saved;
};

// Allows an exact comparison of lengths. EXPECT_DOUBLE_EQ accepts values up to four units in the
// last place apart, and == takes 0.0 and -0.0 as equal.
std::uint64_t Bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// Serves both row readers. The preset values are ones no test row contains, so they show which
// outputs a refused read left alone; active, a plain bool, cannot show that.
struct UserRow {
    int result = -1;
    QString name = QStringLiteral("untouched");
    double admOffset = 99.0;
    bool active = false;
    int nameEmpty = -1;
};

// Pass the same totalStation that the row was added with: an edited length is converted back to
// metres according to it.
UserRow ReadUserRow(const CGridCtrl& grid, int row, bool totalStation) {
    UserRow read;
    read.result = GetUserReflectorRow(grid, row, read.name, read.admOffset, read.active,
                                      read.nameEmpty, totalStation);
    return read;
}

// Takes no total-station flag, as this grid has no length column to convert.
UserRow ReadMfcrRow(const CGridCtrl& grid, int row) {
    UserRow read;
    read.result =
        GetMfcrReflectorRow(grid, row, read.name, read.admOffset, read.active, read.nameEmpty);
    return read;
}

// As the operator's edit arrives: through the grid's edit path.
void Edit(CGridCtrl& grid, int row, int col, const QString& text) {
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(row, col, text));
}

} // namespace

TEST(MfcrReflectorGrid, LayoutForTrackerAndTotalStation) {
    struct Case {
        bool totalStation;
        const char* nameHeader;
    };
    for (const Case& c : {Case{false, "Name"}, Case{true, "Name (Ruvav Const)"}}) {
        SCOPED_TRACE(c.nameHeader);
        // Starts with other row, column and fixed counts than those expected, so the checks prove
        // that initialising sets them.
        CGridCtrl grid(nullptr, 5, 7, 2, 2);
        grid.resize(400, 200);
        ASSERT_EQ(InitializeMfcrReflectorGrid(grid, c.totalStation), 1);
        EXPECT_EQ(grid.GetRowCount(), 1);
        EXPECT_EQ(grid.GetColumnCount(), 2);
        EXPECT_EQ(grid.GetFixedRowCount(), 1);
        EXPECT_EQ(grid.GetFixedColumnCount(), 1);
        EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("Active"));
        // The total-station flag changes the header text here; the other layout checks are the
        // same for both cases.
        EXPECT_EQ(grid.GetItemText(0, 1), QString::fromLatin1(c.nameHeader));
        EXPECT_EQ(grid.GetItemImage(0, 1), kNameHeaderImage);
        EXPECT_EQ(grid.GetColumnWidth(0), 50);
        EXPECT_EQ(grid.GetRowHeight(0), 26);
        EXPECT_FALSE(grid.IsEditable());
        EXPECT_FALSE(grid.GetDragAndDrop());
        EXPECT_TRUE(grid.GetSingleRowSelection());
        EXPECT_EQ(grid.GetTextBkColor(), COLORREF(0xE0FFFF));
        EXPECT_EQ(grid.GetScrollMode(), 3);
    }
}

TEST(MfcrReflectorGrid, RowsAreReadOnlyAndReadBackWithoutOffset) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeMfcrReflectorGrid(grid, false), 1);
    // The offsets 0.0123 and -0.5 are passed in on purpose, to show below that neither comes back.
    ASSERT_EQ(AddMfcrReflectorRow(grid, QStringLiteral("RRR~1.5"), 0.0123, true), 1);
    ASSERT_EQ(AddMfcrReflectorRow(grid, QStringLiteral("CCR~0.5"), -0.5, false), 1);
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_TRUE(grid.IsVisibleHScroll());
    EXPECT_TRUE(grid.IsVisibleVScroll());

    for (int row = 1; row <= 2; ++row)
        for (int col = 0; col <= 1; ++col) {
            // Checked cell by cell, because a cell could differ from the grid-wide setting that
            // the layout test covers.
            EXPECT_FALSE(grid.IsCellEditable(row, col)) << row << "," << col;
            EXPECT_EQ(grid.IsModified(row, col), 0) << row << "," << col;
        }
    EXPECT_EQ(grid.GetItemImage(1, 0), kActiveImage);
    EXPECT_EQ(grid.GetItemImage(2, 0), kInactiveImage);

    const UserRow first = ReadMfcrRow(grid, 1);
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.name, QStringLiteral("RRR~1.5"));
    EXPECT_TRUE(first.active);
    // The field was preset to 99.0, so the reader did write this 0.0. The offset given when the
    // row was added cannot be recovered from this grid.
    EXPECT_EQ(first.admOffset, 0.0);
    EXPECT_EQ(first.nameEmpty, 0);
    const UserRow second = ReadMfcrRow(grid, 2);
    EXPECT_EQ(second.name, QStringLiteral("CCR~0.5"));
    EXPECT_FALSE(second.active);
    EXPECT_EQ(second.admOffset, 0.0);
}

TEST(MfcrReflectorGrid, ReaderRefusesHeaderAndRowsBeyond) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeMfcrReflectorGrid(grid, false), 1);
    // The one row is row 1, which makes row 2 the first one past the end.
    ASSERT_EQ(AddMfcrReflectorRow(grid, QStringLiteral("RRR~1.5"), 0.0, true), 1);

    const UserRow header = ReadMfcrRow(grid, 0);
    EXPECT_EQ(header.result, 0);
    EXPECT_EQ(header.name, QStringLiteral("untouched"));
    // The two refusals leave different traces: nameEmpty stays -1 for the header but becomes 0 for
    // a row past the end. A caller therefore has to look at the result before it trusts nameEmpty.
    EXPECT_EQ(header.nameEmpty, -1); // nothing written
    const UserRow beyond = ReadMfcrRow(grid, 2);
    EXPECT_EQ(beyond.result, 0);
    EXPECT_EQ(beyond.nameEmpty, 0); // written before the bound check
    EXPECT_EQ(beyond.name, QStringLiteral("untouched"));
}

TEST(UserReflectorGrid, LayoutForTrackerAndTotalStation) {
    struct Case {
        bool totalStation;
        const char* lengthHeader;
    };
    // The total-station header names millimetres outright, since that column does not follow
    // Units::distunit. The tracker header names no unit.
    for (const Case& c : {Case{false, "Added ADM Offset"}, Case{true, "Ruvav Const (mm)"}}) {
        SCOPED_TRACE(c.lengthHeader);
        CGridCtrl grid(nullptr, 4, 4, 1, 1);
        grid.resize(400, 200);
        ASSERT_EQ(InitializeUserReflectorGrid(grid, c.totalStation), 1);
        EXPECT_EQ(grid.GetRowCount(), 1);
        EXPECT_EQ(grid.GetColumnCount(), 3);
        EXPECT_EQ(grid.GetFixedRowCount(), 1);
        // No column is fixed here, whereas the read-only grid fixes its first one.
        EXPECT_EQ(grid.GetFixedColumnCount(), 0);
        EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("Active"));
        EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("Name"));
        EXPECT_EQ(grid.GetItemText(0, 2), QString::fromLatin1(c.lengthHeader));
        EXPECT_EQ(grid.GetItemImage(0, 1), kNameHeaderImage);
        EXPECT_EQ(grid.GetItemImage(0, 2), kLengthHeaderImage);
        EXPECT_EQ(grid.GetRowHeight(0), 26);
        EXPECT_TRUE(grid.IsEditable());
        EXPECT_TRUE(grid.GetDragAndDrop());
        EXPECT_TRUE(grid.GetSingleRowSelection());
        EXPECT_FALSE(grid.GetSingleColSelection());
        EXPECT_EQ(grid.GetDeleteKeyFlag(), 1);
        EXPECT_EQ(grid.GetTextBkColor(), COLORREF(0xE0FFFF));
        EXPECT_EQ(grid.GetScrollMode(), 3);
    }
}

TEST(UserReflectorGrid, HeadersTranslatedExceptTheConstantsUnit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Test.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One pair per line, the source text and its translation parted by a tab. Both the "%s" form
    // and the finished "(mm)" form of the constant's header are given, so the header staying
    // untranslated below cannot be put down to a missing entry.
    file.write("Active\tAktiv\nName\tBezeichnung\nAdded ADM Offset\tADM-Zusatz\n"
               "Name (Ruvav Const)\tBezeichnung (Konstante)\n"
               "Ruvav Const (%s)\tKonstante (%s)\nRuvav Const (mm)\tKonstante (mm)\n");
    // Closing flushes the buffered text to disk, so the loader, which opens the file by its path,
    // finds all of it.
    file.close();
    ASSERT_TRUE(UlvoLang.LoadLanguageFile(path));

    CGridCtrl tracker;
    CGridCtrl station;
    CGridCtrl mfcr;
    ASSERT_EQ(InitializeUserReflectorGrid(tracker, false), 1);
    ASSERT_EQ(InitializeUserReflectorGrid(station, true), 1);
    ASSERT_EQ(InitializeMfcrReflectorGrid(mfcr, true), 1);
    // The headers were written as text when the grids were initialised, so the table can go before
    // the checks. Clearing it keeps the translations out of later tests.
    UlvoLang.Clear();

    EXPECT_EQ(tracker.GetItemText(0, 0), QStringLiteral("Aktiv"));
    EXPECT_EQ(tracker.GetItemText(0, 1), QStringLiteral("Bezeichnung"));
    EXPECT_EQ(tracker.GetItemText(0, 2), QStringLiteral("ADM-Zusatz"));
    // Stays in the source language even though the table holds an entry for exactly this text.
    EXPECT_EQ(station.GetItemText(0, 2), QStringLiteral("Ruvav Const (mm)"));
    // The header of the read-only grid also mentions the constant but contains no unit, and it is
    // translated.
    EXPECT_EQ(mfcr.GetItemText(0, 1), QStringLiteral("Bezeichnung (Konstante)"));
}

// The length column: what the operator sees and what comes back unedited,
// for a total station (millimetres) and a tracker in each length unit.
TEST(UserReflectorGrid, LengthShownInUnitAndReadBackBitIdentical) {
    struct Case {
        bool totalStation;
        int distunit;
        double metres;
        const char* shown;
    };
    // Worked values: -0.0344 m is -34.4 mm for a station and -0.0344 / 0.0254 = -1.354331 in for a
    // tracker. The sum 0.1 + 0.2 differs from 0.3 in its last bits, 1/3 has no finite decimal
    // form, and -1e-9 m keeps nothing but its sign when shown in centimetres.
    const Case cases[] = {
        {true, 1, -0.0344, "-34.400000"},
        {true, 0, 0.0254, "25.400000"}, // the tracker's unit plays no part
        {false, 1, 0.0254, "1.000000"},
        {false, 1, -0.0344, "-1.354331"},
        {false, 2, 0.1 + 0.2, "0.300000"},
        {false, 4, 1.0 / 3.0, "333.333333"},
        {false, 0, 0.0123456789012345, "0.040504"},
        {false, 3, -1e-9, "-0.000000"},
        {true, 2, 0.0, "0.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.shown << " unit " << c.distunit << " station " << c.totalStation);
        // Set before the row is added, because the cell text is made in the unit in force.
        const DistUnit unit(c.distunit);
        CGridCtrl grid;
        ASSERT_EQ(InitializeUserReflectorGrid(grid, c.totalStation), 1);
        ASSERT_EQ(
            AddUserReflectorRow(grid, QStringLiteral("Prism"), c.metres, true, c.totalStation), 1);
        EXPECT_EQ(grid.GetItemText(1, 2), QString::fromLatin1(c.shown));
        // Adding a row leaves no modified mark, so a mark found later stems from an edit.
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(grid.IsModified(1, col), 0) << col;
        // The active mark is locked even in the editable grid, so typing cannot change it;
        // SetActiveReflectorCheck does.
        EXPECT_FALSE(grid.IsCellEditable(1, 0));
        EXPECT_TRUE(grid.IsCellEditable(1, 1));
        EXPECT_TRUE(grid.IsCellEditable(1, 2));

        const UserRow read = ReadUserRow(grid, 1, c.totalStation);
        EXPECT_EQ(read.result, 1);
        EXPECT_EQ(read.name, QStringLiteral("Prism"));
        EXPECT_TRUE(read.active);
        EXPECT_EQ(read.nameEmpty, 0);
        // The shown text could not pass this check. "-0.000000" would lose the 1e-9 altogether,
        // and "0.040504" keeps five significant digits of fifteen.
        EXPECT_EQ(Bits(read.admOffset), Bits(c.metres)) << read.admOffset;
    }
}

TEST(UserReflectorGrid, EditedLengthReadsAsShown) {
    struct Case {
        bool totalStation;
        int distunit;
        const char* typed;
        double metres;
    };
    // The station case sets inches, yet -35.5 must read as millimetres, -0.0355 m; read as inches
    // it would be -0.9017 m. For the tracker, 2 inches give 0.0508 m.
    const Case cases[] = {
        {true, 1, "-35.5", -0.0355},
        {false, 1, "2", 0.0508},
        {false, 2, "-0.0344", -0.0344},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const DistUnit unit(c.distunit);
        CGridCtrl grid;
        ASSERT_EQ(InitializeUserReflectorGrid(grid, c.totalStation), 1);
        // The starting length matches none of the expected results, so a reader that ignored the
        // edit would fail.
        ASSERT_EQ(
            AddUserReflectorRow(grid, QStringLiteral("Prism"), 0.0123456789, false, c.totalStation),
            1);
        Edit(grid, 1, 2, QString::fromLatin1(c.typed));
        const UserRow read = ReadUserRow(grid, 1, c.totalStation);
        EXPECT_EQ(read.result, 1);
        EXPECT_FALSE(read.active);
        EXPECT_DOUBLE_EQ(read.admOffset, c.metres);
    }
}

TEST(UserReflectorGrid, ClearedNameReadsAsEmpty) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeUserReflectorGrid(grid, false), 1);
    ASSERT_EQ(AddUserReflectorRow(grid, QStringLiteral("Prism"), 0.01, false, false), 1);
    Edit(grid, 1, 1, QString());

    const UserRow read = ReadUserRow(grid, 1, false);
    // The row is still valid without a name. The reader returns 1 and leaves the decision to the
    // caller through nameEmpty.
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.nameEmpty, 1);
    EXPECT_TRUE(read.name.isEmpty());

    QString name = QStringLiteral("stale");
    // For the same row the name reader returns 0, yet it still overwrites the stale text with the
    // empty name. On a refused row it leaves the text alone, as RowNameOfEitherGrid shows.
    EXPECT_EQ(GetReflectorRowReflectorName(grid, 1, name), 0);
    EXPECT_TRUE(name.isEmpty());
}

TEST(UserReflectorGrid, ReaderRefusesHeaderAndRowsBeyondAndMissingLengthCell) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeUserReflectorGrid(grid, false), 1);
    ASSERT_EQ(AddUserReflectorRow(grid, QStringLiteral("Prism"), 0.01, false, false), 1);
    // One row was added, so 0 is the header, 2 is the first row past the end and -3 is below the
    // range.
    EXPECT_EQ(ReadUserRow(grid, 0, false).result, 0);
    EXPECT_EQ(ReadUserRow(grid, 0, false).nameEmpty, -1);
    EXPECT_EQ(ReadUserRow(grid, 2, false).result, 0);
    EXPECT_EQ(ReadUserRow(grid, -3, false).result, 0);

    // A row whose length cell is a plain cell: the outputs so far are written.
    ASSERT_TRUE(grid.SetCellType(1, 2, RUNTIME_CLASS(CGridCell)));
    const UserRow read = ReadUserRow(grid, 1, false);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.name, QStringLiteral("Prism"));
    EXPECT_EQ(read.admOffset, 99.0);
}

// One name reader serves both grids, which works because both keep the name in column 1 and their
// header in row 0.
TEST(ReflectorGrids, RowNameOfEitherGrid) {
    CGridCtrl user;
    CGridCtrl mfcr;
    ASSERT_EQ(InitializeUserReflectorGrid(user, false), 1);
    ASSERT_EQ(InitializeMfcrReflectorGrid(mfcr, true), 1);
    ASSERT_EQ(AddUserReflectorRow(user, QStringLiteral("My SMR"), 0.0, false, false), 1);
    ASSERT_EQ(AddMfcrReflectorRow(mfcr, QStringLiteral("Prism (-34.4 mm)"), -0.0344, false), 1);

    QString name;
    EXPECT_EQ(GetReflectorRowReflectorName(user, 1, name), 1);
    EXPECT_EQ(name, QStringLiteral("My SMR"));
    EXPECT_EQ(GetReflectorRowReflectorName(mfcr, 1, name), 1);
    EXPECT_EQ(name, QStringLiteral("Prism (-34.4 mm)"));

    // A fresh marker, so that the two refusals can be seen to leave the caller's string unchanged.
    name = QStringLiteral("kept");
    EXPECT_EQ(GetReflectorRowReflectorName(user, 0, name), 0);
    EXPECT_EQ(GetReflectorRowReflectorName(mfcr, 2, name), 0);
    EXPECT_EQ(name, QStringLiteral("kept"));
}

TEST(ReflectorGrids, ActiveMarkMovesAndAnyOtherImageReadsActive) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeUserReflectorGrid(grid, true), 1);
    ASSERT_EQ(AddUserReflectorRow(grid, QStringLiteral("A"), 0.0, true, true), 1);
    ASSERT_EQ(AddUserReflectorRow(grid, QStringLiteral("B"), 0.0, false, true), 1);

    // The return value means that the row was accepted and not what its state was: an active row
    // switched off and an inactive one switched on both give 1.
    EXPECT_EQ(SetActiveReflectorCheck(grid, 1, false), 1);
    EXPECT_EQ(SetActiveReflectorCheck(grid, 2, true), 1);
    EXPECT_FALSE(ReadUserRow(grid, 1, true).active);
    EXPECT_TRUE(ReadUserRow(grid, 2, true).active);
    EXPECT_EQ(grid.GetItemImage(2, 0), kActiveImage);

    // The header row is accepted and marked; rows beyond are not.
    EXPECT_EQ(SetActiveReflectorCheck(grid, 0, true), 1);
    EXPECT_EQ(grid.GetItemImage(0, 0), kActiveImage);
    EXPECT_EQ(SetActiveReflectorCheck(grid, 3, true), 0);
    EXPECT_EQ(SetActiveReflectorCheck(grid, -1, true), 0);

    // Row 1 was switched off above, so reading active again is due to the new image. Neither 7 nor
    // -1 is the inactive image, and whatever is not that image counts as active.
    ASSERT_TRUE(grid.SetItemImage(1, 0, 7));
    EXPECT_TRUE(ReadUserRow(grid, 1, true).active);
    ASSERT_TRUE(grid.SetItemImage(1, 0, -1));
    EXPECT_TRUE(ReadUserRow(grid, 1, true).active);
}

TEST(ReflectorGrids, InitializeEmptiesAFilledGrid) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeUserReflectorGrid(grid, false), 1);
    // Makes a grid of four rows and three columns, so that the next call has both rows and a
    // column to remove.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(AddUserReflectorRow(grid, QStringLiteral("R%1").arg(i), 0.001 * i, false, false),
                  1);
    ASSERT_EQ(InitializeMfcrReflectorGrid(grid, false), 1);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetColumnCount(), 2);
    // Switches back to the other kind, which shows that one control can change kinds in either
    // direction without keeping rows or columns.
    ASSERT_EQ(InitializeUserReflectorGrid(grid, false), 1);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetColumnCount(), 3);
}

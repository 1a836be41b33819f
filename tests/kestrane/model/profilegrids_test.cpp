/*
 * Tests the building, filling and reading back of two grids, one of profiles with their choices
 * and one of targets with their offsets. Each test makes its own CGridCtrl, initialises it, adds
 * rows and then compares cell text, cell state or the values the readers hand back. Initialising
 * comes first because it leaves the header rows that later row numbers count from: data starts at
 * row 1 in a profile grid and at row 2 in a target grid. Lengths go in and come out in metres but
 * are shown in the unit held by the global Units::distunit, so tests that set it also hold a
 * UnitsGuard.
 */
#include "framework/grid/gridcellcheck.h"
#include "framework/grid/gridcellcombo.h"
#include "kestrane/base/units.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/gridcellvc.h"
#include "kestrane/model/mparam.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/profilegrids.h"
#include "support/kestrane/unitsguard.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>

using namespace ProfileGrids;

namespace {

// Values given to Units::distunit. The expected texts in LengthsInEachUnit pin them down: 0.3048 m
// shows as 1.000000 under 0, and 0.0254 m shows as 1.000000 under 1.
constexpr int kFeet = 0;
constexpr int kInches = 1;
constexpr int kMetres = 2;
constexpr int kCentimetres = 3;
constexpr int kMillimetres = 4;

// Gives the bit pattern of a length so that two can be compared exactly. Comparing the doubles
// themselves would take 0.0 and -0.0 as equal.
std::uint64_t Bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// The three choices of one profile row. The same kind of object works in both directions:
// AddProfileRow takes its selections and options from it, and GetProfileRow writes the selections
// it finds into it.
struct ProfileChoices {
    // The order of the options matters, because the tests select and check by index: acquisition 2
    // is "Scan" and operation 1 is "Make Plane".
    ProfileChoices() {
        target.SetOptions({QStringLiteral("1.5in SMR")});
        acquisition.SetOptions({QStringLiteral("Discrete Point"), QStringLiteral("Stable Point"),
                                QStringLiteral("Scan")});
        operation.SetOptions({QStringLiteral("Send Points to VX"), QStringLiteral("Make Plane")});
    }
    // The combos start on index 0 and get their options in the constructor body, which runs after
    // these members are built.
    MParamCombo target{QStringLiteral("Target"), 0, 0};
    MParamCombo acquisition{QStringLiteral("Acquisition"), 0, 0};
    MParamCombo operation{QStringLiteral("Operation"), 0, 0};
};

// A profile grid with one row per name; the rows' choices are those given.
void AddProfile(CGridCtrl& grid, const QString& name, ProfileChoices& choices, int quickSelect,
                bool show) {
    // ASSERT_EQ can stand here because the function returns void. A failure leaves this helper but
    // not the calling test, which carries on with the failure recorded.
    ASSERT_EQ(AddProfileRow(grid, name, choices.target, choices.acquisition, choices.operation,
                            quickSelect, show),
              1);
}

void AddTarget(CGridCtrl& grid, const QString& name, double radius, double extra, double lateral,
               bool active) {
    // Index 1 is selected, so a target added by this helper starts on "0.5in SMR", the second
    // option set below. RowCellsAndReaders relies on that.
    MParamCombo reflectors(QStringLiteral("Reflector Name"), 1, 0);
    reflectors.SetOptions({QStringLiteral("1.5in SMR"), QStringLiteral("0.5in SMR")});
    ASSERT_EQ(AddTargetRow(grid, name, reflectors, radius, extra, lateral, active), 1);
}

// Collects the outputs of GetTargetRow, preset to values the tests do not expect from a read.
// After a refused read, "untouched", 99.0 or -1 shows that an output was left alone. The active
// flag has no such third value: false may mean either unchecked or not written.
struct TargetRow {
    int result = -1;
    QString name = QStringLiteral("untouched");
    QString reflector = QStringLiteral("untouched");
    double radius = 99.0;
    double extra = 99.0;
    double lateral = 99.0;
    bool active = false;
    int reflectorModified = -1;
    int nameEmpty = -1;
};

// Starts from a fresh TargetRow at each call, so nothing from an earlier read can make a check
// pass.
TargetRow ReadTarget(const CGridCtrl& grid, int row) {
    TargetRow read;
    read.result = GetTargetRow(grid, row, read.name, read.reflector, read.radius, read.extra,
                               read.lateral, read.active, read.reflectorModified, read.nameEmpty);
    return read;
}

TEST(ProfileGrid, Layout) {
    // The grid starts with other dimensions than those checked below, so the counts must come from
    // InitializeProfileGrid and not from the constructor.
    CGridCtrl grid(nullptr, 4, 3, 1, 1);
    ASSERT_EQ(InitializeProfileGrid(grid, 1, 1), 1);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetColumnCount(), 5);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    // The padding spaces belong to the header texts, and the comparison is exact, so changing them
    // breaks this test.
    const QStringList headers = {"  Profile  ", "    Acquisition    ", "      Operation      ",
                                 "Quick-Select(Right Click)", " Show "};
    for (int col = 0; col < 5; ++col)
        EXPECT_EQ(grid.GetItemText(0, col), headers.at(col)) << col;
    EXPECT_TRUE(grid.IsEditable());
    // Kept as a setting only.
    EXPECT_TRUE(grid.GetDragAndDrop());
    EXPECT_TRUE(grid.GetHeaderSort());
    // A COLORREF holds blue, green and red from high byte to low, so this is full red and green
    // with blue 0xE0, a pale yellow.
    EXPECT_EQ(grid.GetTextBkColor(), 0xE0FFFFu);
}

// Checks both ends of the range in which a quick-select number is shown: 1 and 4 appear in
// brackets with their own colour, while 0 and 5 fall outside and appear as "--".
TEST(ProfileGrid, QuickSelectColumn) {
    struct Case {
        int index;
        const char* text;
        COLORREF background;
    };
    CGridCtrl grid;
    ASSERT_EQ(InitializeProfileGrid(grid, 1, 1), 1);
    const Case cases[] = {
        {0, "--", CGridCtrl::kDefaultCellColour},
        {1, "  [1]", kQuickSelectColour},
        {4, "  [4]", kQuickSelectColour},
        {5, "--", CGridCtrl::kDefaultCellColour},
    };
    ProfileChoices choices;
    // Row 0 is the header. The grid keeps its rows from case to case, so the row moves on with
    // each one and index 5 is checked in row 4.
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The index goes into the name, giving P0, P1, P4 and P5, so no two rows share a name.
        AddProfile(grid, QStringLiteral("P%1").arg(c.index), choices, c.index, true);
        EXPECT_EQ(grid.GetItemText(row, 3), QString::fromLatin1(c.text));
        const COLORREF shown = grid.GetItemBkColour(row, 3);
        // The default shows through a cell with no colour of its own.
        EXPECT_TRUE(shown == c.background ||
                    (c.background == CGridCtrl::kDefaultCellColour && shown == CLR_DEFAULT))
            << std::hex << shown;
        ++row;
    }
}

TEST(ProfileGrid, RowCells) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeProfileGrid(grid, 1, 1), 1);
    ProfileChoices choices;
    // Both selections differ from the starting index 0, so "Scan" and "Make Plane" below show that
    // the selected option was written and not just the first one.
    choices.acquisition.SetValue(2);
    choices.operation.SetValue(1);
    AddProfile(grid, QStringLiteral("Scan It"), choices, 0, false);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("Scan It"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Scan"));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("Make Plane"));
    const auto* combo = DynamicDowncast<CGridCellCombo>(grid.GetCell(1, 1));
    ASSERT_NE(combo, nullptr);
    // The cell must carry the whole option list as well as the chosen text, since the list is what
    // the drop-down has to offer.
    EXPECT_EQ(combo->GetOptions(), choices.acquisition.GetOptions());
    const auto* show = DynamicDowncast<CGridCellCheck>(grid.GetCell(1, 4));
    // Stops the test here if the cell is of another class, before the pointer is used.
    ASSERT_NE(show, nullptr);
    EXPECT_FALSE(show->GetCheck());
    EXPECT_TRUE(grid.GetItemState(1, 4) & GVIS_READONLY);
    // Filling a row from the program must not look like an edit. The loop covers the text columns
    // 0 to 3 and leaves out the show cell in column 4.
    for (int col = 0; col < 4; ++col)
        EXPECT_FALSE(grid.IsModified(1, col)) << col;
}

// Builds three rows: "Twice" with acquisition 1 and shown, "Twice" with acquisition 2 and hidden,
// and "Other" in row 3. The two equal names differ in acquisition and show, so the values read
// back tell which row was used.
TEST(ProfileGrid, GetProfileRow) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeProfileGrid(grid, 1, 1), 1);
    ProfileChoices upper;
    upper.acquisition.SetValue(1);
    AddProfile(grid, QStringLiteral("Twice"), upper, 0, true);
    ProfileChoices lower;
    lower.acquisition.SetValue(2);
    AddProfile(grid, QStringLiteral("Twice"), lower, 0, false);
    ProfileChoices other;
    AddProfile(grid, QStringLiteral("Other"), other, 0, true);

    // An empty name writes nothing.
    ProfileChoices read;
    // The reads below leave a modified mark of 0 or 0x80. A 7 that survives therefore shows that
    // the call wrote no mark.
    read.acquisition.SetModified(7);
    bool show = false;
    EXPECT_EQ(GetProfileRow(grid, QString(), read.target, read.acquisition, read.operation, show),
              0);
    EXPECT_EQ(read.acquisition.GetModified(), 7);
    EXPECT_FALSE(show);

    // A name in two rows reads the upper one (names compare without case).
    EXPECT_EQ(GetProfileRow(grid, QStringLiteral("twice"), read.target, read.acquisition,
                            read.operation, show),
              1);
    EXPECT_EQ(read.acquisition.GetValue(), 1);
    // The earlier 7 is gone: a successful read replaces the mark with that of the cell, which is 0
    // because the cell was not edited.
    EXPECT_EQ(read.acquisition.GetModified(), 0);
    EXPECT_TRUE(show);

    EXPECT_EQ(GetProfileRow(grid, QStringLiteral("Missing"), read.target, read.acquisition,
                            read.operation, show),
              0);

    // An acquisition text no option names: 0, its modified mark written,
    // the operation and show left alone.
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(3, 1, QStringLiteral("Gone Away")));
    // This text does match an option, at index 1. If the operation still reads 0 afterwards, the
    // reader stopped at the acquisition; it did not fail to match here.
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(3, 2, QStringLiteral("Make Plane")));
    ProfileChoices unmatched;
    unmatched.operation.SetValue(0);
    show = false;
    EXPECT_EQ(GetProfileRow(grid, QStringLiteral("Other"), unmatched.target, unmatched.acquisition,
                            unmatched.operation, show),
              0);
    EXPECT_EQ(unmatched.acquisition.GetModified(), 0x80);
    EXPECT_EQ(unmatched.acquisition.GetValue(), 0);
    EXPECT_EQ(unmatched.operation.GetValue(), 0);
    EXPECT_EQ(unmatched.operation.GetModified(), 0);
    EXPECT_FALSE(show);

    // An operation text no option names: 1, its index kept.
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(3, 1, QStringLiteral("Scan")));
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(3, 2, QStringLiteral("Gone Away")));
    // A starting index of 1 lets the check tell an index that was kept from one reset to 0.
    unmatched.operation.SetValue(1);
    EXPECT_EQ(GetProfileRow(grid, QStringLiteral("Other"), unmatched.target, unmatched.acquisition,
                            unmatched.operation, show),
              1);
    EXPECT_EQ(unmatched.acquisition.GetValue(), 2);
    EXPECT_EQ(unmatched.operation.GetValue(), 1);
    EXPECT_EQ(unmatched.operation.GetModified(), 0x80);
    // The variable was set to false before the previous read and left so, hence true comes from
    // this row's check cell.
    EXPECT_TRUE(show);
}

// The reader finds the index by comparing texts, and the last match wins. The row is written with
// index 0, "Same", and reads back as 2, the other "Same", so an index does not survive a round
// trip when option names repeat.
TEST(ProfileGrid, TwoOptionsOfOneNameSelectTheLater) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeProfileGrid(grid, 1, 1), 1);
    ProfileChoices choices;
    choices.acquisition.SetOptions(
        {QStringLiteral("Same"), QStringLiteral("Other"), QStringLiteral("Same")});
    AddProfile(grid, QStringLiteral("P"), choices, 0, true);
    bool show = false;
    EXPECT_EQ(GetProfileRow(grid, QStringLiteral("P"), choices.target, choices.acquisition,
                            choices.operation, show),
              1);
    EXPECT_EQ(choices.acquisition.GetValue(), 2);
}

TEST(ProfileGrid, TheProfileReadsItsOwnRow) {
    MProfile profile;
    // The name ties the profile to its row: GetDataFromGrid fails while no row is called "Mine"
    // and succeeds once one has been added.
    profile.name = QStringLiteral("Mine");
    profile.acquisitionChoice.SetOptions({QStringLiteral("A0"), QStringLiteral("A1")});
    profile.operationChoice.SetOptions({QStringLiteral("O0"), QStringLiteral("O1")});
    CGridCtrl grid;
    ASSERT_EQ(InitializeProfileGrid(grid, 1, 1), 1);
    // The profile has no parameter grid of its own.
    EXPECT_FALSE(profile.GetDataFromGrid(grid));
    int quickSelect = 2;
    bool show = true;
    ASSERT_EQ(AddProfileRow(grid, profile.name, profile.targetChoice, profile.acquisitionChoice,
                            profile.operationChoice, quickSelect, show),
              1);
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(1, 1, QStringLiteral("A1")));
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(1, 2, QStringLiteral("O1")));
    // The show cell is a check cell, so its state is set on the cell itself instead of through the
    // text edit path used for the two choices.
    DynamicDowncast<CGridCellCheck>(grid.GetCell(1, 4))->SetCheck(false);
    EXPECT_TRUE(profile.GetDataFromGrid(grid));
    EXPECT_EQ(profile.acquisitionChoice.GetValue(), 1);
    EXPECT_EQ(profile.operationChoice.GetValue(), 1);
    EXPECT_FALSE(profile.show);
}

TEST(TargetGrid, Layout) {
    CGridCtrl grid(nullptr, 5, 2, 1, 1);
    ASSERT_EQ(InitializeTargetGrid(grid), 1);
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetColumnCount(), 6);
    // Both rows are fixed: row 0 holds pictures and row 1 the header texts. The first target
    // therefore lands in row 2.
    EXPECT_EQ(grid.GetFixedRowCount(), 2);
    EXPECT_EQ(grid.GetFixedColumnCount(), 0);
    const QStringList headers = {
        "Active",        "Name", "Reflector/Probe", "Probe Radius", "Extra Planar Offset",
        "Lateral Offset"};
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(grid.GetItemText(1, col), headers.at(col)) << col;
    // The picture numbers do not follow the column order: column 4 takes image 3 and column 5
    // takes image 2.
    EXPECT_EQ(grid.GetItemImage(0, 2), 0);
    EXPECT_EQ(grid.GetItemImage(0, 3), 1);
    EXPECT_EQ(grid.GetItemImage(0, 4), 3);
    EXPECT_EQ(grid.GetItemImage(0, 5), 2);
    EXPECT_EQ(grid.GetRowHeight(0), 38);
    EXPECT_EQ(grid.GetDeleteKeyFlag(), 1);
    EXPECT_FALSE(grid.GetDragAndDrop());
}

TEST(TargetGrid, RowCellsAndReaders) {
    UnitsGuard units;
    // In metres the shown number and the stored one differ by rounding alone, with no unit factor
    // between them.
    Units::distunit = kMetres;
    CGridCtrl grid;
    ASSERT_EQ(InitializeTargetGrid(grid), 1);
    // The radius has seven decimals while the cell shows six, so the text alone could not give it
    // back.
    AddTarget(grid, QStringLiteral("Probe A"), 0.0047625, 0.001, -0.002, true);
    AddTarget(grid, QString(), 0.0127, 0.0, 0.0, false);

    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("0.5in SMR"));
    // The radius is locked while the two offsets beside it can be edited.
    EXPECT_TRUE(grid.GetItemState(2, 3) & GVIS_READONLY);
    EXPECT_FALSE(grid.GetItemState(2, 4) & GVIS_READONLY);
    EXPECT_FALSE(grid.GetItemState(2, 5) & GVIS_READONLY);
    EXPECT_EQ(DynamicDowncast<GridCellVC>(grid.GetCell(2, 3))->GetPrecision(), 6);

    const TargetRow first = ReadTarget(grid, 2);
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.name, QStringLiteral("Probe A"));
    EXPECT_EQ(first.reflector, QStringLiteral("0.5in SMR"));
    // Bit equality shows that an unedited cell gives back the stored value and not a number parsed
    // from its rounded text.
    EXPECT_EQ(Bits(first.radius), Bits(0.0047625));
    EXPECT_EQ(Bits(first.extra), Bits(0.001));
    EXPECT_EQ(Bits(first.lateral), Bits(-0.002));
    EXPECT_TRUE(first.active);
    EXPECT_EQ(first.reflectorModified, 0);
    EXPECT_EQ(first.nameEmpty, 0);

    const TargetRow second = ReadTarget(grid, 3);
    // An empty name is not a refusal for the full reader: it returns 1 and reports the fact
    // through nameEmpty.
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(second.nameEmpty, 1);
    EXPECT_FALSE(second.active);

    ASSERT_TRUE(grid.ValidateAndModifyCellContents(2, 2, QStringLiteral("1.5in SMR")));
    // The mark was 0 before the edit, so 0x80 is the trace of the edit and tells a caller that the
    // reflector was changed.
    EXPECT_EQ(ReadTarget(grid, 2).reflectorModified, 0x80);

    int active = -1;
    EXPECT_EQ(GetTargetRowActive(grid, 2, active), 1);
    EXPECT_EQ(active, 1);
    QString text;
    EXPECT_EQ(GetTargetRowReflectorName(grid, 2, text), 1);
    EXPECT_EQ(text, QStringLiteral("1.5in SMR"));
    EXPECT_EQ(GetTargetRowTargetName(grid, 2, text), 1);
    EXPECT_EQ(text, QStringLiteral("Probe A"));
    // Row 3 exists but has no name. Here the name reader returns 0, although ReadTarget accepted
    // the same row.
    EXPECT_EQ(GetTargetRowTargetName(grid, 3, text), 0);
}

TEST(TargetGrid, PictureAndHeaderRowsAreRefused) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeTargetGrid(grid), 1);
    AddTarget(grid, QStringLiteral("T"), 0.01, 0.0, 0.0, false);
    // The one target is in row 2, so 3 is the first row past the end, 0 and 1 are the fixed rows,
    // and -1 is below the range.
    for (int row : {0, 1, 3, -1}) {
        SCOPED_TRACE(row);
        const TargetRow read = ReadTarget(grid, row);
        EXPECT_EQ(read.result, 0);
        EXPECT_EQ(read.name, QStringLiteral("untouched"));
        int active = -1;
        EXPECT_EQ(GetTargetRowActive(grid, row, active), 0);
        EXPECT_EQ(active, -1);
        QString text = QStringLiteral("untouched");
        EXPECT_EQ(GetTargetRowReflectorName(grid, row, text), 0);
        EXPECT_EQ(GetTargetRowTargetName(grid, row, text), 0);
        EXPECT_EQ(text, QStringLiteral("untouched"));
    }
    // The first cells of rows 0 and 1 are no check cells: nothing changes.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        const QString before = grid.GetItemText(row, 0);
        // The runtime class is compared as well as the text, to show that the cell was not turned
        // into a check cell.
        const CRuntimeClass* kind = grid.GetCell(row, 0)->GetRuntimeClass();
        // A return of 0 is also what an unchecked target gives, so it cannot prove a refusal by
        // itself. The two checks that follow supply the proof.
        EXPECT_EQ(SetActiveTargetCheck(grid, row, true), 0);
        EXPECT_EQ(grid.GetItemText(row, 0), before);
        EXPECT_EQ(grid.GetCell(row, 0)->GetRuntimeClass(), kind);
    }
    EXPECT_EQ(SetActiveTargetCheck(grid, 3, true), 0);
}

TEST(TargetGrid, SetActiveTargetCheckAnswersTheStateBefore) {
    CGridCtrl grid;
    ASSERT_EQ(InitializeTargetGrid(grid), 1);
    AddTarget(grid, QStringLiteral("T"), 0.01, 0.0, 0.0, false);
    // Returns 0 although the call took effect, because the answer is the earlier state and not
    // success. GetTargetRowActive confirms the change.
    EXPECT_EQ(SetActiveTargetCheck(grid, 2, true), 0);
    int active = -1;
    ASSERT_EQ(GetTargetRowActive(grid, 2, active), 1);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(SetActiveTargetCheck(grid, 2, false), 1);
    ASSERT_EQ(GetTargetRowActive(grid, 2, active), 1);
    EXPECT_EQ(active, 0);
}

TEST(TargetGrid, LengthsInEachUnit) {
    struct Case {
        int unit;
        double metres;
        const char* shown;
    };
    // The texts are metres converted and rounded to six decimals: 0.0254 / 0.3048 gives 0.083333,
    // and 0.012345678 m is 1.2345678 cm, shown as 1.234568.
    const Case cases[] = {
        {kMillimetres, 0.0254, "25.400000"},
        {kFeet, 0.3048, "1.000000"},
        {kFeet, 0.0254, "0.083333"},
        {kInches, 0.0254, "1.000000"},
        {kCentimetres, 0.012345678, "1.234568"},
        {kMetres, 0.1, "0.100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        UnitsGuard units;
        Units::distunit = c.unit;
        CGridCtrl grid;
        ASSERT_EQ(InitializeTargetGrid(grid), 1);
        // One length fills the radius and both offsets, so a single expected text serves columns 3
        // to 5.
        AddTarget(grid, QStringLiteral("T"), c.metres, c.metres, c.metres, true);
        for (int col = 3; col <= 5; ++col)
            EXPECT_EQ(grid.GetItemText(2, col), QString::fromLatin1(c.shown)) << col;
        // Unedited, every length comes back bit for bit.
        const TargetRow read = ReadTarget(grid, 2);
        ASSERT_EQ(read.result, 1);
        // Parsing the text would not pass: 0.0254 m shown as 0.083333 ft would come back as
        // 0.0253998984 m.
        EXPECT_EQ(Bits(read.radius), Bits(c.metres));
        EXPECT_EQ(Bits(read.extra), Bits(c.metres));
        EXPECT_EQ(Bits(read.lateral), Bits(c.metres));
    }
}

TEST(TargetGrid, TypedLengthsReadAsShown) {
    UnitsGuard units;
    Units::distunit = kMillimetres;
    CGridCtrl grid;
    ASSERT_EQ(InitializeTargetGrid(grid), 1);
    AddTarget(grid, QStringLiteral("T"), 0.01, 0.0, 0.0, true);
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(2, 4, QStringLiteral("25.4")));
    const TargetRow read = ReadTarget(grid, 2);
    ASSERT_EQ(read.result, 1);
    // 25.4 mm is 0.0254 m. The small tolerance allows for rounding in the conversion, while the
    // radius, not edited, must still match exactly.
    EXPECT_NEAR(read.extra, 0.0254, 1e-15);
    EXPECT_EQ(Bits(read.radius), Bits(0.01));

    // With feet an edited cell gives what it shows: 0.083333 ft.
    Units::distunit = kFeet;
    CGridCtrl feet;
    ASSERT_EQ(InitializeTargetGrid(feet), 1);
    AddTarget(feet, QStringLiteral("T"), 0.0, 0.0, 0.0, true);
    ASSERT_TRUE(feet.ValidateAndModifyCellContents(2, 5, QStringLiteral("0.083333")));
    // 0.083333 x 0.3048 is 0.0253998984, about 1e-7 away from a full inch. The tolerance of 1e-12
    // rejects any snapping to 0.0254.
    EXPECT_NEAR(ReadTarget(feet, 2).lateral, 0.0253998984, 1e-12);
}

} // namespace

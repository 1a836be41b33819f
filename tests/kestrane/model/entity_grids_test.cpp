// Every entity class's parameter grid: its rows in order, what the reader
// takes back, and the values put right before display and after reading.
#include "entity_catalogue.h"
#include "framework/grid/gridcellcheck.h"
#include "framework/grid/gridcellcombo.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/model/mtarget.h"
#include "support/kestrane/unitsguard.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kMetres = 2;

// "label|kind": kind is the value cell's kind (Int, Double, Length) or
// check, combo, button.
const QHash<QString, QStringList>& ExpectedRows() {
    // The table is built on the first call and kept for the rest of the run. Order and repeats
    // count: MNovaScan has its two distance rows twice. The space at the end of "Send Ft/Bk Points
    // As " is part of the label. An empty list says that the class has no grid and that its
    // BuildGrid answers false.
    static const QHash<QString, QStringList> rows = {
        {"M3PlanePoint", {"Plane1|button", "Plane2|button", "Plane3|button"}},
        {"MAreaScan",
         {"Accuracy|combo", "Separate Clouds Per Region|check", "Min Distance|Length",
          "Max Distance|Length", "AOI Filter|Double", "Signal Filter|combo",
          "Check/Set Regions - OVC|button", "Add Perimeter(s)-VX Pts|button",
          "Add Perimeter(s)-VX Perims|button"}},
        {"MAreaScanL",
         {"Accuracy|combo", "Separate Clouds Per Region|check", "Min Distance|Length",
          "Max Distance|Length", "Check/Set Regions - OVC|button", "Add Perimeter(s)-VX Pts|button",
          "Add Perimeter(s)-VX Perims|button"}},
        {"MAutoGeom",
         {"Pause @ BeamBreak|check", "Spatial Increment|Length", "Fit Threshold|Length"}},
        {"MAutoSphere",
         {"Pause @ BeamBreak|check", "Spatial Increment|Length", "Fit Threshold|Length",
          "Lock Radius|check", "Lock Rad. Value|Length"}},
        {"MAutoProximity", {"Use Shank|check", "Override Shank Rad|check", "Shank Radius|Length"}},
        {"MCrossSection",
         {"Start Trigger|combo", "Delay Before Meas|Double", "Pause @ BeamBreak|check",
          "Stop Trigger|combo", "Sampling Increment|Length", "Working Frame Axis|combo",
          "Axis Cross Value|Length", "Use Closest Point|check", "Points|Int"}},
        {"MEdgePoints",
         {"Stable Space|Length", "Stable Time|Double", "Sample Rate (Hz)|Double",
          "Edge Plane|button"}},
        {"MExternalTrigger",
         {"Clock Source|combo", "Start/Stop Active Level|combo", "Start/Stop Source|combo",
          "Clock Transmission|combo", "Minimal Time Delay ms|Double",
          "Internal Source Meas Freq|Double", "Packet Rate|Int", "No Buffering|check"}},
        {"MGenericLineScannerScan", {"No Settings|combo"}},
        {"MGeomTrigger",
         {"Start Trigger|combo", "Delay Before Meas|Double", "Pause @ BeamBreak|check",
          "Stop Trigger|combo", "Sampling Increment|Length", "Points|Int",
          "Geometry Triggers|button"}},
        {"MHiddenPt",
         {"Start Trigger|combo", "Delay Before Meas|Double", "Measure Time (Sec)|Double",
          "Points|Int", "B to Meas Point|Length", "Planar Offset|Length", "Radial Offset|Length",
          "Send Measured Pts.|check"}},
        {"MHighPoint",
         {"Start Trigger|combo", "Delay Before Meas|Double", "Pause @ BeamBreak|check",
          "Stable Recovery|check", "Sampling Increment|Length", "Sample Rate (Hz)|Double",
          "Working Frame Axis|combo", "Point Type|combo", "Allow Reset|check",
          "Reset Distance|Length"}},
        {"MLineScan",
         {"Accuracy|combo", "Min Distance|Length", "Max Distance|Length",
          "Check/Set Lines - OVC|button", "Add Line(s)-VX Pts|button",
          "Add Line(s)-VX Perims|button"}},
        {"MMakeGeom", {"Show Fit Dialog|check", "Send Meas'd Points|check", "Fit Profile|button"}},
        {"MMakeCylinder",
         {"Show Fit Dialog|check", "Send Meas'd Points|check", "Fit Profile|button"}},
        {"MMakeLine", {"Show Fit Dialog|check", "Send Meas'd Points|check", "Fit Profile|button"}},
        {"MMakeParaboloid",
         {"Show Fit Dialog|check", "Send Meas'd Points|check", "Fit Profile|button"}},
        {"MMakeSphere",
         {"Show Fit Dialog|check", "Send Meas'd Points|check", "Fit Profile|button"}},
        {"MMakeCircle",
         {"Show Fit Dialog|check", "Send Meas'd Points|check", "Fit Profile|button",
          "Projection Plane|button"}},
        {"MMakePlane",
         {"Show Fit Dialog|check", "Send Meas'd Points|check", "Fit Profile|button",
          "Patch Shift|Length"}},
        {"MMeasTimeAutoCollimationPt", {"Measure Time (Sec)|Double"}},
        {"MMeasTimeSinglePt",
         {"Measure Time (Sec)|Double", "Points|Int", "Front/Back|check",
          "Send Ft/Bk Points As |combo"}},
        {"MMeasTimeStablePt",
         {"Points|Int", "Measure Time (Sec)|Double", "Stable Space|Length", "Stable Time|Double",
          "Min. Move from Prev. Pt|Length", "Front/Back|check", "Send Ft/Bk Points As |combo",
          "Measure When Beam Found|check"}},
        {"MMeasTimeSteadyPt",
         {"RMS Requirement|Length", "Retries|Int", "Sec. Between Retries|Double",
          "Measure Time (Sec)|Double", "Measure When Beam Found|check", "Stable Iterations|check"}},
        {"MMeasTimeTemporallySpacedSinglePts",
         {"Start Trigger|combo", "Delay Before Meas|Double", "Time Between Pts.|Double",
          "Points|Int", "Measure Time (Sec)|Double", "Front/Back|check",
          "Send Ft/Bk Points As |combo"}},
        {"MNovaScan",
         {"Scan Type|combo", "Memory Type|combo", "Scan Mode|combo", "Scan Rate|combo",
          "Separate Clouds Per Region|check", "Min Distance|Length", "Max Distance|Length",
          "Min Distance|Length", "Max Distance|Length", "Show Regions|button",
          "Add Perimeter(s)-VX Pts|button", "Add Perimeter(s)-VX Perims|button"}},
        {"MPatchScan",
         {"Accuracy|combo", "Separate Clouds Per Patch|check", "Patch Size|Length",
          "Patch Angle|Double", "Min Distance|Length", "Max Distance|Length", "AOI Filter|Double",
          "Signal Filter|combo", "Add Patch(es)-VX Pts|button", "View Patches|button"}},
        {"MPatchScanL",
         {"Accuracy|combo", "Separate Clouds Per Patch|check", "Patch Size|Length",
          "Patch Angle|Double", "Min Distance|Length", "Max Distance|Length",
          "Add Patch(es)-VX Pts|button", "View Patches|button"}},
        {"MPerimeterScan",
         {"Accuracy|combo", "Line Spacing|Length", "Point Spacing|Length", "Line Length|Length",
          "Grid Rotation|Length", "Serpentine Mode|check", "Break Groups By Scanlines|check",
          "Show Scanlines in VX|check", "Show Regions|button", "Add Perimeter(s)-VX Pts|button",
          "Add Perimeter(s)-VX Perims|button"}},
        {"MPlaneProjectionPoints", {"Projection Plane|button"}},
        {"MPlaneShiftPoints",
         {"Shift Plane|button", "Shift Value|Length", "Send Measured Pts.|check"}},
        {"MRingScan",
         {"Line to Line Dist|Length", "Point to Point Dist|Length", "Ref Distance|Length",
          "Min Zenith|Double", "Max Zenith|Double", "Min Distance|Length", "Max Distance|Length"}},
        {"MSendCloudPts", {"Buffer Size|Int"}},
        {"MSendFrames", {"Frames To Send |combo", "Offset Frame|button"}},
        {"MSendFrameUpdates", {"Frames To Send |combo", "Offset Frame|button"}},
        {"MShankPoints", {"Shank Plane|button", "Override Shank Rad|check", "Shank Radius|Length"}},
        {"MShankPointsBottomSurface",
         {"Shank Plane|button", "Thickness|Length", "Override Shank Rad|check",
          "Shank Radius|Length"}},
        {"MSinglePointCircle",
         {"Lock Radius|check", "Locked Radius|Length", "Intersection Plane|button"}},
        {"MSinglePt",
         {"Points|Int", "Samples/Pt.|Int", "PPM Tolerance|Double", "Sample Rate (Hz)|Double",
          "Sample On Controller|check", "Front/Back|check", "Send Ft/Bk Points As |combo",
          "Auto-Outlier Rejection|check", "Auto-Outlier Threshold (Sigma)|Double"}},
        {"MSpatialScan",
         {"Start Trigger|combo", "Delay Before Meas|Double", "Pause @ BeamBreak|check",
          "Stable Recovery|check", "Stop Trigger|combo", "Increment|Length",
          "Sample Rate (Hz)|Double", "Samples/Pt.|Int", "Points|Int"}},
        {"MStablePt",
         {"Points|Int", "Samples/Pt.|Int", "PPM Tolerance|Double", "Stable Space|Length",
          "Stable Time|Double", "Min. Move from Prev. Pt|Length", "Sample Rate (Hz)|Double",
          "Sample On Controller|check", "Front/Back|check", "Send Ft/Bk Points As |combo",
          "Auto-Outlier Rejection|check", "Auto-Outlier Threshold (Sigma)|Double",
          "Measure When Beam Found|check"}},
        {"MSteadyPt",
         {"RMS Requirement|Length", "Retries|Int", "Sec. Between Retries|Double", "Samples/Pt.|Int",
          "Sample Rate (Hz)|Double", "Sample On Controller|check", "Measure When Beam Found|check",
          "Stable Iterations|check"}},
        {"MTemporalScan",
         {"Start Trigger|combo", "Delay Before Meas|Double", "Pause @ BeamBreak|check",
          "Stable Recovery|check", "Stop Trigger|combo", "Sample Rate (Hz)|Double", "Points|Int"}},
        {"MTemporallySpacedSinglePts",
         {"Start Trigger|combo", "Delay Before Meas|Double", "Time Between Pts.|Double",
          "Points|Int", "Samples/Pt.|Int", "PPM Tolerance|Double", "Sample Rate (Hz)|Double",
          "Sample On Controller|check", "Front/Back|check", "Send Ft/Bk Points As |combo",
          "Auto-Outlier Rejection|check", "Auto-Outlier Threshold (Sigma)|Double"}},
        {"MTouchTrigger", {"Stop Trigger|combo", "Points|Int"}},
        {"MPoll", {}},
        {"MSendPoints", {}},
        {"MSendUpdates", {}},
    };
    return rows;
}

// The order of the questions matters. Check and combo come first, so a cell that is also an MParam
// is still named after its control. "missing" and "plain" stand nowhere in the table of expected
// rows, so such a cell fails the comparison with its kind in the message.
QString KindOf(const CGridCtrl& grid, int row) {
    const CGridCell* cell = grid.GetCell(row, 1);
    if (!cell)
        return QStringLiteral("missing");
    if (DynamicDowncast<CGridCellCheck>(cell))
        return QStringLiteral("check");
    if (DynamicDowncast<CGridCellCombo>(cell))
        return QStringLiteral("combo");
    if (DynamicDowncast<MParam>(cell)) {
        QString kind = cell->GetRuntimeClass()->ClassName();
        // The kind is what remains of the class name without its prefix: MParamInt gives "Int",
        // and MParamDoubleLength gives "DoubleLength", which is shortened to "Length".
        kind.remove(QStringLiteral("MParam"));
        return kind == QStringLiteral("DoubleLength") ? QStringLiteral("Length") : kind;
    }
    // Being fixed is what marks a button here. This is asked last, so a check, combo or number
    // cell that is fixed keeps its own kind.
    if (cell->GetState() & GVIS_FIXED)
        return QStringLiteral("button");
    return QStringLiteral("plain");
}

QStringList RowsOf(const CGridCtrl& grid) {
    QStringList rows;
    // Row 0 holds the headings "Parameter" and "Value", so the entity's own rows start at 1.
    for (int row = 1; row < grid.GetRowCount(); ++row)
        rows << grid.GetItemText(row, 0) + QLatin1Char('|') + KindOf(grid, row);
    return rows;
}

// A grid that holds something already, to see that it is left alone.
void FillForeign(CGridCtrl& grid) {
    // Three rows with a text in the last one serve two checks. A class without rows must leave
    // them as they are, and a class with rows must replace them, or the old ones would turn up in
    // RowsOf.
    grid.SetRowCount(3);
    grid.SetColumnCount(2);
    grid.SetItemText(2, 1, QStringLiteral("kept"), 0);
}

// The operator's change of a row's value: a new number, the next option,
// the other check state. Answers the row's kind, empty when nothing changed.
QString TypeNewValue(CGridCtrl& grid, int row) {
    const QString kind = KindOf(grid, row);
    if (kind == QStringLiteral("check")) {
        // KindOf has just made the same downcast on this cell, so the pointer is not null here.
        auto* check = DynamicDowncast<CGridCellCheck>(grid.GetCell(row, 1));
        check->SetCheck(!check->GetCheck());
        // The check state is set directly and does not go through ValidateAndModifyCellContents,
        // so the row has to be marked as modified by hand. The reader would otherwise have no sign
        // that the operator touched it.
        grid.SetModified(true, row, 1);
        return kind;
    }
    QString text;
    if (kind == QStringLiteral("combo")) {
        const auto* combo = DynamicDowncast<CGridCellCombo>(grid.GetCell(row, 1));
        const QStringList& options = combo->GetOptions();
        // A shown text that is not among the options gives -1, which is raised to 0 so that the
        // choice below starts from the first option.
        const int shown = std::max<qsizetype>(0, options.indexOf(grid.GetItemText(row, 1)));
        // A list of one option offers no other choice.
        if (options.size() < 2)
            return QString();
        // The choice wraps round: with three options and the last one shown, (2 + 1) % 3 = 0 picks
        // the first. The return above keeps a list of one from picking itself again and an empty
        // list from dividing by zero.
        text = options.at((shown + 1) % options.size());
    } else if (kind == QStringLiteral("Int")) {
        text = QStringLiteral("7");
    } else if (kind == QStringLiteral("Double")) {
        text = QStringLiteral("1.5");
    } else if (kind == QStringLiteral("Length")) {
        text = QStringLiteral("0.25");
    } else {
        // A button is reported by its kind although nothing was typed into it, so a caller that
        // collects the edited rows has to leave buttons out itself.
        return kind;
    }
    // The row number is added to the message because many rows pass through here. An ASSERT cannot
    // be used, since GoogleTest allows it only in functions that return void.
    EXPECT_TRUE(grid.ValidateAndModifyCellContents(row, 1, text)) << row;
    return kind;
}

QStringList ValueTexts(const CGridCtrl& grid) {
    QStringList texts;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        // A check cell is represented by its state as a number and every other cell by its text,
        // so a flipped check shows up in the list like any changed value.
        const auto* check = DynamicDowncast<CGridCellCheck>(grid.GetCell(row, 1));
        texts << (check ? QString::number(check->GetCheck()) : grid.GetItemText(row, 1));
    }
    return texts;
}

// The guard is a member, so it is built before SetUp changes the global distance unit and
// destroyed after the test has ended. GoogleTest makes a new fixture for each test, so each one
// starts in metres whatever ran before it.
class EntityGrids : public ::testing::Test {
protected:
    void SetUp() override { Units::distunit = kMetres; }
    UnitsGuard units;
};

TEST_F(EntityGrids, EveryClassBuildsItsRowsInOrder) {
    for (const EntityClass& c : AllEntityClasses()) {
        const QString name = NameOf(c);
        SCOPED_TRACE(name.toStdString());
        // A class missing from the table would yield an empty list and be taken for one without
        // rows. This stops the test with the real cause.
        ASSERT_TRUE(ExpectedRows().contains(name));
        const QStringList expected = ExpectedRows().value(name);
        std::unique_ptr<MEntity> entity = Create(c);
        CGridCtrl grid;
        FillForeign(grid);
        if (expected.isEmpty()) {
            // A class without rows answers false both to building and to reading, and the foreign
            // grid must come through with its three rows and its text.
            EXPECT_FALSE(entity->BuildGrid(grid, 1, 1));
            EXPECT_EQ(grid.GetRowCount(), 3);
            EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("kept"));
            EXPECT_FALSE(entity->GetDataFromGrid(grid));
            continue;
        }
        ASSERT_TRUE(entity->BuildGrid(grid, 1, 1));
        // The comparison covers number, order, label and kind of the rows at once, and it also
        // proves that nothing of the foreign grid is left.
        EXPECT_EQ(RowsOf(grid), expected);
        EXPECT_EQ(grid.GetFixedRowCount(), 1);
        EXPECT_EQ(grid.GetFixedColumnCount(), 1);
        EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("Parameter"));
        EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("Value"));
        EXPECT_TRUE(grid.IsEditable());
        // A newly built grid must carry no modified marks, because a row that looks edited would
        // pass its mark on to the entity's cell at the next read.
        for (int row = 1; row < grid.GetRowCount(); ++row)
            EXPECT_FALSE(grid.IsModified(row, 1)) << row;
    }
}

TEST_F(EntityGrids, TheBaseClassesHaveNoRows) {
    // The objects stand outside the loop because they are used again after it, for the read from
    // an empty grid.
    MEntity entity;
    MAcquisition acquisition;
    MOperation operation;
    MTarget target;
    MProfile profile;
    for (MEntity* e :
         std::initializer_list<MEntity*>{&entity, &acquisition, &operation, &target, &profile}) {
        SCOPED_TRACE(e->GetRuntimeClass()->ClassName().toStdString());
        CGridCtrl grid;
        FillForeign(grid);
        EXPECT_FALSE(e->BuildGrid(grid, 1, 1));
        EXPECT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("kept"));
    }
    // The profile reads the profile grid, not a parameter grid.
    CGridCtrl grid;
    EXPECT_FALSE(entity.GetDataFromGrid(grid));
    EXPECT_FALSE(acquisition.GetDataFromGrid(grid));
    EXPECT_FALSE(operation.GetDataFromGrid(grid));
    EXPECT_FALSE(target.GetDataFromGrid(grid));
    EXPECT_FALSE(profile.GetDataFromGrid(grid));
}

TEST_F(EntityGrids, EditedRowsReadBackWithTheirModifiedMarks) {
    for (const EntityClass& c : AllEntityClasses()) {
        const QString name = NameOf(c);
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<MEntity> entity = Create(c);
        CGridCtrl grid;
        if (!entity->BuildGrid(grid, 1, 1))
            continue;
        QStringList edited;
        // Labels are collected only for rows that really changed. A combo with one option returns
        // an empty kind, and buttons are left out by name.
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (const QString kind = TypeNewValue(grid, row);
                !kind.isEmpty() && kind != QStringLiteral("button"))
                edited << grid.GetItemText(row, 0);
        // The texts are taken before the read, so they are what the operator saw, button captions
        // included. The numbers typed are all above zero, so the fix-ups for zero tested further
        // down do not change them.
        const QStringList typed = ValueTexts(grid);

        // Only the three-plane point and the projection points have
        // nothing to read; they still answer true.
        EXPECT_TRUE(entity->GetDataFromGrid(grid));

        // A second grid is filled from the entity alone. Comparing it with the typed texts shows
        // that each value went into its cell and came out again, which the first grid could not
        // show, since it still holds what was typed.
        CGridCtrl rebuilt;
        ASSERT_TRUE(entity->BuildGrid(rebuilt, 1, 1));
        EXPECT_EQ(ValueTexts(rebuilt), typed);

        QStringList marked;
        for (MParam* cell : CellsOf(*entity)) {
            // An edited row leaves 0x80 in its cell, and every other cell has to stay at 0. The
            // cells are collected by name and the rows by label, so the comparison below also
            // needs the two to be the same text.
            if (cell->GetModified() == 0x80)
                marked << cell->GetName();
            else
                EXPECT_EQ(cell->GetModified(), 0) << cell->GetName().toStdString();
        }
        // The cells need not come in the order of the rows, so both lists are sorted. Names that
        // occur twice stay twice, and both distance pairs of MNovaScan are therefore counted.
        std::sort(marked.begin(), marked.end());
        std::sort(edited.begin(), edited.end());
        EXPECT_EQ(marked, edited);
    }
}

TEST_F(EntityGrids, AutoSphereShowsAndSavesItsOwnDefaults) {
    MAutoSphere sphere;
    // Zero and negative values both count as unset here, so the three cells start with a mix of
    // the two.
    sphere.spatialIncrement.SetValue(0.0);
    sphere.fitThreshold.SetValue(-1.0);
    sphere.lockRadValue.SetValue(0.0);
    CGridCtrl grid;
    ASSERT_TRUE(sphere.BuildGrid(grid, 1, 1));
    // Before display the auto-geometry's defaults apply, and are kept.
    EXPECT_DOUBLE_EQ(sphere.spatialIncrement.GetValue(), 0.00381);
    EXPECT_DOUBLE_EQ(sphere.fitThreshold.GetValue(), 7.62e-5);
    EXPECT_DOUBLE_EQ(sphere.lockRadValue.GetValue(), 0.00635);
    // Row 2 shows the corrected value with six decimals, so the correction happens before the
    // cells are put into the grid and not after.
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("0.003810"));

    // The grid itself accepts zero and negative numbers. They are put right when GetDataFromGrid
    // reads them, so the typing has to succeed for the test to reach that step.
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(2, 1, QStringLiteral("0")));
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(3, 1, QStringLiteral("0")));
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(5, 1, QStringLiteral("-2")));
    ASSERT_TRUE(sphere.GetDataFromGrid(grid));
    // Saved, the sphere's own defaults apply.
    EXPECT_DOUBLE_EQ(sphere.spatialIncrement.GetValue(), 0.00508);
    // The same zero gives two results in this class: the threshold becomes 7.62e-5 on display and
    // 2.54e-5 on saving, and the increment 0.00381 and 0.00508. The lock radius is 0.00635 both
    // times, for the typed -2 as well as for 0.
    EXPECT_DOUBLE_EQ(sphere.fitThreshold.GetValue(), 2.54e-5);
    EXPECT_DOUBLE_EQ(sphere.lockRadValue.GetValue(), 0.00635);
}

TEST_F(EntityGrids, FixUpsBeforeDisplayAndAfterReading) {
    // Each case makes one entity and follows one of its cells. The cells are members of different
    // classes, so they are reached through a function, and the row is the place of that cell in
    // the class's own grid.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<MEntity>()> make;
        // The lambdas for this member name their return type because a lambda would otherwise
        // return the cell by value, and the test needs the entity's own cell.
        std::function<MParamDouble&(MEntity&)> cell;
        int row;
        double shown; // after BuildGrid with the cell at 0
        double saved; // after reading 0 typed in
    };
    // NaN compares false with every number, so a fix-up that asks whether a value is zero or less
    // passes it by.
    const double none = std::numeric_limits<double>::quiet_NaN();
    const QList<Case> cases = {
        {"auto-geometry spatial increment", [] { return std::make_unique<MAutoGeom>(); },
         [](MEntity& e) -> MParamDouble& { return static_cast<MAutoGeom&>(e).spatialIncrement; }, 2,
         0.00381, 0.00381},
        {"auto-geometry fit threshold", [] { return std::make_unique<MAutoGeom>(); },
         [](MEntity& e) -> MParamDouble& { return static_cast<MAutoGeom&>(e).fitThreshold; }, 3,
         7.62e-5, 7.62e-5},
        {"spatial scan increment", [] { return std::make_unique<MSpatialScan>(); },
         [](MEntity& e) -> MParamDouble& { return static_cast<MSpatialScan&>(e).increment; }, 6,
         0.00381, 0.00381},
        {"geometry trigger sampling increment (display only)",
         [] { return std::make_unique<MGeomTrigger>(); },
         [](MEntity& e) -> MParamDouble& {
             // This is the one case where the last two numbers differ. The display raises 0 to
             // 0.00381, but a 0 typed in afterwards is saved as 0.0, because reading this grid
             // does not correct the increment.
             return static_cast<MGeomTrigger&>(e).samplingIncrement;
         },
         5, 0.00381, 0.0},
        {"time between points", [] { return std::make_unique<MTemporallySpacedSinglePts>(); },
         [](MEntity& e) -> MParamDouble& {
             // The cast is sound because the maker in the same entry builds exactly this class. A
             // maker and a cell function from different entries must not be mixed.
             return static_cast<MTemporallySpacedSinglePts&>(e).timeBetweenPts;
         },
         3, 0.5, 0.5},
        {"measure-time time between points",
         [] { return std::make_unique<MMeasTimeTemporallySpacedSinglePts>(); },
         [](MEntity& e) -> MParamDouble& {
             return static_cast<MMeasTimeTemporallySpacedSinglePts&>(e).timeBetweenPts;
         },
         3, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MEntity> entity = c.make();
        // The reference stays bound to the entity's cell, so the checks below see what BuildGrid
        // and GetDataFromGrid write into it.
        MParamDouble& cell = c.cell(*entity);
        cell.SetValue(0.0);
        CGridCtrl grid;
        ASSERT_TRUE(entity->BuildGrid(grid, 1, 1));
        EXPECT_DOUBLE_EQ(cell.GetValue(), c.shown);
        // The display has already replaced the first zero, so a new one is typed to test the
        // correction on reading by itself.
        ASSERT_TRUE(grid.ValidateAndModifyCellContents(c.row, 1, QStringLiteral("0")));
        entity->GetDataFromGrid(grid);
        EXPECT_DOUBLE_EQ(cell.GetValue(), c.saved);

        // A value that is no number is left as it is.
        cell.SetValue(none);
        // The build runs the fix-ups again, this time with NaN in the cell, and they have to leave
        // it there.
        entity->BuildGrid(grid, 1, 1);
        EXPECT_TRUE(std::isnan(cell.GetValue()));
    }
}

TEST_F(EntityGrids, MeasureTimeSetsTheSamplingItTakes) {
    // Every class that samples over a measure time, so that what the editor
    // reads is what a copy of the entry measures with.
    const std::vector<std::function<std::unique_ptr<MAcquisition>()>> makers{
        [] { return std::make_unique<MMeasTimeSinglePt>(); },
        [] { return std::make_unique<MMeasTimeAutoCollimationPt>(); },
        [] { return std::make_unique<MMeasTimeStablePt>(); },
        [] { return std::make_unique<MMeasTimeSteadyPt>(); },
        [] { return std::make_unique<MMeasTimeTemporallySpacedSinglePts>(); },
        [] { return std::make_unique<MHiddenPt>(); },
    };
    // The makers return MAcquisition because the sample rate and the sample count are reached
    // through that base, so one loop serves classes with quite different grids.
    for (const auto& make : makers) {
        const std::unique_ptr<MAcquisition> point = make();
        SCOPED_TRACE(point->GetRuntimeClass()->ClassName().toStdString());
        // The rate starts at 20, so the 100 expected after the read can only come from the read.
        // Had 20 been kept, the count would follow from 2.499 * 20 and not from 2.499 * 100.
        point->sampleRate.SetValue(20.0);
        CGridCtrl grid;
        ASSERT_TRUE(point->BuildGrid(grid, 1, 1));
        // The row is looked up by its label because its place differs: it is row 1 for
        // MMeasTimeSinglePt, row 3 for MHiddenPt and row 4 for MMeasTimeSteadyPt.
        int row = 1;
        while (row < grid.GetRowCount() &&
               grid.GetItemText(row, 0) != QStringLiteral("Measure Time (Sec)"))
            ++row;
        // If the label is not found, the loop ends with the row equal to the row count, and typing
        // there would go past the grid.
        ASSERT_LT(row, grid.GetRowCount());
        ASSERT_TRUE(grid.ValidateAndModifyCellContents(row, 1, QStringLiteral("2.499")));
        ASSERT_TRUE(point->GetDataFromGrid(grid));
        // The time is turned into a whole number of samples at 100 per second, and the fraction is
        // dropped: 2.499 * 100 = 249.9 gives 249. Rounding to the nearest number would give 250,
        // which is why this time tells the two apart.
        EXPECT_EQ(point->samplesPerPt.GetValue(), 249);
        EXPECT_DOUBLE_EQ(point->sampleRate.GetValue(), 100.0);
        // The copy must carry the derived count as well, since it does not read the grid again.
        const std::unique_ptr<MAcquisition> copy(point->MakeNewCopy());
        EXPECT_EQ(copy->samplesPerPt.GetValue(), 249);
    }
}

TEST_F(EntityGrids, GeometryMakerFollowsSendMeasuredPoints) {
    MMakeGeom geometry;
    MMakeSphere sphere;
    MMakeCircle circle;
    for (MMakeGeom* maker : std::initializer_list<MMakeGeom*>{&geometry, &sphere, &circle}) {
        SCOPED_TRACE(maker->GetRuntimeClass()->ClassName().toStdString());
        // Sending has to be off at first, because the test flips the check once and then expects
        // it to be on.
        ASSERT_FALSE(maker->SendPoints());
        CGridCtrl grid;
        ASSERT_TRUE(maker->BuildGrid(grid, 1, 1));
        // The caption of the button in row 3 is the name of the fit profile that Getfp answers for
        // this maker.
        EXPECT_EQ(grid.GetItemText(3, 1), maker->Getfp().GetName());
        ASSERT_EQ(TypeNewValue(grid, 2), QStringLiteral("check"));
        ASSERT_TRUE(maker->GetDataFromGrid(grid));
        // The flag and the cell must agree after the read: the check in row 2 went from 0 to 1,
        // and SendPoints follows it.
        EXPECT_TRUE(maker->SendPoints());
        EXPECT_EQ(maker->sendMeasuredPoints.GetValue(), 1);
    }

    // The plane is tested apart from the others because its button takes its caption from
    // planeProfile and because it has a fourth row, the patch shift, which must be read along with
    // the send flag.
    MMakePlane plane;
    ASSERT_FALSE(plane.SendPoints());
    plane.planeProfile.SetName(QStringLiteral("Tight Plane"));
    CGridCtrl grid;
    ASSERT_TRUE(plane.BuildGrid(grid, 1, 1));
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("Tight Plane"));
    ASSERT_TRUE(TypeNewValue(grid, 2) == QStringLiteral("check"));
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(4, 1, QStringLiteral("0.125")));
    ASSERT_TRUE(plane.GetDataFromGrid(grid));
    EXPECT_TRUE(plane.SendPoints());
    EXPECT_DOUBLE_EQ(plane.patchShift.GetValue(), 0.125);
}

TEST_F(EntityGrids, ButtonCaptionsComeFromWhatTheyStandFor) {
    MPlaneShiftPoints shift;
    // A caption is made when the grid is built, so the name has to be set before BuildGrid.
    shift.shiftPlane.SetHostPlaneName(QStringLiteral("Datum A"));
    CGridCtrl grid;
    ASSERT_TRUE(shift.BuildGrid(grid, 1, 1));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Datum A"));

    MGeomTrigger trigger;
    // The same grid is used for three entities in turn. Each build replaces the rows of the one
    // before, so row 7 here belongs to the geometry trigger, which has no triggers yet.
    ASSERT_TRUE(trigger.BuildGrid(grid, 1, 1));
    EXPECT_EQ(grid.GetItemText(7, 1), QStringLiteral("None Set"));

    MSendFrames frames;
    // The offset frame button shows the name of the reference frame, so that is the name set here.
    frames.referenceFrame.name = QStringLiteral("Probe Frame");
    ASSERT_TRUE(frames.BuildGrid(grid, 1, 1));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("Probe Frame"));
}

TEST_F(EntityGrids, PlaneShiftReadsRowsOneAndTwoOnly) {
    MPlaneShiftPoints shift;
    shift.shiftPlane.SetHostPlaneName(QStringLiteral("Datum A"));
    CGridCtrl grid;
    ASSERT_TRUE(shift.BuildGrid(grid, 1, 1));
    // The button's text is never read back.
    grid.SetItemText(1, 1, QStringLiteral("Typed Over"), 0);
    // Marking the button's row as modified makes the test strict: the reader has to pass it over
    // because it is a button, not because it looks untouched.
    grid.SetModified(true, 1, 1);
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(2, 1, QStringLiteral("0.05")));
    // Row 3 is the check for sending the measured points. It starts at 0, so one flip makes it 1.
    TypeNewValue(grid, 3);
    ASSERT_TRUE(shift.GetDataFromGrid(grid));
    EXPECT_DOUBLE_EQ(shift.shiftValue.GetValue(), 0.05);
    EXPECT_EQ(shift.sendMeasuredPts.GetValue(), 1);
    // The button cell keeps its caption as its name, and neither the name nor the mark may have
    // come from the grid.
    EXPECT_EQ(shift.shiftPlaneButton.GetName(), QStringLiteral("Datum A"));
    EXPECT_EQ(shift.shiftPlaneButton.GetModified(), 0);
}

TEST_F(EntityGrids, AnUnmatchedComboKeepsItsSelection) {
    MSinglePt point;
    point.sendFtBkPointsAs.SetValue(1);
    CGridCtrl grid;
    ASSERT_TRUE(point.BuildGrid(grid, 1, 1));
    // The text is put in directly because it has to be one the combo does not offer. The mark is
    // set by hand so that the reader treats the row as edited.
    grid.SetItemText(7, 1, QStringLiteral("No Such Option"), 0);
    grid.SetModified(true, 7, 1);
    EXPECT_TRUE(point.GetDataFromGrid(grid));
    EXPECT_EQ(point.sendFtBkPointsAs.GetValue(), 1);
    // The mark is taken over even though the selection stays at 1, so a set mark does not prove
    // that the value changed.
    EXPECT_EQ(point.sendFtBkPointsAs.GetModified(), 0x80);

    // The frame senders answer what their one combo read answered.
    MSendFrames frames;
    ASSERT_TRUE(frames.BuildGrid(grid, 1, 1));
    EXPECT_TRUE(frames.GetDataFromGrid(grid));
    grid.SetItemText(1, 1, QStringLiteral("No Such Option"), 0);
    // With one combo as its only row to read, MSendFrames passes the failed match on as false,
    // where the discrete point above answers true to the same situation.
    EXPECT_FALSE(frames.GetDataFromGrid(grid));
}

TEST_F(EntityGrids, RowsAGridLacksLeaveTheirCellsAlone) {
    MSinglePt point;
    // The cell starts at 12 and 3 is typed into its row, so the value 3 afterwards shows that the
    // one row left was really read.
    point.points.SetValue(12);
    CGridCtrl grid;
    ASSERT_TRUE(point.BuildGrid(grid, 1, 1));
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(1, 1, QStringLiteral("3")));
    // Two rows remain, the headings and the points. The cells whose rows are gone keep the values
    // they had, 50 samples per point and selection 0, and get no modified mark.
    grid.SetRowCount(2);
    ASSERT_TRUE(point.GetDataFromGrid(grid));
    EXPECT_EQ(point.points.GetValue(), 3);
    EXPECT_EQ(point.samplesPerPt.GetValue(), 50);
    EXPECT_EQ(point.sendFtBkPointsAs.GetValue(), 0);
    EXPECT_EQ(point.samplesPerPt.GetModified(), 0);
}

} // namespace

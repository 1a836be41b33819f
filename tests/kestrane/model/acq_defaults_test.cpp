// What each acquisition's constructor makes: names, picture, acquisition
// mode and every cell with its default, base cells included.
#include "cell_dump_texts.h"
#include "entity_catalogue.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mspatialscan.h"

#include <gtest/gtest.h>

namespace {

// The base cells by position.
enum BaseCell {
    // The enumerators count from 0 in the order of BaseCells(), because the table's overrides use
    // them as indexes into that list: Points is 1 and StableRecovery is 8. A new base cell has to
    // go in at the same position in both places, or the overrides behind it land on a neighbouring
    // cell.
    SamplesPerPt,
    Points,
    Delay,
    SampleRate,
    SampleOnController,
    StartTrigger,
    StopTrigger,
    PauseAtBeamBreak,
    StableRecovery
};

// The leading blanks belong to the choice texts and are handed on as they stand, so trimming them
// changes what the test expects.
const QStringList kStart{QStringLiteral(" button/delay"), QStringLiteral(" button/stable")};
// StopTriggerAt(1) picks " beam break"; the base default, index 0, is " # points".
const QStringList kStop{QStringLiteral(" # points"), QStringLiteral(" beam break"),
                        QStringLiteral(" loop")};
// Auto-collimation starts at index 1, "Single Avg Pt"; the other classes with this cell start at
// index 0.
const QStringList kFtBk{QStringLiteral("Separate Obs"), QStringLiteral("Single Avg Pt")};
// Both rows that use this list start at index 2, the Z axis.
const QStringList kAxis{QStringLiteral("   X"), QStringLiteral("   Y"), QStringLiteral("   Z")};
// Every row with an "Accuracy" cell starts at index 0, "Fast".
const QStringList kAccuracy{QStringLiteral("Fast"), QStringLiteral("Standard"),
                            QStringLiteral("Precise")};
// MAreaScan and MPatchScan start at index 1, "Low"; their L counterparts have no such cell.
const QStringList kSignal{QStringLiteral("Off"), QStringLiteral("Low"), QStringLiteral("Medium"),
                          QStringLiteral("High")};

// Returns a new list on each call, so the test can overwrite entries for one class without
// touching what the next class starts from. The order is the order of the dump and must match
// BaseCell.
QStringList BaseCells() {
    return {IntCellText("Samples/Pt.", 50),
            IntCellText("Points", 50),
            DoubleCellText("Delay Before Meas", 0.0),
            DoubleCellText("Sample Rate (Hz)", 100.0),
            BoolCellText("Sample On Controller", false),
            ComboCellText("Start Trigger", 0, kStart, 1),
            ComboCellText("Stop Trigger", 0, kStop, 2),
            BoolCellText("Pause @ BeamBreak", false),
            BoolCellText("Stable Recovery", true)};
}

// Repeats the list and the last argument of the base cell, so the override differs from it only in
// the chosen index, 1 for " button/stable".
QString StartTrigger1() {
    return ComboCellText("Start Trigger", 1, kStart, 1);
}

// The index counts into kStop. The list and the last argument are those of the base cell, which
// keeps the index the only difference.
QString StopTriggerAt(int index) {
    return ComboCellText("Stop Trigger", index, kStop, 2);
}

// One row describes one freshly constructed object. The base cells are given as differences from
// BaseCells(), so a changed base default is edited once and not in every row. The rows are
// initialised by position: swapping the two int members, or the two name members, would still
// compile and silently exchange their expected values.
struct Defaults {
    // The key for CRuntimeClass::FromName, so it has to be the registered class name and not a
    // display text.
    const char* className;
    const char* typeName;
    // Kept apart from typeName because the two may differ: MHiddenPt has the type name "Hidden
    // Point" but is named "Hidden Pt.".
    const char* name;
    // Not unique to a class: MTemporalScan and MExternalTrigger both expect 3. MAutoGeom expects
    // -1 here and as its mode, while its subclass MAutoSphere expects 5 for both.
    int image;
    // Classes may share a mode with their base, as MMeasTimeStablePt does with MStablePt. Two
    // classes with equal names can still differ here: MAreaScan has 14 and MAreaScanL 21.
    int mode;
    // Each pair replaces the whole text of a cell, label included, not just its value. The pairs
    // may stand in any order; if an index came up twice, the later pair would win.
    QList<std::pair<BaseCell, QString>> changed;
    // The cells after the base's, subclasses' own included.
    QStringList own;
};

// Shared by the whole discrete point family, whose subclasses append their own cells behind these.
// Table() also overwrites entries 1 and 2 by position for auto-collimation, so a cell inserted
// near the front means adjusting those indexes.
QStringList SinglePtCells() {
    return {DoubleCellText("PPM Tolerance", 20.0), BoolCellText("Front/Back", false),
            ComboCellText("Send Ft/Bk Points As ", 0, kFtBk),
            BoolCellText("Auto-Outlier Rejection", false),
            DoubleCellText("Auto-Outlier Threshold (Sigma)", 3.0)};
}

// Has the discrete point's cells too, but with the stable time, space and move cells in their
// midst, so the list is written out instead of being appended to SinglePtCells().
QStringList StablePtCells() {
    return {DoubleCellText("PPM Tolerance", 20.0),
            BoolCellText("Front/Back", false),
            ComboCellText("Send Ft/Bk Points As ", 0, kFtBk),
            DoubleCellText("Stable Time", 2.0),
            LengthCellText("Stable Space", 0.000381),
            LengthCellText("Min. Move from Prev. Pt", 0.0),
            BoolCellText("Auto-Outlier Rejection", false),
            DoubleCellText("Auto-Outlier Threshold (Sigma)", 3.0),
            BoolCellText("Measure When Beam Found", false)};
}

// This is the order of the dump, which is not the order of the record: a stored MMeasTimeSteadyPt
// has "Stable Iterations" after its measure time, whereas here it comes before.
QStringList SteadyPtCells() {
    return {LengthCellText("RMS Requirement", 0.0000508), IntCellText("Retries", 5),
            DoubleCellText("Sec. Between Retries", 2.5),
            BoolCellText("Measure When Beam Found", false),
            BoolCellText("Stable Iterations", false)};
}

// The eight cells that both area scan classes have. MAreaScanL ends with them, while MAreaScan
// goes on with "AOI Filter" and "Signal Filter".
QStringList AreaScanCells() {
    return {ComboCellText("Accuracy", 0, kAccuracy),
            BoolCellText("Separate Clouds Per Region", true),
            ButtonCellText("Check/Set Regions - OVC", "Show Regions"),
            ButtonCellText("Measure PPt Distances", "Set Distances"),
            ButtonCellText("Add Perimeter(s)-VX Pts", "Select Pts"),
            ButtonCellText("Add Perimeter(s)-VX Perims", "Select Perimeters"),
            LengthCellText("Min Distance", 0.0),
            LengthCellText("Max Distance", 60.0)};
}

// Split like the area scans: MPatchScanL has just these eight cells, and MPatchScan adds the two
// filter cells behind them.
QStringList PatchScanCells() {
    return {ComboCellText("Accuracy", 0, kAccuracy),
            LengthCellText("Patch Size", 0.0254),
            DoubleCellText("Patch Angle", 45.0),
            BoolCellText("Separate Clouds Per Patch", true),
            ButtonCellText("Add Patch(es)-VX Pts", "Select Pts"),
            ButtonCellText("View Patches", "OVC"),
            LengthCellText("Min Distance", 0.0),
            LengthCellText("Max Distance", 60.0)};
}

// Hands out a reference to a static list that is built on the first call, so the reference stays
// valid for the rest of the run and both uses in the test see the same rows. The locals before the
// list only serve to build it.
const QList<Defaults>& Table() {
    // The texts named here are overrides that several rows share; values needed in fewer places
    // are spelled out in the row.
    const QString points1 = IntCellText("Points", 1);
    const QString onController = BoolCellText("Sample On Controller", true);
    const QString pause = BoolCellText("Pause @ BeamBreak", true);
    const QString noRecovery = BoolCellText("Stable Recovery", false);
    const QString samples1 = IntCellText("Samples/Pt.", 1);
    const QString rate10 = DoubleCellText("Sample Rate (Hz)", 10.0);
    // Returns a list of one cell so that it can be joined to a base class's cells with +. The
    // discrete point classes pass 2.0 seconds, the stable and steady ones 0.5.
    const auto measureTime = [](double seconds) {
        return QStringList{DoubleCellText("Measure Time (Sec)", seconds)};
    };
    // Auto-collimation has the discrete point's cells with two other defaults, so it edits a copy
    // and leaves the list of the other rows as it is.
    QStringList autoCollimation = SinglePtCells();
    // Entry 1 of SinglePtCells() is "Front/Back", which is off for a plain discrete point.
    autoCollimation[1] = BoolCellText("Front/Back", true);
    // Entry 2 is the combo next to it, moved from index 0 to index 1, "Single Avg Pt".
    autoCollimation[2] = ComboCellText("Send Ft/Bk Points As ", 1, kFtBk);
    const QString timeBetween = DoubleCellText("Time Between Pts.", 0.5);
    // The custom and the touch trigger change the same six base cells and differ in names, image,
    // mode and own cells. The pairs don't follow the order of BaseCell, which is harmless because
    // they are applied by index.
    const QList<std::pair<BaseCell, QString>> triggered{{Points, IntCellText("Points", 0)},
                                                        {SamplesPerPt, samples1},
                                                        {StopTrigger, StopTriggerAt(1)},
                                                        {PauseAtBeamBreak, pause},
                                                        {SampleRate, rate10},
                                                        {StableRecovery, noRecovery}};
    // Rows are looked up by class name, so their order doesn't matter. An empty `changed` means
    // that the base defaults hold unaltered, as for the area, line and ring scans; an empty `own`
    // means that nothing follows the base cells, as for MTemporalScan and MTouchTrigger.
    static const QList<Defaults> table{
        {"MSinglePt",
         "Discrete Point",
         "Discrete Point",
         0,
         0,
         {{Points, points1}, {SampleOnController, onController}},
         SinglePtCells()},
        {"MMeasTimeSinglePt",
         "Measure Time Discrete Point",
         "Meas Time Discrete Point",
         0,
         0,
         {{Points, points1},
          {SampleOnController, onController},
          {SamplesPerPt, IntCellText("Samples/Pt.", 200)}},
         SinglePtCells() + measureTime(2.0)},
        {"MMeasTimeAutoCollimationPt",
         "Auto-Collimation Point",
         "Auto-Collimation Point",
         0,
         0,
         {{Points, points1},
          {SampleOnController, onController},
          {SamplesPerPt, IntCellText("Samples/Pt.", 200)}},
         autoCollimation + measureTime(2.0)},
        {"MTemporallySpacedSinglePts",
         "Temporally Spaced Discrete Pts.",
         "Time Spaced Pts",
         3,
         7,
         {{Points, IntCellText("Points", 100)},
          {SampleOnController, onController},
          {PauseAtBeamBreak, pause},
          {StartTrigger, StartTrigger1()}},
         SinglePtCells() << timeBetween},
        {"MMeasTimeTemporallySpacedSinglePts",
         "Meas Time Temporally Spaced Points",
         "Meas Time Temporally Spaced Discrete Points",
         3,
         7,
         {{Points, IntCellText("Points", 100)},
          {SampleOnController, onController},
          {PauseAtBeamBreak, pause},
          {StartTrigger, StartTrigger1()},
          {SamplesPerPt, IntCellText("Samples/Pt.", 200)}},
         (SinglePtCells() << timeBetween) + measureTime(2.0)},
        {"MHiddenPt",
         "Hidden Point",
         "Hidden Pt.",
         7,
         9,
         {{Points, points1},
          {SampleOnController, onController},
          {SamplesPerPt, IntCellText("Samples/Pt.", 200)}},
         SinglePtCells() + QStringList{LengthCellText("B to Meas Point", 0.0127),
                                       LengthCellText("Planar Offset", 0.0),
                                       LengthCellText("Radial Offset", 0.0),
                                       DoubleCellText("Measure Time (Sec)", 2.0),
                                       BoolCellText("Send Measured Pts.", false)}},
        {"MStablePt",
         "Stable Point",
         "Stable Point",
         1,
         1,
         {{Points, IntCellText("Points", 10)}, {PauseAtBeamBreak, pause}},
         StablePtCells()},
        {"MMeasTimeStablePt",
         "Measure Time Stable Point",
         "Meas Time Stable Point",
         1,
         1,
         {{Points, IntCellText("Points", 10)},
          {PauseAtBeamBreak, pause},
          {SampleOnController, onController},
          {SamplesPerPt, IntCellText("Samples/Pt.", 50)}},
         StablePtCells() + measureTime(0.5)},
        {"MSteadyPt",
         "Steady Point",
         "Steady Point",
         9,
         11,
         {{Points, points1}, {PauseAtBeamBreak, pause}},
         SteadyPtCells()},
        {"MMeasTimeSteadyPt",
         "Measure Time Steady Point",
         "Measure Time Steady Point",
         9,
         11,
         {{Points, points1},
          {PauseAtBeamBreak, pause},
          {SampleOnController, onController},
          {SamplesPerPt, IntCellText("Samples/Pt.", 50)}},
         SteadyPtCells() + measureTime(0.5)},
        {"MSpatialScan",
         "Spatial Scan",
         "Spatial Scan",
         2,
         2,
         {{SamplesPerPt, IntCellText("Points", 100)},
          {Points, IntCellText("Samples/Pt.", 1)},
          {StartTrigger, StartTrigger1()}},
         {LengthCellText("Increment", 0.00381)}},
        {"MTemporalScan",
         "Temporal Scan",
         "Temporal Scan",
         3,
         3,
         {{SampleRate, DoubleCellText("Sample Rate (Hz)", 3.0)},
          {StopTrigger, StopTriggerAt(1)},
          {Points, IntCellText("Points", 100)},
          {PauseAtBeamBreak, pause},
          {StableRecovery, noRecovery},
          {SamplesPerPt, samples1}},
         {}},
        {"MCrossSection",
         "Cross Section",
         "Cross Section",
         4,
         4,
         {{Points, IntCellText("Points", 25)}, {SamplesPerPt, samples1}},
         {LengthCellText("Sampling Increment", 0.0254),
          ComboCellText("Working Frame Axis", 2, kAxis), LengthCellText("Axis Cross Value", 0.0),
          BoolCellText("Use Closest Point", false)}},
        {"MAutoGeom",
         "Auto-Geometry",
         "Auto-Geometry",
         -1,
         -1,
         {{Points, points1}, {PauseAtBeamBreak, pause}},
         {LengthCellText("Spatial Increment", 0.00381),
          LengthCellText("Fit Threshold", 0.0000762)}},
        {"MAutoSphere",
         "Auto-Sphere",
         "Auto-Sphere",
         5,
         5,
         {{Points, points1}, {PauseAtBeamBreak, pause}},
         {LengthCellText("Spatial Increment", 0.00381), LengthCellText("Fit Threshold", 0.0000762),
          BoolCellText("Lock Radius", true), LengthCellText("Lock Rad. Value", 0.00635)}},
        {"MGeomTrigger",
         "Geometry Trigger",
         "Geometry Trigger",
         4,
         6,
         {{Points, IntCellText("Points", 25)},
          {SamplesPerPt, samples1},
          {StopTrigger, StopTriggerAt(1)},
          {StartTrigger, StartTrigger1()}},
         {LengthCellText("Sampling Increment", 0.00254),
          ButtonCellText("Geometry Triggers", "None Set")}},
        {"MHighPoint",
         "High Point",
         "High Pt.",
         6,
         8,
         {{StartTrigger, StartTrigger1()}, {StableRecovery, noRecovery}},
         {LengthCellText("Sampling Increment", 0.00254),
          ComboCellText("Working Frame Axis", 2, kAxis),
          ComboCellText("Point Type", 0,
                        {QStringLiteral("Along Axis"), QStringLiteral("From Axis")}),
          BoolCellText("Allow Reset", false), LengthCellText("Reset Distance", 0.0127)}},
        {"MEdgePoints",
         "Edge Points",
         "Edge Points",
         8,
         10,
         {{Points, points1},
          {SamplesPerPt, IntCellText("Samples/Pt.", 2)},
          {PauseAtBeamBreak, pause},
          {SampleRate, rate10}},
         {DoubleCellText("Stable Time", 1.0), LengthCellText("Stable Space", 0.000381),
          ButtonCellText("Edge Plane", "None Set")}},
        {"MExternalTrigger",
         "Custom Trigger",
         "Custom Trigger",
         3,
         12,
         triggered,
         {ComboCellText("Clock Source", 0,
                        {QStringLiteral("Internal"), QStringLiteral("External")}),
          ComboCellText("Start/Stop Active Level", 0,
                        {QStringLiteral("Low"), QStringLiteral("High")}),
          ComboCellText("Start/Stop Source", 0,
                        {QStringLiteral("Ignored"), QStringLiteral("Active")}),
          ComboCellText("Clock Transmission", 0,
                        {QStringLiteral("Negative"), QStringLiteral("Positive")}),
          DoubleCellText("Minimal Time Delay ms", 0.5),
          DoubleCellText("Internal Source Meas Freq", 250.0), IntCellText("Packet Rate", 10),
          BoolCellText("No Buffering", false)}},
        {"MTouchTrigger", "Touch Trigger", "Touch Trigger", 7, 13, triggered, {}},
        {"MAreaScan",
         "Area Scan",
         "Area Scan",
         10,
         14,
         {},
         AreaScanCells() + QStringList{DoubleCellText("AOI Filter", 75.0),
                                       ComboCellText("Signal Filter", 1, kSignal)}},
        {"MAreaScanL", "Area Scan", "Area Scan", 10, 21, {}, AreaScanCells()},
        {"MLineScan",
         "Line Scan",
         "Line Scan",
         10,
         15,
         {},
         {ComboCellText("Accuracy", 0, kAccuracy), BoolCellText("Separate Clouds Per Line", true),
          ButtonCellText("Check/Set Lines - OVC", "Show Lines"),
          ButtonCellText("Measure LPt Distances", "Set Distances"),
          ButtonCellText("Add Line(s)-VX Pts", "Select Pts"),
          ButtonCellText("Add Line(s)-VX Perims", "Select Pts"),
          LengthCellText("Min Distance", 0.0), LengthCellText("Max Distance", 60.0)}},
        {"MRingScan",
         "Ring Scan",
         "Ring Scan",
         10,
         16,
         {},
         {ComboCellText("Accuracy", 0, kAccuracy), LengthCellText("Line to Line Dist", 0.05),
          LengthCellText("Point to Point Dist", 0.05), LengthCellText("Ref Distance", 5.0),
          DoubleCellText("Max Zenith", 110.0), DoubleCellText("Min Zenith", 100.0),
          LengthCellText("Min Distance", 0.0), LengthCellText("Max Distance", 60.0)}},
        {"MPatchScan",
         "Patch Scan",
         "Patch Scan",
         10,
         17,
         {},
         PatchScanCells() + QStringList{DoubleCellText("AOI Filter", 75.0),
                                        ComboCellText("Signal Filter", 1, kSignal)}},
        {"MPatchScanL", "Patch Scan", "Patch Scan", 10, 22, {}, PatchScanCells()},
        {"MNovaScan",
         "Nova Scan",
         "Nova Scan",
         10,
         18,
         {},
         {ComboCellText("Memory Type", 0,
                        {QStringLiteral("Internal Memory"), QStringLiteral("SD Card")}),
          LengthCellText("Min Distance", 0.01), LengthCellText("Max Distance", 0.01),
          ComboCellText("Scan Mode", 0,
                        {QStringLiteral("Continuous"), QStringLiteral("StopAndGo")}),
          ComboCellText("Scan Type", 2,
                        {QStringLiteral("Rectangle"), QStringLiteral("Dome"),
                         QStringLiteral("Polygon"), QStringLiteral("Pointlist")}),
          ComboCellText("Scan Rate", 0,
                        QStringLiteral("Full|Middle|Low|Adaptive|2kHz|4kHz|8kHz|16kHz|30kHz")
                            .split(QLatin1Char('|'))),
          BoolCellText("Separate Clouds Per Region", true),
          ButtonCellText("Add Perimeter(s)-VX Pts", "Select Pts"),
          ButtonCellText("Add Perimeter(s)-VX Perims", "Select Perimeters"),
          LengthCellText("Min Distance", 0.0), LengthCellText("Max Distance", 60.0),
          ButtonCellText("Show Regions", "View/Edit Regions")}},
        {"MGenericLineScannerScan",
         "Line Scanner Scan",
         "Line Scanner Scan",
         10,
         19,
         {},
         {ComboCellText("No Settings", 0, {QStringLiteral("No Settings")})}},
        {"MPerimeterScan",
         "Perimeter Scan",
         "Perimeter Scan",
         10,
         20,
         {},
         {ComboCellText("Accuracy", 0, kAccuracy), LengthCellText("Line Spacing", 0.01),
          LengthCellText("Point Spacing", 0.01),
          ButtonCellText("Add Perimeter(s)-VX Pts", "Select Pts"),
          ButtonCellText("Add Perimeter(s)-VX Perims", "Select Perimeters"),
          LengthCellText("Line Length", 0.5), LengthCellText("Grid Rotation", 0.002),
          BoolCellText("Serpentine Mode", false), BoolCellText("Break Groups By Scanlines", false),
          BoolCellText("Show Scanlines in VX", false),
          ButtonCellText("Show Regions", "View/Edit Regions")}},
    };
    return table;
}

// Creates each class by name through its run-time class, so registration and creation are
// exercised together with the constructor.
TEST(AcquisitionDefaults, EveryClassAsConstructed) {
    // A class added to the catalogue without a row here fails at once. Only the counts are
    // compared; a misspelt class name shows up at the lookup below.
    ASSERT_EQ(Table().size(), AcquisitionClasses().size());
    for (const Defaults& expected : Table()) {
        // All rows run through the same checks, so without the trace a failure would not tell
        // which class it belongs to.
        SCOPED_TRACE(expected.className);
        const CRuntimeClass* rc = CRuntimeClass::FromName(QString::fromLatin1(expected.className));
        // The pointer is dereferenced next. A failed ASSERT leaves the whole test, so the rows
        // after an unknown class are not looked at.
        ASSERT_NE(rc, nullptr);
        // The unique_ptr owns the created object and deletes it at the end of each pass. The cast
        // is not checked at run time and relies on the row naming an entity class.
        std::unique_ptr<MEntity> entity(static_cast<MEntity*>(rc->CreateObject()));
        // This downcast is unchecked as well: a row for a class that is not derived from
        // MAcquisition would make it undefined behaviour.
        auto& acquisition = static_cast<MAcquisition&>(*entity);
        EXPECT_EQ(entity->GetTypeName(), QString::fromLatin1(expected.typeName));
        EXPECT_EQ(entity->name, QString::fromLatin1(expected.name));
        EXPECT_EQ(acquisition.GetImageIndex(), expected.image);
        EXPECT_EQ(acquisition.GetAcmode(), expected.mode);
        // There is no column for this flag because it has to start off in every class.
        EXPECT_FALSE(acquisition.loop);

        // The expected dump is built in three steps: the nine base cells, the row's replacements,
        // then its own cells. For MSteadyPt that gives nine cells with "Points" set to 1 and the
        // pause turned on, followed by five more, 14 in all.
        QStringList cells = BaseCells();
        for (const auto& [index, text] : expected.changed)
            cells[index] = text;
        // Must come after the replacements only in the sense that base cells stay in front;
        // appending never shifts the indexes of BaseCell.
        cells += expected.own;
        // Comparing whole lists checks number, order and text at once, so a surplus or misplaced
        // cell fails as well as a wrong default.
        EXPECT_EQ(CellDumps(*entity), cells);
    }
}

// Checks the registered hierarchy, which IsKindOf follows, separately from the constructors'
// defaults.
TEST(AcquisitionDefaults, RunTimeClassesDeriveAsTheFamilyDoes) {
    // The second name is the direct base, not just some ancestor. MMeasTimeAutoCollimationPt
    // stands under MSinglePt and not under MMeasTimeSinglePt, although both have a "Measure Time
    // (Sec)" cell.
    const struct {
        const char* name;
        const char* base;
    } classes[] = {{"MSinglePt", "MAcquisition"},
                   {"MMeasTimeSinglePt", "MSinglePt"},
                   {"MMeasTimeAutoCollimationPt", "MSinglePt"},
                   {"MHiddenPt", "MSinglePt"},
                   {"MTemporallySpacedSinglePts", "MSinglePt"},
                   {"MMeasTimeTemporallySpacedSinglePts", "MTemporallySpacedSinglePts"},
                   {"MStablePt", "MAcquisition"},
                   {"MMeasTimeStablePt", "MStablePt"},
                   {"MSteadyPt", "MAcquisition"},
                   {"MMeasTimeSteadyPt", "MSteadyPt"},
                   {"MAutoGeom", "MAcquisition"},
                   {"MAutoSphere", "MAutoGeom"}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        const CRuntimeClass* rc = CRuntimeClass::FromName(QString::fromLatin1(c.name));
        ASSERT_NE(rc, nullptr);
        // Compares addresses: the base must be the very object that the lookup by name returns.
        EXPECT_EQ(rc->m_pBaseClass, CRuntimeClass::FromName(QString::fromLatin1(c.base)));
    }
    // Goes over the whole catalogue, not just the twelve classes listed above.
    for (const EntityClass& c : AcquisitionClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        // Records carry their layout versions in version bytes of their own, while the schema
        // number is 0 for each of these classes.
        EXPECT_EQ(c.runtimeClass->m_wSchema, 0u);
        // Looking up a class by its own name has to lead back to the same object, which fails if
        // two classes are registered under one name.
        EXPECT_EQ(CRuntimeClass::FromName(NameOf(c)), c.runtimeClass);
    }
    // The driver report tells scans of regions from line scans by class.
    MNovaScan nova;
    // The Nova scan has a "Separate Clouds Per Region" cell like the area scan but is no subclass
    // of it. Code that asks for MAreaScan therefore doesn't catch it and has to ask for MNovaScan
    // too.
    EXPECT_FALSE(nova.IsKindOf(RUNTIME_CLASS(MAreaScan)));
    // Shows that the run-time chain of the class works, so the negative answer before it is not
    // merely the result of a broken chain.
    EXPECT_TRUE(nova.IsKindOf(RUNTIME_CLASS(MAcquisition)));
}

TEST(AcquisitionDefaults, SpatialScanIncrementAndModeAreSetAsGiven) {
    MSpatialScan scan;
    // The same default that the table expects in the "Increment" cell, read here through the
    // getter.
    EXPECT_DOUBLE_EQ(scan.GetIncrement(), 0.00381);
    // A negative length comes back unchanged, so callers can't count on the setter to clamp or
    // reject a value.
    scan.SetIncrement(-2.0);
    EXPECT_DOUBLE_EQ(scan.GetIncrement(), -2.0);
    // No row of the table starts with mode 99, the highest there being 22; the setter takes it all
    // the same.
    scan.SetAcmode(99);
    EXPECT_EQ(scan.GetAcmode(), 99);
}

} // namespace

// The entities' parameter grids: each class lists its rows in a fixed
// order, and builds and reads the grid from that one list, so the reader
// finds every row at the index the builder gave it. Button rows are shown
// and never read back.
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/model/measuretime.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mgenericlinescannerscan.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mpatchscan.h"
#include "kestrane/model/mperimeterscan.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/mringscan.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/model/mtriggers.h"
#include "ulvo/ulvolang.h"

#include <functional>
#include <vector>

namespace {

// Defaults put in for a value of 0 or less (metres, seconds).
constexpr double kAutoGeomSpatialIncrement = 0.00381;
// 0.0762 mm, exactly 0.003 inch. With kAutoGeomSpatialIncrement it serves MAutoGeom on building
// and on reading.
constexpr double kAutoGeomFitThreshold = 7.62e-5;
// 5.08 mm, exactly 0.2 inch. AutoSphereRows hands it to AutoGeomRows in place of the 3.81 mm that
// MAutoGeom passes.
constexpr double kAutoSphereSpatialIncrement = 0.00508;
// 0.0254 mm, exactly 0.001 inch, a third of the threshold MAutoGeom passes.
constexpr double kAutoSphereFitThreshold = 2.54e-5;
// 6.35 mm, a quarter inch.
constexpr double kLockRadValue = 0.00635;
// The same 3.81 mm as kAutoGeomSpatialIncrement but a constant of its own, used by MGeomTrigger
// and MSpatialScan, so either can change without the other.
constexpr double kSamplingIncrement = 0.00381;
// Half a second, shared by the two classes of temporally spaced points, which put it in both when
// they build the grid and after they read the row.
constexpr double kTimeBetweenPts = 0.5;

// One grid row: which grid call shows and reads it, and the cell behind it. The cell is a raw
// pointer into the entity and is not owned, so a row list must not outlive its entity. The lists
// here are made anew for each build or read and dropped when it ends.
struct GridRow {
    enum Kind { Plain, Check, Combo, Button };
    Kind kind;
    // Kept as the base type so that one list can hold cells of all kinds. AddRows and ReadRows
    // cast it back by the row's kind, so the two must agree.
    MParam* cell;
    // Runs once the row has been read.
    std::function<void()> afterRead = {};
};
using GridRows = std::vector<GridRow>;

// The parameter takes any MParam, so a check or combo cell passed here compiles, but would then be
// shown and read as a plain row. This is the one maker of rows that accepts a step to run after
// the read.
GridRow Plain(MParam& cell, std::function<void()> afterRead = {}) {
    return {GridRow::Plain, &cell, std::move(afterRead)};
}
// Taking MParamBool rather than MParam is what makes the later cast valid: a row of kind Check
// can't be made here from another type of cell. Combo and Button keep the same rule for theirs.
GridRow Check(MParamBool& cell) {
    return {GridRow::Check, &cell};
}
// Ties the Combo kind to an MParamCombo cell, as the casts in AddRows and ReadRows require.
GridRow Combo(MParamCombo& cell) {
    return {GridRow::Combo, &cell};
}
// A button row takes up an index like any other, though ReadRows passes over it.
GridRow Button(MParamButton& cell) {
    return {GridRow::Button, &cell};
}

// A value of 0 or less becomes the default; a value that is no number stays.
void DefaultIfNotPositive(MParamDouble& cell, double value) {
    // NaN compares false with everything, so it fails this test and is kept. Rewriting the test as
    // "not greater than 0" would replace NaN as well. For example, -1 and 0 become the default,
    // while 0.001 stays.
    if (cell.GetValue() <= 0.0)
        cell.SetValue(value);
}

// Appends the rows in list order, so on an empty grid the list position becomes the row index. It
// clears nothing itself; BuildRows does that first.
void AddRows(CGridCtrl& grid, const GridRows& rows) {
    for (const GridRow& row : rows) {
        // The casts are unchecked static ones. They hold because Check, Combo and Button each
        // accept just the cell type that their kind is cast to; a GridRow filled in by hand with
        // another pairing would be undefined behaviour.
        switch (row.kind) {
        case GridRow::Plain:
            grid.AddRow(*row.cell);
            break;
        case GridRow::Check:
            grid.AddCheckRow(static_cast<MParamBool&>(*row.cell));
            break;
        case GridRow::Combo:
            grid.AddComboRow(static_cast<MParamCombo&>(*row.cell));
            break;
        case GridRow::Button:
            grid.AddButtonRow(static_cast<MParamButton&>(*row.cell));
            break;
        }
    }
}

// Starts the grid afresh and fills it from the list. The result is true in all cases, so callers
// can return it directly but learn nothing from it about the rows.
bool BuildRows(CGridCtrl& grid, int editable, int dragAndDrop, const GridRows& rows) {
    // Old rows have to go first: if any stayed, the new ones would start at a higher index and
    // ReadRows, which counts from 0, would read the wrong rows.
    grid.DeleteAllItems();
    grid.InitializeMParamGrid(editable, dragAndDrop);
    AddRows(grid, rows);
    return true;
}

// Reads the rows at the indexes BuildRows gave them; a row the grid lacks
// leaves its cell alone. False when a read failed.
bool ReadRows(const CGridCtrl& grid, const GridRows& rows) {
    // One failed row doesn't end the loop. The rows after it are still read, and the failure shows
    // up in the result alone.
    bool allRead = true;
    // The index counts every entry of the list, buttons included, because each of them took a grid
    // row when the grid was built.
    for (int index = 0; index < int(rows.size()); ++index) {
        const GridRow& row = rows[index];
        // Each case below either overwrites this or skips the row.
        int read = 1;
        switch (row.kind) {
        case GridRow::Plain:
            read = grid.GetRow(index, *row.cell);
            break;
        case GridRow::Check:
            read = grid.GetCheckRow(index, static_cast<MParamBool&>(*row.cell));
            break;
        case GridRow::Combo:
            read = grid.GetComboRow(index, static_cast<MParamCombo&>(*row.cell));
            break;
        case GridRow::Button:
            // This continues the for loop, not the switch, so the index still moves on. With a
            // button at index 0 and a check row behind it, as in ShankPointsRows, the check row is
            // read at index 1.
            continue;
        }
        // A row that failed also skips its afterRead step, so neither a default nor a sampling
        // setup is worked out from a value that didn't come from the grid.
        if (!read) {
            allRead = false;
            continue;
        }
        // Runs at once, before the rows further down are read. A step may rely on its own cell and
        // those above it, but cells below still hold their old values. The empty function is
        // tested because calling it would throw std::bad_function_call.
        if (row.afterRead)
            row.afterRead();
    }
    // False even if just one row failed, by which time the other cells may already have changed;
    // nothing is rolled back.
    return allRead;
}

// Sets the captions shared by the scans that offer both ways of selecting. The arguments have the
// same type, so swapping them compiles and swaps the captions. Call it before the rows are added,
// so that they are added with these captions.
void SetSelectCaptions(MParamButton& pointsButton, MParamButton& perimetersButton) {
    pointsButton.SetName(Tr("Select Pts"));
    perimetersButton.SetName(Tr("Select Perimeters"));
}

// Reading the measure time samples over it at 100 Hz.
std::function<void()> SampleOverMeasureTime(MAcquisition& acquisition, MParamDouble& measureTime) {
    // Both captures are references: the time is looked up when the step runs, so it is the value
    // just read and not the one from when the list was made. The entity must still exist at that
    // point.
    return
        [&acquisition, &measureTime] { SampleForMeasureTime(acquisition, measureTime.GetValue()); };
}

// Applies on reading the same rule that BuildGrid applies before showing. A 0 typed into the row
// thus ends up as the default in the cell; the step changes the cell and doesn't touch the grid.
std::function<void()> DefaultAfterRead(MParamDouble& cell, double value) {
    return [&cell, value] { DefaultIfNotPositive(cell, value); };
}

} // namespace

// ---------------------------------------------------------------- acquisitions

namespace {

// The nine rows take indexes 0 to 8. The buttons come last, at 6 to 8, but still have to be listed
// so that BuildRows shows them.
GridRows AreaScanRows(MAreaScan& e) {
    return {Combo(e.accuracy),
            Check(e.separateCloudsPerRegion),
            Plain(e.minDistance),
            Plain(e.maxDistance),
            Plain(e.aoiFilter),
            Combo(e.signalFilter),
            Button(e.checkSetRegionsButton),
            Button(e.addPerimeterPtsButton),
            Button(e.addPerimeterPerimsButton)};
}

// Like AreaScanRows without the AOI and signal filter rows, so the buttons move up to indexes 4 to
// 6. A row added to one list isn't added to the other.
GridRows AreaScanLRows(MAreaScanL& e) {
    return {Combo(e.accuracy),
            Check(e.separateCloudsPerRegion),
            Plain(e.minDistance),
            Plain(e.maxDistance),
            Button(e.checkSetRegionsButton),
            Button(e.addPerimeterPtsButton),
            Button(e.addPerimeterPerimsButton)};
}

// The defaults are parameters so that AutoSphereRows can reuse these three rows with its own
// values. Rows 1 and 2 replace a value of 0 or less as soon as they are read.
GridRows AutoGeomRows(MAutoGeom& e, double spatialIncrement, double fitThreshold) {
    return {Check(e.pauseAtBeamBreak),
            Plain(e.spatialIncrement, DefaultAfterRead(e.spatialIncrement, spatialIncrement)),
            Plain(e.fitThreshold, DefaultAfterRead(e.fitThreshold, fitThreshold))};
}

// The base rows must stay in front: MAutoSphere::BuildGrid lets MAutoGeom add them at 0 to 2 and
// then adds its own, so lockRadius is row 3 and lockRadValue row 4 in both places.
GridRows AutoSphereRows(MAutoSphere& e) {
    GridRows rows = AutoGeomRows(e, kAutoSphereSpatialIncrement, kAutoSphereFitThreshold);
    rows.push_back(Check(e.lockRadius));
    rows.push_back(Plain(e.lockRadValue, DefaultAfterRead(e.lockRadValue, kLockRadValue)));
    return rows;
}

// In lists laid out like this one the index runs left to right, then down: stopTrigger is row 3,
// workingFrameAxis row 5 and points row 8. Realigning the columns in another order would renumber
// the grid.
GridRows CrossSectionRows(MCrossSection& e) {
    return {Combo(e.startTrigger),   Plain(e.delayBeforeMeas),   Check(e.pauseAtBeamBreak),
            Combo(e.stopTrigger),    Plain(e.samplingIncrement), Combo(e.workingFrameAxis),
            Plain(e.axisCrossValue), Check(e.useClosestPoint),   Plain(e.points)};
}

// The button is the last row, index 3, so the three cells that are read sit at 0 to 2.
GridRows EdgePointsRows(MEdgePoints& e) {
    return {Plain(e.stableSpace), Plain(e.stableTime), Plain(e.sampleRate),
            Button(e.edgePlaneButton)};
}

// Eight rows, all of them read: four combos at 0 to 3, three plain values at 4 to 6 and the check
// at 7.
GridRows ExternalTriggerRows(MExternalTrigger& e) {
    return {Combo(e.clockSource),      Combo(e.startStopActiveLevel),
            Combo(e.startStopSource),  Combo(e.clockTransmission),
            Plain(e.minimalTimeDelay), Plain(e.internalSourceMeasFreq),
            Plain(e.packetRate),       Check(e.noBuffering)};
}

// The button's caption depends on the trigger, so MGeomTrigger::BuildGrid sets it before this list
// is used. Reading passes over it and leaves geometryTrigger as it is.
GridRows GeomTriggerRows(MGeomTrigger& e) {
    return {Combo(e.startTrigger),           Plain(e.delayBeforeMeas),
            Check(e.pauseAtBeamBreak),       Combo(e.stopTrigger),
            Plain(e.samplingIncrement),      Plain(e.points),
            Button(e.geometryTriggersButton)};
}

// The measure time is row 2 and its sampling step runs before points, row 3, is read. Moving
// either row changes which of the two is stored last.
GridRows HiddenPtRows(MHiddenPt& e) {
    return {Combo(e.startTrigger),
            Plain(e.delayBeforeMeas),
            Plain(e.measureTime, SampleOverMeasureTime(e, e.measureTime)),
            Plain(e.points),
            Plain(e.bToMeasPoint),
            Plain(e.planarOffset),
            Plain(e.radialOffset),
            Check(e.sendMeasuredPts)};
}

// Ten rows with no button, so all are read. Nothing here ties allowReset to resetDistance: the
// distance is read whether or not the check is set.
GridRows HighPointRows(MHighPoint& e) {
    return {Combo(e.startTrigger),     Plain(e.delayBeforeMeas),   Check(e.pauseAtBeamBreak),
            Check(e.stableRecovery),   Plain(e.samplingIncrement), Plain(e.sampleRate),
            Combo(e.workingFrameAxis), Combo(e.pointType),         Check(e.allowReset),
            Plain(e.resetDistance)};
}

// Just the first three rows carry data; the buttons fill indexes 3 to 5.
GridRows LineScanRows(MLineScan& e) {
    return {Combo(e.accuracy),          Plain(e.minDistance),
            Plain(e.maxDistance),       Button(e.checkSetLinesButton),
            Button(e.addLinePtsButton), Button(e.addLinePerimsButton)};
}

GridRows MeasTimeAutoCollimationPtRows(MMeasTimeAutoCollimationPt& e) {
    return {Plain(e.measureTime, SampleOverMeasureTime(e, e.measureTime))};
}

// Here the time is row 0, so the sampling is set from it before the point count in row 1 is read.
GridRows MeasTimeSinglePtRows(MMeasTimeSinglePt& e) {
    return {Plain(e.measureTime, SampleOverMeasureTime(e, e.measureTime)), Plain(e.points),
            Check(e.frontBack), Combo(e.sendFtBkPointsAs)};
}

// Here points comes first, the other way round from MeasTimeSinglePtRows, so the count from the
// grid is already stored when the step on row 1 sets the sampling.
GridRows MeasTimeStablePtRows(MMeasTimeStablePt& e) {
    return {Plain(e.points),
            Plain(e.measureTime, SampleOverMeasureTime(e, e.measureTime)),
            Plain(e.stableSpace),
            Plain(e.stableTime),
            Plain(e.minMoveFromPrevPt),
            Check(e.frontBack),
            Combo(e.sendFtBkPointsAs),
            Check(e.measureWhenBeamFound)};
}

// Starts with the same three rows as SteadyPtRows, but at index 3 the measure time stands in for
// the samples, the sample rate and the controller check of that list.
GridRows MeasTimeSteadyPtRows(MMeasTimeSteadyPt& e) {
    return {Plain(e.rmsRequirement),
            Plain(e.retries),
            Plain(e.secBetweenRetries),
            Plain(e.measureTime, SampleOverMeasureTime(e, e.measureTime)),
            Check(e.measureWhenBeamFound),
            Check(e.stableIterations)};
}

// Two rows have a step after reading: row 2 puts the default spacing in for 0 or less, and row 4
// sets the sampling. They run in that order, with points read in between.
GridRows MeasTimeTemporallySpacedSinglePtsRows(MMeasTimeTemporallySpacedSinglePts& e) {
    return {Combo(e.startTrigger),
            Plain(e.delayBeforeMeas),
            Plain(e.timeBetweenPts, DefaultAfterRead(e.timeBetweenPts, kTimeBetweenPts)),
            Plain(e.points),
            Plain(e.measureTime, SampleOverMeasureTime(e, e.measureTime)),
            Check(e.frontBack),
            Combo(e.sendFtBkPointsAs)};
}

// The four combos come first, at 0 to 3, then the check at 4 and the four plain values at 5 to 8.
// The buttons take 9 to 11.
GridRows NovaScanRows(MNovaScan& e) {
    return {Combo(e.scanType),
            Combo(e.memoryType),
            Combo(e.scanMode),
            Combo(e.scanRate),
            Check(e.separateCloudsPerRegion),
            Plain(e.minDistance),
            Plain(e.maxDistance),
            Plain(e.horizontalResolution),
            Plain(e.verticalResolution),
            Button(e.showRegionsButton),
            Button(e.addPerimeterPtsButton),
            Button(e.addPerimeterPerimsButton)};
}

// The filters sit at 6 and 7, between the distances and the buttons.
GridRows PatchScanRows(MPatchScan& e) {
    return {Combo(e.accuracy),           Check(e.separateCloudsPerPatch),
            Plain(e.patchSize),          Plain(e.patchAngle),
            Plain(e.minDistance),        Plain(e.maxDistance),
            Plain(e.aoiFilter),          Combo(e.signalFilter),
            Button(e.addPatchPtsButton), Button(e.viewPatchesButton)};
}

// PatchScanRows without its two filter rows: the first six rows match, but the buttons are at 6
// and 7 instead of 8 and 9. The lists are separate, so a change to the shared rows has to be made
// in both.
GridRows PatchScanLRows(MPatchScanL& e) {
    return {Combo(e.accuracy),           Check(e.separateCloudsPerPatch),
            Plain(e.patchSize),          Plain(e.patchAngle),
            Plain(e.minDistance),        Plain(e.maxDistance),
            Button(e.addPatchPtsButton), Button(e.viewPatchesButton)};
}

// Data rows fill 0 to 7, a combo, four plain values and three checks; the buttons follow at 8 to
// 10.
GridRows PerimeterScanRows(MPerimeterScan& e) {
    return {Combo(e.accuracy),
            Plain(e.lineSpacing),
            Plain(e.pointSpacing),
            Plain(e.lineLength),
            Plain(e.gridRotation),
            Check(e.serpentineMode),
            Check(e.breakGroupsByScanlines),
            Check(e.showScanlinesInVX),
            Button(e.showRegionsButton),
            Button(e.addPerimeterPtsButton),
            Button(e.addPerimeterPerimsButton)};
}

// Seven plain rows. The minimum and maximum of the zenith and of the distance are stored as read,
// with no check that the minimum is the smaller.
GridRows RingScanRows(MRingScan& e) {
    return {Plain(e.lineToLineDist), Plain(e.pointToPointDist), Plain(e.refDistance),
            Plain(e.minZenith),      Plain(e.maxZenith),        Plain(e.minDistance),
            Plain(e.maxDistance)};
}

// The outlier threshold at index 8 is read even when the check at index 7 is off, so the value
// isn't lost by switching the rejection off.
GridRows SinglePtRows(MSinglePt& e) {
    return {
        Plain(e.points),           Plain(e.samplesPerPt),         Plain(e.ppmTolerance),
        Plain(e.sampleRate),       Check(e.sampleOnController),   Check(e.frontBack),
        Combo(e.sendFtBkPointsAs), Check(e.autoOutlierRejection), Plain(e.autoOutlierThreshold)};
}

// The spatial scan's "Samples/Pt." is its point count (the cell named so),
// its "Points" the samples per point.
GridRows SpatialScanRows(MSpatialScan& e) {
    return {Combo(e.startTrigger),
            Plain(e.delayBeforeMeas),
            Check(e.pauseAtBeamBreak),
            Check(e.stableRecovery),
            Combo(e.stopTrigger),
            Plain(e.increment, DefaultAfterRead(e.increment, kSamplingIncrement)),
            Plain(e.sampleRate),
            Plain(e.points),
            Plain(e.samplesPerPt)};
}

// The longest list here, 13 rows at 0 to 12. A row put in the middle moves all later ones, which
// is harmless as long as both directions go through this function.
GridRows StablePtRows(MStablePt& e) {
    return {Plain(e.points),
            Plain(e.samplesPerPt),
            Plain(e.ppmTolerance),
            Plain(e.stableSpace),
            Plain(e.stableTime),
            Plain(e.minMoveFromPrevPt),
            Plain(e.sampleRate),
            Check(e.sampleOnController),
            Check(e.frontBack),
            Combo(e.sendFtBkPointsAs),
            Check(e.autoOutlierRejection),
            Plain(e.autoOutlierThreshold),
            Check(e.measureWhenBeamFound)};
}

// There is no step after reading, since the sampling comes from its own rows here: samplesPerPt at
// 3 and sampleRate at 4.
GridRows SteadyPtRows(MSteadyPt& e) {
    return {Plain(e.rmsRequirement),       Plain(e.retries),         Plain(e.secBetweenRetries),
            Plain(e.samplesPerPt),         Plain(e.sampleRate),      Check(e.sampleOnController),
            Check(e.measureWhenBeamFound), Check(e.stableIterations)};
}

// The first five rows match those of SpatialScanRows, but no increment follows: sampleRate is at
// index 5 here and at 6 there.
GridRows TemporalScanRows(MTemporalScan& e) {
    return {Combo(e.startTrigger),   Plain(e.delayBeforeMeas), Check(e.pauseAtBeamBreak),
            Check(e.stableRecovery), Combo(e.stopTrigger),     Plain(e.sampleRate),
            Plain(e.points)};
}

// Shares its first four rows with MeasTimeTemporallySpacedSinglePtsRows, including the default
// spacing on row 2. From row 4 on it takes the sampling cells in place of the measure time.
GridRows TemporallySpacedSinglePtsRows(MTemporallySpacedSinglePts& e) {
    return {Combo(e.startTrigger),
            Plain(e.delayBeforeMeas),
            Plain(e.timeBetweenPts, DefaultAfterRead(e.timeBetweenPts, kTimeBetweenPts)),
            Plain(e.points),
            Plain(e.samplesPerPt),
            Plain(e.ppmTolerance),
            Plain(e.sampleRate),
            Check(e.sampleOnController),
            Check(e.frontBack),
            Combo(e.sendFtBkPointsAs),
            Check(e.autoOutlierRejection),
            Plain(e.autoOutlierThreshold)};
}

GridRows TouchTriggerRows(MTouchTrigger& e) {
    return {Combo(e.stopTrigger), Plain(e.points)};
}

} // namespace

// The captions are set on the member buttons first, because the rows are then added from those
// same cells.
bool MAreaScan::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    checkSetRegionsButton.SetName(Tr("Show Regions"));
    SetSelectCaptions(addPerimeterPtsButton, addPerimeterPerimsButton);
    return BuildRows(grid, editable, dragAndDrop, AreaScanRows(*this));
}

// The result of ReadRows is dropped, so the caller gets true even if a row failed; such a cell
// keeps the value it had. Most of the readers below follow this pattern.
bool MAreaScan::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, AreaScanRows(*this));
    return true;
}

bool MAreaScanL::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    checkSetRegionsButton.SetName(Tr("Show Regions"));
    SetSelectCaptions(addPerimeterPtsButton, addPerimeterPerimsButton);
    return BuildRows(grid, editable, dragAndDrop, AreaScanLRows(*this));
}

bool MAreaScanL::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, AreaScanLRows(*this));
    return true;
}

bool MAutoGeom::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // The defaults go in before the rows do, so a cell holding 0 is shown as 0.00381 rather than
    // 0. This changes the entity itself, even if the grid is never read back.
    DefaultIfNotPositive(spatialIncrement, kAutoGeomSpatialIncrement);
    DefaultIfNotPositive(fitThreshold, kAutoGeomFitThreshold);
    return BuildRows(grid, editable, dragAndDrop,
                     AutoGeomRows(*this, kAutoGeomSpatialIncrement, kAutoGeomFitThreshold));
}

bool MAutoGeom::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, AutoGeomRows(*this, kAutoGeomSpatialIncrement, kAutoGeomFitThreshold));
    return true;
}

// Extends the base grid instead of using AutoSphereRows, so its two added rows must stay in step
// with the ones that list appends.
bool MAutoSphere::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // Has to come first: it clears the grid, which would wipe out any row added before it. It
    // leaves rows 0 to 2 filled.
    MAutoGeom::BuildGrid(grid, editable, dragAndDrop);
    DefaultIfNotPositive(lockRadValue, kLockRadValue);
    grid.AddCheckRow(lockRadius);
    grid.AddRow(lockRadValue);
    return true;
}

bool MAutoSphere::GetDataFromGrid(CGridCtrl& grid) {
    // Reads all five rows from its own list and doesn't go through MAutoGeom::GetDataFromGrid, so
    // the base rows get the sphere defaults here.
    ReadRows(grid, AutoSphereRows(*this));
    return true;
}

bool MCrossSection::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, CrossSectionRows(*this));
}

bool MCrossSection::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, CrossSectionRows(*this));
    return true;
}

bool MEdgePoints::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // The button shows the name of the chosen plane in place of a fixed caption, so it is fetched
    // anew for each build.
    edgePlaneButton.SetName(projectionPlane.GetHostPlaneName());
    return BuildRows(grid, editable, dragAndDrop, EdgePointsRows(*this));
}

bool MEdgePoints::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, EdgePointsRows(*this));
    return true;
}

bool MExternalTrigger::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, ExternalTriggerRows(*this));
}

bool MExternalTrigger::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, ExternalTriggerRows(*this));
    return true;
}

bool MGenericLineScannerScan::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // There is no list function for this single row; the same braces stand in the reader and must
    // be changed together.
    return BuildRows(grid, editable, dragAndDrop, {Combo(noSettings)});
}

bool MGenericLineScannerScan::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, {Combo(noSettings)});
    return true;
}

bool MGeomTrigger::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // GeomTriggerRows has no step for this cell, so the default is put in when the grid is built,
    // and a read stores the value as it is.
    DefaultIfNotPositive(samplingIncrement, kSamplingIncrement);
    // The description is asked for just when triggers are defined; otherwise the button shows the
    // translated "None Set".
    geometryTriggersButton.SetName(
        geometryTrigger.HasTriggersDefined() ? geometryTrigger.GetDescription() : Tr("None Set"));
    return BuildRows(grid, editable, dragAndDrop, GeomTriggerRows(*this));
}

bool MGeomTrigger::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, GeomTriggerRows(*this));
    return true;
}

bool MHiddenPt::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, HiddenPtRows(*this));
}

bool MHiddenPt::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, HiddenPtRows(*this));
    return true;
}

bool MHighPoint::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, HighPointRows(*this));
}

bool MHighPoint::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, HighPointRows(*this));
    return true;
}

bool MLineScan::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    checkSetLinesButton.SetName(Tr("Show Lines"));
    SetSelectCaptions(addLinePtsButton, addLinePerimsButton);
    return BuildRows(grid, editable, dragAndDrop, LineScanRows(*this));
}

bool MLineScan::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, LineScanRows(*this));
    return true;
}

bool MMeasTimeAutoCollimationPt::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, MeasTimeAutoCollimationPtRows(*this));
}

bool MMeasTimeAutoCollimationPt::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, MeasTimeAutoCollimationPtRows(*this));
    return true;
}

bool MMeasTimeSinglePt::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, MeasTimeSinglePtRows(*this));
}

bool MMeasTimeSinglePt::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, MeasTimeSinglePtRows(*this));
    return true;
}

bool MMeasTimeStablePt::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, MeasTimeStablePtRows(*this));
}

bool MMeasTimeStablePt::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, MeasTimeStablePtRows(*this));
    return true;
}

bool MMeasTimeSteadyPt::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, MeasTimeSteadyPtRows(*this));
}

bool MMeasTimeSteadyPt::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, MeasTimeSteadyPtRows(*this));
    return true;
}

bool MMeasTimeTemporallySpacedSinglePts::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // Covers a spacing already stored as 0 or less, while the step on row 2 covers one entered in
    // the grid. Both use kTimeBetweenPts, so 0 becomes 0.5 either way.
    DefaultIfNotPositive(timeBetweenPts, kTimeBetweenPts);
    return BuildRows(grid, editable, dragAndDrop, MeasTimeTemporallySpacedSinglePtsRows(*this));
}

bool MMeasTimeTemporallySpacedSinglePts::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, MeasTimeTemporallySpacedSinglePtsRows(*this));
    return true;
}

bool MNovaScan::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    showRegionsButton.SetName(Tr("View/Edit Regions"));
    SetSelectCaptions(addPerimeterPtsButton, addPerimeterPerimsButton);
    return BuildRows(grid, editable, dragAndDrop, NovaScanRows(*this));
}

bool MNovaScan::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, NovaScanRows(*this));
    return true;
}

bool MPatchScan::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, PatchScanRows(*this));
}

bool MPatchScan::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, PatchScanRows(*this));
    return true;
}

bool MPatchScanL::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, PatchScanLRows(*this));
}

bool MPatchScanL::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, PatchScanLRows(*this));
    return true;
}

bool MPerimeterScan::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    showRegionsButton.SetName(Tr("View/Edit Regions"));
    SetSelectCaptions(addPerimeterPtsButton, addPerimeterPerimsButton);
    return BuildRows(grid, editable, dragAndDrop, PerimeterScanRows(*this));
}

bool MPerimeterScan::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, PerimeterScanRows(*this));
    return true;
}

bool MRingScan::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, RingScanRows(*this));
}

bool MRingScan::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, RingScanRows(*this));
    return true;
}

bool MSinglePt::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, SinglePtRows(*this));
}

bool MSinglePt::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, SinglePtRows(*this));
    return true;
}

bool MSpatialScan::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // The same default is given to the row's step in SpatialScanRows; change both together, or a
    // build and a read would replace 0 by different values.
    DefaultIfNotPositive(increment, kSamplingIncrement);
    return BuildRows(grid, editable, dragAndDrop, SpatialScanRows(*this));
}

bool MSpatialScan::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, SpatialScanRows(*this));
    return true;
}

bool MStablePt::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, StablePtRows(*this));
}

bool MStablePt::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, StablePtRows(*this));
    return true;
}

bool MSteadyPt::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, SteadyPtRows(*this));
}

bool MSteadyPt::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, SteadyPtRows(*this));
    return true;
}

bool MTemporalScan::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, TemporalScanRows(*this));
}

bool MTemporalScan::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, TemporalScanRows(*this));
    return true;
}

bool MTemporallySpacedSinglePts::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    DefaultIfNotPositive(timeBetweenPts, kTimeBetweenPts);
    return BuildRows(grid, editable, dragAndDrop, TemporallySpacedSinglePtsRows(*this));
}

bool MTemporallySpacedSinglePts::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, TemporallySpacedSinglePtsRows(*this));
    return true;
}

bool MTouchTrigger::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, TouchTriggerRows(*this));
}

bool MTouchTrigger::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, TouchTriggerRows(*this));
    return true;
}

// ---------------------------------------------------------------- operations

namespace {

// MMakeCircle and MMakePlane put their extra row behind these three, at index 3. A row added here
// moves theirs, which MMakePlane follows by extending this same list.
GridRows MakeGeomRows(MMakeGeom& e) {
    return {Check(e.showFitDialog), Check(e.sendMeasuredPoints), Button(e.fitProfileButton)};
}

// The button comes first, so the data starts at index 1: the override check there and the radius
// at 2.
GridRows ShankPointsRows(MShankPoints& e) {
    return {Button(e.shankPlaneButton), Check(e.overrideShankRad), Plain(e.shankRadius)};
}

// The patch shift goes in at index 1 and pushes the check and the radius to 2 and 3, so this grid
// can't be read with ShankPointsRows.
GridRows ShankPointsBottomSurfaceRows(MShankPointsBottomSurface& e) {
    return {Button(e.shankPlaneButton), Plain(e.patchShift), Check(e.overrideShankRad),
            Plain(e.shankRadius)};
}

// Takes the base class because both MSendFrames and MSendFrameUpdates use it. The combo at index 0
// is the one row that is read.
GridRows SendFramesRows(MOperation& e) {
    return {Combo(e.framesToSend), Button(e.offsetFrameButton)};
}

} // namespace

bool M3PlanePoint::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // Each caption comes from its own plane, and the rows follow the same order, 1 to 3.
    plane1Button.SetName(plane1.GetHostPlaneName());
    plane2Button.SetName(plane2.GetHostPlaneName());
    plane3Button.SetName(plane3.GetHostPlaneName());
    return BuildRows(grid, editable, dragAndDrop,
                     {Button(plane1Button), Button(plane2Button), Button(plane3Button)});
}

// All three rows are buttons, so there is nothing to read and the grid isn't looked at.
bool M3PlanePoint::GetDataFromGrid(CGridCtrl&) {
    return true;
}

bool MAutoProximity::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // The list is written out again in the reader below. Both must name the same cells in the same
    // order, or a value would land in the wrong cell.
    return BuildRows(grid, editable, dragAndDrop,
                     {Check(useShank), Check(overrideShankRad), Plain(shankRadius)});
}

bool MAutoProximity::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, {Check(useShank), Check(overrideShankRad), Plain(shankRadius)});
    return true;
}

bool MMakeGeom::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    fitProfileButton.SetName(Getfp().GetName());
    return BuildRows(grid, editable, dragAndDrop, MakeGeomRows(*this));
}

bool MMakeGeom::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, MakeGeomRows(*this));
    // Copies the check into the plain flag, so it has to follow the read; done earlier it would
    // hold the previous setting. If the row couldn't be read, the flag follows the value the cell
    // kept.
    m_sendPoints = sendMeasuredPoints.GetValue() != 0;
    // Sets the caption again as BuildGrid does, this time on the cell alone: no row is added or
    // redrawn here.
    fitProfileButton.SetName(Getfp().GetName());
    return true;
}

bool MMakeCircle::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // The base call clears the grid and adds rows 0 to 2, so it must precede the extra button,
    // which becomes row 3. The indexes in MakeGeomRows stay valid because nothing is put in front
    // of them.
    MMakeGeom::BuildGrid(grid, editable, dragAndDrop);
    projectionPlaneButton.SetName(projectionPlane.GetHostPlaneName());
    grid.AddButtonRow(projectionPlaneButton);
    return true;
}

bool MMakePlane::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    MMakeGeom::BuildGrid(grid, editable, dragAndDrop);
    // Becomes row 3, the place where the reader below appends patchShift to its list.
    grid.AddRow(patchShift);
    return true;
}

bool MMakePlane::GetDataFromGrid(CGridCtrl& grid) {
    GridRows rows = MakeGeomRows(*this);
    // Must be appended, not inserted, to match the order in which BuildGrid added it.
    rows.push_back(Plain(patchShift));
    ReadRows(grid, rows);
    // This and the caption repeat the end of MMakeGeom::GetDataFromGrid, which isn't called here
    // because the longer list is read in one go. A change to one belongs in the other.
    m_sendPoints = sendMeasuredPoints.GetValue() != 0;
    fitProfileButton.SetName(Getfp().GetName());
    return true;
}

bool MPlaneProjectionPoints::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    projectionPlaneButton.SetName(projectionPlane.GetHostPlaneName());
    return BuildRows(grid, editable, dragAndDrop, {Button(projectionPlaneButton)});
}

// The sole row is a button, so reading has nothing to do and succeeds.
bool MPlaneProjectionPoints::GetDataFromGrid(CGridCtrl&) {
    return true;
}

bool MPlaneShiftPoints::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    shiftPlaneButton.SetName(shiftPlane.GetHostPlaneName());
    return BuildRows(grid, editable, dragAndDrop,
                     {Button(shiftPlaneButton), Plain(shiftValue), Check(sendMeasuredPts)});
}

// The button has to be in this list although it isn't read: without it shiftValue would be looked
// for at index 0 instead of 1.
bool MPlaneShiftPoints::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, {Button(shiftPlaneButton), Plain(shiftValue), Check(sendMeasuredPts)});
    return true;
}

bool MSendCloudPts::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    return BuildRows(grid, editable, dragAndDrop, {Plain(bufferSize)});
}

bool MSendCloudPts::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, {Plain(bufferSize)});
    return true;
}

bool MSendFrames::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // The caption is the reference frame's name as it stands now; a later change of name needs a
    // new build to reach the button.
    offsetFrameButton.SetName(referenceFrame.name);
    return BuildRows(grid, editable, dragAndDrop, SendFramesRows(*this));
}

bool MSendFrames::GetDataFromGrid(CGridCtrl& grid) {
    // Unlike the readers that drop the result, this one passes it on: false means the framesToSend
    // row couldn't be read and the cell kept its value.
    return ReadRows(grid, SendFramesRows(*this));
}

bool MSendFrameUpdates::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    offsetFrameButton.SetName(referenceFrame.name);
    return BuildRows(grid, editable, dragAndDrop, SendFramesRows(*this));
}

bool MSendFrameUpdates::GetDataFromGrid(CGridCtrl& grid) {
    // As in MSendFrames, a failed read is reported to the caller, so the two classes behave alike.
    return ReadRows(grid, SendFramesRows(*this));
}

bool MShankPoints::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    shankPlaneButton.SetName(shankPoint.GetHostPlaneName());
    return BuildRows(grid, editable, dragAndDrop, ShankPointsRows(*this));
}

bool MShankPoints::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, ShankPointsRows(*this));
    return true;
}

bool MShankPointsBottomSurface::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    // The caption is taken from shankPoint, as in MShankPoints; the two builds differ just in the
    // list they use.
    shankPlaneButton.SetName(shankPoint.GetHostPlaneName());
    return BuildRows(grid, editable, dragAndDrop, ShankPointsBottomSurfaceRows(*this));
}

bool MShankPointsBottomSurface::GetDataFromGrid(CGridCtrl& grid) {
    ReadRows(grid, ShankPointsBottomSurfaceRows(*this));
    return true;
}

bool MSinglePointCircle::BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    intersectionPlaneButton.SetName(singlePointCircle.GetHostPlaneName());
    return BuildRows(grid, editable, dragAndDrop,
                     {Check(lockRadius), Plain(lockedRadius), Button(intersectionPlaneButton)});
}

bool MSinglePointCircle::GetDataFromGrid(CGridCtrl& grid) {
    // The same three rows as in BuildGrid, in the same order. The radius at index 1 is read
    // whether or not the lock at index 0 is set.
    ReadRows(grid, {Check(lockRadius), Plain(lockedRadius), Button(intersectionPlaneButton)});
    return true;
}

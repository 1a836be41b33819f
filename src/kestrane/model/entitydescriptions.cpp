// The entities' descriptions: the lines the host shows beside a measurement.
// Each class writes its own lines in a fixed order; most values pass the
// rounding adjustment before they are printed, lengths in metres except
// where a line names another unit.
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mcrosssection.h"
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
#include "ulvo/ulvomath.h"

#include <initializer_list>

namespace {

constexpr double kInchesPerMetre = 39.37007874015748;
constexpr double kMillimetresPerMetre = 1000.0;

// Each class's description is a table of lines: every entry gives the
// lines it adds, none where a condition leaves it out.
using EntryLines = QStringList;

// A double cell, adjusted for rounding.
EntryLines DoubleLine(const char* format, const MParamDouble& cell) {
    return {QString::asprintf(format, qUtf8Printable(cell.GetName()),
                              AdjustDoubleForRounding(cell.GetValue()))};
}
// A double cell printed as it is held.
EntryLines RawLine(const char* format, const MParamDouble& cell) {
    return {QString::asprintf(format, qUtf8Printable(cell.GetName()), cell.GetValue())};
}
EntryLines IntLine(const char* format, const MParamInt& cell) {
    return {QString::asprintf(format, qUtf8Printable(cell.GetName()), cell.GetValue())};
}
// A combo or check cell in its own text form.
EntryLines CellTextLine(const char* format, const MParam& cell) {
    return {QString::asprintf(format, qUtf8Printable(cell.GetName()),
                              qUtf8Printable(cell.GetValAsString()))};
}
// The translated prefix and the translated "TRUE" or "FALSE".
EntryLines FlagLine(const char* prefix, const MParamBool& cell) {
    return {Tr(prefix) + (cell.GetValue() != 0 ? Tr("TRUE") : Tr("FALSE"))};
}
EntryLines PauseLine(const MAcquisition& acquisition) {
    return FlagLine("Pause when Beam Breaks = ", acquisition.pauseAtBeamBreak);
}
EntryLines RecoveryLine(const MAcquisition& acquisition) {
    return FlagLine("Wait for Stable When Beam Reset = ", acquisition.stableRecovery);
}
// A value converted (to inches or millimetres) before the adjustment.
EntryLines ConvertedLine(const char* format, double value) {
    return {QString::asprintf(format, AdjustDoubleForRounding(value))};
}
EntryLines TranslatedLine(const char* text) {
    return {Tr(text)};
}
// A fixed text with one quoted name.
EntryLines NamedLine(const char* format, const QString& name) {
    return {QString::asprintf(format, qUtf8Printable(name))};
}
EntryLines PlainLine(const QString& line) {
    return {line};
}
EntryLines LineIf(bool condition, const EntryLines& lines) {
    return condition ? lines : EntryLines{};
}

// The entries' lines appended to the caller's array.
void AppendLines(QStringList& lines, std::initializer_list<EntryLines> entries) {
    for (const EntryLines& entry : entries)
        lines += entry;
}

// The entity's header line, then the entries' lines.
bool DescribeEntity(QStringList& lines, const MEntity& entity,
                    std::initializer_list<EntryLines> entries) {
    lines.append(QString::asprintf("%s Parameters:", qUtf8Printable(entity.name)));
    AppendLines(lines, entries);
    return true;
}

// " button/delay": the delay before measuring applies.
bool StartsAfterDelay(const MAcquisition& acquisition) {
    return acquisition.startTrigger.GetValue() == 0;
}

// " # points": the number of points ends the acquisition.
bool StopsAfterPoints(const MAcquisition& acquisition) {
    return acquisition.stopTrigger.GetValue() == 0;
}

// The start trigger, and the delay before measuring where it applies.
EntryLines StartLines(const MAcquisition& acquisition, const char* triggerFormat,
                      const char* delayFormat) {
    return CellTextLine(triggerFormat, acquisition.startTrigger) +
           LineIf(StartsAfterDelay(acquisition),
                  DoubleLine(delayFormat, acquisition.delayBeforeMeas));
}

EntryLines FrontBackLines(const MParamBool& frontBack, const MParamCombo& sendFtBkPointsAs) {
    return CellTextLine("%s=%s", frontBack) +
           LineIf(frontBack.GetValue() != 0, CellTextLine("%s%s", sendFtBkPointsAs));
}

// The plane's name as the host knows it, or that there is none.
EntryLines PlaneLine(const char* format, const PlaneHolder& holder) {
    return holder.HasPlaneDefined() ? NamedLine(format, holder.GetHostPlaneName())
                                    : TranslatedLine("No plane defined");
}

EntryLines ProjectionPlaneLine(const PlaneHolder& holder) {
    return PlaneLine("Projection Plane '%s'", holder);
}

EntryLines ScanDistanceLines(const MRegionScan& scan) {
    return DoubleLine("%s=%f", scan.minDistance) + DoubleLine("%s=%f", scan.maxDistance);
}

EntryLines PlanePointLine(const ProjectionPlane& plane, int number) {
    if (plane.HasPlaneDefined())
        return {
            QString::asprintf("Plane %d '%s'", number, qUtf8Printable(plane.GetHostPlaneName()))};
    if (plane.fitToPoints)
        return {QString::asprintf("Plane %d - Fit to %d Pts.", number, plane.pointsNeeded)};
    return {UlvoLang.Translate(QStringLiteral("No plane%1 defined").arg(number))};
}

} // namespace

bool M3PlanePoint::GetDescription(QStringList& lines) {
    return DescribeEntity(
        lines, *this,
        {PlanePointLine(plane1, 1), PlanePointLine(plane2, 2), PlanePointLine(plane3, 3)});
}

bool MAreaScan::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {ScanDistanceLines(*this), DoubleLine("%s=%f", aoiFilter),
                           CellTextLine("%s = %s", signalFilter), CellTextLine("%s = %s", accuracy),
                           CellTextLine("%s = %s", separateCloudsPerRegion)});
}

bool MAreaScanL::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {ScanDistanceLines(*this), CellTextLine("%s = %s", accuracy),
                           CellTextLine("%s = %s", separateCloudsPerRegion)});
}

bool MAutoGeom::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {PauseLine(*this), DoubleLine("%s = %f", spatialIncrement),
                           DoubleLine("%s = %f", fitThreshold)});
}

bool MAutoSphere::GetDescription(QStringList& lines) {
    MAutoGeom::GetDescription(lines);
    AppendLines(lines,
                {FlagLine("Lock Radius = ", lockRadius), DoubleLine("%s = %f", lockRadValue)});
    return true;
}

bool MAutoProximity::GetDescription(QStringList& lines) {
    return DescribeEntity(
        lines, *this,
        {LineIf(useShank.GetValue() != 0, PlainLine(QStringLiteral("Probe Shank Used."))),
         LineIf(overrideShankRad.GetValue() != 0,
                ConvertedLine("Radius Overridden to %f\"",
                              shankRadius.GetValue() * kInchesPerMetre))});
}

bool MCrossSection::GetDescription(QStringList& lines) {
    return DescribeEntity(
        lines, *this,
        {StartLines(*this, "%s = %s", "%s = %f"), PauseLine(*this),
         DoubleLine("%s = %f", samplingIncrement), CellTextLine("%s = %s", workingFrameAxis),
         DoubleLine("%s = %f", axisCrossValue), FlagLine("Use Closest Point = ", useClosestPoint),
         LineIf(StopsAfterPoints(*this), IntLine("%s = %d", points)),
         DoubleLine("%s = %f", sampleRate)});
}

bool MEdgePoints::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {DoubleLine("%s=%f", stableSpace), DoubleLine("%s=%f", stableTime),
                           DoubleLine("%s=%f", sampleRate),
                           NamedLine("Edge Plane '%s'", projectionPlane.GetHostPlaneName())});
}

bool MExternalTrigger::GetDescription(QStringList& lines) {
    return DescribeEntity(
        lines, *this,
        {CellTextLine("%s = %s", clockSource), CellTextLine("%s = %s", startStopActiveLevel),
         CellTextLine("%s = %s", startStopSource), CellTextLine("%s = %s", clockTransmission),
         DoubleLine("%s = %f", minimalTimeDelay), DoubleLine("%s = %f", internalSourceMeasFreq),
         IntLine("%s = %d", packetRate), FlagLine("No Buffering = ", noBuffering)});
}

bool MGenericLineScannerScan::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this, {CellTextLine("%s = %s", noSettings)});
}

bool MGeomTrigger::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {StartLines(*this, "%s = %s", "%s = %f"), PauseLine(*this),
                           DoubleLine("%s = %f", samplingIncrement),
                           LineIf(StopsAfterPoints(*this), IntLine("%s = %d", points)),
                           PlainLine(QString::asprintf("%d Trigger Geometries defined",
                                                       geometryTrigger.GetTriggerCount()))});
}

bool MHiddenPt::GetDescription(QStringList& lines) {
    return DescribeEntity(
        lines, *this,
        {StartLines(*this, "%s = %s", "%s = %f"), DoubleLine("%s=%f", measureTime),
         IntLine("%s=%d", points), DoubleLine("%s = %f", bToMeasPoint),
         DoubleLine("%s = %f", planarOffset), DoubleLine("%s = %f", radialOffset),
         TranslatedLine(sendMeasuredPts.GetValue() != 0 ? "Send Measured Points = TRUE"
                                                        : "Send Measured Points = FALSE")});
}

bool MHighPoint::GetDescription(QStringList& lines) {
    return DescribeEntity(
        lines, *this,
        {StartLines(*this, "%s = %s", "%s = %f"), PauseLine(*this), RecoveryLine(*this),
         DoubleLine("%s = %f", samplingIncrement), DoubleLine("%s = %f", sampleRate),
         CellTextLine("%s = %s", workingFrameAxis), CellTextLine("%s = %s", pointType),
         FlagLine("Allow Auto Reset = ", allowReset),
         LineIf(allowReset.GetValue() != 0, DoubleLine("%s = %f", resetDistance))});
}

bool MLineScan::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {DoubleLine("%s=%f", minDistance), DoubleLine("%s=%f", maxDistance),
                           CellTextLine("%s = %s", accuracy)});
}

bool MMakeCircle::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this, {ProjectionPlaneLine(projectionPlane)});
}

bool MPlaneProjectionPoints::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this, {ProjectionPlaneLine(projectionPlane)});
}

bool MMeasTimeAutoCollimationPt::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {StartLines(*this, "%s=%s", "%s=%f"), DoubleLine("%s=%f", measureTime),
                           FrontBackLines(frontBack, sendFtBkPointsAs)});
}

bool MMeasTimeSinglePt::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {StartLines(*this, "%s=%s", "%s=%f"), DoubleLine("%s=%f", measureTime),
                           IntLine("%s=%d", points), FrontBackLines(frontBack, sendFtBkPointsAs)});
}

bool MMeasTimeStablePt::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {StartLines(*this, "%s = %s", "%s=%f"), IntLine("%s=%d", points),
                           DoubleLine("%s=%f", measureTime), DoubleLine("%s=%f", stableSpace),
                           DoubleLine("%s=%f", stableTime), DoubleLine("%s=%f", minMoveFromPrevPt),
                           FrontBackLines(frontBack, sendFtBkPointsAs),
                           CellTextLine("%s=%s", measureWhenBeamFound)});
}

bool MMeasTimeSteadyPt::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {CellTextLine("%s = %s", startTrigger), RawLine("%s=%f", rmsRequirement),
                           IntLine("%s=%d", retries), RawLine("%s=%f", secBetweenRetries),
                           DoubleLine("%s=%f", measureTime),
                           CellTextLine("%s=%s", measureWhenBeamFound),
                           CellTextLine("%s=%s", stableIterations)});
}

bool MMeasTimeTemporallySpacedSinglePts::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {StartLines(*this, "%s = %s", "%s=%f"), IntLine("%s=%d", points),
                           DoubleLine("%s=%f", measureTime), DoubleLine("%s=%f", timeBetweenPts),
                           FrontBackLines(frontBack, sendFtBkPointsAs)});
}

bool MNovaScan::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {DoubleLine("%s=%f", minDistance), DoubleLine("%s=%f", maxDistance),
                           CellTextLine("%s = %s", scanRate),
                           CellTextLine("%s = %s", separateCloudsPerRegion)});
}

bool MPatchScan::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {DoubleLine("%s=%f", patchSize), DoubleLine("%s=%f", patchAngle),
                           ScanDistanceLines(*this), DoubleLine("%s=%f", aoiFilter),
                           CellTextLine("%s = %s", signalFilter), CellTextLine("%s = %s", accuracy),
                           CellTextLine("%s = %s", separateCloudsPerPatch)});
}

bool MPatchScanL::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {DoubleLine("%s=%f", patchSize), DoubleLine("%s=%f", patchAngle),
                           ScanDistanceLines(*this), CellTextLine("%s = %s", accuracy),
                           CellTextLine("%s = %s", separateCloudsPerPatch)});
}

bool MPerimeterScan::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this, {CellTextLine("%s = %s", accuracy)});
}

bool MPlaneShiftPoints::GetDescription(QStringList& lines) {
    // The plane the points are shifted along is the one described.
    return DescribeEntity(lines, *this, {PlaneLine("Shift Plane '%s'", shiftPlane)});
}

bool MRingScan::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {DoubleLine("%s=%f", lineToLineDist),
                           DoubleLine("%s=%f", pointToPointDist), DoubleLine("%s=%f", refDistance),
                           DoubleLine("%s=%f", maxZenith), DoubleLine("%s=%f", minZenith),
                           DoubleLine("%s=%f", minDistance), DoubleLine("%s=%f", maxDistance)});
}

bool MSendCloudPts::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this, {IntLine("%s = %d", bufferSize)});
}

namespace {

bool SendFramesLines(QStringList& lines, const MOperation& operation) {
    if (operation.offsetFrame.IsIdentity())
        return DescribeEntity(
            lines, operation,
            {PlainLine(QStringLiteral("No offset Frame Set. Raw Probe measurements used."))});
    return DescribeEntity(lines, operation,
                          {NamedLine("Offset Frame Name '%s'", operation.referenceFrame.name),
                           NamedLine("Probe Name '%s'", operation.probeName),
                           CellTextLine("%s = %s", operation.framesToSend)});
}

} // namespace

bool MSendFrames::GetDescription(QStringList& lines) {
    return SendFramesLines(lines, *this);
}

bool MSendFrameUpdates::GetDescription(QStringList& lines) {
    return SendFramesLines(lines, *this);
}

bool MShankPoints::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {ProjectionPlaneLine(shankPoint),
                           LineIf(overrideShankRad.GetValue() != 0,
                                  ConvertedLine("Radius Overridden to %f\"",
                                                shankRadius.GetValue() * kInchesPerMetre))});
}

bool MShankPointsBottomSurface::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {ProjectionPlaneLine(shankPoint),
                           ConvertedLine(Tr("Material Thickness %f").toUtf8().constData(),
                                         patchShift.GetValue() * kInchesPerMetre),
                           LineIf(overrideShankRad.GetValue() != 0,
                                  ConvertedLine("Shank Radius Overridden to %f\"",
                                                shankRadius.GetValue() * kInchesPerMetre))});
}

bool MSinglePointCircle::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {lockRadius.GetValue() != 0
                               ? ConvertedLine("Locked Radius = %f mm",
                                               lockedRadius.GetValue() * kMillimetresPerMetre)
                               : TranslatedLine("Lock Radius = FALSE"),
                           PlaneLine("Plane for Circles '%s'", singlePointCircle)});
}

bool MSinglePt::GetDescription(QStringList& lines) {
    return DescribeEntity(
        lines, *this,
        {StartLines(*this, "%s=%s", "%s=%f"), IntLine("%s=%d", points),
         IntLine("%s=%d", samplesPerPt), DoubleLine("%s=%f", ppmTolerance),
         DoubleLine("%s=%f", sampleRate), FrontBackLines(frontBack, sendFtBkPointsAs),
         CellTextLine("%s=%s", autoOutlierRejection), DoubleLine("%s=%f", autoOutlierThreshold)});
}

bool MSpatialScan::GetDescription(QStringList& lines) {
    // The spatial scan names its point count "Samples/Pt." and its samples
    // per point "Points".
    return DescribeEntity(lines, *this,
                          {StartLines(*this, "%s = %s", "%s = %f"), PauseLine(*this),
                           RecoveryLine(*this),
                           LineIf(StopsAfterPoints(*this), IntLine("%s = %d", points)),
                           IntLine("%s = %d", samplesPerPt), CellTextLine("%s = %s", stopTrigger),
                           DoubleLine("%s = %f", increment), DoubleLine("%s = %f", sampleRate)});
}

bool MStablePt::GetDescription(QStringList& lines) {
    return DescribeEntity(
        lines, *this,
        {StartLines(*this, "%s = %s", "%s=%f"), IntLine("%s=%d", points),
         IntLine("%s=%d", samplesPerPt), DoubleLine("%s=%f", ppmTolerance),
         DoubleLine("%s=%f", stableSpace), DoubleLine("%s=%f", stableTime),
         DoubleLine("%s=%f", minMoveFromPrevPt), DoubleLine("%s=%f", sampleRate),
         FrontBackLines(frontBack, sendFtBkPointsAs), CellTextLine("%s=%s", autoOutlierRejection),
         DoubleLine("%s=%f", autoOutlierThreshold), CellTextLine("%s=%s", measureWhenBeamFound)});
}

bool MSteadyPt::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this,
                          {CellTextLine("%s = %s", startTrigger), RawLine("%s=%f", rmsRequirement),
                           IntLine("%s=%d", retries), RawLine("%s=%f", secBetweenRetries),
                           IntLine("%s=%d", samplesPerPt), DoubleLine("%s=%f", sampleRate),
                           CellTextLine("%s=%s", sampleOnController),
                           CellTextLine("%s=%s", measureWhenBeamFound),
                           CellTextLine("%s=%s", stableIterations)});
}

bool MTemporalScan::GetDescription(QStringList& lines) {
    return DescribeEntity(
        lines, *this,
        {StartLines(*this, "%s = %s", "%s = %f"), PauseLine(*this), RecoveryLine(*this),
         LineIf(StopsAfterPoints(*this), IntLine("%s = %d", points)),
         CellTextLine("%s = %s", stopTrigger), DoubleLine("%s = %f", sampleRate)});
}

bool MTemporallySpacedSinglePts::GetDescription(QStringList& lines) {
    DescribeEntity(lines, *this,
                   {StartLines(*this, "%s = %s", "%s=%f"), CellTextLine("%s = %s", stopTrigger),
                    DoubleLine("%s = %f", timeBetweenPts)});
    return MSinglePt::GetDescription(lines);
}

bool MTouchTrigger::GetDescription(QStringList& lines) {
    return DescribeEntity(lines, *this, {CellTextLine("%s = %s", stopTrigger)});
}

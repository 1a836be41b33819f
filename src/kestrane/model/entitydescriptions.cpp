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

// The lines of one entity, appended to the caller's array.
class Description {
public:
    explicit Description(QStringList& lines) : m_lines(lines) {}

    void Header(const MEntity& entity) {
        Add(QString::asprintf("%s Parameters:", qUtf8Printable(entity.name)));
    }
    // A double cell, adjusted for rounding.
    void Double(const char* format, const MParamDouble& cell) {
        Add(QString::asprintf(format, qUtf8Printable(cell.GetName()),
                              AdjustDoubleForRounding(cell.GetValue())));
    }
    // A double cell printed as it is held.
    void Unadjusted(const char* format, const MParamDouble& cell) {
        Add(QString::asprintf(format, qUtf8Printable(cell.GetName()), cell.GetValue()));
    }
    void Int(const char* format, const MParamInt& cell) {
        Add(QString::asprintf(format, qUtf8Printable(cell.GetName()), cell.GetValue()));
    }
    // A combo or check cell in its own text form.
    void Text(const char* format, const MParam& cell) {
        Add(QString::asprintf(format, qUtf8Printable(cell.GetName()),
                              qUtf8Printable(cell.GetValAsString())));
    }
    // The translated prefix and the translated "TRUE" or "FALSE".
    void Flag(const char* prefix, const MParamBool& cell) {
        Add(Tr(prefix) + (cell.GetValue() != 0 ? Tr("TRUE") : Tr("FALSE")));
    }
    void PauseLine(const MAcquisition& acquisition) {
        Flag("Pause when Beam Breaks = ", acquisition.pauseAtBeamBreak);
    }
    void RecoveryLine(const MAcquisition& acquisition) {
        Flag("Wait for Stable When Beam Reset = ", acquisition.stableRecovery);
    }
    // A value converted (to inches or millimetres) before the adjustment.
    void Converted(const char* format, double value) {
        Add(QString::asprintf(format, AdjustDoubleForRounding(value)));
    }
    void Translated(const char* text) { Add(Tr(text)); }
    // A fixed text with one quoted name.
    void Named(const char* format, const QString& name) {
        Add(QString::asprintf(format, qUtf8Printable(name)));
    }
    void Add(const QString& line) { m_lines.append(line); }

private:
    QStringList& m_lines;
};

// " button/delay": the delay before measuring applies.
bool StartsAfterDelay(const MAcquisition& acquisition) {
    return acquisition.startTrigger.GetValue() == 0;
}

// " # points": the number of points ends the acquisition.
bool StopsAfterPoints(const MAcquisition& acquisition) {
    return acquisition.stopTrigger.GetValue() == 0;
}

void FrontBackLines(Description& d, const MParamBool& frontBack,
                    const MParamCombo& sendFtBkPointsAs) {
    d.Text("%s=%s", frontBack);
    if (frontBack.GetValue() != 0)
        d.Text("%s%s", sendFtBkPointsAs);
}

void ProjectionPlaneLine(Description& d, const PlaneHolder& holder) {
    if (holder.HasPlaneDefined())
        d.Named("Projection Plane '%s'", holder.GetHostPlaneName());
    else
        d.Translated("No plane defined");
}

void ScanDistanceLines(Description& d, const MRegionScan& scan) {
    d.Double("%s=%f", scan.minDistance);
    d.Double("%s=%f", scan.maxDistance);
}

void PlanePointLine(Description& d, const ProjectionPlane& plane, int number) {
    if (plane.HasPlaneDefined())
        d.Add(QString::asprintf("Plane %d '%s'", number, qUtf8Printable(plane.GetHostPlaneName())));
    else if (plane.fitToPoints)
        d.Add(QString::asprintf("Plane %d - Fit to %d Pts.", number, plane.pointsNeeded));
    else
        d.Add(UlvoLang.Translate(QStringLiteral("No plane%1 defined").arg(number)));
}

} // namespace

bool M3PlanePoint::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    PlanePointLine(d, plane1, 1);
    PlanePointLine(d, plane2, 2);
    PlanePointLine(d, plane3, 3);
    return true;
}

bool MAreaScan::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    ScanDistanceLines(d, *this);
    d.Double("%s=%f", aoiFilter);
    d.Text("%s = %s", signalFilter);
    d.Text("%s = %s", accuracy);
    d.Text("%s = %s", separateCloudsPerRegion);
    return true;
}

bool MAreaScanL::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    ScanDistanceLines(d, *this);
    d.Text("%s = %s", accuracy);
    d.Text("%s = %s", separateCloudsPerRegion);
    return true;
}

bool MAutoGeom::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.PauseLine(*this);
    d.Double("%s = %f", spatialIncrement);
    d.Double("%s = %f", fitThreshold);
    return true;
}

bool MAutoSphere::GetDescription(QStringList& lines) {
    MAutoGeom::GetDescription(lines);
    Description d(lines);
    d.Flag("Lock Radius = ", lockRadius);
    d.Double("%s = %f", lockRadValue);
    return true;
}

bool MAutoProximity::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    if (useShank.GetValue() != 0)
        d.Add(QStringLiteral("Probe Shank Used."));
    if (overrideShankRad.GetValue() != 0)
        d.Converted("Radius Overridden to %f\"", shankRadius.GetValue() * kInchesPerMetre);
    return true;
}

bool MCrossSection::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s = %f", delayBeforeMeas);
    d.PauseLine(*this);
    d.Double("%s = %f", samplingIncrement);
    d.Text("%s = %s", workingFrameAxis);
    d.Double("%s = %f", axisCrossValue);
    d.Flag("Use Closest Point = ", useClosestPoint);
    if (StopsAfterPoints(*this))
        d.Int("%s = %d", points);
    d.Double("%s = %f", sampleRate);
    return true;
}

bool MEdgePoints::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Double("%s=%f", stableSpace);
    d.Double("%s=%f", stableTime);
    d.Double("%s=%f", sampleRate);
    d.Named("Edge Plane '%s'", projectionPlane.GetHostPlaneName());
    return true;
}

bool MExternalTrigger::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", clockSource);
    d.Text("%s = %s", startStopActiveLevel);
    d.Text("%s = %s", startStopSource);
    d.Text("%s = %s", clockTransmission);
    d.Double("%s = %f", minimalTimeDelay);
    d.Double("%s = %f", internalSourceMeasFreq);
    d.Int("%s = %d", packetRate);
    d.Flag("No Buffering = ", noBuffering);
    return true;
}

bool MGenericLineScannerScan::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", noSettings);
    return true;
}

bool MGeomTrigger::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s = %f", delayBeforeMeas);
    d.PauseLine(*this);
    d.Double("%s = %f", samplingIncrement);
    if (StopsAfterPoints(*this))
        d.Int("%s = %d", points);
    d.Add(QString::asprintf("%d Trigger Geometries defined", geometryTrigger.GetTriggerCount()));
    return true;
}

bool MHiddenPt::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s = %f", delayBeforeMeas);
    d.Double("%s=%f", measureTime);
    d.Int("%s=%d", points);
    d.Double("%s = %f", bToMeasPoint);
    d.Double("%s = %f", planarOffset);
    d.Double("%s = %f", radialOffset);
    d.Translated(sendMeasuredPts.GetValue() != 0 ? "Send Measured Points = TRUE"
                                                 : "Send Measured Points = FALSE");
    return true;
}

bool MHighPoint::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s = %f", delayBeforeMeas);
    d.PauseLine(*this);
    d.RecoveryLine(*this);
    d.Double("%s = %f", samplingIncrement);
    d.Double("%s = %f", sampleRate);
    d.Text("%s = %s", workingFrameAxis);
    d.Text("%s = %s", pointType);
    d.Flag("Allow Auto Reset = ", allowReset);
    if (allowReset.GetValue() != 0)
        d.Double("%s = %f", resetDistance);
    return true;
}

bool MLineScan::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Double("%s=%f", minDistance);
    d.Double("%s=%f", maxDistance);
    d.Text("%s = %s", accuracy);
    return true;
}

bool MMakeCircle::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    ProjectionPlaneLine(d, projectionPlane);
    return true;
}

bool MPlaneProjectionPoints::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    ProjectionPlaneLine(d, projectionPlane);
    return true;
}

bool MMeasTimeAutoCollimationPt::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s=%s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s=%f", delayBeforeMeas);
    d.Double("%s=%f", measureTime);
    FrontBackLines(d, frontBack, sendFtBkPointsAs);
    return true;
}

bool MMeasTimeSinglePt::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s=%s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s=%f", delayBeforeMeas);
    d.Double("%s=%f", measureTime);
    d.Int("%s=%d", points);
    FrontBackLines(d, frontBack, sendFtBkPointsAs);
    return true;
}

bool MMeasTimeStablePt::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s=%f", delayBeforeMeas);
    d.Int("%s=%d", points);
    d.Double("%s=%f", measureTime);
    d.Double("%s=%f", stableSpace);
    d.Double("%s=%f", stableTime);
    d.Double("%s=%f", minMoveFromPrevPt);
    FrontBackLines(d, frontBack, sendFtBkPointsAs);
    d.Text("%s=%s", measureWhenBeamFound);
    return true;
}

bool MMeasTimeSteadyPt::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    d.Unadjusted("%s=%f", rmsRequirement);
    d.Int("%s=%d", retries);
    d.Unadjusted("%s=%f", secBetweenRetries);
    d.Double("%s=%f", measureTime);
    d.Text("%s=%s", measureWhenBeamFound);
    d.Text("%s=%s", stableIterations);
    return true;
}

bool MMeasTimeTemporallySpacedSinglePts::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s=%f", delayBeforeMeas);
    d.Int("%s=%d", points);
    d.Double("%s=%f", measureTime);
    d.Double("%s=%f", timeBetweenPts);
    FrontBackLines(d, frontBack, sendFtBkPointsAs);
    return true;
}

bool MNovaScan::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Double("%s=%f", minDistance);
    d.Double("%s=%f", maxDistance);
    d.Text("%s = %s", scanRate);
    d.Text("%s = %s", separateCloudsPerRegion);
    return true;
}

bool MPatchScan::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Double("%s=%f", patchSize);
    d.Double("%s=%f", patchAngle);
    ScanDistanceLines(d, *this);
    d.Double("%s=%f", aoiFilter);
    d.Text("%s = %s", signalFilter);
    d.Text("%s = %s", accuracy);
    d.Text("%s = %s", separateCloudsPerPatch);
    return true;
}

bool MPatchScanL::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Double("%s=%f", patchSize);
    d.Double("%s=%f", patchAngle);
    ScanDistanceLines(d, *this);
    d.Text("%s = %s", accuracy);
    d.Text("%s = %s", separateCloudsPerPatch);
    return true;
}

bool MPerimeterScan::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", accuracy);
    return true;
}

bool MPlaneShiftPoints::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    // The plane the points are shifted along is the one described.
    if (shiftPlane.HasPlaneDefined())
        d.Named("Shift Plane '%s'", shiftPlane.GetHostPlaneName());
    else
        d.Translated("No plane defined");
    return true;
}

bool MRingScan::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    for (const MParamDouble* cell : std::initializer_list<const MParamDouble*>{
             &lineToLineDist, &pointToPointDist, &refDistance, &maxZenith, &minZenith, &minDistance,
             &maxDistance})
        d.Double("%s=%f", *cell);
    return true;
}

bool MSendCloudPts::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Int("%s = %d", bufferSize);
    return true;
}

namespace {

void SendFramesLines(Description& d, MOperation& operation) {
    d.Header(operation);
    if (operation.offsetFrame.IsIdentity()) {
        d.Add(QStringLiteral("No offset Frame Set. Raw Probe measurements used."));
        return;
    }
    d.Named("Offset Frame Name '%s'", operation.referenceFrame.name);
    d.Named("Probe Name '%s'", operation.probeName);
    d.Text("%s = %s", operation.framesToSend);
}

} // namespace

bool MSendFrames::GetDescription(QStringList& lines) {
    Description d(lines);
    SendFramesLines(d, *this);
    return true;
}

bool MSendFrameUpdates::GetDescription(QStringList& lines) {
    Description d(lines);
    SendFramesLines(d, *this);
    return true;
}

bool MShankPoints::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    ProjectionPlaneLine(d, shankPoint);
    if (overrideShankRad.GetValue() != 0)
        d.Converted("Radius Overridden to %f\"", shankRadius.GetValue() * kInchesPerMetre);
    return true;
}

bool MShankPointsBottomSurface::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    ProjectionPlaneLine(d, shankPoint);
    d.Converted(Tr("Material Thickness %f").toUtf8().constData(),
                patchShift.GetValue() * kInchesPerMetre);
    if (overrideShankRad.GetValue() != 0)
        d.Converted("Shank Radius Overridden to %f\"", shankRadius.GetValue() * kInchesPerMetre);
    return true;
}

bool MSinglePointCircle::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    if (lockRadius.GetValue() != 0)
        d.Converted("Locked Radius = %f mm", lockedRadius.GetValue() * kMillimetresPerMetre);
    else
        d.Translated("Lock Radius = FALSE");
    if (singlePointCircle.HasPlaneDefined())
        d.Named("Plane for Circles '%s'", singlePointCircle.GetHostPlaneName());
    else
        d.Translated("No plane defined");
    return true;
}

bool MSinglePt::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s=%s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s=%f", delayBeforeMeas);
    d.Int("%s=%d", points);
    d.Int("%s=%d", samplesPerPt);
    d.Double("%s=%f", ppmTolerance);
    d.Double("%s=%f", sampleRate);
    FrontBackLines(d, frontBack, sendFtBkPointsAs);
    d.Text("%s=%s", autoOutlierRejection);
    d.Double("%s=%f", autoOutlierThreshold);
    return true;
}

bool MSpatialScan::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s = %f", delayBeforeMeas);
    d.PauseLine(*this);
    d.RecoveryLine(*this);
    // The spatial scan names its point count "Samples/Pt." and its samples
    // per point "Points".
    if (StopsAfterPoints(*this))
        d.Int("%s = %d", points);
    d.Int("%s = %d", samplesPerPt);
    d.Text("%s = %s", stopTrigger);
    d.Double("%s = %f", increment);
    d.Double("%s = %f", sampleRate);
    return true;
}

bool MStablePt::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s=%f", delayBeforeMeas);
    d.Int("%s=%d", points);
    d.Int("%s=%d", samplesPerPt);
    d.Double("%s=%f", ppmTolerance);
    d.Double("%s=%f", stableSpace);
    d.Double("%s=%f", stableTime);
    d.Double("%s=%f", minMoveFromPrevPt);
    d.Double("%s=%f", sampleRate);
    FrontBackLines(d, frontBack, sendFtBkPointsAs);
    d.Text("%s=%s", autoOutlierRejection);
    d.Double("%s=%f", autoOutlierThreshold);
    d.Text("%s=%s", measureWhenBeamFound);
    return true;
}

bool MSteadyPt::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    d.Unadjusted("%s=%f", rmsRequirement);
    d.Int("%s=%d", retries);
    d.Unadjusted("%s=%f", secBetweenRetries);
    d.Int("%s=%d", samplesPerPt);
    d.Double("%s=%f", sampleRate);
    d.Text("%s=%s", sampleOnController);
    d.Text("%s=%s", measureWhenBeamFound);
    d.Text("%s=%s", stableIterations);
    return true;
}

bool MTemporalScan::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s = %f", delayBeforeMeas);
    d.PauseLine(*this);
    d.RecoveryLine(*this);
    if (StopsAfterPoints(*this))
        d.Int("%s = %d", points);
    d.Text("%s = %s", stopTrigger);
    d.Double("%s = %f", sampleRate);
    return true;
}

bool MTemporallySpacedSinglePts::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", startTrigger);
    if (StartsAfterDelay(*this))
        d.Double("%s=%f", delayBeforeMeas);
    d.Text("%s = %s", stopTrigger);
    d.Double("%s = %f", timeBetweenPts);
    return MSinglePt::GetDescription(lines);
}

bool MTouchTrigger::GetDescription(QStringList& lines) {
    Description d(lines);
    d.Header(*this);
    d.Text("%s = %s", stopTrigger);
    return true;
}

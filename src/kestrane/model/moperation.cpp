/*
 * Holds the state shared by measuring operations: option cells, buttons, frames, probe data and
 * host planes. The constructor sets the defaults, and subclasses such as the geometry makers
 * adjust them and extend the assignment, translation and record steps. SetOffsetFrame derives an
 * offset from the reference and measured frames, and the GetOffset methods then apply it to later
 * measurements, so both frames must be set before it is called. The host plane setters all go
 * through one helper.
 */
#include "kestrane/model/moperation.h"

#include "kestrane/model/entityrecord.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(MOperation, MEntity, 0)

namespace {

// Each increase added fields at the end of this part of the record. Subclass data follows
// directly, so a new field needs a higher number and a test of its own in SerializeRecord.
constexpr BYTE kOperationVersion = 6;

// The host plane goes into the plane member, which then is no longer
// fitted to measured points.
bool TakeHostPlane(PlaneHolder& holder, VXIPGeomPlane& plane) {
    holder.SetPlane(plane);
    holder.fitToPoints = false;
    return true;
}

void RetranslateHostPlaneName(PlaneHolder& holder) {
    // The name is both the lookup key and the place where the result goes, so the translated text
    // replaces the stored one.
    holder.SetHostPlaneName(UlvoLang.Translate(holder.GetHostPlaneName()));
}

} // namespace

MOperation::MOperation()
    : showFitDialog(Tr("Show Fit Dialog"), 0), makeCardinalPts(Tr("Make Cardinal Pt(s)"), 1),
      makeGeometry(Tr("Make Geometry"), 0), makeOffsetPts(Tr("Make Offset Pts"), 0),
      sendMeasuredPoints(Tr("Send Meas'd Points"), 0), bufferSize(Tr("Buffer Size"), 2000),
      rmsRejectionTol(Tr("RMS Rejection Tol."), 0.000254),
      fitProfileButton(Tr("Settings"), Tr("Fit Profile")),
      offsetFrameButton(Tr("None Set"), Tr("Offset Frame")),
      framesToSend(Tr("Frames To Send "), 0, 0),
      intersectionPlaneButton(Tr("None Set"), Tr("Intersection Plane")),
      projectionPlaneButton(Tr("None Set"), Tr("Projection Plane")),
      lockRadius(Tr("Lock Radius"), 0), lockedRadius(Tr("Locked Radius"), 0.00635),
      shankPlaneButton(Tr("None Set"), Tr("Shank Plane")),
      plane1Button(Tr("Fit to Pts."), Tr("Plane1")), plane2Button(Tr("Fit to Pts."), Tr("Plane2")),
      plane3Button(Tr("Fit to Pts."), Tr("Plane3")),
      shiftPlaneButton(Tr("Fit to Pts."), Tr("Shift Plane")), patchShift(Tr("Patch Shift"), 0.0),
      shiftValue(Tr("Shift Value"), -0.0762), useShank(Tr("Use Shank"), 0),
      overrideShankRad(Tr("Override Shank Rad"), 0), shankRadius(Tr("Shank Radius"), 0.003),
      probeName(Tr("none set")) {
    referenceFrame.name = Tr("None Set");
}

MOperation::MOperation(const MOperation& other) : MOperation() {
    *this = other;
}

MOperation::~MOperation() = default;

MOperation& MOperation::operator=(const MOperation& other) {
    if (this == &other)
        return *this;
    MEntity::operator=(other);
    m_imageIndex = other.m_imageIndex;
    // Copied as it stands here, but MMakeGeom's assignment afterwards sets it again from the send
    // cell.
    m_sendPoints = other.m_sendPoints;
    m_sendUpdates = other.m_sendUpdates;
    m_sendCloudPts = other.m_sendCloudPts;
    m_sendFrames = other.m_sendFrames;
    m_sendFrameUpdates = other.m_sendFrameUpdates;
    m_pollOnly = other.m_pollOnly;
    m_needStoredData = other.m_needStoredData;
    m_autoProx = other.m_autoProx;
    m_singlePointCircle = other.m_singlePointCircle;
    m_planeProjection = other.m_planeProjection;
    referenceFrame = other.referenceFrame;
    measuredFrame = other.measuredFrame;
    probeName = other.probeName;
    offsetFrame = other.offsetFrame;
    probeRadius = other.probeRadius;
    framesToSend = other.framesToSend;
    lockRadius = other.lockRadius;
    lockedRadius = other.lockedRadius;
    patchShift = other.patchShift;
    shiftValue = other.shiftValue;
    m_planeShift = other.m_planeShift;
    useShank = other.useShank;
    overrideShankRad = other.overrideShankRad;
    shankRadius = other.shankRadius;
    return *this;
}

MOperation& MOperation::operator=(const MEntity& other) {
    return *this = SourceOf<MOperation>(other);
}

MOperation* MOperation::MakeNew() const {
    return new MOperation;
}

MOperation* MOperation::MakeNewCopy() const {
    return new MOperation;
}

// Adds no lines to the list and still reports success.
bool MOperation::GetDescription(QStringList&) {
    return true;
}

void MOperation::SetNamesForTranslation() {
    showFitDialog.SetName(Tr("Show Fit Dialog"));
    makeCardinalPts.SetName(Tr("Make Cardinal Pt(s)"));
    makeGeometry.SetName(Tr("Make Geometry"));
    makeOffsetPts.SetName(Tr("Make Offset Pts"));
    // Subclasses that use a more specific cell name call this method first and then rename the
    // cell, because the general names set here would otherwise replace theirs.
    sendMeasuredPoints.SetName(Tr("Send Meas'd Points"));
    rmsRejectionTol.SetName(Tr("RMS Rejection Tol."));
    fitProfileButton.SetText(Tr("Settings"), Tr("Fit Profile"));
    bufferSize.SetName(Tr("Buffer Size"));
    offsetFrameButton.SetText(Tr("None Set"), Tr("Offset Frame"));
    intersectionPlaneButton.SetText(Tr("None Set"), Tr("Intersection Plane"));
    projectionPlaneButton.SetText(Tr("Fit to Pts."), Tr("Projection Plane"));
    plane1Button.SetText(Tr("Fit to Pts."), Tr("Plane1"));
    plane2Button.SetText(Tr("Fit to Pts."), Tr("Plane2"));
    plane3Button.SetText(Tr("Fit to Pts."), Tr("Plane3"));
    useShank.SetName(Tr("Use Shank"));
    overrideShankRad.SetName(Tr("Override Radius"));
    shankRadius.SetName(Tr("Radius"));
    // Texts held as they were stored: their own text is the key.
    probeName = UlvoLang.Translate(probeName);
    referenceFrame.name = UlvoLang.Translate(referenceFrame.name);
    RetranslateHostPlaneName(singlePointCircle);
    RetranslateHostPlaneName(projectionPlane);
    RetranslateHostPlaneName(plane1);
    RetranslateHostPlaneName(plane2);
    RetranslateHostPlaneName(plane3);
    patchShift.SetName(Tr("Patch Shift"));
}

// Gives the operation's own general profile. The geometry makers override this to return the
// profile of their shape, so callers should go through this method and not the member.
GFitProfile& MOperation::Getfp() {
    return fitProfile;
}

bool MOperation::IsSendPointsOp() {
    return false;
}

// Shows no dialog and answers 0; the geometry makers override it to open their profile's settings.
int MOperation::PopFitParamsDlg() {
    return 0;
}

bool MOperation::SetOffsetFrame() {
    // Stores the step from the measured frame to the reference frame. Without rotation, a measured
    // frame at x = 10 and a reference at x = 12 give an offset of 2. The result is a snapshot: if
    // either frame changes later, the offset stays as it was until this is called again.
    offsetFrame.Multiply(measuredFrame.Inverse(), referenceFrame.transform);
    return true;
}

Transform MOperation::GetOffsetMeasuredFrame(const Transform& measured) const {
    Transform result;
    // The incoming frame goes on the left and the offset on the right, matching the order in
    // SetOffsetFrame, so that passing the original measured frame gives back the reference frame.
    // With the offset of 2 from above, a measurement at x = 15 gives 17.
    result.Multiply(measured, offsetFrame);
    return result;
}

Vector MOperation::GetOffsetMeasuredFrameOriginAndProbeRadius(const Transform& measured,
                                                              double& radius) const {
    // The radius is handed over separately and is not applied to the returned origin, so
    // compensating for it is left to the caller.
    radius = probeRadius;
    return GetOffsetMeasuredFrame(measured).GetTranslation();
}

bool MOperation::SetPlane1(VXIPGeomPlane& plane) {
    return TakeHostPlane(plane1, plane);
}

bool MOperation::SetPlane2(VXIPGeomPlane& plane) {
    return TakeHostPlane(plane2, plane);
}

bool MOperation::SetPlane3(VXIPGeomPlane& plane) {
    return TakeHostPlane(plane3, plane);
}

bool MOperation::SetPlaneProjectionFrame(VXIPGeomPlane& plane) {
    return TakeHostPlane(projectionPlane, plane);
}

bool MOperation::SetShankMeasPlane(VXIPGeomPlane& plane) {
    return TakeHostPlane(shankPoint, plane);
}

bool MOperation::SetShiftPlane(VXIPGeomPlane& plane) {
    return TakeHostPlane(shiftPlane, plane);
}

bool MOperation::SetSinglePtCircleFrame(VXIPGeomPlane& plane) {
    return TakeHostPlane(singlePointCircle, plane);
}

void MOperation::SerializeRecord(EntityRecord& record) {
    MEntity::SerializeRecord(record);
    const BYTE version = record.Version(kOperationVersion);
    // The image index and fit kind are present from version 0 on, so they need no test. The send
    // flags are not part of this record; MMakeGeom derives its send-points flag from a cell after
    // loading.
    record.Int(m_imageIndex);
    record.Int(m_fitGeometryKind);
    if (version >= 1) {
        record.Object(referenceFrame);
        record.Object(measuredFrame);
        record.Object(offsetFrame);
        record.String(probeName);
    }
    if (version >= 2)
        record.Cell(framesToSend);
    if (version >= 3)
        record.Double(probeRadius);
    // The tests build on each other, so a record holds every block up to its version. A version 3
    // record stops after the probe radius, and a new operation loaded from it keeps 0 and 0.00635
    // in these two cells.
    if (version >= 4) {
        record.Cell(lockRadius);
        record.Cell(lockedRadius);
    }
    if (version >= 5)
        record.Cell(patchShift);
    if (version >= 6) {
        record.Cell(useShank);
        record.Cell(overrideShankRad);
        record.Cell(shankRadius);
    }
}

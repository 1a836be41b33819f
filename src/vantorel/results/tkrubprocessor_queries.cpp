#include "framework/log.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/moperation.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/vxipgeom.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/results/dmslog.h"
#include "vantorel/results/tkrubprocessor.h"
#include "vantorel/results/trackerrmsstatus.h"

namespace {

// Points of the plane are still being taken in this measurement.
bool BeingMeasured(const PlaneHolder& plane) {
    return plane.fitToPoints && !plane.fitted;
}

bool FittedOrDefined(const PlaneHolder& plane) {
    return plane.fitted || plane.HasPlaneDefined();
}

int PointsNeeded(const PlaneHolder& plane, bool kind) {
    return kind && plane.fitToPoints ? plane.pointsNeeded : 0;
}

// The status record's state numbers of a measurement in progress.
constexpr int kStateMeasuring = 4;
constexpr int kStateWaitingForMove = 6;
constexpr int kStateWaitingForStable = 7;

} // namespace

void TkrUBProcessor::OnReportDataAvailable(const QStringList& lines) {
    if (VXTrackerLink* link = Link("The instrument report"))
        link->SendInstReportLines(lines);
}

double TkrUBProcessor::GetInstScaleFactor() {
    return instrument ? instrument->GetInstrumentScaleFactor() : UBProcessor::GetInstScaleFactor();
}

bool TkrUBProcessor::SendingPts() {
    return operation->SendPoints();
}

bool TkrUBProcessor::SendingUpdates() {
    return operation->SendUpdates();
}

bool TkrUBProcessor::SendingFrameUpdates() {
    return operation->SendFrameUpdates();
}

bool TkrUBProcessor::SendingCloudPts() {
    return operation->SendCloudPts();
}

bool TkrUBProcessor::SendingAutoProxPts() {
    return operation->AutoProx();
}

int TkrUBProcessor::GetCloudBufferSize() {
    return operation->GetCloudBufferSize();
}

bool TkrUBProcessor::PollingOnly() {
    return operation->PollOnly();
}

bool TkrUBProcessor::OpIs6D() {
    return operation->SendFrames() || operation->SendFrameUpdates();
}

bool TkrUBProcessor::Sending6DUpdates() {
    return operation->SendFrameUpdates();
}

bool TkrUBProcessor::MeasuringProjectionPlane() {
    return BeingMeasured(operation->projectionPlane);
}

bool TkrUBProcessor::IsProjectedPlanePoint() {
    return operation->IsPlaneProjection() && !MeasuringProjectionPlane();
}

// A plane the host gave still tells the tracker service how many points a
// projection takes.
int TkrUBProcessor::ProjectionPlanePtsNeeded() {
    const PlaneHolder& plane = operation->projectionPlane;
    return operation->IsPlaneProjection() || plane.fitToPoints ? plane.pointsNeeded : 0;
}

bool TkrUBProcessor::MeasuringShiftPlane() {
    return operation->IsPlaneShift() && BeingMeasured(operation->shiftPlane);
}

int TkrUBProcessor::ShiftPlanePtsNeeded() {
    return PointsNeeded(operation->shiftPlane, operation->IsPlaneShift());
}

bool TkrUBProcessor::IsShiftPlanePoint() {
    return operation->IsPlaneShift() && !MeasuringShiftPlane();
}

bool TkrUBProcessor::IsShankPoint() {
    return operation->IsShankMeas();
}

bool TkrUBProcessor::MeasuringShankPlane() {
    return BeingMeasured(operation->shankPoint);
}

bool TkrUBProcessor::IsShankPlanePoint() {
    return operation->IsShankMeas() && !MeasuringShankPlane();
}

bool TkrUBProcessor::ShankMeasHasPlaneDefined() {
    return operation->shankPoint.HasPlaneDefined();
}

int TkrUBProcessor::ShankPlanePtsNeeded() {
    const PlaneHolder& plane = operation->shankPoint;
    return operation->IsShankMeas() || plane.fitToPoints ? plane.pointsNeeded : 0;
}

void TkrUBProcessor::OnActiveRemoteChanged(const QString& name) {
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->ShowRemoteName(name);
}

// The host stops the frame stream and drops the 6D target model it shows.
void TkrUBProcessor::OnDoneWithFrameSampling() {
    QuickSock* socket = instrument ? instrument->GetQuickSock() : nullptr;
    VXIPGeomFrame frame;
    frame.endStreamRequest = 1;
    frame.removeModelRequest = 1;
    if (!socket || !socket->SendPacket(frame))
        AppLog::Warning(QStringLiteral("The end of the frame stream did not reach the host"));
}

bool TkrUBProcessor::Is3PlanePoint() {
    return operation->Is3PlanePoint();
}

bool TkrUBProcessor::MeasuringPlane1() {
    return operation->Is3PlanePoint() && BeingMeasured(operation->plane1);
}

int TkrUBProcessor::Plane1PtsNeeded() {
    return PointsNeeded(operation->plane1, operation->Is3PlanePoint());
}

bool TkrUBProcessor::MeasuringPlane2() {
    return operation->Is3PlanePoint() && BeingMeasured(operation->plane2) &&
           FittedOrDefined(operation->plane1);
}

int TkrUBProcessor::Plane2PtsNeeded() {
    return PointsNeeded(operation->plane2, operation->Is3PlanePoint());
}

bool TkrUBProcessor::MeasuringPlane3() {
    return operation->Is3PlanePoint() && BeingMeasured(operation->plane3) &&
           FittedOrDefined(operation->plane1) && FittedOrDefined(operation->plane2);
}

int TkrUBProcessor::Plane3PtsNeeded() {
    return PointsNeeded(operation->plane3, operation->Is3PlanePoint());
}

bool TkrUBProcessor::IsSPCircleMeas() {
    return operation->IsSinglePointCircle();
}

bool TkrUBProcessor::SPCircMeasHasPlaneDefined() {
    return operation->singlePointCircle.HasPlaneDefined();
}

bool TkrUBProcessor::MeasuringSPCircIntersectionPlane() {
    return operation->IsSinglePointCircle() && BeingMeasured(operation->singlePointCircle);
}

int TkrUBProcessor::SPCircIntersectionPlanePtsNeeded() {
    return PointsNeeded(operation->singlePointCircle, operation->IsSinglePointCircle());
}

bool TkrUBProcessor::OpSetToSendProjectionPlane() {
    const MOperation& op = *operation;
    return (op.Is3PlanePoint() &&
            (op.plane1.regenerate || op.plane2.regenerate || op.plane3.regenerate)) ||
           (op.IsPlaneProjection() && op.projectionPlane.regenerate) ||
           (op.IsPlaneShift() && op.shiftPlane.regenerate) ||
           (op.IsSinglePointCircle() && op.singlePointCircle.regenerate);
}

bool TkrUBProcessor::IsSendPointsOp() {
    return operation->IsSendPointsOp();
}

// Above the out-of-tolerance limit the host hears at once; a warning waits
// for the next status send.
void TkrUBProcessor::OnRMSUpdate(const double& rms) {
    double outLimit = 0.0;
    double warningLimit = 0.0;
    if (TkrUserBox* box = VantorelApp::TrackerService())
        box->GetRMSMonitorThresholds(outLimit, warningLimit);
    VXTrackerLink* link = Link("The tracker status");
    if (!link)
        return;
    SetTrackerRmsStatus(*link, rms, outLimit, warningLimit);
}

void TkrUBProcessor::SendStateNumber(int state) {
    VXTrackerLink* link = Link("The tracker status");
    if (!link)
        return;
    link->GetTrackerStatus().trafficLight = state;
    link->SendTrackerStatus();
}

void TkrUBProcessor::OnWaitingForMove() {
    SendStateNumber(kStateWaitingForMove);
}

void TkrUBProcessor::OnWaitingForStable() {
    SendStateNumber(kStateWaitingForStable);
}

void TkrUBProcessor::OnMeasuring() {
    SendStateNumber(kStateMeasuring);
}

DMSLog* TkrUBProcessor::CheckLog() {
    VXTrackerLink* link = Link("The check logs");
    DMSLog* log = link ? link->GetDMSLog() : nullptr;
    if (link && !log)
        AppLog::Warning(QStringLiteral("The instrument holds no check logs"));
    return log;
}

void TkrUBProcessor::OnBirdBathDataAvailable(const QStringList& lines) {
    if (DMSLog* log = CheckLog())
        log->LogBirdBathCheck(lines);
}

void TkrUBProcessor::OnADMDataAvailable(const QStringList& lines) {
    if (DMSLog* log = CheckLog())
        log->LogADMCheck(lines);
}

void TkrUBProcessor::OnOpsDataAvailable(const QStringList& lines) {
    if (DMSLog* log = CheckLog())
        log->LogOpCheck(lines);
}

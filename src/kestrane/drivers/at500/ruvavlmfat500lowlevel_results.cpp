// The AT500's measurement results: stationary points, streams, triggered
// points and the streamed target position become observations for the
// tracker service.
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

bool Is6D(TrackerLowLevel& driver) {
    Reflector active;
    return driver.GetActiveReflector(active).is6D;
}

// The observation of a streamed target position; false for the zeros a
// stream reports while it has no target, which must not reach the record.
bool TakeStreamedObservation(const LmfPtr<LmfPosition>& position, Vector& dhv) {
    const double horizontal = position->HorizontalAngle()->Value();
    const double vertical = position->VerticalAngle()->Value();
    const double distance = position->Distance()->Value();
    if (horizontal == 0.0 && vertical == 0.0 && distance == 0.0)
        return false;
    dhv = LmfObservation(horizontal, vertical, distance);
    return true;
}

} // namespace

LmfPointLimit RuvavLMFAT500LowLevel::PointLimit() {
    return {m_pPointLock, m_nMeasPointCount, m_nMeasPointLimit, [this] {
                StopLmfPollTimer();
                m_pTracker->Measurement()->StopMeasurement();
                m_pMessenger->PostMessage(LMFWindowsMessengerBase::kDeliverPoints);
            }};
}

// ---- Stationary points and streams ------------------------------------------------------------

void RuvavLMFAT500LowLevel::OnMeasurementArrived(LmfPtr<LmfMeasurementResults> results,
                                                 LmfPtr<LmfMeasurementResult> single) {
    if (PointLimit().Reached())
        return;
    const LmfPtr<LmfMeasurementResult> first = results ? results->Item(0) : single;
    if (const auto point = first.Query<LmfPointResult6D>())
        OnStationaryPoint6D(point);
    else if (const auto point = first.Query<LmfPointResult3D>())
        OnStationaryPoint3D(point);
    else if (first.Query<LmfStreamResult6D>()) {
        if (results)
            OnStream6D(results);
    } else if (first.Query<LmfStreamResult3D>()) {
        if (results)
            OnStream3D(results);
    }
}

void RuvavLMFAT500LowLevel::OnStationaryPoint6D(const LmfPtr<LmfPointResult6D>& point) {
    const LmfPtr<LmfPrecisePosition> position = point->Position();
    Vector dhv = LmfObservation(position);
    CorrectLmfDistance(*this, dhv);
    Vector orientation = LmfOrientation(*this, point->Orientation());
    ControllerSamplingRMSErr = position->RmsError()->Value();
    Reflector active;
    const int faceId = GetActiveReflector(active).currentFaceId;
    SetLmfSamplingText(*this, position, &faceId);
    FaceOffset offset;
    if (ApplyLmfFaceOffset(*this, dhv, orientation, &offset)) {
        const QString format =
            Tr(" Face ") + QStringLiteral("%d, ") + Tr("Offset Frame ") + QStringLiteral("'%s'");
        controllerSamplingOutputParams += QString::asprintf(
            format.toUtf8().constData(), int(offset.id), offset.name.toUtf8().constData());
    }
    lastGoodPosition = dhv;
    dataReady.AddPt(dhv, orientation.x, orientation.y, orientation.z, 0.0);
    m_pMessenger->PostMessage(LMFWindowsMessengerBase::kDeliverPoints);
    m_bMeasuring = false;
    SendUnsolicitedMeasurementNotificationToVXIRC(false);
}

void RuvavLMFAT500LowLevel::OnStationaryPoint3D(const LmfPtr<LmfPointResult3D>& point) {
    const LmfPtr<LmfPrecisePosition> position = point->Position();
    Vector dhv = LmfObservation(position);
    CorrectLmfDistance(*this, dhv);
    lastGoodPosition = dhv;
    ControllerSamplingRMSErr = position->RmsError()->Value();
    SetLmfSamplingText(*this, position, nullptr);
    dataReady.AddPt(dhv, 0.0);
    if (cameraViewOpen) {
        // The camera view shows the point at once; nothing may wait for it.
        DeliverLmfPointBuffer(true);
        dataReady.Clear();
    } else {
        m_pMessenger->PostMessage(LMFWindowsMessengerBase::kDeliverPoints);
    }
    m_bMeasuring = false;
}

void RuvavLMFAT500LowLevel::OnStream6D(const LmfPtr<LmfMeasurementResults>& results) {
    const LmfPointLimit limit = PointLimit();
    bool appended = false;
    Vector last;
    for (qint32 i = 0; i < results->Count(); ++i) {
        const auto result = results->Item(i).Query<LmfStreamResult6D>();
        if (!result)
            throw LmfComError(E_POINTER, QStringLiteral("LmfStreamResult6D"));
        Vector dhv = LmfObservation(result->Position());
        CorrectLmfDistance(*this, dhv);
        Vector orientation = LmfOrientation(*this, result->Orientation());
        ApplyLmfFaceOffset(*this, dhv, orientation);
        const double time = LmfRunTime(firstFlag, m_dRunTimeBase, result->TimeStamp());
        if (AppendCountedLmfPoint(*this, limit, dhv, &orientation, time))
            return;
        appended = true;
        last = dhv;
    }
    if (!appended)
        return;
    m_pMessenger->PostMessage(LMFWindowsMessengerBase::kDeliverPoints);
    lastGoodPosition = last;
}

void RuvavLMFAT500LowLevel::OnStream3D(const LmfPtr<LmfMeasurementResults>& results) {
    const LmfPointLimit limit = PointLimit();
    bool appended = false;
    Vector last;
    for (qint32 i = 0; i < results->Count(); ++i) {
        const auto result = results->Item(i).Query<LmfStreamResult3D>();
        if (!result)
            continue;
        Vector dhv = LmfObservation(result->Position());
        CorrectLmfDistance(*this, dhv);
        const double time = LmfRunTime(firstFlag, m_dRunTimeBase, result->TimeStamp());
        if (AppendCountedLmfPoint(*this, limit, dhv, nullptr, time))
            return;
        appended = true;
        last = dhv;
    }
    if (!appended)
        return;
    m_pMessenger->PostMessage(LMFWindowsMessengerBase::kDeliverPoints);
    lastGoodPosition = last;
}

// ---- Triggered points -----------------------------------------------------------------------

void RuvavLMFAT500LowLevel::OnTriggeredMeasurementsArrived(
    LmfPtr<LmfTriggeredMeasurements> measurements) {
    const LmfPointLimit limit = PointLimit();
    bool appended = false;
    Vector last;
    for (qint32 i = 0; i < measurements->Count(); ++i) {
        const LmfPtr<LmfTriggeredMeasurement> measurement = measurements->Item(i);
        if (!measurement)
            continue;
        // Triggered angles come in radians.
        Vector dhv(measurement->Distance(), 360.0 - measurement->HorizontalAngle() / Units::DTR,
                   measurement->VerticalAngle() / Units::DTR);
        CorrectLmfDistance(*this, dhv);
        Vector orientation;
        if (Is6D(*this)) {
            const Vector euler = QuaternionToTransform(measurement->Q0(), measurement->Q1(),
                                                       measurement->Q2(), measurement->Q3())
                                     .GetXYZEulerRotation();
            orientation = LmfOrientation(*this, euler.z, euler.y, euler.x);
        }
        ApplyLmfFaceOffset(*this, dhv, orientation);
        lastGoodPosition = dhv;
        const double time = LmfRunTime(firstFlag, m_dRunTimeBase, measurement->TimeStamp());
        if (AppendCountedLmfPoint(*this, limit, dhv, Is6D(*this) ? &orientation : nullptr, time))
            return;
        appended = true;
        last = dhv;
    }
    if (!appended)
        return;
    if (m_bTriggeredNoBuffering)
        OnDataReady();
    else
        m_pMessenger->PostMessage(LMFWindowsMessengerBase::kDeliverPoints);
    lastGoodPosition = last;
}

// ---- Target positions ------------------------------------------------------------------------

bool RuvavLMFAT500LowLevel::TakeTargetPosition(const LmfPtr<LmfMeasurementResult>& position) {
    TkrData& record = *m_pLastMeasurement;
    Vector dhv;
    Vector orientation;
    bool sixD = false;
    if (const auto stream = position.Query<LmfStreamResult6D>()) {
        if (!TakeStreamedObservation(stream->Position(), dhv))
            return false;
        orientation = LmfOrientation(*this, stream->Orientation());
        sixD = true;
    } else if (const auto point = position.Query<LmfPointResult6D>()) {
        dhv = LmfObservation(point->Position());
        orientation = LmfOrientation(*this, point->Orientation());
        sixD = true;
    } else if (const auto stream = position.Query<LmfStreamResult3D>()) {
        if (!TakeStreamedObservation(stream->Position(), dhv))
            return false;
    } else if (const auto point = position.Query<LmfPointResult3D>()) {
        dhv = LmfObservation(point->Position());
    } else {
        return false;
    }
    if (sixD)
        ApplyLmfFaceOffset(*this, dhv, orientation);
    record.dhv = dhv;
    record.Setxyz();
    record.r1 = orientation.x;
    record.r2 = orientation.y;
    record.r3 = orientation.z;
    record.hasRotation = sixD;
    lastGoodPosition = dhv;
    return true;
}

void RuvavLMFAT500LowLevel::OnTargetPositionChanged(LmfPtr<LmfMeasurementResult> position) {
    if (m_bTerminating || !position)
        return;
    if (position->State()->Flag() != 0 && IsSendMeasWithUpdateSet())
        return;
    if (!TakeTargetPosition(position))
        return;
    m_bPositionArrived = true;
    if (!settings.updateHostWhenNotMeasuring)
        return;
    if (!LmfPositionUpdateDue(settings.updateRateWhenNotMeasuring, m_dwLastUpdateTick))
        return;
    if (position.Query<LmfStreamResult6D>() &&
        m_pTracker->Measurement()->Profiles()->Selected().Query<LmfTouchTriggerProfile>()) {
        SendPosUpdate(*m_pLastMeasurement, true, true);
        return;
    }
    m_pMessenger->PostMessage(LMFWindowsMessengerBase::kDeliverSingleMeasurement);
}

#include "kestrane/drivers/lmfcommon/lmfpointarrival.h"

#include "framework/vectorstate.h"
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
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

LmfPointLimit LmfPointArrival::Limit() const {
    // The limit ends the run here, not whoever started it: they learn of
    // it through the callback.
    return {lock, pointCount, pointLimit, [this] {
                stopPointTimer();
                tracker->Measurement()->StopMeasurement();
                postPoints();
                driver.OnScanEnded();
            }};
}

LmfPtr<LmfTracker> LmfPointArrival::ProbeTracker() const {
    return probeTipTurn ? tracker : nullptr;
}

bool LmfPointArrival::HasPreciseTime(const LmfPtr<LmfTimeStamp>& first) const {
    return preciseTime && first && AnyLmfMeasurementFlagSet(first);
}

double LmfPointArrival::StreamTime(const LmfPtr<LmfTimeStamp>& precise, DATE stamp,
                                   bool hasPreciseTime) const {
    return LmfStreamTime(firstPoint, runTimeBase, hasPreciseTime ? precise : nullptr, stamp);
}

bool LmfPointArrival::AddRunPoint(const LmfPointLimit& limit, const Vector& dhv,
                                  const Vector* orientation, double time, Vector& last,
                                  bool& appended) const {
    if (AppendCountedLmfPoint(driver, limit, dhv, orientation, time))
        return false;
    appended = true;
    last = dhv;
    return true;
}

void LmfPointArrival::EndRun(bool appended, const Vector& last, bool direct) const {
    if (!appended)
        return;
    if (direct)
        driver.OnDataReady();
    else
        postPoints();
    driver.lastGoodPosition = last;
}

// ---- Stationary points and streams ------------------------------------------------------------

void LmfPointArrival::OnMeasurementArrived(const LmfPtr<LmfMeasurementResults>& results,
                                           const LmfPtr<LmfMeasurementResult>& single) const {
    if (Limit().Reached())
        return;
    // The event loop that delivered the results may have left the AVX state
    // in use; the conversions of every point call libm.
    VectorState::ClearAvxUpper();
    const LmfPtr<LmfMeasurementResult> first = results ? results->Item(0) : single;
    if (!first)
        return;
    bool taken = familyResult && familyResult(first);
    if (!taken) {
        if (const auto point = first.Query<LmfPointResult6D>()) {
            OnStationaryPoint6D(point);
            taken = true;
        } else if (const auto point3D = first.Query<LmfPointResult3D>()) {
            OnStationaryPoint3D(point3D);
            taken = true;
        }
    }
    if ((taken && !streamsAfterSingleKinds) || !results)
        return;
    if (first.Query<LmfStreamResult6D>()) {
        OnStream(results, true, HasPreciseTime(first.Query<LmfTimeStamp>()));
    } else if (first.Query<LmfStreamResult3D>()) {
        if (scanTakesStream3D && scanTakesStream3D(results))
            return;
        OnStream(results, false, HasPreciseTime(first.Query<LmfTimeStamp>()));
    }
}

void LmfPointArrival::OnStationaryPoint6D(const LmfPtr<LmfPointResult6D>& point) const {
    const LmfPtr<LmfPrecisePosition> position = point->Position();
    Vector dhv = LmfObservation(position);
    CorrectLmfDistance(driver, dhv);
    Vector orientation = LmfOrientation(driver, point->Orientation(), ProbeTracker());
    driver.ControllerSamplingRMSErr = position->RmsError()->Value();
    FaceOffset offset;
    const bool faced = ApplyLmfFaceOffset(driver, dhv, orientation, &offset);
    if (!noSamplingText) {
        Reflector active;
        const int faceId = driver.GetActiveReflector(active).currentFaceId;
        SetLmfSamplingText(driver, position, &faceId);
        if (faced) {
            const QString format = Tr(" Face ") + QStringLiteral("%d, ") + Tr("Offset Frame ") +
                                   QStringLiteral("'%s'");
            driver.controllerSamplingOutputParams += QString::asprintf(
                format.toUtf8().constData(), int(offset.id), offset.name.toUtf8().constData());
        }
    }
    driver.lastGoodPosition = dhv;
    driver.dataReady.AddPt(dhv, orientation.x, orientation.y, orientation.z, 0.0);
    postPoints();
    measuring = false;
    driver.SendUnsolicitedMeasurementNotificationToVXIRC(false);
}

void LmfPointArrival::OnStationaryPoint3D(const LmfPtr<LmfPointResult3D>& point) const {
    const LmfPtr<LmfPrecisePosition> position = point->Position();
    Vector dhv = LmfObservation(position);
    CorrectLmfDistance(driver, dhv);
    driver.lastGoodPosition = dhv;
    driver.ControllerSamplingRMSErr = position->RmsError()->Value();
    if (!noSamplingText)
        SetLmfSamplingText(driver, position, nullptr);
    driver.dataReady.AddPt(dhv, 0.0);
    if (driver.cameraViewOpen) {
        // The camera view shows the point at once; nothing may wait for it.
        deliverNow();
        driver.dataReady.Clear();
    } else {
        postPoints();
    }
    measuring = false;
}

void LmfPointArrival::OnStream(const LmfPtr<LmfMeasurementResults>& results, bool sixD,
                               bool hasPreciseTime) const {
    const LmfPointLimit limit = Limit();
    bool appended = false;
    Vector last;
    for (qint32 i = 0; i < results->Count(); ++i) {
        const LmfPtr<LmfMeasurementResult> item = results->Item(i);
        Vector dhv;
        Vector orientation;
        DATE stamp = 0;
        if (sixD) {
            // Every item of a 6D stream must be one.
            const auto result = item.Query<LmfStreamResult6D>();
            if (!result)
                throw LmfComError(E_POINTER, QStringLiteral("LmfStreamResult6D"));
            dhv = LmfObservation(result->Position());
            CorrectLmfDistance(driver, dhv);
            orientation = LmfOrientation(driver, result->Orientation(), ProbeTracker());
            ApplyLmfFaceOffset(driver, dhv, orientation);
            stamp = result->TimeStamp();
        } else {
            const auto result = item.Query<LmfStreamResult3D>();
            if (!result)
                continue;
            dhv = LmfObservation(result->Position());
            CorrectLmfDistance(driver, dhv);
            stamp = result->TimeStamp();
        }
        const double time = StreamTime(item.Query<LmfTimeStamp>(), stamp, hasPreciseTime);
        if (!AddRunPoint(limit, dhv, sixD ? &orientation : nullptr, time, last, appended))
            return;
    }
    EndRun(appended, last, false);
}

// ---- Triggered points -----------------------------------------------------------------------

void LmfPointArrival::OnTriggeredMeasurementsArrived(
    const LmfPtr<LmfTriggeredMeasurements>& measurements) const {
    const LmfPointLimit limit = Limit();
    const bool hasPreciseTime =
        measurements->Count() > 0 && HasPreciseTime(measurements->Item(0).Query<LmfTimeStamp>());
    bool appended = false;
    Vector last;
    for (qint32 i = 0; i < measurements->Count(); ++i) {
        const LmfPtr<LmfTriggeredMeasurement> measurement = measurements->Item(i);
        if (!measurement)
            continue;
        // Triggered angles come in radians.
        Vector dhv(measurement->Distance(), 360.0 - measurement->HorizontalAngle() / Units::DTR,
                   measurement->VerticalAngle() / Units::DTR);
        CorrectLmfDistance(driver, dhv);
        const bool sixD = Is6D(driver);
        Vector orientation;
        if (sixD) {
            const Vector euler = QuaternionToTransform(measurement->Q0(), measurement->Q1(),
                                                       measurement->Q2(), measurement->Q3())
                                     .GetXYZEulerRotation();
            orientation = LmfOrientation(driver, euler.z, euler.y, euler.x, ProbeTracker());
        }
        ApplyLmfFaceOffset(driver, dhv, orientation);
        driver.lastGoodPosition = dhv;
        const double time =
            StreamTime(measurement.Query<LmfTimeStamp>(), measurement->TimeStamp(), hasPreciseTime);
        if (!AddRunPoint(limit, dhv, sixD ? &orientation : nullptr, time, last, appended))
            return;
    }
    EndRun(appended, last, noBuffering);
}

// ---- Target positions ------------------------------------------------------------------------

bool LmfPointArrival::TakeTargetPosition(const LmfPtr<LmfMeasurementResult>& position) const {
    Vector dhv;
    Vector orientation;
    bool sixD = false;
    if (const auto stream = position.Query<LmfStreamResult6D>()) {
        if (!TakeStreamedObservation(stream->Position(), dhv))
            return false;
        orientation = LmfOrientation(driver, stream->Orientation(), ProbeTracker());
        sixD = true;
    } else if (const auto point = position.Query<LmfPointResult6D>()) {
        dhv = LmfObservation(point->Position());
        orientation = LmfOrientation(driver, point->Orientation(), ProbeTracker());
        sixD = true;
    } else if (const auto stream = position.Query<LmfStreamResult3D>()) {
        if (noStreamed3DPositionType != 0) {
            Reflector active;
            if (driver.GetActiveReflector(active).reflectorType == noStreamed3DPositionType)
                return false;
        }
        if (!TakeStreamedObservation(stream->Position(), dhv))
            return false;
    } else if (const auto point = position.Query<LmfPointResult3D>()) {
        dhv = LmfObservation(point->Position());
    } else {
        return false;
    }
    if (sixD)
        ApplyLmfFaceOffset(driver, dhv, orientation);
    TkrData& record = lastObservation;
    record.dhv = dhv;
    record.Setxyz();
    record.r1 = orientation.x;
    record.r2 = orientation.y;
    record.r3 = orientation.z;
    record.hasRotation = sixD;
    driver.lastGoodPosition = dhv;
    return true;
}

bool LmfPointArrival::OnTargetPositionChanged(const LmfPtr<LmfMeasurementResult>& position) const {
    const qint32 flag =
        updateFlagInScanInfo ? position->ScanInfo()->Flag() : position->State()->Flag();
    if (flag != 0 && driver.IsSendMeasWithUpdateSet())
        return false;
    if (!TakeTargetPosition(position))
        return false;
    if (!driver.settings.updateHostWhenNotMeasuring)
        return true;
    if (!LmfPositionUpdateDue(driver.settings.updateRateWhenNotMeasuring, lastPositionTick))
        return true;
    if (position.Query<LmfStreamResult6D>() &&
        ((messengerMissing && messengerMissing()) ||
         tracker->Measurement()->Profiles()->Selected().Query<LmfTouchTriggerProfile>())) {
        driver.SendPosUpdate(lastObservation, true, true);
        return true;
    }
    postPosition();
    return true;
}

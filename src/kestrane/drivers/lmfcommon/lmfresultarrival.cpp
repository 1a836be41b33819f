#include "kestrane/drivers/lmfcommon/lmfresultarrival.h"

#include "framework/clock.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/common/orientation.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/criticalsection.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"

#include <QDate>

using namespace lmf;

namespace {

// The tip kind whose orientation needs no probe turn.
constexpr std::int32_t kPlainOrientationTip = 999;
// From this rate on every target position goes to the host.
constexpr double kUnthrottledRate = 10.0;

Reflector ActiveReflector(TrackerLowLevel& driver) {
    Reflector active;
    driver.GetActiveReflector(active);
    return active;
}

} // namespace

Vector LmfObservation(double horizontal, double vertical, double distance) {
    return Vector(distance, 360.0 - horizontal, vertical);
}

Vector LmfObservation(const LmfPtr<LmfPosition>& position) {
    return LmfObservation(position->HorizontalAngle()->Value(), position->VerticalAngle()->Value(),
                          position->Distance()->Value());
}

Vector LmfObservation(const LmfPtr<LmfPrecisePosition>& position) {
    return LmfObservation(position->HorizontalAngle()->Value(), position->VerticalAngle()->Value(),
                          position->Distance()->Value());
}

void CorrectLmfDistance(TrackerLowLevel& driver, Vector& dhv) {
    const Reflector active = ActiveReflector(driver);
    if (!active.IsMfcrDef())
        dhv.x -= active.distanceOffset;
}

Vector LmfOrientation(TrackerLowLevel& driver, double first, double second, double third,
                      const LmfPtr<LmfTracker>& probeTracker) {
    Vector rotation;
    if (ActiveReflector(driver).targetCode == kPlainOrientationTip)
        OrientationToHostFrame(rotation, first, second, third);
    else if (probeTracker)
        LmfProbeOrientationToHostFrame(driver, probeTracker, rotation, first, second, third);
    else
        ProbeOrientationToHostFrame(rotation, first, second, third);
    return rotation;
}

Vector LmfOrientation(TrackerLowLevel& driver, const LmfPtr<LmfAngles>& angles,
                      const LmfPtr<LmfTracker>& probeTracker) {
    return LmfOrientation(driver, angles->FirstAngle()->Value(), angles->SecondAngle()->Value(),
                          angles->ThirdAngle()->Value(), probeTracker);
}

Vector LmfOrientation(TrackerLowLevel& driver, const LmfPtr<LmfPreciseAngles>& angles,
                      const LmfPtr<LmfTracker>& probeTracker) {
    return LmfOrientation(driver, angles->FirstAngle()->Value(), angles->SecondAngle()->Value(),
                          angles->ThirdAngle()->Value(), probeTracker);
}

Vector& LmfProbeOrientationToHostFrame(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                                       Vector& out, double a, double b, double c) {
    bool secondTip = false;
    if (tracker) {
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        guard.other = LmfGuard::OnOther::Silent;
        RunGuarded(driver, tracker, guard, [&] {
            const auto probe = tracker->Targets()->Selected().Query<LmfProbe>();
            if (!probe)
                return;
            const LmfPtr<LmfTip> tip = probe->Tips()->Selected();
            if (!tip)
                return;
            const LmfPtr<LmfIntValue> number = tip->Number();
            secondTip = number && number->Value() > 1;
        });
    }
    return TurnedOrientationToHostFrame(out, a, b, c, Vector(secondTip ? 180.0 : 90.0, 0.0, 0.0));
}

bool AnyLmfMeasurementFlagSet(const LmfPtr<LmfTimeStamp>& stamp) {
    if (!stamp)
        throw LmfComError(E_POINTER, QStringLiteral("LmfTimeStamp"));
    return stamp->Hours() != 0 || stamp->Minutes() != 0 || stamp->Seconds() != 0 ||
           stamp->Milliseconds() != 0 || stamp->Microseconds() != 0;
}

double LmfStreamTime(bool& firstPoint, double& runTimeBase, const LmfPtr<LmfTimeStamp>& precise,
                     DATE stamp) {
    if (!precise)
        return LmfRunTime(firstPoint, runTimeBase, stamp);
    const double seconds = precise->Hours() * 3600.0 + precise->Minutes() * 60.0 +
                           precise->Seconds() + precise->Milliseconds() / 1000.0 +
                           precise->Microseconds() / 1000000.0;
    if (firstPoint) {
        firstPoint = false;
        runTimeBase = 0.0;
    }
    return seconds - runTimeBase;
}

bool ApplyLmfFaceOffset(TrackerLowLevel& driver, Vector& dhv, Vector& orientation,
                        FaceOffset* applied) {
    const Reflector active = ActiveReflector(driver);
    FaceOffset offset;
    if (active.faceOffsets->GetCount() < 1 ||
        !active.faceOffsets->GetUsingID(active.currentFaceId, offset) || !offset.isDefined)
        return false;
    const Transform measured(orientation, dhv.RTPtoXYZ());
    Transform face;
    face.Multiply(measured, offset.transform);
    dhv = face.GetTranslation().XYZtoRTP();
    orientation = face.GetRotation();
    if (applied)
        *applied = offset;
    return true;
}

double LmfRunTime(bool& firstPoint, double& runTimeBase, DATE stamp) {
    SYSTEMTIME time;
    if (!OleDateToSystemTime(stamp, time))
        return 0.0;
    static const qint64 kOleEpoch = QDate(1899, 12, 30).toJulianDay();
    const qint64 day = QDate(time.wYear, time.wMonth, time.wDay).toJulianDay() - kOleEpoch;
    const double seconds = double(day) * 86400.0 + time.wHour * 3600.0 + time.wMinute * 60.0 +
                           time.wSecond + time.wMilliseconds / 1000.0;
    if (firstPoint) {
        firstPoint = false;
        runTimeBase = seconds;
        return 0.0;
    }
    return seconds - runTimeBase;
}

bool AppendCountedLmfPoint(TrackerLowLevel& driver, const LmfPointLimit& limit, const Vector& dhv,
                           const Vector* orientation, double time) {
    CriticalSectionLock hold(limit.lock);
    if (orientation)
        driver.dataReady.AddPt(dhv, orientation->x, orientation->y, orientation->z, time);
    else
        driver.dataReady.AddPt(dhv, time);
    ++limit.count;
    if (!limit.Reached())
        return false;
    limit.stopRun();
    return true;
}

void SetLmfSamplingText(TrackerLowLevel& driver, const LmfPtr<LmfPrecisePosition>& position,
                        const int* faceId) {
    const double distance =
        position->Distance()->StandardDeviation()->Value() / Units::MetersPerUnit(Units::distunit);
    const QByteArray unit = Units::DistUnitName(Units::distunit).toUtf8();
    const double horizontal = position->HorizontalAngle()->StandardDeviation()->Value();
    const double vertical = position->VerticalAngle()->StandardDeviation()->Value();
    QString text;
    if (faceId)
        text = QString::asprintf("Face %d. std components: d = %f %s, h = %f, v = %f deg.", *faceId,
                                 distance, unit.constData(), horizontal, vertical);
    else
        text = QString::asprintf("std components: d = %f %s, h = %f, v = %f deg.", distance,
                                 unit.constData(), horizontal, vertical);
    text += driver.levelCompOn ? Tr(" Level Compensation ON") : Tr(" Level Compensation OFF");
    driver.controllerSamplingOutputParams = text;
}

bool LmfPositionUpdateDue(double rate, quint32& lastTick) {
    if (rate >= kUnthrottledRate)
        return true;
    const quint32 now = Clock::GetTickCount();
    if (double(quint32(now - lastTick)) < 1000.0 / rate)
        return false;
    lastTick = now;
    return true;
}

// The simulated motions: each pauses as the instrument would, then moves the
// stored position and reports the beam state.
#include "kestrane/drivers/simulator/simlowlevel.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/tkrstatus.h"
#include "ulvo/ulvolang.h"

namespace {
constexpr double kMotionSeconds = 1.75;
constexpr double kJogSeconds = 0.75;
} // namespace

bool SimLowLevel::Home(const Reflector& reflector, double) {
    if (!simStatus->started) {
        MessageBox(Tr("Tracker is not started (Sim.)!"), trackerName, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    moveEndedLocked = false;
    if (!SimulatedWait(kMotionSeconds, true))
        return false;
    simStatus->onRetro = true;
    simStatus->validDistance = true;
    simStatus->tracking = true;
    simStatus->distanceLastSetWithADM = false;
    moveEndedLocked = true;
    currentPosition = reflector.nestPosition;
    OnBeamValidIFMDistance();
    if (weatherSource == weatherExternal && (weatherUpdatePending || resetRefractionWhenHomed)) {
        SetStatusText(QStringLiteral("Setting Refractive Indices..."));
        weatherUpdatePending = false;
        SetWeatherFromSource();
    }
    ReportPosition();
    return true;
}

bool SimLowLevel::HasHome(double value) {
    Reflector active;
    GetActiveReflector(active);
    return Home(active, value);
}

bool SimLowLevel::ServiceActiveProcess() {
    if (!simStatus->started)
        return false;
    moveEndedLocked = false;
    if (!SimulatedWait(kMotionSeconds, true))
        return false;
    simStatus->onRetro = true;
    simStatus->validDistance = true;
    simStatus->tracking = true;
    simStatus->distanceLastSetWithADM = true;
    moveEndedLocked = true;
    OnBeamValidADMDistance();
    return true;
}

bool SimLowLevel::PointAt(const Vector& xyz, bool cameraView) {
    if (!simStatus->started)
        return false;
    moveEndedLocked = false;
    SetStatusText(Tr("\nPointing..."));
    if (!SimulatedWait(kMotionSeconds, true))
        return false;
    SetStatusText(QString());
    simStatus->onRetro = cameraView;
    simStatus->tracking = false;
    simStatus->validDistance = false;
    if (!cameraView) {
        simStatus->onRetro = true;
        simStatus->validDistance = true;
        simStatus->tracking = true;
        simStatus->distanceLastSetWithADM = true;
        moveEndedLocked = true;
        OnBeamValidADMDistance();
    } else {
        OnBeamBroken();
    }
    currentPosition = xyz.XYZtoRTP();
    return true;
}

bool SimLowLevel::Jog(const Vector& delta, bool relative, bool, bool report, bool) {
    if (!simStatus->started)
        return false;
    moveEndedLocked = false;
    SetStatusText(Tr("\nPointing..."));
    if (!SimulatedWait(kJogSeconds, true))
        return false;
    SetStatusText(QString());
    simStatus->onRetro = false;
    simStatus->validDistance = false;
    simStatus->tracking = false;
    OnBeamBroken();
    if (relative) {
        currentPosition.y += delta.y;
        currentPosition.z += delta.z;
    } else {
        currentPosition.y = delta.y;
        currentPosition.z = delta.z;
    }
    currentPosition.x = delta.x;
    if (report)
        ReportPosition();
    return true;
}

bool SimLowLevel::IFMGoToLock(const Vector& xyz) {
    return PointAndLockWithIFM(xyz, "\nPoint and Lock...");
}

bool SimLowLevel::IFMGoToWaitLock(const Vector& xyz) {
    return PointAndLockWithIFM(xyz, "\nPoint, Wait, and Lock...");
}

// The simulated target is always there, so waiting for it changes nothing.
bool SimLowLevel::PointAndLockWithIFM(const Vector& xyz, const char* text) {
    if (!simStatus->started)
        return false;
    SetStatusText(Tr(text));
    if (!SimulatedWait(kMotionSeconds, true))
        return false;
    simStatus->onRetro = true;
    simStatus->validDistance = true;
    simStatus->tracking = true;
    simStatus->distanceLastSetWithADM = false;
    SetStatusText(QString());
    OnBeamValidIFMDistance();
    ConvertXYZToTrackerAngles(xyz, currentPosition);
    ReportPosition();
    return true;
}

bool SimLowLevel::ADMSearchLock(double, double seedDistance, int) {
    if (!simStatus->started)
        return false;
    const bool completed = SimulatedWait(kMotionSeconds, true);
    settings.admSearchSeedDistance = seedDistance;
    currentPosition.x = seedDistance;
    if (completed)
        simStatus->onRetro = true;
    simStatus->tracking = true;
    simStatus->validDistance = true;
    simStatus->distanceLastSetWithADM = true;
    SetStatusText(QStringLiteral("\nSearch and Lock ADM... Done"));
    SetStatusText(QString());
    OnBeamValidADMDistance();
    ReportPosition();
    return true;
}

bool SimLowLevel::ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut, bool) {
    if (!simStatus->started)
        return false;
    ConvertXYZToTrackerAngles(xyz, currentPosition);
    const bool pointed = PointAt(xyz, false);
    const bool locked = ADMSearchLock(radius, xyz.Length(), timeOut);
    moveEndedLocked = true;
    return pointed && locked;
}

bool SimLowLevel::ChangeFace() {
    if (!simStatus->started)
        return false;
    SetPromptText(Tr("\nChanging Face..."));
    if (!SimulatedWait(kMotionSeconds, true))
        return false;
    simStatus->onRetro = true;
    simStatus->validDistance = true;
    simStatus->tracking = true;
    SetStatusText(QString());
    return true;
}

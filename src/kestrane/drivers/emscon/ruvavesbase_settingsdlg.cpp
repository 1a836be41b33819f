// The tracker-specific settings dialogs of the emScon drivers: the AT9xx's
// "Ruvav Tracker Settings" and the AT40x's "Ruvav 4xx Tracker Settings",
// filled from what the driver and the tracker hold and applied after OK.
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves_4xx.h"

namespace {

int Flag(bool on) {
    return on ? 1 : 0;
}

// The AT9xx's dialog on the record; false when cancelled.
bool RunAT9xxDialog(RuvavESBase& driver, EsTrackerSettings& chosen) {
    TkrSettingsDlg_RuvavES dialog(&driver, &chosen.powerLockAvailable, &chosen.powerLock);
    dialog.admTolerance = chosen.admTolerance;
    dialog.admRetryTimeFrameMs = chosen.admRetryTimeFrameMs;
    dialog.admRetries = chosen.admRetries;
    dialog.useAdmForFrontBack = Flag(chosen.useAdmForFrontBack);
    dialog.laserTemperatureRange = chosen.laserTemperatureRange;
    dialog.camera = Flag(chosen.camera);
    dialog.nivel = Flag(chosen.nivel);
    dialog.weatherStation = Flag(chosen.weatherStation);
    dialog.beamBreak = chosen.beamBreak;
    dialog.homeExitDirection = Flag(chosen.homeCounterClockwise);
    dialog.parkHead = Flag(chosen.parkHead);
    dialog.measureWithNoTip = Flag(chosen.measureWithNoTip);
    dialog.spiralSearch = Flag(chosen.spiralSearch);
    dialog.trigger = chosen.trigger;
    dialog.externalMode = chosen.externalMode;
    dialog.minimalDelayMs = chosen.minimalDelayMs;
    dialog.clockTransition = chosen.clockTransition;
    dialog.startSignal = chosen.startSignal;
    if (dialog.DoModal() != IDOK)
        return false;
    chosen.admTolerance = dialog.admTolerance;
    chosen.admRetryTimeFrameMs = dialog.admRetryTimeFrameMs;
    chosen.admRetries = dialog.admRetries;
    chosen.useAdmForFrontBack = dialog.useAdmForFrontBack != 0;
    chosen.laserTemperatureRange = dialog.laserTemperatureRange;
    chosen.camera = dialog.camera != 0;
    chosen.nivel = dialog.nivel != 0;
    chosen.weatherStation = dialog.weatherStation != 0;
    chosen.beamBreak = dialog.beamBreak;
    chosen.homeCounterClockwise = dialog.homeExitDirection != 0;
    chosen.parkHead = dialog.parkHead != 0;
    chosen.measureWithNoTip = dialog.measureWithNoTip != 0;
    chosen.spiralSearch = dialog.spiralSearch != 0;
    chosen.trigger = dialog.trigger;
    chosen.externalMode = dialog.externalMode;
    chosen.minimalDelayMs = dialog.minimalDelayMs;
    chosen.clockTransition = dialog.clockTransition;
    chosen.startSignal = dialog.startSignal;
    return true;
}

// The AT40x's dialog on the record; false when cancelled.
bool RunAT40xDialog(RuvavESBase& driver, EsTrackerSettings& chosen) {
    TkrSettingsDlg_RuvavES_4xx dialog(&driver);
    dialog.inclination = Flag(chosen.levelComp);
    dialog.powerLock = Flag(chosen.powerLock);
    dialog.tiltDetection = Flag(chosen.tiltDetection);
    dialog.camera = Flag(chosen.camera);
    dialog.weatherStation = Flag(chosen.weatherStation);
    dialog.sensorBatteryWarning = chosen.sensorBatteryWarning;
    dialog.controllerBatteryWarning = chosen.controllerBatteryWarning;
    dialog.powerLockMode = chosen.powerLockMode;
    dialog.outdoorMeasMode = Flag(chosen.outdoor);
    if (dialog.DoModal() != IDOK)
        return false;
    chosen.levelComp = dialog.inclination != 0;
    chosen.powerLock = dialog.powerLock != 0;
    chosen.tiltDetection = dialog.tiltDetection != 0;
    chosen.camera = dialog.camera != 0;
    chosen.weatherStation = dialog.weatherStation != 0;
    chosen.sensorBatteryWarning = dialog.sensorBatteryWarning;
    chosen.controllerBatteryWarning = dialog.controllerBatteryWarning;
    chosen.powerLockMode = dialog.powerLockMode;
    chosen.outdoor = dialog.outdoorMeasMode != 0;
    return true;
}

} // namespace

void RuvavESBase::PopTrackerSpecificSettingsDlg() {
    const EsTrackerSettings shown = ReadSpecificSettings();
    EsTrackerSettings chosen = shown;
    const bool confirmed =
        IsAT9xx() ? RunAT9xxDialog(*this, chosen) : RunAT40xDialog(*this, chosen);
    if (confirmed)
        ApplySpecificSettings(shown, chosen);
}

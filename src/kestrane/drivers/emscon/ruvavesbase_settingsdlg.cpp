// The tracker-specific settings dialogs of the emScon drivers: the AT9xx's
// "Ruvav Tracker Settings" and the AT40x's "Ruvav 4xx Tracker Settings",
// filled from what the driver and the tracker hold and applied after OK.
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves_4xx.h"

namespace {

// Moves each value between the record and the dialog's field, one way or the
// other; the dialog keeps a switch as 0 or 1.
struct Exchange {
    bool toDialog;
    template <class Field, class Value> void operator()(Field& field, Value& value) const {
        if (toDialog)
            field = static_cast<Field>(value);
        else
            value = static_cast<Value>(field);
    }
    void operator()(int& field, bool& value) const {
        if (toDialog)
            field = value ? 1 : 0;
        else
            value = field != 0;
    }
};

void ExchangeAT9xx(TkrSettingsDlg_RuvavES& dialog, EsTrackerSettings& chosen, bool toDialog) {
    const Exchange x{toDialog};
    x(dialog.admTolerance, chosen.admTolerance);
    x(dialog.admRetryTimeFrameMs, chosen.admRetryTimeFrameMs);
    x(dialog.admRetries, chosen.admRetries);
    x(dialog.useAdmForFrontBack, chosen.useAdmForFrontBack);
    x(dialog.laserTemperatureRange, chosen.laserTemperatureRange);
    x(dialog.camera, chosen.camera);
    x(dialog.nivel, chosen.nivel);
    x(dialog.weatherStation, chosen.weatherStation);
    x(dialog.beamBreak, chosen.beamBreak);
    x(dialog.homeExitDirection, chosen.homeCounterClockwise);
    x(dialog.parkHead, chosen.parkHead);
    x(dialog.measureWithNoTip, chosen.measureWithNoTip);
    x(dialog.spiralSearch, chosen.spiralSearch);
    x(dialog.trigger, chosen.trigger);
    x(dialog.externalMode, chosen.externalMode);
    x(dialog.minimalDelayMs, chosen.minimalDelayMs);
    x(dialog.clockTransition, chosen.clockTransition);
    x(dialog.startSignal, chosen.startSignal);
}

void ExchangeAT40x(TkrSettingsDlg_RuvavES_4xx& dialog, EsTrackerSettings& chosen, bool toDialog) {
    const Exchange x{toDialog};
    x(dialog.inclination, chosen.levelComp);
    x(dialog.powerLock, chosen.powerLock);
    x(dialog.tiltDetection, chosen.tiltDetection);
    x(dialog.camera, chosen.camera);
    x(dialog.weatherStation, chosen.weatherStation);
    x(dialog.sensorBatteryWarning, chosen.sensorBatteryWarning);
    x(dialog.controllerBatteryWarning, chosen.controllerBatteryWarning);
    x(dialog.powerLockMode, chosen.powerLockMode);
    x(dialog.outdoorMeasMode, chosen.outdoor);
}

// The AT9xx's dialog on the record; false when cancelled.
bool RunAT9xxDialog(RuvavESBase& driver, EsTrackerSettings& chosen) {
    TkrSettingsDlg_RuvavES dialog(&driver, &chosen.powerLockAvailable, &chosen.powerLock);
    ExchangeAT9xx(dialog, chosen, true);
    if (dialog.DoModal() != IDOK)
        return false;
    ExchangeAT9xx(dialog, chosen, false);
    return true;
}

// The AT40x's dialog on the record; false when cancelled.
bool RunAT40xDialog(RuvavESBase& driver, EsTrackerSettings& chosen) {
    TkrSettingsDlg_RuvavES_4xx dialog(&driver);
    ExchangeAT40x(dialog, chosen, true);
    if (dialog.DoModal() != IDOK)
        return false;
    ExchangeAT40x(dialog, chosen, false);
    return true;
}

} // namespace

void RuvavESBase::PopTrackerSpecificSettingsDlg() {
    const EsTrackerSettings shown = ReadSpecificSettings();
    EsTrackerSettings chosen = shown;
    const bool confirmed = m_profile.settingsHaveAdmParameters ? RunAT9xxDialog(*this, chosen)
                                                               : RunAT40xDialog(*this, chosen);
    if (confirmed)
        ApplySpecificSettings(shown, chosen);
}

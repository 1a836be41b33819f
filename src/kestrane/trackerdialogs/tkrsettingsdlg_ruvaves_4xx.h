#pragma once
// "Ruvav 4xx Tracker Settings": the AT40x trackers' inclination, PowerLock
// and its mode or the outdoor measure mode (by firmware), the battery
// warning levels and the remote's buttons.
#include "framework/ui/dialog.h"

class TrackerLowLevel;

class TkrSettingsDlg_RuvavES_4xx : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3056 };
    enum {
        IDC_CAMERA = 1210,
        IDC_OUTDOOR_MEAS_MODE = 3006,
        IDC_TILT_DETECTION = 3064,
        IDC_POWER_LOCK_INDOOR = 3103,
        IDC_POWER_LOCK_OUTDOOR_STANDARD = 3135,
        IDC_PROGRAM_BUTTONS = 3144,
        IDC_SENSOR_BATTERY_WARNING = 3170,
        IDC_POWER_LOCK = 3235,
        IDC_INCLINATION = 3246,
        IDC_WEATHER_STATION = 3247,
        IDC_CONTROLLER_BATTERY_WARNING = 3254,
        IDC_POWER_LOCK_OUTDOOR_LONG_RANGE = 3279,
        IDC_POWER_LOCK_MODE_GROUP = 3304,
        IDC_OUTDOOR_MODE_GROUP = 3305
    };

    explicit TkrSettingsDlg_RuvavES_4xx(TrackerLowLevel* driver, QWidget* parent = nullptr);

    int inclination = 0;
    int powerLock = 0;
    int tiltDetection = 0;
    int camera = 1;
    int weatherStation = 1;
    int sensorBatteryWarning = 0;     // per cent
    int controllerBatteryWarning = 0; // per cent
    // 0 indoor, 1 outdoor standard (<80 m), 2 outdoor long range (>80 m).
    int powerLockMode = 0;
    int outdoorMeasMode = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    TrackerLowLevel* m_driver;
};

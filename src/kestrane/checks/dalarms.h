#pragma once
// The modal "Alarms" dialog: the current readings of the alarm quantities,
// their limits and switches, and the levels of the discrete-point RMS
// monitor. The readings refresh every 1.5 s. Switching the level alarm on
// switches the tracker's level monitoring on at once; switching the
// part-temperature alarm on reads the part temperature.
//
// Limits are held in display units: temperatures and pressure in the current
// units, the levels in arc seconds (the edits show and take them in the
// level-angle display unit), the RMS levels in the current distance unit.
#include "framework/ui/dialog.h"

#include <QString>
#include <array>

class Alarms;
class QTimer;

class DAlarms : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3291;
    static constexpr int IDC_AIR_TEMP_LABEL = 3341;
    static constexpr int IDC_AIR_TEMP = 3314;
    static constexpr int IDC_AIR_TEMP_ON = 3064;
    static constexpr int IDC_AIR_TEMP_LOW = 3326;
    static constexpr int IDC_AIR_TEMP_HIGH = 3315;
    static constexpr int IDC_AIR_TEMP_UNIT = 3322;
    static constexpr int IDC_PRESSURE_LABEL = 3342;
    static constexpr int IDC_PRESSURE = 3316;
    static constexpr int IDC_PRESSURE_ON = 3065;
    static constexpr int IDC_PRESSURE_LOW = 3105;
    static constexpr int IDC_PRESSURE_HIGH = 3317;
    static constexpr int IDC_PRESSURE_UNIT = 3323;
    static constexpr int IDC_HUMIDITY = 3318;
    static constexpr int IDC_HUMIDITY_ON = 3066;
    static constexpr int IDC_HUMIDITY_LOW = 3106;
    static constexpr int IDC_HUMIDITY_HIGH = 3319;
    static constexpr int IDC_HUMIDITY_UNIT = 3324;
    static constexpr int IDC_PART_TEMP = 3320;
    static constexpr int IDC_PART_TEMP_ON = 3067;
    static constexpr int IDC_PART_TEMP_LOW = 3107;
    static constexpr int IDC_PART_TEMP_HIGH = 3321;
    static constexpr int IDC_PART_TEMP_UNIT = 3325;
    static constexpr int IDC_CONTROLLER_BATTERY_LABEL = 3331;
    static constexpr int IDC_CONTROLLER_BATTERY = 3328;
    static constexpr int IDC_CONTROLLER_BATTERY_ON = 3069;
    static constexpr int IDC_CONTROLLER_BATTERY_LOW = 3109;
    static constexpr int IDC_SENSOR_BATTERY_LABEL = 3332;
    static constexpr int IDC_SENSOR_BATTERY = 3327;
    static constexpr int IDC_SENSOR_BATTERY_ON = 3068;
    static constexpr int IDC_SENSOR_BATTERY_LOW = 3108;
    static constexpr int IDC_LEVEL_X_LABEL = 3338;
    static constexpr int IDC_LEVEL_X = 3330;
    static constexpr int IDC_LEVEL_X_ON = 3070;
    static constexpr int IDC_LEVEL_X_LOW = 3110;
    static constexpr int IDC_LEVEL_X_HIGH = 3333;
    static constexpr int IDC_LEVEL_X_UNIT = 3336;
    static constexpr int IDC_LEVEL_Y_LABEL = 3340;
    static constexpr int IDC_LEVEL_Y = 3339;
    static constexpr int IDC_LEVEL_Y_ON = 3071;
    static constexpr int IDC_LEVEL_Y_LOW = 3111;
    static constexpr int IDC_LEVEL_Y_HIGH = 3334;
    static constexpr int IDC_LEVEL_Y_UNIT = 3337;
    static constexpr int IDC_RMS_ON = 3072;
    static constexpr int IDC_RMS_WARNING = 3112;
    static constexpr int IDC_RMS_OUT = 3335;
    static constexpr int IDC_RMS_UNIT = 3344;
    static constexpr int IDC_LEVEL_STATE_LABEL = 3343;
    static constexpr int IDC_LEVEL_STATE = 3329;
    static constexpr int IDC_VALUE_HEADING = 3313;
    static constexpr int kRefreshTimer = 1025;

    // The limits, in their order here.
    enum Limit {
        airTemperatureLow,
        airTemperatureHigh,
        airPressureLow,
        airPressureHigh,
        humidityLow,
        humidityHigh,
        partTemperatureLow,
        partTemperatureHigh,
        levelXLow,
        levelXHigh,
        levelYLow,
        levelYHigh,
        controllerBatteryLow,
        sensorBatteryLow
    };
    static constexpr int kLimits = 14;
    // The switches, in their order here.
    enum Switch {
        airTemperatureOn,
        airPressureOn,
        humidityOn,
        partTemperatureOn,
        controllerBatteryOn,
        sensorBatteryOn,
        levelXOn,
        levelYOn,
        rmsMonitorOn
    };
    static constexpr int kSwitches = 9;

    // The alarms object is not owned and must outlive the dialog.
    DAlarms(Alarms* owner, int trackerType, QWidget* parent = nullptr);

    // Timer 1025 refreshes the readings.
    void OnTimer(int id);
    bool RefreshTimerRunning() const;
    // The text a number is shown with: narrowed to single precision,
    // rounded and written with the precision.
    QString FormatNumber(double value) const;

    // How many arc seconds one level-angle display unit holds, and its name;
    // degrees-minutes-seconds, which one number cannot hold, takes arc
    // seconds.
    static double ArcSecondsPerLevelUnit();
    static QString LevelUnitName();

    Alarms* owner;
    int trackerType;
    int precision = 0;
    std::array<double, kLimits> limits{};
    double warningLevel = 0.0;
    double outLevel = 0.0;
    std::array<int, kSwitches> switches{};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void RefreshReadings();
    void ShowLimits();
    void ApplyVisibility();
    // Enables the row's limit edits by its switch.
    void OnRowSwitch(Switch which, int lowId, int highId);
    void OnPartTemperature();
    void OnLevelX();
    void LevelXSwitched(bool opening);
    void WriteLevelLimit(int id, double arcSeconds);
    void ExchangeShown(DataExchange& dx, int id, double& value, double perUnit);
    // "%.*f" with the precision, rounded but not narrowed.
    QString PlainNumber(double value) const;

    QTimer* m_timer;
};

#pragma once
// "emScon 402 Status": whether the tracker is initialised, levelled and has
// its sensor battery, the laser processor's state and both battery levels,
// read from the driver every 3.5 s. The 403 and 401 windows are the same
// window on their own templates.
#include "kestrane/trackerdialogs/modelessstatusdlg.h"

class RuvavESBase;

class TkrStatusDlg_RuvavES_402 : public ModelessStatusDlg {
    Q_OBJECT

public:
    enum { IDD = 3292 };
    enum {
        IDC_CONTROLLER_BAR = 3131,
        IDC_SENSOR_BAR = 3132,
        IDC_SENSOR_TEXT = 3244,
        IDC_CONTROLLER_TEXT = 3245,
        IDC_INITIALIZED_YES = 3259,
        IDC_INITIALIZED_NO = 3260,
        IDC_LEVEL_NO = 3263,
        IDC_LEVEL_YES = 3264,
        IDC_SENSOR_BATTERY_YES = 3265,
        IDC_SENSOR_BATTERY_NO = 3266,
        IDC_LASER_STATE = 3358,
        IDC_INITIALIZE = 3346
    };
    static constexpr int kUpdatePeriodMs = 3500;

    TkrStatusDlg_RuvavES_402(RuvavESBase* driver, ModelessDialogTracker& tracker,
                             QWidget* parent = nullptr);

    // The text of a laser processor state, translated.
    static QString LaserStateText(int state);
    // A battery level's text: the value up to 100, "External" (110) or
    // "PoE" (120), else none.
    static QString BatteryText(int level);

protected:
    TkrStatusDlg_RuvavES_402(int idd, const QString& caption, const QString& persistKey,
                             int initializeId, RuvavESBase* driver, ModelessDialogTracker& tracker,
                             QWidget* parent);

    void Update() override;

private:
    void ShowBattery(int level, int textId, int barId);
    void OnInitialize();

    RuvavESBase* m_esDriver;
};

#pragma once
// "General Tracker Settings": the ADM search window, the action time-outs,
// the update rate while not measuring, the UDP stream, the stable trigger
// and homing at start-up. The opener fills the values in display units
// before the run and reads them after OK; the dialog converts nothing.
#include "framework/ui/dialog.h"

#include <QString>

class TrackerLowLevel;

class TkrSettingsDlg_General : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3007 };
    enum {
        IDC_RADIUS = 1206,
        IDC_RADIUS_UNITS = 1207,
        IDC_SEED_DISTANCE = 1208,
        IDC_SEED_DISTANCE_UNITS = 1209,
        IDC_ADM_TIMEOUT = 1148,
        IDC_GET_STATUS_TIMEOUT = 1149,
        IDC_GET_SYSTEM_INFO_TIMEOUT = 1150,
        IDC_READ_WEATHER_TIMEOUT = 1151,
        IDC_SET_WEATHER_TIMEOUT = 1152,
        IDC_STABLE_TIME = 1153,
        IDC_STABLE_SPACE = 1154,
        IDC_STABLE_SPACE_UNITS = 1155,
        IDC_TKR_SPECIFIC = 3017,
        IDC_HOME_AT_STARTUP = 3064,
        IDC_UPDATE_RATE = 3170,
        IDC_SEND_UPDATES = 3357,
        IDC_SEED_DISTANCE_LABEL = 3468,
        IDC_RADIUS_LABEL = 3469,
        IDC_WAIT_FOR_TARGET = 3472,
        IDC_ADM_GROUP = 3473,
        IDC_TIMEOUT_GROUP = 3474,
        IDC_UPDATE_GROUP = 3475,
        IDC_UDP_GROUP = 3476,
        IDC_STABLE_GROUP = 3477
    };

    // showSpecific above 0 shows the "Tkr Specific" button captioned
    // specificText, which opens the driver's own settings dialog.
    TkrSettingsDlg_General(TrackerLowLevel* driver, int showSpecific, const QString& specificText,
                           QWidget* parent = nullptr);

    double seedDistance = 0.0;
    double radius = 0.0;
    int admSearchTimeOut = 0;
    int waitForTarget = 0;
    double getStatusTimeOut = 0.0;
    double getSystemInfoTimeOut = 0.0;
    double readWeatherTimeOut = 0.0;
    double setWeatherTimeOut = 0.0;
    int homeAtStartUp = 0;
    double updateRate = 1.0;
    int sendUpdatesInUDPStream = 1;
    double stableTime = 0.0;
    double stableSpace = 0.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    TrackerLowLevel* m_driver;
    int m_showSpecific;
    QString m_specificText;
};

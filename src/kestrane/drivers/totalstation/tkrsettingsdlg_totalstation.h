#pragma once
// "Total Station Settings": the station's tilt compensator, angles-only
// measurement, ATR, the pause in two-face measurement, the laser pointer
// options and the PowerSearch, whose window the dialog reads from the
// station at the start and writes back on OK. "SVI Settings" edits the
// driver's SVI values in the shared SVI dialog.
#include "framework/ui/dialog.h"

class RuvavTotalStationLowLevel;

class TkrSettingsDlg_TotalStation : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3421 };
    enum {
        IDC_TILT_COMPENSATOR = 3422,
        IDC_POINT_AT_WITH_LASER = 3423,
        IDC_LASER_AFTER_TRACKING_LOSS = 3424,
        IDC_SWING = 3425,
        IDC_WINDOW_ENABLE = 3431,
        IDC_READ_SET_LEFT = 3432,
        IDC_READ_SET_RIGHT = 3433,
        IDC_HZ_LEFT = 3434,
        IDC_HZ_RIGHT = 3435,
        IDC_V_UPPER = 3436,
        IDC_V_LOWER = 3437,
        IDC_LOCK_FLY_MODE = 3438,
        IDC_SVI_SETTINGS = 3463,
        IDC_ANGLES_ONLY = 3465,
        IDC_PAUSE_DURING_TWO_FACE = 3466,
        IDC_ATR = 3467
    };

    explicit TkrSettingsDlg_TotalStation(RuvavTotalStationLowLevel* driver,
                                         QWidget* parent = nullptr);

    int tiltCompensator = 0;
    int anglesOnly = 0;
    int lockFlyMode = 0;
    int laserAfterTrackingLoss = 0;
    int pointAtWithLaser = 0;
    int pauseDuringTwoFace = 0;
    int swing = 0;
    int atr = 1;
    // The PowerSearch window's corners, degrees.
    double hzLeft = 0.0;
    double hzRight = 0.0;
    double vUpper = 0.0;
    double vLower = 0.0;
    int windowEnabled = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    bool HasPowerSearch() const;
    // The PowerSearch window the station holds, as the four corners.
    void ReadPowerSearchWindow();
    // The station's angles into one corner; a message box when unreadable.
    void ReadAndSetCorner(int horizontalId, double& horizontal, int verticalId, double& vertical);
    void EditSviSettings();

    RuvavTotalStationLowLevel* m_driver;
};

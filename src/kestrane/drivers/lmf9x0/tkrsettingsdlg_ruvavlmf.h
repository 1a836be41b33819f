#pragma once
// "LMF Tracker Settings": the AT960/930's line-scanner thinning and filters,
// the cloud names, and the buttons of the T-Probe, the line scanners and the
// scanner service's commands.
#include "framework/ui/dialog.h"

class RuvavLMFLowLevel;

class TkrSettingsDlg_RuvavLMF : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 284 };
    enum {
        IDC_AUTO_INCREMENT_CLOUD_NAME = 3064,
        IDC_TPROBE_BUTTONS = 3377,
        IDC_SCANNER_BUTTONS = 3404,
        IDC_MP_COMMANDS = 3407,
        IDC_THINNING_FACTOR = 3408,
        IDC_MAX_DISTANCE = 3409,
        IDC_MAX_DISTANCE_UNITS = 3410,
        IDC_MIN_ANGLE_UNITS = 3411,
        IDC_MAX_DISTANCE_LABEL = 3412,
        IDC_MIN_ANGLE_FILTER = 3413,
        IDC_MIN_ANGLE = 3414
    };

    explicit TkrSettingsDlg_RuvavLMF(RuvavLMFLowLevel* driver, QWidget* parent = nullptr);

    int autoIncrementCloudName = 0;
    int thinningFactor = 0;
    int minAngleFilter = 0;
    double minAngle = 0.0;    // degrees
    double maxDistance = 0.0; // display distance unit

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    // The minimum angle and the maximum distance count only with the filter.
    void EnableFilterValues();

    RuvavLMFLowLevel* m_driver;
};

#pragma once
// "Ruvav ATS": the ATS600's Tracker Pilot checks and compensations.
#include "kestrane/drivers/lmfcommon/lmfwizardmenu.h"

class RuvavLMFATSLowLevel;

class TkrOpChecksDlg_Ruvav_LMF_ATS : public LmfWizardMenu {
    Q_OBJECT
public:
    static constexpr int IDD = 3460;
    static constexpr int IDC_ADM_COMPENSATION = 3364;
    static constexpr int IDC_TWO_FACE = 3367;
    static constexpr int IDC_SCALE_BAR = 3368;
    static constexpr int IDC_ANGLE = 3370;
    static constexpr int IDC_ADM = 3371;
    static constexpr int IDC_ANGLE_COMPENSATION = 3374;
    static constexpr int IDC_SCAN_AXES = 3462;

    explicit TkrOpChecksDlg_Ruvav_LMF_ATS(RuvavLMFATSLowLevel* driver, QWidget* parent = nullptr);

    RuvavLMFATSLowLevel* driver;
};

#pragma once
// "Ruvav 9xx": the AT960/930's Tracker Pilot checks and compensations. The
// template hides and disables "Measurement 3D", "Measurement 6D", the
// checks' "Stylus" and both virtual-stylus buttons; "Measurement 6D" and
// the checks' "Stylus" start nothing.
#include "kestrane/drivers/lmfcommon/lmfwizardmenu.h"

class RuvavLMFLowLevel;

class TkrOpChecksDlg_Ruvav_LMF_9xx : public LmfWizardMenu {
    Q_OBJECT
public:
    static constexpr int IDD = 282;
    static constexpr int IDC_MEASUREMENT_3D = 3359;
    static constexpr int IDC_MEASUREMENT_6D = 3360;
    static constexpr int IDC_STYLUS_CHECK = 3361;
    static constexpr int IDC_PROBE = 3362;
    static constexpr int IDC_STYLUS = 3363;
    static constexpr int IDC_ADM_COMPENSATION = 3364;
    static constexpr int IDC_CREATE_VIRTUAL_STYLUS = 3365;
    static constexpr int IDC_EDIT_VIRTUAL_STYLUS = 3366;
    static constexpr int IDC_TWO_FACE = 3367;
    static constexpr int IDC_SCALE_BAR = 3368;
    static constexpr int IDC_TIP_CHECK = 3369;
    static constexpr int IDC_ANGLE = 3370;
    static constexpr int IDC_ADM = 3371;
    static constexpr int IDC_SHANK = 3372;
    static constexpr int IDC_TIP = 3373;
    static constexpr int IDC_ANGLE_COMPENSATION = 3374;

    explicit TkrOpChecksDlg_Ruvav_LMF_9xx(RuvavLMFLowLevel* driver, QWidget* parent = nullptr);

    RuvavLMFLowLevel* driver;
};

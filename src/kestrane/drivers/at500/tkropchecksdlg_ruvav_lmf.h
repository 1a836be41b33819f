#pragma once
// "Ruvav AT500": the AT500's Tracker Pilot field and sensor checks. Its
// "Probe" and "Tip Check" buttons start nothing.
#include "kestrane/drivers/lmfcommon/lmfwizardmenu.h"

class RuvavLMFBase;

class TkrOpChecksDlg_Ruvav_LMF : public LmfWizardMenu {
    Q_OBJECT
public:
    static constexpr int IDD = 3464;
    static constexpr int IDC_PROBE = 3362;
    static constexpr int IDC_TWO_FACE = 3367;
    static constexpr int IDC_SCALE_BAR = 3368;
    static constexpr int IDC_TIP_CHECK = 3369;
    static constexpr int IDC_ANGLE = 3370;
    static constexpr int IDC_ADM = 3371;

    explicit TkrOpChecksDlg_Ruvav_LMF(RuvavLMFBase* driver, QWidget* parent = nullptr);

    RuvavLMFBase* driver;
};

#pragma once
// "Ruvav 90x": the AT9xx's T-Mac Tracker Pilot checks and compensations.
#include "kestrane/trackerdialogs/tkropchecksmenu.h"

class RuvavESBase;

class TkrOpChecksDlg_Ruvav_ES_9xx : public TkrOpChecksMenu {
    Q_OBJECT
public:
    static constexpr int IDD = 3289;
    static constexpr int IDC_MEASUREMENT_3D = 3290;
    static constexpr int IDC_MEASUREMENT_6D = 3291;
    static constexpr int IDC_STYLUS_CHECK = 3292;
    static constexpr int IDC_STYLUS_COMPENSATION = 3293;
    static constexpr int IDC_SHANK = 3294;
    static constexpr int IDC_CREATE_VIRTUAL_STYLUS = 3295;
    static constexpr int IDC_EDIT_VIRTUAL_STYLUS = 3297;

    explicit TkrOpChecksDlg_Ruvav_ES_9xx(RuvavESBase* driver, QWidget* parent = nullptr);

    RuvavESBase* driver;
};

#pragma once
// "Ruvav 4xx": the AT40x trackers' Tracker Pilot checks and compensations.
// The tip wizards are offered only with a 6D reflector active.
#include "kestrane/trackerdialogs/tkropchecksmenu.h"

class TrackerLowLevel;

class TkrOpChecksDlg_Ruvav_ES_4xx : public TkrOpChecksMenu {
    Q_OBJECT
public:
    static constexpr int IDD = 3058;
    static constexpr int IDC_TWO_FACE_CHECK = 3250;
    static constexpr int IDC_ADM_CHECK = 3251;
    static constexpr int IDC_ANGLE_COMPENSATION = 3252;
    static constexpr int IDC_ADM_COMPENSATION = 3253;
    static constexpr int IDC_SCALE_BAR_CHECK = 3254;
    static constexpr int IDC_ANGLE_CHECK = 3255;
    static constexpr int IDC_TIP_CHECK = 3349;
    static constexpr int IDC_TIP_COMPENSATION = 3350;

    TkrOpChecksDlg_Ruvav_ES_4xx(TrackerLowLevel* driver, bool tipChecksAvailable,
                                QWidget* parent = nullptr);

    // The wizard buttons shown, in the menu's order.
    QList<int> WizardButtons() const;

    TrackerLowLevel* driver;
    bool tipChecksAvailable;

protected:
    bool OnInitDialog() override;

private:
    // Every wizard button is disabled while the wizard runs, so no second
    // one starts from the pause before it.
    void RunWizard(void (TrackerLowLevel::*wizard)());
};

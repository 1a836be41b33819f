/*
 * Fills a two-column menu from the kWizards table, where each row pairs a button with the driver
 * member function it starts. The buttons share one path, RunWizard, which disables them, pauses,
 * calls the driver and enables them again. Rows marked tip depend on tipChecksAvailable, which
 * both OnInitDialog and WizardButtons read.
 */
#include "kestrane/trackerdialogs/tkropchecksdlg_ruvav_es_4xx.h"

#include "framework/waits.h"
#include "kestrane/core/trackerlowlevel.h"

namespace {

// These ids follow the order of the titles passed to AddGroups: 100 is the Checks column, 101 the
// Compensations column.
constexpr int kChecks = TkrOpChecksMenu::kFirstGroup;
constexpr int kCompensations = TkrOpChecksMenu::kFirstGroup + 1;
constexpr double kPauseBeforeWizard = 0.5; // seconds

struct Wizard {
    TkrOpChecksMenu::Button button;
    void (TrackerLowLevel::*run)();
    bool tip;
};

// Within a group the row order here is the order on screen, since AddWizardButton puts each button
// below the one before. A new tip wizard also needs its own ShowItem line in OnInitDialog.
const Wizard kWizards[] = {
    {{TkrOpChecksDlg_Ruvav_ES_4xx::IDC_TWO_FACE_CHECK, "Two Face Check", kChecks},
     &TrackerLowLevel::TPWizardTwoFaceCheck,
     false},
    {{TkrOpChecksDlg_Ruvav_ES_4xx::IDC_SCALE_BAR_CHECK, "ScaleBar Check", kChecks},
     &TrackerLowLevel::TPWizardScaleBarCheck,
     false},
    {{TkrOpChecksDlg_Ruvav_ES_4xx::IDC_ANGLE_CHECK, "Angle Check", kChecks},
     &TrackerLowLevel::TPWizardAngleCheck,
     false},
    {{TkrOpChecksDlg_Ruvav_ES_4xx::IDC_ADM_CHECK, "ADM Check", kChecks},
     &TrackerLowLevel::TPWizardADMCheck,
     false},
    {{TkrOpChecksDlg_Ruvav_ES_4xx::IDC_TIP_CHECK, "Tip Check", kChecks},
     &TrackerLowLevel::TPWizardTipCheck,
     true},
    {{TkrOpChecksDlg_Ruvav_ES_4xx::IDC_ADM_COMPENSATION, "ADM Compensation", kCompensations},
     &TrackerLowLevel::TPWizardAdmCompensation,
     false},
    {{TkrOpChecksDlg_Ruvav_ES_4xx::IDC_ANGLE_COMPENSATION, "Angle Compensation", kCompensations},
     &TrackerLowLevel::TPWizardAngleCompensation,
     false},
    {{TkrOpChecksDlg_Ruvav_ES_4xx::IDC_TIP_COMPENSATION, "Tip Compensation", kCompensations},
     &TrackerLowLevel::TPWizardTipCompensation,
     true},
};

} // namespace

TkrOpChecksDlg_Ruvav_ES_4xx::TkrOpChecksDlg_Ruvav_ES_4xx(TrackerLowLevel* driver,
                                                         bool tipChecksAvailable, QWidget* parent)
    : TkrOpChecksMenu(IDD, QStringLiteral("Ruvav 4xx"),
                      QStringLiteral("kestrane_TkrOpChecksDlg_Ruvav_ES_4xx"), parent),
      driver(driver), tipChecksAvailable(tipChecksAvailable) {
    AddGroups({QStringLiteral("Checks"), QStringLiteral("Compensations")});
    for (const Wizard& wizard : kWizards)
        AddWizardButton(wizard.button, [this, run = wizard.run] { RunWizard(run); });
}

QList<int> TkrOpChecksDlg_Ruvav_ES_4xx::WizardButtons() const {
    QList<int> ids;
    for (const Wizard& wizard : kWizards) {
        // With tip checks available this gives all 8 ids, without them 6.
        if (!wizard.tip || tipChecksAvailable)
            ids.append(wizard.button.id);
    }
    return ids;
}

bool TkrOpChecksDlg_Ruvav_ES_4xx::OnInitDialog() {
    TkrOpChecksMenu::OnInitDialog();
    ShowItem(IDC_TIP_CHECK, tipChecksAvailable);
    ShowItem(IDC_TIP_COMPENSATION, tipChecksAvailable);
    return true;
}

void TkrOpChecksDlg_Ruvav_ES_4xx::RunWizard(void (TrackerLowLevel::*wizard)()) {
    // Taken once, so the ids enabled at the end are the same ones disabled here, even if
    // tipChecksAvailable changes while the wizard runs.
    const QList<int> buttons = WizardButtons();
    for (const int id : buttons)
        EnableItem(id, false);
    // Draws the dialog at once instead of waiting for the event loop, ahead of the pause and the
    // wizard.
    repaint();
    Delay(kPauseBeforeWizard, 1);
    if (driver)
        (driver->*wizard)();
    for (const int id : buttons)
        EnableItem(id, true);
}

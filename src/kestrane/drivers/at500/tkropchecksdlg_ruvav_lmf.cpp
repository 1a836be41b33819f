#include "kestrane/drivers/at500/tkropchecksdlg_ruvav_lmf.h"

#include "kestrane/drivers/at500/ruvavlmfbase.h"

namespace {

constexpr int kFieldChecks = TkrOpChecksMenu::kFirstGroup;
constexpr int kSensorChecks = TkrOpChecksMenu::kFirstGroup + 1;

struct Wizard {
    TkrOpChecksMenu::Button button;
    void (RuvavLMFBase::*run)(bool quiet); // null: no action
};

constexpr Wizard kWizards[] = {
    {{TkrOpChecksDlg_Ruvav_LMF::IDC_TWO_FACE, "Two Face", kFieldChecks},
     &RuvavLMFBase::RunTwoFaceCheckWizard},
    {{TkrOpChecksDlg_Ruvav_LMF::IDC_SCALE_BAR, "Scale Bar", kFieldChecks},
     &RuvavLMFBase::RunScaleBarCheckWizard},
    {{TkrOpChecksDlg_Ruvav_LMF::IDC_PROBE, "Probe", kFieldChecks}, nullptr},
    {{TkrOpChecksDlg_Ruvav_LMF::IDC_TIP_CHECK, "Tip Check", kFieldChecks}, nullptr},
    {{TkrOpChecksDlg_Ruvav_LMF::IDC_ANGLE, "Angle", kSensorChecks},
     &RuvavLMFBase::RunAngleCheckWizard},
    {{TkrOpChecksDlg_Ruvav_LMF::IDC_ADM, "ADM", kSensorChecks}, &RuvavLMFBase::RunADMCheckWizard},
};

} // namespace

TkrOpChecksDlg_Ruvav_LMF::TkrOpChecksDlg_Ruvav_LMF(RuvavLMFBase* driver, QWidget* parent)
    : TkrOpChecksMenu(IDD, QStringLiteral("Ruvav AT500"),
                      QStringLiteral("kestrane_TkrOpChecksDlg_Ruvav_LMF"), parent),
      driver(driver) {
    AddGroups({QStringLiteral("Field Checks"), QStringLiteral("Sensor Checks"),
               QStringLiteral("Compensations")});
    for (const Wizard& wizard : kWizards)
        AddLauncherButton(wizard.button, driver, wizard.run);
}

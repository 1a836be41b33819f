#include "kestrane/drivers/ats/tkropchecksdlg_ruvav_lmf_ats.h"

#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"

namespace {

constexpr int kFieldChecks = TkrOpChecksMenu::kFirstGroup;
constexpr int kSensorChecks = TkrOpChecksMenu::kFirstGroup + 1;
constexpr int kCompensations = TkrOpChecksMenu::kFirstGroup + 2;

struct Wizard {
    TkrOpChecksMenu::Button button;
    void (RuvavLMFATSLowLevel::*run)(bool quiet);
};

constexpr Wizard kWizards[] = {
    {{TkrOpChecksDlg_Ruvav_LMF_ATS::IDC_TWO_FACE, "Two Face", kFieldChecks},
     &RuvavLMFATSLowLevel::RunTwoFaceCheckWizard},
    {{TkrOpChecksDlg_Ruvav_LMF_ATS::IDC_SCALE_BAR, "Scale Bar", kFieldChecks},
     &RuvavLMFATSLowLevel::RunScaleBarCheckWizard},
    {{TkrOpChecksDlg_Ruvav_LMF_ATS::IDC_ANGLE, "Angle", kSensorChecks},
     &RuvavLMFATSLowLevel::RunAngleCheckWizard},
    {{TkrOpChecksDlg_Ruvav_LMF_ATS::IDC_ADM, "ADM", kSensorChecks},
     &RuvavLMFATSLowLevel::RunADMCheckWizard},
    {{TkrOpChecksDlg_Ruvav_LMF_ATS::IDC_SCAN_AXES, "Scan Axes", kCompensations},
     &RuvavLMFATSLowLevel::RunScanAxesCompensationWizard},
    {{TkrOpChecksDlg_Ruvav_LMF_ATS::IDC_ANGLE_COMPENSATION, "Angle", kCompensations},
     &RuvavLMFATSLowLevel::RunAngleCompensationWizard},
    {{TkrOpChecksDlg_Ruvav_LMF_ATS::IDC_ADM_COMPENSATION, "ADM", kCompensations},
     &RuvavLMFATSLowLevel::RunAdmCompensationWizard},
};

} // namespace

TkrOpChecksDlg_Ruvav_LMF_ATS::TkrOpChecksDlg_Ruvav_LMF_ATS(RuvavLMFATSLowLevel* driver,
                                                           QWidget* parent)
    : TkrOpChecksMenu(IDD, QStringLiteral("Ruvav ATS"),
                      QStringLiteral("kestrane_TkrOpChecksDlg_Ruvav_LMF_ATS"), parent),
      driver(driver) {
    AddGroups({QStringLiteral("Field Checks"), QStringLiteral("Sensor Checks"),
               QStringLiteral("Compensations")});
    for (const Wizard& wizard : kWizards)
        AddLauncherButton(wizard.button, driver, wizard.run);
}

#include "kestrane/drivers/lmf9x0/tkropchecksdlg_ruvav_lmf_9xx.h"

#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"

namespace {

constexpr int kFieldChecks = TkrOpChecksMenu::kFirstGroup;
constexpr int kSensorChecks = TkrOpChecksMenu::kFirstGroup + 1;
constexpr int kCompensations = TkrOpChecksMenu::kFirstGroup + 2;

using Dlg = TkrOpChecksDlg_Ruvav_LMF_9xx;

struct Wizard {
    TkrOpChecksMenu::Button button;
    void (RuvavLMFLowLevel::*run)(bool quiet); // null: no action
    bool hidden;                               // hidden and disabled by the template
};

constexpr Wizard kWizards[] = {
    {{Dlg::IDC_TWO_FACE, "Two Face", kFieldChecks},
     &RuvavLMFLowLevel::RunTwoFaceCheckWizard,
     false},
    {{Dlg::IDC_SCALE_BAR, "Scale Bar", kFieldChecks},
     &RuvavLMFLowLevel::RunScaleBarCheckWizard,
     false},
    {{Dlg::IDC_TIP_CHECK, "Tip Check", kFieldChecks}, &RuvavLMFLowLevel::RunTipCheckWizard, false},
    {{Dlg::IDC_PROBE, "Probe", kFieldChecks}, &RuvavLMFLowLevel::RunProbeCheckWizard, false},
    {{Dlg::IDC_MEASUREMENT_3D, "Measurement 3D", kFieldChecks},
     &RuvavLMFLowLevel::RunMeasurementCheck3DWizard,
     true},
    {{Dlg::IDC_MEASUREMENT_6D, "Measurement 6D", kFieldChecks}, nullptr, true},
    {{Dlg::IDC_STYLUS_CHECK, "Stylus", kFieldChecks}, nullptr, true},
    {{Dlg::IDC_ANGLE, "Angle", kSensorChecks}, &RuvavLMFLowLevel::RunAngleCheckWizard, false},
    {{Dlg::IDC_ADM, "ADM", kSensorChecks}, &RuvavLMFLowLevel::RunADMCheckWizard, false},
    {{Dlg::IDC_TIP, "Tip", kCompensations}, &RuvavLMFLowLevel::RunTipCompensationWizard, false},
    {{Dlg::IDC_ANGLE_COMPENSATION, "Angle", kCompensations},
     &RuvavLMFLowLevel::RunAngleCompensationWizard,
     false},
    {{Dlg::IDC_ADM_COMPENSATION, "ADM", kCompensations},
     &RuvavLMFLowLevel::RunAdmCompensationWizard,
     false},
    {{Dlg::IDC_STYLUS, "Stylus", kCompensations},
     &RuvavLMFLowLevel::RunStylusCompensationWizard,
     false},
    {{Dlg::IDC_SHANK, "Shank", kCompensations},
     &RuvavLMFLowLevel::RunShankCompensationWizard,
     false},
    {{Dlg::IDC_CREATE_VIRTUAL_STYLUS, "Create Virt. Stylus", kCompensations},
     &RuvavLMFLowLevel::RunCreateVirtualStylusWizard,
     true},
    {{Dlg::IDC_EDIT_VIRTUAL_STYLUS, "Edit Virt. Stylus", kCompensations},
     &RuvavLMFLowLevel::RunEditVirtualStylusWizard,
     true},
};

} // namespace

TkrOpChecksDlg_Ruvav_LMF_9xx::TkrOpChecksDlg_Ruvav_LMF_9xx(RuvavLMFLowLevel* driver,
                                                           QWidget* parent)
    : TkrOpChecksMenu(IDD, QStringLiteral("Ruvav 9xx"),
                      QStringLiteral("kestrane_TkrOpChecksDlg_Ruvav_LMF_9xx"), parent),
      driver(driver) {
    AddGroups({QStringLiteral("Field Checks"), QStringLiteral("Sensor Checks"),
               QStringLiteral("Compensations")});
    for (const Wizard& wizard : kWizards) {
        AddLauncherButton(wizard.button, driver, wizard.run);
        if (wizard.hidden) {
            ShowItem(wizard.button.id, false);
            EnableItem(wizard.button.id, false);
        }
    }
}

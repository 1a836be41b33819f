#include "kestrane/drivers/lmf9x0/tkropchecksdlg_ruvav_lmf_9xx.h"

#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"

namespace {

constexpr int kFieldChecks = TkrOpChecksMenu::kFirstGroup;
constexpr int kSensorChecks = TkrOpChecksMenu::kFirstGroup + 1;
constexpr int kCompensations = TkrOpChecksMenu::kFirstGroup + 2;

using Dlg = TkrOpChecksDlg_Ruvav_LMF_9xx;

constexpr LmfWizardButton kButtons[] = {
    {{Dlg::IDC_TWO_FACE, "Two Face", kFieldChecks}, &kLmfTwoFaceCheck},
    {{Dlg::IDC_SCALE_BAR, "Scale Bar", kFieldChecks}, &kLmfScaleBarCheck},
    {{Dlg::IDC_TIP_CHECK, "Tip Check", kFieldChecks}, &kLmfTipCheck},
    {{Dlg::IDC_PROBE, "Probe", kFieldChecks}, &kLmfProbeCheck},
    {{Dlg::IDC_MEASUREMENT_3D, "Measurement 3D", kFieldChecks}, &kLmfMeasurementCheck3D, true},
    {{Dlg::IDC_MEASUREMENT_6D, "Measurement 6D", kFieldChecks}, nullptr, true},
    {{Dlg::IDC_STYLUS_CHECK, "Stylus", kFieldChecks}, nullptr, true},
    {{Dlg::IDC_ANGLE, "Angle", kSensorChecks}, &kLmfAngleCheck},
    {{Dlg::IDC_ADM, "ADM", kSensorChecks}, &kLmfADMCheck},
    {{Dlg::IDC_TIP, "Tip", kCompensations}, &kLmfTipCompensation},
    {{Dlg::IDC_ANGLE_COMPENSATION, "Angle", kCompensations}, &kLmfAngleCompensation},
    {{Dlg::IDC_ADM_COMPENSATION, "ADM", kCompensations}, &kLmfAdmCompensation},
    {{Dlg::IDC_STYLUS, "Stylus", kCompensations}, &kLmfStylusCompensation},
    {{Dlg::IDC_SHANK, "Shank", kCompensations}, &kLmfShankCompensation},
    {{Dlg::IDC_CREATE_VIRTUAL_STYLUS, "Create Virt. Stylus", kCompensations},
     &kLmfCreateVirtualStylus,
     true},
    {{Dlg::IDC_EDIT_VIRTUAL_STYLUS, "Edit Virt. Stylus", kCompensations},
     &kLmfEditVirtualStylus,
     true},
};

} // namespace

TkrOpChecksDlg_Ruvav_LMF_9xx::TkrOpChecksDlg_Ruvav_LMF_9xx(RuvavLMFLowLevel* driver,
                                                           QWidget* parent)
    : LmfWizardMenu(IDD, QStringLiteral("Ruvav 9xx"),
                    QStringLiteral("kestrane_TkrOpChecksDlg_Ruvav_LMF_9xx"), parent),
      driver(driver) {
    AddGroups({QStringLiteral("Field Checks"), QStringLiteral("Sensor Checks"),
               QStringLiteral("Compensations")});
    AddWizardButtons(driver, kButtons);
}

#include "kestrane/drivers/ats/tkropchecksdlg_ruvav_lmf_ats.h"

#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"

namespace {

constexpr int kFieldChecks = TkrOpChecksMenu::kFirstGroup;
constexpr int kSensorChecks = TkrOpChecksMenu::kFirstGroup + 1;
constexpr int kCompensations = TkrOpChecksMenu::kFirstGroup + 2;

using Dlg = TkrOpChecksDlg_Ruvav_LMF_ATS;

constexpr LmfWizardButton kButtons[] = {
    {{Dlg::IDC_TWO_FACE, "Two Face", kFieldChecks}, &kLmfTwoFaceCheck},
    {{Dlg::IDC_SCALE_BAR, "Scale Bar", kFieldChecks}, &kLmfScaleBarCheck},
    {{Dlg::IDC_ANGLE, "Angle", kSensorChecks}, &kLmfAngleCheck},
    {{Dlg::IDC_ADM, "ADM", kSensorChecks}, &kLmfADMCheck},
    {{Dlg::IDC_SCAN_AXES, "Scan Axes", kCompensations}, &kLmfScanAxesCompensation},
    {{Dlg::IDC_ANGLE_COMPENSATION, "Angle", kCompensations}, &kLmfAngleCompensation},
    {{Dlg::IDC_ADM_COMPENSATION, "ADM", kCompensations}, &kLmfAdmCompensation},
};

} // namespace

TkrOpChecksDlg_Ruvav_LMF_ATS::TkrOpChecksDlg_Ruvav_LMF_ATS(RuvavLMFATSLowLevel* driver,
                                                           QWidget* parent)
    : LmfWizardMenu(IDD, QStringLiteral("Ruvav ATS"),
                    QStringLiteral("kestrane_TkrOpChecksDlg_Ruvav_LMF_ATS"), parent),
      driver(driver) {
    AddGroups({QStringLiteral("Field Checks"), QStringLiteral("Sensor Checks"),
               QStringLiteral("Compensations")});
    AddWizardButtons(driver, kButtons);
}

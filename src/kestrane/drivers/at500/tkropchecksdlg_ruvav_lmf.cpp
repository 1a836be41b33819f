/*
 * Builds the AT500's check dialog from a table that gives each button its caption, its group and
 * the wizard it runs.
 */
#include "kestrane/drivers/at500/tkropchecksdlg_ruvav_lmf.h"

#include "kestrane/drivers/at500/ruvavlmfbase.h"

namespace {

constexpr int kFieldChecks = TkrOpChecksMenu::kFirstGroup;
constexpr int kSensorChecks = TkrOpChecksMenu::kFirstGroup + 1;

using Dlg = TkrOpChecksDlg_Ruvav_LMF;

constexpr LmfWizardButton kButtons[] = {
    {{Dlg::IDC_TWO_FACE, "Two Face", kFieldChecks}, &kLmfTwoFaceCheck},
    {{Dlg::IDC_SCALE_BAR, "Scale Bar", kFieldChecks}, &kLmfScaleBarCheck},
    {{Dlg::IDC_PROBE, "Probe", kFieldChecks}, nullptr},
    {{Dlg::IDC_TIP_CHECK, "Tip Check", kFieldChecks}, nullptr},
    {{Dlg::IDC_ANGLE, "Angle", kSensorChecks}, &kLmfAngleCheck},
    {{Dlg::IDC_ADM, "ADM", kSensorChecks}, &kLmfADMCheck},
};

} // namespace

TkrOpChecksDlg_Ruvav_LMF::TkrOpChecksDlg_Ruvav_LMF(RuvavLMFBase* driver, QWidget* parent)
    : LmfWizardMenu(IDD, QStringLiteral("Ruvav AT500"),
                    QStringLiteral("kestrane_TkrOpChecksDlg_Ruvav_LMF"), parent),
      driver(driver) {
    // The order must match kFieldChecks and kSensorChecks, which pick the first and the second
    // group by position. No button in the table belongs to the third. The groups are added before
    // the buttons that refer to them.
    AddGroups({QStringLiteral("Field Checks"), QStringLiteral("Sensor Checks"),
               QStringLiteral("Compensations")});
    AddWizardButtons(driver, kButtons);
}

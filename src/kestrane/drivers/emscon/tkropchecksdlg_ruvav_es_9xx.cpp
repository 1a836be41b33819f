#include "kestrane/drivers/emscon/tkropchecksdlg_ruvav_es_9xx.h"

#include "kestrane/drivers/emscon/ruvavesbase.h"

namespace {

constexpr int kChecks = TkrOpChecksMenu::kFirstGroup;
constexpr int kCompensations = TkrOpChecksMenu::kFirstGroup + 1;

// Each button with the T-Mac wizard it runs, by the driver's numbering.
struct Wizard {
    TkrOpChecksMenu::Button button;
    int which;
};

constexpr Wizard kWizards[] = {
    {{TkrOpChecksDlg_Ruvav_ES_9xx::IDC_MEASUREMENT_3D, "Measurement 3D", kChecks}, 0},
    {{TkrOpChecksDlg_Ruvav_ES_9xx::IDC_MEASUREMENT_6D, "Measurement 6D", kChecks}, 1},
    {{TkrOpChecksDlg_Ruvav_ES_9xx::IDC_STYLUS_CHECK, "Stylus", kChecks}, 2},
    {{TkrOpChecksDlg_Ruvav_ES_9xx::IDC_STYLUS_COMPENSATION, "Stylus", kCompensations}, 3},
    {{TkrOpChecksDlg_Ruvav_ES_9xx::IDC_SHANK, "Shank", kCompensations}, 4},
    {{TkrOpChecksDlg_Ruvav_ES_9xx::IDC_CREATE_VIRTUAL_STYLUS, "Create Virt. Stylus",
      kCompensations},
     5},
    {{TkrOpChecksDlg_Ruvav_ES_9xx::IDC_EDIT_VIRTUAL_STYLUS, "Edit Virt. Stylus", kCompensations},
     6},
};

} // namespace

TkrOpChecksDlg_Ruvav_ES_9xx::TkrOpChecksDlg_Ruvav_ES_9xx(RuvavESBase* driver, QWidget* parent)
    : TkrOpChecksMenu(IDD, QStringLiteral("Ruvav 90x"),
                      QStringLiteral("kestrane_TkrOpChecksDlg_Ruvav_ES_9xx"), parent),
      driver(driver) {
    AddGroups({QStringLiteral("Checks"), QStringLiteral("Compensations")});
    for (const Wizard& wizard : kWizards) {
        AddWizardButton(wizard.button, [this, which = wizard.which] {
            if (this->driver)
                this->driver->RunTMacWizard(which, false);
        });
    }
}

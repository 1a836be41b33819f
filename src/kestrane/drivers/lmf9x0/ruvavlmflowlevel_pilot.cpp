// The AT960/930's Tracker Pilot: the check run that finds the program, and
// the check and compensation wizards the check dialog's buttons run.
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmf9x0/tkropchecksdlg_ruvav_lmf_9xx.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"
#include "ulvo/dlgfontcode.h"

namespace {

constexpr const char* kTrackerPilotKey = "SOFTWARE\\TrackerPilotAT960";

// The wizards report only through their result codes; the boundary keeps a
// failure of the launch itself inside the driver.
void RunWizard(RuvavLMFLowLevel& driver, const LmfWizard& wizard, bool quiet) {
    AtHandlerBoundary(QString::fromLatin1(wizard.name), [&] {
        RunLmfWizard(driver, wizard, driver.trackerPilotPath, quiet,
                     [&](int code, const QString& name, bool beQuiet) {
                         driver.ShowTPIErrorDescription(code, name, beQuiet);
                     });
    });
}

} // namespace

bool RuvavLMFLowLevel::TrackerSpecificOpChecks_Cals() {
    if (!LmfGuardPasses())
        return false;
    return RunTrackerPilotChecks();
}

bool RuvavLMFLowLevel::RunTrackerPilotChecks() {
    if (!LmfGuardPasses())
        return false;
    return RunLmfTrackerPilotChecks(*this, kTrackerPilotKey, trackerPilotPath, [this] {
        TkrOpChecksDlg_Ruvav_LMF_9xx menu(this);
        DlgFontCode::PreModalWithFont(&menu);
        menu.DoModal();
    });
}

void RuvavLMFLowLevel::RunTwoFaceCheckWizard(bool quiet) {
    RunWizard(*this, kLmfTwoFaceCheck, quiet);
}

void RuvavLMFLowLevel::RunScaleBarCheckWizard(bool quiet) {
    RunWizard(*this, kLmfScaleBarCheck, quiet);
}

void RuvavLMFLowLevel::RunAngleCheckWizard(bool quiet) {
    RunWizard(*this, kLmfAngleCheck, quiet);
}

void RuvavLMFLowLevel::RunADMCheckWizard(bool quiet) {
    RunWizard(*this, kLmfADMCheck, quiet);
}

void RuvavLMFLowLevel::RunTipCheckWizard(bool quiet) {
    RunWizard(*this, kLmfTipCheck, quiet);
}

void RuvavLMFLowLevel::RunProbeCheckWizard(bool quiet) {
    RunWizard(*this, kLmfProbeCheck, quiet);
}

void RuvavLMFLowLevel::RunMeasurementCheck3DWizard(bool quiet) {
    RunWizard(*this, kLmfMeasurementCheck3D, quiet);
}

void RuvavLMFLowLevel::RunAdmCompensationWizard(bool quiet) {
    RunWizard(*this, kLmfAdmCompensation, quiet);
}

void RuvavLMFLowLevel::RunAngleCompensationWizard(bool quiet) {
    RunWizard(*this, kLmfAngleCompensation, quiet);
}

void RuvavLMFLowLevel::RunTipCompensationWizard(bool quiet) {
    RunWizard(*this, kLmfTipCompensation, quiet);
}

void RuvavLMFLowLevel::RunStylusCompensationWizard(bool quiet) {
    RunWizard(*this, kLmfStylusCompensation, quiet);
}

void RuvavLMFLowLevel::RunShankCompensationWizard(bool quiet) {
    RunWizard(*this, kLmfShankCompensation, quiet);
}

void RuvavLMFLowLevel::RunCreateVirtualStylusWizard(bool quiet) {
    RunWizard(*this, kLmfCreateVirtualStylus, quiet);
}

void RuvavLMFLowLevel::RunEditVirtualStylusWizard(bool quiet) {
    RunWizard(*this, kLmfEditVirtualStylus, quiet);
}

// The four Tracker Pilot check wizards the LMF base runs from its check
// dialog, each with the path the check run read.
#include "kestrane/drivers/at500/ruvavlmfbase.h"
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"

namespace {

void RunGuardedWizard(RuvavLMFBase& driver, const LmfWizard& wizard, bool quiet) {
    RunGuardedLmfWizard(driver, driver.m_pTracker, wizard, driver.m_strTrackerPilotPath, quiet,
                        [&](int code, const QString& name, bool beQuiet) {
                            driver.ShowTPIErrorDescription(code, name, beQuiet);
                        });
}

} // namespace

void RuvavLMFBase::RunADMCheckWizard(bool quiet) {
    RunGuardedWizard(*this, kLmfADMCheck, quiet);
}

void RuvavLMFBase::RunAngleCheckWizard(bool quiet) {
    RunGuardedWizard(*this, kLmfAngleCheck, quiet);
}

void RuvavLMFBase::RunScaleBarCheckWizard(bool quiet) {
    RunGuardedWizard(*this, kLmfScaleBarCheck, quiet);
}

void RuvavLMFBase::RunTwoFaceCheckWizard(bool quiet) {
    RunGuardedWizard(*this, kLmfTwoFaceCheck, quiet);
}

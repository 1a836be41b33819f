// The AT960/930's Tracker Pilot: the check run that finds the program, and
// the check and compensation wizards the check dialog's buttons run.
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmf9x0/tkropchecksdlg_ruvav_lmf_9xx.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"
#include "ulvo/dlgfontcode.h"

namespace {

constexpr const char* kTrackerPilotKey = "SOFTWARE\\TrackerPilotAT960";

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

// The wizards report only through their result codes.
void RuvavLMFLowLevel::RunWizard(const LmfWizard& wizard, bool quiet) {
    AtHandlerBoundary(QString::fromLatin1(wizard.name), [&] {
        RunLmfWizard(*this, wizard, trackerPilotPath, quiet,
                     [this](int code, const QString& name, bool beQuiet) {
                         ShowTPIErrorDescription(code, name, beQuiet);
                     });
    });
}

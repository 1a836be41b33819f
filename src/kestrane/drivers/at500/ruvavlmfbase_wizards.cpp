// The Tracker Pilot wizards the LMF base runs from its check dialog, each
// with the path the check run read.
#include "kestrane/drivers/at500/ruvavlmfbase.h"
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"

void RuvavLMFBase::RunWizard(const LmfWizard& wizard, bool quiet) {
    RunGuardedLmfWizard(*this, m_pTracker, wizard, m_strTrackerPilotPath, quiet,
                        [this](int code, const QString& name, bool beQuiet) {
                            ShowTPIErrorDescription(code, name, beQuiet);
                        });
}

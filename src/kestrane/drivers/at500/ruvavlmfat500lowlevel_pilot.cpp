// The AT500's Tracker Pilot check run.
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"

namespace {

constexpr const char* kTrackerPilotKey = "SOFTWARE\\TrackerPilotAT5xx";

} // namespace

bool RuvavLMFAT500LowLevel::TrackerSpecificOpChecks_Cals() {
    if (!m_pTracker)
        return false;
    return RunTrackerPilotChecks();
}

bool RuvavLMFAT500LowLevel::RunTrackerPilotChecks() {
    return RunLmfTrackerPilotChecks(*this, kTrackerPilotKey, m_strTrackerPilotPath,
                                    "TkrOpChecksDlg_Ruvav_LMF");
}

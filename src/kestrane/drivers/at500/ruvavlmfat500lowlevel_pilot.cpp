// The AT500's Tracker Pilot check run: the tracker let go for the check
// menu's wizards and started again.
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/at500/tkropchecksdlg_ruvav_lmf.h"
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"
#include "ulvo/dlgfontcode.h"

namespace {

constexpr const char* kTrackerPilotKey = "SOFTWARE\\TrackerPilotAT5xx";

} // namespace

bool RuvavLMFAT500LowLevel::TrackerSpecificOpChecks_Cals() {
    if (!m_pTracker)
        return false;
    return RunTrackerPilotChecks();
}

bool RuvavLMFAT500LowLevel::RunTrackerPilotChecks() {
    return RunLmfTrackerPilotChecks(*this, kTrackerPilotKey, m_strTrackerPilotPath, [this] {
        TkrOpChecksDlg_Ruvav_LMF menu(this);
        DlgFontCode::PreModalWithFont(&menu);
        menu.DoModal();
    });
}

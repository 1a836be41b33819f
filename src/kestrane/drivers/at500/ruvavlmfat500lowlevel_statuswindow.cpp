/*
 * Opens the AT500's single-battery status window if a tracker is present and no such window is
 * already up.
 */
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_singlebattery.h"
#include "ulvo/ulvolang.h"

void RuvavLMFAT500LowLevel::DisplayTkrStatus() {
    if (!m_pTracker || m_StatusDlgTracker.IsAlreadyPopped(true))
        return;
    (new TkrStatusDlg_SingleBattery(Tr("Ruvav AT500 Status"), this, m_StatusDlgTracker))->Open();
}

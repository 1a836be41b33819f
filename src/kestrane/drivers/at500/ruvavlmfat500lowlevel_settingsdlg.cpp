// The AT500's own settings dialog: the remote's buttons, no values.
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfat500.h"

void RuvavLMFAT500LowLevel::PopTrackerSpecificSettingsDlg() {
    TkrSettingsDlg_RuvavLMFAT500 dialog(this);
    dialog.DoModal();
}

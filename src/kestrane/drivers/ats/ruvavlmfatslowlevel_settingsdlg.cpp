// The ATS's own settings, edited in "Ruvav SVI Settings".
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"
#include "kestrane/drivers/lmfats/lmfatssettingsdlg.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfats.h"

void RuvavLMFATSLowLevel::PopTrackerSpecificSettingsDlg() {
    LmfAtsSettingsRecord record = FillSettingsRecord();
    TkrSettingsDlg_RuvavLMFATS dialog;
    const int result = RunLmfAtsSettingsDlg(dialog, record);
    TakeSettingsRecord(result, record);
}

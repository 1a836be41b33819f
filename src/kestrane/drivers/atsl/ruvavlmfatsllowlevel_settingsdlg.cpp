// The ATS-L's own settings, edited in "Ruvav ATS Settings".
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/drivers/lmfats/lmfatssettingsdlg.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfatsl.h"

void RuvavLMFATSLLowLevel::PopTrackerSpecificSettingsDlg() {
    LmfAtsSettingsRecord record = FillSettingsRecord();
    TkrSettingsDlg_RuvavLMFATSL dialog;
    dialog.sendCloudWithFeatures = record.sendCloudWithFeatures ? 1 : 0;
    const int result = RunLmfAtsSettingsDlg(dialog, record);
    record.sendCloudWithFeatures = dialog.sendCloudWithFeatures != 0;
    TakeSettingsRecord(result, record);
}

// The AT960/930's own settings, edited in "LMF Tracker Settings".
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmf9x0/tkrsettingsdlg_ruvavlmf.h"

void RuvavLMFLowLevel::PopTrackerSpecificSettingsDlg() {
    SettingsDialogFields fields = LoadSettingsDialogFields();
    TkrSettingsDlg_RuvavLMF dialog(this);
    dialog.autoIncrementCloudName = fields.autoIncrementCloudName ? 1 : 0;
    dialog.thinningFactor = fields.thinningFactor;
    dialog.minAngleFilter = fields.minAngleFilter ? 1 : 0;
    dialog.minAngle = fields.minAngle;
    dialog.maxDistance = fields.maxDistance;
    if (dialog.DoModal() != IDOK)
        return;
    fields.autoIncrementCloudName = dialog.autoIncrementCloudName != 0;
    fields.thinningFactor = dialog.thinningFactor;
    fields.minAngleFilter = dialog.minAngleFilter != 0;
    fields.minAngle = dialog.minAngle;
    fields.maxDistance = dialog.maxDistance;
    StoreSettingsDialogFields(fields);
}

/*
 * Moves the settings between record and dialog around one modal run. An answer other than IDOK
 * leaves the record as it was.
 */
#include "kestrane/drivers/lmfats/lmfatssettingsdlg.h"

#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfats.h"

int RunLmfAtsSettingsDlg(TkrSettingsDlg_RuvavLMFATS& dialog, LmfAtsSettingsRecord& record) {
    dialog.maxPartDeviation = record.maxPartDeviation;
    dialog.threshold = record.threshold;
    dialog.rejection = record.rejection;
    // The dialog keeps this flag as an int; on the way back, anything but 0 counts as true.
    dialog.stationaryAtEnd = record.stationaryAtEnd ? 1 : 0;
    dialog.speed = record.stationaryChoice;
    const int result = dialog.DoModal();
    if (result == IDOK) {
        record.maxPartDeviation = dialog.maxPartDeviation;
        record.threshold = dialog.threshold;
        record.rejection = dialog.rejection;
        record.stationaryAtEnd = dialog.stationaryAtEnd != 0;
        record.stationaryChoice = dialog.speed;
    }
    return result;
}

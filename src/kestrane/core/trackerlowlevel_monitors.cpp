// Driver defaults: settings dialogs and monitor windows.
#include "kestrane/core/trackerlowlevel.h"

#include "kestrane/core/trackerllcallback.h"

// Opens the settings dialog for this driver, starting with index 0 and an empty string, and passes
// button programming requests to the callback. Without a callback those requests are dropped
// silently. The other windows have no base version.
void TrackerLowLevel::EditTrackerSettings() {
    settings.PopDlg(this, 0, QString());
}

void TrackerLowLevel::PopTrackerSpecificSettingsDlg() {}

void TrackerLowLevel::Program4ButtonRemote(const QString& title) {
    if (callback)
        callback->Program4ButtonRemote(title);
}

void TrackerLowLevel::ProgramRuvavScannerButtons(const QString& title) {
    if (callback)
        callback->ProgramRuvavScannerButtons(title);
}

void TrackerLowLevel::ProgramAPIButton(const QString& title) {
    if (callback)
        callback->ProgramAPIButton(title);
}

bool TrackerLowLevel::PopDriveADMUI() {
    return false;
}

void TrackerLowLevel::ShowRDSCommands() {}

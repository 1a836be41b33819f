#include "kestrane/drivers/simulator/simlowlevel.h"

#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/simulator/driveadm_kbd_dlg.h"

bool SimLowLevel::PopDriveADMUI() {
    if (!simStatus->started)
        return false;
    PollPosition(lastGoodPosition, true);
    // The simulator has no camera, motors, scan or rotation to offer.
    DriveADM_Kbd_Dlg dialog(this, false, false, false, driveDialogSetting, false, false, false,
                            false, true);
    dialog.DoModal();
    UpdateTkrStatus();
    driveDialogSetting = dialog.jogStepScale;
    return simStatus->validDistance;
}

void SimLowLevel::MonitorLevel(bool resetOptions) {
    DLevelMonitor::OpenModeless(this, 2, resetOptions);
}

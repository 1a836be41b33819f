// The TP-Link tracker's mouse velocity drive.
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"
#include "kestrane/trackerdialogs/driveadm_mouse_dlg.h"

// Runs the modal mouse drive dialog on a started tracker, then refreshes the status and answers
// whether the beam holds a valid distance.
bool RuvavTPLowLevel::PopDriveADMUI() {
    if (!tpStatus.started)
        return false;
    measurementMode = modeDiscrete;
    DriveADM_Mouse_Dlg dialog(this, false, false);
    dialog.DoModal();
    UpdateTkrStatus();
    return tpStatus.validDistance;
}

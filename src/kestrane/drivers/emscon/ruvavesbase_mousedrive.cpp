// The AT9xx's mouse velocity drive.
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "kestrane/trackerdialogs/driveadm_mouse_dlg.h"

bool RuvavESBase::PopMouseDriveDialog() {
    if (!EnsureVideoControlRegistered(true) || !m_socket || !m_socket->HasHandle())
        return false;
    PollPosition(lastGoodPosition, false);
    DriveADM_Mouse_Dlg dialog(this, true, true);
    dialog.DoModal();
    // Refreshed once the modal dialog has closed, so the result tells whether the drive ended with
    // a valid distance, not how it began.
    UpdateTkrStatus();
    return GetTkrStatus().validDistance;
}

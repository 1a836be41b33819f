/*
 * Opens the station's status window, unless the tracker that is also handed to the new dialog
 * reports one already open.
 */
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_singlebattery.h"
#include "ulvo/ulvolang.h"

void RuvavTotalStationLowLevel::DisplayTkrStatus() {
    if (statusDialogTracker.IsAlreadyPopped(true))
        return;
    (new TkrStatusDlg_SingleBattery(Tr("Ruvav Total Station Status"), this, statusDialogTracker))
        ->Open();
}

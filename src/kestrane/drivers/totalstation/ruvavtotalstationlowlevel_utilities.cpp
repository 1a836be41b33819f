/*
 * Shows the driver's utilities dialog modally, with its font prepared before it runs.
 */
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"

#include "kestrane/drivers/totalstation/tkrutilities_ruvavtotalstation.h"
#include "ulvo/dlgfontcode.h"

void RuvavTotalStationLowLevel::TkrUtilities() {
    TkrUtilities_RuvavTotalStation dlg(this);
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
}

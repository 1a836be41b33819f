#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"

#include "kestrane/drivers/lmf9x0/tkrutilities_ruvav9x0.h"
#include "ulvo/dlgfontcode.h"

void RuvavLMFLowLevel::TkrUtilities() {
    TkrUtilities_Ruvav9x0 dlg(this);
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
}

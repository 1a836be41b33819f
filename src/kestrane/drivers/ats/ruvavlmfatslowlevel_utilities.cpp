#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"

#include "kestrane/drivers/ats/tkrutilities_ruvavats.h"
#include "ulvo/dlgfontcode.h"

void RuvavLMFATSLowLevel::TkrUtilities() {
    TkrUtilities_RuvavATS dlg(this);
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
}

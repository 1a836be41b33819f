#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"

#include "kestrane/drivers/atsl/tkrutilities_ruvavatsl.h"
#include "ulvo/dlgfontcode.h"

void RuvavLMFATSLLowLevel::TkrUtilities() {
    TkrUtilities_RuvavATSL dlg(this);
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
}

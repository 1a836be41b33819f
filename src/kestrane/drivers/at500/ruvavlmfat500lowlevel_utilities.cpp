/*
 * Shows the AT500's utilities dialog modally, with its font prepared before DoModal runs.
 */
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"

#include "kestrane/drivers/at500/tkrutilities_ruvavat500.h"
#include "ulvo/dlgfontcode.h"

void RuvavLMFAT500LowLevel::TkrUtilities() {
    TkrUtilities_RuvavAT500 dlg(this);
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
}

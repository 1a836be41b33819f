/*
 * Runs the tracker utilities dialog modally, with PreModalWithFont called first, and ignores its
 * result.
 */
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"

#include "kestrane/drivers/tplink/tkrutilities_ruvavtp.h"
#include "ulvo/dlgfontcode.h"

void RuvavTPLowLevel::TkrUtilities() {
    TkrUtilities_RuvavTP dlg(this);
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
}

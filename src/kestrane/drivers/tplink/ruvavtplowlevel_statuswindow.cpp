/*
 * Shows the tracker status dialog modally, after PreModalWithFont has prepared it, and ignores its
 * result.
 */
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavtp.h"
#include "ulvo/dlgfontcode.h"

void RuvavTPLowLevel::DisplayTkrStatus() {
    TkrStatusDlg_RuvavTP dialog(this);
    DlgFontCode::PreModalWithFont(&dialog);
    dialog.DoModal();
}

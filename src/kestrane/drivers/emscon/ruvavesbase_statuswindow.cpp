/*
 * Opens the tracker's status window, either as a modal dialog that holds the caller until it
 * closes, or as one of three modeless windows chosen by the profile, of which statusDialogTracker
 * admits one at a time.
 */
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "kestrane/drivers/emscon/tkrstatusdlg_ruvaves_402.h"
#include "kestrane/drivers/emscon/tkrstatusdlg_ruvaves_403.h"
#include "kestrane/drivers/emscon/tkrstatusdlg_ruvaves_4xx.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvaves.h"
#include "ulvo/dlgfontcode.h"

// ---- The status window ---------------------------------------------------------------------

void RuvavESBase::DisplayTkrStatus() {
    if (m_profile.statusWindow == EsStatusWindow::modal) {
        TkrStatusDlg_RuvavES dialog(this);
        DlgFontCode::PreModalWithFont(&dialog);
        dialog.DoModal();
        return;
    }
    // A window already up ends the call here, so a repeated request creates no second one.
    if (statusDialogTracker.IsAlreadyPopped(true))
        return;
    // Created with new because it must outlive this call, unlike the modal dialog above.
    ModelessStatusDlg* window = nullptr;
    if (m_profile.statusWindow == EsStatusWindow::at403)
        window = new TkrStatusDlg_RuvavES_403(this, statusDialogTracker);
    else if (m_profile.statusWindow == EsStatusWindow::at4xx)
        window = new TkrStatusDlg_RuvavES_4xx(this, statusDialogTracker);
    else
        window = new TkrStatusDlg_RuvavES_402(this, statusDialogTracker);
    window->Open();
}

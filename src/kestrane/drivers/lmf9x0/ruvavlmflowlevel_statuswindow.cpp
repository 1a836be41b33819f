#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavlmf_9x0.h"

void RuvavLMFLowLevel::DisplayTkrStatus() {
    if (!LmfGuardPasses() || statusDialogs.IsAlreadyPopped(true))
        return;
    (new TkrStatusDlg_RuvavLMF_9x0(this, statusDialogs))->Open();
}

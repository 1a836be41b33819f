// The AT40x's Tracker Pilot check menu: the tracker let go for the menu's
// wizards and taken back, with the operator told that it reconnects.
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "kestrane/trackerdialogs/tkropchecksdlg_ruvav_es_4xx.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr UINT kInformationBox = MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST;

} // namespace

bool RuvavESBase::RunAT40xCheckMenu() {
    if (!ReleaseForTrackerPilot())
        return false;
    Reflector active;
    const bool tips = m_profile.hasTipWizards && GetActiveReflector(active).is6D;
    {
        TkrOpChecksDlg_Ruvav_ES_4xx menu(this, tips);
        DlgFontCode::PreModalWithFont(&menu);
        menu.DoModal();
    }
    // Something that shut the tracker down meanwhile keeps it down.
    if (closing)
        return true;
    abortFlag = false;
    stopFlag = false;
    if (!m_profile.longRestartAfterCheckMenu)
        Delay(1.0, 1);
    MessageBox(Tr("Tracker will now re-connect. This may take several minutes."),
               Tr("Tracker Must Reconnect"), kInformationBox);
    Delay(m_profile.longRestartAfterCheckMenu ? 3.0 : 2.0, 1);
    if (!RestartTracker()) {
        AfxMessageBox(Tr("Could not re-start the tracker after running Tracker Pilot."),
                      MB_ICONERROR);
        QuitProgram();
        return false;
    }
    GetTkrStatus().onRetro = false;
    GetTkrStatus().validDistance = false;
    EsGetTrackerStatus();
    return true;
}

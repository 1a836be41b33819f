#include "kestrane/drivers/emscon/ruvavesbase.h"

#include "kestrane/drivers/emscon/tkrutilities_ruvaves.h"
#include "ulvo/dlgfontcode.h"

void RuvavESBase::TkrUtilities() {
    // The AT4xx trackers have no utilities menu: their Tracker Pilot checks
    // stand in its place.
    if (!m_profile.hasUtilitiesMenu) {
        TrackerSpecificOpChecks_Cals();
        return;
    }
    TkrUtilities_RuvavES dlg(this);
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
}

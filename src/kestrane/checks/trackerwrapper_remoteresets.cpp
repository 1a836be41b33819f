/*
 * Lets the operator edit a fresh copy of the remote reset set in a modal dialog and returns true
 * only on OK.
 */
#include "kestrane/base/remoteifmresetset.h"
#include "kestrane/checks/remoteifmresetsdlg.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/dlgfontcode.h"

bool TrackerWrapper::EditRemoteResetDefinitions(UBProcessor*) {
    RemoteIFMResetsDlg dlg(this, GetRemoteResetSet()->MakeNewCopy());
    DlgFontCode::PreModalWithFont(&dlg);
    return dlg.DoModal() == IDOK;
}

/*
 * Lets the user pick one of two programs: the constructor builds the radio pair, and
 * DoDataExchange carries the selection between the buttons and the public field choice.
 */
#include "kestrane/trackerdialogs/tkropchecks_emscon_buiortp.h"

#include "kestrane/dialogs/trackerdialoglook.h"

TkrOpChecks_emScon_BUIorTP::TkrOpChecks_emScon_BUIorTP(QWidget* parent) : Dialog(IDD, parent) {
    SetWindowText(QStringLiteral("emScon Check/Compensate"));
    addRadio(IDC_BUI_WEB_APP, QStringLiteral("BUI Web App"), true, Place{0, 0});
    addRadio(IDC_TRACKER_PILOT, QStringLiteral("Tracker Pilot"), false, Place{1, 0});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

bool TkrOpChecks_emScon_BUIorTP::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this);
    return true;
}

void TkrOpChecks_emScon_BUIorTP::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    // Names the first radio of the pair; choice is the position within it, so selecting the second
    // one gives 1.
    DDX_Radio(dx, IDC_BUI_WEB_APP, choice);
}

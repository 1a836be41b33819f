/*
 * Asks a yes/no question whose one setting, quietMode, is written by the check box's click
 * handler, so it reaches the caller even when the dialog ends without a data exchange.
 */
#include "kestrane/dialogs/dfittolexceededwarning.h"

#include "ulvo/ulvolang.h"

DFitTolExceededWarning::DFitTolExceededWarning(const QString& text, QWidget* parent)
    : Dialog(IDD, parent) {
    SetPersistKey(QStringLiteral("kestrane_fittolexceededdlg"));
    SetWindowText(QStringLiteral("Fit Tolerance Exceeded"));
    addStatic(IDC_MESSAGE, text);
    addCheck(IDC_QUIET_MODE, QStringLiteral("Do not warn me again (quiet mode)"));
    addButton(IDOK, QStringLiteral("Yes"));
    addButton(IDCANCEL, QStringLiteral("No"));
    OnCommand(IDC_QUIET_MODE, [this] { quietMode = IsDlgButtonChecked(IDC_QUIET_MODE) != 0; });
}

bool DFitTolExceededWarning::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    UlvoLang.Translate(this, 1);
    return true;
}

void DFitTolExceededWarning::DoDataExchange(DataExchange& dx) {
    // Shows the caller's initial quietMode in the box; saving writes the value the click handler
    // has already stored.
    DDX_Check(dx, IDC_QUIET_MODE, quietMode);
}

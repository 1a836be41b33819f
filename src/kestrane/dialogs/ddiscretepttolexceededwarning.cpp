/*
 * Asks a yes/no question with two mutually exclusive ways to silence it later. The constructor
 * lays out the controls and binds both check boxes to handlers that keep them exclusive.
 * DoDataExchange carries the three settings between members and controls, and OnCancel runs it
 * too.
 */
#include "kestrane/dialogs/ddiscretepttolexceededwarning.h"

#include "kestrane/base/units.h"
#include "ulvo/ulvolang.h"

DDiscretePtTolExceededWarning::DDiscretePtTolExceededWarning(const QString& text, QWidget* parent)
    : Dialog(IDD, parent) {
    SetPersistKey(QStringLiteral("kestrane_discretepttolexceededdlg"));
    SetWindowText(QStringLiteral("Tolerance Exceeded"));
    addStatic(IDC_MESSAGE, text, Place{0, 0, 1, 3});
    addCheck(IDC_QUIET_MODE, QStringLiteral("Do not warn me again (quiet mode)"),
             Place{1, 0, 1, 3});
    addCheck(IDC_QUIET_MODE_MIN, QStringLiteral("Do not warn me again if error is less than"),
             Place{2, 0});
    addEdit(IDC_QUIET_MODE_MIN_VAL, Place{2, 1});
    addStatic(IDC_UNITS, QString(), Place{2, 2});
    addButton(IDOK, QStringLiteral("Yes"));
    addButton(IDCANCEL, QStringLiteral("No"));
    OnCommand(IDC_QUIET_MODE, [this] { OnQuietMode(); });
    OnCommand(IDC_QUIET_MODE_MIN, [this] { OnQuietModeMin(); });
}

bool DDiscretePtTolExceededWarning::OnInitDialog() {
    Dialog::OnInitDialog();
    SetDlgItemText(IDC_UNITS, Units::DistUnitName(Units::distunit));
    EnableItem(IDC_QUIET_MODE_MIN_VAL, quietModeMin);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    UlvoLang.Translate(this, 1);
    return true;
}

// Copies the controls into the members before closing, so that a caller who gets No still finds
// the chosen quiet settings. The result of UpdateData is not looked at.
void DDiscretePtTolExceededWarning::OnCancel() {
    UpdateData(true);
    Dialog::OnCancel();
}

void DDiscretePtTolExceededWarning::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, IDC_QUIET_MODE, quietMode);
    DDX_Check(dx, IDC_QUIET_MODE_MIN, quietModeMin);
    DDX_Text(dx, IDC_QUIET_MODE_MIN_VAL, quietModeMinVal);
}

// Only switching on has an effect: it clears the minimum and locks its value, as the two settings
// exclude each other. Switching off leaves the other controls as they are.
void DDiscretePtTolExceededWarning::OnQuietMode() {
    if (!IsDlgButtonChecked(IDC_QUIET_MODE))
        return;
    EnableItem(IDC_QUIET_MODE_MIN_VAL, false);
    CheckDlgButton(IDC_QUIET_MODE_MIN, 0);
}

void DDiscretePtTolExceededWarning::OnQuietModeMin() {
    const bool on = IsDlgButtonChecked(IDC_QUIET_MODE_MIN) != 0;
    if (on)
        CheckDlgButton(IDC_QUIET_MODE, 0);
    EnableItem(IDC_QUIET_MODE_MIN_VAL, on);
}

/*
 * Lets the operator edit one number, the error threshold in arc seconds. UpdateData(true) ends the
 * set-up, so errorThreshold agrees with the edit before the operator types.
 */
#include "kestrane/trackerdialogs/dlevelhdwmeasparams.h"

#include "kestrane/dialogs/trackerdialoglook.h"

DLevelHdwMeasParams::DLevelHdwMeasParams(QWidget* parent) : Dialog(IDD, parent) {
    SetPersistKey(QStringLiteral("kestrane_levelhdwmeasparamsdlg"));
    SetWindowText(QStringLiteral("Level Measure Parameters"));
    addStatic(IDC_STATIC, QStringLiteral("Error Threshold"), Place{0, 0});
    addEdit(IDC_ERROR_THRESHOLD, Place{0, 1});
    addStatic(IDC_STATIC, QStringLiteral("ArcSeconds"), Place{0, 2});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

bool DLevelHdwMeasParams::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, {.icon = true, .translate = true, .topmost = false});
    // The field holds what the edit shows from the start.
    UpdateData(true);
    return true;
}

void DLevelHdwMeasParams::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    // The one line serves both directions: UpdateData(false) writes errorThreshold into the edit,
    // UpdateData(true) parses the edit back into it.
    DDX_Text(dx, IDC_ERROR_THRESHOLD, errorThreshold);
}

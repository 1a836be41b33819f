/*
 * Reuses the power window for devices that are shown by battery level alone, replacing just the
 * caption, the placement key and the reading of the power code.
 */
#include "kestrane/trackerdialogs/tkrstatusdlg_singlebattery.h"

TkrStatusDlg_SingleBattery::TkrStatusDlg_SingleBattery(const QString& caption,
                                                       TrackerLowLevel* driver,
                                                       ModelessDialogTracker& tracker,
                                                       QWidget* parent)
    : TkrStatusDlg_RuvavLMF_9x0(QStringLiteral("kestrane_TkrStatusDlg_SingleBattery"), driver,
                                tracker, parent) {
    SetWindowText(caption);
}

// The code is ignored, so 80 shows a bar at 80 and "80" even with a code the base class would show
// as mains.
void TkrStatusDlg_SingleBattery::ShowPower(int percent, int) {
    ShowBattery(percent, QString::asprintf("%d", percent), "Battery %");
}

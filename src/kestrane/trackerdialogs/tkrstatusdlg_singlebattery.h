#pragma once
// The status window of the AT500 and of the total station: the battery
// level from the driver every 5 s, under the caption the opener gives.
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavlmf_9x0.h"

class TkrStatusDlg_SingleBattery : public TkrStatusDlg_RuvavLMF_9x0 {
    Q_OBJECT

public:
    TkrStatusDlg_SingleBattery(const QString& caption, TrackerLowLevel* driver,
                               ModelessDialogTracker& tracker, QWidget* parent = nullptr);

protected:
    // The level as a battery's, whatever the code.
    void ShowPower(int percent, int code) override;
};

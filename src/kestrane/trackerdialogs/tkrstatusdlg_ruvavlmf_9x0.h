#pragma once
// "Ruvav AT9x0 Status": the tracker's power supply, a battery bar with its
// percentage and the power source, read from the driver every 5 s.
#include "kestrane/trackerdialogs/modelessstatusdlg.h"

class TkrStatusDlg_RuvavLMF_9x0 : public ModelessStatusDlg {
    Q_OBJECT

public:
    enum { IDD = 283 };
    enum {
        IDC_BATTERY_TEXT = 3368,
        IDC_BATTERY_BAR = 3369,
        IDC_POWER_SOURCE = 3370,
        IDC_POWER_GROUP = 3371
    };
    static constexpr int kUpdatePeriodMs = 5000;

    TkrStatusDlg_RuvavLMF_9x0(TrackerLowLevel* driver, ModelessDialogTracker& tracker,
                              QWidget* parent = nullptr);

protected:
    // Under another placement key, for the windows that share the template.
    TkrStatusDlg_RuvavLMF_9x0(const QString& persistKey, TrackerLowLevel* driver,
                              ModelessDialogTracker& tracker, QWidget* parent);

    void Update() override;
    // The reading by power-source code: 0 mains, 1 battery, 2 power over
    // Ethernet, 3 a battery problem; another code changes nothing.
    virtual void ShowPower(int percent, int code);
    void ShowBattery(int bar, const QString& text, const char* source);
};

#pragma once
// Four remote-control buttons for the simulator, in a window of their own.
#include "framework/ui/dialog.h"
#include "ulvo/modelessdialog.h"

class SimLowLevel;

class Simulated4ButtonRemote : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3046;
    static constexpr int IDC_BUTTON_A = 1029;
    static constexpr int IDC_BUTTON_B = 1008;
    static constexpr int IDC_BUTTON_C = 1009;
    static constexpr int IDC_BUTTON_D = 3078;

    // Owns itself once created: it is deleted when its window closes.
    Simulated4ButtonRemote(SimLowLevel* driver, ModelessDialogTracker& tracker,
                           QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    // Enter presses no remote button.
    void OnOK() override;
    // Escape and the close box destroy the window, which frees the driver's
    // tracker for the next one.
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    SimLowLevel* m_driver;
    ModelessDialogHelper m_helper;
};

#pragma once
// The simulator's own settings: whether its pauses are skipped, and its
// remote-control buttons.
#include "framework/ui/dialog.h"

class SimLowLevel;

class TkrSettingsDlg_Simulation : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3045;
    static constexpr int IDC_REMOVE_DELAYS = 3064;
    static constexpr int IDC_PROGRAM_REMOTE = 3147;
    static constexpr int IDC_SIMULATE_REMOTE = 3148;

    explicit TkrSettingsDlg_Simulation(SimLowLevel* driver, QWidget* parent = nullptr);

    int removeSimulationDelays = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    SimLowLevel* m_driver;
};

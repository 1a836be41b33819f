/*
 * Lets the user choose whether simulation pauses are skipped, and gives access to the
 * remote-control buttons. The check box is tied to removeSimulationDelays by DoDataExchange, while
 * the two remote buttons call the driver at once, whatever way the dialog is closed later.
 */
#include "kestrane/drivers/simulator/tkrsettingsdlg_simulation.h"

#include "kestrane/drivers/simulator/simlowlevel.h"
#include "ulvo/ulvolang.h"

TkrSettingsDlg_Simulation::TkrSettingsDlg_Simulation(SimLowLevel* driver, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver) {
    SetPersistKey(QStringLiteral("kestrane_TkrSettings_Sim"));
    SetWindowText(QStringLiteral("Simulation Settings"));
    addCheck(IDC_REMOVE_DELAYS, QStringLiteral("Remove Simulation Delays"), Place{0, 0, 1, 2});
    addButton(IDC_PROGRAM_REMOTE, QStringLiteral("Program Remote"), Place{1, 0});
    addButton(IDC_SIMULATE_REMOTE, QStringLiteral("Simulate Remote"), Place{1, 1});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    // Copied once, at construction. From then on the field holds the dialog's own value, and this
    // class does not write it back to the driver. Without a driver the box starts unchecked.
    if (m_driver)
        removeSimulationDelays = m_driver->removeSimulationDelays ? 1 : 0;

    OnCommand(IDC_SIMULATE_REMOTE, [this] {
        if (m_driver)
            m_driver->ShowSimulated4ButtonRemote();
    });
    OnCommand(IDC_PROGRAM_REMOTE, [this] {
        if (m_driver)
            m_driver->Program4ButtonRemote(
                UlvoLang.Translate(QStringLiteral("Simulated Remote Buttons")));
    });
}

bool TkrSettingsDlg_Simulation::OnInitDialog() {
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 1);
    return true;
}

void TkrSettingsDlg_Simulation::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, IDC_REMOVE_DELAYS, removeSimulationDelays);
}

/*
 * Offers two station commands as buttons and passes each straight to the driver. The dialog stays
 * open after either one and reports no result itself.
 */
#include "kestrane/drivers/totalstation/tkrutilities_ruvavtotalstation.h"

#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"

TkrUtilities_RuvavTotalStation::TkrUtilities_RuvavTotalStation(RuvavTotalStationLowLevel* driver,
                                                               QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver) {
    SetPersistKey(QStringLiteral("kestrane_TkrUtilities_RuvavTotalStation"));
    SetWindowText(QStringLiteral("Utilities Ruvav Total Station"));
    addButton(IDC_POWER_OFF, QStringLiteral("Power Off"), Place{0, 0});
    addButton(IDC_RESET_SERIAL_PORT, QStringLiteral("Reset Serial Com Port"), Place{1, 0});
    // Esc stops processes and closes no window: the menu needs a way out of its own.
    addButton(IDCANCEL, QStringLiteral("Close"));

    // The driver is tested at each click, so without one the button does nothing.
    OnCommand(IDC_POWER_OFF, [this] {
        if (m_driver)
            m_driver->ShutDownTracker();
    });
    OnCommand(IDC_RESET_SERIAL_PORT, [this] {
        if (m_driver)
            m_driver->ResetSerialComPort();
    });
}

bool TkrUtilities_RuvavTotalStation::OnInitDialog() {
    Dialog::OnInitDialog();
    // Unlike the settings dialog, this one asks explicitly not to be kept above other windows.
    ApplyTrackerDialogLook(*this, {.topmost = false});
    return true;
}

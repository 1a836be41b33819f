#include "kestrane/drivers/tplink/tkrutilities_ruvavtp.h"

#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"

TkrUtilities_RuvavTP::TkrUtilities_RuvavTP(RuvavTPLowLevel* driver, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver) {
    SetPersistKey(QStringLiteral("kestrane_TkrUtilities_RuvavTP"));
    SetWindowText(QStringLiteral("Ruvav Utilities"));
    addButton(IDC_PARK, QStringLiteral("Park (motors Off)"), Place{0, 0});
    addButton(IDC_INIT_SELF_TEST, QStringLiteral("Init / Self Test"), Place{1, 0});
    // Esc stops processes and closes no window: the menu needs a way out of its own.
    addButton(IDCANCEL, QStringLiteral("Close"));

    // Parking is not waited for: the status read after it shows the motors.
    OnCommand(IDC_PARK, [this] {
        if (!m_driver)
            return;
        m_driver->ParkHead();
        m_driver->UpdateTkrStatus();
    });
    OnCommand(IDC_INIT_SELF_TEST, [this] {
        if (m_driver)
            m_driver->InitializeAndSelfTest();
    });
}

bool TkrUtilities_RuvavTP::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, {.topmost = false});
    return true;
}

#include "kestrane/drivers/emscon/tkrutilities_ruvaves.h"

#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "kestrane/trackerdialogs/dliveorientation.h"

TkrUtilities_RuvavES::TkrUtilities_RuvavES(RuvavESBase* driver, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver) {
    SetPersistKey(QStringLiteral("kestrane_TkrUtilities_RuvavES"));
    SetWindowText(QStringLiteral("RuvavES Utilities"));
    addButton(IDC_PARK, QStringLiteral("Park (motors Off)"), Place{0, 0});
    addButton(IDC_INIT_SELF_TEST, QStringLiteral("Init / Self Test"), Place{1, 0});
    addButton(IDC_6D_DATA_WATCH, QStringLiteral("6D Data Watch"), Place{2, 0});
    // Esc stops processes and closes no window: the menu needs a way out of its own.
    addButton(IDCANCEL, QStringLiteral("Close"));

    OnCommand(IDC_PARK, [this] {
        if (m_driver)
            m_driver->ParkHead();
    });
    OnCommand(IDC_INIT_SELF_TEST, [this] {
        if (m_driver)
            m_driver->InitializeAndSelfTest();
    });
    OnCommand(IDC_6D_DATA_WATCH, [this] { On6DDataWatch(); });
}

bool TkrUtilities_RuvavES::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, {.topmost = false});
    if (m_driver)
        m_driver->ResetMeasurementState();
    return true;
}

void TkrUtilities_RuvavES::On6DDataWatch() {
    if (!m_driver || m_watchTracker.GetDlg())
        return;
    // A child of the menu, so the menu's modal run leaves it usable.
    auto* watch = new DLiveOrientation(m_driver, m_watchTracker, QString(), this);
    watch->ShowModeless();
}

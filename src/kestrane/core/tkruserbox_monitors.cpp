// The facade's settings dialogs and monitor windows.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/checks/dlivedata.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/dlgfontcode.h"

// Forwards the facade's dialog, monitor and beep requests to the wrapper in m_wrapper, which must
// exist before any call here, and hands back its answers unchanged. ShowLiveData differs: it
// builds its dialog here and carries the number of decimals from one showing to the next.
void TkrUserBox::EditTrackerSettings() {
    m_wrapper->EditTrackerSettings();
}

void TkrUserBox::PopTrackerSpecificSettingsDlg() {
    m_wrapper->PopTrackerSpecificSettingsDlg();
}

bool TkrUserBox::PopDriveADMUI() {
    return m_wrapper->PopDriveADMUI();
}

void TkrUserBox::ShowLiveData(Transform& frame) {
    DLiveData dialog(m_wrapper.get(), frame);
    // Seeds the dialog with the decimals used last time. They are read back once the modal loop
    // ends, however the dialog was closed, and StoreRecord saves them with the facade's record.
    dialog.decimals = m_liveDataDecimalPlaces;
    DlgFontCode::PreModalWithFont(&dialog);
    dialog.DoModal();
    m_liveDataDecimalPlaces = dialog.decimals;
}

void TkrUserBox::ToggleRMSMonitor() {
    m_wrapper->ToggleRMSMonitor();
}

bool TkrUserBox::RMSMonitorIsPopped() {
    return m_wrapper->RMSMonitorIsPopped();
}

void TkrUserBox::MinimizeRMSMonitorWindow() {
    m_wrapper->MinimizeRMSMonitorWindow();
}

void TkrUserBox::RestoreRMSMonitorWindow() {
    m_wrapper->RestoreRMSMonitorWindow();
}

void TkrUserBox::CheckRMSMonitorShutdownState() {
    m_wrapper->CheckRMSMonitorShutdownState();
}

void TkrUserBox::GetRMSMonitorThresholds(double& out, double& warning) {
    bool dontUse = false;
    // The wrapper wants the warning limit first, the reverse of this method's own order. Both are
    // doubles, so a swap would still compile.
    m_wrapper->GetRMSMonitorSettings(warning, out, dontUse);
}

void TkrUserBox::SetRMSMonitorThresholds(const double& out, const double& warning) {
    m_wrapper->SetRMSMonitorThresholds(out, warning);
}

void TkrUserBox::BeepUser(const int& kind) {
    const int copy = kind;
    m_wrapper->BeepUser(copy);
}

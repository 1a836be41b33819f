#include "kestrane/drivers/emscon/ruvavesvideodlg.h"

#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"

RuvavESVideoDlg::RuvavESVideoDlg(TrackerLowLevel* driver, QWidget* parent)
    : EsVideoDlg(IDD, driver, {IDC_VELOCITY_DRIVE, IDC_FIND_REFLECTOR, IDC_MEASURE}, jogDrive,
                 parent) {}

bool RuvavESVideoDlg::OnInitDialog() {
    EsVideoDlg::OnInitDialog();
    SetWindowText(QStringLiteral(" "));
    return true;
}

double RuvavESVideoDlg::SearchRadius() const {
    return m_driver->settings.admSearchRadius;
}

// A drive that found no reflector does not go on without the window.
void RuvavESVideoDlg::OnClosing() {
    if (!m_driver->GetTkrStatus().validDistance)
        StopDrive();
}

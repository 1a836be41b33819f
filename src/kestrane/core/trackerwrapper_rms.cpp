#include "kestrane/core/trackerwrapper.h"

#include "framework/ui/dialog.h"

// The monitor window comes with the monitor dialogs. Until it does, no
// window registers with the monitor's tracker, the monitor counts as
// closed, and the operations below keep to the stored settings.

bool TrackerWrapper::RMSMonitorIsPopped() const {
    return m_rmsMonitorTracker.IsAlreadyPopped(false);
}

void TrackerWrapper::MinimizeRMSMonitorWindow() {
    if (Dialog* monitor = m_rmsMonitorTracker.GetDlg())
        monitor->hide();
}

void TrackerWrapper::RestoreRMSMonitorWindow() {
    if (Dialog* monitor = m_rmsMonitorTracker.GetDlg())
        monitor->show();
}

void TrackerWrapper::ClearRMSMonitor() {
    // A closed monitor shows nothing to clear.
}

void TrackerWrapper::UpdateRMSMonitor(const QString&) {
    // A closed monitor has no message line.
}

bool TrackerWrapper::ShowRMSInMonitor(double) {
    // A closed monitor rejects no point.
    return true;
}

void TrackerWrapper::GetRMSMonitorSettings(double& warning, double& out, bool& dontUse) {
    warning = m_rmsWarningLimit;
    out = m_rmsOutLimit;
    dontUse = m_dontUseOutOfTolerance;
}

void TrackerWrapper::SetRMSMonitorThresholds(const double& out, const double& warning) {
    m_rmsOutLimit = out;
    m_rmsWarningLimit = warning;
}

void TrackerWrapper::SetRMSMonitorSettings(const double& warning, const double& out, bool dontUse) {
    m_rmsWarningLimit = warning;
    m_rmsOutLimit = out;
    m_dontUseOutOfTolerance = dontUse;
}

bool TrackerWrapper::CheckRMSMonitorShutdownState() {
    m_rmsMonitorWasOpen = RMSMonitorIsPopped();
    return m_rmsMonitorWasOpen;
}

/*
 * Relays messages, points and limits to the RMS monitor window while RMSMonitor() returns one, and
 * does without it otherwise. The wrapper's own limit fields serve as the fallback when there is no
 * window to ask. Setting values goes to those fields first and then, in SetRMSMonitorSettings, to
 * the open window.
 */
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/base/units.h"
#include "kestrane/core/drmsmonitor.h"

bool TrackerWrapper::RMSMonitorIsPopped() const {
    return RMSMonitor() != nullptr;
}

void TrackerWrapper::MinimizeRMSMonitorWindow() {
    if (DRMSMonitor* monitor = RMSMonitor())
        monitor->MinimizeWindow();
}

void TrackerWrapper::RestoreRMSMonitorWindow() {
    if (DRMSMonitor* monitor = RMSMonitor())
        monitor->RestoreWindow();
}

void TrackerWrapper::ClearRMSMonitor() {
    if (DRMSMonitor* monitor = RMSMonitor())
        monitor->ClearDisplay();
}

// The colour argument is unnamed because it is ignored; only the text reaches the monitor.
void TrackerWrapper::UpdateRMSMonitor(const QString& text, COLORREF) {
    if (DRMSMonitor* monitor = RMSMonitor())
        monitor->SetMessageText(text);
}

bool TrackerWrapper::ShowRMSInMonitor(double rms) {
    // A closed monitor rejects no point.
    DRMSMonitor* monitor = RMSMonitor();
    return monitor ? monitor->ShowRMS(rms) : true;
}

void TrackerWrapper::GetRMSMonitorSettings(double& warning, double& out, bool& dontUse) {
    DRMSMonitor* monitor = RMSMonitor();
    // Toolbar mode takes the stored limits even when a monitor is open.
    if (monitor && !Units::toolBarModeOn) {
        monitor->GetSettings(warning, out, dontUse);
        return;
    }
    warning = m_rmsWarningLimit;
    out = m_rmsOutLimit;
    dontUse = m_dontUseOutOfTolerance;
}

// Takes out before warning, the reverse of SetRMSMonitorSettings; both are doubles, so swapped
// arguments compile. An open monitor is not told.
void TrackerWrapper::SetRMSMonitorThresholds(const double& out, const double& warning) {
    m_rmsOutLimit = out;
    m_rmsWarningLimit = warning;
}

void TrackerWrapper::SetRMSMonitorSettings(const double& warning, const double& out, bool dontUse) {
    m_rmsWarningLimit = warning;
    m_rmsOutLimit = out;
    m_dontUseOutOfTolerance = dontUse;
    if (DRMSMonitor* monitor = RMSMonitor())
        monitor->SetSettings(warning, out, dontUse);
}

// Stores the answer as well as returning it, so call it while the window still exists.
bool TrackerWrapper::CheckRMSMonitorShutdownState() {
    m_rmsMonitorWasOpen = RMSMonitorIsPopped();
    return m_rmsMonitorWasOpen;
}

#pragma once
// The operator's "Pause [F4]" on the running process's progress dialog,
// pressed through Qt's input path as the operator presses it.
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/notificationobject.h"
#include "support/operatorinput.h"
#include "vantorel/app/vantorelapplink.h"

namespace apptest {

// The process the tracker service runs now, if any.
inline NotificationObject* RunningProcess() {
    TkrUserBox* box = VantorelApp::TrackerService();
    TrackerWrapper* wrapper = box ? box->GetTrackerWrapper() : nullptr;
    ActiveProcessManager* manager = wrapper ? wrapper->GetProcessManager() : nullptr;
    return manager ? manager->GetProcess() : nullptr;
}

// The running process's pause button ("Resume [F4]" while paused).
inline QWidget* ProgressPauseButton() {
    NotificationObject* process = RunningProcess();
    DProg* dialog = process ? process->GetDialog() : nullptr;
    return dialog ? dialog->GetDlgItem(DProg::IDC_PAUSE) : nullptr;
}

// Clicks the pause button; false when there is none the operator could press.
inline bool PressProgressPause() {
    QWidget* button = ProgressPauseButton();
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    OperatorClick(button);
    return true;
}

} // namespace apptest

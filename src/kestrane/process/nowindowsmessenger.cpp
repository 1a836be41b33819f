#include "kestrane/process/nowindowsmessenger.h"

#include "kestrane/process/notificationobject.h"
#include "kestrane/process/resumeapart.h"

NOWindowsMessenger::NOWindowsMessenger(NotificationObject* owner)
    : MessengerWindow(QStringLiteral("NOWinMessengerWnd")), m_owner(owner) {}

NOWindowsMessenger::~NOWindowsMessenger() = default;

void NOWindowsMessenger::StartTickTimer() {
    m_tickCount = 0;
    SetTimer(kTickTimer, 1000);
}

void NOWindowsMessenger::StopTickTimer() {
    KillTimer(kTickTimer);
}

LRESULT NOWindowsMessenger::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = MessengerWindow::WindowProc(msg, wParam, lParam);
    // A process cleared during the step is deleted with this window when
    // the step returns; nothing here runs after that. A process cut off
    // from its request runs no step.
    if (msg == kContinueMessage && m_owner)
        ResumeApart(*m_owner, msg, wParam, lParam);
    return result;
}

void NOWindowsMessenger::OnTimer(UINT_PTR id) {
    if (id == kTickTimer && m_owner) {
        ++m_tickCount;
        m_owner->SetProgress(m_tickCount);
    }
    MessengerWindow::OnTimer(id);
}

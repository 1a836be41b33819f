#include "kestrane/process/nowindowsmessenger.h"

#include "kestrane/process/notificationobject.h"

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
    if (msg == kContinueMessage && m_owner)
        m_owner->ResumeProcess(msg, wParam, lParam);
    return MessengerWindow::WindowProc(msg, wParam, lParam);
}

void NOWindowsMessenger::OnTimer(UINT_PTR id) {
    if (id == kTickTimer && m_owner) {
        ++m_tickCount;
        m_owner->SetProgress(m_tickCount);
    }
    MessengerWindow::OnTimer(id);
}

#pragma once
// The hidden window of a process object: WM_APP + 5 runs the process's
// continue step, and the tick timer counts seconds into the progress bar.
#include "framework/messenger.h"

class NotificationObject;

class NOWindowsMessenger : public MessengerWindow {
    Q_OBJECT
public:
    static constexpr UINT kContinueMessage = WM_APP + 5;
    static constexpr UINT_PTR kTickTimer = 32783;

    // The window exists from construction until the messenger is deleted.
    explicit NOWindowsMessenger(NotificationObject* owner);
    ~NOWindowsMessenger() override;

    // Counts from 0 again, one tick a second.
    void StartTickTimer();
    void StopTickTimer();
    int GetTickCount() const { return m_tickCount; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    NotificationObject* m_owner;
    int m_tickCount = 0;
};

#include "ulvo/timerwrapper.h"

#include "framework/messenger.h"

// The hidden window that owns the timers and hands each tick to its owner.
class TimerWrapper::TimerWindow : public MessengerWindow {
public:
    explicit TimerWindow(TimerWrapper& owner) : m_owner(owner) {}
    void OnTimer(UINT_PTR id) override { m_owner.OnTimer(id); }

private:
    TimerWrapper& m_owner;
};

TimerWrapper::TimerWrapper() : m_window(std::make_unique<TimerWindow>(*this)) {}

TimerWrapper::~TimerWrapper() = default;

UINT_PTR TimerWrapper::SetTimer(UINT_PTR id, UINT ms) {
    return m_window->SetTimer(id, ms);
}

bool TimerWrapper::KillTimer(UINT_PTR id) {
    return m_window->KillTimer(id);
}

void TimerWrapper::OnTimer(UINT_PTR) {}

/*
 * Passes window messages and timer ticks on to the owning wrapper once the window exists, and
 * hands each on to MessengerWindow afterwards. A state given to SetBeamState is only stored; the
 * beam-state tick compares it with the last one handled and notifies the wrapper of a difference.
 */
#include "kestrane/core/twwindowsmessenger.h"

#include "kestrane/core/trackerwrapper.h"

#include <QScopeGuard>

TWWindowsMessenger::TWWindowsMessenger(TrackerWrapper* owner) : m_owner(owner) {}

TWWindowsMessenger::~TWWindowsMessenger() = default;

bool TWWindowsMessenger::CreateMessengerWindow() {
    m_windowCreated = false;
    if (!IsWindow())
        return false;
    setObjectName(QStringLiteral("TWWinMessengerWnd"));
    m_windowCreated = true;
    return true;
}

void TWWindowsMessenger::CheckBeamState() {
    if (m_beamState == m_lastBeamState)
        return;
    // Stored before the call, so a tick that arrives while OnBeamStateChanged still runs finds no
    // change and does not report the state twice.
    m_lastBeamState = m_beamState;
    m_owner->OnBeamStateChanged(m_beamState);
}

LRESULT TWWindowsMessenger::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_windowCreated)
        m_owner->OnWindowMessage(msg);
    return MessengerWindow::WindowProc(msg, wParam, lParam);
}

void TWWindowsMessenger::OnTimer(UINT_PTR id) {
    if (m_windowCreated) {
        // The timers' polls are the wrapper's own work: a host request that
        // finds the tracker busy with them waits for them to end.
        m_owner->BeginOwnWork();
        // Closes with the inner block, so own work has ended before the base OnTimer runs.
        const auto ended = qScopeGuard([this] { m_owner->EndOwnWork(); });
        switch (id) {
        case TrackerWrapper::kWeatherTimer:
            m_owner->SetWeatherFromSource();
            break;
        case TrackerWrapper::kPositionTimer:
            m_owner->OnPositionTimer();
            break;
        case TrackerWrapper::kBeamStateTimer:
            CheckBeamState();
            break;
        default:
            break;
        }
    }
    MessengerWindow::OnTimer(id);
}

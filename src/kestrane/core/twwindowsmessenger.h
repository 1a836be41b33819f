#pragma once
// The tracker wrapper's hidden window. Driver events that must reach the
// host later (button presses, beam-break recovery) are posted to it, and it
// runs the wrapper's weather, position and beam-state timers. It also keeps
// the beam state the driver reports, which the beam-state timer acts on
// when it changes.
#include "framework/messenger.h"

class TrackerWrapper;

class TWWindowsMessenger : public MessengerWindow {
public:
    // Messages the wrapper posts to itself.
    static constexpr UINT kAutoHomeMessage = WM_APP + 5;
    static constexpr UINT kAutoSearchMessage = WM_APP + 6;
    static constexpr UINT kTriggerButtonMessage = WM_APP + 7;
    static constexpr UINT kTriggerButton1Message = WM_APP + 8;  // to + 11 for button 4
    static constexpr UINT kScannerButton1Message = WM_APP + 16; // to + 19 for button 4
    static constexpr UINT kAPIButton1Message = WM_APP + 20;     // to + 22 for event 3

    // Beam states as the driver reports them.
    enum BeamState { BeamBroken = 0, BeamOnRetro = 1, BeamValidIFM = 2, BeamValidADM = 3 };

    // Bound to its wrapper, which owns it; no window yet.
    explicit TWWindowsMessenger(TrackerWrapper* owner);
    ~TWWindowsMessenger() override;

    // Creates the hidden window "TWWinMessengerWnd"; messages and timers
    // reach the wrapper only from then on. False when it could not be made.
    bool CreateMessengerWindow();
    bool IsWindowCreated() const { return m_windowCreated; }

    // The state last reported by the driver, and the one the beam-state
    // timer acted on last.
    int GetBeamState() const { return m_beamState; }
    void SetBeamState(int state) { m_beamState = state; }
    int GetLastBeamState() const { return m_lastBeamState; }
    // The next tick acts on any state but 0, changed or not.
    void ResetStatusPollCount() { m_lastBeamState = BeamBroken; }
    // The beam-state tick: acts once on each new state.
    void CheckBeamState();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    int m_beamState = BeamBroken;
    TrackerWrapper* m_owner;
    bool m_windowCreated = false;
    int m_lastBeamState = BeamBroken;
};

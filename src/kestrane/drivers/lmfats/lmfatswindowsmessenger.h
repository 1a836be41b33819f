#pragma once
// The hidden window of the ATS-L and ATS drivers: it hands the collected
// points, the active target and the current position to the host after
// the LMF event that posted them has returned, and runs the point-delivery
// and scan-flush timers, each re-armed at every tick from the driver's
// period as it is then.
#include "framework/messenger.h"

class LmfAtsDriverBase;

class LmfAtsWindowsMessenger : public MessengerWindow {
    Q_OBJECT
public:
    static constexpr UINT kDeliverPoints = WM_APP + 4;
    static constexpr UINT kMatchActiveReflector = WM_APP + 5;
    static constexpr UINT kDeliverPosition = WM_APP + 6;
    static constexpr UINT_PTR kPointTimer = 1035;
    static constexpr UINT_PTR kScanFlushTimer = 1036;

    LmfAtsWindowsMessenger(LmfAtsDriverBase* driver, const QString& windowName);

    // The window always exists here, so this cannot fail.
    bool CreateMessengerWindow();
    bool IsCreated() const { return m_bCreated; }
    // The period a tick of the timer re-arms it with: the driver's period
    // in whole milliseconds (truncated); 0 for a timer of no driver period.
    UINT TickPeriodMs(UINT_PTR id) const;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    LmfAtsDriverBase* m_pDriver;
    bool m_bCreated = false;
};

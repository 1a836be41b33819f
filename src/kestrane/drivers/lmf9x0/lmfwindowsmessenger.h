#pragma once
// The AT960/930 driver's hidden window: it hands the collected points, the
// active target and the latest position to the host after the LMF event
// that posted them has returned, and runs the point hand-off timer.
#include "framework/messenger.h"

class RuvavLMFLowLevel;

class LMFWindowsMessenger : public MessengerWindow {
    Q_OBJECT
public:
    static constexpr UINT kDeliverPoints = WM_APP + 4;
    static constexpr UINT kMatchActiveReflector = WM_APP + 5;
    static constexpr UINT kDeliverLatestPosition = WM_APP + 6;
    static constexpr UINT_PTR kPointTimer = 1035;
    static constexpr UINT_PTR kScanTimer = 1036;

    explicit LMFWindowsMessenger(RuvavLMFLowLevel* driver);

    // True once the window exists.
    bool CreateMessengerWindow();
    bool IsCreated() const { return m_bCreated; }
    // The point timer's period: the driver's hand-off period in whole
    // milliseconds.
    UINT PointTimerPeriodMs() const;
    // The scanner clouds' hand-off period in whole milliseconds.
    UINT ScanTimerPeriodMs() const;

    void OnTimer(UINT_PTR id) override;

private:
    RuvavLMFLowLevel* m_pDriver;
    bool m_bCreated = false;
};

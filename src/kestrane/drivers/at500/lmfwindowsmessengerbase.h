#pragma once
// The LMF driver's hidden window: it hands the collected points, the active
// target and single measurements to the host after the LMF event that
// posted them has returned, and runs the point-delivery timer.
#include "framework/messenger.h"

class RuvavLMFBase;

class LMFWindowsMessengerBase : public MessengerWindow {
    Q_OBJECT
public:
    static constexpr UINT kDeliverPoints = WM_APP + 4;
    static constexpr UINT kMatchActiveReflector = WM_APP + 5;
    static constexpr UINT kDeliverSingleMeasurement = WM_APP + 6;
    static constexpr UINT_PTR kPointTimer = 1035;

    explicit LMFWindowsMessengerBase(RuvavLMFBase* driver);

    // True once the window exists.
    bool CreateMessengerWindow();
    bool IsCreated() const { return m_bCreated; }
    // The point timer's period: the driver's poll period in whole milliseconds.
    UINT PointTimerPeriodMs() const;

    void OnTimer(UINT_PTR id) override;

private:
    RuvavLMFBase* m_pDriver;
    bool m_bCreated = false;
};

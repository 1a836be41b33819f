#pragma once
// The hidden window of every LMF family: it hands the collected points, the
// active target and the latest position to the host after the LMF event
// that posted them has returned, and runs the point-delivery timer and,
// where the family buffers scans, the scan-flush timer, each re-armed at
// every tick from the family's period as it is then.
#include "framework/messenger.h"

#include <functional>

class TrackerLowLevel;

class LmfMessengerWindow : public MessengerWindow {
    Q_OBJECT
public:
    static constexpr UINT kDeliverPoints = WM_APP + 4;
    static constexpr UINT kMatchActiveReflector = WM_APP + 5;
    static constexpr UINT kDeliverPosition = WM_APP + 6;
    static constexpr UINT_PTR kPointTimer = 1035;
    static constexpr UINT_PTR kScanFlushTimer = 1036;

    // What the family's driver does for the messages and ticks, and its
    // periods in seconds. Without a flush, timer 1036 is none of the
    // family's.
    struct Family {
        std::function<void(bool lockFirst)> deliverPoints;
        std::function<void()> deliverPosition;
        std::function<double()> pointPeriod;
        std::function<void()> flushScan;
        std::function<double()> scanPeriod;
    };

    LmfMessengerWindow(TrackerLowLevel* driver, const QString& windowName, Family family);

    // The window always exists here, so this cannot fail.
    bool CreateMessengerWindow();
    bool IsCreated() const { return m_bCreated; }
    // The period a tick of the timer re-arms it with: the family's period
    // in whole milliseconds (truncated); 0 for a timer of no family period.
    UINT TickPeriodMs(UINT_PTR id) const;

    void OnTimer(UINT_PTR id) override;

private:
    Family m_family;
    bool m_bCreated = false;
};

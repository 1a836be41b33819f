/*
 * Hands the window's messages and timer ticks on to the callbacks in `Family`, so that one window
 * class serves drivers that differ in what they deliver and how often. Points delivered for a
 * message pass false for `lockFirst`, those for a tick pass true. OnTimer stops the timer, runs
 * the callback and starts the timer again with what TickPeriodMs then gives.
 */
#include "kestrane/drivers/lmfcommon/lmfmessengerwindow.h"

#include "kestrane/core/trackerlowlevel.h"

LmfMessengerWindow::LmfMessengerWindow(TrackerLowLevel* driver, const QString& windowName,
                                       Family family)
    : MessengerWindow(windowName), m_family(std::move(family)) {
    OnMessage(kDeliverPoints, [this](WPARAM, LPARAM) -> LRESULT {
        m_family.deliverPoints(false);
        return 0;
    });
    OnMessage(kMatchActiveReflector, [driver](WPARAM, LPARAM) -> LRESULT {
        driver->SetActiveTargetToMatchActiveReflector(true);
        return 0;
    });
    OnMessage(kDeliverPosition, [this](WPARAM, LPARAM) -> LRESULT {
        m_family.deliverPosition();
        return 0;
    });
}

bool LmfMessengerWindow::CreateMessengerWindow() {
    m_bCreated = false;
    m_bCreated = IsWindow();
    return m_bCreated;
}

UINT LmfMessengerWindow::TickPeriodMs(UINT_PTR id) const {
    // A period of 0.25 s gives 250 ms; one under a millisecond is cut to 0.
    if (id == kPointTimer)
        return UINT(m_family.pointPeriod() * 1000.0);
    if (id == kScanFlushTimer && m_family.scanPeriod)
        return UINT(m_family.scanPeriod() * 1000.0);
    return 0;
}

void LmfMessengerWindow::OnTimer(UINT_PTR id) {
    // Each period counts from the end of its hand-off.
    if (id == kPointTimer) {
        KillTimer(kPointTimer);
        m_family.deliverPoints(true);
    } else if (id == kScanFlushTimer && m_family.flushScan) {
        KillTimer(kScanFlushTimer);
        m_family.flushScan();
    } else {
        // Returns before the SetTimer below, which is for the family's own timers.
        MessengerWindow::OnTimer(id);
        return;
    }
    SetTimer(id, TickPeriodMs(id));
}

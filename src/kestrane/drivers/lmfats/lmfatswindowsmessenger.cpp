#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"

#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"

LmfAtsWindowsMessenger::LmfAtsWindowsMessenger(LmfAtsDriverBase* driver, const QString& windowName)
    : MessengerWindow(windowName), m_pDriver(driver) {}

LRESULT LmfAtsWindowsMessenger::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kDeliverPoints:
        m_pDriver->DeliverLmfPointBuffer(false);
        break;
    case kMatchActiveReflector:
        m_pDriver->SetActiveTargetToMatchActiveReflector(true);
        break;
    case kDeliverPosition:
        m_pDriver->DeliverCurrentPosition();
        break;
    default:
        break;
    }
    // Every message, these three too, then gets the default handling.
    return MessengerWindow::WindowProc(msg, wParam, lParam);
}

bool LmfAtsWindowsMessenger::CreateMessengerWindow() {
    m_bCreated = false;
    m_bCreated = IsWindow();
    return m_bCreated;
}

UINT LmfAtsWindowsMessenger::TickPeriodMs(UINT_PTR id) const {
    if (id == kPointTimer)
        return UINT(m_pDriver->m_pointDeliveryPeriod * 1000.0);
    if (id == kScanFlushTimer)
        return UINT(m_pDriver->m_scanFlushPeriod * 1000.0);
    return 0;
}

void LmfAtsWindowsMessenger::OnTimer(UINT_PTR id) {
    if (id == kPointTimer) {
        KillTimer(kPointTimer);
        m_pDriver->DeliverLmfPointBuffer(true);
    } else if (id == kScanFlushTimer) {
        KillTimer(kScanFlushTimer);
        m_pDriver->FlushScanBuffers();
    } else {
        MessengerWindow::OnTimer(id);
        return;
    }
    SetTimer(id, TickPeriodMs(id));
}

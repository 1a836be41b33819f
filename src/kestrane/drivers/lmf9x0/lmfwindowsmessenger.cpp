#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"

#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"

LMFWindowsMessenger::LMFWindowsMessenger(RuvavLMFLowLevel* driver)
    : MessengerWindow(QStringLiteral("LMFWindowsMessengerWnd")), m_pDriver(driver) {
    OnMessage(kDeliverPoints, [this](WPARAM, LPARAM) -> LRESULT {
        m_pDriver->DeliverPointBuffer(false);
        return 0;
    });
    OnMessage(kMatchActiveReflector, [this](WPARAM, LPARAM) -> LRESULT {
        m_pDriver->SetActiveTargetToMatchActiveReflector(true);
        return 0;
    });
    OnMessage(kDeliverLatestPosition, [this](WPARAM, LPARAM) -> LRESULT {
        m_pDriver->DeliverLastObservation();
        return 0;
    });
}

bool LMFWindowsMessenger::CreateMessengerWindow() {
    m_bCreated = false;
    m_bCreated = IsWindow();
    return m_bCreated;
}

UINT LMFWindowsMessenger::PointTimerPeriodMs() const {
    return UINT(m_pDriver->pointHandOffPeriod * 1000.0);
}

UINT LMFWindowsMessenger::ScanTimerPeriodMs() const {
    return UINT(m_pDriver->cloudFlushPeriod * 1000.0);
}

void LMFWindowsMessenger::OnTimer(UINT_PTR id) {
    // Each period counts from the end of its hand-off.
    if (id == kPointTimer) {
        KillTimer(kPointTimer);
        m_pDriver->DeliverPointBuffer(true);
        SetTimer(kPointTimer, PointTimerPeriodMs());
    } else if (id == kScanTimer) {
        KillTimer(kScanTimer);
        m_pDriver->DeliverScanCloud();
        SetTimer(kScanTimer, ScanTimerPeriodMs());
    }
    MessengerWindow::OnTimer(id);
}

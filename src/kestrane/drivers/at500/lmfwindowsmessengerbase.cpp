#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"

#include "kestrane/drivers/at500/ruvavlmfbase.h"

LMFWindowsMessengerBase::LMFWindowsMessengerBase(RuvavLMFBase* driver)
    : MessengerWindow(QStringLiteral("LMFWindowsMessengerBaseWnd")), m_pDriver(driver) {
    OnMessage(kDeliverPoints, [this](WPARAM, LPARAM) -> LRESULT {
        m_pDriver->DeliverLmfPointBuffer(false);
        return 0;
    });
    OnMessage(kMatchActiveReflector, [this](WPARAM, LPARAM) -> LRESULT {
        m_pDriver->SetActiveTargetToMatchActiveReflector(true);
        return 0;
    });
    OnMessage(kDeliverSingleMeasurement, [this](WPARAM, LPARAM) -> LRESULT {
        m_pDriver->DeliverSingleMeasurement();
        return 0;
    });
}

bool LMFWindowsMessengerBase::CreateMessengerWindow() {
    m_bCreated = false;
    m_bCreated = IsWindow();
    return m_bCreated;
}

UINT LMFWindowsMessengerBase::PointTimerPeriodMs() const {
    return UINT(m_pDriver->m_dPollPeriod * 1000.0);
}

void LMFWindowsMessengerBase::OnTimer(UINT_PTR id) {
    if (id != kPointTimer) {
        MessengerWindow::OnTimer(id);
        return;
    }
    KillTimer(kPointTimer);
    m_pDriver->DeliverLmfPointBuffer(true);
    SetTimer(kPointTimer, PointTimerPeriodMs());
}

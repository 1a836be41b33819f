#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"

#include "kestrane/drivers/at500/ruvavlmfbase.h"

LMFWindowsMessengerBase::LMFWindowsMessengerBase(RuvavLMFBase* driver)
    : LmfMessengerWindow(driver, QStringLiteral("LMFWindowsMessengerBaseWnd"),
                         {[driver](bool lockFirst) { driver->DeliverLmfPointBuffer(lockFirst); },
                          [driver] { driver->DeliverSingleMeasurement(); },
                          [driver] { return driver->m_dPollPeriod; },
                          {},
                          {}}) {}

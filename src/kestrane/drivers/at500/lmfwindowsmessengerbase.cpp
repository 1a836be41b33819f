#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"

#include "kestrane/drivers/at500/ruvavlmfbase.h"

LMFWindowsMessengerBase::LMFWindowsMessengerBase(RuvavLMFBase* driver)
    : LmfMessengerWindow(driver, QString::fromLatin1(RuvavLMFBase::Traits().messengerWindow),
                         {[driver](bool lockFirst) { driver->DeliverLmfPointBuffer(lockFirst); },
                          [driver] { driver->DeliverSingleMeasurement(); },
                          [driver] { return driver->m_dPollPeriod; },
                          {},
                          {}}) {}

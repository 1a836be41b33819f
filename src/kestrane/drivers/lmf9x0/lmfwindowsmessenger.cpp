#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"

#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"

LMFWindowsMessenger::LMFWindowsMessenger(RuvavLMFLowLevel* driver)
    : LmfMessengerWindow(driver, QString::fromLatin1(RuvavLMFLowLevel::Traits().messengerWindow),
                         {[driver](bool lockFirst) { driver->DeliverPointBuffer(lockFirst); },
                          [driver] { driver->DeliverLastObservation(); },
                          [driver] { return driver->pointHandOffPeriod; },
                          [driver] { driver->DeliverScanCloud(); },
                          [driver] { return driver->cloudFlushPeriod; }}) {}

/*
 * Ties the shared messenger window to one driver through callbacks for delivery, position and
 * flushing. They hold the bare driver pointer, so the driver must outlive the window.
 */
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"

#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"

// The periods are callbacks too, so each call reads the driver's present value.
LmfAtsWindowsMessenger::LmfAtsWindowsMessenger(LmfAtsDriverBase* driver, const QString& windowName)
    : LmfMessengerWindow(driver, windowName,
                         {[driver](bool lockFirst) { driver->DeliverLmfPointBuffer(lockFirst); },
                          [driver] { driver->DeliverCurrentPosition(); },
                          [driver] { return driver->m_pointDeliveryPeriod; },
                          [driver] { driver->FlushScanBuffers(); },
                          [driver] { return driver->m_scanFlushPeriod; }}) {}

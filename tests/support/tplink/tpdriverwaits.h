#pragma once
// The controller's replies a TP-Link driver waits for, each within a
// time-out of the clock.
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"

inline bool AwaitsControllerReply(const RuvavTPLowLevel& driver) {
    return driver.waitStatus || driver.waitHardwareConfig || driver.waitPositionPoll ||
           driver.waitPositioning || driver.waitVelocityDrive || driver.waitChangeFace;
}

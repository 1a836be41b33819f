// The TP-Link family: the LT and LTD trackers.
#include "kestrane/core/driverregistry.h"
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"

namespace {

TrackerLowLevel* MakeTPLinkDriver(TrackerLLCallBack* callback, int) {
    return new RuvavTPLowLevel(callback);
}

[[maybe_unused]] const bool kRegistered =
    DriverRegistry::Register(driverfamily::kTPLink, MakeTPLinkDriver);

} // namespace

// The LMF AT500 family.
#include "kestrane/core/driverregistry.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"

namespace {

TrackerLowLevel* MakeAT500(TrackerLLCallBack* callback, int) {
    return new RuvavLMFAT500LowLevel(callback);
}

[[maybe_unused]] const bool kAT500Registered =
    DriverRegistry::Register(driverfamily::kLmfAT500, MakeAT500);

} // namespace

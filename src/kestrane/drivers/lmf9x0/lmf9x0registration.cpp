// The LMF AT9x0 family.
#include "kestrane/core/driverregistry.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"

namespace {

TrackerLowLevel* MakeAT9x0(TrackerLLCallBack* callback, int) {
    return new RuvavLMFLowLevel(callback);
}

[[maybe_unused]] const bool kAT9x0Registered =
    DriverRegistry::Register(driverfamily::kLmfAT9x0, MakeAT9x0);

} // namespace

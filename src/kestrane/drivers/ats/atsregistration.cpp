// The ATS family: no tracker type names it, so the facade never makes it;
// it is made by its run-time class, or by this maker where a caller asks
// the registry for the family.
#include "kestrane/core/driverregistry.h"
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"

namespace {

TrackerLowLevel* MakeATS(TrackerLLCallBack* callback, int) {
    return new RuvavLMFATSLowLevel(callback);
}

[[maybe_unused]] const bool kATSRegistered =
    DriverRegistry::Register(driverfamily::kATS600, MakeATS);

} // namespace

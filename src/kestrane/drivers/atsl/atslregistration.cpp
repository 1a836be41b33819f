// The ATS-L family.
#include "kestrane/core/driverregistry.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"

namespace {

TrackerLowLevel* MakeATSL(TrackerLLCallBack* callback, int) {
    return new RuvavLMFATSLLowLevel(callback);
}

[[maybe_unused]] const bool kATSLRegistered =
    DriverRegistry::Register(driverfamily::kATSL, MakeATSL);

} // namespace

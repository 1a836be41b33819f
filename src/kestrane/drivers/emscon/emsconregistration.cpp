// The four emScon families: the AT9xx trackers and the AT401, AT402 and AT403.
#include "kestrane/core/driverregistry.h"
#include "kestrane/drivers/emscon/ruvav403eslowlevel.h"
#include "kestrane/drivers/emscon/ruvaveslowlevel.h"
#include "kestrane/drivers/emscon/ruvavlittleeslowlevel.h"
#include "kestrane/drivers/emscon/ruvavpathfindereslowlevel.h"

namespace {

template <typename Driver> TrackerLowLevel* Make(TrackerLLCallBack* callback, int) {
    return new Driver(callback);
}

[[maybe_unused]] const bool kEmSconRegistered =
    DriverRegistry::Register(driverfamily::kEmScon, Make<RuvavESLowLevel>);
[[maybe_unused]] const bool kAT401Registered =
    DriverRegistry::Register(driverfamily::kEmSconAT401, Make<RuvavLittleESLowLevel>);
[[maybe_unused]] const bool kAT402Registered =
    DriverRegistry::Register(driverfamily::kEmSconAT402, Make<RuvavPathfinderESLowLevel>);
[[maybe_unused]] const bool kAT403Registered =
    DriverRegistry::Register(driverfamily::kEmSconAT403, Make<Ruvav403ESLowLevel>);

} // namespace

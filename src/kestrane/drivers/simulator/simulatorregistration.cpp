// The simulator's two families: the laser tracker and the total station.
#include "kestrane/core/driverregistry.h"
#include "kestrane/drivers/simulator/simlowlevel.h"

namespace {

// The int argument is not used. The flag passed to SimLowLevel is what separates the two families:
// false here, true for the total station.
TrackerLowLevel* MakeTrackerSimulator(TrackerLLCallBack* callback, int) {
    return new SimLowLevel(callback, false);
}

TrackerLowLevel* MakeTotalStationSimulator(TrackerLLCallBack* callback, int) {
    return new SimLowLevel(callback, true);
}

// The constant exists so that Register runs during static initialisation.
[[maybe_unused]] const bool kTrackerRegistered =
    DriverRegistry::Register(driverfamily::kTrackerSimulator, MakeTrackerSimulator);
[[maybe_unused]] const bool kTotalStationRegistered =
    DriverRegistry::Register(driverfamily::kTotalStationSimulator, MakeTotalStationSimulator);

} // namespace

// The total stations' family: one driver for every model.
#include "kestrane/core/driverregistry.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"

namespace {

TrackerLowLevel* MakeTotalStation(TrackerLLCallBack* callback, int type) {
    return new RuvavTotalStationLowLevel(callback, type);
}

[[maybe_unused]] const bool kRegistered =
    DriverRegistry::Register(driverfamily::kTotalStation, MakeTotalStation);

} // namespace

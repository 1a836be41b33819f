#pragma once
// Drivers are made through this registry, so the facade includes no driver
// header. Each folder under drivers/ registers the maker of its family as the
// library loads; the facade's type table names the family for each tracker
// type, and the types of a family nobody registered get no driver.
//
// Adding a family: a folder under drivers/ with the driver and one
// registration in it,
//     [[maybe_unused]] const bool kRegistered =
//         DriverRegistry::Register(driverfamily::kEmScon, MakeEmScon);
// The types whose rows name that family then get its driver.
#include <string>
#include <string_view>
#include <vector>

class TrackerLLCallBack;
class TrackerLowLevel;

// The families the facade's type table names.
namespace driverfamily {
inline constexpr std::string_view kTPLink = "TP-Link";
inline constexpr std::string_view kEmScon = "emScon";
inline constexpr std::string_view kEmSconAT401 = "emScon AT401";
inline constexpr std::string_view kEmSconAT402 = "emScon AT402";
inline constexpr std::string_view kEmSconAT403 = "emScon AT403";
inline constexpr std::string_view kLmfAT9x0 = "LMF AT9x0";
inline constexpr std::string_view kLmfAT500 = "LMF AT500";
inline constexpr std::string_view kATSL = "ATS-L";
// The ATS600's driver, made by its run-time class only: no type of the
// table names it (the ATS-L driver is "ATS-L").
inline constexpr std::string_view kATS600 = "ATS";
inline constexpr std::string_view kTotalStation = "total station";
inline constexpr std::string_view kTrackerSimulator = "simulator";
inline constexpr std::string_view kTotalStationSimulator = "total-station simulator";
} // namespace driverfamily

namespace DriverRegistry {

// Makes the family's driver reporting to the callback; type is the facade's
// tracker type (the total stations' drivers are built with it).
using Maker = TrackerLowLevel* (*)(TrackerLLCallBack* callback, int type);

// False for an empty name, a null maker or a family registered already.
bool Register(std::string_view family, Maker maker);
// Null when no folder registered the family.
Maker Find(std::string_view family);
// The registered families, sorted.
std::vector<std::string> Families();

} // namespace DriverRegistry

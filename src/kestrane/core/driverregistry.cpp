#include "kestrane/core/driverregistry.h"

#include <map>
#include <string>

namespace {

// Filled by the driver folders as the library loads, so a function-local
// table that exists before the first of them registers.
std::map<std::string, DriverRegistry::Maker, std::less<>>& Makers() {
    static std::map<std::string, DriverRegistry::Maker, std::less<>> makers;
    return makers;
}

} // namespace

namespace DriverRegistry {

bool Register(std::string_view family, Maker maker) {
    if (family.empty() || !maker)
        return false;
    return Makers().emplace(family, maker).second;
}

Maker Find(std::string_view family) {
    const auto it = Makers().find(family);
    return it != Makers().end() ? it->second : nullptr;
}

std::vector<std::string> Families() {
    std::vector<std::string> families;
    for (const auto& [family, maker] : Makers())
        families.push_back(family);
    return families;
}

} // namespace DriverRegistry

#include "kestrane/core/trackertypes.h"

#include "kestrane/core/trackertypetable.h"

#include <cstddef>

const TrackerTypeTraits& TrackerTraits(int type) {
    return IsTrackerType(type) ? trackertraits::kTable[static_cast<std::size_t>(type)]
                               : trackertraits::kOther;
}

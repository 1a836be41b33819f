#pragma once
// The tracker types whose trait has a given value, in type order, so that a
// test walks the trait table instead of repeating type numbers.
#include "kestrane/core/trackertypes.h"

#include <vector>

template <typename T> std::vector<int> TypesWhere(T TrackerTypeTraits::*trait, T value) {
    std::vector<int> types;
    for (int type = 0; type < kTrackerTypeCount; ++type) {
        if (TrackerTraits(type).*trait == value)
            types.push_back(type);
    }
    return types;
}

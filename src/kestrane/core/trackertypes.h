#pragma once
// What differs from one tracker family to the next is decided by short lists
// of tracker types.
#include <algorithm>
#include <initializer_list>

inline bool IsTrackerTypeIn(int type, std::initializer_list<int> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

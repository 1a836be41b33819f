#pragma once
// The item list of a weather station under its lock, and the copy that
// GetItems hands out.
#include "ulvo/auxiliarydataitem.h"
#include "ulvo/criticalsection.h"
#include "ulvo/ulvoobarray.h"

class StationItems {
public:
    StationItems() : list(RUNTIME_CLASS(AuxiliaryDataItem)) {}

    // Deletes the caller's items, then, unless `wait` is false and the lock
    // is busy, appends a copy of each item; true when any was copied.
    bool CopyTo(UlvoObArray<AuxiliaryDataItem>& items, bool wait);

    CriticalSectionWrapper lock;
    UlvoObArray<AuxiliaryDataItem> list;
};

#include "kestrane/devices/stationitems.h"

bool StationItems::CopyTo(UlvoObArray<AuxiliaryDataItem>& items, bool wait) {
    items.DeleteAll();
    if (!wait) {
        if (!lock.TryLock())
            return false;
    } else {
        lock.Lock();
    }
    bool copied = false;
    for (int i = 0; i < list.GetSize(); ++i) {
        const AuxiliaryDataItem* item = list.GetAt(i);
        auto* copy = static_cast<AuxiliaryDataItem*>(item->GetRuntimeClass()->CreateObject());
        if (!copy)
            continue;
        *copy = *item;
        items.Add(copy);
        copied = true;
    }
    lock.Unlock();
    return copied;
}

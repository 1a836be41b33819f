#include "kestrane/process/makenotificationobject.h"

#include "kestrane/model/macquisition.h"
#include "kestrane/process/notificationobject.h"

#include <QHash>

namespace {

// The acquisition modes that have a process class.
constexpr int kFirstMode = 0;
constexpr int kLastMode = 20;

// Filled by the process classes as the library loads, so a function-local
// table that exists before the first of them registers.
QHash<int, NotificationObjectFactory::Creator>& Registry() {
    static QHash<int, NotificationObjectFactory::Creator> registry;
    return registry;
}

} // namespace

NotificationObject* MakeNotificationObject(const MAcquisition& acquisition) {
    const auto it = Registry().constFind(acquisition.GetAcmode());
    return it != Registry().constEnd() ? (*it)() : nullptr;
}

namespace NotificationObjectFactory {

bool Register(int acmode, Creator creator) {
    if (acmode < kFirstMode || acmode > kLastMode || !creator)
        return false;
    Registry().insert(acmode, std::move(creator));
    return true;
}

bool Unregister(int acmode) {
    return Registry().remove(acmode) > 0;
}

bool IsRegistered(int acmode) {
    return Registry().contains(acmode);
}

} // namespace NotificationObjectFactory

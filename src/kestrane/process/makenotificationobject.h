#pragma once
// Turns an acquisition into a new process object of the class that runs it,
// chosen by the acquisition's mode. Each process class registers itself for
// its mode; a mode no class has registered for gives null.
#include <functional>

class MAcquisition;
class NotificationObject;

// The caller owns the result; null when no process runs this acquisition.
NotificationObject* MakeNotificationObject(const MAcquisition& acquisition);

namespace NotificationObjectFactory {

using Creator = std::function<NotificationObject*()>;

// Modes 0 to 20 have a process; other modes are refused (false).
bool Register(int acmode, Creator creator);
// Removes the mode's class; false when none was registered.
bool Unregister(int acmode);
bool IsRegistered(int acmode);

} // namespace NotificationObjectFactory

#pragma once
// The actions a remote's button or a function key can be given. Each list
// (the remotes' kinds, the keys) is a table of these whose index is the
// action code. An action asks the tracker service, the instrument object,
// the main dialog or the application through the application's link and
// answers false when the part it needs is missing.
#include <QString>
#include <QStringList>
#include <span>

namespace ProgrammableActions {

enum class Action {
    None,
    // While measuring: with a batch of points under way, a send-updates or
    // send-frame-updates operation current and a valid distance, the next
    // update goes to the host as a point, else the process stops; both
    // succeed. Idle: a measurement the host did not ask for, announced to
    // its toolbar; the measurement's result.
    StartStopMeas,
    // While measuring: the next update goes to the host as a point when the
    // current operation sends updates or frame updates and the distance is
    // valid; never stops; succeeds. Idle: measures with "Watch Update".
    WatchUpdate,
    // While measuring, pauses the process or resumes a paused one; succeeds.
    PauseResume,
    MeasureResume,
    WatchData,
    IncrementGroup,
    DecrementGroup,
    IncrementTarget,
    DecrementTarget,
    ChangeFace,
    FindTarget,
    RemoteHome,
    Home,
    CheckClosure,
    MotorsOff,
    MotorsOn,
    // Nothing here: a key with it goes on to the window.
    EndAcquisitionOK,
    // In the host's toolbar mode the toolbar's quick select moves on,
    // otherwise the main dialog's profile quick select.
    ToolbarOrProfileQuickSelect,
    ProfileQuickSelect,
    NavigationNext,
    NavigationPrevious,
    NavigationStop,
    RemoveLastPoint,
    TargetQuickSelect,
};

// The name the action has in the lists, untranslated.
QString Name(Action action);
// The translated names of a list's actions, in order.
QStringList Names(std::span<const Action> list);
// The action of a code in a list; false for a code outside it.
bool ActionOf(std::span<const Action> list, int code, Action& action);

bool Run(Action action);

} // namespace ProgrammableActions

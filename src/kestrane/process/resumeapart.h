#pragma once
// A resume from outside a process's steps (the dialog's Resume, the host's
// or a remote's, the process's own continue message) runs as a measuring
// step of its own: on a fiber the process's dialog owns, as its start runs,
// so that its waits leave the loop to whatever comes and no box opened
// meanwhile holds the point. Without a dialog it runs in place; a process
// cut off from its request runs no step.
#include "framework/types.h"

class NotificationObject;

void ResumeApart(NotificationObject& process, UINT message, WPARAM wParam, LPARAM lParam);

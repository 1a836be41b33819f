#pragma once
// The "Program Buttons" button of a settings dialog: the driver programs the
// buttons of the remote it names.
#include "framework/ui/dialog.h"

class TrackerLowLevel;

void AddProgramButtons(Dialog& dialog, int id, ControlPlace place, TrackerLowLevel* driver,
                       const QString& remote);

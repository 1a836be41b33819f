#pragma once
// The controls the status windows show a driver's state with: a yes and a
// no icon at one place with one of them shown, and a vertical battery bar
// from 0 to 100.
#include "framework/ui/dialog.h"

#include <QString>

namespace StatusIndicators {

// A labelled pair on one row of the dialog's grid, or of a group box's
// (group); both icons start hidden.
void AddPair(Dialog& dialog, int row, const QString& label, int yesId, int noId, int group = 0);
// Shows the yes icon or the no icon and hides the other.
void ShowPair(Dialog& dialog, int yesId, int noId, bool yes);

void AddBatteryBar(Dialog& dialog, int id, ControlPlace place);
// A bar ignores a value outside its range: such a value is clamped to it.
void SetBatteryBar(Dialog& dialog, int id, int value);

} // namespace StatusIndicators

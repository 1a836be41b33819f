#pragma once
// The rules of the main window's target quick selects: which targets take
// the four slots when none holds one, and which picture a target's button
// shows. Both read only the targets and the tracker's traits, so the window
// and the host toolbar share them.
#include "kestrane/core/trackertypes.h"
#include "ulvo/ulvoobarray.h"

class MTarget;

namespace TargetQuickSelects {

// The slot a window button shows (1 to 4).
inline constexpr int kSlots = 4;

// Gives the slots 1 to 4 by the rule when no target holds one; false when
// some target held one already and nothing changed.
bool AssignDefaults(UlvoObArray<MTarget>& targets, DefaultTargetQuickSelects rule);

// The host toolbar's slots 1 to 4 go to the first four targets when none
// holds one; a probe target is skipped (and its slot stays free) unless
// probes are included. False when nothing changed.
bool AssignToolbarDefaults(UlvoObArray<MTarget>& targets, bool includeProbes);

// The icon resource of the target's quick-select button, 0 for none.
int IconFor(const MTarget& target, bool totalStation);

} // namespace TargetQuickSelects

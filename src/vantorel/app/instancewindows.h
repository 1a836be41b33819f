#pragma once
// The main windows of the program's instances open on this computer. Each
// instance keeps its window's frame in the shared settings under
// "instances/<process id>" while the window shows, so that a further
// instance can open where it hides none of them.
#include <QList>
#include <QRect>

class QWidget;

namespace InstanceWindows {

// Keeps the window's frame in the settings from now on, as it shows, moves
// and resizes; forgets it when the window hides or goes.
void Track(QWidget& window);
// The frames of the other instances' windows. An entry of a process that is
// gone (one that ended without forgetting its window) is dropped.
QList<QRect> Others();

// Where a window of the size of `first` (the first instance's frame) opens
// so that it overlaps no open window and lies inside `room`: beside `first`
// or beside an open window (right, below, left, above, `gap` apart), else
// the first free place of the screen in steps, row by row. Where none is
// free, a step below and to the right of the last open window.
QRect FreePlace(const QRect& first, const QList<QRect>& open, const QRect& room, int gap, int step);

} // namespace InstanceWindows

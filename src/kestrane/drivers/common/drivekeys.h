#pragma once
// The keyboard drive of the camera and drive dialogs: an arrow key held down
// jogs the tracker, Shift and Ctrl scale the step, F7 asks for a search.
#include "ulvo/vector.h"

class QKeyEvent;

struct DriveKeys {
    // What a key asks of the dialog.
    enum class Press { Other, Jog, Search };
    // Takes a press or a release; every key clears the arrows first, so a
    // jog follows the one arrow just pressed.
    Press Take(const QKeyEvent& event);
    // Adds the pressed arrow's step to `move`: up and down on z, left and
    // right on y.
    void Apply(Vector& move, double step) const;

    int up = 0;
    int down = 0;
    int left = 0;
    int right = 0;
    int shift = 0;
    int ctrl = 0;
};

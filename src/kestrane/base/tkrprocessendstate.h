#pragma once
// How a tracker process ended. The process objects set the code; the wrapper
// copies it to the caller.
#include "framework/object.h"

#include <functional>

class TkrProcessEndState : public CObject {
public:
    enum {
        EndStateOk = 0,
        EndStateFailed = 1, // also when no process object fits a measurement
        EndStateUserDone = 2,
        EndStateUserAbort = 3
    };

    TkrProcessEndState() = default;
    TkrProcessEndState(const TkrProcessEndState&) = default;
    TkrProcessEndState& operator=(const TkrProcessEndState&) = default;
    ~TkrProcessEndState() override = default;

    int ProcessEndCode = EndStateOk;
};

// Told once, at a process's end, when the process's progress dialog ended
// while a window opened above it (an operator's box) still runs its loop:
// the caller that waits on the process learns its end now rather than when
// that window closes. ok as the dialog's result; the end state is read.
using ProcessEndedBeneathWindow = std::function<void(bool ok, const TkrProcessEndState& endState)>;

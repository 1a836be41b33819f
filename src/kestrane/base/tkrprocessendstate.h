#pragma once
// How a tracker process ended. The process objects set the code; the wrapper
// copies it to the caller.
#include "framework/object.h"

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

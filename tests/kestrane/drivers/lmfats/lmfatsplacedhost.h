// The host as the ATS families' motion and scan tests need it: with or
// without hardware, and with its tracker-to-world transform.
#pragma once

#include "support/kestrane/keepingcallback.h"
#include "ulvo/transform.h"

class LmfAtsPlacedHost : public KeepingCallBack {
public:
    bool withoutHardware = false;
    Transform tkrToWorld;

    bool IsRunWithoutHardwareSet() override {
        RecordingCallBack::IsRunWithoutHardwareSet();
        return withoutHardware;
    }
    Transform GetTkrToWorld() override {
        RecordingCallBack::GetTkrToWorld();
        return tkrToWorld;
    }
};

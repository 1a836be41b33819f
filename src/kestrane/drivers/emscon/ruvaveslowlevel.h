#pragma once
// The driver of the emScon trackers of the AT9xx generation, with T-Mac and T-Probe.
#include "kestrane/drivers/emscon/ruvavesbase.h"

class RuvavESLowLevel : public RuvavESBase {
    DECLARE_SERIAL(RuvavESLowLevel)
public:
    RuvavESLowLevel();
    explicit RuvavESLowLevel(TrackerLLCallBack* callback);
    ~RuvavESLowLevel() override;

    static const EsLinkProfile kProfile;

private:
    static int s_socketInstances;
};

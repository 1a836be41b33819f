#pragma once
// The driver of the AT402 tracker.
#include "kestrane/drivers/emscon/ruvavesbase.h"

class RuvavPathfinderESLowLevel : public RuvavESBase {
    DECLARE_SERIAL(RuvavPathfinderESLowLevel)
public:
    RuvavPathfinderESLowLevel();
    explicit RuvavPathfinderESLowLevel(TrackerLLCallBack* callback);
    ~RuvavPathfinderESLowLevel() override;

    static const EsLinkProfile kProfile;

private:
    static int s_socketInstances;
};

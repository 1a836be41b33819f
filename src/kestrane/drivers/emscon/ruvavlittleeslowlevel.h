/*
 * Supplies the shared base with one model's constant profile and socket counter, and declares no
 * command methods of its own.
 */
#pragma once
// The driver of the AT401 tracker.
#include "kestrane/drivers/emscon/ruvavesbase.h"

class RuvavLittleESLowLevel : public RuvavESBase {
    DECLARE_SERIAL(RuvavLittleESLowLevel)
public:
    RuvavLittleESLowLevel();
    explicit RuvavLittleESLowLevel(TrackerLLCallBack* callback);
    ~RuvavLittleESLowLevel() override;

    static const EsLinkProfile kProfile;

private:
    static int s_socketInstances;
};

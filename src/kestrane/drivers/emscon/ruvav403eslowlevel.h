/*
 * Declares a driver that adds only a profile and a socket count to RuvavESBase, which does the
 * work.
 */
#pragma once
// The driver of the AT403 tracker.
#include "kestrane/drivers/emscon/ruvavesbase.h"

class Ruvav403ESLowLevel : public RuvavESBase {
    DECLARE_SERIAL(Ruvav403ESLowLevel)
public:
    Ruvav403ESLowLevel();
    explicit Ruvav403ESLowLevel(TrackerLLCallBack* callback);
    ~Ruvav403ESLowLevel() override;

    static const EsLinkProfile kProfile;

private:
    static int s_socketInstances;
};

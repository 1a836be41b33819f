#pragma once
// What the check tests share: the simulator answering the sampling and
// distance questions the checks ask as a test sets them, a tracker wrapper
// over it, and the record bytes of an acquisition.
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/model/macquisition.h"
#include "support/recordbytes.h"

class CheckSim : public SimLowLevel {
public:
    explicit CheckSim(TrackerLLCallBack* callback) : SimLowLevel(callback, false) {}
    bool HasDiscreteMeasurementOnController() override { return hasDiscreteOnController; }
    bool CanOnlyDoDiscreteMeasurementOnController() override { return onlyOnController; }
    bool UpdateTkrStatus() override {
        GetTkrStatus().validDistance = validDistance;
        GetTkrStatus().distanceLastSetWithADM = distanceSetWithADM;
        return true;
    }

    bool hasDiscreteOnController = true;
    bool onlyOnController = false;
    bool validDistance = true;
    bool distanceSetWithADM = false;
};

// A wrapper on the check simulator; its position timer, should its window
// ever exist, ticks every 100 ms so the wrapper's end does not wait long.
class CheckWrapper {
public:
    CheckWrapper() {
        wrapper.ReplaceDriver(
            [this](TrackerLLCallBack* callback) {
                sim = new CheckSim(callback);
                return sim;
            },
            5);
        sim->settings.updateRateWhenNotMeasuring = 10.0;
    }

    TrackerWrapper wrapper;
    CheckSim* sim = nullptr;
};

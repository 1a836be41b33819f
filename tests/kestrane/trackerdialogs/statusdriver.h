#pragma once
// The simulator as the status windows see it: its status, controller data
// and re-initialisation answer what the test sets, each call is counted, and
// a hook runs inside the call, where a driver would pump messages.
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "support/kestrane/recordingcallback.h"

#include <QStringList>
#include <functional>
#include <utility>

class StatusSim : public SimLowLevel {
public:
    explicit StatusSim(TrackerLLCallBack* callback) : SimLowLevel(callback, false) {}

    bool UpdateTkrStatus() override {
        ++updates;
        RunHook();
        return updateOK;
    }
    bool GetStatus(QStringList& lines, bool) override {
        ++statusReads;
        lines.append(QStringLiteral("report"));
        return true;
    }
    bool FetchControllerData(int& first, int& second) override {
        ++fetches;
        RunHook();
        if (!fetchOK)
            return false;
        first = firstValue;
        second = secondValue;
        return true;
    }
    bool ReInitTracker(bool wait) override {
        reinits.append(wait);
        RunHook();
        return true;
    }

    bool updateOK = true;
    bool fetchOK = true;
    int firstValue = 0;
    int secondValue = 0;
    int updates = 0;
    int statusReads = 0;
    int fetches = 0;
    QList<bool> reinits;
    // Runs once, inside the next call that has one.
    std::function<void()> during;

private:
    void RunHook() {
        if (during)
            std::exchange(during, nullptr)();
    }
};

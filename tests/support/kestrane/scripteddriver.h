#pragma once
// A driver whose positions come from a script. Each poll moves the clock
// on by a tenth of a second.
#include "kestrane/core/trackerlowlevel.h"

#include <QtGlobal>
#include <deque>
#include <optional>
#include <utility>

class ScriptedDriver : public TrackerLowLevel {
public:
    using TrackerLowLevel::TrackerLowLevel;

    bool PollPosition(Vector& dhv, bool flag) override {
        ++polls;
        lastPollFlag = flag;
        now += 100;
        if (stopAfterPolls && polls >= stopAfterPolls)
            stopFlag = true;
        std::optional<Vector> next = positions.empty() ? last : positions.front();
        if (!positions.empty())
            positions.pop_front();
        if (!next)
            return false;
        last = *next;
        dhv = *next;
        return true;
    }
    bool IsTotalStation() override { return totalStation; }
    bool IsTrackingOn() override { return trackingOn; }
    bool ToggleTracking(bool on) override {
        ++trackingToggles;
        trackingOn = on;
        return true;
    }
    bool ReadNivel(double& x, double& y, bool& accurate, bool& outOfRange) override {
        readNivelPresets = {accurate, outOfRange};
        x = 1.5;
        y = -2.5;
        accurate = nivelAccurate;
        outOfRange = nivelOutOfRange;
        return nivelRead;
    }

    // Positions to answer in turn; nullopt is a failed poll. The last
    // answer repeats once they are used up.
    std::deque<std::optional<Vector>> positions;
    std::optional<Vector> last;
    int polls = 0;
    int stopAfterPolls = 0;
    bool lastPollFlag = false;
    quint32 now = 1000;
    bool totalStation = false;
    bool trackingOn = false;
    int trackingToggles = 0;
    bool nivelRead = true;
    bool nivelAccurate = true;
    bool nivelOutOfRange = false;
    std::pair<bool, bool> readNivelPresets;
};

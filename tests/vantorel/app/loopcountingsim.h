#pragma once
// A simulator for the resume rows.
#include "hostrequesttestkit.h"

#include <algorithm>

namespace apptest {

// Counts the measuring loops running inside the driver at once.
class LoopCountingSim : public RequestSim {
public:
    using RequestSim::RequestSim;

    int inside = 0;
    int mostInside = 0;
    int loops = 0;

    bool MeasureSpatialScan(double spacing, double rate, int samples, int pointLimit,
                            bool pauseAtBeamBreak) override {
        return Counted([&] {
            return RequestSim::MeasureSpatialScan(spacing, rate, samples, pointLimit,
                                                  pauseAtBeamBreak);
        });
    }
    bool MeasureTemporalScan(double rate, int samples, int pointLimit,
                             bool pauseAtBeamBreak) override {
        return Counted([&] {
            return RequestSim::MeasureTemporalScan(rate, samples, pointLimit, pauseAtBeamBreak);
        });
    }
    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        return Counted([&] { return RequestSim::MeasureDiscretePt(rate, count, onController); });
    }

private:
    template <class Work> bool Counted(const Work& work) {
        ++loops;
        mostInside = std::max(mostInside, ++inside);
        const bool ok = work();
        --inside;
        return ok;
    }
};

} // namespace apptest

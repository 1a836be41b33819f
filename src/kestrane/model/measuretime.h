#pragma once
// The measure-time acquisitions sample at 100 Hz for their measure time.
#include "kestrane/model/macquisition.h"

#include <algorithm>
#include <cmath>
#include <limits>

constexpr double kMeasureTimeSampleRate = 100.0;

// Samples taken over the measure time: seconds x 100 cut to an integer.
// The 1e-6 nudge keeps binary noise from losing a sample (0.29 x 100 is
// 28.999... in doubles) without rounding up a real fraction (2.999 gives
// 299); a time too short for one sample still takes one, since a point of
// no samples cannot be measured.
inline int SamplesForMeasureTime(double seconds) {
    const double samples = std::floor(seconds * kMeasureTimeSampleRate + 1e-6);
    if (!(samples >= 1.0))
        return 1;
    return int(std::min(samples, double(std::numeric_limits<int>::max())));
}

// "Samples/Pt." and "Sample Rate (Hz)" for sampling over the measure time.
inline void SampleForMeasureTime(MAcquisition& acquisition, double seconds) {
    acquisition.samplesPerPt.SetValue(SamplesForMeasureTime(seconds));
    acquisition.sampleRate.SetValue(kMeasureTimeSampleRate);
}

// A measure-time point taking another's measure time: it samples on the
// controller, over that time.
inline void TakeMeasureTime(MAcquisition& acquisition, MParamDouble& measureTime,
                            const MParamDouble& from) {
    acquisition.sampleOnController.SetValue(1);
    measureTime = from;
    SampleForMeasureTime(acquisition, measureTime.GetValue());
}

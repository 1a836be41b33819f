#pragma once
// The statistics of one fit, in inches.

struct FitSummary {
    int fitType = -1; // GFitType of the fit
    bool fitted = false;
    double rms = 0.0;          // root mean square of the deviations of the points used
    double maxDeviation = 0.0; // largest signed deviation of a point used
    double minDeviation = 0.0; // smallest signed deviation of a point used
    int pointsUsed = 0;
    int pointsTotal = 0;
};

#pragma once
// The steady-point acquisition: one averaged point, accepted only when the
// scatter of its samples (or the controller's own RMS) is within "RMS
// Requirement". A point that fails is measured again, up to "Retries" more
// times "Sec. Between Retries" apart; the last failure ends the process as
// failed. A pause keeps the attempt count.
#include "kestrane/process/singleptno.h"

class MSteadyPt;

class SteadyPtNO : public SinglePtNO {
public:
    SteadyPtNO();
    ~SteadyPtNO() override = default;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool PrepareToMeasure() override;
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTrackerEvent(int event) override;
    bool OnData(TkrDataSet& samples) override;

    // The attempt loop; also the continuation after a pause.
    bool MeasureAttempts();
    // One attempt; true when the point was accepted.
    bool MeasureAttempt(int samples);

    // The processor's tolerance is its ppm times the point's distance; this
    // ppm makes it the requirement itself, not below it by rounding.
    static double PpmForTolerance(double tolerance, double distance);

private:
    const MSteadyPt* Steady() const;
    bool OnController() const;
    int Retries() const;
    double SecondsBetweenRetries() const;
    void ShowAttemptPrompt();
    // The text of an RMS above the requirement; the attempt fails.
    bool RmsTooLarge(double rms, double requirement);
    bool Failed();

    int m_attempts = 0;
};
